"""The shipped installer's silent mode, end to end under Wine: files, uninstall script,
registration script and registry values."""

import unittest

import winetest as w
from expected import BUNDLE_TREE, REGISTRATION_SCRIPT, UNINSTALL_SCRIPT


def old_bundle_with_other_files():
    (w.BUNDLE / "Contents" / "x86_64-win").mkdir(parents=True)
    (w.BUNDLE / "Contents" / "x86_64-win" / "Velmora_1_2_DEMO.vst3").write_bytes(b"old" * 5000)
    (w.BUNDLE / "Contents" / "Resources" / "presets" / "deep").mkdir(parents=True)
    (w.BUNDLE / "Contents" / "Resources" / "presets" / "deep" / "a.vstpreset").write_bytes(b"p")
    (w.BUNDLE / "readme.txt").write_text("old readme")


def file_at_the_bundle_path():
    w.VST3.mkdir(parents=True, exist_ok=True)
    w.BUNDLE.write_bytes(b"a file, not a bundle")


def no_vst3_folder():
    w.remove(w.VST3)


def installed_just_before():
    if w.wine(w.INSTALLER, "-s", timeout=120) != 0:
        raise AssertionError("the first install failed")


class SilentInstall(unittest.TestCase):
    def setUp(self):
        w.reset_machine()

    def install(self, exe=w.INSTALLER, *args):
        self.assertEqual(w.wine(exe, *args, timeout=120), 0)

    def assert_installed(self, module=w.PAYLOAD_MODULE, uidesc=w.PAYLOAD_UIDESC):
        self.assertEqual(w.tree(w.BUNDLE), BUNDLE_TREE)
        self.assertEqual(w.MODULE.read_bytes(), module.read_bytes())
        self.assertEqual(w.UIDESC.read_bytes(), uidesc.read_bytes())
        self.assertEqual(w.UNINSTALL_BAT.read_bytes(), UNINSTALL_SCRIPT)
        self.assertEqual(w.registration_script().read_bytes(), REGISTRATION_SCRIPT)
        # The install waited for its registration: the values are there at once.
        self.assertEqual(w.reg_values(), w.EXPECTED_VALUES)

    def test_installs_exactly_the_bundle_and_registers_it_whatever_was_there(self):
        cases = (
            # what the machine holds before, how the install is asked for
            ("nothing", None, "-s"),
            ("nothing", None, "--silent"),
            ("an old bundle with other files", old_bundle_with_other_files, "-s"),
            ("a file at the bundle path", file_at_the_bundle_path, "-s"),
            ("no VST3 folder", no_vst3_folder, "-s"),
            ("the same install, just before", installed_just_before, "-s"),
        )
        for before, prepare, switch in cases:
            with self.subTest(before=before, switch=switch):
                w.reset_machine()
                if prepare:
                    prepare()
                self.install(w.INSTALLER, switch)
                self.assert_installed()

    def test_installs_payloads_of_the_shipped_sizes(self):
        self.install(w.SHIPPED_SIZES_INSTALLER, "-s")
        self.assert_installed(w.SHIPPED_MODULE, w.SHIPPED_UIDESC)


class Uninstall(unittest.TestCase):
    def test_uninstall_string_removes_the_key_and_the_bundle(self):
        w.reset_machine()
        self.assertEqual(w.wine(w.INSTALLER, "-s", timeout=120), 0)
        values = w.reg_values()
        # Windows runs the UninstallString through the command interpreter. The script's
        # own exit status is not looked at: its last command removes the folder it runs from.
        # Wine quotes an argument with blanks itself, which gives back the quoted string.
        command = values["UninstallString"]
        self.assertTrue(command.startswith('"') and command.endswith('"'))
        w.wine("cmd", "/c", command[1:-1], timeout=60)
        self.assertIsNone(w.reg_values())
        # Wine's cmd.exe keeps the running script open, so the emptied bundle folder
        # itself stays behind under Wine; everything in it is gone.
        self.assertFalse(w.BUNDLE.exists() and w.tree(w.BUNDLE))
        self.assertTrue(w.VST3.is_dir())


if __name__ == "__main__":
    unittest.main()
