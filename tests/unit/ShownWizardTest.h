#ifndef VELMORA_SHOWNWIZARDTEST_H
#define VELMORA_SHOWNWIZARDTEST_H

#include "FrameInspector.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

// A wizard window as start-up makes it, shown and past its first idle time, with an
// inspector on its page state; it goes however the test ends.
class ShownWizardTest : public testing::Test
{
protected:
    ShownWizardTest()
        : m_frame(new MyFrame()),
          m_frameGuard(m_frame),
          m_inspect(m_frame)
    {
        m_frame->Show(true);
        RunIdle();
    }

    void ClickNext() { ClickButton(m_inspect.RightButton()); }
    void ClickBack() { ClickButton(m_inspect.LeftButton()); }
    void ClickAgree() { ClickCheckBox(m_inspect.AgreeCheckBox()); }

    MyFrame* m_frame;
    TopLevelGuard m_frameGuard;
    FrameInspector m_inspect;
};

#endif
