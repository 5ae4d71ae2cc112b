#!/usr/bin/env python3
"""Times our silent install beside the peer installer and an empty program, in the Wine
session that bench/run has started, and writes the table (see report.py).

The session is kept warm the way a Windows session is: the desktop (held by
desktophold) and the RPC service stay up. Each install starts from nothing: the
uninstall entry and the bundle are removed and every process that the previous run
left has ended. Registration is timed by
benchreg, a watcher of our own that runs inside Wine, armed before the installer
starts: it stamps the moment all five values are present, on the same system clock
that stamps the installer's start."""
import argparse
import filecmp
import os
import subprocess
import sys

# What an install must leave, the Wine session's helpers and the reading of PE headers,
# shared with the tests.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "common"))
import pe_header  # noqa: E402
import report  # noqa: E402
import winesession  # noqa: E402
import winproc  # noqa: E402
from expected import BUNDLE_FILES, EXPECTED_VALUES, UNINSTALL_SCRIPT  # noqa: E402

FILETIME_UNIX_EPOCH = 116444736000000000  # 100 ns units from 1601 to 1970
WAIT_S = 30


class BenchError(Exception):
    pass


class Program:
    def __init__(self, name, exe, args, registers):
        self.name, self.exe, self.args, self.registers = name, exe, args, registers


class Session:
    def __init__(self, prefix, work, helpers):
        self.prefix, self.work, self.helpers = prefix, work, helpers
        self.log = os.path.join(work, "wine.log")
        self.baseline = None

    def benchreg(self, *args):
        return [os.path.join(self.helpers, "benchreg.exe")] + list(args)

    def bundle(self, relative=""):
        return os.path.join(winesession.BUNDLE, relative)

    def settle(self):
        """Waits for the runs' leftover processes to end."""
        if self.baseline is None:
            winproc.settled_processes(self.prefix, still_s=0.5)
        else:
            winproc.wait_quiet(self.prefix, self.baseline, WAIT_S)

    def ensure_rpcss(self):
        """Keeps Wine's RPC service running, as it always is on Windows. Started on
        demand by the first OLE call instead, it costs that call seconds (up to a ten
        second wait while the service database is still locked after wineboot) and then
        ends again, which would time Wine's service start-up instead of the installers."""
        if winesession.processes("rpcss.exe"):
            return
        for _ in range(5):
            winesession.run(["net", "start", "rpcss"], self.log)
            # `net` may give up while the service is still on its way.
            try:
                winesession.wait_until(lambda: winesession.processes("rpcss.exe"), 15,
                                       "Wine's RPC service (rpcss) starts")
                break
            except winesession.NotWithin:
                continue
        else:
            raise BenchError("Wine's RPC service (rpcss) does not start")
        if self.baseline is not None:
            self.baseline |= winesession.processes("rpcss.exe")

    def reset(self):
        self.settle()
        self.ensure_rpcss()
        winesession.reset_machine()

    def measure(self, program, run):
        """One run from a clean state: {exit_ms, registered_ms, rss_kib}. A run that
        fails its job stops the benchmark, naming the run."""
        try:
            return self.measure_once(program)
        except (BenchError, winproc.RunTimeout, winesession.NotWithin) as error:
            raise BenchError(f"{program.name}, {run}: {error}") from None

    def measure_once(self, program):
        self.reset()
        watcher = None
        if program.registers:
            ready = os.path.join(self.work, "watch.ready")
            result = os.path.join(self.work, "watch.result")
            for path in (ready, result):
                if os.path.exists(path):
                    os.remove(path)
            watcher = winesession.start(self.benchreg("wait", winesession.windows_path(ready),
                                                      winesession.windows_path(result),
                                                      str(WAIT_S * 1000)), self.log)
            self.await_ready(watcher, ready)

        start, end, code, rss = winproc.timed_run([program.exe] + program.args, self.log,
                                                  os.path.join(self.work, "rss"), WAIT_S)
        if code != 0:
            raise BenchError(f"exited with {code}")
        run = {"exit_ms": (end - start) / 1e6, "registered_ms": None, "rss_kib": rss}
        if watcher is not None:
            stamp = self.await_registered(watcher, result)
            run["registered_ms"] = (stamp - start) / 1e6
            if run["registered_ms"] <= 0:
                raise BenchError("the registration stamp precedes the start")
        return run

    def await_ready(self, watcher, ready):
        def is_ready():
            if watcher.poll() is not None and not os.path.exists(ready):
                raise BenchError(f"benchreg ended early ({watcher.returncode})"
                                 " although the entry should be gone")
            return os.path.exists(ready)

        winesession.wait_until(is_ready, WAIT_S, "benchreg gets ready", step=0.002)

    def await_registered(self, watcher, result):
        try:
            code = watcher.wait(timeout=WAIT_S + 5)
        except subprocess.TimeoutExpired:
            winesession.stop(watcher)
            code = None
        if code != 0:
            raise BenchError(f"the five values did not all appear (benchreg: {code})")
        with open(result, encoding="utf-8") as f:
            lines = f.read().splitlines()
        values = dict(line.split("=", 1) for line in lines[1:])
        if values != EXPECTED_VALUES:
            raise BenchError(f"registered values differ: {values}")
        return (int(lines[0]) - FILETIME_UNIX_EPOCH) * 100

    def check_bundle(self, sources):
        """The installed files are the payload files and the uninstall script."""
        for key, relative in BUNDLE_FILES.items():
            if not filecmp.cmp(sources[key], self.bundle(relative), shallow=False):
                raise BenchError(f"installed {relative} differs from its source")


def image_size(exe):
    """SizeOfImage from the PE header: the bytes that the loader maps for the program."""
    with open(exe, "rb") as f:
        return pe_header.image_size(f.read(4096))


def build_peer(args, sources):
    """Builds the NSIS installer from the same files and the same uninstall script."""
    peer_dir = os.path.join(args.build, "peer")
    exe = os.path.join(peer_dir, "Velmora_1_2_DEMO_Peer_Setup.exe")
    log = os.path.join(peer_dir, "makensis.log")
    with open(log, "w") as out:
        done = subprocess.run(["makensis", "-V2", f"-DMODULE={sources['module']}",
                               f"-DUIDESC={sources['uidesc']}",
                               f"-DUNINSTALL={sources['uninstall']}", f"-DOUTFILE={exe}",
                               os.path.join(os.path.dirname(__file__), "peer.nsi")],
                              stdout=out, stderr=subprocess.STDOUT)
    if done.returncode != 0:
        raise BenchError(f"makensis failed, see {log}")
    return exe


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True)
    parser.add_argument("--helpers", required=True)
    parser.add_argument("--module", required=True)
    parser.add_argument("--uidesc", required=True)
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--warmup", type=int, default=1)
    args = parser.parse_args()

    work = os.path.join(args.build, "bench-work")
    os.makedirs(work, exist_ok=True)
    session = Session(os.environ["WINEPREFIX"], work, args.helpers)
    # The uninstall script that every install must leave, written out for the peer and
    # for the comparison; makensis reads relative paths from the script's folder, so
    # none are given to it.
    peer_dir = os.path.join(args.build, "peer")
    os.makedirs(peer_dir, exist_ok=True)
    uninstall = os.path.join(peer_dir, "uninstall.bat")
    with open(uninstall, "wb") as f:
        f.write(UNINSTALL_SCRIPT)
    sources = {"module": os.path.abspath(args.module), "uidesc": os.path.abspath(args.uidesc),
               "uninstall": uninstall}
    ours = Program("ours", os.path.join(args.build, "Velmora_1_2_DEMO_Setup.exe"), ["-s"], True)

    # Runs until the session's wineserver is stopped.
    winesession.start([os.path.join(args.helpers, "desktophold.exe")], session.log)

    # One install of each to check what it leaves.
    session.measure(ours, "the checked install")
    session.check_bundle(sources)
    peer = Program("peer", build_peer(args, sources), ["/S"], True)
    session.measure(peer, "the checked install")
    session.check_bundle(sources)
    floor = Program("floor", os.path.join(args.helpers, "empty.exe"), [], False)

    programs = [floor, ours, peer]
    runs = {p.name: [] for p in programs}
    for round_ in range(args.warmup + args.runs):
        if round_ == args.warmup:
            session.settle()
            session.baseline = winproc.settled_processes(session.prefix)
        # The order turns each round, so that no program always follows the same one.
        shift = round_ % len(programs)
        for program in programs[shift:] + programs[:shift]:
            if round_ < args.warmup:
                name = f"warm-up {round_ + 1} of {args.warmup}"
            else:
                name = f"run {round_ - args.warmup + 1} of {args.runs}"
            run = session.measure(program, name)
            if round_ >= args.warmup:
                runs[program.name].append(run)

    sizes = {p.name: os.path.getsize(p.exe) for p in programs}
    images = {p.name: image_size(p.exe) for p in programs}
    payload = os.path.getsize(args.module) + os.path.getsize(args.uidesc)
    table = report.render(runs, sizes, images, payload, args.runs)
    print(table)
    for name, text in (("bench-results.txt", table), ("bench-runs.tsv", report.raw(runs))):
        with open(os.path.join(args.build, name), "w") as f:
            f.write(text)
    print(f"Written to {os.path.join(args.build, 'bench-results.txt')}")


if __name__ == "__main__":
    try:
        main()
    except BenchError as error:
        sys.exit(f"bench: {error}")
