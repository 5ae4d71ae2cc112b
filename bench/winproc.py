"""Starting, timing and waiting for Windows programs under a running Wine session.

Every wine call's output goes to a log file, never to a pipe: Wine's helper processes
inherit it, and a pipe would stay open as long as they live."""
import os
import shutil
import time

WINE = shutil.which("wine") or "wine"
TIME = "/usr/bin/time"  # GNU time, not the shell's keyword


def windows_path(path):
    """The path as a Windows program sees it through Wine's Z: drive."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def spawn(args, log_path):
    return spawn_direct([WINE] + list(args), log_path)


def spawn_direct(argv, log_path):
    actions = [
        (os.POSIX_SPAWN_OPEN, 0, "/dev/null", os.O_RDONLY, 0),
        (os.POSIX_SPAWN_OPEN, 1, log_path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644),
        (os.POSIX_SPAWN_DUP2, 1, 2),
    ]
    return os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions)


def timed_run(args, log_path, rss_path):
    """Runs a program to its end. Returns (start ns, end ns, exit code, peak RSS KiB):
    the start on the system clock just before the process is made, the end as soon as
    it has been reaped, and the peak resident set of the Linux process that ran it (the
    wine loader, which becomes the program).

    GNU time stands between us and wine, for the peak: Linux carries a process's peak
    over exec from the memory it was made with, and a child that this Python process
    makes would start out with Python's own resident set. GNU time's is small. It costs
    every program the same fork and exec, included in the floor."""
    start = time.time_ns()
    pid = spawn_direct([TIME, "-f", "%M", "-o", rss_path, WINE] + list(args), log_path)
    _, status = os.waitpid(pid, 0)
    end = time.time_ns()
    with open(rss_path) as f:
        rss = int(f.read().split()[-1])
    return start, end, os.waitstatus_to_exitcode(status), rss


def run(args, log_path):
    pid = spawn(args, log_path)
    _, status = os.waitpid(pid, 0)
    return os.waitstatus_to_exitcode(status)


def wait_exit(pid, timeout_s):
    """Exit code of a child, or None if it is still running after the time-out."""
    deadline = time.monotonic() + timeout_s
    while True:
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            return os.waitstatus_to_exitcode(status)
        if time.monotonic() > deadline:
            return None
        time.sleep(0.002)


def session_processes(prefix, image=None):
    """Pids of the Wine processes (loader, preloader, server) of this prefix; with an
    image name such as "rpcss.exe", only those whose command line names it."""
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


def settled_processes(prefix, still_s=1.0, timeout_s=30.0):
    """The session's processes once the set has not changed for still_s seconds."""
    deadline = time.monotonic() + timeout_s
    current = session_processes(prefix)
    since = time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.05)
        now = session_processes(prefix)
        if now != current:
            current, since = now, time.monotonic()
        elif time.monotonic() - since >= still_s:
            break
    return current


def wait_quiet(prefix, baseline, timeout_s=20.0):
    """Waits until no process of the session is left beyond the baseline (the command
    script and REG processes that an install left running). False on time-out."""
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        if session_processes(prefix) <= baseline:
            return True
        time.sleep(0.005)
    return False
