// The three wizard pages as they must show, written out here rather than taken from the
// program, and the check that the panel shows one of them: every control in order with
// its class, id, text, place, size, font and colours, and the labels that are wrapped.
#ifndef VELMORA_PAGEFACTS_H
#define VELMORA_PAGEFACTS_H

#include "FrameInspector.h"

#include <wx/colour.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

#include <string>
#include <vector>

// The toolkit's values as text, for comparisons whose failures read well.
std::string AsText(const wxString& text);
std::string AsText(const wxPoint& point);
std::string AsText(const wxSize& size);
std::string AsText(const wxColour& colour);

// The text that the control shows: a text control's value, any other control's label.
wxString ShownText(wxWindow* control);

// A page font.
struct FontFacts
{
    int points;
    wxFontFamily family;
    wxFontWeight weight;
};

// The page members, in the order of FrameInspector::PageMembers().
enum Member
{
    LeftButton, RightButton, LxUrlButton, BodyText, NoteText, ProductTitleText,
    ProductDescText, HeadingText, AgreeCheckBox, LicenseText
};

const int LabelId = 5999;

// One control as the page must show it. A label is created with the given size and
// then grows to its text in its font (the created size stays its minimum); a wrapped
// label is broken into lines for its wrap width in the toolkit's default font.
struct ControlFacts
{
    const char* className;
    Member member;
    int id;
    wxString text;          // as written, before any wrapping
    wxPoint position;
    wxSize size;            // wxDefaultSize: the label is sized by its text alone
    const FontFacts* font;  // null: not checked
    wxColour background;    // invalid: the control has no background of its own
    wxColour foreground;    // invalid: the control has no text colour of its own
    int wrapWidth;          // 0: not wrapped
};

std::vector<ControlFacts> WelcomePage(bool withWarning);
extern const std::vector<ControlFacts> PreparePage;
extern const std::vector<ControlFacts> FinishPage;

// The panel holds exactly these controls in this order, each in the page member that
// its role names, and every other page member is null. An empty list: the page is
// cleared.
void ExpectPage(FrameInspector& inspect, const std::vector<ControlFacts>& page);

#endif
