// The executable's entry point: the first code of ours that runs in the process.
//
// Windows looks for a DLL that is not one of its known DLLs in the program's own folder
// first. The installer is usually started from a download folder, where other programs
// can place files, and it restarts itself from there with administrator rights; so
// before any DLL is loaded by name, it restricts the search to the system folder.
//
// The linker makes this function the entry point (see CMakeLists.txt), which is the
// plainest place that is provably early enough: it runs before the C runtime's own
// start-up code, before every static constructor (the toolkit's among them) and before
// WinMain. Only two things run before it: the loader's mapping of the DLLs imported the
// usual way, which are kernel32 and msvcrt alone (every other DLL is delay-loaded, see
// cmake/wxWidgets.cmake), and the C runtime's thread-local storage callbacks, which
// call into those two alone.
#include <windows.h>

// MinGW-w64's entry point for a GUI program: it starts the C runtime, which runs the
// static constructors and then WinMain.
extern "C" int WinMainCRTStartup();

namespace
{

void RestrictDllSearchToSystemFolder()
{
    // Looked up rather than imported: Windows 7 has it only with an update, and an
    // import that is missing would keep the program from starting at all.
    typedef BOOL (WINAPI *SetDefaultDllDirectoriesFunction)(DWORD);
    const auto setDefaultDllDirectories = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"),
                                               "SetDefaultDllDirectories")));
    if ( setDefaultDllDirectories )
        setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

} // anonymous namespace

extern "C" int RestrictDllSearchThenStart()
{
    RestrictDllSearchToSystemFolder();
    return WinMainCRTStartup();
}
