"""Times writing the result (vekhost --out) beside the load and the pass, in
the real harness, and checks the largest result under Wine.

  write_run.py VEKHOST_NATIVE [--wine BIN_DIR] RESULT.json

The drawing is the benchmark's layout (wine_run.py). For 10,000, 100,000 and
1,000,000 holes, natively, in processor time (user and system, as the
process's own cost, whatever else runs on the machine): the load is `start`
less `start` on two holes, the pass `start; pick all; event 0` less
`start; pick all`, the write the pass with `--out` less the pass without it,
each a median of its runs; beside them the write in elapsed time (which adds
the machine's own writing to its disk), and the peak resident memory of the
pass with and without `--out`. With --wine
(inside tools/wine-session): vekhost.exe makes the 1,000,000-hole result
with `--out`, which must be byte for byte the native one, and then reads
that file back and writes it again, byte for byte the same."""
import filecmp
import json
import os
import resource
import shutil
import statistics
import sys
import tempfile
import time

import wine_run

SIZES = [10000, 100000, 1000000]
PASS = "start; pick all; event 0"


def cpu_ms(command):
    """Processor time (user and system) and elapsed time of one run, in ms."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    wall, _ = wine_run.timed(command)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime) * 1000.0
    return cpu, wall


def native_sizes(exe, work):
    """Per size: load, pass and write in us per hole, the two peaks in bytes, the result's size."""
    probe = os.path.join(work, "probe.json")
    wine_run.write_drawing(probe, 2)
    start_small = statistics.median(cpu_ms([exe, probe, "--run", "start"])[0] for _ in range(5))
    rows = []
    for holes in SIZES:
        path = os.path.join(work, f"drawing-{holes}.json")
        wine_run.write_drawing(path, holes)
        out = os.path.join(work, f"result-{holes}.json")
        runs = 3 if holes >= 1000000 else 5
        start, pick, full, written, full_wall, written_wall = [], [], [], [], [], []
        for _ in range(runs):
            # In turns, so that the machine's moods fall on all four alike.
            start.append(cpu_ms([exe, path, "--run", "start"])[0])
            pick.append(cpu_ms([exe, path, "--run", "start; pick all"])[0])
            cpu, wall = cpu_ms([exe, path, "--run", PASS])
            full.append(cpu)
            full_wall.append(wall)
            # A new file each time: replacing the last one would add the cost of deleting it.
            if os.path.exists(out):
                os.unlink(out)
            cpu, wall = cpu_ms([exe, path, "--run", PASS, "--out", out])
            written.append(cpu)
            written_wall.append(wall)
        peak_pass = wine_run.peak_of([exe, path, "--run", PASS]) * 1024
        os.unlink(out)
        peak_write = wine_run.peak_of([exe, path, "--run", PASS, "--out", out]) * 1024
        per_hole = 1000.0 / holes
        rows.append({
            "holes": holes,
            "load_us": (statistics.median(start) - start_small) * per_hole,
            "pass_us": (statistics.median(full) - statistics.median(pick)) * per_hole,
            "write_us": (statistics.median(written) - statistics.median(full)) * per_hole,
            "write_wall_us": (statistics.median(written_wall) - statistics.median(full_wall)) * per_hole,
            "peak_pass_bytes": peak_pass,
            "peak_write_bytes": peak_write,
            "result_bytes": os.path.getsize(out),
        })
        print(json.dumps(rows[-1]), flush=True)
        if holes != SIZES[-1]:
            os.unlink(out)
        os.unlink(path)
    return rows


def wine_largest(bin_dir, work):
    """The 1,000,000-hole result under Wine against the native one, and read back."""
    app = os.path.join(work, "app", "bin")
    os.makedirs(app)
    for name in ("vekhost.exe", "VekLib.dll", "Vortane.dll"):
        shutil.copy2(os.path.join(bin_dir, name), app)
    holes = SIZES[-1]
    path = os.path.join(work, "drawing.json")
    wine_run.write_drawing(path, holes)
    out = os.path.join(work, "wine-result.json")
    began = time.perf_counter()
    ms, _ = wine_run.timed(["wine", os.path.join(app, "vekhost.exe"), path, "--run", PASS, "--out", out])
    os.unlink(path)
    data = {"holes": holes, "ms": ms, "result_bytes": os.path.getsize(out),
            "same_as_native": filecmp.cmp(out, os.path.join(work, f"result-{holes}.json"), shallow=False)}
    again = os.path.join(work, "wine-again.json")
    data["read_back_ms"], _ = wine_run.timed(["wine", os.path.join(app, "vekhost.exe"), out, "--out", again])
    data["read_back_same"] = filecmp.cmp(out, again, shallow=False)
    data["total_s"] = time.perf_counter() - began
    return data


def main():
    args = sys.argv[1:]
    wine_bin = None
    if "--wine" in args:
        at = args.index("--wine")
        wine_bin = args[at + 1]
        del args[at:at + 2]
    exe, result = args
    work = tempfile.mkdtemp(prefix="vortane-bench-write-")
    try:
        bin_dir = os.path.join(work, "app", "bin")
        os.makedirs(bin_dir)
        native = os.path.join(bin_dir, "vekhost_native")
        shutil.copy2(exe, native)
        wine_run.master_files(os.path.join(work, "app", "vek_ap"))
        data = {"native": native_sizes(native, work)}
        if wine_bin:
            shutil.rmtree(os.path.join(work, "app", "bin"))
            data["wine"] = wine_largest(wine_bin, work)
        with open(result, "w", encoding="utf-8") as f:
            json.dump(data, f)
        print(json.dumps(data))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
