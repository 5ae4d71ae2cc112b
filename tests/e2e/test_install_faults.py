"""Installs that cannot complete, end to end under Wine: each ends loudly, says what
failed and where, and registers nothing that should not be registered."""

import contextlib
import subprocess
import unittest

import winetest as w
from expected import BUNDLE_TREE, BUNDLE_WIN, REGISTRATION_SCRIPT
from winetest import RIGHT_BUTTON, Wizard

MODULE_WIN = BUNDLE_WIN + r"\Contents\x86_64-win\Velmora_1_2_DEMO.vst3"
BOX_TITLE = "Unhandled exception"


@contextlib.contextmanager
def module_held(markers):
    """Holds the installed module open without write or delete sharing, as a host
    program that has loaded the plug-in does, until the block ends."""
    ready = markers / "held"
    holder = w.start(w.TOOLS / "hold_file.exe", w.windows_path(w.MODULE),
                     w.windows_path(ready), 120)
    try:
        w.wait_until(ready.exists, 30, "the module is held")
        yield
    finally:
        w.stop(holder)


def reg_exe_missing():
    """Without Windows' REG command every REG ADD of the registration script fails: the
    script then ends with 9009."""
    return w.system_file_missing("reg.exe")


def interpreter_missing():
    """Without the command interpreter the registration script cannot be started."""
    return w.system_file_missing("cmd.exe")


def unmount(folder):
    """Takes the file system off the folder, lazily when it is still in use."""
    if subprocess.run(["umount", str(folder)], capture_output=True).returncode != 0:
        lazy = subprocess.run(["umount", "-l", str(folder)], capture_output=True, text=True)
        if lazy.returncode != 0:
            raise AssertionError(f"cannot unmount {folder}: {lazy.stderr.strip()}")


@contextlib.contextmanager
def disk_full(test, folder, filler=0):
    """Mounts a 4 KiB file system on the folder, with a file of the filler's size in it,
    and takes it away afterwards. Mounting needs root: the test is skipped where it is
    refused."""
    folder.mkdir(parents=True, exist_ok=True)
    mount = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=4k", "tmpfs", str(folder)],
                           capture_output=True, text=True)
    if mount.returncode != 0:
        test.skipTest("cannot mount a small file system here: " + mount.stderr.strip())
    with w.undoing(lambda: unmount(folder)):
        if filler:
            (folder / "filler").write_bytes(b"f" * filler)
        yield


@contextlib.contextmanager
def temporary_folder_full(test):
    """A temporary folder with no room left for the registration script."""
    temp = w.new_folder(test, w.user_temp() / "full temp")
    with disk_full(test, temp, filler=4096), w.temporary_folder(w.windows_path(temp)):
        yield lambda: sorted(p.name for p in temp.iterdir())


class PlantedScript:
    """A command script of somebody else's whose one command leaves a marker file."""

    def __init__(self, markers):
        self.marker = markers / "planted.txt"
        self.commands = b'echo planted> "' + w.windows_path(self.marker).encode() + b'"\r\n'

    def ran(self):
        return self.marker.exists()


def set_read_only(path, read_only):
    """Sets or clears the file's read-only attribute with Windows' attrib. Wine's attrib
    ends with 0 whatever happened; Wine keeps the attribute as the file's lack of write
    permissions, and those tell whether it worked."""
    w.wine("cmd", "/c", "attrib", "+r" if read_only else "-r", w.windows_path(path))
    if bool(path.stat().st_mode & 0o222) == read_only:
        raise AssertionError(f"attrib did not make {path} {'' if read_only else 'not '}"
                             "read-only")


# The faults at the registration script's path yield what must stay as it was.

@contextlib.contextmanager
def read_only_script_planted(markers):
    """A read-only planted script at the path: it must stay, and never run."""
    script, planted = w.registration_script(), PlantedScript(markers)
    script.write_bytes(planted.commands)
    set_read_only(script, True)
    with w.undoing(lambda: set_read_only(script, False)):
        yield lambda: (script.read_bytes(), planted.ran())


@contextlib.contextmanager
def folder_at_script_path():
    """A folder with a file in it at the path: the file must stay."""
    script = w.registration_script()
    script.mkdir()
    (script / "inside.txt").write_bytes(b"kept")
    yield lambda: (script / "inside.txt").read_bytes()


class InstallFaults(unittest.TestCase):
    def setUp(self):
        w.reset_machine()
        self.markers = w.new_folder(self, w.user_temp() / "fault-markers")

    def assertReportNames(self, report, *parts):
        """The silent mode's report names the exception and everything given."""
        self.assertIn("filesystem_error", report)
        for part in parts:
            self.assertIn(part, report.replace("\r\n", " ").replace("\n", " "))

    def test_failed_silent_installs_end_with_minus_one_and_name_what_failed(self):
        # After a failure nothing of the install runs any more: the registration, had it
        # started, would have ended before the program did.
        cases = (
            # fault, what the report names, whether the bundle was complete
            ("the registration failed", reg_exe_missing,
             ["script failed", "exit code 9009", "temp_tindrel_test.bat"], True),
            ("the script could not be started", interpreter_missing,
             ["cannot start script", "temp_tindrel_test.bat"], True),
            ("the disk is full", lambda: disk_full(self, w.VST3),
             ["cannot write file", MODULE_WIN], False),
            # Nothing is left behind in the temporary folder either.
            ("the temporary folder is full", lambda: temporary_folder_full(self),
             ["cannot write script", "temp_tindrel_test.bat"], True),
            ("no temporary folder", lambda: w.temporary_folder(r"C:\no such folder\Temp"),
             ["temp_directory_path"], True),
            ("a read-only file at the script path",
             lambda: read_only_script_planted(self.markers),
             ["cannot replace script", "temp_tindrel_test.bat"], True),
            ("a folder at the script path", folder_at_script_path,
             ["cannot replace script", "temp_tindrel_test.bat"], True),
        )
        for name, fault, report_parts, bundle_complete in cases:
            with self.subTest(name):
                w.reset_machine()
                with fault() as kept:
                    before = kept() if kept else None
                    code, report = w.run_expecting_report("-s")
                    self.assertEqual(code, 255)
                    self.assertReportNames(report, *report_parts)
                    self.assertEqual(w.tree(w.BUNDLE) == BUNDLE_TREE, bundle_complete)
                    if kept:
                        self.assertEqual(kept(), before, "what the fault put there changed")
                self.assertIsNone(w.reg_values())

    def test_module_held_open_stops_the_install_and_leaves_the_registration_alone(self):
        self.assertEqual(w.wine(w.INSTALLER, "-s", timeout=120), 0)
        self.assertEqual(w.reg_values(), w.EXPECTED_VALUES)
        script_time = w.registration_script().stat().st_mtime_ns
        with module_held(self.markers):
            code, report = w.run_expecting_report("-s")
        self.assertEqual(code, 255)
        self.assertReportNames(report, "cannot remove", BUNDLE_WIN)
        self.assertEqual(w.registration_script().stat().st_mtime_ns, script_time)
        self.assertEqual(w.reg_values(), w.EXPECTED_VALUES)

    def test_wizard_install_failure_can_be_ignored_and_install_pressed_again(self):
        for name in ("module held open", "registration failed", "script not started"):
            with self.subTest(name), contextlib.ExitStack() as fault:
                w.reset_machine()
                if name == "module held open":
                    self.assertEqual(w.wine(w.INSTALLER, "-s", timeout=120), 0)
                    w.reset_machine_registry()
                    fault.enter_context(module_held(self.markers))
                elif name == "registration failed":
                    fault.enter_context(reg_exe_missing())
                else:
                    fault.enter_context(interpreter_missing())
                with Wizard(self) as wizard:
                    self.install_failing(wizard, "i")   # Ignore
                    self.assertEqual(wizard.page(), 2, "the wizard left the Install page")
                    self.assertIsNone(wizard.process.poll())
                    fault.close()
                    self.assertIsNone(w.reg_values())

                    wizard.go(RIGHT_BUTTON, 3)          # Install again, now without the fault
                    self.assertEqual(w.reg_values(), w.EXPECTED_VALUES)
                    self.assertEqual(w.tree(w.BUNDLE), BUNDLE_TREE)
                    wizard.click(RIGHT_BUTTON)          # Close
                    self.assertEqual(wizard.wait_exit(), 0)

    def test_wizard_install_failure_answered_with_retry_or_abort_ends_the_program(self):
        cases = (
            # the box's answers in turn, the exit code, whether the report shows
            (["r"], 0, False),          # Retry
            (["a", "a"], 255, True),    # Abort, and Abort again
            (["a", "r"], 0, False),
            (["a", "i"], 0, False),
        )
        for answers, exit_code, reported in cases:
            with self.subTest(answers=answers):
                w.reset_machine()
                with reg_exe_missing(), Wizard(self) as wizard:
                    self.install_failing(wizard, *answers)
                    reports = w.answer_reports(wizard.process, 30)
                    self.assertEqual(wizard.process.returncode, exit_code)
                    self.assertEqual(len(reports), 1 if reported else 0, reports)
                    if reported:
                        self.assertReportNames(reports[0], "script failed", "exit code 9009")
                self.assertIsNone(w.reg_values())

    def install_failing(self, wizard, *answers):
        """Goes to the Install page and presses Install, which fails; gives each
        "Unhandled exception" box that then shows one of the answers, in turn."""
        wizard.tick_agreement()
        wizard.go(RIGHT_BUTTON, 2)
        wizard.click(RIGHT_BUTTON)
        for answer in answers:
            boxes = w.wait_for_windows(wizard.process, "^" + BOX_TITLE + "$")
            self.assertEqual(len(boxes), 1)
            w.press(boxes[0], answer)
            # After Abort the next box may show before this one has gone.
            w.wait_until(lambda: boxes[0] not in wizard.windows("^" + BOX_TITLE + "$"), 10,
                         "the box goes")
        w.wait_until(lambda: not wizard.windows("^" + BOX_TITLE + "$"), 10,
                     "no box is left")

    def test_what_stands_at_the_script_path_is_replaced_and_never_run_or_written(self):
        planted = PlantedScript(self.markers)
        other = self.markers / "other.bat"
        script = w.registration_script()
        cases = (
            ("a planted script", lambda: script.write_bytes(planted.commands)),
            # Written through, a link would put the installer's commands into the file
            # that it names.
            ("a symbolic link to another file", lambda: script.symlink_to(other)),
            ("a hard link to another file", lambda: script.hardlink_to(other)),
        )
        for name, put in cases:
            with self.subTest(name):
                w.reset_machine()
                other.write_bytes(planted.commands)
                put()
                self.assertEqual(w.wine(w.INSTALLER, "-s", timeout=120), 0)
                self.assertFalse(script.is_symlink())
                self.assertEqual(script.read_bytes(), REGISTRATION_SCRIPT)
                self.assertEqual(other.read_bytes(), planted.commands,
                                 "the file that stood at the path, or that it named, changed")
                self.assertEqual(w.reg_values(), w.EXPECTED_VALUES)
                self.assertFalse(planted.ran())


if __name__ == "__main__":
    unittest.main()
