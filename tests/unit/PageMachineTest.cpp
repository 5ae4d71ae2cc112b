#include "ShownWizardTest.h"

#include <algorithm>

namespace
{

class PageMachineTest : public ShownWizardTest
{
protected:
    // The window was closed: after the next idle time it no longer exists.
    void ExpectClosed()
    {
        RunIdle();
        EXPECT_FALSE(IsTopLevel(m_frame));
    }

    void Tick(bool value) { m_inspect.AgreeCheckBox()->SetValue(value); }

    // Exactly the panel's children are the page's non-null members, and each member
    // that the page does not use is null.
    void ExpectOnlyPageControls(std::vector<wxWindow*> used)
    {
        std::vector<wxWindow*> children(m_inspect.Panel()->GetChildren().begin(),
                                        m_inspect.Panel()->GetChildren().end());
        std::vector<wxWindow*> members;
        for ( wxWindow* member : m_inspect.PageMembers() )
            if ( member )
                members.push_back(member);
        std::sort(children.begin(), children.end());
        std::sort(members.begin(), members.end());
        std::sort(used.begin(), used.end());
        EXPECT_EQ(children, members);
        EXPECT_EQ(members, used);
    }
};

TEST_F(PageMachineTest, StartsOnTheWelcomePageWithItsTitleAndSize)
{
    MyFrame* const hidden = new MyFrame();
    TopLevelGuard hiddenGuard(hidden);
    FrameInspector inspect(hidden);
    EXPECT_FALSE(hidden->IsShown());
    EXPECT_EQ(inspect.Page(), 1);
    EXPECT_EQ(hidden->GetTitle(), "Tindrel Velmora 1.2 DEMO Installation Wizard");
    EXPECT_EQ(hidden->GetSize(), wxSize(560, 480));
    EXPECT_EQ(inspect.LeftButton()->GetLabel(), "Cancel");
    EXPECT_EQ(inspect.RightButton()->GetLabel(), "Next");
    EXPECT_FALSE(inspect.AgreeCheckBox()->GetValue());
}

TEST_F(PageMachineTest, NextWithoutAgreementStaysWithTheWarning)
{
    wxWindow* const oldNext = m_inspect.RightButton();
    ClickNext();

    EXPECT_EQ(m_inspect.Page(), 1);
    EXPECT_FALSE(m_inspect.Agreed());
    EXPECT_TRUE(m_inspect.ShowsAgreeWarning());
    ASSERT_NE(m_inspect.NoteText(), nullptr);
    EXPECT_FALSE(m_inspect.AgreeCheckBox()->GetValue());
    EXPECT_NE(m_inspect.RightButton(), oldNext);
    ExpectOnlyPageControls({ m_inspect.HeadingText(), m_inspect.BodyText(),
                             m_inspect.LicenseText(), m_inspect.NoteText(),
                             m_inspect.AgreeCheckBox(), m_inspect.LeftButton(),
                             m_inspect.RightButton() });
}

TEST_F(PageMachineTest, AgreementLeadsToPreparationAndBackKeepsItTicked)
{
    ClickNext();            // refused: the warning shows
    Tick(true);
    ClickNext();
    EXPECT_EQ(m_inspect.Page(), 2);
    EXPECT_TRUE(m_inspect.Agreed());
    EXPECT_FALSE(m_inspect.ShowsAgreeWarning());
    EXPECT_EQ(m_inspect.LeftButton()->GetLabel(), "Back");
    EXPECT_EQ(m_inspect.RightButton()->GetLabel(), "Install");
    ExpectOnlyPageControls({ m_inspect.BodyText(), m_inspect.LeftButton(),
                             m_inspect.RightButton() });

    ClickBack();
    EXPECT_EQ(m_inspect.Page(), 1);
    EXPECT_TRUE(m_inspect.AgreeCheckBox()->GetValue());
    EXPECT_EQ(m_inspect.NoteText(), nullptr);
    ExpectOnlyPageControls({ m_inspect.HeadingText(), m_inspect.BodyText(),
                             m_inspect.LicenseText(), m_inspect.AgreeCheckBox(),
                             m_inspect.LeftButton(), m_inspect.RightButton() });
}

TEST_F(PageMachineTest, TickingWithoutNextIsNotSaved)
{
    Tick(true);
    m_inspect.SetPage(1);
    m_inspect.ShowPage();
    EXPECT_FALSE(m_inspect.Agreed());
    EXPECT_FALSE(m_inspect.AgreeCheckBox()->GetValue());
}

TEST_F(PageMachineTest, InstallRunsOnceEachTimeAndShowsTheClosingPage)
{
    ASSERT_TRUE(PrepareForInstall());
    Tick(true);
    ClickNext();
    ASSERT_FALSE(PathExists(ModuleFile));

    ClickNext();            // Install
    EXPECT_EQ(m_inspect.Page(), 3);
    EXPECT_TRUE(PathExists(ModuleFile));
    EXPECT_TRUE(IsRegistered());
    EXPECT_EQ(m_inspect.RightButton()->GetLabel(), "Close");
    ExpectOnlyPageControls({ m_inspect.HeadingText(), m_inspect.BodyText(),
                             m_inspect.ProductTitleText(), m_inspect.NoteText(),
                             m_inspect.ProductDescText(), m_inspect.LxUrlButton(),
                             m_inspect.LeftButton(), m_inspect.RightButton() });

    ClickBack();
    EXPECT_EQ(m_inspect.Page(), 2);
    ASSERT_TRUE(PrepareForInstall());
    ClickNext();            // Install again
    EXPECT_EQ(m_inspect.Page(), 3);
    EXPECT_TRUE(PathExists(ModuleFile));
    EXPECT_TRUE(IsRegistered());
}

TEST_F(PageMachineTest, CancelOnTheWelcomePageClosesWithoutInstalling)
{
    ASSERT_TRUE(PrepareForInstall());
    ClickBack();
    EXPECT_EQ(m_inspect.Page(), 0);
    ExpectOnlyPageControls({});
    ExpectClosed();
    EXPECT_FALSE(PathExists(BundleFolder));
    EXPECT_FALSE(IsRegistered());
}

TEST_F(PageMachineTest, CloseOnTheClosingPageClosesTheWindow)
{
    Tick(true);
    ClickNext();
    ClickNext();
    ClickNext();            // Close
    EXPECT_EQ(m_inspect.Page(), 4);
    ExpectOnlyPageControls({});
    ExpectClosed();
}

TEST_F(PageMachineTest, ClearPageTwiceEqualsOnce)
{
    m_inspect.ClearPage();
    ExpectOnlyPageControls({});
    m_inspect.ClearPage();
    ExpectOnlyPageControls({});
    EXPECT_EQ(m_inspect.Page(), 1);
}

TEST_F(PageMachineTest, CloseBoxClosesOnAnyPage)
{
    for ( int page : { 1, 2, 3 } )
    {
        MyFrame* const frame = new MyFrame();
        TopLevelGuard frameGuard(frame);
        FrameInspector inspect(frame);
        frame->Show(true);
        inspect.SetPage(page);
        inspect.ShowPage();
        PressCloseBox(frame);
        RunIdle();
        EXPECT_FALSE(IsTopLevel(frame)) << "page " << page;
    }
}

TEST_F(PageMachineTest, SilentInstallBuildsNoPageAndCloses)
{
    ASSERT_TRUE(PrepareForInstall());
    MyFrame* const frame = new MyFrame();
    TopLevelGuard frameGuard(frame);
    FrameInspector inspect(frame);

    frame->SilentInstall();

    for ( wxWindow* member : inspect.PageMembers() )
        EXPECT_EQ(member, nullptr);
    EXPECT_EQ(inspect.Page(), 1);
    EXPECT_FALSE(frame->IsShown());
    EXPECT_TRUE(PathExists(ModuleFile));
    EXPECT_TRUE(IsRegistered());
    RunIdle();
    EXPECT_FALSE(IsTopLevel(frame));
}

} // anonymous namespace
