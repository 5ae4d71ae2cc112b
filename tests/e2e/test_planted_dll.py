"""DLLs that somebody placed beside the installer, as in a download folder that other
programs can write to, named like the DLLs the installer loads. Each name is forced
native-first (WINEDLLOVERRIDES "<name>=n,b"), which makes Wine take the DLL from the
program's folder before its own, as Windows does for every DLL that is not one of its
known DLLs. None of them may run: not in a silent install, not in the wizard, through
Install to the link button of its closing page.

The planted DLL (tests/tools/planted_dll.c) writes "<its name>.ran" beside itself when
a process loads it."""

import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import unittest

import winesession
import winetest as w
from expected import BUNDLE_TREE

PLANTED_DLL = w.TOOLS / "planted_dll.dll"
LOAD_DLL = w.TOOLS / "load_dll.exe"

# Every DLL that the installer's process loads under Wine, silent or in the wizard from
# its first page through Install to the link button (seen with WINEDEBUG=+loaddll), and
# comdlg32, which it delay-loads for the file dialog; but for those that Wine itself
# loads beside the program first (below). The link brings in COM's: ieframe, which COM
# tries first for the shell's list of windows, with the DLLs it imports (mpr, urlmon,
# wininet, ws2_32), and actxprxy, which carries the calls to the desktop's process.
PLANTED = [
    "actxprxy.dll", "advapi32.dll", "combase.dll", "comctl32.dll", "comdlg32.dll",
    "gdi32.dll", "ieframe.dll", "imm32.dll", "mpr.dll", "msftedit.dll", "ole32.dll",
    "oleaut32.dll", "riched20.dll", "rpcrt4.dll", "sechost.dll", "shcore.dll",
    "shell32.dll", "shlwapi.dll", "ucrtbase.dll", "urlmon.dll", "user32.dll",
    "usp10.dll", "uxtheme.dll", "version.dll", "win32u.dll", "winex11.drv",
    "wininet.dll", "ws2_32.dll", "zlib1.dll",
]
# Loaded before the program's first instruction, where nothing of ours can restrict the
# search yet: the two DLLs the executable imports, and the one Wine's kernel32 imports.
# Windows maps all three from its known DLLs, never from the program's folder.
LOADED_BEFORE_ENTRY = {"kernel32.dll", "kernelbase.dll", "msvcrt.dll"}
# Wine's uxtheme delay-loads msimg32 when it draws, and Wine resolves its own DLLs'
# delay imports with the program's folder first, whatever the program restricted: a
# planted msimg32.dll runs in the wizard's process.
LOADED_BY_WINE_FROM_THE_PROGRAM_FOLDER = {"msimg32.dll"}
NOT_PLANTED = LOADED_BEFORE_ENTRY | LOADED_BY_WINE_FROM_THE_PROGRAM_FOLDER

LOADED = re.compile(r'^([0-9a-f]+):[0-9a-f]+:trace:loaddll:\w+ Loaded L"(.*)" at ')


def override_name(dll):
    return dll[:-len(".dll")] if dll.endswith(".dll") else dll


class PlantedDlls(unittest.TestCase):
    maxDiff = None  # a failure names every planted DLL that ran, and in which program

    def setUp(self):
        w.reset_machine()
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="Downloads-", dir=w.DRIVE_C))
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.installer = self.folder / w.INSTALLER.name
        shutil.copy(w.INSTALLER, self.installer)
        for dll in PLANTED:
            shutil.copy(PLANTED_DLL, self.folder / dll)
        overrides = ",".join(override_name(dll) for dll in PLANTED) + "=n,b"
        self.env = dict(os.environ, WINEDEBUG="+pid,+loaddll",
                        WINEDLLOVERRIDES=os.environ["WINEDLLOVERRIDES"] + ";" + overrides)
        self.trace = w.LOGS / ("planted-dll-" + self.id().rsplit(".", 1)[-1] + ".log")
        self.trace.parent.mkdir(parents=True, exist_ok=True)
        self.trace.unlink(missing_ok=True)
        self.addCleanup(w.reset_machine)

    def start(self, program, *args):
        process = winesession.start([program, *args], self.trace, self.env)
        self.addCleanup(winesession.stop, process)
        return process

    @staticmethod
    def exit_code(process, timeout):
        """The process's exit code, or None when it is still running after the timeout."""
        try:
            return process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def ran(self):
        """{planted name: the programs that loaded it}. The marker is named as the
        loader named the DLL, so its case varies."""
        return {marker.name[:-len(".ran")].lower():
                marker.read_text(errors="replace").split("\n")[:-1]
                for marker in self.folder.glob("*.ran")}

    def loaded_by_installer(self):
        """The names of the DLLs that the installer's process loaded, from Wine's trace."""
        loads = [LOADED.match(line) for line in
                 self.trace.read_text(errors="replace").splitlines()]
        loads = [(m.group(1), m.group(2).rsplit("\\", 1)[-1].lower()) for m in loads if m]
        installer_pids = {pid for pid, name in loads if name == self.installer.name.lower()}
        self.assertEqual(len(installer_pids), 1, "no single installer process in the trace")
        return {name for pid, name in loads
                if pid in installer_pids and name != self.installer.name.lower()}

    def assert_none_ran(self):
        self.assertEqual(self.ran(), {}, "a planted DLL ran")

    def assert_all_were_planted(self):
        self.assertEqual(self.loaded_by_installer() - set(PLANTED) - NOT_PLANTED, set(),
                         "the installer loads a DLL that this test does not plant")

    def test_each_planted_dll_runs_in_a_program_that_keeps_the_usual_search(self):
        loader = self.folder / LOAD_DLL.name
        shutil.copy(LOAD_DLL, loader)
        for dll in PLANTED:
            with self.subTest(dll=dll):
                self.assertNotIn(dll, self.ran())
                self.assertEqual(self.exit_code(self.start(loader, dll), 60), 0)
                self.assertIn(dll, self.ran())

    def test_silent_install_runs_none_of_them_and_still_installs(self):
        exit_code = self.exit_code(self.start(self.installer, "-s"), 120)
        self.assert_none_ran()
        self.assertEqual(exit_code, 0)
        self.assertEqual(w.tree(w.BUNDLE), BUNDLE_TREE)
        self.assertEqual(w.reg_values(), w.EXPECTED_VALUES)
        self.assert_all_were_planted()

    def test_wizard_runs_none_of_them_through_install_and_the_link(self):
        process = self.start(self.installer)
        wizard = w.Wizard(self, process=process)
        self.assert_none_ran()

        wizard.to_finish_page()
        self.assertEqual(w.reg_values(), w.EXPECTED_VALUES)
        wizard.click(w.LINK_BUTTON)
        # No browser need start here; when none does, the error window shows, and is
        # answered.
        self.assertLessEqual(set(wizard.other_windows()), {w.ERROR_TITLE},
                             "a window other than the error window showed")
        w.wait_until(lambda: wizard.windows(".") == [wizard.window], 10,
                     "the wizard's window alone shows")

        wizard.click(w.RIGHT_BUTTON)  # Close
        self.assertEqual(self.exit_code(process, 30), 0)
        self.assert_none_ran()
        self.assert_all_were_planted()


if __name__ == "__main__":
    unittest.main()
