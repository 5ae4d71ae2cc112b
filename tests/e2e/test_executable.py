"""The shipped executable as a file: a static GUI program with our manifest in place of
the toolkit's, carrying its payload unchanged."""

import pathlib
import re
import subprocess
import tempfile
import unittest

import pe_imports
import winetest as w

TOOL_PREFIX = "x86_64-w64-mingw32-"
SUPPORTED_OS = [
    "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  # Vista
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  # 7
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  # 8
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  # 8.1
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  # 10
]
# Windows 10's known DLLs (the values under HKLM\SYSTEM\CurrentControlSet\Control\
# Session Manager\KnownDLLs): Windows maps them from the system folder only, never from
# the program's, so they alone may be imported the usual way, before the program runs.
KNOWN_DLLS = {
    "advapi32.dll", "clbcatq.dll", "combase.dll", "comdlg32.dll", "coml2.dll",
    "difxapi.dll", "gdi32.dll", "gdiplus.dll", "imagehlp.dll", "imm32.dll", "kernel32.dll",
    "msctf.dll", "msvcrt.dll", "normaliz.dll", "nsi.dll", "ole32.dll", "oleaut32.dll",
    "psapi.dll", "rpcrt4.dll", "sechost.dll", "setupapi.dll", "shcore.dll", "shell32.dll",
    "shlwapi.dll", "user32.dll", "wldap32.dll", "wow64.dll", "wow64cpu.dll",
    "wow64win.dll", "wowarmhw.dll", "ws2_32.dll", "xtajit.dll",
}
# Loaded on the first call into them, after the entry point has restricted the DLL
# search to the system folder.
DELAY_LOADED = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "ole32.dll",
    "oleaut32.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "uxtheme.dll",
    "version.dll",
}
INSTALLERS = (w.INSTALLER, w.SHIPPED_SIZES_INSTALLER)
SOURCE = pathlib.Path(__file__).resolve().parent.parent.parent


def tool(name, *args):
    return subprocess.run([TOOL_PREFIX + name, *map(str, args)], capture_output=True,
                          text=True, check=True).stdout


class Executable(unittest.TestCase):
    def test_is_a_gui_program(self):
        headers = tool("objdump", "-p", w.INSTALLER)
        self.assertRegex(headers, r"Subsystem\s+00000002\s+\(Windows GUI\)")

    def test_imports_known_dlls_only_and_delay_loads_the_others(self):
        for exe in INSTALLERS:
            with self.subTest(exe=exe.name):
                imports = pe_imports.static_imports(exe)
                self.assertIn("kernel32.dll", imports)
                self.assertEqual(set(imports) - KNOWN_DLLS, set(), "not known DLLs")
                self.assertEqual(pe_imports.delay_loaded(exe), DELAY_LOADED)

    def test_has_one_manifest_and_it_is_ours(self):
        resources = tool("windres", "-i", w.INSTALLER, "-O", "rc")
        manifests = re.findall(r"^\S+ 24 /\* RT_MANIFEST \*/\nBEGIN\n(.*?)^END", resources,
                               re.M | re.S)
        self.assertEqual(len(manifests), 1)
        manifest = manifests[0]
        self.assertIn('level=""asInvoker""', manifest)
        for os_id in SUPPORTED_OS:
            self.assertIn(os_id, manifest)
        # The toolkit's own manifest would bring in the themed common controls.
        self.assertNotIn("Microsoft.Windows.Common-Controls", manifest)

    def test_carries_the_payload_unchanged_module_first(self):
        for exe, module, uidesc in ((w.INSTALLER, w.PAYLOAD_MODULE, w.PAYLOAD_UIDESC),
                                    (w.SHIPPED_SIZES_INSTALLER, w.SHIPPED_MODULE,
                                     w.SHIPPED_UIDESC)):
            with self.subTest(exe=exe.name):
                image = exe.read_bytes()
                payload = module.read_bytes() + uidesc.read_bytes()
                self.assertEqual(image.count(payload), 1)

    def test_holds_no_folder_of_the_machine_that_built_it(self):
        for exe in INSTALLERS:
            image = exe.read_bytes()
            for root in (SOURCE, w.BUILD.resolve()):
                for encoding in ("utf-8", "utf-16-le"):
                    with self.subTest(exe=exe.name, root=str(root), encoding=encoding):
                        self.assertFalse(str(root).encode(encoding) in image,
                                         "the executable holds the folder's name")


class PayloadRule(unittest.TestCase):
    """The build keeps each payload length in 32 bits, so it refuses a 2 GiB file: a given
    file when the build is configured, a file that the build makes in the build step that
    checks it before the payload is assembled."""

    TOO_LARGE = "must be smaller than 2 GiB"

    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.folder = pathlib.Path(folder.name)

    def sparse_module(self, size):
        module = self.folder / "module.vst3"
        with open(module, "wb") as f:
            f.truncate(size)  # sparse: takes no room on disk
        return module

    def configure(self, module):
        """Runs the rule as configuring does, in script mode. Past the size check it writes
        the payload's assembly source into the folder; returns the run and that file."""
        rule = SOURCE / "tests" / "tools" / "payload_limit.cmake"
        out = subprocess.run(["cmake", "-DMODULE=" + str(module),
                              "-DUIDESC=" + str(w.PAYLOAD_UIDESC),
                              "-DOUT=" + str(self.folder), "-P", str(rule)],
                             capture_output=True, text=True)
        return out, self.folder / "limit_check.S"

    def build_step(self, module):
        return subprocess.run(["cmake", "-DPAYLOAD_FILE=" + str(module), "-P",
                               str(SOURCE / "payload" / "CheckPayloadFile.cmake")],
                              capture_output=True, text=True)

    def assertRefusedAsTooLarge(self, out):
        self.assertNotEqual(out.returncode, 0)
        self.assertIn(self.TOO_LARGE, out.stderr)
        self.assertIn("is 2147483648 bytes", out.stderr)

    def test_refuses_a_payload_of_2_gib(self):
        module = self.sparse_module(2 ** 31)
        with self.subTest("configure"):
            out, source = self.configure(module)
            self.assertRefusedAsTooLarge(out)
            self.assertFalse(source.exists(), "the rule went on past the size check")
        with self.subTest("build step"):
            self.assertRefusedAsTooLarge(self.build_step(module))

    def test_accepts_a_payload_just_below_2_gib(self):
        module = self.sparse_module(2 ** 31 - 1)
        with self.subTest("configure"):
            out, source = self.configure(module)
            self.assertNotIn(self.TOO_LARGE, out.stderr)
            self.assertTrue(source.exists(), "the rule stopped before its next step:\n"
                            + out.stderr)
            self.assertIn('.incbin "%s"' % module, source.read_text())
        with self.subTest("build step"):
            out = self.build_step(module)
            self.assertEqual(out.returncode, 0, out.stderr)


if __name__ == "__main__":
    unittest.main()
