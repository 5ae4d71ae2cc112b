#include "App.h"

#include "Elevation.h"
#include "../Demo/MyFrame.h"

#include <wx/cmdline.h>
#include <wx/stdpaths.h>

static const wxCmdLineEntryDesc CommandLineDesc[] =
{
    { wxCMD_LINE_SWITCH, "s", "silent", "disables the GUI",
      wxCMD_LINE_VAL_NONE, wxCMD_LINE_PARAM_OPTIONAL },
    { wxCMD_LINE_NONE, NULL, NULL, NULL, wxCMD_LINE_VAL_STRING, 0 }
};

bool MyApp::OnInit()
{
    // Parses the command line; a rejected one ends the program before anything else.
    if ( !wxApp::OnInit() )
        return false;

    if ( g_elevationCalls.isElevated() )
    {
        MyFrame* frame = new MyFrame();
        frame->Show(!m_silent);
        if ( m_silent )
            frame->SilentInstall();
        return true;
    }

    // Installing needs administrator rights: let the elevated copy do the work.
    g_elevationCalls.restartElevated(wxStandardPaths::Get().GetExecutablePath());
    return false;
}

int MyApp::OnRun()
{
    return wxApp::OnRun();
}

int MyApp::OnExit()
{
    CleanUp();
    return 0;
}

void MyApp::OnInitCmdLine(wxCmdLineParser& parser)
{
    parser.SetDesc(CommandLineDesc);
    parser.SetSwitchChars("-");
}

bool MyApp::OnCmdLineParsed(wxCmdLineParser& parser)
{
    m_silent = parser.Found("s");
    return true;
}
