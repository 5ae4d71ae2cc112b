#ifndef VELMORA_TESTSUPPORT_H
#define VELMORA_TESTSUPPORT_H

#include <wx/msgout.h>
#include <wx/string.h>

#include <string>
#include <vector>

class wxButton;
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

// Clicks a button the way a user does: the button itself receives the mouse press and
// release and notifies its parent, so the toolkit dispatches the real click.
void ClickButton(wxButton* button);

// Sends the window what its title bar's close box sends.
void PressCloseBox(wxWindow* window);

// Lets the toolkit run its idle processing, which deletes closed windows.
void RunIdle();

// Waits until no command script runs any more: Wine's cmd.exe keeps a running script
// open, and an install cannot replace the registration script while it runs.
void WaitForCommandScripts();

// Waits for earlier registrations to end, then removes the installed bundle, so a test
// sees only what its own install writes.
void PrepareForInstall();

#endif
