"""Runs the benchmarks of vortane_bench size by size, the Wine run of the real
DLL in vekhost, and prints one table (also written to TREE/table.md).

  run_bench.py TREE [--cross CROSS_TREE] [--budget SECONDS]

A size is left out when the one before it projects a pass longer than the
budget; the table says so, with the projection."""
import argparse
import datetime
import json
import math
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
SIZES = [1000, 10000, 100000, 1000000]
WINE_HOLES = 10000


def run_benchmark(binary, name, out_dir, repetitions=3):
    """One benchmark (name as in its filter) -> its median real time in ms, and the run's context."""
    out = os.path.join(out_dir, name.replace("/", "_") + ".json")
    args = [binary, f"--benchmark_filter=^{name}$", f"--benchmark_repetitions={repetitions}",
            "--benchmark_report_aggregates_only=true", f"--benchmark_out={out}",
            "--benchmark_out_format=json", "--benchmark_format=console"]
    proc = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if proc.returncode != 0:
        sys.stderr.write(proc.stdout)
        raise SystemExit(f"bench: {name} failed")
    with open(out, encoding="utf-8") as f:
        data = json.load(f)
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    runs = []
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            raise SystemExit(f"bench: {name}: {b.get('error_message')}")
        if b.get("aggregate_name") == "median":
            return b["real_time"] * scale[b["time_unit"]], data["context"]
        if b.get("run_type") == "iteration":
            runs.append(b["real_time"] * scale[b["time_unit"]])
    # A single repetition reports no aggregates.
    if len(runs) == 1:
        return runs[0], data["context"]
    raise SystemExit(f"bench: {name}: no median in {out}")


def creation_passes(binary, out_dir, budget_s):
    """{(entries, holes): {"module": ms, "floor": ms}} and {(entries, holes): projected s} for sizes left out."""
    results, skipped = {}, {}
    for entries in (1, 3):
        previous = []
        for holes in SIZES:
            projected = 0.0
            if previous:
                (n1, t1) = previous[-1]
                # Quadratic until two sizes show the real growth.
                exponent = 2.0
                if len(previous) >= 2:
                    (n0, t0) = previous[-2]
                    exponent = max(1.0, math.log(t1 / t0) / math.log(n1 / n0))
                projected = t1 / 1000.0 * (holes / n1) ** exponent
                if projected > budget_s:
                    skipped[(entries, holes)] = projected
                    continue
            # Medians of three where a pass is short; one run where it is long.
            repetitions = 3 if projected < 5 else 1
            row = {}
            for kind, bench in (("module", "BM_CreationPass"), ("floor", "BM_HostCallFloor")):
                row[kind], _ = run_benchmark(binary, f"{bench}/{holes}/{entries}/manual_time", out_dir, repetitions)
            print(f"  {entries} entr{'y' if entries == 1 else 'ies'}/hole {holes:>9,} holes: module {row['module']:10.2f} ms,"
                  f" floor {row['floor']:10.2f} ms", flush=True)
            results[(entries, holes)] = row
            previous.append((holes, max(row["module"], row["floor"])))
    return results, skipped


def wine_run(cross, out_dir):
    """Median ms of the creation pass of the real DLL in vekhost under Wine, or None with a reason."""
    binary = os.path.join(cross, "app", "bin")
    if not all(os.path.exists(os.path.join(binary, n)) for n in ("vekhost.exe", "VekLib.dll", "Vortane.dll")):
        return None, f"no cross build in {cross}"
    result = os.path.join(out_dir, "wine.json")
    if os.path.exists(result):
        os.unlink(result)
    proc = subprocess.run([os.path.join(ROOT, "tools", "wine-session"), "/usr/bin/python3",
                           os.path.join(HERE, "wine_run.py"), binary, str(WINE_HOLES), result],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if proc.returncode != 0 or not os.path.exists(result):
        sys.stderr.write(proc.stdout)
        return None, "the Wine run failed"
    with open(result, encoding="utf-8") as f:
        return json.load(f), ""


def native_harness_run(tree, out_dir):
    exe = os.path.join(tree, "tests", "vekhost_native")
    if not os.path.exists(exe):
        return None
    result = os.path.join(out_dir, "native_harness.json")
    proc = subprocess.run(["/usr/bin/python3", os.path.join(HERE, "wine_run.py"), "--native", exe,
                           str(WINE_HOLES), result], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if proc.returncode != 0:
        print(f"bench: native harness left out: {proc.stdout.strip().splitlines()[-1]}", flush=True)
        return None
    with open(result, encoding="utf-8") as f:
        return json.load(f)


def fmt_ms(ms):
    return f"{ms:,.2f} ms" if ms < 10000 else f"{ms / 1000:,.1f} s"


def table(results, skipped, master_us, delete_ms, wine, wine_reason, native_harness, cores):
    lines = [f"Vortane benchmarks, {datetime.date.today().isoformat()}, {cores} cores, native Release build", ""]
    verdicts = []
    for entries in (1, 3):
        plural = "entry" if entries == 1 else "entries"
        lines.append(f"Creation pass, 2 items per hole, {entries} selection {plural} per hole:")
        lines.append("")
        lines.append("| holes | module pass | per hole | per hole vs 1,000 | floor per hole | module's own per hole"
                     " | module / floor |")
        lines.append("|---:|---:|---:|---:|---:|---:|---:|")
        base = floor_base = None
        worst_ratio, worst_overhead, floor_growth = 0.0, 0.0, 1.0
        for holes in SIZES:
            key = (entries, holes)
            if key not in results:
                lines.append(f"| {holes:,} | left out: a pass projects {skipped[key]:,.0f} s | | | | | |")
                continue
            r = results[key]
            per_hole = r["module"] * 1e6 / holes
            floor_per_hole = r["floor"] * 1e6 / holes
            base = base or per_hole
            floor_base = floor_base or floor_per_hole
            floor_growth = max(floor_growth, floor_per_hole / floor_base)
            overhead = r["module"] / r["floor"]
            worst_ratio = max(worst_ratio, per_hole / base)
            worst_overhead = max(worst_overhead, overhead)
            lines.append(f"| {holes:,} | {fmt_ms(r['module'])} | {per_hole:,.0f} ns | {per_hole / base:.2f}x"
                         f" | {floor_per_hole:,.0f} ns | {per_hole - floor_per_hole:,.0f} ns | {overhead:.2f}x |")
        lines.append("")
        measured = [h for h in SIZES if (entries, h) in results]
        span = f"{measured[0]:,} to {measured[-1]:,}" if measured else "no"
        flat = len(measured) == len(SIZES) and worst_ratio <= 1.5
        verdict = (f"- {entries} {plural} per hole: per-hole time within {worst_ratio:.2f}x over {span} holes"
                   f" (goal 1.5x from 1,000 to 1,000,000: {'met' if flat else 'not met'}); module / floor at"
                   f" most {worst_overhead:.2f}x (goal under 1.3x: {'met' if worst_overhead < 1.3 else 'not met'})")
        if floor_growth > 1.5:
            # When the host's own calls grow with the drawing they swamp the module's share.
            verdict += (f". The floor alone grows {floor_growth:.1f}x per hole: the host's calls get slower as the"
                        " drawing grows, so these figures measure the simulated host, not the module")
        verdicts.append(verdict)
    lines.append("| other | time |")
    lines.append("|---|---:|")
    lines.append(f"| master file load, 51 rows | {master_us:,.1f} us |")
    lines.append(f"| delete pass, 100,000 tagged segments | {fmt_ms(delete_ms)}"
                 f" ({delete_ms * 1e6 / 100000:,.0f} ns per segment) |")
    native10k = results.get((3, WINE_HOLES))
    if wine:
        line = f"| Wine: Vortane.dll in vekhost.exe, {WINE_HOLES:,} holes, 3 entries each | {fmt_ms(wine['pass_ms'])}"
        if native10k:
            line += f" ({wine['pass_ms'] / native10k['module']:.2f}x the native pass, {fmt_ms(native10k['module'])})"
        lines.append(line + " |")
    else:
        lines.append(f"| Wine: Vortane.dll in vekhost.exe, {WINE_HOLES:,} holes | not run: {wine_reason} |")
    if native_harness:
        lines.append(f"| native vekhost, the same drawing and script | {fmt_ms(native_harness['pass_ms'])} |")
    lines.append("")
    lines.append("Goals:")
    lines.extend(verdicts)
    lines.append("")
    lines.append("The floor makes the pass's host calls alone, with the same records (checked call by call against"
                 " the module before timing); the module's own cost per hole is the difference.")
    if wine or native_harness:
        lines.append("The harness runs are timed as the difference of the medians of `start; pick all; event 0` and"
                     " `start; pick all` (up to 5 runs each), so process start-up and the drawing's reading cancel"
                     " out.")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tree")
    parser.add_argument("--cross", default="")
    parser.add_argument("--budget", type=float, default=float(os.environ.get("VORTANE_BENCH_BUDGET", "120")))
    args = parser.parse_args()
    tree = os.path.abspath(args.tree)
    binary = os.path.join(tree, "bench", "vortane_bench")
    out_dir = os.path.join(tree, "results")
    os.makedirs(out_dir, exist_ok=True)

    print("bench: master file load and delete pass", flush=True)
    master_ms, context = run_benchmark(binary, "BM_MasterFileLoad", out_dir)
    delete_ms, _ = run_benchmark(binary, "BM_DeletePass/100000/manual_time", out_dir, 1)
    print("bench: creation passes", flush=True)
    results, skipped = creation_passes(binary, out_dir, args.budget)
    wine, reason = (None, "no cross build given")
    if args.cross:
        print("bench: the Wine run", flush=True)
        wine, reason = wine_run(os.path.abspath(args.cross), out_dir)
    print("bench: the native harness run", flush=True)
    native_harness = native_harness_run(tree, out_dir)
    text = table(results, skipped, master_ms * 1000.0, delete_ms, wine, reason, native_harness,
                 context.get("num_cpus", os.cpu_count()))
    with open(os.path.join(tree, "table.md"), "w", encoding="utf-8") as f:
        f.write(text)
    print()
    print(text)


if __name__ == "__main__":
    main()
