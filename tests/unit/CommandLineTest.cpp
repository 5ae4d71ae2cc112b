/*
 * Drives the installer's start-up through MyApp::OnInit with a built command line, with the
 * elevation calls in g_elevationCalls swapped for a fake that counts queries and records restart
 * requests. Rejected command lines must print an error and the usage, ask nothing about rights and
 * open no window. Accepted ones either request a single restart when not elevated, or, when
 * elevated, show the wizard or install silently. One test goes through the real restart to the
 * shell, with only the shell call hooked, and one checks the environment the fake relies on.
 */
#include "TestSupport.h"

#include "App/App.h"
#include "App/Elevation.h"
#include "Demo/MyFrame.h"

#include <gtest/gtest.h>
#include <wx/stdpaths.h>
#include <wx/toplevel.h>

#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>
#include <shellapi.h>

namespace fs = std::filesystem;

namespace
{

// Passed as the program's name only; the restart request is expected to use the executable's real
// path instead.
const wchar_t ProgramPath[] = L"C:\\Downloads\\Velmora_1_2_DEMO_Setup.exe";
const wchar_t Usage[] = L"Usage: Velmora_1_2_DEMO_Setup [-s]\n"
                        L"  -s, --silent\tdisables the GUI\n";

// Stands in for Windows' answers on rights, since Wine reports every process as
// elevated, and records the restart requests instead of starting anything.
struct FakeElevation
{
    // Static because the hooks are plain function pointers that carry no object; the fixture
    // resets the counters before each test.
    static bool elevated;
    static int queries;
    static std::vector<wxString> restarts;

    static bool IsElevated() { queries++; return elevated; }
    static void Restart(const wxString& path) { restarts.push_back(path); }
};

bool FakeElevation::elevated = false;
int FakeElevation::queries = 0;
std::vector<wxString> FakeElevation::restarts;

class StartUpTest : public testing::Test
{
protected:
    // The real calls are saved before being replaced, and the destructor puts them back.
    StartUpTest()
        : m_savedCalls(g_elevationCalls)
    {
        g_elevationCalls.isElevated = FakeElevation::IsElevated;
        g_elevationCalls.restartElevated = FakeElevation::Restart;
        FakeElevation::queries = 0;
        FakeElevation::restarts.clear();
    }

    ~StartUpTest()
    {
        g_elevationCalls = m_savedCalls;
        // Destroy only schedules deletion, so RunIdle is needed to let wx delete the windows; each
        // test then starts with wxTopLevelWindows empty, which several checks rely on.
        for ( wxWindow* window : wxTopLevelWindows )
            window->Destroy();
        RunIdle();
    }

    // Runs the program's start-up with this command line after the program's name.
    bool StartWith(const std::vector<std::wstring>& arguments, bool elevated)
    {
        FakeElevation::elevated = elevated;
        // The strings stay in words while argv points into them, so words must outlive OnInit; the
        // trailing NULL ends argv as in C.
        std::vector<std::wstring> words(1, ProgramPath);
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<wchar_t*> argv;
        for ( std::wstring& word : words )
            argv.push_back(&word[0]);
        argv.push_back(NULL);

        MyApp& app = static_cast<MyApp&>(*wxTheApp);
        app.argc = static_cast<int>(words.size());
        app.argv.Init(app.argc, argv.data());
        // False means the program ends at start-up, either refused or restarting.
        return app.OnInit();
    }

    static MyFrame* OnlyFrame()
    {
        // Null unless exactly one top-level window exists and it is a MyFrame.
        if ( wxTopLevelWindows.size() != 1 )
            return NULL;
        return dynamic_cast<MyFrame*>(wxTopLevelWindows.front());
    }

private:
    ElevationCalls m_savedCalls;
};

struct RejectedCase
{
    std::vector<std::wstring> arguments;
    const wchar_t* error;
};

class RejectedCommandLine : public StartUpTest,
                            public testing::WithParamInterface<RejectedCase>
{
};

TEST_P(RejectedCommandLine, ShowsErrorThenUsageAndEndsWithoutElevationOrWindow)
{
    CapturedMessages messages;

    // Each error is followed by a line break; zero queries show the command line is checked before
    // any question about rights.
    EXPECT_FALSE(StartWith(GetParam().arguments, false));

    ASSERT_EQ(messages.texts.size(), 2u);
    EXPECT_EQ(messages.texts[0], wxString(GetParam().error) + "\n");
    EXPECT_EQ(messages.texts[1], wxString(Usage));
    EXPECT_EQ(FakeElevation::queries, 0);
    EXPECT_TRUE(FakeElevation::restarts.empty());
    EXPECT_TRUE(wxTopLevelWindows.empty());
}

// Options are case-sensitive, slash forms count as parameters, and after "--" even "-s" is a
// parameter.
INSTANTIATE_TEST_SUITE_P(Words, RejectedCommandLine, testing::Values(
    RejectedCase{ { L"-x" }, L"Unknown option 'x'" },
    RejectedCase{ { L"-S" }, L"Unknown option 'S'" },
    RejectedCase{ { L"-h" }, L"Unknown option 'h'" },
    RejectedCase{ { L"--SILENT" }, L"Unknown long option 'SILENT'" },
    RejectedCase{ { L"--help" }, L"Unknown long option 'help'" },
    RejectedCase{ { L"/s" }, L"Unexpected parameter '/s'" },
    RejectedCase{ { L"/?" }, L"Unexpected parameter '/?'" },
    RejectedCase{ { L"setup.ini" }, L"Unexpected parameter 'setup.ini'" },
    RejectedCase{ { L"-s", L"more" }, L"Unexpected parameter 'more'" },
    RejectedCase{ { L"--silent=1" }, L"Unexpected characters following option 'silent'." },
    RejectedCase{ { L"-" }, L"Unexpected parameter '-'" },
    RejectedCase{ { L"--", L"-s" }, L"Unexpected parameter '-s'" }));

struct AcceptedCase
{
    std::vector<std::wstring> arguments;
    bool silent;
};

class AcceptedCommandLine : public StartUpTest,
                            public testing::WithParamInterface<AcceptedCase>
{
};

TEST_P(AcceptedCommandLine, NotElevatedRequestsOneRestartOfItselfAndShowsNothing)
{
    CapturedMessages messages;

    // The restart goes to the running executable's path, not to ProgramPath.
    EXPECT_FALSE(StartWith(GetParam().arguments, false));

    EXPECT_EQ(FakeElevation::queries, 1);
    ASSERT_EQ(FakeElevation::restarts.size(), 1u);
    EXPECT_EQ(FakeElevation::restarts[0], wxStandardPaths::Get().GetExecutablePath());
    EXPECT_TRUE(wxTopLevelWindows.empty());
    EXPECT_TRUE(messages.texts.empty());
}

TEST_P(AcceptedCommandLine, ElevatedShowsTheWizardOrInstallsSilently)
{
    CapturedMessages messages;
    ASSERT_TRUE(PrepareForInstall());

    EXPECT_TRUE(StartWith(GetParam().arguments, true));

    EXPECT_TRUE(FakeElevation::restarts.empty());
    EXPECT_TRUE(messages.texts.empty());
    MyFrame* frame = OnlyFrame();
    ASSERT_NE(frame, nullptr);
    // A silent start still makes the frame, hidden, and finishes the install inside OnInit.
    if ( GetParam().silent )
    {
        EXPECT_FALSE(frame->IsShown());
        EXPECT_TRUE(PathExists(ModuleFile));
        EXPECT_TRUE(IsRegistered());
        RunIdle();  // the closed window goes at the first idle time
        EXPECT_TRUE(wxTopLevelWindows.empty());
    }
    else
    {
        EXPECT_TRUE(frame->IsShown());
        EXPECT_EQ(frame->GetTitle(), "Tindrel Velmora 1.2 DEMO Installation Wizard");
        EXPECT_FALSE(PathExists(BundleFolder));
        EXPECT_FALSE(IsRegistered());
    }
}

// The empty line and "--" give the wizard; repeating the silent switch in either form is accepted.
INSTANTIATE_TEST_SUITE_P(Words, AcceptedCommandLine, testing::Values(
    AcceptedCase{ {}, false },
    AcceptedCase{ { L"--" }, false },
    AcceptedCase{ { L"-s" }, true },
    AcceptedCase{ { L"--silent" }, true },
    AcceptedCase{ { L"-s", L"-s" }, true },
    AcceptedCase{ { L"-s", L"--silent" }, true }));

// The verbs of the shell calls, each noted before the call is made as asked.
std::vector<std::wstring> g_shellVerbs;

HINSTANCE WINAPI NoteVerbThenShellExecute(HWND owner, LPCWSTR verb, LPCWSTR file,
                                          LPCWSTR parameters, LPCWSTR folder, INT show)
{
    // Noted before the call, so the verb is recorded even if the call fails; a null verb is
    // recorded as "(no verb)".
    g_shellVerbs.push_back(verb ? verb : L"(no verb)");
    return ShellExecuteW(owner, verb, file, parameters, folder, show);
}

// The real restart request: the elevation verb, the program given, no arguments, a
// normal window, and a path outside the ANSI code page arrives whole. Wine starts the
// program the same way whatever the verb, so the verb is seen on its way to the shell.
TEST(Elevation, RestartAsksForElevationAndStartsTheProgramAloneInANormalWindow)
{
    const fs::path here = fs::path(wxStandardPaths::Get().GetExecutablePath().ToStdWstring())
                              .parent_path();
    ScratchFolder folder(L"Restart \u00c5ngstr\u00f6m \u65e5\u672c");
    const fs::path program = fs::path(folder.Path()) / L"record_start.exe";
    // A copy in the scratch folder, so record_start.exe writes its record beside itself there.
    fs::copy_file(here / L"record_start.exe", program);

    g_shellVerbs.clear();
    const ShellExecuteCall shellExecute = g_shellExecute;
    // Restored right after the single call, so later code reaches the shell unhooked.
    g_shellExecute = NoteVerbThenShellExecute;
    RestartElevated(program.wstring());
    g_shellExecute = shellExecute;
    EXPECT_EQ(g_shellVerbs, std::vector<std::wstring>(1, L"runas"));

    const fs::path record = program.wstring() + L".start.txt";
    std::string text;
    // The restarted program runs on its own, so its record is polled for.
    ASSERT_TRUE(WaitFor("the restarted program wrote its record",
                        [&] { return ReadWholeFile(record.wstring(), text); }, 20));
    const wxString lines = wxString::FromUTF8(text.c_str());
    wxString commandLine = lines.BeforeFirst('\n');
    const wxString quoted = "\"" + wxString(program.wstring()) + "\"";
    // Accepts the bare path or the quoted path; Trim drops trailing spaces, so a line such as
    // "\"path\" " also passes.
    EXPECT_TRUE(commandLine == program.wstring() || commandLine.Trim() == quoted)
        << commandLine;
    // The second line holds the show command, which would read -1 had no show command been given.
    const wxString show = lines.AfterFirst('\n').BeforeFirst('\n');
    EXPECT_EQ(show, wxString::Format("%d", SW_SHOWNORMAL));
}

// A precondition of the test environment, not a check of the program: the fake above
// stands in for the not-elevated answer, and the end-to-end tests run the installer
// without an elevation prompt, because Wine reports every process as elevated.
TEST(TestEnvironment, PreconditionWineReportsThisProcessAsElevated)
{
    // The real query: the fake's not-elevated answer rests on this being true.
    EXPECT_TRUE(ProcessIsElevated())
        << "a precondition of the test environment failed, not the program: Wine no "
           "longer reports every process as elevated";
}

} // anonymous namespace
