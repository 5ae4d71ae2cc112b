/*
 * Runs the wizard's page machine. The constructor makes the panel and shows page 1, and the button
 * handlers change m_page. ShowPage then deletes the old page's controls before it builds the page
 * for that number or closes the window.
 */
#include "MyFrame.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

const wxColour WhiteColour(255, 255, 255, wxALPHA_OPAQUE);
const wxString WizardTitle("Tindrel Velmora 1.2 DEMO Installation Wizard");

// The frame is 560 by 480, and every page puts its buttons at y 390.
MyFrame::MyFrame()
    : wxFrame(NULL, wxID_HIGHEST, WizardTitle, wxDefaultPosition, wxSize(560, 480)),
      m_panel(NULL),
      m_page(0),
      m_buttonRowY(390),
      m_agreed(false),
      m_showAgreeWarning(false),
      m_agreeCheckBox(NULL),
      m_licenseText(NULL),
      m_btnLeft(NULL),
      m_btnRight(NULL),
      m_btnLxUrl(NULL),
      m_bodyText(NULL),
      m_noteText(NULL),
      m_productTitleText(NULL),
      m_productDescText(NULL),
      m_headingText(NULL)
{
    m_panel = new wxPanel(this, wxID_HIGHEST);
    // Set only once the panel exists, since ShowPage builds the page's controls on it.
    m_page = 1;
    ShowPage();
}

MyFrame::~MyFrame()
{
    // The page's controls are deleted, and their members nulled, before the panel that is their
    // parent.
    ClearPage();
    delete m_panel;
}

// Deletes the current page's controls at once, so the next page starts on an empty
// panel with every page member null.
void MyFrame::ClearPage()
{
    wxDELETE(m_btnLeft);
    wxDELETE(m_btnRight);
    wxDELETE(m_btnLxUrl);
    wxDELETE(m_bodyText);
    wxDELETE(m_noteText);
    wxDELETE(m_productTitleText);
    wxDELETE(m_productDescText);
    wxDELETE(m_headingText);
    wxDELETE(m_agreeCheckBox);
    wxDELETE(m_licenseText);
}

void MyFrame::ShowPage()
{
    ClearPage();
    // A negative page turns into a large unsigned value and so also reaches default.
    switch ( static_cast<unsigned>(m_page) )
    {
        case 0:
        case 4:
            Close(false);
            break;
        case 1:
            BuildWelcomePage();
            break;
        case 2:
            BuildPreparePage();
            break;
        case 3:
            BuildFinishPage();
            break;
        default:
            // Not reachable through the buttons: leave the panel empty.
            break;
    }
}

void MyFrame::OnBtnNext(wxCommandEvent& WXUNUSED(event))
{
    if ( m_page == 1 )
    {
        // The box is read here because ShowPage deletes it; this step relies on page 1 having
        // built it.
        m_agreed = m_agreeCheckBox->GetValue();
        if ( m_agreed )
        {
            m_showAgreeWarning = false;
            m_page = 2;
        }
        else
        {
            // The page stays 1, so ShowPage rebuilds page 1 with the warning flag set.
            m_showAgreeWarning = true;
        }
    }
    else if ( m_page == 2 )
    {
        // A failed installation leaves here as an exception, before the page changes.
        InstallFiles();
        m_page = 3;
    }
    else
    {
        // This is reached only from page 3, where Close turns 3 into 4 and the window closes.
        m_page++;
    }
    ShowPage();
}

void MyFrame::OnBtnBack(wxCommandEvent& WXUNUSED(event))
{
    // On page 1 this is Cancel: 1 becomes 0, and ShowPage closes the window.
    m_page--;
    ShowPage();
}

void MyFrame::SilentInstall()
{
    // Removes the page 1 that the constructor built.
    ClearPage();
    InstallFiles();
    Close(false);
}
