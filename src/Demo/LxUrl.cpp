#include "MyFrame.h"

#include <wx/log.h>
#include <wx/utils.h>

void MyFrame::OnBtnLxUrl(wxCommandEvent& WXUNUSED(event))
{
    // Built on the first press only; the closing page shows the same address.
    static const wxString LxHomeUrl(L"https://lexorindict.test/");

    if ( !wxLaunchDefaultBrowser(LxHomeUrl, 0) )
        wxLogError("Could not open URL \"%s\"", LxHomeUrl.c_str());
}
