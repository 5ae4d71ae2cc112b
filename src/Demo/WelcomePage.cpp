#include "MyFrame.h"

#include "LicenceText.h"
#include "PageFonts.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <wx/msw/wrapwin.h>

namespace
{

const char HeadingLabel[] = "Welcome!";
const wxPoint HeadingPos(20, 10);
const wxSize HeadingSize(520, 30);

const char WelcomeLabel[] = "This is the Tindrel setup wizard for Velmora 1.2 DEMO. "
                            "This program will guide through the software activation process.";
const wxPoint WelcomePos(20, 50);
const wxSize WelcomeSize(520, 40);
const int WelcomeWrapWidth = 420;

const wxPoint LicencePos(20, 90);
const wxSize LicenceSize(504, 250);

// The agreement row stands this far above the button row.
const int AgreeRowOffset = 35;
const char WarningLabel[] = "You must agree to the license terms in order to proceed.";
const int WarningX = 20;
const wxSize WarningSize(360, 20);
const char AgreeLabel[] = "I agree.";
const int AgreeX = 390;
const wxSize AgreeSize(100, 20);

const char CancelLabel[] = "Cancel";
const char NextLabel[] = "Next";
const int LeftButtonX = 100;
const int RightButtonX = 360;
const wxSize ButtonSize(100, 30);

// The toolkit gives no control WS_CLIPSIBLINGS, as it expects none to overlap; a
// control without it paints over the siblings that lie above it.
void ClipSiblingsAbove(wxWindow* window)
{
    const HWND hwnd = static_cast<HWND>(window->GetHWND());
    const LONG_PTR style = ::GetWindowLongPtrW(hwnd, GWL_STYLE);
    ::SetWindowLongPtrW(hwnd, GWL_STYLE, style | WS_CLIPSIBLINGS);
}

} // anonymous namespace

void MyFrame::BuildWelcomePage()
{
    const wxFont headingFont = WelcomeHeadingFont();
    const wxFont bodyFont = BodyFont();
    const int agreeRowY = m_buttonRowY - AgreeRowOffset;

    m_headingText = new wxStaticText(m_panel, wxID_HIGHEST, HeadingLabel,
                                     HeadingPos, HeadingSize, 0);
    m_headingText->SetFont(headingFont);

    // Wrapped in the default font, then shown in the body font.
    m_bodyText = new wxStaticText(m_panel, wxID_HIGHEST, WelcomeLabel,
                                  WelcomePos, WelcomeSize, 0);
    m_bodyText->Wrap(WelcomeWrapWidth);
    m_bodyText->SetFont(bodyFont);

    m_licenseText = new wxTextCtrl(m_panel, wxID_HIGHEST, LicenceDocument,
                                   LicencePos, LicenceSize,
                                   wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH);
    m_licenseText->SetBackgroundColour(wxColour(255, 255, 255, wxALPHA_OPAQUE));

    if ( m_showAgreeWarning )
    {
        m_noteText = new wxStaticText(m_panel, wxID_HIGHEST, WarningLabel,
                                      wxPoint(WarningX, agreeRowY), WarningSize, 0);
        m_noteText->SetForegroundColour(wxColour(255, 0, 0, wxALPHA_OPAQUE));
        m_noteText->SetFont(bodyFont);
        // In the body font the warning grows past the box's left edge: the box, raised
        // above it below, shows in the overlap.
        ClipSiblingsAbove(m_noteText);
    }

    m_agreeCheckBox = new wxCheckBox(m_panel, ID_CHK_AGREE, AgreeLabel,
                                     wxPoint(AgreeX, agreeRowY), AgreeSize, 0);
    m_agreeCheckBox->SetValue(m_agreed);
    m_agreeCheckBox->SetFont(bodyFont);
    // An earlier sibling lies above a later one: without this the warning would take
    // the clicks meant for the box.
    m_agreeCheckBox->Raise();

    m_btnLeft = new wxButton(m_panel, ID_BTN_BACK, CancelLabel,
                             wxPoint(LeftButtonX, m_buttonRowY), ButtonSize, 0);
    m_btnLeft->SetFont(bodyFont);
    m_btnLeft->SetBackgroundColour(WhiteColour);

    m_btnRight = new wxButton(m_panel, ID_BTN_NEXT, NextLabel,
                              wxPoint(RightButtonX, m_buttonRowY), ButtonSize, 0);
    m_btnRight->SetFont(bodyFont);
    m_btnRight->SetBackgroundColour(WhiteColour);
}
