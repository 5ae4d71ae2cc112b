"""What the end-to-end tests and the benchmark share about the Wine session that
tests/wine-session.sh has started (WINEPREFIX and DISPLAY set): where the installed
product lives in the prefix, starting Windows programs with their output in a log file,
this prefix's own processes, and the registry.

Every wine call's output goes to a file, never to a pipe that somebody reads: Wine's
helper processes inherit it and would keep the pipe open as long as they live."""

import os
import pathlib
import subprocess
import time

PREFIX = pathlib.Path(os.environ["WINEPREFIX"])
DRIVE_C = PREFIX / "drive_c"

VST3 = DRIVE_C / "Program Files" / "Common Files" / "VST3"
BUNDLE = VST3 / "Velmora_1_2_DEMO.vst3"
MODULE = BUNDLE / "Contents" / "x86_64-win" / "Velmora_1_2_DEMO.vst3"
UIDESC = BUNDLE / "Contents" / "Resources" / "editor.uidesc"
UNINSTALL_BAT = BUNDLE / "uninstall.bat"

KEY = r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Tindrel Velmora 1.2 DEMO"

# Windows' REG command, by its full path: a bare "reg" is looked up along the user's PATH
# and PATHEXT, which a test may point at a reg.bat of its own.
REG = r"C:\windows\system32\reg.exe"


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


def wait_until(predicate, timeout, what, step=0.05):
    """The predicate's first true result, asked until the time runs out; then fails,
    saying what never happened."""
    deadline = time.monotonic() + timeout
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() >= deadline:
            raise AssertionError(f"{what}: not within {timeout} s")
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


def reg_entries(key):
    """The values under the key as {name: (type, data)}, or None when the key is missing."""
    out = subprocess.run(["wine", REG, "query", key], capture_output=True,
                         stdin=subprocess.DEVNULL, timeout=60)
    if out.returncode != 0:
        return None
    entries = {}
    for line in out.stdout.decode("utf-8", "replace").splitlines():
        parts = line.strip().split("    ")
        if len(parts) == 3 and parts[1].startswith("REG_"):
            entries[parts[0]] = (parts[1], parts[2])
    return entries


def reg_values(key=KEY):
    """The values under the key as {name: data}, or None when the key is missing."""
    entries = reg_entries(key)
    return None if entries is None else {name: data for name, (_, data) in entries.items()}
