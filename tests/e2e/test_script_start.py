"""How the installer starts its registration script, which runs with administrator
rights: the system's command interpreter itself, from the system folder, with switches
and a quoted path that no file or setting of the user, and no character of the
temporary folder's name, can turn into another command."""

import contextlib
import shutil
import unittest

import winetest as w
from expected import BUNDLE_TREE, REGISTRATION_SCRIPT
from winetest import RIGHT_BUTTON, Wizard

SYSTEM_FOLDER_WIN = r"C:\windows\system32"
# Our stand-in for the interpreter writes how it was started beside itself.
RECORD = w.SYSTEM_FOLDER / "cmd.exe.start.txt"
DLL_OVERRIDES = r"HKCU\Software\Wine\DllOverrides"
SCRIPT_NAME = "temp_tindrel_test.bat"
# The interpreter's whole environment, as the installer makes it; Wine adds variables of
# its own, named WINE..., to every process it starts.
INTERPRETER_ENVIRONMENT = {
    "ComSpec": SYSTEM_FOLDER_WIN + r"\cmd.exe",
    "PATH": SYSTEM_FOLDER_WIN,
    "PATHEXT": ".COM;.EXE;.BAT;.CMD",
    "SystemDrive": "C:",
    "SystemRoot": r"C:\windows",
    "windir": r"C:\windows",
}


@contextlib.contextmanager
def interpreter_replaced_by_recorder():
    """Puts our recording program in place of the prefix's cmd.exe, and the original
    back afterwards. Wine starts a program of that name from the system folder only when
    the name is forced native; otherwise it runs its own."""
    RECORD.unlink(missing_ok=True)
    try:
        with w.system_file_missing("cmd.exe"):
            shutil.copy(w.TOOLS / "record_start.exe", w.SYSTEM_FOLDER / "cmd.exe")
            w.set_value(DLL_OVERRIDES, "cmd.exe", ("REG_SZ", "native"))
            with w.undoing(lambda: w.set_value(DLL_OVERRIDES, "cmd.exe", None)):
                yield
    finally:
        RECORD.unlink(missing_ok=True)


def recorded_start():
    """What the stand-in recorded: its command line, show command, current folder,
    whether it had a console window, and its environment as {name: value}."""
    command_line, show, folder, console, *variables = \
        RECORD.read_text(encoding="utf-8").split("\n")
    # A name may start with "=" (the current folder of a drive).
    environment = dict((v[:v.index("=", 1)], v[v.index("=", 1) + 1:]) for v in variables)
    return command_line, show, folder, console, environment


class ScriptStart(unittest.TestCase):
    def setUp(self):
        w.reset_machine()

    def assert_installed(self):
        self.assertEqual(w.reg_values(), w.EXPECTED_VALUES)
        self.assertEqual(w.tree(w.BUNDLE), BUNDLE_TREE)

    def test_interpreter_is_started_from_the_system_folder_on_the_scripts_own_path(self):
        real = w.new_folder(self, w.user_temp() / "real temp")
        link = w.user_temp() / "linked temp"
        link.symlink_to(real)
        self.addCleanup(link.unlink)
        cases = (
            # temporary folder given, the folder in which the held script really is
            (None, w.windows_path(w.user_temp())),
            (w.windows_path(link), w.windows_path(real)),
        )
        with interpreter_replaced_by_recorder():
            for temp, held_in in cases:
                with self.subTest(temp=temp), contextlib.ExitStack() as stack:
                    w.reset_machine()
                    RECORD.unlink(missing_ok=True)
                    if temp is not None:
                        stack.enter_context(w.temporary_folder(temp))
                    # The stand-in registers nothing and ends with 0.
                    self.assertEqual(w.wine(w.INSTALLER, "-s", timeout=120), 0)
                    command_line, show, current_folder, console, environment = \
                        recorded_start()
                    self.assertEqual(
                        command_line,
                        f'"{SYSTEM_FOLDER_WIN}\\cmd.exe" /D /V:OFF /S /C '
                        f'""{held_in}\\{SCRIPT_NAME}""')
                    self.assertEqual(show, "0")  # SW_HIDE
                    self.assertEqual(current_folder, SYSTEM_FOLDER_WIN)
                    self.assertEqual(console, "no console")
                    self.assertEqual({name: value for name, value in environment.items()
                                      if not name.startswith("WINE")},
                                     INTERPRETER_ENVIRONMENT)

    def test_percent_sign_in_the_temporary_folder_starts_nothing(self):
        with interpreter_replaced_by_recorder():
            for name in ("100%", "%PATH%"):
                with self.subTest(name=name):
                    w.reset_machine()
                    temp = w.new_folder(self, w.user_temp() / name)
                    with w.temporary_folder(w.windows_path(temp)):
                        code, report = w.run_expecting_report("-s")
                    self.assertEqual(code, 255)
                    report = report.replace("\r\n", " ").replace("\n", " ")
                    self.assertIn("holding %", report)
                    self.assertIn(w.windows_path(temp) + "\\" + SCRIPT_NAME, report)
                    self.assertFalse(RECORD.exists(), "the interpreter was started")
                    self.assertEqual(w.tree(w.BUNDLE), BUNDLE_TREE)
                    self.assertIsNone(w.reg_values())

    def test_temporary_folders_named_outside_ascii_or_with_command_characters_register(self):
        for name in ("Temp \u00dcml\u00e4ut \u65e5\u672c \u0436",
                     "Tom & Jerry (x) c^d h@i j!k!"):
            with self.subTest(name=name):
                w.reset_machine()
                temp = w.new_folder(self, w.user_temp() / name)
                with w.temporary_folder(w.windows_path(temp)):
                    self.assertEqual(w.wine(w.INSTALLER, "-s", timeout=120), 0)
                self.assertEqual((temp / SCRIPT_NAME).read_bytes(), REGISTRATION_SCRIPT)
                self.assert_installed()

    def test_a_reg_bat_of_the_users_never_runs(self):
        """Where the interpreter would look for REG, a reg.bat of the user's: in the folder
        that the installer is started from (a download folder, say), or in a folder of
        the user's own PATH with a PATHEXT without .EXE, as any program of the user can
        set them (the search then goes past the system folder's reg.exe)."""
        folder = w.new_folder(self, w.DRIVE_C / "userbin")
        marker = w.user_temp() / "reg-bat-ran.txt"
        marker.unlink(missing_ok=True)
        self.addCleanup(marker.unlink, missing_ok=True)
        (folder / "reg.bat").write_bytes(
            b'@echo ran> "' + w.windows_path(marker).encode() + b'"\r\n')
        on_path = w.windows_path(folder)
        cases = (
            # where, the installer's current folder, the user's variables
            ("beside the installer", folder, {}),
            ("on the user's PATH, PATHEXT .BAT", None, {"PATHEXT": ".BAT", "PATH": on_path}),
            ("on the user's PATH, PATHEXT .CMD;.BAT", None,
             {"PATHEXT": ".CMD;.BAT", "PATH": on_path}),
        )
        for name, cwd, variables in cases:
            with self.subTest(name), w.user_environment(variables):
                # The plant works: an interpreter started with the user's environment
                # from that folder runs it for REG.
                w.wine(SYSTEM_FOLDER_WIN + r"\cmd.exe", "/c", "reg", "query", "HKCU", cwd=cwd)
                self.assertTrue(marker.exists(), "reg.bat did not run even for the user")
                marker.unlink()

                w.reset_machine()
                self.assertEqual(w.wine(w.INSTALLER, "-s", timeout=120, cwd=cwd), 0)
                self.assertFalse(marker.exists(), "reg.bat ran in the silent install")
                self.assert_installed()

                w.reset_machine()
                with Wizard(self, cwd=cwd) as wizard:
                    wizard.to_finish_page()
                    wizard.click(RIGHT_BUTTON)  # Close
                    self.assertEqual(wizard.wait_exit(), 0)
                self.assertFalse(marker.exists(), "reg.bat ran in the wizard")
                self.assert_installed()


if __name__ == "__main__":
    unittest.main()
