/*
 * Builds the preparation page: advice to close audio programs, a Back button and a yellow Install
 * button on the shared button row.
 */
#include "MyFrame.h"

#include "PageFonts.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/stattext.h>

namespace
{

const char AdviceLabel[] = "Please shut down any audio-related programs before proceeding. "
                           "They will sometimes interfere with the installation.";
const wxPoint AdvicePos(20, 50);
const wxSize AdviceSize(460, 40);
// Wraps 20 pixels short of the box's width of 460.
const int AdviceWrapWidth = 440;

const char BackLabel[] = "Back";
const char InstallLabel[] = "Install";
const int LeftButtonX = 100;
const int RightButtonX = 360;
const wxSize ButtonSize(100, 30);

} // anonymous namespace

void MyFrame::BuildPreparePage()
{
    const wxFont bodyFont = BodyFont();

    // Wrapped in the default font, then shown in the body font.
    m_bodyText = new wxStaticText(m_panel, wxID_HIGHEST, AdviceLabel,
                                  AdvicePos, AdviceSize, 0);
    m_bodyText->Wrap(AdviceWrapWidth);
    m_bodyText->SetFont(bodyFont);

    // OnBtnBack takes m_page from 2 to 1 and rebuilds the welcome page.
    m_btnLeft = new wxButton(m_panel, ID_BTN_BACK, BackLabel,
                             wxPoint(LeftButtonX, m_buttonRowY), ButtonSize, 0);
    m_btnLeft->SetFont(bodyFont);
    m_btnLeft->SetBackgroundColour(WhiteColour);

    // Install carries the Next id, so OnBtnNext runs InstallFiles and, only if that returns, moves
    // to page 3.
    m_btnRight = new wxButton(m_panel, ID_BTN_NEXT, InstallLabel,
                              wxPoint(RightButtonX, m_buttonRowY), ButtonSize, 0);
    m_btnRight->SetFont(bodyFont);
    m_btnRight->SetBackgroundColour(wxColour(255, 236, 128, wxALPHA_OPAQUE));
}
