// Records how it was started, for the tests of the elevated restart and of the script's
// start: writes its command line, the show command it was given, its current folder,
// whether it has a console window ("console" or "no console"), and then its environment,
// a variable a line, as UTF-8, to a file beside itself named like the program with
// ".start.txt" added.
#include <windows.h>

#include <string>

int main()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(NULL, path, MAX_PATH);
    if ( length == 0 || length == MAX_PATH )
        return 2;

    STARTUPINFOW startup;
    startup.cb = sizeof(startup);
    GetStartupInfoW(&startup);
    const int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;

    wchar_t folder[MAX_PATH];
    const DWORD folderLength = GetCurrentDirectoryW(MAX_PATH, folder);
    if ( folderLength == 0 || folderLength >= MAX_PATH )
        return 2;

    std::wstring record = std::wstring(GetCommandLineW()) + L"\n" +
                          std::to_wstring(show) + L"\n" + folder + L"\n" +
                          (GetConsoleWindow() ? L"console" : L"no console");
    wchar_t* const environment = GetEnvironmentStringsW();
    if ( !environment )
        return 2;
    for ( const wchar_t* variable = environment; *variable;
          variable += wcslen(variable) + 1 )
        record += std::wstring(L"\n") + variable;
    FreeEnvironmentStringsW(environment);

    const int bytes = WideCharToMultiByte(CP_UTF8, 0, record.c_str(), -1, NULL, 0, NULL, NULL);
    std::string utf8(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, record.c_str(), -1, &utf8[0], bytes, NULL, NULL);

    const std::wstring out = std::wstring(path) + L".start.txt";
    HANDLE file = CreateFileW(out.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if ( file == INVALID_HANDLE_VALUE )
        return 3;
    DWORD written = 0;
    WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size() - 1), &written, NULL);
    CloseHandle(file);
    return 0;
}
