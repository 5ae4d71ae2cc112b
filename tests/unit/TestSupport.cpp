#include "TestSupport.h"
#include "expected_install.h"

#include <wx/app.h>
#include <wx/button.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <windows.h>
#include <tlhelp32.h>

namespace fs = std::filesystem;

const wchar_t BundleFolder[] = EXPECTED_BUNDLE_FOLDER;
const wchar_t ModuleFile[] = EXPECTED_MODULE_FILE;
const wchar_t UiDescriptionFile[] = EXPECTED_UI_DESCRIPTION_FILE;
const wchar_t UninstallScriptFile[] = EXPECTED_UNINSTALL_SCRIPT_FILE;

bool ReadWholeFile(const std::wstring& path, std::string& content)
{
    std::ifstream in(fs::path(path), std::ios::binary);
    if ( !in )
        return false;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool PathExists(const std::wstring& path)
{
    std::error_code ec;
    return fs::symlink_status(fs::path(path), ec).type() != fs::file_type::not_found;
}

ScratchFolder::ScratchFolder(const std::wstring& name)
    : m_path((fs::temp_directory_path() / name).wstring())
{
    fs::remove_all(fs::path(m_path));
    fs::create_directories(fs::path(m_path));
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ec;
    fs::remove_all(fs::path(m_path), ec);
}

namespace
{

bool GetVariable(const wchar_t* name, std::wstring& value)
{
    wchar_t buffer[32768];
    const DWORD length = GetEnvironmentVariableW(name, buffer, 32768);
    if ( length == 0 || length >= 32768 )
        return false;
    value.assign(buffer, length);
    return true;
}

void RestoreVariable(const wchar_t* name, bool had, const std::wstring& value)
{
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

void ClickButton(wxButton* button)
{
    ::SendMessageW(static_cast<HWND>(button->GetHWND()), BM_CLICK, 0, 0);
}

void PressCloseBox(wxWindow* window)
{
    ::SendMessageW(static_cast<HWND>(window->GetHWND()), WM_SYSCOMMAND, SC_CLOSE, 0);
}

void RunIdle()
{
    for ( int i = 0; i < 5 && wxTheApp->ProcessIdle(); i++ )
        ;
    wxTheApp->ProcessIdle();
}

void WaitForCommandScripts()
{
    for ( int i = 0; i < 600; i++ )
    {
        bool running = false;
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32W entry;
        entry.dwSize = sizeof(entry);
        for ( BOOL more = Process32FirstW(snapshot, &entry); more && !running;
              more = Process32NextW(snapshot, &entry) )
        {
            running = _wcsicmp(entry.szExeFile, L"cmd.exe") == 0;
        }
        CloseHandle(snapshot);
        if ( !running )
            return;
        Sleep(50);
    }
}

void PrepareForInstall()
{
    WaitForCommandScripts();
    fs::remove_all(fs::path(BundleFolder));
}
