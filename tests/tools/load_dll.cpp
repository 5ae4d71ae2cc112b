// Loads a DLL by name the way a program does that has not restricted its DLL search:
// the tests start it beside a planted DLL to show that the plant is found at all.
//   load_dll <name>
// Exits with 0 when a DLL of that name was loaded, 1 when none was, 2 on wrong use.
#include <windows.h>

int wmain(int argc, wchar_t** argv)
{
    if ( argc != 2 )
        return 2;
    return LoadLibraryW(argv[1]) ? 0 : 1;
}
