#include "TestSupport.h"

#include "Installer/ScriptRunner.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <filesystem>
#include <fstream>

#include <windows.h>

namespace fs = std::filesystem;

namespace
{

// The temporary folder comes with a trailing backslash, and the script's name is
// joined with a slash after it.
const wchar_t ScriptName[] = L"/temp_tindrel_test.bat";

// A command text that leaves a marker file behind when the script really runs.
std::string MarkerCommand(const std::wstring& marker)
{
    return std::string(("echo started>\"" + wxString(marker) + "\"").utf8_str());
}

// Marks a file read-only while it lives, so that the scratch folder can be removed
// afterwards however the test ends.
class ReadOnlyFile
{
public:
    explicit ReadOnlyFile(const std::wstring& path)
        : m_path(path)
    {
        EXPECT_TRUE(SetFileAttributesW(m_path.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    ~ReadOnlyFile() { SetFileAttributesW(m_path.c_str(), FILE_ATTRIBUTE_NORMAL); }

private:
    std::wstring m_path;
};

// A folder for the markers that the scripts leave when they really run.
class ScriptRunnerTest : public testing::Test
{
protected:
    ScriptRunnerTest()
        : m_markers(L"script_markers")
    {
    }

    std::wstring Marker(const wchar_t* name) const { return m_markers.Path() + L"\\" + name; }

    ScratchFolder m_markers;
};

// The same, with a scratch folder of its own standing in as the temporary folder.
class ScriptRunnerInScratchTemp : public ScriptRunnerTest
{
protected:
    ScriptRunnerInScratchTemp()
        : m_temp(L"script_temp"),
          m_useTemp(m_temp.Path()),
          m_scriptPath(m_temp.Path() + L"\\" + ScriptName)
    {
    }

    // The call must fail with the file-system error that names the script's path.
    void ExpectFailureNaming(const std::string& command)
    {
        try
        {
            RunElevatedScript(command.c_str());
            ADD_FAILURE() << "what stands at the script's path must stop the script";
        }
        catch ( const fs::filesystem_error& e )
        {
            EXPECT_EQ(e.path1().wstring(), m_scriptPath);
        }
    }

    ScratchFolder m_temp;
    TemporaryFolderOverride m_useTemp;
    const std::wstring m_scriptPath;
};

TEST_F(ScriptRunnerInScratchTemp, WritesExactlyTheCommandTextAndStartsIt)
{
    const std::string command = MarkerCommand(Marker(L"ran.txt"));

    RunElevatedScript(command.c_str());

    std::string script;
    ASSERT_TRUE(ReadWholeFile(m_scriptPath, script));
    EXPECT_EQ(script, command);  // no line break, no NUL added
    // The call waits for the script: it has run by the time the call returns.
    EXPECT_TRUE(PathExists(Marker(L"ran.txt"))) << "the script had not run";
}

TEST_F(ScriptRunnerInScratchTemp, SecondCallReplacesTheFirstScript)
{
    const std::string first = MarkerCommand(Marker(L"first-run-with-a-longer-name.txt"));
    const std::string second = MarkerCommand(Marker(L"second.txt"));

    RunElevatedScript(first.c_str());
    ASSERT_TRUE(PathExists(Marker(L"first-run-with-a-longer-name.txt")));
    RunElevatedScript(second.c_str());

    std::string script;
    ASSERT_TRUE(ReadWholeFile(m_scriptPath, script));
    EXPECT_EQ(script, second);
    EXPECT_TRUE(PathExists(Marker(L"second.txt")));
}

TEST_F(ScriptRunnerInScratchTemp, PlantedScriptIsReplacedAndNeverRuns)
{
    const std::string planted = MarkerCommand(Marker(L"planted.txt"));
    std::ofstream(fs::path(m_scriptPath), std::ios::binary) << planted << "\r\nextra line\r\n";
    const std::string command = MarkerCommand(Marker(L"ours.txt"));

    RunElevatedScript(command.c_str());

    std::string script;
    ASSERT_TRUE(ReadWholeFile(m_scriptPath, script));
    EXPECT_EQ(script, command);
    EXPECT_TRUE(PathExists(Marker(L"ours.txt")));
    EXPECT_FALSE(PathExists(Marker(L"planted.txt")));
}

// Something that cannot be removed as a file stands at the script's path: the call
// fails, names the path, and neither starts nor changes anything.
TEST_F(ScriptRunnerInScratchTemp, FolderAtTheScriptPathFailsAndRunsNothing)
{
    fs::create_directory(fs::path(m_scriptPath));
    std::ofstream(fs::path(m_scriptPath) / "inside.txt") << "kept";
    const std::string command = MarkerCommand(Marker(L"ours.txt"));

    ExpectFailureNaming(command);
    EXPECT_TRUE(PathExists(m_scriptPath + L"\\inside.txt"));
    EXPECT_FALSE(PathExists(Marker(L"ours.txt")));
}

// A planted file that cannot be removed is neither written through nor started: the
// call fails and names the path.
TEST_F(ScriptRunnerInScratchTemp, ReadOnlyPlantedScriptFailsAndNeverRuns)
{
    const std::string planted = MarkerCommand(Marker(L"planted.txt"));
    std::ofstream(fs::path(m_scriptPath), std::ios::binary) << planted;
    ReadOnlyFile readOnly(m_scriptPath);
    const std::string command = MarkerCommand(Marker(L"ours.txt"));

    ExpectFailureNaming(command);

    std::string script;
    ASSERT_TRUE(ReadWholeFile(m_scriptPath, script));
    EXPECT_EQ(script, planted);
    EXPECT_FALSE(PathExists(Marker(L"planted.txt")));
    EXPECT_FALSE(PathExists(Marker(L"ours.txt")));
}

// The command interpreter ends with the result of the script's last command: a failed
// command is an error that names the script and the code, after the script has run.
TEST_F(ScriptRunnerInScratchTemp, FailingLastCommandIsAnErrorNamingItsExitCode)
{
    const std::string command = MarkerCommand(Marker(L"ran.txt")) + " & cmd /c exit 7";

    try
    {
        RunElevatedScript(command.c_str());
        FAIL() << "a script that ends with exit code 7 must fail";
    }
    catch ( const fs::filesystem_error& e )
    {
        EXPECT_EQ(e.path1().wstring(), m_scriptPath);
        EXPECT_EQ(e.code().value(), 7);
        EXPECT_NE(std::string(e.what()).find("exit code 7"), std::string::npos) << e.what();
    }
    EXPECT_TRUE(PathExists(Marker(L"ran.txt")));
}

// The path stays wide from the query to the start, and the command interpreter is
// handed it in quotes that it keeps whatever the path holds, and does not expand "!": a
// temporary folder named outside ASCII, or with any of the characters that split or
// change a command line, still gets exactly the script, and runs it.
TEST_F(ScriptRunnerTest, RunsFromTemporaryFoldersNamedOutsideAsciiOrWithCommandCharacters)
{
    const wchar_t* const names[] = {
        L"Temp \u00dcml\u00e4ut \u65e5\u672c \u0436",
        L"a&b", L"x y", L"c^d", L"e(f)g", L"h@i", L"j!k!", L"Tom & Jerry (x)",
    };
    for ( const wchar_t* name : names )
    {
        SCOPED_TRACE(wxString(name).utf8_str().data());
        ScratchFolder temp(name);
        TemporaryFolderOverride useTemp(temp.Path());
        const std::wstring marker = Marker(L"ran.txt");
        fs::remove(fs::path(marker));
        const std::string command = MarkerCommand(marker);

        RunElevatedScript(command.c_str());

        std::string script;
        ASSERT_TRUE(ReadWholeFile(temp.Path() + L"\\" + ScriptName, script));
        EXPECT_EQ(script, command);
        EXPECT_TRUE(PathExists(marker)) << "the script had not run";
    }
}

// The interpreter expands %NAME% in its command line even inside quotes, so a script
// path holding "%" is refused before anything starts.
TEST_F(ScriptRunnerTest, TemporaryFolderHoldingAPercentSignStartsNothing)
{
    for ( const wchar_t* name : { L"100%", L"%PATH%" } )
    {
        SCOPED_TRACE(wxString(name).utf8_str().data());
        ScratchFolder temp(name);
        TemporaryFolderOverride useTemp(temp.Path());
        const std::wstring marker = Marker(L"ran.txt");

        try
        {
            RunElevatedScript(MarkerCommand(marker).c_str());
            ADD_FAILURE() << "a script path holding % must not be started";
        }
        catch ( const fs::filesystem_error& e )
        {
            EXPECT_EQ(e.path1().wstring(), temp.Path() + L"\\" + ScriptName);
            EXPECT_NE(std::string(e.what()).find("holding %"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(PathExists(marker)) << "the script ran";
    }
}

// What the hook below does to the script between its writing and its hold.
std::string g_changedScript;

void ReplaceScript(const std::wstring& scriptPath)
{
    std::ofstream(fs::path(scriptPath), std::ios::binary | std::ios::trunc) << g_changedScript;
}

// Sets the hook while it lives.
class ScriptWrittenHook
{
public:
    explicit ScriptWrittenHook(void (*hook)(const std::wstring&)) { g_scriptWrittenHook = hook; }
    ~ScriptWrittenHook() { g_scriptWrittenHook = NULL; }
};

// Another program of the user changes the script after it was written and before it is
// held: the call reads the held script back, refuses to start anything and says so.
TEST_F(ScriptRunnerInScratchTemp, ScriptChangedBeforeItIsHeldNeverRuns)
{
    const std::string ours = MarkerCommand(Marker(L"ours.txt"));
    const std::string theirs = MarkerCommand(Marker(L"evil.txt"));
    ASSERT_EQ(ours.size(), theirs.size());
    const std::string longer = ours + " & " + MarkerCommand(Marker(L"tail.txt"));
    const struct
    {
        const char* change;
        std::string commands;
        std::string changed;
    } cases[] = {
        { "other bytes of the same length", ours, theirs },
        { "fewer bytes", longer, ours },
        { "more bytes", ours, ours + " & " + theirs },
    };
    const ScriptWrittenHook hook(ReplaceScript);
    for ( const auto& c : cases )
    {
        SCOPED_TRACE(c.change);
        g_changedScript = c.changed;

        try
        {
            RunElevatedScript(c.commands.c_str());
            ADD_FAILURE() << "a changed script must not be started";
        }
        catch ( const fs::filesystem_error& e )
        {
            EXPECT_EQ(e.path1().wstring(), m_scriptPath);
            EXPECT_NE(std::string(e.what()).find("script was changed"), std::string::npos)
                << e.what();
        }
        for ( const wchar_t* marker : { L"ours.txt", L"evil.txt", L"tail.txt" } )
            EXPECT_FALSE(PathExists(Marker(marker))) << "the script ran and wrote " << marker;
    }
}

TEST_F(ScriptRunnerTest, MissingTemporaryFolderFailsBeforeWritingOrStarting)
{
    const std::wstring missing = m_markers.Path() + L"\\no such temp";
    TemporaryFolderOverride useTemp(missing);
    const std::string command = MarkerCommand(Marker(L"ours.txt"));

    EXPECT_THROW(RunElevatedScript(command.c_str()), fs::filesystem_error);
    EXPECT_FALSE(PathExists(missing));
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
