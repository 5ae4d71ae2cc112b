"""The shipped installer's silent mode, end to end under Wine: files, uninstall script,
registration script and registry values."""

import shutil
import unittest

import winetest as w
from expected import BUNDLE_TREE, REGISTRATION_SCRIPT, SHIPPED_SIZES, UNINSTALL_SCRIPT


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

    def test_installs_the_bundle_and_registers_it(self):
        for switch in ("-s", "--silent"):
            with self.subTest(switch=switch):
                w.reset_machine()
                self.install(w.INSTALLER, switch)
                self.assert_installed()

    def test_installs_payloads_of_the_shipped_sizes(self):
        self.assertEqual(w.SHIPPED_MODULE.stat().st_size, SHIPPED_SIZES["module"])
        self.assertEqual(w.SHIPPED_UIDESC.stat().st_size, SHIPPED_SIZES["uidesc"])
        self.install(w.SHIPPED_SIZES_INSTALLER, "-s")
        self.assert_installed(w.SHIPPED_MODULE, w.SHIPPED_UIDESC)

    def test_second_install_right_after_the_first_leaves_the_same_as_one(self):
        self.install(w.INSTALLER, "-s")
        self.install(w.INSTALLER, "-s")
        self.assert_installed()

    def test_old_bundle_is_replaced_by_exactly_the_new_one(self):
        (w.BUNDLE / "Contents" / "x86_64-win").mkdir(parents=True)
        (w.BUNDLE / "Contents" / "x86_64-win" / "Velmora_1_2_DEMO.vst3").write_bytes(b"old" * 5000)
        (w.BUNDLE / "Contents" / "Resources" / "presets" / "deep").mkdir(parents=True)
        (w.BUNDLE / "Contents" / "Resources" / "presets" / "deep" / "a.vstpreset").write_bytes(b"p")
        (w.BUNDLE / "readme.txt").write_text("old readme")
        self.install(w.INSTALLER, "-s")
        self.assert_installed()

    def test_file_at_the_bundle_path_is_replaced_by_the_bundle(self):
        w.VST3.mkdir(parents=True, exist_ok=True)
        w.BUNDLE.write_bytes(b"a file, not a bundle")
        self.install(w.INSTALLER, "-s")
        self.assert_installed()

    def test_missing_vst3_folder_is_created(self):
        shutil.rmtree(w.DRIVE_C / "Program Files" / "Common Files" / "VST3", ignore_errors=True)
        self.install(w.INSTALLER, "-s")
        self.assert_installed()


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
