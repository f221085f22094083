"""Times the creation pass and the drawing's load in the real harness.

  wine_run.py BIN_DIR HOLES LOAD_HOLES RESULT.json             (vekhost.exe under Wine; inside tools/wine-session)
  wine_run.py --native VEKHOST HOLES LOAD_HOLES RESULT.json    (the native harness, with peak memory)

The drawing is the benchmark's own layout (module_fixture.cpp): per hole one
segment of a circle and two lines, items 401/10 and 451/12; `pick all` picks
all three figures. The pass is the difference of the medians of
`start; pick all; event 0` and `start; pick all`. The load is `start` on a
drawing of LOAD_HOLES holes against `start` on one of two holes (the
process, the module and Wine's own start-up cancel out). Natively, the peak
resident memory of the load and of `start; pick all; event 0` on LOAD_HOLES
holes, less that of two holes; under Wine that of the load."""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = 5


def drawing(holes):
    segments, hole_list = [], []
    for h in range(holes):
        base = 4 * h + 1
        x, y = (h % 1000) * 50.0, (h // 1000) * 50.0
        segments.append({"id": base, "layer": 0, "figures": [
            {"id": base + 1, "type": 2, "cx": x, "cy": y, "r": 5},
            {"id": base + 2, "type": 1, "x1": x - 6, "y1": y, "x2": x + 6, "y2": y},
            {"id": base + 3, "type": 1, "x1": x, "y1": y - 6, "x2": x, "y2": y + 6}]})
        hole_list.append({"id": h + 1, "status": 0, "segments": [base],
                          "items": [{"code": 401, "diameter": 10}, {"code": 451, "diameter": 12}]})
    return {"segments": segments, "holes": hole_list}


def master_files(folder):
    """The benchmark's 51-row tables."""
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "Vortane1.txt"), "w", newline="\n") as f:
        for i in range(51):
            hole = 3.0 + i
            f.write(f"{hole:g}\t{hole * 1.6:g}\t{hole * 1.7:g}\n")
    with open(os.path.join(folder, "Vortane2.txt"), "w", newline="\n") as f:
        for i in range(51):
            hole = 3.0 + i
            f.write(f"{hole:g}\t{hole * 1.4:g}\n")


def timed(command):
    start = time.perf_counter()
    proc = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    elapsed = (time.perf_counter() - start) * 1000.0
    if proc.returncode != 0:
        raise SystemExit(f"{' '.join(command[:3])}...: exit {proc.returncode}: {proc.stderr.decode(errors='replace')}")
    return elapsed, proc.stdout.decode("utf-8", "replace")


def peak_of(command):
    """Peak resident KB of one run, measured in a fresh child of its own."""
    code = ("import resource, subprocess, sys\n"
            "p = subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)\n"
            "sys.exit(p.returncode) if p.returncode else print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)")
    proc = subprocess.run([sys.executable, "-c", code] + command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    if proc.returncode != 0:
        raise SystemExit(f"{' '.join(command[:3])}...: exit {proc.returncode}: {proc.stderr.decode(errors='replace')}")
    return int(proc.stdout.decode().strip())


def write_drawing(path, holes):
    with open(path, "w", encoding="utf-8") as f:
        json.dump(drawing(holes), f)
    return os.path.getsize(path)


def main():
    native = sys.argv[1] == "--native"
    args = sys.argv[2:] if native else sys.argv[1:]
    source, holes, load_holes, result = args[0], int(args[1]), int(args[2]), args[3]
    work = tempfile.mkdtemp(prefix="vortane-bench-run-")
    try:
        bin_dir = os.path.join(work, "app", "bin")
        os.makedirs(bin_dir)
        if native:
            exe = os.path.join(bin_dir, "vekhost_native")
            shutil.copy2(source, exe)
            command = [exe]
        else:
            for name in ("vekhost.exe", "VekLib.dll", "Vortane.dll"):
                shutil.copy2(os.path.join(source, name), bin_dir)
            command = ["wine", os.path.join(bin_dir, "vekhost.exe")]
            # The module's defaults, whatever a dialog test saved in this prefix before.
            subprocess.run(["wine", "reg", "delete", "HKCU\\Software\\Gelvintra\\VEK\\Vortane", "/f"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        master_files(os.path.join(work, "app", "vek_ap"))
        # Two holes first: a harness that does not draw is not worth minutes.
        probe = os.path.join(work, "probe.json")
        write_drawing(probe, 2)
        _, out = timed(command + [probe, "--run", "start; pick all; event 0"])
        if "message: -.육각볼트 작성수량 : 2\\n-.스크류 플러스 작성수량 : 2" not in out.splitlines():
            messages = [l for l in out.splitlines() if l.startswith("message: ")]
            raise SystemExit(f"the harness did not draw two holes ({' / '.join(messages) or 'no message'})")
        path = os.path.join(work, "drawing.json")
        write_drawing(path, holes)
        pick, full = [], []
        expected = f"-.육각볼트 작성수량 : {holes}\\n-.스크류 플러스 작성수량 : {holes}"
        runs = RUNS
        while len(full) < runs:
            pick.append(timed(command + [path, "--run", "start; pick all"])[0])
            elapsed, out = timed(command + [path, "--run", "start; pick all; event 0"])
            if f"message: {expected}" not in out.splitlines():
                raise SystemExit(f"the pass did not report {holes} and {holes}: {out[-300:]}")
            full.append(elapsed)
            # A run of minutes needs no median.
            if elapsed > 20000:
                runs = 1
        data = {"holes": holes, "pick_ms": statistics.median(pick), "full_ms": statistics.median(full),
                "pass_ms": statistics.median(full) - statistics.median(pick)}

        big = os.path.join(work, "load.json")
        data["load_holes"] = load_holes
        data["file_bytes_per_hole"] = write_drawing(big, load_holes) / load_holes
        small_ms = [timed(command + [probe, "--run", "start"])[0] for _ in range(3)]
        big_ms = [timed(command + [big, "--run", "start"])[0] for _ in range(3)]
        data["start_small_ms"] = statistics.median(small_ms)
        data["start_loaded_ms"] = statistics.median(big_ms)
        data["load_ms"] = data["start_loaded_ms"] - data["start_small_ms"]
        # Under Wine the harness is the wine process itself, the one waited for.
        base = peak_of(command + [probe, "--run", "start; pick all; event 0"])
        load = peak_of(command + [big, "--run", "start"])
        data["load_peak_bytes_per_hole"] = (load - base) * 1024.0 / load_holes
        if native:
            full_peak = peak_of(command + [big, "--run", "start; pick all; event 0"])
            data["pass_peak_bytes_per_hole"] = (full_peak - base) * 1024.0 / load_holes
        with open(result, "w", encoding="utf-8") as f:
            json.dump(data, f)
        print(json.dumps(data))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
