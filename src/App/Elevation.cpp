#include "Elevation.h"

#include <wx/string.h>

#include <windows.h>
#include <shellapi.h>

ElevationCalls g_elevationCalls = { ProcessIsElevated, RestartElevated };
ShellExecuteCall g_shellExecute = ShellExecuteW;

bool ProcessIsElevated()
{
    bool elevated = false;
    HANDLE token = NULL;
    if ( OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) )
    {
        TOKEN_ELEVATION elevation;
        DWORD returnedLength = sizeof(elevation);
        if ( GetTokenInformation(token, TokenElevation, &elevation, sizeof(elevation),
                                 &returnedLength) )
        {
            elevated = elevation.TokenIsElevated != 0;
        }
    }
    if ( token )
        CloseHandle(token);
    return elevated;
}

void RestartElevated(const wxString& executablePath)
{
    // The path goes over as wide text: in the ANSI code page a user folder named in
    // another script would turn into an empty path and restart nothing.
    g_shellExecute(NULL, L"runas", executablePath.wc_str(), NULL, NULL, SW_SHOWNORMAL);
}
