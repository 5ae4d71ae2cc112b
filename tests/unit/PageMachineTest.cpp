/*
 * Drives the wizard's page machine through clicks and direct ShowPage calls. It checks the page
 * number, the agreement flags, what install leaves behind and how the window closes. Pages 1 to 3
 * are welcome, preparation and closing. Cancel leaves page 0 and Close leaves page 4, both with
 * the panel emptied and the window gone after the next idle time. Tests that need no shown window
 * build a HiddenWizard; the rest use the shown fixture's frame, inspector and click helpers.
 */
#include "PageFacts.h"
#include "ShownWizardTest.h"

namespace
{

class PageMachineTest : public ShownWizardTest
{
protected:
    // The window was closed: after the next idle time it no longer exists.
    void ExpectClosed()
    {
        // Top-level windows are destroyed in idle processing, so the check needs an idle pass
        // first.
        RunIdle();
        EXPECT_FALSE(IsTopLevel(m_frame));
    }
};

// A wizard window as start-up makes it, not shown, for the tests that need no shown
// one; it goes however the test ends.
struct HiddenWizard
{
    // Members are initialized in declaration order, so `frame` exists before the guard and the
    // inspector receive it.
    HiddenWizard() : frame(new MyFrame()), guard(frame), inspect(frame) {}

    MyFrame* const frame;
    TopLevelGuard guard;
    FrameInspector inspect;
};

TEST(PageMachine, StartsOnTheWelcomePageWithItsTitleAndSize)
{
    HiddenWizard wizard;
    EXPECT_EQ(wizard.inspect.Page(), 1);
    EXPECT_EQ(wizard.frame->GetTitle(), "Tindrel Velmora 1.2 DEMO Installation Wizard");
    EXPECT_EQ(wizard.frame->GetSize(), wxSize(560, 480));
    EXPECT_EQ(wizard.inspect.LeftButton()->GetLabel(), "Cancel");
    EXPECT_EQ(wizard.inspect.RightButton()->GetLabel(), "Next");
    EXPECT_FALSE(wizard.inspect.AgreeCheckBox()->GetValue());
}

TEST_F(PageMachineTest, NextWithoutAgreementStaysWithTheWarning)
{
    // Kept to show that even a refused Next rebuilds the page with a new button.
    wxWindow* const oldNext = m_inspect.RightButton();
    ClickNext();

    EXPECT_EQ(m_inspect.Page(), 1);
    EXPECT_FALSE(m_inspect.Agreed());
    EXPECT_TRUE(m_inspect.ShowsAgreeWarning());
    EXPECT_FALSE(m_inspect.AgreeCheckBox()->GetValue());
    EXPECT_NE(m_inspect.RightButton(), oldNext);
    ExpectPage(m_inspect, WelcomePage(true));
}

TEST_F(PageMachineTest, AgreementLeadsToPreparationAndBackKeepsItTicked)
{
    ClickNext();            // refused: the warning shows
    ClickAgree();
    ClickNext();
    EXPECT_EQ(m_inspect.Page(), 2);
    EXPECT_TRUE(m_inspect.Agreed());
    EXPECT_FALSE(m_inspect.ShowsAgreeWarning());
    ExpectPage(m_inspect, PreparePage);

    ClickBack();
    EXPECT_EQ(m_inspect.Page(), 1);
    EXPECT_TRUE(m_inspect.AgreeCheckBox()->GetValue());
    ExpectPage(m_inspect, WelcomePage(false));
}

TEST_F(PageMachineTest, TickingWithoutNextIsNotSaved)
{
    // The tick sets only the box. Agreement is stored on Next, and rebuilding page 1 resets the
    // box from the stored flag.
    ClickAgree();
    ASSERT_TRUE(m_inspect.AgreeCheckBox()->GetValue()) << "the click did not tick the box";
    m_inspect.SetPage(1);
    m_inspect.ShowPage();
    EXPECT_FALSE(m_inspect.Agreed());
    EXPECT_FALSE(m_inspect.AgreeCheckBox()->GetValue());
}

TEST_F(PageMachineTest, InstallRunsOnceEachTimeAndShowsTheClosingPage)
{
    ASSERT_TRUE(PrepareForInstall());
    ClickAgree();
    ClickNext();
    // Makes sure the module file is created by Install and not by anything earlier.
    ASSERT_FALSE(PathExists(ModuleFile));

    ClickNext();            // Install
    EXPECT_EQ(m_inspect.Page(), 3);
    EXPECT_TRUE(PathExists(ModuleFile));
    EXPECT_TRUE(IsRegistered());
    ExpectPage(m_inspect, FinishPage);

    ClickBack();
    EXPECT_EQ(m_inspect.Page(), 2);
    // Prepared again so that the second install starts from the same state as the first.
    ASSERT_TRUE(PrepareForInstall());
    ClickNext();            // Install again
    EXPECT_EQ(m_inspect.Page(), 3);
    EXPECT_TRUE(PathExists(ModuleFile));
    EXPECT_TRUE(IsRegistered());
}

TEST_F(PageMachineTest, CancelOnTheWelcomePageClosesWithoutInstalling)
{
    ASSERT_TRUE(PrepareForInstall());
    // On the welcome page the left button is Cancel.
    ClickBack();
    EXPECT_EQ(m_inspect.Page(), 0);
    ExpectPage(m_inspect, {});
    ExpectClosed();
    EXPECT_FALSE(PathExists(BundleFolder));
    EXPECT_FALSE(IsRegistered());
}

TEST_F(PageMachineTest, CloseOnTheClosingPageClosesTheWindow)
{
    ClickAgree();
    ClickNext();
    // The second Next installs; the third is Close on the closing page.
    ClickNext();
    ClickNext();            // Close
    EXPECT_EQ(m_inspect.Page(), 4);
    ExpectPage(m_inspect, {});
    ExpectClosed();
}

TEST(PageMachine, ClearPageTwiceEqualsOnce)
{
    HiddenWizard wizard;
    wizard.inspect.ClearPage();
    ExpectPage(wizard.inspect, {});
    // The second call must work on members the first already cleared.
    wizard.inspect.ClearPage();
    ExpectPage(wizard.inspect, {});
}

TEST(PageMachine, CloseBoxClosesOnAnyPage)
{
    for ( int page : { 1, 2, 3 } )
    {
        HiddenWizard wizard;
        wizard.frame->Show(true);
        // Jumps to the page directly, so page 3 shows without an install having run.
        wizard.inspect.SetPage(page);
        wizard.inspect.ShowPage();
        PressCloseBox(wizard.frame);
        RunIdle();
        EXPECT_FALSE(IsTopLevel(wizard.frame)) << "page " << page;
    }
}

TEST(PageMachine, SilentInstallBuildsNoPageAndCloses)
{
    ASSERT_TRUE(PrepareForInstall());
    HiddenWizard wizard;

    // Runs without ShowPage, so the panel must stay empty and the frame hidden.
    wizard.frame->SilentInstall();

    ExpectPage(wizard.inspect, {});
    EXPECT_FALSE(wizard.frame->IsShown());
    EXPECT_TRUE(PathExists(ModuleFile));
    EXPECT_TRUE(IsRegistered());
    RunIdle();
    EXPECT_FALSE(IsTopLevel(wizard.frame));
}

} // anonymous namespace
