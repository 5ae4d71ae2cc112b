"""The wizard window of the shipped program under Wine, driven by clicks from outside
(xdotool) and read from the screen: the colours each page shows, the warning, the
buttons that end the program, and the link button when the browser starts and when it
cannot. Screenshots of every page go to <build>/screenshots for people to look at."""

import collections
import re
import subprocess
import time
import unittest

import winetest as w

SHOTS = w.BUILD / "screenshots"
WIZARD_TITLE = "Tindrel Velmora 1.2 DEMO Installation Wizard"
ERROR_TITLE = w.DISPLAY_NAME + " Error"
LX_HOME_URL = "https://lexorindict.test/"
HTTPS_KEY = r"HKLM\Software\Classes\https"
BROWSER_KEY = r"HKCU\Software\Wine\WineBrowser"

WHITE = (255, 255, 255)
PALE_YELLOW = (255, 236, 128)
RED = (255, 0, 0)

# Places on the panel, which fills the client area, which is the X window: (x, y, w, h).
WARNING = (20, 355, 360, 20)
AGREE_BOX = (390, 355, 100, 20)
AGREE_SQUARE = (390, 358, 13, 13)
LEFT_BUTTON = (100, 390, 100, 30)
RIGHT_BUTTON = (360, 390, 100, 30)
LINK_BUTTON = (115, 270, 310, 30)
LICENCE = (20, 90, 504, 250)
EMPTY_CORNER = (545, 445)

SETTLED = 0.6


def centre(rect):
    x, y, width, height = rect
    return x + width // 2, y + height // 2


def inside(rect, margin=4):
    """The rectangle without its border, where a control shows its background."""
    x, y, width, height = rect
    return x + margin, y + margin, width - 2 * margin, height - 2 * margin


class Image:
    """The pixels of a screenshot, read through ImageMagick as 8-bit RGB."""

    def __init__(self, path):
        data = subprocess.run(["convert", str(path), "-depth", "8", "ppm:-"],
                              capture_output=True, check=True, timeout=30).stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        self.width, self.height = int(header.group(1)), int(header.group(2))
        self.pixels = data[header.end():]

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return tuple(self.pixels[at:at + 3])

    def colours(self, rect):
        x0, y0, width, height = rect
        return collections.Counter(self.pixel(x, y) for y in range(y0, y0 + height)
                                   for x in range(x0, x0 + width))

    def background(self, rect):
        """The colour that most of the rectangle shows."""
        return self.colours(rect).most_common(1)[0][0]

    def differences(self, other, ignored=(0, 0, 0, 0)):
        """The smallest rectangle (x, y, w, h) holding every pixel that differs outside
        the ignored rectangle, or None."""
        if (self.width, self.height) != (other.width, other.height):
            return (0, 0, max(self.width, other.width), max(self.height, other.height))
        x0, y0, width, height = ignored
        spots = [(n // 3 % self.width, n // 3 // self.width)
                 for n in range(0, len(self.pixels), 3)
                 if self.pixels[n:n + 3] != other.pixels[n:n + 3]]
        spots = [(x, y) for x, y in spots
                 if not (x0 <= x < x0 + width and y0 <= y < y0 + height)]
        if not spots:
            return None
        xs, ys = [x for x, _ in spots], [y for _, y in spots]
        return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1

    def __eq__(self, other):
        if not isinstance(other, Image):
            return NotImplemented
        return (self.width, self.height, self.pixels) == (other.width, other.height,
                                                            other.pixels)


def is_red_ink(colour):
    r, g, b = colour
    return r > 150 and g < 120 and b < 120


def is_dark_ink(colour):
    return max(colour) < 110


class Wizard:
    """The shipped program's window, started for one test and ended with it."""

    def __init__(self, test):
        self.process = w.start(w.INSTALLER)
        test.addCleanup(self.end)
        found = w.wait_until(lambda: self.windows("^" + re.escape(WIZARD_TITLE) + "$"), 30)
        test.assertTrue(found, "the wizard window did not show")
        self.window = found[0]
        self.pointer = EMPTY_CORNER

    def windows(self, title_regex):
        out = w.xdotool("search", "--all", "--onlyvisible", "--pid", self.process.pid,
                        "--name", title_regex)
        return [window for window in out.stdout.split() if window]

    def click(self, rect):
        self.pointer = centre(rect)
        w.click(self.window, *self.pointer)

    def shot(self, name=None):
        """The window once its painting has settled (unchanged for SETTLED seconds),
        with the pointer on an empty corner of it. A button drawn while the pointer is
        on it shows the hot look instead of its colour, and one that a click made under
        the pointer keeps that look until the pointer moves on it and away; so the
        pointer does that first."""
        (px, py), (cx, cy) = self.pointer, EMPTY_CORNER
        for x, y in ((px + 1, py + 1), (cx, cy), (cx + 1, cy)):
            w.xdotool("mousemove", "--window", self.window, x, y)
            time.sleep(0.1)
        self.pointer = EMPTY_CORNER
        scratch = SHOTS / "scratch.png"
        image = Image(w.screenshot(scratch, self.window))
        stable_since = time.monotonic()
        deadline = stable_since + 10
        while time.monotonic() - stable_since < SETTLED and time.monotonic() < deadline:
            time.sleep(0.25)
            latest = Image(w.screenshot(scratch, self.window))
            if latest != image:
                image, stable_since = latest, time.monotonic()
        if name:
            scratch.replace(SHOTS / name)
        return image

    def wait_exit(self, timeout=30):
        return self.process.wait(timeout=timeout)

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(timeout=30)


class WizardWindowTest(unittest.TestCase):

    def setUp(self):
        w.reset_machine()

    def go_to_finish_page(self, wizard):
        wizard.click(AGREE_BOX)
        wizard.click(RIGHT_BUTTON)
        wizard.click(RIGHT_BUTTON)
        self.assertTrue(w.wait_until(lambda: w.MODULE.exists(), 30), "nothing installed")
        w.wait_for_registration()
        return wizard.shot()

    def test_pages_show_their_colours_and_close_ends_with_exit_0(self):
        wizard = Wizard(self)

        page1 = wizard.shot("page1.png")
        for rect in (LEFT_BUTTON, RIGHT_BUTTON, LICENCE):
            self.assertEqual(page1.background(inside(rect)), WHITE, rect)
        self.assertFalse([c for c in page1.colours(WARNING) if is_red_ink(c)],
                         "a warning shows before Next")

        wizard.click(RIGHT_BUTTON)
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
        wizard.click(AGREE_SQUARE)
        self.assertNotEqual(wizard.shot().colours(AGREE_SQUARE), unticked,
                            "a click on the box did not tick it")
        wizard.click(RIGHT_BUTTON)
        page2 = wizard.shot("page2.png")
        self.assertEqual(page2.background(inside(LEFT_BUTTON)), WHITE)
        self.assertEqual(page2.background(inside(RIGHT_BUTTON)), PALE_YELLOW)
        self.assertFalse([c for c in page2.colours(WARNING) if is_red_ink(c)])

        # No default button: Return installs nothing and leaves the page as it is.
        w.press(wizard.window, "Return")
        self.assertSameScreen(wizard.shot(), page2)
        self.assertFalse(w.BUNDLE.exists(), "Return started the installation")

        wizard.click(RIGHT_BUTTON)
        self.assertTrue(w.wait_until(lambda: w.MODULE.exists(), 30), "nothing installed")
        w.wait_for_registration()
        page3 = wizard.shot("page3.png")
        for rect in (LINK_BUTTON, LEFT_BUTTON, RIGHT_BUTTON):
            self.assertEqual(page3.background(inside(rect)), WHITE, rect)

        wizard.click(RIGHT_BUTTON)
        self.assertEqual(wizard.wait_exit(), 0)

    def test_cancel_ends_with_exit_0_and_installs_nothing(self):
        wizard = Wizard(self)
        wizard.click(LEFT_BUTTON)
        self.assertEqual(wizard.wait_exit(), 0)
        w.wait_for_command_scripts()
        self.assertFalse(w.BUNDLE.exists())
        self.assertIsNone(w.reg_values())

    def test_link_hands_the_address_to_the_browser_and_changes_nothing(self):
        # Wine's winebrowser passes https addresses to the first program of this list
        # that starts: here one that writes down what it was given.
        record = SHOTS.parent / "e2e-browser" / "opened.txt"
        browser = record.parent / "browser.sh"
        browser.parent.mkdir(parents=True, exist_ok=True)
        browser.write_text('#!/bin/sh\nprintf "%s\\n" "$@" >> "' + str(record) + '"\n')
        browser.chmod(0o755)
        record.unlink(missing_ok=True)
        self.set_browsers(str(browser))

        wizard = Wizard(self)
        page3 = self.go_to_finish_page(wizard)
        for presses in (1, 2):
            wizard.click(LINK_BUTTON)
            self.assertTrue(w.wait_until(
                lambda: record.exists() and len(record.read_text().split()) == presses, 20))
            self.assertEqual(record.read_text().split(), [LX_HOME_URL] * presses)
        time.sleep(1)
        self.assertEqual(wizard.windows("."), [wizard.window], "another window showed")
        self.assertSamePageAfterPress(wizard.shot("page3-after-link.png"), page3)

        wizard.click(RIGHT_BUTTON)
        self.assertEqual(wizard.wait_exit(), 0)

    def test_failed_browser_start_shows_the_error_window_and_keeps_the_page(self):
        saved = SHOTS.parent / "e2e-browser" / "https.reg"
        saved.parent.mkdir(parents=True, exist_ok=True)
        self.assertEqual(w.wine("reg", "export", HTTPS_KEY, saved, "/y"), 0)
        self.addCleanup(w.wine, "reg", "import", saved)
        self.set_browsers("true")

        wizard = Wizard(self)
        page3 = self.go_to_finish_page(wizard)
        self.assertEqual(w.wine("reg", "delete", HTTPS_KEY, "/f"), 0)

        wizard.click(LINK_BUTTON)
        errors = w.wait_until(
            lambda: wizard.windows("^" + re.escape(ERROR_TITLE) + "$"), 20)
        self.assertEqual(len(errors), 1, "no error window")
        self.assertEqual(w.window_title(errors[0]), ERROR_TITLE)
        w.screenshot(SHOTS / "page3-link-error.png")

        w.press(errors[0], "Return")
        self.assertTrue(w.wait_until(lambda: not wizard.windows("Error$"), 10),
                        "the error window stayed")
        self.assertSamePageAfterPress(wizard.shot("page3-after-link-error.png"), page3)

        wizard.click(RIGHT_BUTTON)
        self.assertEqual(wizard.wait_exit(), 0)

    def assertSameScreen(self, image, expected, ignored=(0, 0, 0, 0)):
        self.assertIsNone(image.differences(expected, ignored),
                          "the window changed here (x, y, w, h)")

    def assertSamePageAfterPress(self, image, expected):
        """The pressed link button takes the focus, and draws it; all else is as before."""
        self.assertSameScreen(image, expected, LINK_BUTTON)
        self.assertEqual(image.background(inside(LINK_BUTTON)), WHITE)

    def set_browsers(self, browsers):
        """Points winebrowser at these programs for this test; puts the list back after."""
        out = subprocess.run(["wine", "reg", "query", BROWSER_KEY, "/v", "Browsers"],
                             capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
        old = re.search(r"Browsers\s+REG_SZ\s+(.*)", out.stdout.decode("utf-8", "replace"))
        if old:
            self.addCleanup(w.wine, "reg", "add", BROWSER_KEY, "/v", "Browsers", "/d",
                            old.group(1).strip(), "/f")
        else:
            self.addCleanup(w.wine, "reg", "delete", BROWSER_KEY, "/v", "Browsers", "/f")
        self.assertEqual(w.wine("reg", "add", BROWSER_KEY, "/v", "Browsers", "/d", browsers,
                                "/f"), 0)


if __name__ == "__main__":
    unittest.main()
