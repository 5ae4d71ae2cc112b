#ifndef VELMORA_TESTSUPPORT_H
#define VELMORA_TESTSUPPORT_H

#include <gtest/gtest.h>
#include <wx/msgout.h>
#include <wx/string.h>

#include <functional>
#include <string>
#include <vector>

class wxButton;
class wxCheckBox;
class wxWindow;

// Folders and files of the installed product, as the running Windows (Wine) sees them.
extern const wchar_t BundleFolder[];
extern const wchar_t ModuleFile[];
extern const wchar_t UiDescriptionFile[];
extern const wchar_t UninstallScriptFile[];

// The file's whole content, or an empty optional-like marker when it cannot be read.
bool ReadWholeFile(const std::wstring& path, std::string& content);
bool PathExists(const std::wstring& path);

// A folder of its own under the process's temporary folder, removed afterwards.
class ScratchFolder
{
public:
    explicit ScratchFolder(const std::wstring& name);
    ~ScratchFolder();
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

// Points the process's temporary folder (TMP and TEMP) elsewhere while it lives.
class TemporaryFolderOverride
{
public:
    explicit TemporaryFolderOverride(const std::wstring& folder);
    ~TemporaryFolderOverride();

private:
    std::wstring m_oldTmp;
    std::wstring m_oldTemp;
    bool m_hadTmp;
    bool m_hadTemp;
};

// Collects what the toolkit writes to its message output (command-line errors and
// usage), one entry per output call, instead of showing message boxes.
class CapturedMessages : public wxMessageOutput
{
public:
    CapturedMessages();
    virtual ~CapturedMessages();
    virtual void Output(const wxString& text) wxOVERRIDE;

    std::vector<wxString> texts;

private:
    wxMessageOutput* m_previous;
};

// The window is still one of the toolkit's top-level windows: not yet deleted.
bool IsTopLevel(const wxWindow* window);

// Ends a top-level window made by a test however the test ends: unless the window is
// already gone, it is destroyed the way the toolkit expects, with Destroy() and the idle
// time that deletes it.
class TopLevelGuard
{
public:
    explicit TopLevelGuard(wxWindow* window) : m_window(window) {}
    ~TopLevelGuard();

private:
    TopLevelGuard(const TopLevelGuard&) = delete;
    TopLevelGuard& operator=(const TopLevelGuard&) = delete;

    wxWindow* m_window;
};

// Clicks a button the way a user does: the button itself receives the mouse press and
// release and notifies its parent, so the toolkit dispatches the real click.
void ClickButton(wxButton* button);

// Clicks a check box the same way: the box toggles and notifies its parent.
void ClickCheckBox(wxCheckBox* box);

// Sends the window what its title bar's close box sends.
void PressCloseBox(wxWindow* window);

// Lets the toolkit run its idle processing, which deletes closed windows.
void RunIdle();

// Looks every 50 ms whether the fact holds, for at most the given time. Fails with the
// fact's description when it never held, for use in ASSERT_TRUE.
testing::AssertionResult WaitFor(const char* fact, const std::function<bool()>& holds,
                                 int seconds);

// Removes the installed bundle and the uninstall entry, so that a test sees only what
// its own install writes. An install waits for its registration to end, so nothing of
// an earlier one is still running.
testing::AssertionResult PrepareForInstall();

// The uninstall entry holds the five values of a completed install. An install has
// ended its registration when it returns, so this looks once, without waiting.
testing::AssertionResult IsRegistered();

#endif
