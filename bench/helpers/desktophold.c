/* Keeps Wine's desktop up for the whole benchmark, as the desktop of a Windows session
   always is. Wine ends its desktop process (explorer.exe /desktop) a few seconds after
   the last window is gone, and the next program to make a window then waits for a new
   one: that would time the desktop's start-up, not the installers. One hidden top-level
   window keeps it; the program waits until the session's wineserver is stopped. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)previous;
    (void)commandLine;
    (void)show;
    HWND window = CreateWindowExW(0, L"STATIC", L"bench desktop hold", WS_OVERLAPPED,
                                  0, 0, 1, 1, NULL, NULL, instance, NULL);
    if ( !window )
        return 1;
    MSG message;
    while ( GetMessageW(&message, NULL, 0, 0) > 0 )
        DispatchMessageW(&message);
    return 0;
}
