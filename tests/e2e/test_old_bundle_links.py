"""Links at the old bundle's path, inside the old bundle and above it, end to end under
Wine: what a link in the old bundle names is never entered, changed or deleted, and a
VST3 folder that is itself a link is installed through.

Wine cannot make a Windows symbolic link or junction (CreateSymbolicLinkW and mklink
report success and make nothing, FSCTL_SET_REPARSE_POINT is refused), so the links here
are links of the host's file system inside the prefix. Windows programs see such a link
as what it names, and when told to remove or move the link the system removes or moves
what it names instead. The installer cannot remove them as links, so it stops there,
names them and leaves them and what they name as they were."""

import os
import unittest

import winetest as w
from expected import BUNDLE_TREE, BUNDLE_WIN


def snapshot(folder):
    """Every entry below the folder, links not followed: its bytes for a file, "folder"
    for a folder, where it points for a link."""
    found = {}
    for path in sorted(folder.rglob("*")):
        key = str(path.relative_to(folder))
        if path.is_symlink():
            found[key] = "link to " + os.readlink(path)
        elif path.is_dir():
            found[key] = "folder"
        else:
            found[key] = path.read_bytes()
    return found


def old_bundle():
    """An old bundle with a module of its own, as an earlier install leaves it."""
    module_folder = w.BUNDLE / "Contents" / "x86_64-win"
    module_folder.mkdir(parents=True)
    (module_folder / "Velmora_1_2_DEMO.vst3").write_bytes(b"old module" * 1000)


def link_at_the_bundle_path(target):
    w.BUNDLE.symlink_to(target, target_is_directory=True)
    return w.BUNDLE


def folder_link_inside(target):
    old_bundle()
    link = w.BUNDLE / "Contents" / "Resources"
    link.symlink_to(target, target_is_directory=True)
    return link


def file_link_inside(target):
    old_bundle()
    link = w.BUNDLE / "readme.txt"
    link.symlink_to(target / "a.txt")
    return link


def hard_link_inside(target):
    """A second name of the target's file where the install writes its UI description:
    the install must make a new file there, not write through the old name."""
    old_bundle()
    link = w.UIDESC
    link.parent.mkdir(parents=True)
    os.link(target / "a.txt", link)
    return link


class OldBundleLinks(unittest.TestCase):
    def setUp(self):
        w.reset_machine()
        self.addCleanup(w.reset_machine)
        w.VST3.mkdir(parents=True, exist_ok=True)

    def new_target(self):
        """What the links name, made anew: a folder outside the bundle with a file in it
        and one in a subfolder."""
        target = w.new_folder(self, w.DRIVE_C / "named-by-a-link")
        (target / "a.txt").write_bytes(b"first file\r\n")
        (target / "sub").mkdir()
        (target / "sub" / "b.txt").write_bytes(b"second file, in a subfolder")
        return target

    def install(self):
        """A silent install that ends with 0 and reports nothing."""
        self.assertEqual(w.run_answering_reports(w.INSTALLER, "-s"), (0, []))

    def assert_installed(self, bundle=w.BUNDLE):
        self.assertFalse(bundle.is_symlink())
        self.assertEqual(w.tree(bundle), BUNDLE_TREE)
        self.assertEqual((bundle / "Contents" / "x86_64-win" / "Velmora_1_2_DEMO.vst3")
                         .read_bytes(), w.PAYLOAD_MODULE.read_bytes())
        self.assertEqual((bundle / "Contents" / "Resources" / "editor.uidesc").read_bytes(),
                         w.PAYLOAD_UIDESC.read_bytes())
        self.assertEqual(w.reg_values(), w.EXPECTED_VALUES)

    def test_what_a_link_in_the_old_bundle_names_stays_as_it_was(self):
        cases = (
            # name, makes the old state and returns the link, what the report names
            # beyond the bundle (None: the install completes)
            ("a link at the bundle's path to a folder", link_at_the_bundle_path,
             ["cannot remove: "]),
            ("a link inside the old bundle to a folder", folder_link_inside,
             ["cannot remove all", BUNDLE_WIN + r"\Contents\Resources"]),
            ("a link inside the old bundle to a file", file_link_inside,
             ["cannot remove all", BUNDLE_WIN + r"\readme.txt"]),
            ("a hard link inside the old bundle", hard_link_inside, None),
        )
        for name, make, report_parts in cases:
            with self.subTest(name):
                w.reset_machine()
                target = self.new_target()
                link = make(target)
                link_before = os.readlink(link) if link.is_symlink() else None
                target_before = snapshot(target)

                if report_parts is None:
                    self.install()
                    self.assertEqual(snapshot(target), target_before)
                    self.assert_installed()
                else:
                    code, report = w.run_expecting_report("-s")
                    self.assertEqual(snapshot(target), target_before)
                    self.assertEqual(os.readlink(link), link_before, "the link was changed")
                    self.assertEqual(code, 255)
                    report = report.replace("\r\n", " ").replace("\n", " ")
                    for part in ["filesystem_error", BUNDLE_WIN, *report_parts]:
                        self.assertIn(part, report)
                    self.assertIsNone(w.reg_values())

    def test_a_vst3_folder_that_is_a_link_is_installed_through(self):
        saved = w.VST3.with_name("VST3.saved")
        w.VST3.rename(saved)
        self.addCleanup(saved.rename, w.VST3)
        elsewhere = w.new_folder(self, w.DRIVE_C / "VST3 elsewhere")
        w.VST3.symlink_to(elsewhere, target_is_directory=True)
        self.addCleanup(w.VST3.unlink)

        # The second install replaces the bundle that the first one left behind the link.
        for run in ("first", "second"):
            with self.subTest(run):
                self.install()
                self.assertTrue(w.VST3.is_symlink())
                self.assertEqual(os.readlink(w.VST3), str(elsewhere))
                self.assert_installed(elsewhere / w.BUNDLE.name)


if __name__ == "__main__":
    unittest.main()
