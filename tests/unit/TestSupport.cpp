/*
 * Provides the helpers the in-process tests share: file and folder checks, a scratch folder,
 * redirection of TMP and TEMP, capture of the toolkit's message output, native clicks on windows,
 * and checks on the installed bundle and its uninstall registry entry. The scoped types act in
 * their constructor and undo it in their destructor, so nested ones unwind in reverse order.
 * Window helpers send native messages synchronously and rely on RunIdle to let the toolkit delete
 * windows queued by Destroy(). PrepareForInstall clears the bundle and the uninstall key, so that
 * IsRegistered afterwards sees only the values of the install that followed.
 */
#include "TestSupport.h"
#include "expected_install.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <windows.h>

namespace fs = std::filesystem;

const wchar_t BundleFolder[] = EXPECTED_BUNDLE_FOLDER;
const wchar_t ModuleFile[] = EXPECTED_MODULE_FILE;
const wchar_t UiDescriptionFile[] = EXPECTED_UI_DESCRIPTION_FILE;
const wchar_t UninstallScriptFile[] = EXPECTED_UNINSTALL_SCRIPT_FILE;

bool ReadWholeFile(const std::wstring& path, std::string& content)
{
    // Binary mode keeps the bytes exact, with no newline translation.
    std::ifstream in(fs::path(path), std::ios::binary);
    if ( !in )
        return false;
    // An empty file still returns true, with empty content.
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool PathExists(const std::wstring& path)
{
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as existing. Errors other
    // than not-found give file_type::none, which also counts as existing.
    return fs::symlink_status(fs::path(path), ec).type() != fs::file_type::not_found;
}

ScratchFolder::ScratchFolder(const std::wstring& name)
    : m_path((fs::temp_directory_path() / name).wstring())
{
    // Clears what an earlier run left. These overloads throw, so a failure escapes the
    // constructor.
    fs::remove_all(fs::path(m_path));
    fs::create_directories(fs::path(m_path));
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing.
    fs::remove_all(fs::path(m_path), ec);
}

namespace
{

// Under HKEY_LOCAL_MACHINE.
const wchar_t UninstallEntryKey[] =
    EXPECTED_UNINSTALL_PARENT_KEY L"\\" EXPECTED_UNINSTALL_ENTRY;

bool GetVariable(const wchar_t* name, std::wstring& value)
{
    wchar_t buffer[32768];
    // A missing variable and an empty one both return 0, so both count as absent. A value too long
    // for the buffer returns the size it needs, which is at least 32768.
    const DWORD length = GetEnvironmentVariableW(name, buffer, 32768);
    if ( length == 0 || length >= 32768 )
        return false;
    value.assign(buffer, length);
    return true;
}

void RestoreVariable(const wchar_t* name, bool had, const std::wstring& value)
{
    // NULL deletes the variable, so one that was absent before is absent again.
    SetEnvironmentVariableW(name, had ? value.c_str() : NULL);
}

} // anonymous namespace

TemporaryFolderOverride::TemporaryFolderOverride(const std::wstring& folder)
{
    m_hadTmp = GetVariable(L"TMP", m_oldTmp);
    m_hadTemp = GetVariable(L"TEMP", m_oldTemp);
    SetEnvironmentVariableW(L"TMP", folder.c_str());
    SetEnvironmentVariableW(L"TEMP", folder.c_str());
}

TemporaryFolderOverride::~TemporaryFolderOverride()
{
    RestoreVariable(L"TMP", m_hadTmp, m_oldTmp);
    RestoreVariable(L"TEMP", m_hadTemp, m_oldTemp);
}

// Set returns the output it replaces, which the destructor puts back.
CapturedMessages::CapturedMessages()
    : m_previous(wxMessageOutput::Set(this))
{
}

CapturedMessages::~CapturedMessages()
{
    wxMessageOutput::Set(m_previous);
}

void CapturedMessages::Output(const wxString& text)
{
    texts.push_back(text);
}

bool IsTopLevel(const wxWindow* window)
{
    return std::find(wxTopLevelWindows.begin(), wxTopLevelWindows.end(), window)
           != wxTopLevelWindows.end();
}

TopLevelGuard::~TopLevelGuard()
{
    // Destroy() only queues the window for deletion, once however often it is called.
    if ( IsTopLevel(m_window) )
        m_window->Destroy();
    // Runs even when the window is already gone, so that a deletion queued earlier still
    // completes.
    RunIdle();
}

// SendMessageW returns only after the button has handled BM_CLICK, so the click's handlers have
// already run.
void ClickButton(wxButton* button)
{
    ::SendMessageW(static_cast<HWND>(button->GetHWND()), BM_CLICK, 0, 0);
}

void ClickCheckBox(wxCheckBox* box)
{
    ::SendMessageW(static_cast<HWND>(box->GetHWND()), BM_CLICK, 0, 0);
}

void PressCloseBox(wxWindow* window)
{
    ::SendMessageW(static_cast<HWND>(window->GetHWND()), WM_SYSCOMMAND, SC_CLOSE, 0);
}

void RunIdle()
{
    // Repeats while ProcessIdle asks for more idle time, for at most five rounds, then runs one
    // more round unconditionally: at most six rounds in all.
    for ( int i = 0; i < 5 && wxTheApp->ProcessIdle(); i++ )
        ;
    wxTheApp->ProcessIdle();
}

testing::AssertionResult WaitFor(const char* fact, const std::function<bool()>& holds,
                                 int seconds)
{
    // seconds = 3 gives a deadline 3000 ms away. The condition is checked before the clock, so a
    // fact that already holds succeeds without sleeping.
    const ULONGLONG deadline = GetTickCount64() + 1000ull * seconds;
    while ( !holds() )
    {
        if ( GetTickCount64() >= deadline )
            return testing::AssertionFailure()
                   << "never happened within " << seconds << " s: " << fact;
        Sleep(50);
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult PrepareForInstall()
{
    std::error_code ec;
    // A bundle folder that is already missing is not an error for remove_all.
    fs::remove_all(fs::path(BundleFolder), ec);
    if ( ec )
        return testing::AssertionFailure()
               << "cannot remove the installed bundle: " << ec.message();
    const LSTATUS status = RegDeleteTreeW(HKEY_LOCAL_MACHINE, UninstallEntryKey);
    // ERROR_FILE_NOT_FOUND means the key was already absent, which counts as success.
    if ( status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND )
        return testing::AssertionFailure()
               << "cannot remove the uninstall entry: error " << status;
    return testing::AssertionSuccess();
}

testing::AssertionResult IsRegistered()
{
    for ( const ExpectedRegistryValue& expected : ExpectedUninstallValues )
    {
        wchar_t data[1024];
        // The size is in bytes, not characters. A longer value, or one that is not REG_SZ, fails
        // here.
        DWORD size = sizeof(data);
        const LSTATUS status = RegGetValueW(HKEY_LOCAL_MACHINE, UninstallEntryKey,
                                            expected.name, RRF_RT_REG_SZ, NULL, data, &size);
        if ( status != ERROR_SUCCESS )
            return testing::AssertionFailure()
                   << "the uninstall entry has no value " << expected.name
                   << " (error " << status << ")";
        if ( wcscmp(data, expected.data) != 0 )
            return testing::AssertionFailure()
                   << "the uninstall entry's " << expected.name << " is \"" << data
                   << "\", not \"" << expected.data << "\"";
    }
    return testing::AssertionSuccess();
}
