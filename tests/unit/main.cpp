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
