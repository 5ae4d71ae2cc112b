"""What the end-to-end tests and the benchmark share about the Wine session that
tests/wine-session.sh has started (WINEPREFIX and DISPLAY set): where the installed
product lives in the prefix, starting Windows programs with their output in a log file,
waiting, this prefix's own processes, the registry, and the machine's reset to its state
before any install.

Every wine call's output goes to a file, never to a pipe that somebody reads: Wine's
helper processes inherit it and would keep the pipe open as long as they live."""

import os
import pathlib
import shutil
import subprocess
import time

from expected import UNINSTALL_ENTRY, UNINSTALL_PARENT_KEY

PREFIX = pathlib.Path(os.environ["WINEPREFIX"])
DRIVE_C = PREFIX / "drive_c"

VST3 = DRIVE_C / "Program Files" / "Common Files" / "VST3"
BUNDLE = VST3 / "Velmora_1_2_DEMO.vst3"
MODULE = BUNDLE / "Contents" / "x86_64-win" / "Velmora_1_2_DEMO.vst3"
UIDESC = BUNDLE / "Contents" / "Resources" / "editor.uidesc"
UNINSTALL_BAT = BUNDLE / "uninstall.bat"

KEY = "HKLM\\" + UNINSTALL_PARENT_KEY + "\\" + UNINSTALL_ENTRY


def windows_path(path):
    """The name by which a Windows program finds the file: C: for the prefix's own
    drive, Z: (Wine's view of the Linux root) for anything else."""
    path = pathlib.Path(os.path.abspath(path))
    if path.is_relative_to(DRIVE_C):
        return "C:\\" + str(path.relative_to(DRIVE_C)).replace("/", "\\")
    return "Z:" + str(path).replace("/", "\\")


def user_temp():
    """The user's temporary folder as Wine reports it: C:\\users\\<user>\\Temp."""
    users = DRIVE_C / "users"
    for entry in sorted(users.iterdir()):
        if entry.name != "Public" and (entry / "Temp").is_dir():
            return entry / "Temp"
    raise RuntimeError("no user temporary folder in " + str(users))


def registration_script():
    return user_temp() / "temp_tindrel_test.bat"


def start(args, log, env=None, cwd=None):
    """Starts a Windows program without waiting for it; its output goes to the log."""
    with open(log, "ab") as out:
        return subprocess.Popen(["wine", *map(str, args)], stdout=out, stderr=out,
                                stdin=subprocess.DEVNULL, env=env, cwd=cwd)


def stop(process):
    """Ends a program that start() started, if it still runs, and reaps it."""
    if process.poll() is None:
        process.kill()
    process.wait(timeout=30)


def run(args, log, timeout=60, cwd=None):
    """Runs a Windows program to its end; returns its exit code (255 for -1)."""
    process = start(args, log, cwd=cwd)
    try:
        return process.wait(timeout=timeout)
    finally:
        stop(process)


class NotWithin(AssertionError):
    """What was waited for did not happen in time."""


def wait_until(predicate, timeout, what, step=0.05):
    """The predicate's first true result, asked until the time runs out; then fails
    with NotWithin, saying what never happened."""
    deadline = time.monotonic() + timeout
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() >= deadline:
            raise NotWithin(f"{what}: not within {timeout} s")
        time.sleep(step)


def processes(image=None, prefix=PREFIX):
    """Pids of the Wine processes (loader, preloader, server) of this prefix alone; with
    an image name such as "cmd.exe", only those whose command line names it."""
    wanted = b"WINEPREFIX=" + os.fsencode(prefix)
    pids = set()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            exe = os.path.basename(os.readlink(f"/proc/{entry}/exe"))
            if not exe.startswith("wine"):
                continue
            with open(f"/proc/{entry}/environ", "rb") as f:
                if wanted not in f.read().split(b"\0"):
                    continue
            if image is not None:
                with open(f"/proc/{entry}/cmdline", "rb") as f:
                    if os.fsencode(image).lower() not in f.read().lower():
                        continue
            pids.add(int(entry))
        except OSError:
            continue
    return pids


# What Wine's reg says, alone, when the key it was given does not exist; it ends with 1
# then, as it does on every other failure.
KEY_NOT_FOUND = "reg: Unable to find the specified registry key"
DONE = "reg: The operation completed successfully"


# By its full path: a bare "reg" goes through Wine's start.exe and the shell's search,
# which is slower, once failed here to start it ("ShellExecuteEx failed: Internal
# error"), and follows the user's PATH and PATHEXT, which a test may point at a reg.bat
# of its own.
REG_EXE = r"C:\windows\system32\reg.exe"


def reg(*args):
    """Runs Wine's reg command with English messages; returns its run, output as text."""
    return subprocess.run(["wine", REG_EXE, *args], capture_output=True, text=True,
                          encoding="utf-8", errors="replace", stdin=subprocess.DEVNULL,
                          env=dict(os.environ, LC_ALL="C.UTF-8"), timeout=60)


def reg_entries(key):
    """The values under the key as {name: (type, data)}, or None when the key is missing.
    Any other failure of the query raises, so that it never passes for a missing key."""
    out = reg("query", key)
    if out.returncode != 0:
        if out.returncode == 1 and out.stdout.strip() == KEY_NOT_FOUND:
            return None
        raise RuntimeError(f"reg query {key!r} failed with {out.returncode}: "
                           f"{(out.stdout + out.stderr).strip()!r}")
    entries = {}
    for line in out.stdout.splitlines():
        parts = line.strip().split("    ")
        if len(parts) == 3 and parts[1].startswith("REG_"):
            entries[parts[0]] = (parts[1], parts[2])
    return entries


def reg_values(key=KEY):
    """The values under the key as {name: data}, or None when the key is missing."""
    entries = reg_entries(key)
    return None if entries is None else {name: data for name, (_, data) in entries.items()}


def reset_machine_registry():
    """No uninstall key; fails when the key is still there afterwards. A delete that
    gives neither of reg's own answers (once here, right after other tests: exit code 1
    and no output at all, the key left) is made once more before that check."""
    out = reg("delete", KEY, "/f")
    if out.stdout.strip() not in (DONE, KEY_NOT_FOUND):
        out = reg("delete", KEY, "/f")
    left = reg_entries(KEY)
    if left is not None:
        raise RuntimeError(f"the uninstall key is still there, holding {left}, after reg "
                           f"delete ({out.returncode}: {(out.stdout + out.stderr).strip()!r})")


def remove(path):
    """Removes whatever stands at the path: a link or a file by itself, a folder with
    everything in it; fails when something is still there afterwards."""
    if path.is_symlink() or path.is_file():
        path.unlink()
    elif path.exists():
        shutil.rmtree(path)
    if path.exists() or path.is_symlink():
        raise RuntimeError(f"{path} is still there after its removal")


def reset_machine():
    """No bundle, no uninstall key, no registration script: as before any install."""
    reset_machine_registry()
    remove(BUNDLE)
    remove(registration_script())
