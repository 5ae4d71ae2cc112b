/*
 * Builds the closing page on the frame's panel. It shows a heading, the installed notice, a note
 * about another product with its address and description, a button that opens that product's web
 * page, and Back and Close on the shared button row. Each control is stored in a page member, so
 * the next ClearPage deletes it.
 */
#include "MyFrame.h"

#include "PageFonts.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/stattext.h>

namespace
{

const char HeadingLabel[] = "Thank You!";
const wxPoint HeadingPos(20, 10);

const char InstalledLabel[] = "Velmora 1.2 DEMO has been installed.";
const wxPoint InstalledPos(20, 50);
// At x 20 and 460 wide, the text reaches x 480, as the advice box on the preparation page does.
const wxSize InstalledSize(460, 40);

const char ProductTitleLabel[] = "The Lexorin Dictionary";
const wxPoint ProductTitlePos(20, 130);
const wxSize ProductTitleSize(460, 30);

// The same page as the link button opens, with two letters of the host in capitals.
const char AddressLabel[] = "We also run the Lexorin Dictionary (https://LexorinDict.test/).";
const wxPoint AddressPos(20, 170);
const wxSize AddressSize(460, 30);

const char ProductDescLabel[] = "It's a great source for perfect rhymes, half rhymes, "
                                "assonant rhymes, and multi-rhymes. Results are readable, "
                                "and multi-word searches scan over a million phrases.";
const wxPoint ProductDescPos(20, 200);
const wxSize ProductDescSize(420, 30);
// Wraps at the box's own width of 420, so wrapped lines fit the box.
const int ProductDescWrapWidth = 420;

const char LinkLabel[] = "Open Lexorin in web browser";
// The button covers x 115 to 425.
const wxPoint LinkPos(115, 270);
const wxSize LinkSize(310, 30);

const char BackLabel[] = "Back";
const char CloseLabel[] = "Close";
// These match the preparation page's values, so Back and the right-hand button stay in place when
// the page changes. Back covers x 100 to 200 and the right button covers x 360 to 460, both on row
// m_buttonRowY.
const int LeftButtonX = 100;
const int RightButtonX = 360;
const wxSize ButtonSize(100, 30);

} // anonymous namespace

void MyFrame::BuildFinishPage()
{
    const wxFont headingFont = ClosingHeadingFont();
    const wxFont bodyFont = BodyFont();
    const wxFont productTitleFont = ProductTitleFont();

    m_headingText = new wxStaticText(m_panel, wxID_HIGHEST, HeadingLabel,
                                     HeadingPos, wxDefaultSize, 0);
    m_headingText->SetFont(headingFont);

    m_bodyText = new wxStaticText(m_panel, wxID_HIGHEST, InstalledLabel,
                                  InstalledPos, InstalledSize, 0);
    m_bodyText->SetFont(bodyFont);

    m_productTitleText = new wxStaticText(m_panel, wxID_HIGHEST, ProductTitleLabel,
                                          ProductTitlePos, ProductTitleSize, 0);
    m_productTitleText->SetFont(productTitleFont);

    m_noteText = new wxStaticText(m_panel, wxID_HIGHEST, AddressLabel,
                                  AddressPos, AddressSize, 0);
    m_noteText->SetFont(bodyFont);

    // Wrapped in the default font, then shown in the body font.
    m_productDescText = new wxStaticText(m_panel, wxID_HIGHEST, ProductDescLabel,
                                         ProductDescPos, ProductDescSize, 0);
    m_productDescText->Wrap(ProductDescWrapWidth);
    m_productDescText->SetFont(bodyFont);

    // Its id routes clicks to OnBtnLxUrl, which opens the address through the desktop shell as the
    // signed-in user.
    m_btnLxUrl = new wxButton(m_panel, ID_BTN_LX_URL, LinkLabel, LinkPos, LinkSize, 0);
    m_btnLxUrl->SetFont(bodyFont);
    m_btnLxUrl->SetBackgroundColour(WhiteColour);

    // On this page OnBtnBack takes m_page from 3 to 2, so the preparation page is built again.
    m_btnLeft = new wxButton(m_panel, ID_BTN_BACK, BackLabel,
                             wxPoint(LeftButtonX, m_buttonRowY), ButtonSize, 0);
    m_btnLeft->SetFont(bodyFont);
    m_btnLeft->SetBackgroundColour(WhiteColour);

    // Close carries the Next id: OnBtnNext's last branch takes m_page from 3 to 4, and ShowPage
    // then closes the window.
    m_btnRight = new wxButton(m_panel, ID_BTN_NEXT, CloseLabel,
                              wxPoint(RightButtonX, m_buttonRowY), ButtonSize, 0);
    m_btnRight->SetFont(bodyFont);
    m_btnRight->SetBackgroundColour(WhiteColour);
}
