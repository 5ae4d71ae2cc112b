"""Installs that cannot complete, end to end under Wine: each ends loudly, and nothing is
registered that should not be."""

import contextlib
import os
import shutil
import subprocess
import time
import unittest

import winetest as w
from expected import BUNDLE_TREE, REGISTRATION_SCRIPT

ENVIRONMENT_KEY = r"HKCU\Environment"


def windows_path(path):
    """The Windows name of a file of the Linux side (Wine's Z: drive)."""
    return "Z:" + str(path).replace("/", "\\")


def drive_c_path(path):
    return "C:\\" + str(path.relative_to(w.DRIVE_C)).replace("/", "\\")


def run_expecting_report(*args, timeout=60):
    """Runs the installer, which must end with its unhandled-exception report in a message
    box (there is no console under Wine) and the exit code -1. Returns the exit code."""
    process = w.start(w.INSTALLER, *args)
    try:
        boxes = w.find_windows("^" + w.DISPLAY_NAME + "$", timeout=timeout)
        assert boxes, "no report was shown"
        for box in boxes:
            w.press(box, "Return")
        return process.wait(timeout=timeout)
    finally:
        if process.poll() is None:
            process.kill()


class TemporaryFolder:
    """Points the user's temporary folder (TEMP and TMP of HKCU\\Environment, from which
    Wine's processes take them) elsewhere, and back afterwards."""

    def __init__(self, folder):
        self.folder = folder

    def _set(self, name, value, kind):
        env = dict(os.environ, LC_ALL="C.UTF-8")
        subprocess.run(["wine", "reg", "add", ENVIRONMENT_KEY, "/v", name, "/t", kind,
                        "/d", value, "/f"], capture_output=True, env=env,
                       stdin=subprocess.DEVNULL, timeout=60, check=True)

    def __enter__(self):
        self.saved = w.reg_entries(ENVIRONMENT_KEY)
        for name in ("TEMP", "TMP"):
            self._set(name, self.folder, "REG_SZ")
        return self

    def __exit__(self, *exc):
        for name in ("TEMP", "TMP"):
            kind, value = self.saved[name]
            self._set(name, value, kind)


@contextlib.contextmanager
def reg_exe_missing():
    """Takes Windows' REG command out of the prefix, so every REG ADD of the
    registration script fails (the script then ends with 9009), and puts it back."""
    reg = w.DRIVE_C / "windows" / "system32" / "reg.exe"
    moved = reg.with_name("reg.exe.moved")
    reg.rename(moved)
    try:
        yield
    finally:
        moved.rename(reg)


class InstallFaults(unittest.TestCase):
    def setUp(self):
        w.reset_machine()
        self.markers = w.user_temp() / "fault-markers"
        shutil.rmtree(self.markers, ignore_errors=True)
        self.markers.mkdir()

    def tearDown(self):
        shutil.rmtree(self.markers, ignore_errors=True)

    def assert_nothing_registered(self):
        time.sleep(2)  # a registration started by mistake would have written by now
        w.wait_for_command_scripts()
        self.assertIsNone(w.reg_values())

    def test_module_held_open_stops_the_install_and_leaves_the_registration_alone(self):
        self.assertEqual(w.wine(w.INSTALLER, "-s", timeout=120), 0)
        self.assertEqual(w.wait_for_registration(), w.EXPECTED_VALUES)
        script_time = w.registration_script().stat().st_mtime_ns
        ready = self.markers / "held"
        holder = w.start(w.BUILD / "tests" / "hold_file.exe", drive_c_path(w.MODULE),
                         drive_c_path(ready), 60)
        try:
            self.assertTrue(w.wait_until(ready.exists, 30), "the module is not held")
            self.assertEqual(run_expecting_report("-s"), 255)
        finally:
            holder.kill()
            holder.wait()
        time.sleep(2)
        w.wait_for_command_scripts()
        self.assertEqual(w.registration_script().stat().st_mtime_ns, script_time)
        self.assertEqual(w.reg_values(), w.EXPECTED_VALUES)

    def test_failed_registration_ends_the_silent_install_with_minus_one(self):
        with reg_exe_missing():
            self.assertEqual(run_expecting_report("-s"), 255)
        self.assertEqual(w.tree(w.BUNDLE), BUNDLE_TREE)
        self.assertIsNone(w.reg_values())

    def test_wizard_install_failure_can_be_ignored_and_install_pressed_again(self):
        self.assertEqual(w.wine(w.INSTALLER, "-s", timeout=120), 0)
        w.wait_for_registration()
        w.reset_machine_registry()
        ready = self.markers / "held"
        holder = w.start(w.BUILD / "tests" / "hold_file.exe", drive_c_path(w.MODULE),
                         drive_c_path(ready), 60)
        wizard = w.start(w.INSTALLER)
        try:
            self.assertTrue(w.wait_until(ready.exists, 30), "the module is not held")
            window = w.find_windows("^Tindrel Velmora 1.2 DEMO Installation Wizard$", 30)[0]
            time.sleep(0.5)
            w.click(window, 400, 365)           # I agree.
            w.click(window, 410, 405)           # Next
            time.sleep(0.5)
            w.click(window, 410, 405)           # Install: the old module cannot be removed
            boxes = w.find_windows("^Unhandled exception$", 30)
            self.assertEqual(len(boxes), 1)
            w.press(boxes[0], "i")              # Ignore
            self.assertTrue(w.wait_until(
                lambda: not w.find_windows("^Unhandled exception$", timeout=0), 10))
            time.sleep(1)
            self.assertIsNone(wizard.poll())
            self.assertIsNone(w.reg_values())

            holder.kill()
            holder.wait()
            w.click(window, 410, 405)           # Install again, still on the same page
            self.assertEqual(w.wait_for_registration(), w.EXPECTED_VALUES)
            self.assertEqual(w.tree(w.BUNDLE), BUNDLE_TREE)
            time.sleep(0.5)
            w.click(window, 410, 405)           # Close, on the closing page
            self.assertEqual(wizard.wait(timeout=30), 0)
        finally:
            for process in (holder, wizard):
                if process.poll() is None:
                    process.kill()

    def test_missing_temporary_folder_leaves_the_bundle_unregistered(self):
        with TemporaryFolder(r"C:\no such folder\Temp"):
            self.assertEqual(run_expecting_report("-s"), 255)
        self.assertEqual(w.tree(w.BUNDLE), BUNDLE_TREE)
        self.assert_nothing_registered()

    def test_planted_script_is_replaced_and_its_commands_never_run(self):
        marker = self.markers / "planted.txt"
        w.registration_script().write_bytes(
            b'echo planted> "' + drive_c_path(marker).encode() + b'"\r\n')
        self.assertEqual(w.wine(w.INSTALLER, "-s", timeout=120), 0)
        self.assertEqual(w.registration_script().read_bytes(), REGISTRATION_SCRIPT)
        self.assertEqual(w.wait_for_registration(), w.EXPECTED_VALUES)
        self.assertFalse(marker.exists())

    def test_unremovable_things_at_the_script_path_stop_the_registration(self):
        marker = self.markers / "planted.txt"
        planted = b'echo planted> "' + drive_c_path(marker).encode() + b'"\r\n'
        script = w.registration_script()

        with self.subTest("read-only file"):
            w.reset_machine()
            script.write_bytes(planted)
            w.wine("cmd", "/c", "attrib", "+r", drive_c_path(script))
            self.assertEqual(run_expecting_report("-s"), 255)
            self.assertEqual(w.tree(w.BUNDLE), BUNDLE_TREE)
            self.assertEqual(script.read_bytes(), planted)
            self.assert_nothing_registered()
            self.assertFalse(marker.exists())
            w.wine("cmd", "/c", "attrib", "-r", drive_c_path(script))

        with self.subTest("folder"):
            w.reset_machine()
            script.mkdir()
            (script / "inside.txt").write_bytes(b"kept")
            self.assertEqual(run_expecting_report("-s"), 255)
            self.assertEqual((script / "inside.txt").read_bytes(), b"kept")
            self.assert_nothing_registered()

    def test_temporary_folder_named_outside_ascii_registers(self):
        folder = w.user_temp() / "Temp \u00dcml\u00e4ut \u65e5\u672c \u0436"
        shutil.rmtree(folder, ignore_errors=True)
        folder.mkdir()
        try:
            with TemporaryFolder(drive_c_path(folder)):
                self.assertEqual(w.wine(w.INSTALLER, "-s", timeout=120), 0)
            self.assertEqual((folder / "temp_tindrel_test.bat").read_bytes(), REGISTRATION_SCRIPT)
            self.assertEqual(w.wait_for_registration(), w.EXPECTED_VALUES)
        finally:
            w.wait_for_command_scripts()
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
