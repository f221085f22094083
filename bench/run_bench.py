"""Runs vortane_bench twice, the harness runs natively and under Wine, and
prints one table (also written to TREE/table.md and into bench/README.md
between its figures markers).

  run_bench.py TREE [--cross CROSS_TREE] [--repetitions N] [--no-readme]

Each run of vortane_bench is one process: every benchmark repeated N times,
the repetitions of all of them in random order, the process pinned to one
CPU where the machine lets it. A paired repetition times the module's pass
and the floor's in turns within its iterations, so its ratio is taken side
by side; the table gives the median of those ratios and their range, per
size, for each run. A goal is met when both runs meet it."""
import argparse
import datetime
import json
import os
import re
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SIZES = [1000, 10000, 100000, 1000000]
OWNER_SIZES = [100, 1000, 10000]
LOAD_SIZES = [1000, 10000, 100000]
ITEM_SIZES = [10000, 100000, 1000000]
WINE_HOLES = 10000
LOAD_HOLES = 100000
RUNS = 2

GOAL_OVERHEAD = 1.15
GOAL_FLAT = 1.3
GOAL_PER_ENTRY = 1.5
GOAL_LOAD_NS = 3000.0
GOAL_ITEMS_MS = 1000.0
GOAL_LOAD_BYTES = 1500.0
GOAL_WINE_LOAD_MS = 1000.0
GOAL_WRITE_PER_LOAD = 2.0
GOAL_WRITE_PEAK = 1.10
WRITE_SIZES = [10000, 100000, 1000000]
WRITE_GOAL_SIZES = [100000, 1000000]
HOLE_ITEMS = [10000, 100000, 1000000]
HOLE_LAYOUTS = ["in order", "shuffled", "8 radii shuffled", "reversed"]
GOAL_HOLE_ITEMS_MS = 1000.0
GOAL_WINE_LOAD_BYTES = 2048.0

HOST_PATHS = [
    ("BM_HostHoleSegmentDelete", "segment of a hole deleted", "segments"),
    ("BM_HostFiguresInSegment", "figures put into one segment and looked up", "figures per segment"),
    ("BM_HostSegmentsInHole", "hole of each segment of one hole", "segments per hole"),
    ("BM_HostIds/*/0", "ids side by side: layer, pen, owner", "segments"),
    ("BM_HostIds/*/1", "ids 99,989 apart: layer, pen, owner", "segments"),
]


def pinned_cpu():
    """The CPU to pin to (the last one this process may use), or None."""
    try:
        return max(os.sched_getaffinity(0))
    except (AttributeError, OSError, ValueError):
        return None


def run_benchmarks(binary, out, repetitions, cpu):
    args = [binary, f"--benchmark_repetitions={repetitions}", "--benchmark_enable_random_interleaving=true",
            f"--benchmark_out={out}", "--benchmark_out_format=json", "--benchmark_format=console"]

    def pin():
        if cpu is not None:
            try:
                os.sched_setaffinity(0, {cpu})
            except OSError:
                pass

    proc = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, preexec_fn=pin)
    if proc.returncode != 0:
        sys.stderr.write(proc.stdout)
        raise SystemExit("bench: vortane_bench failed")
    with open(out, encoding="utf-8") as f:
        data = json.load(f)
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            raise SystemExit(f"bench: {b['name']}: {b.get('error_message')}")
    return data


def repetitions_of(data, pattern):
    """The per-repetition records of the benchmarks whose run name matches pattern (regex on the name)."""
    rx = re.compile(pattern)
    return [b for b in data["benchmarks"] if b.get("run_type") == "iteration" and rx.match(b["run_name"])]


def seconds(b):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
    return b["real_time"] * scale[b["time_unit"]]


def summarise(data):
    """What one run says: paired passes, host paths, loads, master file, delete pass."""
    run = {"paired": {}, "paths": {}, "load": {}, "items": {}}
    for entries in (1, 3):
        for holes in SIZES:
            reps = repetitions_of(data, rf"^BM_PairedPass/{holes}/{entries}/")
            if not reps:
                continue
            ratios = [b["module_s"] / b["floor_s"] for b in reps]
            run["paired"][(entries, holes)] = {
                "ratio": statistics.median(ratios), "low": min(ratios), "high": max(ratios),
                "module_ns": statistics.median(b["module_s"] for b in reps) * 1e9 / holes,
                "floor_ns": statistics.median(b["floor_s"] for b in reps) * 1e9 / holes,
                "repetitions": len(reps)}
    for name, _, _ in HOST_PATHS:
        base, _, variant = name.partition("/*/")
        for n in OWNER_SIZES:
            suffix = f"/{n}/{variant}/" if variant else f"/{n}/"
            reps = repetitions_of(data, "^" + re.escape(base + suffix))
            if reps:
                run["paths"][(name, n)] = statistics.median(seconds(b) for b in reps) * 1e9 / n
    for n in LOAD_SIZES:
        reps = repetitions_of(data, rf"^BM_DrawingLoad/{n}$")
        if reps:
            run["load"][n] = statistics.median(seconds(b) for b in reps) * 1e9 / n
            run["load_file_bytes"] = reps[0]["file_bytes_per_hole"]
    run["write"] = {}
    for holes in WRITE_SIZES:
        reps = repetitions_of(data, rf"^BM_WriteBesideLoad/{holes}/")
        if reps:
            ratios = [b["write_s"] / b["load_s"] for b in reps]
            run["write"][holes] = {
                "ratio": statistics.median(ratios), "low": min(ratios), "high": max(ratios),
                "write_us": statistics.median(b["write_s"] for b in reps) * 1e6 / holes,
                "elapsed_us": statistics.median(b["write_elapsed_s"] for b in reps) * 1e6 / holes,
                "load_us": statistics.median(b["load_s"] for b in reps) * 1e6 / holes,
                "result_bytes": reps[0]["result_bytes_per_hole"]}
    for n in ITEM_SIZES:
        reps = repetitions_of(data, rf"^BM_HoleOfManyItems/{n}$")
        if reps:
            run["items"][n] = statistics.median(seconds(b) for b in reps) * 1e3
    master = repetitions_of(data, r"^BM_MasterFileLoad$")
    run["master_us"] = statistics.median(seconds(b) for b in master) * 1e6 if master else None
    delete = repetitions_of(data, r"^BM_DeletePass/100000/")
    run["delete_ms"] = statistics.median(seconds(b) for b in delete) * 1e3 if delete else None
    run["hole_items"] = {}
    for n in HOLE_ITEMS:
        for layout in range(len(HOLE_LAYOUTS)):
            reps = repetitions_of(data, rf"^BM_HoleRadii/{n}/{layout}$")
            if reps:
                run["hole_items"][(n, layout)] = statistics.median(seconds(b) for b in reps) * 1e3
    return run


def harness_run(command, out_dir, name, sizes=True):
    """wine_run.py (or, without sizes, write_run.py) through command (a prefix), its JSON result or None with
    the reason."""
    result = os.path.join(out_dir, name + ".json")
    if os.path.exists(result):
        os.unlink(result)
    size_args = [str(WINE_HOLES), str(LOAD_HOLES)] if sizes else []
    proc = subprocess.run(command + size_args + [result], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if proc.returncode != 0 or not os.path.exists(result):
        lines = proc.stdout.strip().splitlines()
        return None, lines[-1] if lines else "it failed"
    with open(result, encoding="utf-8") as f:
        return json.load(f), ""


def fmt_ms(ms):
    return f"{ms:,.2f} ms" if ms < 10000 else f"{ms / 1000:,.1f} s"


def met(ok):
    return "met" if ok else "not met"


def write_table(runs, write, write_reason, lines, goals):
    """The rows and goals of writing the result: BM_WriteBesideLoad, BM_PairedPass and write_run.py."""
    lines.append("Writing the result (`vekhost --out`: item by item into a new file) beside loading the drawing the pass"
                 " ran on, both in every iteration, in turns, in processor time; write / load is the median of the paired"
                 " per-repetition ratios [lowest, highest]; the pass is the module's per hole above (1 entry per hole);"
                 " the write's elapsed time adds what the system's writing to disk held it up:")
    lines.append("")
    header = "| holes |" + "".join(f" run {r + 1}: load, pass, write per hole | run {r + 1}: write / load |"
                                  f" run {r + 1}: write, elapsed |" for r in range(len(runs)))
    lines.append(header)
    lines.append("|---:|" + "---:|---:|---:|" * len(runs))
    for holes in WRITE_SIZES:
        row = f"| {holes:,} |"
        for run in runs:
            w = run["write"].get(holes)
            p = run["paired"].get((1, holes))
            if w is None:
                row += " not run | | |"
                continue
            pass_us = f"{p['module_ns'] / 1000:,.2f} us" if p else "n/a"
            row += (f" {w['load_us']:,.2f} us, {pass_us}, {w['write_us']:,.2f} us |"
                    f" {w['ratio']:.2f}x [{w['low']:.2f}, {w['high']:.2f}] | {w['elapsed_us']:,.2f} us |")
        lines.append(row)
    lines.append("")
    worst = [max((run["write"][h]["ratio"] for h in WRITE_GOAL_SIZES if h in run["write"]), default=None)
             for run in runs]
    complete = all(len([h for h in WRITE_GOAL_SIZES if h in run["write"]]) == len(WRITE_GOAL_SIZES) for run in runs)
    sizes = " and ".join(f"{h:,}" for h in WRITE_GOAL_SIZES)
    goals.append(f"- writing the result at most {GOAL_WRITE_PER_LOAD:.0f}x the load per hole ({sizes} holes):"
                 f" worst paired median {', '.join('n/a' if w is None else f'{w:.2f}x' for w in worst)}"
                 f" ({met(complete and max(worst) <= GOAL_WRITE_PER_LOAD)})")
    if not write:
        lines.append(f"Peak memory of the write, and the Wine run: not run ({write_reason})")
        lines.append("")
        goals.append(f"- peak memory while writing: not measured ({write_reason})")
        return
    lines.append("| native vekhost, `start; pick all; event 0` | result file per hole | peak without `--out` |"
                 " peak with `--out` |")
    lines.append("|---|---:|---:|---:|")
    rows = {row["holes"]: row for row in write["native"]}
    for holes, row in rows.items():
        lines.append(f"| {holes:,} holes | {row['result_bytes'] / holes:,.0f} bytes |"
                     f" {row['peak_pass_bytes'] / 2**20:,.0f} MiB | {row['peak_write_bytes'] / 2**20:,.0f} MiB |")
    lines.append("")
    peaks = [rows[h]["peak_write_bytes"] / rows[h]["peak_pass_bytes"] for h in WRITE_GOAL_SIZES if h in rows]
    goals.append(f"- peak memory while writing at most {(GOAL_WRITE_PEAK - 1) * 100:.0f}% above the peak after the"
                 f" pass ({sizes} holes): {', '.join(f'{(p - 1) * 100:+.1f}%' for p in peaks)}"
                 f" ({met(len(peaks) == len(WRITE_GOAL_SIZES) and max(peaks) <= GOAL_WRITE_PEAK)})")
    wine = write.get("wine")
    if wine:
        ok = wine["same_as_native"] and wine["read_back_same"]
        lines.append(f"Under Wine, vekhost.exe with `--out` on {wine['holes']:,} holes ended after"
                     f" {fmt_ms(wine['ms'])} with a result of {wine['result_bytes']:,} bytes"
                     f" ({'byte for byte' if wine['same_as_native'] else 'NOT'} the native one); reading it back and"
                     f" writing it again took {fmt_ms(wine['read_back_ms'])} and gave"
                     f" {'the same bytes' if wine['read_back_same'] else 'OTHER bytes'}.")
        lines.append("")
        goals.append(f"- under Wine, {wine['holes']:,} holes with `--out` end and write the whole file, which reads back"
                     f" equal: {wine['result_bytes']:,} bytes in {fmt_ms(wine['ms'])} ({met(ok)})")
    else:
        goals.append("- under Wine, 1,000,000 holes with `--out`: not run")


def table(runs, native, native_reason, wine, wine_reason, write, write_reason, cores, cpu, repetitions):
    lines = [f"Vortane benchmarks, {datetime.date.today().isoformat()}, {cores} cores, native Release build;"
             f" {len(runs)} runs of {repetitions} repetitions each in random order,"
             f" {'pinned to CPU ' + str(cpu) if cpu is not None else 'not pinned'}", ""]
    goals = []
    for entries in (1, 3):
        plural = "entry" if entries == 1 else "entries"
        lines.append(f"Creation pass, 2 items per hole, {entries} selection {plural} per hole; module / floor is the"
                     " median of the paired per-repetition ratios [lowest, highest]:")
        lines.append("")
        header = "| holes |" + "".join(f" run {r + 1}: module / floor | run {r + 1}: module per hole (floor) |"
                                      for r in range(len(runs)))
        lines.append(header)
        lines.append("|---:|" + "---:|---:|" * len(runs))
        worst_ratio = [0.0] * len(runs)
        flat = [None] * len(runs)
        for holes in SIZES:
            row = f"| {holes:,} |"
            for r, run in enumerate(runs):
                p = run["paired"].get((entries, holes))
                if p is None:
                    row += " not run | | |"
                    continue
                worst_ratio[r] = max(worst_ratio[r], p["ratio"])
                row += (f" {p['ratio']:.2f}x [{p['low']:.2f}, {p['high']:.2f}] |"
                        f" {p['module_ns']:,.0f} ns ({p['floor_ns']:,.0f} ns) |")
            lines.append(row)
        for r, run in enumerate(runs):
            small, large = run["paired"].get((entries, SIZES[0])), run["paired"].get((entries, SIZES[-1]))
            flat[r] = large["module_ns"] / small["module_ns"] if small and large else None
        lines.append("")
        complete = all(len([h for h in SIZES if (entries, h) in run["paired"]]) == len(SIZES) for run in runs)
        goals.append(f"- {entries} {plural} per hole, module / floor at most {GOAL_OVERHEAD:.2f}x at every size:"
                     f" worst paired median {', '.join(f'{w:.2f}x' for w in worst_ratio)}"
                     f" ({met(complete and max(worst_ratio) <= GOAL_OVERHEAD)})")
        goals.append(f"- {entries} {plural} per hole, per-hole time 1,000,000 vs 1,000 within {GOAL_FLAT:.1f}x:"
                     f" {', '.join('n/a' if f is None else f'{f:.2f}x' for f in flat)}"
                     f" ({met(all(f is not None and f <= GOAL_FLAT for f in flat))})")

    lines.append("The simulated host with many entries per owner, ns per entry (median of the repetitions):")
    lines.append("")
    lines.append("| path | " + " | ".join(f"{n:,} per owner" for n in OWNER_SIZES) + " | largest / smallest |")
    lines.append("|---|" + "---:|" * (len(OWNER_SIZES) + 1))
    for name, what, _ in HOST_PATHS:
        for r, run in enumerate(runs):
            values = [run["paths"].get((name, n)) for n in OWNER_SIZES]
            if None in values:
                continue
            spread = max(values) / min(values)
            lines.append(f"| {what} (run {r + 1}) | " + " | ".join(f"{v:,.0f}" for v in values) +
                         f" | {spread:.2f}x |")
        spreads = [max(v) / min(v) for v in ([run["paths"].get((name, n)) for n in OWNER_SIZES] for run in runs)
                   if None not in v]
        goals.append(f"- {what}: per entry the same within {GOAL_PER_ENTRY:.1f}x from 100 to 10,000:"
                     f" {', '.join(f'{s:.2f}x' for s in spreads)}"
                     f" ({met(len(spreads) == len(runs) and max(spreads) <= GOAL_PER_ENTRY)})")
    lines.append("")

    lines.append("| other | " + " | ".join(f"run {r + 1}" for r in range(len(runs))) + " |")
    lines.append("|---|" + "---:|" * len(runs))
    for n in LOAD_SIZES:
        lines.append(f"| drawing load, {n:,} holes, per hole ({runs[0].get('load_file_bytes', 0):,.0f} bytes of"
                     " file each) | " + " | ".join(f"{run['load'].get(n, float('nan')):,.0f} ns" for run in runs) +
                     " |")
    for n in ITEM_SIZES:
        lines.append(f"| one hole of {n:,} machining items: read and its record filled | " +
                     " | ".join(fmt_ms(run["items"].get(n, float("nan"))) for run in runs) + " |")
    lines.append("| master file load, 51 rows | " +
                 " | ".join(f"{run['master_us']:,.1f} us" for run in runs) + " |")
    lines.append("| delete pass, 100,000 tagged segments | " +
                 " | ".join(f"{fmt_ms(run['delete_ms'])} ({run['delete_ms'] * 10:,.0f} ns per segment)"
                            for run in runs) + " |")
    lines.append("")
    lines.append("One hole with many machining items, read by the module (the host's record, the items in radius"
                 " order), ms (median of the repetitions):")
    lines.append("")
    lines.append("| items | " + " | ".join(f"{layout} (run {r + 1})" for layout in HOLE_LAYOUTS
                                          for r in range(len(runs))) + " |")
    lines.append("|---:|" + "---:|" * (len(HOLE_LAYOUTS) * len(runs)))
    for n in HOLE_ITEMS:
        lines.append(f"| {n:,} | " + " | ".join(f"{run['hole_items'].get((n, layout), float('nan')):,.2f}"
                                                for layout in range(len(HOLE_LAYOUTS)) for run in runs) + " |")
    lines.append("")
    slowest = [max((run["hole_items"].get((HOLE_ITEMS[-1], layout), float("inf"))
                    for layout in range(len(HOLE_LAYOUTS))), default=float("inf")) for run in runs]
    goals.append(f"- one hole of {HOLE_ITEMS[-1]:,} items read within {GOAL_HOLE_ITEMS_MS / 1000:.0f} s in every"
                 f" layout: slowest {', '.join(fmt_ms(v) for v in slowest)}"
                 f" ({met(all(v <= GOAL_HOLE_ITEMS_MS for v in slowest))})")
    load_ns = [run["load"].get(LOAD_HOLES) for run in runs]
    goals.append(f"- drawing load natively at most {GOAL_LOAD_NS:,.0f} ns per hole ({LOAD_HOLES:,} holes):"
                 f" {', '.join(f'{v:,.0f} ns' for v in load_ns if v)}"
                 f" ({met(all(v is not None and v <= GOAL_LOAD_NS for v in load_ns))})")
    items_ms = [run["items"].get(ITEM_SIZES[-1]) for run in runs]
    goals.append(f"- one hole of {ITEM_SIZES[-1]:,} items read and handed over within {GOAL_ITEMS_MS / 1000:.0f} s:"
                 f" {', '.join(fmt_ms(v) for v in items_ms if v)}"
                 f" ({met(all(v is not None and v <= GOAL_ITEMS_MS for v in items_ms))})")

    lines.append("| harness runs | |")
    lines.append("|---|---:|")
    if native:
        lines.append(f"| native vekhost, {LOAD_HOLES:,} holes ({native['file_bytes_per_hole']:,.0f} bytes of file each):"
                     f" peak memory per hole, loaded and started | {native['load_peak_bytes_per_hole']:,.0f} bytes |")
        lines.append(f"| native vekhost, the same: peak memory per hole after `start; pick all; event 0` |"
                     f" {native['pass_peak_bytes_per_hole']:,.0f} bytes |")
        lines.append(f"| native vekhost, {LOAD_HOLES:,} holes: `start` less `start` on 2 holes |"
                     f" {fmt_ms(native['load_ms'])} |")
        lines.append(f"| native vekhost, {WINE_HOLES:,} holes, 3 entries each: the pass | {fmt_ms(native['pass_ms'])} |")
        goals.append(f"- peak memory natively at most {GOAL_LOAD_BYTES:,.0f} bytes per hole for the loaded drawing:"
                     f" {native['load_peak_bytes_per_hole']:,.0f} bytes"
                     f" ({met(native['load_peak_bytes_per_hole'] <= GOAL_LOAD_BYTES)})")
    else:
        lines.append(f"| native vekhost | not run: {native_reason} |")
        goals.append(f"- peak memory natively at most {GOAL_LOAD_BYTES:,.0f} bytes per hole: not measured")
    if wine:
        lines.append(f"| Wine: vekhost.exe, {LOAD_HOLES:,} holes: `start` (drawing loaded, module started) |"
                     f" {fmt_ms(wine['start_loaded_ms'])} |")
        lines.append(f"| Wine: the same less `start` on 2 holes (Wine's and the process's start-up) |"
                     f" {fmt_ms(wine['load_ms'])} |")
        lines.append(f"| Wine: vekhost.exe, {LOAD_HOLES:,} holes: peak memory per hole, loaded and started |"
                     f" {wine['load_peak_bytes_per_hole']:,.0f} bytes |")
        lines.append(f"| Wine: Vortane.dll in vekhost.exe, {WINE_HOLES:,} holes, 3 entries each: the pass |"
                     f" {fmt_ms(wine['pass_ms'])} |")
        goals.append(f"- under Wine, {LOAD_HOLES:,} holes loaded and ready for `start` within"
                     f" {GOAL_WINE_LOAD_MS / 1000:.0f} s: {fmt_ms(wine['load_ms'])} beyond Wine's own start-up,"
                     f" {fmt_ms(wine['start_loaded_ms'])} in all ({met(wine['load_ms'] <= GOAL_WINE_LOAD_MS)})")
        goals.append(f"- under Wine, peak memory at most {GOAL_WINE_LOAD_BYTES:,.0f} bytes per hole for the loaded"
                     f" drawing: {wine['load_peak_bytes_per_hole']:,.0f} bytes"
                     f" ({met(wine['load_peak_bytes_per_hole'] <= GOAL_WINE_LOAD_BYTES)})")
    else:
        lines.append(f"| Wine | not run: {wine_reason} |")
        goals.append(f"- under Wine, {LOAD_HOLES:,} holes loaded within 1 s: not run ({wine_reason})")
    lines.append("")
    write_table(runs, write, write_reason, lines, goals)
    lines.append("Goals (each figure from run 1, run 2; met when every run meets it):")
    lines.extend(goals)
    lines.append("")
    lines.append("The floor makes the pass's host calls alone, with the same records (checked call by call against"
                 " the module before timing). Harness runs: medians of up to 5 runs (3 for the load); the pass is"
                 " `start; pick all; event 0` less `start; pick all`.")
    return "\n".join(lines) + "\n"


def paste_run(cross):
    """The paste timing of the cross tree (bench/paste_bench_win.cpp) under Wine: its table, or why it did not run."""
    exe = os.path.join(cross, "bench", "paste_bench.exe")
    if not os.path.exists(exe):
        return "Paste into a code field: not run (no paste_bench.exe in the cross build)\n"
    proc = subprocess.run([os.path.join(ROOT, "tools", "wine-session"), "wine", exe], stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True)
    if proc.returncode != 0:
        lines = proc.stdout.strip().splitlines()
        return f"Paste into a code field: not run ({lines[-1] if lines else 'it failed'})\n"
    return proc.stdout


def write_readme(text):
    path = os.path.join(HERE, "README.md")
    with open(path, encoding="utf-8") as f:
        readme = f.read()
    begin, end = "<!-- figures -->\n", "<!-- /figures -->\n"
    if begin not in readme or end not in readme:
        print("bench: README.md has no figures markers; left alone", flush=True)
        return
    head, rest = readme.split(begin, 1)
    _, tail = rest.split(end, 1)
    with open(path, "w", encoding="utf-8") as f:
        f.write(head + begin + text + end + tail)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tree")
    parser.add_argument("--cross", default="")
    parser.add_argument("--repetitions", type=int, default=int(os.environ.get("VORTANE_BENCH_REPETITIONS", "5")))
    parser.add_argument("--no-readme", action="store_true")
    args = parser.parse_args()
    tree = os.path.abspath(args.tree)
    binary = os.path.join(tree, "bench", "vortane_bench")
    out_dir = os.path.join(tree, "results")
    os.makedirs(out_dir, exist_ok=True)
    cpu = pinned_cpu()

    runs, context = [], {}
    for r in range(RUNS):
        print(f"bench: run {r + 1} of {RUNS} ({args.repetitions} repetitions)", flush=True)
        data = run_benchmarks(binary, os.path.join(out_dir, f"run{r + 1}.json"), args.repetitions, cpu)
        context = data["context"]
        runs.append(summarise(data))

    print("bench: the native harness", flush=True)
    exe = os.path.join(tree, "tests", "vekhost_native")
    native, native_reason = (None, "no native harness built")
    if os.path.exists(exe):
        native, native_reason = harness_run(["/usr/bin/python3", os.path.join(HERE, "wine_run.py"), "--native", exe],
                                            out_dir, "native_harness")
    wine, wine_reason = (None, "no cross build given")
    if args.cross:
        bin_dir = os.path.join(os.path.abspath(args.cross), "app", "bin")
        if all(os.path.exists(os.path.join(bin_dir, n)) for n in ("vekhost.exe", "VekLib.dll", "Vortane.dll")):
            print("bench: the Wine run", flush=True)
            wine, wine_reason = harness_run([os.path.join(ROOT, "tools", "wine-session"), "/usr/bin/python3",
                                             os.path.join(HERE, "wine_run.py"), bin_dir], out_dir, "wine")
        else:
            wine_reason = f"no cross build in {args.cross}"
    write, write_reason = (None, "no native harness built")
    if os.path.exists(exe):
        print("bench: writing the result", flush=True)
        command = ["/usr/bin/python3", os.path.join(HERE, "write_run.py"), exe]
        if wine:
            command = [os.path.join(ROOT, "tools", "wine-session")] + command + ["--wine", bin_dir]
        write, write_reason = harness_run(command, out_dir, "write", sizes=False)
    text = table(runs, native, native_reason, wine, wine_reason, write, write_reason,
                 context.get("num_cpus", os.cpu_count()), cpu, args.repetitions)
    if args.cross:
        print("bench: the paste under Wine", flush=True)
        text += "\n" + paste_run(os.path.abspath(args.cross))
    with open(os.path.join(tree, "table.md"), "w", encoding="utf-8") as f:
        f.write(text)
    if not args.no_readme:
        write_readme(text)
    print()
    print(text)


if __name__ == "__main__":
    main()
