/*
 * Gives tests direct access to MyFrame's private page state: the page number, the agreement flags,
 * the panel and the control pointers. It can also set the page number and call ShowPage and
 * ClearPage itself. It only reads members at each call, so a pointer fetched before a page change
 * can differ from the current one, and tests compare the two to see that a page was rebuilt.
 * PageMembers lists the controls in the same order as the Member enum of PageFacts.h, which
 * ExpectPage uses to index it.
 */
#ifndef VELMORA_FRAMEINSPECTOR_H
#define VELMORA_FRAMEINSPECTOR_H

#include "Demo/MyFrame.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <vector>

// Reads the wizard's page state and drives its page machine, for the tests.
class FrameInspector
{
public:
    // Does not own the frame; the frame must outlive the inspector.
    explicit FrameInspector(MyFrame* frame) : m_frame(frame) {}

    int Page() const { return m_frame->m_page; }
    bool Agreed() const { return m_frame->m_agreed; }
    bool ShowsAgreeWarning() const { return m_frame->m_showAgreeWarning; }

    wxPanel* Panel() const { return m_frame->m_panel; }
    wxCheckBox* AgreeCheckBox() const { return m_frame->m_agreeCheckBox; }
    wxTextCtrl* LicenseText() const { return m_frame->m_licenseText; }
    wxButton* LeftButton() const { return m_frame->m_btnLeft; }
    wxButton* RightButton() const { return m_frame->m_btnRight; }
    wxButton* LxUrlButton() const { return m_frame->m_btnLxUrl; }
    wxStaticText* BodyText() const { return m_frame->m_bodyText; }
    wxStaticText* NoteText() const { return m_frame->m_noteText; }
    wxStaticText* ProductTitleText() const { return m_frame->m_productTitleText; }
    wxStaticText* ProductDescText() const { return m_frame->m_productDescText; }
    wxStaticText* HeadingText() const { return m_frame->m_headingText; }

    // The ten page members, in the order that ClearPage deletes them.
    std::vector<wxWindow*> PageMembers() const
    {
        // This order must match the Member enum, because ExpectPage indexes this vector with
        // facts.member.
        return { m_frame->m_btnLeft, m_frame->m_btnRight, m_frame->m_btnLxUrl,
                 m_frame->m_bodyText, m_frame->m_noteText, m_frame->m_productTitleText,
                 m_frame->m_productDescText, m_frame->m_headingText,
                 m_frame->m_agreeCheckBox, m_frame->m_licenseText };
    }

    // Changes only the number; the controls stay as they are until ShowPage rebuilds them.
    void SetPage(int page) { m_frame->m_page = page; }
    void ShowPage() { m_frame->ShowPage(); }
    void ClearPage() { m_frame->ClearPage(); }

private:
    MyFrame* m_frame;
};

#endif
