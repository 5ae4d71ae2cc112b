// A stand-in for a DLL that somebody placed beside the installer under the name of a
// system DLL. It does nothing but leave a trace: when a process loads it, it appends
// that process's executable path to a file beside itself named like the DLL with
// ".ran" added, so a test can tell whether, and by whom, it was loaded.
#include <windows.h>

static void AppendLine(const wchar_t* file, const wchar_t* text)
{
    HANDLE handle = CreateFileW(file, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if ( handle == INVALID_HANDLE_VALUE )
        return;
    char utf8[3 * MAX_PATH + 2];
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof(utf8) - 1, NULL, NULL);
    if ( bytes > 0 )
    {
        utf8[bytes - 1] = '\n';
        DWORD written = 0;
        WriteFile(handle, utf8, (DWORD)bytes, &written, NULL);
    }
    CloseHandle(handle);
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)reserved;
    if ( reason != DLL_PROCESS_ATTACH )
        return TRUE;

    wchar_t marker[MAX_PATH + 8];
    const DWORD length = GetModuleFileNameW(instance, marker, MAX_PATH);
    if ( length == 0 || length == MAX_PATH )
        return TRUE;
    lstrcatW(marker, L".ran");

    wchar_t process[MAX_PATH];
    const DWORD processLength = GetModuleFileNameW(NULL, process, MAX_PATH);
    if ( processLength == 0 || processLength == MAX_PATH )
        lstrcpyW(process, L"?");
    AppendLine(marker, process);
    return TRUE;
}
