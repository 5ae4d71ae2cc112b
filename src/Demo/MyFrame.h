#ifndef VELMORA_MYFRAME_H
#define VELMORA_MYFRAME_H

#include <wx/frame.h>

class wxButton;
class wxCheckBox;
class wxPanel;
class wxStaticText;
class wxTextCtrl;

// Control ids. Labels, the panel and the frame share wxID_HIGHEST; the ids of the
// buttons and of the agreement box carry their meaning.
enum
{
    ID_BTN_BACK = wxID_HIGHEST + 1,     // 6000: "Cancel" on page 1, "Back" on pages 2 and 3
    ID_BTN_NEXT = wxID_HIGHEST + 2,     // 6001: "Next", "Install", "Close"
    ID_CHK_AGREE = wxID_HIGHEST + 3,    // 6002: "I agree."
    ID_BTN_LX_URL = wxID_HIGHEST + 5    // 6004: opens the other product's web page
};

extern const wxString WizardTitle;
extern const wxColour WhiteColour;

// The wizard: one frame whose panel carries the controls of the current page.
// Pages: 1 welcome, 2 preparation, 3 closing; 0 and 4 close the window.
class MyFrame : public wxFrame
{
public:
    MyFrame();
    virtual ~MyFrame();

    // Installs at once without building a page, then closes the window.
    void SilentInstall();

private:
    void ClearPage();
    void ShowPage();
    void BuildWelcomePage();
    void BuildPreparePage();
    void BuildFinishPage();
    void InstallFiles();

    void OnBtnNext(wxCommandEvent& event);
    void OnBtnBack(wxCommandEvent& event);
    void OnBtnLxUrl(wxCommandEvent& event);

    wxPanel* m_panel;
    int m_page;
    int m_buttonRowY;
    bool m_agreed;
    bool m_showAgreeWarning;

    // The current page's controls; null when the page has no such control.
    wxCheckBox* m_agreeCheckBox;
    wxTextCtrl* m_licenseText;
    wxButton* m_btnLeft;
    wxButton* m_btnRight;
    wxButton* m_btnLxUrl;
    wxStaticText* m_bodyText;
    wxStaticText* m_noteText;
    wxStaticText* m_productTitleText;
    wxStaticText* m_productDescText;
    wxStaticText* m_headingText;

    // The in-process tests read the page state and drive the page machine directly.
    friend class FrameInspector;

    wxDECLARE_EVENT_TABLE();
};

#endif
