"""The benchmark's table: medians per program and the ratios ours / peer."""
import statistics

LABELS = {
    "floor": "floor (empty program)",
    "ours": "ours (-s)",
    "peer": "peer, NSIS (/S)",
}
NOTES = """\
to exit:        from making the process (GNU time, which starts wine) to reaping it;
                Wine's own start-up is included: see the floor.
registered:     from the same start until benchreg, armed inside Wine beforehand, sees
                all five values of the uninstall entry (woken by a change notification).
peak RSS:       GNU time's peak resident set of the Linux process that runs the program
                (the wine loader, which becomes the program). Resident pages of the
                executable's image count in it; all the payload pages of ours become
                resident as they are written out.
RSS beyond image: the peak RSS less the whole image (SizeOfImage in the PE header), at
                most the memory the program has beyond its image. A copy of our
                payload would add 5.3 MiB here, more than the code that may not be
                resident. The peer's payload is not in its image: it follows it in the
                file and is read from there.
beyond payload: executable size minus the bytes of the two payload files."""


def median(runs, key):
    values = [run[key] for run in runs if run[key] is not None]
    return statistics.median(values) if values else None


def cell(value, digits=1):
    if value is None:
        return "-"
    return f"{value:,.{digits}f}"


def render(runs, sizes, images, payload, count):
    header = ("", "to exit", "registered", "peak RSS", "RSS beyond image", "executable",
              "beyond payload")
    units = ("", "ms", "ms", "MiB", "MiB", "bytes", "bytes")
    rows = [header, units]
    figures = {}
    for name in ("floor", "ours", "peer"):
        carried = 0 if name == "floor" else payload
        rss = median(runs[name], "rss_kib") / 1024
        figures[name] = (median(runs[name], "exit_ms"), median(runs[name], "registered_ms"),
                         rss, rss - images[name] / 2**20, sizes[name], sizes[name] - carried)
        exit_ms, registered, rss, beyond_image, size, overhead = figures[name]
        rows.append((LABELS[name], cell(exit_ms), cell(registered), cell(rss),
                     cell(beyond_image), cell(size, 0), cell(overhead, 0)))
    ours, peer = figures["ours"], figures["peer"]
    ratios = [ours[i] / peer[i] if ours[i] and peer[i] else None for i in range(len(ours))]
    rows.append(("ours / peer",) + tuple(cell(r, 2) for r in ratios))

    widths = [max(len(row[i]) for row in rows) for i in range(len(header))]
    lines = [f"Silent install under Wine: median of {count} runs each"]
    for row in rows:
        lines.append("  ".join(text.ljust(widths[0]) if i == 0 else text.rjust(widths[i])
                               for i, text in enumerate(row)).rstrip())
    return "\n".join(lines) + "\n\n" + NOTES + "\n"


def raw(runs):
    lines = ["program\trun\texit_ms\tregistered_ms\trss_kib"]
    for name, program_runs in runs.items():
        for i, run in enumerate(program_runs, 1):
            registered = "" if run["registered_ms"] is None else f"{run['registered_ms']:.2f}"
            lines.append(f"{name}\t{i}\t{run['exit_ms']:.2f}\t{registered}\t{run['rss_kib']}")
    return "\n".join(lines) + "\n"
