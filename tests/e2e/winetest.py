"""Helpers for the end-to-end tests: they run the shipped executable under Wine, in the
private prefix and on the private display that tests/run sets up, and look at the real
files, the real registry and the real windows."""

import collections
import contextlib
import os
import pathlib
import re
import shutil
import subprocess
import time

import winesession
from expected import EXPECTED_VALUES  # noqa: F401 (the tests compare the registry with it)
from winesession import (BUNDLE, DRIVE_C, KEY, MODULE, UIDESC, UNINSTALL_BAT,  # noqa: F401
                         VST3, reg_entries, reg_values, registration_script, remove,
                         reset_machine_registry, stop, user_temp, wait_until, windows_path)

BUILD = pathlib.Path(os.environ["VELMORA_BUILD"])
TOOLS = BUILD / "tests"

INSTALLER = BUILD / "Velmora_1_2_DEMO_Setup.exe"
SHIPPED_SIZES_INSTALLER = TOOLS / "Velmora_Setup_ShippedSizes.exe"
PAYLOAD_MODULE = pathlib.Path(os.environ["VELMORA_PAYLOAD_MODULE"])
PAYLOAD_UIDESC = pathlib.Path(os.environ["VELMORA_PAYLOAD_UIDESC"])
SHIPPED_MODULE = pathlib.Path(os.environ["VELMORA_SHIPPED_MODULE"])
SHIPPED_UIDESC = pathlib.Path(os.environ["VELMORA_SHIPPED_UIDESC"])

# The toolkit names the program after its executable: first letter upper, rest lower.
DISPLAY_NAME = "Velmora_1_2_demo_setup"
# The toolkit's window for logged errors.
ERROR_TITLE = DISPLAY_NAME + " Error"
WIZARD_TITLE = "Tindrel Velmora 1.2 DEMO Installation Wizard"

LOGS = BUILD / "e2e-logs"
LOG = LOGS / "wine.log"
LOGS.mkdir(parents=True, exist_ok=True)


def wine(*args, timeout=60, cwd=None):
    """Runs a Windows program to its end; returns its exit code (255 for -1)."""
    return winesession.run(args, LOG, timeout, cwd=cwd)


def start(*args, cwd=None):
    """Starts a Windows program without waiting for it, from the Linux folder cwd
    (Wine's current folder for the program) when one is given."""
    return winesession.start(args, LOG, cwd=cwd)


SYSTEM_FOLDER = DRIVE_C / "windows" / "system32"
DLL_OVERRIDES_KEY = r"HKCU\Software\Wine\DllOverrides"
ENVIRONMENT_KEY = r"HKCU\Environment"
# Every program of Wine's own in the prefix carries this mark in its DOS header.
WINE_BUILTIN_MARK = b"Wine builtin DLL"


def leftovers():
    """What a test ended in the middle (by CTest's time-out) can have left in the prefix
    instead of putting it back, each said in words."""
    found = []
    for name in ("reg.exe", "cmd.exe"):
        path, moved = SYSTEM_FOLDER / name, SYSTEM_FOLDER / (name + ".moved")
        if moved.exists():
            found.append(f"{moved}: {name} was taken out and not put back")
        if not path.is_file():
            found.append(f"{path} is missing")
        elif WINE_BUILTIN_MARK not in path.read_bytes()[:0x80]:
            found.append(f"{path} is not Wine's own program (a stand-in was put there)")
    # The registry can be read only while reg.exe is there; its absence is said above.
    reg_usable = (SYSTEM_FOLDER / "reg.exe").is_file()
    if reg_usable:
        if "cmd.exe" in (reg_entries(DLL_OVERRIDES_KEY) or {}):
            found.append(f"{DLL_OVERRIDES_KEY} still forces cmd.exe native")
        # A new prefix's user environment holds the temporary folder alone.
        temp = windows_path(user_temp())
        for name, (_, value) in (reg_entries(ENVIRONMENT_KEY) or {}).items():
            if name not in ("TEMP", "TMP") or value != temp:
                found.append(f"{ENVIRONMENT_KEY} still sets {name} to {value}")
    if os.path.ismount(VST3):
        found.append(f"a file system is still mounted on {VST3}")
    return found


_leftovers_checked = False


def reset_machine():
    """No bundle, no uninstall key, no registration script: as before any install. The
    first call of a test run's process also fails when an earlier process left its
    changes to the prefix behind, saying what it left."""
    global _leftovers_checked
    if not _leftovers_checked:
        found = leftovers()
        if found:
            raise AssertionError("left in the Wine prefix by an earlier test that was "
                                 "ended in the middle: " + "; ".join(found))
        _leftovers_checked = True
    winesession.reset_machine()


def set_value(key, name, entry):
    """Sets a registry value to (type, data) or, for None, deletes it; fails when reg
    does."""
    if entry is None:
        args = ("delete", key, "/v", name, "/f")
    else:
        kind, value = entry
        args = ("add", key, "/v", name, "/t", kind, "/d", value, "/f")
    out = winesession.reg(*args)
    if out.returncode != 0:
        raise RuntimeError(f"reg {' '.join(args)} failed with {out.returncode}: "
                           f"{(out.stdout + out.stderr).strip()!r}")


def set_environment_value(name, entry):
    """Sets or, for None, deletes a value of the user's environment in the registry."""
    set_value(ENVIRONMENT_KEY, name, entry)


@contextlib.contextmanager
def user_environment(values):
    """Sets these variables of the user's environment (HKCU\\Environment, from which
    Wine's processes take them) for the block, and puts back exactly what was there, an
    absent value included."""
    saved = reg_entries(ENVIRONMENT_KEY)
    if saved is None:
        raise AssertionError("cannot read " + ENVIRONMENT_KEY + ", so it could not be put back")

    def put_back():
        for name in values:
            set_environment_value(name, saved.get(name))

    with undoing(put_back):
        for name, value in values.items():
            set_environment_value(name, ("REG_SZ", value))
        yield


def temporary_folder(folder):
    """Points the user's temporary folder (TEMP and TMP) elsewhere for the block."""
    return user_environment({"TEMP": folder, "TMP": folder})


@contextlib.contextmanager
def undoing(undo):
    """Runs the block, then undo(), which raises when it cannot undo. When the block
    failed, that failure is the one reported: an undo that fails as well is added to it
    as a note instead of replacing it."""
    try:
        yield
    except BaseException as failure:
        try:
            undo()
        except Exception as error:
            failure.add_note(f"and then the undo failed too: {error!r}")
        raise
    undo()


@contextlib.contextmanager
def system_file_missing(name):
    """Takes a file of Windows out of the prefix's system folder for the block, and puts
    it back afterwards in place of whatever the block put there."""
    path = SYSTEM_FOLDER / name
    moved = path.with_name(name + ".moved")
    path.rename(moved)

    def put_back():
        path.unlink(missing_ok=True)
        moved.rename(path)

    with undoing(put_back):
        yield


def new_folder(test, folder):
    """An empty folder at the path, made anew for the test and removed after it."""
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir()
    test.addCleanup(shutil.rmtree, folder, ignore_errors=True)
    return folder


def tree(folder):
    """Every file and folder below the folder, as relative paths."""
    return sorted(str(p.relative_to(folder)) for p in folder.rglob("*"))


# Windows on the private display.

def xdotool(*args, timeout=10):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True,
                          timeout=timeout)


def windows_of(process, title_regex):
    """The visible X windows of the process whose title matches."""
    out = xdotool("search", "--all", "--onlyvisible", "--pid", process.pid, "--name",
                  title_regex)
    return [window for window in out.stdout.split() if window]


def window_name(window):
    return xdotool("getwindowname", window).stdout.rstrip("\n")


def wait_for_windows(process, title_regex, timeout=30):
    return wait_until(lambda: windows_of(process, title_regex), timeout,
                      f"a window titled {title_regex!r} shows")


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


Control = collections.namedtuple("Control", "kind id checked text")


def window_text(title):
    """What every visible window with exactly this title shows, read by a Windows
    program of ours: one list of Controls a window."""
    out = LOGS / "window_text.txt"
    # The file of an earlier call must never pass for this call's answer.
    out.unlink(missing_ok=True)
    code = wine(TOOLS / "window_text.exe", title, windows_path(out))
    if code not in (0, 1):
        raise AssertionError(f"window_text ended with {code} (2: wrong arguments, "
                             f"3: cannot write {out})")
    found = []
    for line in out.read_text(encoding="utf-8").splitlines():
        if line == "window":
            found.append([])
        else:
            kind, ident, checked, text = line.split("\t")
            text = re.sub(r"\\(.)", lambda m: {"t": "\t", "r": "\r", "n": "\n"}.get(
                m.group(1), m.group(1)), text)
            found[-1].append(Control(kind, int(ident), checked, text))
    if bool(found) != (code == 0):
        raise AssertionError(f"window_text ended with {code} but read {len(found)} windows")
    return found


def message_text(title):
    """The text of the message box with this title (its label with the id 0xFFFF)."""
    for controls in window_text(title):
        for control in controls:
            if control.kind == "Static" and control.id == 0xFFFF:
                return control.text
    return None


def answer_reports(process, timeout=120, what="the program ends"):
    """Waits for the program to end, answering every box titled with the display name
    (the report of an unhandled exception) with Return. Returns the texts of the boxes
    answered."""
    answered = {}

    def ended():
        for box in windows_of(process, "^" + DISPLAY_NAME + "$"):
            if box not in answered:
                answered[box] = message_text(DISPLAY_NAME)
            press(box, "Return")
        return process.poll() is not None

    wait_until(ended, timeout, what, step=0.1)
    return list(answered.values())


def run_answering_reports(*args, timeout=120):
    """Runs a Windows program to its end, answering every report box. Returns the exit
    code and the texts of the boxes answered."""
    process = start(*args)
    try:
        reports = answer_reports(process, timeout, f"{args} ends")
        return process.returncode, reports
    finally:
        winesession.stop(process)


def run_expecting_report(*args, timeout=120):
    """Runs the installer, which must end with exactly one unhandled-exception report in
    a message box (there is no console under Wine). Returns its exit code and the
    report's text."""
    code, reports = run_answering_reports(INSTALLER, *args, timeout=timeout)
    assert len(reports) == 1, f"expected one report, got {reports}"
    return code, reports[0]


class Image:
    """The pixels of a screenshot, read through ImageMagick as 8-bit RGB."""

    def __init__(self, path):
        data = subprocess.run(["convert", str(path), "-depth", "8", "ppm:-"],
                              capture_output=True, check=True, timeout=30).stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        self.width, self.height = int(header.group(1)), int(header.group(2))
        self.pixels = data[header.end():]

    def pixel(self, x, y):
        at = 3 * (y * self.width + x)
        return tuple(self.pixels[at:at + 3])

    def colours(self, rect):
        x0, y0, width, height = rect
        return collections.Counter(self.pixel(x, y) for y in range(y0, y0 + height)
                                   for x in range(x0, x0 + width))

    def background(self, rect):
        """The colour that most of the rectangle shows."""
        return self.colours(rect).most_common(1)[0][0]

    def differences(self, other, ignored=(0, 0, 0, 0)):
        """The smallest rectangle (x, y, w, h) holding every pixel that differs outside
        the ignored rectangle, or None."""
        if (self.width, self.height) != (other.width, other.height):
            return (0, 0, max(self.width, other.width), max(self.height, other.height))
        x0, y0, width, height = ignored
        spots = [(n // 3 % self.width, n // 3 // self.width)
                 for n in range(0, len(self.pixels), 3)
                 if self.pixels[n:n + 3] != other.pixels[n:n + 3]]
        spots = [(x, y) for x, y in spots
                 if not (x0 <= x < x0 + width and y0 <= y < y0 + height)]
        if not spots:
            return None
        xs, ys = [x for x, _ in spots], [y for _, y in spots]
        return min(xs), min(ys), max(xs) - min(xs) + 1, max(ys) - min(ys) + 1

    def __eq__(self, other):
        if not isinstance(other, Image):
            return NotImplemented
        return (self.width, self.height, self.pixels) == (other.width, other.height,
                                                            other.pixels)


# Places on the wizard's panel, which fills the client area, which is the X window:
# (x, y, w, h).
WARNING = (20, 355, 360, 20)
AGREE_BOX = (390, 355, 100, 20)
AGREE_SQUARE = (390, 358, 13, 13)
LEFT_BUTTON = (100, 390, 100, 30)
RIGHT_BUTTON = (360, 390, 100, 30)
LINK_BUTTON = (115, 270, 310, 30)
LICENCE = (20, 90, 504, 250)
EMPTY_CORNER = (545, 445)

ID_BTN_RIGHT = 6001
ID_CHK_AGREE = 6002
# The right button names the page.
PAGES = {"Next": 1, "Install": 2, "Close": 3}

# How long the window's painting must stay unchanged to count as settled.
SETTLED = 0.6
# How long a wizard that has handled an action is watched for a window that it shows
# at its next idle time (the toolkit's error window).
WATCHED = 3


def centre(rect):
    x, y, width, height = rect
    return x + width // 2, y + height // 2


class Wizard:
    """The shipped program's window, started for one test and ended with it; used as a
    context manager, it ends with the block instead, so that a failed subtest does not
    leave its window to the next one. Its page and its controls are read from the
    window itself. A process that the test started itself (another copy of the
    installer, another environment) can be given instead of the arguments."""

    def __init__(self, test, *args, cwd=None, process=None):
        self.process = process or start(INSTALLER, *args, cwd=cwd)
        test.addCleanup(self.end)
        try:
            self.window = wait_for_windows(self.process,
                                           "^" + re.escape(WIZARD_TITLE) + "$")[0]
            self.pointer = EMPTY_CORNER
            self.wait_for_page(1)
        except BaseException:
            self.end()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.end()

    def windows(self, title_regex):
        return windows_of(self.process, title_regex)

    def controls(self):
        found = window_text(WIZARD_TITLE)
        return found[0] if len(found) == 1 else []

    def page(self):
        """The page that the wizard shows, or None while it shows none."""
        for control in self.controls():
            if control.kind == "Button" and control.id == ID_BTN_RIGHT:
                return PAGES.get(control.text)
        return None

    def other_windows(self, watch=WATCHED):
        """The titles of the program's windows beside the wizard's that show within the
        next watch seconds, each answered with Return as soon as it shows, so that none
        is left in the way of the next step. Nothing marks that no window will come (the
        toolkit shows its error window at the wizard's next idle time), so the whole
        watch is waited out, looking all the time, and a late window is seen too."""
        shown = {}
        deadline = time.monotonic() + watch
        while True:
            for window in self.windows("."):
                if window != self.window:
                    shown.setdefault(window, window_name(window))
                    press(window, "Return")
            if time.monotonic() >= deadline:
                return list(shown.values())
            time.sleep(0.1)

    def agreed(self):
        return any(c.id == ID_CHK_AGREE and c.checked == "1" for c in self.controls())

    def wait_for_page(self, page, timeout=30):
        wait_until(lambda: self.page() == page, timeout, f"the wizard shows page {page}")

    def click(self, rect):
        self.pointer = centre(rect)
        click(self.window, *self.pointer)

    def go(self, rect, page, timeout=30):
        """Clicks a button that changes the page and waits until the new one shows."""
        self.click(rect)
        self.wait_for_page(page, timeout)

    def tick_agreement(self, rect=AGREE_BOX):
        self.click(rect)
        wait_until(self.agreed, 10, "the agreement box is ticked")

    def to_finish_page(self):
        """From the welcome page through Install to the closing page."""
        self.tick_agreement()
        self.go(RIGHT_BUTTON, 2)
        self.go(RIGHT_BUTTON, 3)

    def shot(self, name=None, folder=BUILD / "screenshots"):
        """The window once its painting has settled (unchanged for SETTLED seconds),
        with the pointer on an empty corner of it. A button drawn while the pointer is
        on it shows the hot look instead of its colour, and one that a click made under
        the pointer keeps that look until the pointer moves on it and away; so the
        pointer does that first."""
        (px, py), (cx, cy) = self.pointer, EMPTY_CORNER
        for x, y in ((px + 1, py + 1), (cx, cy), (cx + 1, cy)):
            xdotool("mousemove", "--window", self.window, x, y)
            # Wine takes the pointer's moves from X events and nothing tells when it has
            # seen one; each place is held for a moment so that none is skipped.
            time.sleep(0.1)
        self.pointer = EMPTY_CORNER
        # The licence on the welcome page blinks its caret for ever.
        blinking = LICENCE if self.page() == 1 else (0, 0, 0, 0)
        scratch = folder / "scratch.png"
        image = Image(screenshot(scratch, self.window))
        stable_since = time.monotonic()
        deadline = stable_since + 10
        while time.monotonic() - stable_since < SETTLED:
            if time.monotonic() > deadline:
                raise AssertionError("the wizard's painting did not settle within 10 s")
            time.sleep(0.25)
            latest = Image(screenshot(scratch, self.window))
            if latest.differences(image, blinking) is not None:
                image, stable_since = latest, time.monotonic()
        if name:
            scratch.replace(folder / name)
        return image

    def wait_exit(self, timeout=30):
        return self.process.wait(timeout=timeout)

    def end(self):
        winesession.stop(self.process)


# The browser, as the desktop's shell starts it. Wine's shell takes the program for an
# https address from HKLM\Software\Classes (its HKEY_CLASSES_ROOT) alone; the user's own
# HKCU\Software\Classes is not consulted.

HTTPS_KEY = r"HKLM\Software\Classes\https"
HTTPS_COMMAND_KEY = HTTPS_KEY + r"\shell\open\command"
# The shell's list of windows, the way in to the desktop's shell. With a TreatAs of its
# class naming a class that nobody registered, creating it fails: the shell cannot be
# reached.
SHELL_WINDOWS_TREAT_AS = r"HKLM\Software\Classes\CLSID\{9BA05972-F6A8-11CF-A442-00A0C90A8F39}\TreatAs"
NOBODYS_CLASS = "{7E1D4A5B-0C3F-4E8A-9B2D-5F6A7C8E9D01}"
# Where the in-process tests keep the https association while they have removed it.
UNIT_TESTS_HTTPS_COPY = r"HKCU\Software\VelmoraTests\https"
RECORD_BROWSER = TOOLS / "record_browser.exe"
EXPLORER = r"C:\windows\system32\explorer.exe"


def reg(*args):
    """Runs Wine's reg command, which must succeed."""
    code = wine("reg", *args)
    if code != 0:
        raise AssertionError(f"reg {args} ended with {code}")


def browser_leftovers():
    """What a test that was stopped half-way can have left of its changes to the https
    association and to the shell's registration, one description each."""
    found = []
    if reg_entries(HTTPS_KEY) is None:
        found.append(f"{HTTPS_KEY} is missing (a test removed the https association)")
    command = (reg_entries(HTTPS_COMMAND_KEY) or {}).get("(Default)", ("", ""))[1]
    if RECORD_BROWSER.name in command:
        found.append(f"{HTTPS_COMMAND_KEY} still starts a test's recording browser: {command}")
    if reg_entries(SHELL_WINDOWS_TREAT_AS) is not None:
        found.append(f"{SHELL_WINDOWS_TREAT_AS} is set (a test made the shell unreachable)")
    if reg_entries(UNIT_TESTS_HTTPS_COPY) is not None:
        found.append(f"{UNIT_TESTS_HTTPS_COPY} holds the in-process tests' copy of the "
                     "https association, which they did not put back")
    return found


class RecordingBrowser:
    """record_browser.exe, copied into a folder of its own, as the program that the shell
    starts for https addresses while the block runs; the command is put back afterwards."""

    def __init__(self, folder):
        self.program = folder / RECORD_BROWSER.name
        self.record = folder / (RECORD_BROWSER.name + ".opened.txt")
        shutil.copy(RECORD_BROWSER, self.program)

    def opened(self):
        """(address, image path of the program that started the browser) for each start."""
        if not self.record.exists():
            return []
        return [tuple(line.split("\t")) for line in
                self.record.read_text(encoding="utf-8").splitlines()]

    @contextlib.contextmanager
    def registered(self):
        saved = reg_entries(HTTPS_COMMAND_KEY)
        if saved is None or "(Default)" not in saved:
            raise AssertionError("no https command to put back: " + HTTPS_COMMAND_KEY)

        def put_back():
            reg("add", HTTPS_COMMAND_KEY, "/ve", "/d", saved["(Default)"][1], "/f")

        with undoing(put_back):
            reg("add", HTTPS_COMMAND_KEY, "/ve", "/d",
                f'"{windows_path(self.program)}" "%1"', "/f")
            yield self


@contextlib.contextmanager
def https_association_removed(folder):
    """No program for https addresses while the block runs; the association is put back
    from an export afterwards."""
    saved = folder / "https.reg"
    reg("export", HTTPS_KEY, windows_path(saved), "/y")
    with undoing(lambda: reg("import", windows_path(saved))):
        reg("delete", HTTPS_KEY, "/f")
        yield


@contextlib.contextmanager
def shell_unreachable():
    """The desktop's shell cannot be reached while the block runs."""
    with undoing(lambda: reg("delete", SHELL_WINDOWS_TREAT_AS, "/f")):
        reg("add", SHELL_WINDOWS_TREAT_AS, "/ve", "/d", NOBODYS_CLASS, "/f")
        yield
