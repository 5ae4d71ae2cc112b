"""Start-up of the shipped installer under Wine: what its command line accepts and
rejects, and how the wizard window ends."""

import time
import unittest

import winetest as w

WIZARD_TITLE = "^Tindrel Velmora 1.2 DEMO Installation Wizard$"


class CommandLine(unittest.TestCase):
    def setUp(self):
        w.reset_machine()

    def test_rejected_words_show_error_and_usage_then_end_with_minus_one(self):
        # The texts themselves are checked in-process; here the shipped program shows
        # them in two boxes one after the other (there is no console under Wine).
        for words in (["-x"], ["/s"], ["--help"], ["-s", "more"]):
            with self.subTest(words=words):
                process = w.start(w.INSTALLER, *words)
                try:
                    titles = []
                    for _ in range(2):
                        boxes = w.find_windows("^" + w.DISPLAY_NAME + "$", timeout=30)
                        self.assertEqual(len(boxes), 1)
                        titles.append(w.window_title(boxes[0]))
                        self.assertEqual(w.find_windows(WIZARD_TITLE, timeout=0), [])
                        w.press(boxes[0], "Return")
                        w.wait_until(lambda: not w.xdotool("getwindowname", boxes[0]).stdout, 10)
                    self.assertEqual(process.wait(timeout=30), 255)
                finally:
                    if process.poll() is None:
                        process.kill()
                self.assertEqual(titles, [w.DISPLAY_NAME] * 2)
                self.assertFalse(w.BUNDLE.exists())

    def test_wizard_ends_with_zero_through_cancel_and_the_close_box(self):
        for words, close in ((["--"], "cancel"), ([], "close box")):
            with self.subTest(words=words, close=close):
                process = w.start(w.INSTALLER, *words)
                try:
                    windows = w.find_windows(WIZARD_TITLE, timeout=30)
                    self.assertEqual(len(windows), 1)
                    time.sleep(0.5)
                    if close == "cancel":
                        w.click(windows[0], 150, 405)
                    else:
                        w.press(windows[0], "alt+F4")
                    self.assertEqual(process.wait(timeout=30), 0)
                finally:
                    if process.poll() is None:
                        process.kill()
                self.assertFalse(w.BUNDLE.exists())


if __name__ == "__main__":
    unittest.main()
