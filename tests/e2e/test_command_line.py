"""Start-up of the shipped installer under Wine: what its command line accepts and
rejects, and how the wizard window ends."""

import re
import unittest

import winetest as w
from winetest import LEFT_BUTTON, Wizard

WIZARD_TITLE = "^" + re.escape(w.WIZARD_TITLE) + "$"
BOX_TITLE = "^" + w.DISPLAY_NAME + "$"


class CommandLine(unittest.TestCase):
    def setUp(self):
        w.reset_machine()

    def test_rejected_words_show_error_and_usage_then_end_with_minus_one(self):
        # The texts themselves are checked in-process; here the shipped program shows
        # them in two boxes one after the other (there is no console under Wine).
        for words, error in ((["-x"], "Unknown option 'x'"),
                             (["/s"], "Unexpected parameter '/s'"),
                             (["--help"], "Unknown long option 'help'"),
                             (["-s", "more"], "Unexpected parameter 'more'")):
            with self.subTest(words=words):
                process = w.start(w.INSTALLER, *words)
                try:
                    texts = []
                    for _ in range(2):
                        boxes = w.wait_for_windows(process, BOX_TITLE)
                        self.assertEqual(len(boxes), 1)
                        texts.append(w.message_text(w.DISPLAY_NAME))
                        self.assertEqual(w.windows_of(process, WIZARD_TITLE), [])
                        w.press(boxes[0], "Return")
                        w.wait_until(lambda: boxes[0] not in w.windows_of(process, BOX_TITLE),
                                     10, "the box goes")
                    self.assertEqual(process.wait(timeout=30), 255)
                finally:
                    w.stop(process)
                self.assertEqual(texts[0].strip(), error)
                self.assertTrue(texts[1].startswith("Usage: "), texts[1])
                self.assertFalse(w.BUNDLE.exists())

    def test_wizard_ends_with_zero_through_cancel_and_the_close_box(self):
        for words, close in ((["--"], "cancel"), ([], "close box")):
            w.reset_machine()
            with self.subTest(words=words, close=close), Wizard(self, *words) as wizard:
                if close == "cancel":
                    wizard.click(LEFT_BUTTON)
                else:
                    w.press(wizard.window, "alt+F4")
                self.assertEqual(wizard.wait_exit(), 0)
                self.assertFalse(w.BUNDLE.exists())
                self.assertIsNone(w.reg_values())


if __name__ == "__main__":
    unittest.main()
