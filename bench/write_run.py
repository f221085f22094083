"""The peak memory of writing the result (vekhost --out) in the real harness,
and the largest result under Wine.

  write_run.py VEKHOST_NATIVE [--wine BIN_DIR] RESULT.json

The drawing is the benchmark's layout (wine_run.py). For 10,000, 100,000 and
1,000,000 holes, natively: the peak resident memory of `start; pick all;
event 0` with and without `--out`, and the size of the result. With --wine
(inside tools/wine-session): vekhost.exe makes the 1,000,000-hole result
with `--out`, which must be byte for byte the native one, and then reads
that file back and writes it again, byte for byte the same. (The time of
writing is BM_WriteBesideLoad's, in-process beside the load.)"""
import filecmp
import json
import os
import shutil
import sys
import tempfile

import wine_run

SIZES = [10000, 100000, 1000000]
PASS = "start; pick all; event 0"


def native_peaks(exe, work):
    """Per size: the peak after the pass and while writing, in bytes, and the result's size."""
    rows = []
    for holes in SIZES:
        path = os.path.join(work, f"drawing-{holes}.json")
        wine_run.write_drawing(path, holes)
        out = os.path.join(work, f"result-{holes}.json")
        rows.append({
            "holes": holes,
            "peak_pass_bytes": wine_run.peak_of([exe, path, "--run", PASS]) * 1024,
            "peak_write_bytes": wine_run.peak_of([exe, path, "--run", PASS, "--out", out]) * 1024,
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
    ms, _ = wine_run.timed(["wine", os.path.join(app, "vekhost.exe"), path, "--run", PASS, "--out", out])
    os.unlink(path)
    data = {"holes": holes, "ms": ms, "result_bytes": os.path.getsize(out),
            "same_as_native": filecmp.cmp(out, os.path.join(work, f"result-{holes}.json"), shallow=False)}
    again = os.path.join(work, "wine-again.json")
    data["read_back_ms"], _ = wine_run.timed(["wine", os.path.join(app, "vekhost.exe"), out, "--out", again])
    data["read_back_same"] = filecmp.cmp(out, again, shallow=False)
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
        data = {"native": native_peaks(native, work)}
        if wine_bin:
            shutil.rmtree(bin_dir)
            data["wine"] = wine_largest(wine_bin, work)
        with open(result, "w", encoding="utf-8") as f:
            json.dump(data, f)
        print(json.dumps(data))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
