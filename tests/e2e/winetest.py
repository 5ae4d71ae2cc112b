"""Helpers for the end-to-end tests: they run the shipped executable under Wine, in the
private prefix and on the private display that tests/run sets up, and look at the real
files, the real registry and the real windows."""

import os
import pathlib
import shutil
import subprocess
import time

from expected import EXPECTED_VALUES  # the tests compare the registry with it

BUILD = pathlib.Path(os.environ["VELMORA_BUILD"])
PREFIX = pathlib.Path(os.environ["WINEPREFIX"])
DRIVE_C = PREFIX / "drive_c"

INSTALLER = BUILD / "Velmora_1_2_DEMO_Setup.exe"
SHIPPED_SIZES_INSTALLER = BUILD / "tests" / "Velmora_Setup_ShippedSizes.exe"
PAYLOAD_MODULE = pathlib.Path(os.environ["VELMORA_PAYLOAD_MODULE"])
PAYLOAD_UIDESC = pathlib.Path(os.environ["VELMORA_PAYLOAD_UIDESC"])
SHIPPED_MODULE = pathlib.Path(os.environ["VELMORA_SHIPPED_MODULE"])
SHIPPED_UIDESC = pathlib.Path(os.environ["VELMORA_SHIPPED_UIDESC"])

# The toolkit names the program after its executable: first letter upper, rest lower.
DISPLAY_NAME = "Velmora_1_2_demo_setup"

VST3 = DRIVE_C / "Program Files" / "Common Files" / "VST3"
BUNDLE = VST3 / "Velmora_1_2_DEMO.vst3"
MODULE = BUNDLE / "Contents" / "x86_64-win" / "Velmora_1_2_DEMO.vst3"
UIDESC = BUNDLE / "Contents" / "Resources" / "editor.uidesc"
UNINSTALL_BAT = BUNDLE / "uninstall.bat"

KEY = r"HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Tindrel Velmora 1.2 DEMO"

LOGS = BUILD / "e2e-logs"


def user_temp():
    """The user's temporary folder as Wine reports it: C:\\users\\<user>\\Temp."""
    users = DRIVE_C / "users"
    for entry in sorted(users.iterdir()):
        if entry.name != "Public" and (entry / "Temp").is_dir():
            return entry / "Temp"
    raise RuntimeError("no user temporary folder in " + str(users))


def registration_script():
    return user_temp() / "temp_tindrel_test.bat"


def _log(name):
    LOGS.mkdir(parents=True, exist_ok=True)
    return open(LOGS / name, "ab")


def wine(*args, timeout=60):
    """Runs a Windows program to its end; returns its exit code (255 for -1)."""
    with _log("wine.log") as log:
        return subprocess.run(["wine", *map(str, args)], stdout=log, stderr=log,
                              stdin=subprocess.DEVNULL, timeout=timeout).returncode


def start(*args):
    """Starts a Windows program without waiting for it."""
    with _log("wine.log") as log:
        return subprocess.Popen(["wine", *map(str, args)], stdout=log, stderr=log,
                                stdin=subprocess.DEVNULL)


def run_answering_reports(*args, timeout=120):
    """Runs a Windows program to its end, answering every box titled with the display
    name (the report of a failed silent install) with Return. Returns the exit code and
    how many such boxes showed."""
    process = start(*args)
    answered = set()
    deadline = time.monotonic() + timeout
    try:
        while process.poll() is None:
            if time.monotonic() > deadline:
                raise AssertionError(f"{args} did not end within {timeout} s")
            out = xdotool("search", "--onlyvisible", "--pid", process.pid,
                          "--name", "^" + DISPLAY_NAME + "$")
            for box in out.stdout.split():
                press(box, "Return")
                answered.add(box)
            time.sleep(0.1)
        return process.returncode, len(answered)
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def reg_entries(key):
    """The values under the key as {name: (type, data)}, or None when the key is missing."""
    out = subprocess.run(["wine", "reg", "query", key], capture_output=True,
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


def wait_until(predicate, timeout=30, step=0.1):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = predicate()
        if result:
            return result
        time.sleep(step)
    return predicate()


def wait_for_registration(timeout=30):
    """Waits until all five values are there; returns them (or what is there)."""
    wait_until(lambda: (reg_values() or {}).keys() >= EXPECTED_VALUES.keys(), timeout, 0.3)
    wait_for_command_scripts()
    return reg_values()


def command_scripts_running():
    out = subprocess.run(["pgrep", "-f", r"cmd\.exe"], capture_output=True)
    return out.returncode == 0


def wait_for_command_scripts(timeout=30):
    """Waits until no command script runs: Wine's cmd.exe keeps a running script open."""
    wait_until(lambda: not command_scripts_running(), timeout)


def reset_machine_registry():
    """No uninstall key, once no registration runs any more."""
    wait_for_command_scripts()
    subprocess.run(["wine", "reg", "delete", KEY, "/f"], capture_output=True,
                   stdin=subprocess.DEVNULL, timeout=60)


def reset_machine():
    """No bundle, no uninstall key, no registration script: as before any install."""
    reset_machine_registry()
    if BUNDLE.is_symlink() or BUNDLE.is_file():
        BUNDLE.unlink()
    elif BUNDLE.exists():
        shutil.rmtree(BUNDLE)
    script = registration_script()
    if script.exists() or script.is_symlink():
        if script.is_dir() and not script.is_symlink():
            shutil.rmtree(script)
        else:
            script.unlink()


def tree(folder):
    """Every file and folder below the folder, as relative paths."""
    return sorted(str(p.relative_to(folder)) for p in folder.rglob("*"))


# Windows on the private display.

def xdotool(*args, timeout=10):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                          timeout=timeout)


def find_windows(name_regex, timeout=20):
    """X windows whose title matches, once at least one shows."""
    def search():
        out = xdotool("search", "--onlyvisible", "--name", name_regex)
        return [w for w in out.stdout.split() if w]
    return wait_until(search, timeout, 0.2) or []


def window_title(window):
    return xdotool("getwindowname", window).stdout.strip()


def press(window, key):
    xdotool("key", "--window", window, key)


def click(window, x, y):
    """Clicks at (x, y) of the window's client area (no window manager: the X window is
    the client area)."""
    xdotool("mousemove", "--window", window, x, y, "click", "1")


def screenshot(path, window="root"):
    path = pathlib.Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    subprocess.run(["import", "-window", str(window), "-depth", "8", str(path)],
                   capture_output=True, timeout=30, check=True)
    return path
