"""The registration script runs with administrator rights from the user's temporary
folder, which every program of the user can write to: another program that races to
change it must never get a command of its own run, and an install either registers or
says that it failed."""

import unittest

import winetest as w
from expected import BUNDLE_TREE

INSTALLS_PER_RACE = 5


class ScriptRace(unittest.TestCase):
    def setUp(self):
        self.work = w.new_folder(self, w.user_temp() / "race")

    def race(self, mode):
        """Installs again and again while the racer, started before them, tries to change
        each script as soon as it holds the commands."""
        marker, counts, stop = (self.work / f"{name}-{mode}.txt"
                                for name in ("raced", "counts", "stop"))
        for path in (marker, counts, stop):
            path.unlink(missing_ok=True)
        racer = w.start(w.TOOLS / "script_racer.exe",
                        w.windows_path(w.registration_script()), mode, w.windows_path(marker),
                        w.windows_path(counts), w.windows_path(stop), 300)
        codes = []
        try:
            w.wait_until(counts.exists, 30, "the racer starts")
            for _ in range(INSTALLS_PER_RACE):
                w.reset_machine()
                code, reports = w.run_answering_reports(w.INSTALLER, "-s")
                codes.append(code)
                # Read at once: exit code 0 must mean that the values are already there.
                values = w.reg_values()
                if code == 0:
                    self.assertEqual(reports, [], f"run {len(codes)} ended with 0")
                    self.assertEqual(values, w.EXPECTED_VALUES, f"run {len(codes)}")
                    self.assertEqual(w.tree(w.BUNDLE), BUNDLE_TREE)
                else:
                    self.assertEqual(code, 255, f"run {len(codes)}")
                    self.assertEqual(len(reports), 1, f"run {len(codes)}")
                    self.assertIn("temp_tindrel_test.bat", reports[0])
                    if "script failed" in reports[0]:
                        # The script ran and its last command failed: the commands
                        # before it may have written their values, and only those.
                        self.assertNotEqual(values, w.EXPECTED_VALUES, reports[0])
                        for name, data in (values or {}).items():
                            self.assertEqual(data, w.EXPECTED_VALUES.get(name), reports[0])
                    else:
                        self.assertIsNone(values,
                                          f"run {len(codes)} failed but registered: {reports}")
                self.assertFalse(marker.exists(),
                                 f"the racer's command ran (exit codes so far {codes})")
            # The racer writes its final counts before it ends, so they are read only
            # once it has ended by itself.
            stop.touch()
            self.assertEqual(racer.wait(timeout=30), 0,
                             "the racer did not race until the installs had ended")
        finally:
            w.stop(racer)
        self.assertIn(0, codes, "no install completed while the racer raced")
        counted = {name: int(value) for name, value in
                   (line.split() for line in counts.read_text().splitlines())}
        # Every script left behind is changed after its install has ended, so only writes
        # refused while an install held the script show that the race met the hold.
        self.assertGreater(counted["refused"], 0,
                           f"the racer never met a held script: {counted}, exit codes {codes}")

    def test_a_racing_program_never_gets_its_command_run(self):
        # Appending needs a handle that writes; renaming the script away and putting
        # another in its place needs one that may delete.
        for mode in ("append", "replace"):
            with self.subTest(mode=mode):
                self.race(mode)


if __name__ == "__main__":
    unittest.main()
