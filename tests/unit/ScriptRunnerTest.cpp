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

    ScratchFolder m_temp;
    TemporaryFolderOverride m_useTemp;
    const std::wstring m_scriptPath;
};

// What may stand at the script's path before a call, put there by another program of
// the user or by an earlier call. The planted command, when it runs, leaves the marker
// "planted.txt"; the other file is one that a link at the path names.
struct AtScriptPath
{
    const char* what;
    void (*put)(const std::wstring& scriptPath, const std::string& planted,
                const std::wstring& otherFile);
    // Null: the call writes the script anew and runs it. Otherwise the call fails with
    // this in its message, and what stood there stays as it was.
    const char* failure;
};

void PutNothing(const std::wstring&, const std::string&, const std::wstring&)
{
}

void PutEarlierScript(const std::wstring&, const std::string& planted, const std::wstring&)
{
    // A longer script, so that a new one written over it without truncating would
    // leave its tail behind.
    RunElevatedScript((planted + " & echo an earlier, longer script").c_str());
}

void PutPlantedScript(const std::wstring& scriptPath, const std::string& planted,
                      const std::wstring&)
{
    std::ofstream(fs::path(scriptPath), std::ios::binary) << planted << "\r\nextra line\r\n";
}

// Written through, the link would put the installer's commands into the other file.
void PutHardLink(const std::wstring& scriptPath, const std::string& planted,
                 const std::wstring& otherFile)
{
    std::ofstream(fs::path(otherFile), std::ios::binary) << planted;
    ASSERT_TRUE(CreateHardLinkW(scriptPath.c_str(), otherFile.c_str(), NULL));
}

void PutFolder(const std::wstring& scriptPath, const std::string&, const std::wstring&)
{
    fs::create_directory(fs::path(scriptPath));
    std::ofstream(fs::path(scriptPath) / "inside.txt") << "kept";
}

void PutReadOnlyScript(const std::wstring& scriptPath, const std::string& planted,
                       const std::wstring&)
{
    std::ofstream(fs::path(scriptPath), std::ios::binary) << planted;
    ASSERT_TRUE(SetFileAttributesW(scriptPath.c_str(), FILE_ATTRIBUTE_READONLY));
}

class ScriptPathTest : public ScriptRunnerInScratchTemp,
                       public testing::WithParamInterface<AtScriptPath>
{
protected:
    ScriptPathTest()
        : m_otherFile(m_markers.Path() + L"\\other file.bat")
    {
    }

    ~ScriptPathTest()
    {
        SetFileAttributesW(m_scriptPath.c_str(), FILE_ATTRIBUTE_NORMAL);
    }

    // What stands at the script's path (a file's bytes, or the file in a folder) and
    // what the other file holds.
    std::string Kept() const
    {
        std::string atPath, inFolder, other;
        ReadWholeFile(m_scriptPath, atPath);
        ReadWholeFile(m_scriptPath + L"\\inside.txt", inFolder);
        ReadWholeFile(m_otherFile, other);
        return atPath + "|" + inFolder + "|" + other;
    }

    const std::wstring m_otherFile;
};

TEST_P(ScriptPathTest, ScriptIsWrittenAnewAndRunsOrNothingRuns)
{
    const std::string planted = MarkerCommand(Marker(L"planted.txt"));
    GetParam().put(m_scriptPath, planted, m_otherFile);
    fs::remove(fs::path(Marker(L"planted.txt")));
    std::string otherBefore;
    ReadWholeFile(m_otherFile, otherBefore);
    const std::string keptBefore = Kept();
    const std::string command = MarkerCommand(Marker(L"ours.txt"));

    if ( !GetParam().failure )
    {
        RunElevatedScript(command.c_str());

        std::string script;
        ASSERT_TRUE(ReadWholeFile(m_scriptPath, script));
        EXPECT_EQ(script, command);  // no line break, no NUL added, nothing left over
        // The call waits for the script: it has run by the time the call returns.
        EXPECT_TRUE(PathExists(Marker(L"ours.txt"))) << "the script had not run";
        std::string otherAfter;
        ReadWholeFile(m_otherFile, otherAfter);
        EXPECT_EQ(otherAfter, otherBefore) << "the file that a link named was written";
    }
    else
    {
        try
        {
            RunElevatedScript(command.c_str());
            ADD_FAILURE() << "what stands at the script's path must stop the script";
        }
        catch ( const fs::filesystem_error& e )
        {
            EXPECT_EQ(e.path1().wstring(), m_scriptPath);
            EXPECT_NE(std::string(e.what()).find(GetParam().failure), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(Kept(), keptBefore) << "what stood at the script's path changed";
        EXPECT_FALSE(PathExists(Marker(L"ours.txt")));
    }
    EXPECT_FALSE(PathExists(Marker(L"planted.txt"))) << "the planted command ran";
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptPathTest, testing::Values(
    AtScriptPath{ "nothing", PutNothing, NULL },
    AtScriptPath{ "the script of an earlier call", PutEarlierScript, NULL },
    AtScriptPath{ "a planted script", PutPlantedScript, NULL },
    AtScriptPath{ "a hard link to another file", PutHardLink, NULL },
    AtScriptPath{ "a folder", PutFolder, "cannot replace script" },
    AtScriptPath{ "a read-only planted script", PutReadOnlyScript, "cannot replace script" }),
    [](const testing::TestParamInfo<AtScriptPath>& info)
    {
        std::string name;
        for ( const char* c = info.param.what; *c; c++ )
            if ( isalnum(static_cast<unsigned char>(*c)) )
                name += *c;
        return name;
    });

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

// Temporary folders that no script is started from: the call fails, and its message
// says why and names the path.
struct UnusableTemp
{
    const wchar_t* name;      // below the markers' folder
    bool isFile;              // a file of that name stands there instead of a folder
    bool exists;              // the folder is there
    const char* message;      // in the error's message
    std::error_code code;
};

const UnusableTemp UnusableTemps[] = {
    { L"no such temp", false, false, "temp_directory_path",
      std::make_error_code(std::errc::no_such_file_or_directory) },
    { L"temp-is-a-file", true, false, "temp_directory_path",
      std::make_error_code(std::errc::not_a_directory) },
    // The interpreter expands %NAME% in its command line even inside quotes.
    { L"100%", false, true, "holding %",
      std::error_code(ERROR_INVALID_NAME, std::system_category()) },
    { L"%PATH%", false, true, "holding %",
      std::error_code(ERROR_INVALID_NAME, std::system_category()) },
};

TEST_F(ScriptRunnerTest, UnusableTemporaryFolderFailsAndStartsNothing)
{
    for ( const UnusableTemp& temp : UnusableTemps )
    {
        SCOPED_TRACE(wxString(temp.name).utf8_str().data());
        const std::wstring folder = m_markers.Path() + L"\\" + temp.name;
        if ( temp.isFile )
            std::ofstream(fs::path(folder)) << "x";
        else if ( temp.exists )
            fs::create_directory(fs::path(folder));
        TemporaryFolderOverride useTemp(folder);
        const std::wstring marker = Marker(L"ran.txt");

        try
        {
            RunElevatedScript(MarkerCommand(marker).c_str());
            ADD_FAILURE() << "no script may be started from this temporary folder";
        }
        catch ( const fs::filesystem_error& e )
        {
            EXPECT_NE(std::string(e.what()).find(temp.message), std::string::npos)
                << e.what();
            EXPECT_EQ(e.code(), temp.code) << e.code().message();
            // The standard library's query names no path; the refusal names the script.
            if ( temp.exists )
            {
                EXPECT_EQ(e.path1().wstring(), folder + L"\\" + ScriptName);
            }
        }
        EXPECT_FALSE(PathExists(marker)) << "the script ran";
        EXPECT_EQ(PathExists(folder), temp.exists || temp.isFile);
    }
}

// The held script's final path and what the interpreter is given for it.
struct FinalPathCase
{
    const wchar_t* finalPath;
    const wchar_t* given;   // null: refused
    const char* refusal;    // in the refusal's message
};

const FinalPathCase FinalPaths[] = {
    { L"\\\\?\\C:\\users\\me\\Temp\\temp_tindrel_test.bat",
      L"C:\\users\\me\\Temp\\temp_tindrel_test.bat", NULL },
    { L"\\\\?\\d:\\Tom & Jerry (x) c^d h@i j!k!\\temp_tindrel_test.bat",
      L"d:\\Tom & Jerry (x) c^d h@i j!k!\\temp_tindrel_test.bat", NULL },
    { L"\\\\?\\C:\\Temp \u00dcml\u00e4ut \u65e5\u672c\\temp_tindrel_test.bat",
      L"C:\\Temp \u00dcml\u00e4ut \u65e5\u672c\\temp_tindrel_test.bat", NULL },
    // A network folder, a volume without a drive letter, a relative path.
    { L"\\\\?\\UNC\\server\\share\\Temp\\temp_tindrel_test.bat", NULL, "without a drive letter" },
    { L"\\\\?\\Volume{0a1b2c3d-0000-0000-0000-100000000000}\\Temp\\temp_tindrel_test.bat",
      NULL, "without a drive letter" },
    { L"\\\\server\\share\\Temp\\temp_tindrel_test.bat", NULL, "without a drive letter" },
    { L"\\\\?\\C:temp_tindrel_test.bat", NULL, "without a drive letter" },
    { L"", NULL, "without a drive letter" },
    // The interpreter would expand it.
    { L"\\\\?\\C:\\100%\\temp_tindrel_test.bat", NULL, "holding %" },
    { L"\\\\?\\C:\\%PATH%\\temp_tindrel_test.bat", NULL, "holding %" },
    // Windows would read a file in another folder.
    { L"\\\\?\\C:\\users\\me\\x.\\temp_tindrel_test.bat", NULL, "reads as another path" },
    { L"\\\\?\\C:\\users\\me\\x..\\temp_tindrel_test.bat", NULL, "reads as another path" },
    { L"\\\\?\\C:\\users\\me\\x \\temp_tindrel_test.bat", NULL, "reads as another path" },
    { L"\\\\?\\C:\\users\\me\\..\\temp_tindrel_test.bat", NULL, "reads as another path" },
    { L"\\\\?\\C:\\users\\me\\.\\temp_tindrel_test.bat", NULL, "reads as another path" },
    { L"\\\\?\\C:\\users\\me\\\\temp_tindrel_test.bat", NULL, "reads as another path" },
    { L"\\\\?\\C:\\users\\me/temp_tindrel_test.bat", NULL, "reads as another path" },
};

TEST(ScriptPathForInterpreter, IsTheFinalPathWithoutItsPrefixOrRefused)
{
    for ( const FinalPathCase& c : FinalPaths )
    {
        SCOPED_TRACE(wxString(c.finalPath).utf8_str().data());
        const InterpreterPath path = PathForInterpreter(c.finalPath);
        if ( c.given )
        {
            EXPECT_EQ(path.refusal, nullptr) << path.refusal;
            EXPECT_EQ(path.path, c.given);
        }
        else
        {
            ASSERT_NE(path.refusal, nullptr) << wxString(path.path).utf8_str().data();
            EXPECT_NE(std::string(path.refusal).find(c.refusal), std::string::npos)
                << path.refusal;
            EXPECT_TRUE(path.path.empty());
            EXPECT_NE(path.reason, static_cast<unsigned long>(ERROR_SUCCESS));
        }
    }
}

} // anonymous namespace
