#!/usr/bin/python3
"""from-dxf against the floor: a minimal ezdxf script that reads the same file and lists its circles.

    /usr/bin/python3 bench/dxf_bench.py [--repetitions N] [--profile] [--vekdxf PATH]

Two drawings written here with ezdxf: a plate of about 2 MB (counterbored holes as circles, as
blocks and as pairs of arcs, centre lines, texts) and a file of one circle. Each repetition runs
the floor and the converter once each on a drawing, in turns (the order alternating), each a new
process; a repetition's ratio is the converter's time over the floor's. The table gives the
median of those ratios [lowest, highest] and the median times; goals: at most 1.5x at 2 MB, at
most 2x on the tiny file. --profile prints where the converter's time goes on the 2 MB plate.
"""
import argparse
import io
import os
import statistics
import subprocess
import sys
import tempfile
import time

import ezdxf

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
VEKDXF = os.path.join(ROOT, "tools", "dxf", "vekdxf")
FLOOR = """import sys
import ezdxf
for e in ezdxf.readfile(sys.argv[1]).modelspace().query("CIRCLE"):
    print(e.dxf.center.x, e.dxf.center.y, e.dxf.radius)
"""
GOALS = {"tiny": 2.0, "2 MB plate": 1.5}


def plate(path: str, size: int) -> None:
    doc = ezdxf.new("R2010", setup=True)
    doc.header["$INSUNITS"] = 4
    for name in ("HOLES", "CB", "CENTER", "TEXT"):
        doc.layers.add(name)
    msp = doc.modelspace()
    block = doc.blocks.new("CB_M6")
    block.add_circle((0, 0), 3.3, dxfattribs={"layer": "HOLES"})
    block.add_circle((0, 0), 5.5, dxfattribs={"layer": "CB"})
    i = 0
    while True:
        x, y = (i % 100) * 20.0, (i // 100) * 20.0
        kind = i % 4
        if kind == 0:
            msp.add_circle((x, y), 3.3, dxfattribs={"layer": "HOLES"})
            msp.add_circle((x, y), 5.5, dxfattribs={"layer": "CB"})
        elif kind == 1:
            msp.add_blockref("CB_M6", (x, y))
        elif kind == 2:
            msp.add_arc((x, y), 4.5, 0, 180, dxfattribs={"layer": "HOLES"})
            msp.add_arc((x, y), 4.5, 180, 360, dxfattribs={"layer": "HOLES"})
        else:
            msp.add_line((x - 6, y), (x + 6, y), dxfattribs={"layer": "CENTER"})
            msp.add_line((x, y - 6), (x, y + 6), dxfattribs={"layer": "CENTER"})
        if i % 50 == 0:
            msp.add_text(f"H{i}", dxfattribs={"layer": "TEXT", "insert": (x, y + 8), "height": 2})
        i += 1
        if i % 500 == 0:
            stream = io.StringIO()
            doc.write(stream)
            if len(stream.getvalue()) >= size:
                break
    doc.saveas(path)


def timed(command) -> float:
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repetitions", type=int, default=15)
    parser.add_argument("--profile", action="store_true")
    parser.add_argument("--vekdxf", default=VEKDXF, help="the converter to time (another version, to compare)")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory(prefix="dxf-bench-") as tmp:
        floor = os.path.join(tmp, "floor.py")
        with open(floor, "w") as f:
            f.write(FLOOR)
        files = {"tiny": os.path.join(tmp, "tiny.dxf"), "2 MB plate": os.path.join(tmp, "plate.dxf")}
        doc = ezdxf.new("R2010")
        doc.modelspace().add_circle((1, 2), 3)
        doc.saveas(files["tiny"])
        plate(files["2 MB plate"], 2_000_000)
        if args.profile:
            subprocess.run([sys.executable, "-m", "cProfile", "-s", "cumulative", args.vekdxf, "from-dxf",
                            files["2 MB plate"], os.path.join(tmp, "p.json"), "--default-code", "1"])
            return 0
        out = os.path.join(tmp, "out.json")
        print(f"from-dxf against the floor, {args.repetitions} paired repetitions, {os.cpu_count()} cores\n")
        print("| drawing | size | floor | from-dxf | from-dxf / floor [lowest, highest] | goal |")
        print("|---|---:|---:|---:|---:|---|")
        met = True
        for name, path in files.items():
            ratios, ours, base = [], [], []
            for k in range(args.repetitions):
                runs = [("floor", [sys.executable, floor, path]),
                        ("ours", [args.vekdxf, "from-dxf", path, out, "--default-code", "1"])]
                got = dict((label, timed(command)) for label, command in (runs if k % 2 else runs[::-1]))
                ours.append(got["ours"])
                base.append(got["floor"])
                ratios.append(got["ours"] / got["floor"])
            ratio = statistics.median(ratios)
            ok = ratio <= GOALS[name]
            met = met and ok
            print(f"| {name} | {os.path.getsize(path):,} bytes | {statistics.median(base) * 1000:,.0f} ms | "
                  f"{statistics.median(ours) * 1000:,.0f} ms | {ratio:.2f}x [{min(ratios):.2f}, {max(ratios):.2f}] | "
                  f"at most {GOALS[name]:g}x: {'met' if ok else 'missed'} |")
        return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
