#include "TestSupport.h"

#include "Installer/ScriptRunner.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <windows.h>

namespace fs = std::filesystem;

namespace
{

// The temporary folder comes with a trailing backslash, and the script's name is
// joined with a slash after it.
const wchar_t ScriptName[] = L"/temp_tindrel_test.bat";

// Waits until the file exists: the script runs in a process of its own.
bool WaitForFile(const std::wstring& path, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while ( std::chrono::steady_clock::now() < deadline )
    {
        if ( PathExists(path) )
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return PathExists(path);
}

// A command text that leaves a marker file behind when the script really runs.
std::string MarkerCommand(const std::wstring& marker)
{
    return std::string(("echo started>\"" + wxString(marker) + "\"").utf8_str());
}

// A scratch folder standing in as the temporary folder, plus the folder for markers.
class ScriptRunnerTest : public testing::Test
{
protected:
    ScriptRunnerTest()
        : m_markers(L"script_markers")
    {
    }

    std::wstring Marker(const wchar_t* name) const { return m_markers.Path() + L"\\" + name; }

    // The call must fail with the file-system error that names the script's path.
    static void ExpectFailureNaming(const std::wstring& scriptPath, const std::string& command)
    {
        try
        {
            RunElevatedScript(command.c_str());
            ADD_FAILURE() << "what stands at the script's path must stop the script";
        }
        catch ( const fs::filesystem_error& e )
        {
            EXPECT_EQ(e.path1().wstring(), scriptPath);
        }
    }

    ScratchFolder m_markers;
};

TEST_F(ScriptRunnerTest, WritesExactlyTheCommandTextAndStartsIt)
{
    ScratchFolder temp(L"script_temp");
    TemporaryFolderOverride useTemp(temp.Path());
    const std::string command = MarkerCommand(Marker(L"ran.txt"));

    RunElevatedScript(command.c_str());

    std::string script;
    ASSERT_TRUE(ReadWholeFile(temp.Path() + L"\\" + ScriptName, script));
    EXPECT_EQ(script, command);  // no line break, no NUL added
    EXPECT_TRUE(WaitForFile(Marker(L"ran.txt"), 30)) << "the script was not started";
}

TEST_F(ScriptRunnerTest, SecondCallReplacesTheFirstScript)
{
    ScratchFolder temp(L"script_temp");
    TemporaryFolderOverride useTemp(temp.Path());
    const std::string first = MarkerCommand(Marker(L"first-run-with-a-longer-name.txt"));
    const std::string second = MarkerCommand(Marker(L"second.txt"));

    RunElevatedScript(first.c_str());
    ASSERT_TRUE(WaitForFile(Marker(L"first-run-with-a-longer-name.txt"), 30));
    // Wine's cmd.exe keeps a running script open; let the first one end.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    RunElevatedScript(second.c_str());

    std::string script;
    ASSERT_TRUE(ReadWholeFile(temp.Path() + L"\\" + ScriptName, script));
    EXPECT_EQ(script, second);
    EXPECT_TRUE(WaitForFile(Marker(L"second.txt"), 30));
}

TEST_F(ScriptRunnerTest, WorksInATemporaryFolderNamedOutsideAscii)
{
    ScratchFolder temp(L"Temp \u00dcml\u00e4ut \u65e5\u672c \u0436");
    TemporaryFolderOverride useTemp(temp.Path());
    const std::string command = MarkerCommand(Marker(L"unicode.txt"));

    RunElevatedScript(command.c_str());

    std::string script;
    ASSERT_TRUE(ReadWholeFile(temp.Path() + L"\\" + ScriptName, script));
    EXPECT_EQ(script, command);
    EXPECT_TRUE(WaitForFile(Marker(L"unicode.txt"), 30)) << "the script was not started";
}

TEST_F(ScriptRunnerTest, PlantedScriptIsReplacedAndNeverRuns)
{
    ScratchFolder temp(L"script_temp");
    TemporaryFolderOverride useTemp(temp.Path());
    const std::wstring scriptPath = temp.Path() + L"\\" + ScriptName;
    const std::string planted = MarkerCommand(Marker(L"planted.txt"));
    std::ofstream(fs::path(scriptPath), std::ios::binary) << planted << "\r\nextra line\r\n";
    const std::string command = MarkerCommand(Marker(L"ours.txt"));

    RunElevatedScript(command.c_str());

    std::string script;
    ASSERT_TRUE(ReadWholeFile(scriptPath, script));
    EXPECT_EQ(script, command);
    EXPECT_TRUE(WaitForFile(Marker(L"ours.txt"), 30));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_FALSE(PathExists(Marker(L"planted.txt")));
}

// Something that cannot be removed as a file stands at the script's path: the call
// fails, names the path, and neither starts nor changes anything.
TEST_F(ScriptRunnerTest, FolderAtTheScriptPathFailsAndRunsNothing)
{
    ScratchFolder temp(L"script_temp");
    TemporaryFolderOverride useTemp(temp.Path());
    const std::wstring scriptPath = temp.Path() + L"\\" + ScriptName;
    fs::create_directory(fs::path(scriptPath));
    std::ofstream(fs::path(scriptPath) / "inside.txt") << "kept";
    const std::string command = MarkerCommand(Marker(L"ours.txt"));

    ExpectFailureNaming(scriptPath, command);
    EXPECT_TRUE(PathExists(scriptPath + L"\\inside.txt"));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_FALSE(PathExists(Marker(L"ours.txt")));
}

// A planted file that cannot be removed is neither written through nor started: the
// call fails and names the path.
TEST_F(ScriptRunnerTest, ReadOnlyPlantedScriptFailsAndNeverRuns)
{
    ScratchFolder temp(L"script_temp");
    TemporaryFolderOverride useTemp(temp.Path());
    const std::wstring scriptPath = temp.Path() + L"\\" + ScriptName;
    const std::string planted = MarkerCommand(Marker(L"planted.txt"));
    std::ofstream(fs::path(scriptPath), std::ios::binary) << planted;
    ASSERT_TRUE(SetFileAttributesW(scriptPath.c_str(), FILE_ATTRIBUTE_READONLY));
    const std::string command = MarkerCommand(Marker(L"ours.txt"));

    ExpectFailureNaming(scriptPath, command);

    std::string script;
    ASSERT_TRUE(ReadWholeFile(scriptPath, script));
    EXPECT_EQ(script, planted);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_FALSE(PathExists(Marker(L"planted.txt")));
    EXPECT_FALSE(PathExists(Marker(L"ours.txt")));
    SetFileAttributesW(scriptPath.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(ScriptRunnerTest, MissingTemporaryFolderFailsBeforeWritingOrStarting)
{
    const std::wstring missing = m_markers.Path() + L"\\no such temp";
    TemporaryFolderOverride useTemp(missing);
    const std::string command = MarkerCommand(Marker(L"ours.txt"));

    EXPECT_THROW(RunElevatedScript(command.c_str()), fs::filesystem_error);
    EXPECT_FALSE(PathExists(missing));
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_FALSE(PathExists(Marker(L"ours.txt")));
}

TEST_F(ScriptRunnerTest, TemporaryFolderThatIsAFileFails)
{
    const std::wstring notAFolder = m_markers.Path() + L"\\temp-is-a-file";
    std::ofstream(fs::path(notAFolder)) << "x";
    TemporaryFolderOverride useTemp(notAFolder);

    try
    {
        RunElevatedScript("echo");
        FAIL() << "a temporary folder that is a file must fail";
    }
    catch ( const fs::filesystem_error& e )
    {
        EXPECT_EQ(e.code(), std::make_error_code(std::errc::not_a_directory));
    }
}

} // anonymous namespace
