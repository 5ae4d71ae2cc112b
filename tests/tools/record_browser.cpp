// Stands in for the browser that the shell starts for an https address: appends a line
// with the address it was given (its one argument) and the image path of the process
// that started it, separated by a tab, as UTF-8, to a file beside itself named like the
// program with ".opened.txt" added. The parent is "?" when it cannot be read.
#include <windows.h>
#include <tlhelp32.h>

#include <string>

namespace
{

DWORD ParentProcessId()
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if ( snapshot == INVALID_HANDLE_VALUE )
        return 0;
    DWORD parent = 0;
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof(entry);
    for ( BOOL more = Process32FirstW(snapshot, &entry); more;
          more = Process32NextW(snapshot, &entry) )
    {
        if ( entry.th32ProcessID == GetCurrentProcessId() )
            parent = entry.th32ParentProcessID;
    }
    CloseHandle(snapshot);
    return parent;
}

std::wstring ImagePath(DWORD processId)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if ( !process )
        return L"?";
    wchar_t path[MAX_PATH];
    DWORD length = MAX_PATH;
    const bool read = QueryFullProcessImageNameW(process, 0, path, &length);
    CloseHandle(process);
    return read ? std::wstring(path, length) : L"?";
}

std::string Utf8(const std::wstring& text)
{
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, NULL, 0, NULL, NULL);
    std::string utf8(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &utf8[0], bytes, NULL, NULL);
    utf8.resize(bytes - 1);
    return utf8;
}

} // anonymous namespace

int wmain(int argc, wchar_t** argv)
{
    if ( argc != 2 )
        return 2;
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(NULL, self, MAX_PATH);
    if ( length == 0 || length == MAX_PATH )
        return 2;

    const std::string line = Utf8(std::wstring(argv[1]) + L"\t" +
                                  ImagePath(ParentProcessId()) + L"\n");
    const std::wstring out = std::wstring(self) + L".opened.txt";
    HANDLE file = CreateFileW(out.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, NULL,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if ( file == INVALID_HANDLE_VALUE )
        return 3;
    DWORD written = 0;
    const bool wrote = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written,
                                 NULL) && written == line.size();
    CloseHandle(file);
    return wrote ? 0 : 3;
}
