"""The wizard window of the shipped program under Wine, driven by clicks from outside
(xdotool) and read from the screen: the colours each page shows, the warning, the
buttons that end the program, and the link button when the browser starts and when it
cannot. Screenshots of every page go to <build>/screenshots for people to look at."""

import re
import unittest

import winetest as w
from expected import BUNDLE_TREE
from winetest import (AGREE_SQUARE, LEFT_BUTTON, LICENCE, LINK_BUTTON, RIGHT_BUTTON,
                      WARNING, Wizard)

SHOTS = w.BUILD / "screenshots"
LX_HOME_URL = "https://lexorindict.test/"

WHITE = (255, 255, 255)
PALE_YELLOW = (255, 236, 128)
RED = (255, 0, 0)
WARNING_LABEL = "You must agree to the license terms in order to proceed."


def inside(rect, margin=4):
    """The rectangle without its border, where a control shows its background."""
    x, y, width, height = rect
    return x + margin, y + margin, width - 2 * margin, height - 2 * margin


def is_red_ink(colour):
    r, g, b = colour
    return r > 150 and g < 120 and b < 120


def is_dark_ink(colour):
    return max(colour) < 110


class WizardWindowTest(unittest.TestCase):

    def setUp(self):
        leftovers = w.browser_leftovers()
        if leftovers:
            self.fail("left by an earlier test: " + "; ".join(leftovers))
        w.reset_machine()

    def go_to_finish_page(self, wizard):
        wizard.to_finish_page()
        # The closing page comes after the registration has ended.
        self.assertEqual(w.reg_values(), w.EXPECTED_VALUES)
        return wizard.shot()

    def test_pages_show_their_colours_and_close_ends_with_exit_0(self):
        wizard = Wizard(self)

        page1 = wizard.shot("page1.png")
        for rect in (LEFT_BUTTON, RIGHT_BUTTON, LICENCE):
            self.assertEqual(page1.background(inside(rect)), WHITE, rect)
        self.assertFalse([c for c in page1.colours(WARNING) if is_red_ink(c)],
                         "a warning shows before Next")

        wizard.click(RIGHT_BUTTON)
        w.wait_until(lambda: WARNING_LABEL in [c.text for c in wizard.controls()], 10,
                     "the warning shows")
        self.assertEqual(wizard.page(), 1)
        warned = wizard.shot("page1-warning.png")
        ink = [c for c in warned.colours(WARNING) if c != warned.background(WARNING)]
        self.assertIn(RED, ink, "the warning is not red")
        self.assertFalse([c for c in ink if is_dark_ink(c)], "the warning has dark text")
        square = warned.colours(inside(AGREE_SQUARE, 3))
        self.assertEqual(square.most_common(1)[0][0], WHITE, "the warning hides the box")
        self.assertFalse([c for c in square if is_red_ink(c)], "the warning covers the box")
        self.assertFalse(w.BUNDLE.exists())

        # The warning grows past the box's left edge; a click on the box itself must
        # still tick it.
        unticked = warned.colours(AGREE_SQUARE)
        wizard.tick_agreement(AGREE_SQUARE)
        self.assertNotEqual(wizard.shot().colours(AGREE_SQUARE), unticked,
                            "the ticked box looks unticked")
        wizard.go(RIGHT_BUTTON, 2)
        page2 = wizard.shot("page2.png")
        self.assertEqual(page2.background(inside(LEFT_BUTTON)), WHITE)
        self.assertEqual(page2.background(inside(RIGHT_BUTTON)), PALE_YELLOW)
        self.assertFalse([c for c in page2.colours(WARNING) if is_red_ink(c)])

        # No default button: Return installs nothing and leaves the page as it is.
        w.press(wizard.window, "Return")
        self.assertSameScreen(wizard.shot(), page2)
        self.assertEqual(wizard.page(), 2)
        self.assertFalse(w.BUNDLE.exists(), "Return started the installation")

        wizard.go(RIGHT_BUTTON, 3)
        self.assertEqual(w.tree(w.BUNDLE), BUNDLE_TREE)
        self.assertEqual(w.reg_values(), w.EXPECTED_VALUES)
        page3 = wizard.shot("page3.png")
        for rect in (LINK_BUTTON, LEFT_BUTTON, RIGHT_BUTTON):
            self.assertEqual(page3.background(inside(rect)), WHITE, rect)

        wizard.click(RIGHT_BUTTON)
        self.assertEqual(wizard.wait_exit(), 0)

    def test_link_has_the_desktop_shell_start_the_browser_on_every_press(self):
        browser = w.RecordingBrowser(w.new_folder(self, w.BUILD / "e2e-browser"))
        with browser.registered():
            wizard = Wizard(self)
            page3 = self.go_to_finish_page(wizard)
            for presses in (1, 2):
                wizard.click(LINK_BUTTON)
                w.wait_until(lambda: len(browser.opened()) == presses, 20,
                             f"the browser receives press {presses}")
                # Started by the desktop's shell, as the signed-in user, not by the
                # elevated installer.
                self.assertEqual([(url, parent.lower()) for url, parent in browser.opened()],
                                 [(LX_HOME_URL, w.EXPLORER.lower())] * presses)
            self.assertEqual(wizard.other_windows(), [], "another window showed")
            self.assertSamePageAfterPress(wizard.shot("page3-after-link.png"), page3)

            wizard.click(RIGHT_BUTTON)
            self.assertEqual(wizard.wait_exit(), 0)

    def test_link_that_cannot_open_shows_the_error_window_starts_nothing_and_keeps_the_page(self):
        folder = w.new_folder(self, w.BUILD / "e2e-browser")
        browser = w.RecordingBrowser(folder)
        with browser.registered():
            wizard = Wizard(self)
            page3 = self.go_to_finish_page(wizard)
            cases = (("the desktop's shell cannot be reached", w.shell_unreachable,
                      "page3-link-error-unreachable.png"),
                     ("the shell has no program for https addresses",
                      lambda: w.https_association_removed(folder),
                      "page3-link-error-no-https.png"))
            for case, made, shot in cases:
                with self.subTest(case), made():
                    self.assertFailedPressShowsTheErrorWindow(wizard, page3, shot)
                    self.assertEqual(browser.opened(), [], "a browser was started")

            wizard.click(RIGHT_BUTTON)
            self.assertEqual(wizard.wait_exit(), 0)

    def assertFailedPressShowsTheErrorWindow(self, wizard, page3, shot):
        wizard.click(LINK_BUTTON)
        error_title = "^" + re.escape(w.ERROR_TITLE) + "$"
        errors = w.wait_until(lambda: wizard.windows(error_title), 20, "the error window shows")
        self.assertEqual(len(errors), 1)
        texts = [c.text for controls in w.window_text(w.ERROR_TITLE) for c in controls]
        self.assertIn(f'Could not open URL "{LX_HOME_URL}"', texts,
                      "the error window does not say what could not be opened")
        w.screenshot(SHOTS / shot)

        w.press(errors[0], "Return")
        w.wait_until(lambda: not wizard.windows("Error$"), 10, "the error window goes")
        self.assertEqual(wizard.other_windows(), [], "another window showed")
        self.assertSamePageAfterPress(wizard.shot(), page3)

    def assertSameScreen(self, image, expected, ignored=(0, 0, 0, 0)):
        self.assertIsNone(image.differences(expected, ignored),
                          "the window changed here (x, y, w, h)")

    def assertSamePageAfterPress(self, image, expected):
        """The pressed link button takes the focus, and draws it; all else is as before."""
        self.assertSameScreen(image, expected, LINK_BUTTON)
        self.assertEqual(image.background(inside(LINK_BUTTON)), WHITE)


if __name__ == "__main__":
    unittest.main()
