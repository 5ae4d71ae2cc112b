/*
 * Turns toolkit values into text so failed comparisons print readably, writes out the expected
 * controls of the three wizard pages, and checks a panel against such a list. ExpectPage walks the
 * panel's children in creation order and matches each one to its ControlFacts by class, page
 * member, id, place, font, colours, text and size. Label sizes are computed from the text extent
 * instead of being fixed. Wrapped labels are checked by rejoining their lines and by testing each
 * line's width against the wrap width in the default GUI font.
 */
#include "PageFacts.h"
#include "Demo/LicenceText.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

// UTF-8 so that non-ASCII text compares and prints the same way on every platform.
std::string AsText(const wxString& text)
{
    return text.utf8_string();
}

std::string AsText(const wxPoint& point)
{
    // wxPoint(20, 10) gives "(20,10)".
    return "(" + std::to_string(point.x) + "," + std::to_string(point.y) + ")";
}

std::string AsText(const wxSize& size)
{
    // wxSize(560, 480) gives "560x480"; wxDefaultSize gives "-1x-1".
    return std::to_string(size.x) + "x" + std::to_string(size.y);
}

std::string AsText(const wxColour& colour)
{
    return AsText(colour.GetAsString(wxC2S_CSS_SYNTAX));
}

wxString ShownText(wxWindow* control)
{
    // wxDynamicCast yields null for anything that is not a text control, so labels, buttons and
    // check boxes fall back to GetLabel.
    wxTextCtrl* const text = wxDynamicCast(control, wxTextCtrl);
    return text ? text->GetValue() : control->GetLabel();
}

namespace
{

// The page fonts, written out here rather than taken from the program's own helpers.
const FontFacts Body = { 11, wxFONTFAMILY_SWISS, wxFONTWEIGHT_NORMAL };
// Both headings are 20 points but differ in family and weight, so swapping them fails ExpectFont.
const FontFacts WelcomeHeading = { 20, wxFONTFAMILY_ROMAN, wxFONTWEIGHT_BOLD };
const FontFacts ClosingHeading = { 20, wxFONTFAMILY_SWISS, wxFONTWEIGHT_NORMAL };
const FontFacts ProductTitle = { 17, wxFONTFAMILY_ROMAN, wxFONTWEIGHT_BOLD };

// Style is always normal here, matching what ExpectFont requires.
wxFont MakeFont(const FontFacts& facts)
{
    return wxFont(facts.points, facts.family, wxFONTSTYLE_NORMAL, facts.weight);
}

const wxColour White(255, 255, 255);
const wxColour PaleYellow(255, 236, 128);
const wxColour Red(255, 0, 0);
// A default-constructed colour is invalid. In ControlFacts it means the control must not have a
// colour of its own, which ExpectColours checks through UseBgCol and UseForegroundColour.
const wxColour NoColour;

} // anonymous namespace

// Without the warning the list has six controls. With it the red note goes in at index 3, after
// the licence, so the check box moves to index 4 and the list matches the panel's creation order.
std::vector<ControlFacts> WelcomePage(bool withWarning)
{
    std::vector<ControlFacts> page = {
        { "wxStaticText", HeadingText, LabelId, "Welcome!",
          wxPoint(20, 10), wxSize(520, 30), &WelcomeHeading, NoColour, NoColour, 0 },
        { "wxStaticText", BodyText, LabelId,
          "This is the Tindrel setup wizard for Velmora 1.2 DEMO. This program will "
          "guide through the software activation process.",
          wxPoint(20, 50), wxSize(520, 40), &Body, NoColour, NoColour, 420 },
        { "wxTextCtrl", LicenseText, LabelId, LicenceDocument,
          wxPoint(20, 90), wxSize(504, 250), NULL, White, NoColour, 0 },
        { "wxCheckBox", AgreeCheckBox, 6002, "I agree.",
          wxPoint(390, 355), wxSize(100, 20), &Body, NoColour, NoColour, 0 },
        { "wxButton", LeftButton, 6000, "Cancel",
          wxPoint(100, 390), wxSize(100, 30), &Body, White, NoColour, 0 },
        { "wxButton", RightButton, 6001, "Next",
          wxPoint(360, 390), wxSize(100, 30), &Body, White, NoColour, 0 },
    };
    if ( withWarning )
    {
        const ControlFacts warning = {
            "wxStaticText", NoteText, LabelId,
            "You must agree to the license terms in order to proceed.",
            wxPoint(20, 355), wxSize(360, 20), &Body, NoColour, Red, 0 };
        page.insert(page.begin() + 3, warning);
    }
    return page;
}

const std::vector<ControlFacts> PreparePage = {
    { "wxStaticText", BodyText, LabelId,
      "Please shut down any audio-related programs before proceeding. "
      "They will sometimes interfere with the installation.",
      wxPoint(20, 50), wxSize(460, 40), &Body, NoColour, NoColour, 440 },
    { "wxButton", LeftButton, 6000, "Back",
      wxPoint(100, 390), wxSize(100, 30), &Body, White, NoColour, 0 },
    { "wxButton", RightButton, 6001, "Install",
      wxPoint(360, 390), wxSize(100, 30), &Body, PaleYellow, NoColour, 0 },
};

// The heading's wxDefaultSize makes ExpectedLabelSize use the text extent alone, since IncTo never
// raises a side to -1.
const std::vector<ControlFacts> FinishPage = {
    { "wxStaticText", HeadingText, LabelId, "Thank You!",
      wxPoint(20, 10), wxDefaultSize, &ClosingHeading, NoColour, NoColour, 0 },
    { "wxStaticText", BodyText, LabelId, "Velmora 1.2 DEMO has been installed.",
      wxPoint(20, 50), wxSize(460, 40), &Body, NoColour, NoColour, 0 },
    { "wxStaticText", ProductTitleText, LabelId, "The Lexorin Dictionary",
      wxPoint(20, 130), wxSize(460, 30), &ProductTitle, NoColour, NoColour, 0 },
    { "wxStaticText", NoteText, LabelId,
      "We also run the Lexorin Dictionary (https://LexorinDict.test/).",
      wxPoint(20, 170), wxSize(460, 30), &Body, NoColour, NoColour, 0 },
    { "wxStaticText", ProductDescText, LabelId,
      "It's a great source for perfect rhymes, half rhymes, assonant rhymes, and "
      "multi-rhymes. Results are readable, and multi-word searches scan over a million "
      "phrases.",
      wxPoint(20, 200), wxSize(420, 30), &Body, NoColour, NoColour, 420 },
    { "wxButton", LxUrlButton, 6004, "Open Lexorin in web browser",
      wxPoint(115, 270), wxSize(310, 30), &Body, White, NoColour, 0 },
    { "wxButton", LeftButton, 6000, "Back",
      wxPoint(100, 390), wxSize(100, 30), &Body, White, NoColour, 0 },
    { "wxButton", RightButton, 6001, "Close",
      wxPoint(360, 390), wxSize(100, 30), &Body, White, NoColour, 0 },
};

namespace
{

// Measures on a client DC of the given window, so the font is the only thing that changes the
// result.
int TextWidth(wxWindow* window, const wxFont& font, const wxString& text)
{
    wxClientDC dc(window);
    dc.SetFont(font);
    return dc.GetTextExtent(text).x;
}

// The label's size: its text's extent in its font, with the one pixel that the
// toolkit's static text adds below the text, grown to the size it was created with.
wxSize ExpectedLabelSize(wxWindow* label, const ControlFacts& facts)
{
    wxClientDC dc(label);
    dc.SetFont(MakeFont(*facts.font));
    wxCoord width, height;
    dc.GetMultiLineTextExtent(label->GetLabel(), &width, &height);
    wxSize size(width, height + 1);
    // Each side grows to the created size but never shrinks: an extent of 300x21 against 520x30
    // gives 520x30, while 600x21 gives 600x30.
    size.IncTo(facts.size);
    return size;
}

// The wrapped text keeps every word in order, and each line is the longest run of
// words that stays narrower than the wrap width in the toolkit's default font.
void ExpectWrappedFor(wxWindow* label, const ControlFacts& facts)
{
    const wxString shown = label->GetLabel();
    // A label that should wrap but did not fails here, before the width checks.
    EXPECT_NE(shown.Find('\n'), wxNOT_FOUND) << "no line break in: " << shown;

    wxString joined = shown;
    // Rejoining works only if every line break replaced exactly one space.
    joined.Replace("\n", " ");
    EXPECT_EQ(AsText(joined), AsText(facts.text));

    const wxFont defaultFont = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    // The '\0' escape turns escaping off, so backslashes in the text split normally.
    const wxArrayString lines = wxSplit(shown, '\n', '\0');
    for ( size_t n = 0; n < lines.size(); n++ )
    {
        EXPECT_LT(TextWidth(label, defaultFont, lines[n]), facts.wrapWidth)
            << "line " << n << ": " << lines[n];
        if ( n + 1 < lines.size() )
        {
            // Checks that each line is as long as it can be. If the line plus the next line's
            // first word is still narrower than the wrap width, the wrap broke too early.
            const wxString longer = lines[n] + " " + lines[n + 1].BeforeFirst(' ');
            EXPECT_GE(TextWidth(label, defaultFont, longer), facts.wrapWidth)
                << "line " << n << " could take another word: " << longer;
        }
    }
}

void ExpectFont(wxWindow* control, const FontFacts& facts)
{
    const wxFont font = control->GetFont();
    EXPECT_EQ(font.GetPointSize(), facts.points);
    EXPECT_EQ(font.GetFamily(), facts.family);
    EXPECT_EQ(font.GetWeight(), facts.weight);
    EXPECT_EQ(font.GetStyle(), wxFONTSTYLE_NORMAL);
    EXPECT_FALSE(font.GetUnderlined());
}

void ExpectColours(wxWindow* control, const ControlFacts& facts)
{
    // UseBgCol is true only when a background was set on the control itself, so an inherited
    // colour counts as none.
    EXPECT_EQ(control->UseBgCol(), facts.background.IsOk());
    if ( facts.background.IsOk() )
    {
        EXPECT_EQ(AsText(control->GetBackgroundColour()), AsText(facts.background));
    }
    EXPECT_EQ(control->UseForegroundColour(), facts.foreground.IsOk());
    if ( facts.foreground.IsOk() )
    {
        EXPECT_EQ(AsText(control->GetForegroundColour()), AsText(facts.foreground));
    }
}

} // anonymous namespace

// The panel holds exactly these controls in this order, each in the page member that
// its role names, and every other page member is null.
void ExpectPage(FrameInspector& inspect, const std::vector<ControlFacts>& page)
{
    const wxWindowList& children = inspect.Panel()->GetChildren();
    // Asserting the count first keeps the loop from indexing past either list.
    ASSERT_EQ(children.size(), page.size());

    // A copy: each matched member is nulled, so a second control claiming the same member fails,
    // and any member left non-null at the end points to a control that is not on the panel.
    std::vector<wxWindow*> members = inspect.PageMembers();
    for ( size_t n = 0; n < page.size(); n++ )
    {
        wxWindow* const control = children[n];
        const ControlFacts& facts = page[n];
        SCOPED_TRACE(testing::Message() << "control " << n << " (" << facts.text.Left(30)
                                        << ")");

        const wxString className = control->GetClassInfo()->GetClassName();
        EXPECT_EQ(AsText(className), facts.className);
        EXPECT_EQ(control, members[facts.member]);
        members[facts.member] = NULL;
        EXPECT_EQ(control->GetId(), facts.id);
        EXPECT_EQ(AsText(control->GetPosition()), AsText(facts.position));
        // A null font skips the check; the licence text control has none in its facts.
        if ( facts.font )
            ExpectFont(control, *facts.font);
        ExpectColours(control, facts);

        if ( facts.wrapWidth )
        {
            ExpectWrappedFor(control, facts);
        }
        else
        {
            EXPECT_EQ(AsText(ShownText(control)), AsText(facts.text));
        }

        // Only static texts get a computed size; every other control must keep exactly the size it
        // was created with.
        if ( wxDynamicCast(control, wxStaticText) )
        {
            EXPECT_EQ(AsText(control->GetSize()),
                      AsText(ExpectedLabelSize(control, facts)));
        }
        else
        {
            EXPECT_EQ(AsText(control->GetSize()), AsText(facts.size));
        }
    }
    // With an empty page list, this requires all ten members to be null.
    for ( wxWindow* unused : members )
        EXPECT_EQ(unused, nullptr);
}
