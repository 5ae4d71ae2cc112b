/* Watches the uninstall entry that the installers register, from inside Wine, so that
   the benchmark learns when registration is complete without a slow `wine reg query`
   per poll.

     benchreg wait READY RESULT TIMEOUT_MS
         Arms a change notification on the parent key, then writes READY. As soon as all
         five values are present, writes RESULT: the system time of that moment (100 ns
         units since 1601, the precise clock), then one "name=value" line per value.
         Exits 0 then, 2 on timeout. */
#include "expected_install.h"

#include <windows.h>
#include <stdio.h>
#include <wchar.h>

static const wchar_t ParentKey[] = EXPECTED_UNINSTALL_PARENT_KEY;
static const wchar_t EntryKey[] = EXPECTED_UNINSTALL_ENTRY;
enum { ValueCount = ExpectedUninstallValueCount, ValueChars = 1024 };

static int AllValuesPresent(HKEY parent, wchar_t values[ValueCount][ValueChars])
{
    for ( int i = 0; i < ValueCount; i++ )
    {
        DWORD size = sizeof(values[i]);
        if ( RegGetValueW(parent, EntryKey, ExpectedUninstallValues[i].name, RRF_RT_REG_SZ,
                          NULL, values[i], &size) != ERROR_SUCCESS )
            return 0;
    }
    return 1;
}

static int WriteTextFile(const wchar_t* path, const char* text)
{
    FILE* file = _wfopen(path, L"wb");
    if ( !file )
        return 0;
    const int written = fputs(text, file) >= 0;
    return (fclose(file) == 0) && written;
}

static int Wait(const wchar_t* readyPath, const wchar_t* resultPath, DWORD timeoutMs)
{
    static wchar_t values[ValueCount][ValueChars];
    HKEY parent;
    if ( RegOpenKeyExW(HKEY_LOCAL_MACHINE, ParentKey, 0, KEY_READ | KEY_NOTIFY, &parent)
         != ERROR_SUCCESS )
        return 3;
    HANDLE changed = CreateEventW(NULL, FALSE, FALSE, NULL);
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    int ready = 0;
    for ( ;; )
    {
        /* Armed before each look, so that a value written between the look and the
           wait still wakes us. */
        if ( RegNotifyChangeKeyValue(parent, TRUE,
                                     REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET,
                                     changed, TRUE) != ERROR_SUCCESS )
            return 3;
        if ( AllValuesPresent(parent, values) )
            break;
        if ( !ready )
        {
            if ( !WriteTextFile(readyPath, "ready\n") )
                return 3;
            ready = 1;
        }
        const ULONGLONG now = GetTickCount64();
        if ( now >= deadline )
            return 2;
        /* The notification normally ends the wait; the short time-out only bounds the
           error should a notification ever be lost. */
        WaitForSingleObject(changed, 5);
    }
    FILETIME seen;
    GetSystemTimePreciseAsFileTime(&seen);

    static char text[ValueCount * ValueChars * 3 + 64];
    const ULONGLONG stamp = ((ULONGLONG)seen.dwHighDateTime << 32) | seen.dwLowDateTime;
    int length = snprintf(text, sizeof(text), "%llu\n", stamp);
    for ( int i = 0; i < ValueCount; i++ )
    {
        length += snprintf(text + length, sizeof(text) - length, "%ls=",
                           ExpectedUninstallValues[i].name);
        length += WideCharToMultiByte(CP_UTF8, 0, values[i], -1, text + length,
                                      (int)sizeof(text) - length, NULL, NULL) - 1;
        length += snprintf(text + length, sizeof(text) - length, "\n");
    }
    return WriteTextFile(resultPath, text) ? 0 : 3;
}

int wmain(int argc, wchar_t** argv)
{
    if ( argc == 5 && wcscmp(argv[1], L"wait") == 0 )
        return Wait(argv[2], argv[3], (DWORD)wcstoul(argv[4], NULL, 10));
    fputs("usage: benchreg wait READY RESULT TIMEOUT_MS\n", stderr);
    return 1;
}
