/* The floor of the comparison: a Windows program that exits at once, so that what
   Wine itself costs to start and end a process can be told apart from the installers. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show)
{
    (void)instance;
    (void)previous;
    (void)commandLine;
    (void)show;
    return 0;
}
