// Runs the in-process tests with the program's own application object as the
// toolkit's application, so its start-up can be driven with any command line.
#include "App/App.h"

#include <gtest/gtest.h>
#include <wx/init.h>
#include <wx/msw/private.h>

#include <windows.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);

    // The program's own entry, the toolkit's WinMain, splits the command line with
    // shell32's CommandLineToArgvW, so shell32 stays loaded in the program for good.
    // The toolkit relies on that without saying so: for the icon of its error window it
    // looks up SHGetStockIconInfo in a shell32 that it loads, unloads it again and then
    // calls it. So shell32 stays loaded here too.
    LoadLibraryW(L"shell32.dll");

    wxSetInstance(GetModuleHandle(NULL));
    wxApp::SetInstance(new MyApp());
    int wxArgc = 1;
    wchar_t programName[] = L"unit_tests";
    wchar_t* wxArgv[] = { programName, NULL };
    if ( !wxEntryStart(wxArgc, wxArgv) )
        return 2;

    const int result = RUN_ALL_TESTS();
    wxEntryCleanup();
    return result;
}
