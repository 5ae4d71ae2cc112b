// What the three wizard pages show, read from the real window: every control in
// order with its class, id, text, place, size, font and colours, and the labels that
// are wrapped (their facts are in PageFacts); then what the link button on the closing
// page does when the browser starts and when it cannot.
#include "BrowserSwitches.h"
#include "PageFacts.h"
#include "ShownWizardTest.h"
#include "Demo/LicenceText.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/collpane.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/timer.h>
#include <wx/tokenzr.h>

#include <wx/msw/wrapwin.h>

#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{

const wxString LxHomeUrl = "https://lexorindict.test/";
const wxString OurMessage = "Could not open URL \"" + LxHomeUrl + "\"";

wxString NativeClassName(WXHWND window)
{
    wchar_t name[64] = L"";
    ::GetClassNameW(static_cast<HWND>(window), name, 64);
    return name;
}

// The licence as the user reads it: a title block of three lines, seven numbered
// sections under headings in capitals, the maker named and the product not.
void ExpectLicenceDocument(const wxString& text)
{
    EXPECT_EQ(text.Find('\r'), wxNOT_FOUND);
    const std::string doc(text.utf8_str());

    const wxArrayString lines = wxSplit(text, '\n', '\0');
    ASSERT_GT(lines.size(), 4u);
    for ( int n = 0; n < 3; n++ )
        EXPECT_FALSE(lines[n].empty()) << "title line " << n;
    EXPECT_TRUE(lines[3].empty());

    const std::regex heading("^([0-9]+)\\. [A-Z][A-Z ]*:$");
    int sections = 0;
    for ( size_t n = 0; n < lines.size(); n++ )
    {
        std::smatch match;
        const std::string line(lines[n].utf8_str());
        if ( !std::regex_match(line, match, heading) )
            continue;
        sections++;
        EXPECT_EQ(std::stoi(match[1].str()), sections) << line;
        EXPECT_TRUE(n > 0 && lines[n - 1].empty()) << "no blank line before " << line;
    }
    EXPECT_EQ(sections, 7);

    EXPECT_NE(doc.find("Tindrel"), std::string::npos);
    EXPECT_EQ(text.Lower().Find("velmora"), wxNOT_FOUND);
}

// The window that the system hands the mouse to at this point of the window's client
// area.
WXHWND WindowUnderMouseAt(wxWindow* window, const wxPoint& point)
{
    const wxPoint screen = window->ClientToScreen(point);
    const POINT at = { screen.x, screen.y };
    return ::WindowFromPoint(at);
}

class PagesTest : public ShownWizardTest
{
protected:
    void GoToPreparePage()
    {
        ClickAgree();
        ClickNext();
        ASSERT_EQ(m_inspect.Page(), 2);
    }

    void GoToFinishPage()
    {
        ASSERT_TRUE(PrepareForInstall());
        GoToPreparePage();
        ClickNext();
        ASSERT_EQ(m_inspect.Page(), 3);
    }
};

TEST_F(PagesTest, WelcomePageShowsSixControlsAndTheLicence)
{
    ExpectPage(m_inspect, WelcomePage(false));
    EXPECT_FALSE(m_inspect.AgreeCheckBox()->GetValue());

    wxTextCtrl* const licence = m_inspect.LicenseText();
    EXPECT_TRUE(licence->IsMultiLine());
    EXPECT_FALSE(licence->IsEditable());
    EXPECT_TRUE(licence->HasFlag(wxTE_RICH));
    EXPECT_TRUE(NativeClassName(licence->GetHWND()).Upper().StartsWith("RICHEDIT"))
        << NativeClassName(licence->GetHWND());
    ExpectLicenceDocument(LicenceDocument);
}

TEST_F(PagesTest, RefusedNextShowsTheRedWarningUntilTheBoxIsTicked)
{
    ClickNext();
    EXPECT_EQ(m_inspect.Page(), 1);
    ExpectPage(m_inspect, WelcomePage(true));
    EXPECT_FALSE(m_inspect.AgreeCheckBox()->GetValue());

    // Refused again: still one warning, built afresh like the rest of the page.
    ClickNext();
    ExpectPage(m_inspect, WelcomePage(true));

    // The warning has grown past the box's left edge; the mouse anywhere on the box,
    // its square included, must still reach the box.
    wxCheckBox* const box = m_inspect.AgreeCheckBox();
    EXPECT_GT(m_inspect.NoteText()->GetRect().GetRight(), box->GetPosition().x);
    for ( int x : { 2, 6, 30, 80 } )
    {
        const wxPoint at(x, box->GetSize().y / 2);
        EXPECT_EQ(WindowUnderMouseAt(box, at), box->GetHWND()) << "x " << x;
    }

    GoToPreparePage();
    ClickBack();
    EXPECT_EQ(m_inspect.Page(), 1);
    ExpectPage(m_inspect, WelcomePage(false));
    EXPECT_TRUE(m_inspect.AgreeCheckBox()->GetValue());
}

TEST_F(PagesTest, PreparePageAdvisesAndHasNoDefaultButton)
{
    GoToPreparePage();
    ExpectPage(m_inspect, PreparePage);
    EXPECT_EQ(m_frame->GetDefaultItem(), nullptr);
}

TEST_F(PagesTest, FinishPageShowsEightControlsOnEveryVisit)
{
    GoToFinishPage();
    ExpectPage(m_inspect, FinishPage);

    ClickBack();
    ExpectPage(m_inspect, PreparePage);
    ASSERT_TRUE(PrepareForInstall());
    ClickNext();
    ExpectPage(m_inspect, FinishPage);
}

// ----------------------------------------------------------------------------
// The link button
// ----------------------------------------------------------------------------

// Every log record, with its level, instead of the toolkit's windows.
class CapturedLog : public wxLog
{
public:
    struct Record
    {
        wxLogLevel level;
        wxString text;
    };

    CapturedLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~CapturedLog() { wxLog::SetActiveTarget(m_previous); }

    std::vector<Record> records;

protected:
    virtual void DoLogRecord(wxLogLevel level, const wxString& text,
                             const wxLogRecordInfo& WXUNUSED(info)) wxOVERRIDE
    {
        records.push_back({ level, text });
    }

private:
    wxLog* m_previous;
};

// Each control of the page with what the user sees of it.
struct ShownControl
{
    wxWindow* window;
    wxString text;
    wxRect rect;

    bool operator==(const ShownControl& other) const
    {
        return window == other.window && text == other.text && rect == other.rect;
    }
};

std::vector<ShownControl> ShownPage(wxPanel* panel)
{
    std::vector<ShownControl> shown;
    for ( wxWindow* child : panel->GetChildren() )
        shown.push_back({ child, ShownText(child), child->GetRect() });
    return shown;
}

std::vector<wxWindow*> TopLevelWindows()
{
    return std::vector<wxWindow*>(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
}

// Where the desktop's shell lives: the program that starts what the shell opens.
const wxString DesktopShellImage = "C:\\windows\\system32\\explorer.exe";

// The closing page, shown at once without an install, with the program that the shell
// starts for https addresses replaced by one that records each start and who made it.
class LinkTest : public PagesTest
{
protected:
    virtual void SetUp() wxOVERRIDE
    {
        const std::string leftovers = BrowserLeftovers();
        ASSERT_TRUE(leftovers.empty()) << "left by an earlier test:\n" << leftovers;
        m_browser.reset(new RecordingBrowser);
        ASSERT_TRUE(m_browser->IsRegistered());
        ShowFinishPage();
    }

    // The closing page, built anew with new controls.
    void ShowFinishPage()
    {
        m_inspect.SetPage(3);
        m_inspect.ShowPage();
        ASSERT_NE(m_inspect.LxUrlButton(), nullptr);
    }

    void ClickLink() { ClickButton(m_inspect.LxUrlButton()); }

    testing::AssertionResult BrowserStarted(size_t times, int seconds = 20)
    {
        return WaitFor("the browser is started", [&] {
            return m_browser->Starts().size() >= times; }, seconds);
    }

    // No browser starts: none has within two seconds after the press, which is ample
    // for a start that the press itself made.
    testing::AssertionResult NoBrowserStarted()
    {
        if ( BrowserStarted(1, 2) )
            return testing::AssertionFailure() << "a browser was started, by "
                                               << AsText(m_browser->Starts()[0].parent);
        return testing::AssertionSuccess();
    }

    // A press that cannot open the address: the toolkit's words for a failed start with
    // the address and the reason, then the handler's record, and nothing else changes.
    void ExpectFailedPress(const wxString& reason)
    {
        CapturedLog log;
        const std::vector<ShownControl> before = ShownPage(m_inspect.Panel());

        ClickLink();

        ASSERT_EQ(log.records.size(), 2u);
        EXPECT_EQ(log.records[0].level, wxLOG_Error);
        const wxString failed = "Failed to open URL \"" + LxHomeUrl + "\" in default browser. ("
                                + reason;
        EXPECT_TRUE(log.records[0].text.StartsWith(failed) && log.records[0].text.EndsWith(")"))
            << AsText(log.records[0].text);
        EXPECT_EQ(log.records[1].level, wxLOG_Error);
        EXPECT_EQ(AsText(log.records[1].text), AsText(OurMessage));
        EXPECT_TRUE(ShownPage(m_inspect.Panel()) == before);
        EXPECT_TRUE(NoBrowserStarted());
    }

    std::unique_ptr<RecordingBrowser> m_browser;
};

TEST_F(LinkTest, DesktopShellStartsTheBrowserOnEveryPressAndNothingElseChanges)
{
    CapturedLog log;
    const std::vector<ShownControl> before = ShownPage(m_inspect.Panel());
    const std::vector<wxWindow*> windowsBefore = TopLevelWindows();

    for ( size_t press = 1; press <= 2; press++ )
    {
        ClickLink();
        RunIdle();
        ASSERT_TRUE(BrowserStarted(press)) << "press " << press;
        EXPECT_EQ(m_inspect.Page(), 3);
        EXPECT_TRUE(ShownPage(m_inspect.Panel()) == before) << "press " << press;
        EXPECT_EQ(TopLevelWindows(), windowsBefore);
    }

    // Another visit of the page, with new controls, opens it too.
    ShowFinishPage();
    ClickLink();
    RunIdle();
    ASSERT_TRUE(BrowserStarted(3));

    // Each press started the browser once, from the desktop's shell, which runs as the
    // signed-in user, and not from this elevated process.
    const std::vector<RecordingBrowser::Start> starts = m_browser->Starts();
    EXPECT_EQ(starts.size(), 3u);
    for ( const RecordingBrowser::Start& start : starts )
    {
        EXPECT_EQ(AsText(start.address), AsText(LxHomeUrl));
        EXPECT_TRUE(start.parent.IsSameAs(DesktopShellImage, false)) << AsText(start.parent);
    }
    EXPECT_EQ(log.records.size(), 0u);
}

TEST_F(LinkTest, UnreachableShellLogsTheFailedStartAndStartsNothing)
{
    ShellUnreachable unreachable;
    ASSERT_TRUE(unreachable.IsSet());
    ExpectFailedPress("CoCreateInstance(ShellWindows) returned 0x80040154");
}

TEST_F(LinkTest, ShellWithoutAnHttpsProgramLogsTheFailedStart)
{
    HttpsAssociationRemoved noHandler;
    ASSERT_TRUE(noHandler.IsRemoved());
    ExpectFailedPress("IShellDispatch2::ShellExecute returned 0x00000001");
}

// Looks at the toolkit's error window while it runs modally, then presses its OK
// button. Any other window that this thread shows meanwhile, a native message box
// among them, fails the test and is closed at once: its modal loop would otherwise hold
// the test until CTest's timeout.
class ErrorWindowWatcher : public wxTimer
{
public:
    ErrorWindowWatcher() : m_seen(false) { Start(50); }

    virtual void Notify() wxOVERRIDE
    {
        for ( wxWindow* window : wxTopLevelWindows )
        {
            wxDialog* const dialog = wxDynamicCast(window, wxDialog);
            if ( dialog && dialog->IsModal() )
            {
                Read(dialog);
                wxButton* const ok = wxDynamicCast(dialog->FindWindow(wxID_OK), wxButton);
                if ( ok )
                    ClickButton(ok);
                else
                    dialog->EndModal(wxID_CANCEL);
                Stop();
                return;
            }
        }
        for ( HWND other : OtherShownWindows() )
        {
            if ( m_closedOthers.insert(other).second )
                ADD_FAILURE() << "closed a window that is not the toolkit's error window: "
                              << Describe(other);
            if ( NativeClassName(other) == "#32770" )
                ::EndDialog(other, IDCANCEL);
            else
                ::PostMessageW(other, WM_CLOSE, 0, 0);
        }
    }

    bool m_seen;
    wxString m_title;
    wxString m_mainText;
    std::vector<wxString> m_records;

private:
    void Read(wxDialog* dialog)
    {
        m_seen = true;
        m_title = dialog->GetTitle();
        for ( wxWindow* child : dialog->GetChildren() )
            if ( wxDynamicCast(child, wxStaticText) )
                m_mainText += child->GetLabel();
        wxCollapsiblePane* const details = FindChild<wxCollapsiblePane>(dialog);
        wxListCtrl* const list = details ? FindChild<wxListCtrl>(details->GetPane()) : NULL;
        for ( int n = 0; list && n < list->GetItemCount(); n++ )
            m_records.push_back(list->GetItemText(n));
    }

    template <class T>
    static T* FindChild(wxWindow* parent)
    {
        for ( wxWindow* child : parent->GetChildren() )
            if ( T* found = dynamic_cast<T*>(child) )
                return found;
        return NULL;
    }

    // This thread's shown top-level windows that are none of the toolkit's.
    static std::vector<HWND> OtherShownWindows()
    {
        std::vector<HWND> found;
        ::EnumThreadWindows(::GetCurrentThreadId(), AddIfOther,
                            reinterpret_cast<LPARAM>(&found));
        return found;
    }

    static BOOL CALLBACK AddIfOther(HWND window, LPARAM found)
    {
        if ( !::IsWindowVisible(window) )
            return TRUE;
        for ( wxWindow* known : wxTopLevelWindows )
            if ( known->GetHWND() == window )
                return TRUE;
        reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
        return TRUE;
    }

    // Its title and class, then the texts of its labels.
    static std::string Describe(HWND window)
    {
        std::string text = "\"" + AsText(WindowText(window)) + "\" ("
                           + AsText(NativeClassName(window)) + ")";
        for ( HWND child = ::GetWindow(window, GW_CHILD); child;
              child = ::GetWindow(child, GW_HWNDNEXT) )
            if ( NativeClassName(child).IsSameAs("Static", false)
                 && !WindowText(child).empty() )
                text += " \"" + AsText(WindowText(child)) + "\"";
        return text;
    }

    static wxString WindowText(HWND window)
    {
        wchar_t text[1024] = L"";
        ::GetWindowTextW(window, text, 1024);
        return text;
    }

    std::set<HWND> m_closedOthers;
};

TEST_F(LinkTest, FailedStartShowsTheToolkitsErrorWindowAtTheNextIdleTime)
{
    ShellUnreachable unreachable;
    ASSERT_TRUE(unreachable.IsSet());
    wxLogGui* const gui = new wxLogGui;
    wxLog* const previous = wxLog::SetActiveTarget(gui);
    const std::vector<ShownControl> before = ShownPage(m_inspect.Panel());
    const std::vector<wxWindow*> windowsBefore = TopLevelWindows();

    // Watching from before the press, so that a window shown by the handler itself
    // is seen (and closed) too.
    ErrorWindowWatcher watcher;
    ClickLink();
    EXPECT_FALSE(watcher.m_seen) << "the error window came before the handler returned";
    EXPECT_EQ(TopLevelWindows(), windowsBefore);

    RunIdle();
    wxLog::SetActiveTarget(previous);
    delete gui;

    ASSERT_TRUE(watcher.m_seen) << "the toolkit's error window never showed";
    EXPECT_EQ(AsText(watcher.m_title), AsText(wxTheApp->GetAppDisplayName() + " Error"));
    EXPECT_EQ(AsText(watcher.m_mainText), AsText(OurMessage));
    ASSERT_EQ(watcher.m_records.size(), 2u);
    EXPECT_TRUE(watcher.m_records[0].StartsWith("Failed to open URL"))
        << AsText(watcher.m_records[0]);
    EXPECT_EQ(AsText(watcher.m_records[1]), AsText(OurMessage));

    RunIdle();
    EXPECT_EQ(TopLevelWindows(), windowsBefore);
    EXPECT_EQ(m_inspect.Page(), 3);
    EXPECT_TRUE(ShownPage(m_inspect.Panel()) == before);

    // The page still works: Close ends the wizard.
    ClickNext();
    RunIdle();
    EXPECT_FALSE(IsTopLevel(m_frame));
}

} // anonymous namespace
