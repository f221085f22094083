"""Times the creation pass of the real harness on a drawing of many holes.

  wine_run.py BIN_DIR HOLES RESULT.json             (vekhost.exe under Wine; run inside tools/wine-session)
  wine_run.py --native VEKHOST HOLES RESULT.json    (the native harness)

The drawing is the benchmark's own layout (module_fixture.cpp): per hole one
segment of a circle and two lines, items 401/10 and 451/12; `pick all` picks
all three figures. The pass is the difference of the medians of
`start; pick all; event 0` and `start; pick all`."""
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


def main():
    native = sys.argv[1] == "--native"
    args = sys.argv[2:] if native else sys.argv[1:]
    source, holes, result = args[0], int(args[1]), args[2]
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
        master_files(os.path.join(work, "app", "vek_ap"))
        # Two holes first: a harness that does not draw is not worth minutes.
        probe = os.path.join(work, "probe.json")
        with open(probe, "w", encoding="utf-8") as f:
            json.dump(drawing(2), f)
        _, out = timed(command + [probe, "--run", "start; pick all; event 0"])
        if "message: -.육각볼트 작성수량 : 2\\n-.스크류 플러스 작성수량 : 2" not in out.splitlines():
            messages = [l for l in out.splitlines() if l.startswith("message: ")]
            raise SystemExit(f"the harness did not draw two holes ({' / '.join(messages) or 'no message'})")
        path = os.path.join(work, "drawing.json")
        with open(path, "w", encoding="utf-8") as f:
            json.dump(drawing(holes), f)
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
        with open(result, "w", encoding="utf-8") as f:
            json.dump(data, f)
        print(json.dumps(data))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
