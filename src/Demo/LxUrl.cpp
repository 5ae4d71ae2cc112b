#include "MyFrame.h"
#include "ShellOpen.h"

#include <wx/log.h>
#include <wx/utils.h>

namespace
{

// Opens the address in the user's browser as the signed-in user: the wizard runs with
// administrator rights, and a browser started by it would have them too, as would the
// handler of https addresses that the user's own settings name. Nothing is started with
// our rights when the desktop's shell cannot do it; the failure is logged in the
// toolkit's words for a failed browser start instead, and false returned.
bool OpenInBrowserAsUser(const wxString& url)
{
    wxBusyCursor busy;
    const ShellOpenResult result = OpenThroughDesktopShell(url);
    if ( !result.opened )
        wxLogError("Failed to open URL \"%s\" in default browser. (%s)", url,
                   result.Reason());
    return result.opened;
}

} // anonymous namespace

void MyFrame::OnBtnLxUrl(wxCommandEvent& WXUNUSED(event))
{
    // Built on the first press only; the closing page shows the same address.
    static const wxString LxHomeUrl(L"https://lexorindict.test/");

    if ( !OpenInBrowserAsUser(LxHomeUrl) )
        wxLogError("Could not open URL \"%s\"", LxHomeUrl.c_str());
}
