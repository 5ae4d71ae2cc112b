// Holds a file open without write or delete sharing, as a host program that has loaded
// the plug-in does, so that nothing can remove or replace it meanwhile.
//   hold_file <file> <ready marker> <seconds>
// Creates the ready marker once the file is held, then holds it for the given time.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>

int main()
{
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if ( argc != 4 )
        return 2;

    HANDLE held = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if ( held == INVALID_HANDLE_VALUE )
        return 3;

    HANDLE ready = CreateFileW(argv[2], GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, NULL);
    if ( ready == INVALID_HANDLE_VALUE )
        return 4;
    CloseHandle(ready);

    // Not a wait for a fact: the test ends the hold by ending this program, and the time
    // only bounds how long a holder that the test failed to end stays behind.
    Sleep(static_cast<DWORD>(wcstoul(argv[3], NULL, 10)) * 1000);
    CloseHandle(held);
    return 0;
}
