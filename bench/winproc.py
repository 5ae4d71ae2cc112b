"""Timing Windows programs under the running Wine session, and waiting for the
session to be quiet between runs. Starting programs and finding the session's
processes are winesession's, shared with the tests.

Every wine call's output goes to a log file, never to a pipe: Wine's helper processes
inherit it, and a pipe would stay open as long as they live."""
import os
import select
import shutil
import signal
import time

from winesession import NotWithin, processes, wait_until

WINE = shutil.which("wine") or "wine"
TIME = "/usr/bin/time"  # GNU time, not the shell's keyword


class RunTimeout(Exception):
    pass


def spawn_direct(argv, log_path):
    """Starts the program in a process group of its own, which ends it with all it
    started."""
    actions = [
        (os.POSIX_SPAWN_OPEN, 0, "/dev/null", os.O_RDONLY, 0),
        (os.POSIX_SPAWN_OPEN, 1, log_path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644),
        (os.POSIX_SPAWN_DUP2, 1, 2),
    ]
    return os.posix_spawnp(argv[0], argv, os.environ, file_actions=actions, setpgroup=0)


def wait_bounded(pid, timeout_s):
    """The process's wait status once it has ended. A program that has not ended within
    the time (a failed install waits on its report box) is ended, with its process
    group, and RunTimeout raised. The end is noticed at once, not at a polling step."""
    pidfd = os.pidfd_open(pid)
    try:
        ended, _, _ = select.select([pidfd], [], [], timeout_s)
    finally:
        os.close(pidfd)
    if not ended:
        os.killpg(pid, signal.SIGKILL)
        os.waitpid(pid, 0)
        raise RunTimeout(f"did not end within {timeout_s} s and was ended")
    return os.waitpid(pid, 0)[1]


def timed_run(args, log_path, rss_path, timeout_s):
    """Runs a program to its end. Returns (start ns, end ns, exit code, peak RSS KiB):
    the start on the system clock just before the process is made, the end as soon as
    it has been reaped, and the peak resident set of the Linux process that ran it (the
    wine loader, which becomes the program). Raises RunTimeout when it runs longer than
    timeout_s.

    GNU time stands between us and wine, for the peak: Linux carries a process's peak
    over exec from the memory it was made with, and a child that this Python process
    makes would start out with Python's own resident set. GNU time's is small. It costs
    every program the same fork and exec, included in the floor."""
    start = time.time_ns()
    pid = spawn_direct([TIME, "-f", "%M", "-o", rss_path, WINE] + list(args), log_path)
    status = wait_bounded(pid, timeout_s)
    end = time.time_ns()
    with open(rss_path) as f:
        rss = int(f.read().split()[-1])
    return start, end, os.waitstatus_to_exitcode(status), rss


def settled_processes(prefix, still_s=1.0, timeout_s=30.0):
    """The session's processes once the set has not changed for still_s seconds, or as
    they are after timeout_s."""
    seen = {"set": processes(prefix=prefix), "since": time.monotonic()}

    def settled():
        now = processes(prefix=prefix)
        if now != seen["set"]:
            seen.update(set=now, since=time.monotonic())
        return time.monotonic() - seen["since"] >= still_s

    try:
        wait_until(settled, timeout_s, "the session's processes settle")
    except NotWithin:
        pass
    return seen["set"]


def wait_quiet(prefix, baseline, timeout_s=20.0):
    """Waits until no process of the session is left beyond the baseline (whatever a
    run left running, such as a peer's helpers); fails with NotWithin on time-out."""
    wait_until(lambda: processes(prefix=prefix) <= baseline, timeout_s,
               "the processes of the previous run end", step=0.005)
