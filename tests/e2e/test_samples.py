"""The shipped master files and sample drawings.

Every default row is pinned here, with the rules a master file must keep
(TAB-separated numbers, ascending first column, at most 51 rows, no
header, LF or CRLF line ends). The sample drawings must hold together
(unique ids, existing segments, a circle per hole) and their coded items
must select the master-file row of the size their code names. With the
cross build present, the real module in the harness draws exactly the
pinned sizes at the sample holes.

Runs on its own as well (no Wine needed for the file checks):
    /usr/bin/python3 tests/e2e/test_samples.py
"""
import collections
import json
import os
import re
import subprocess
import sys
import unittest

import vektest

SOURCE = vektest.SOURCE
SAMPLES = os.path.join(SOURCE, "samples")

# Vortane1.txt: from hole diameter (nominal thread diameter), head circle
# (cap screw head dk, ISO 4762), width across flats (hex bolt s, JIS B 1180 annex).
BOLT_ROWS = [
    ("3", "5.5", "5.5"),
    ("4", "7", "7"),
    ("5", "8.5", "8"),
    ("6", "10", "10"),
    ("8", "13", "13"),
    ("10", "16", "17"),
    ("12", "18", "19"),
    ("14", "21", "22"),
    ("16", "24", "24"),
    ("20", "30", "30"),
    ("24", "36", "36"),
    ("30", "45", "46"),
]
# Vortane2.txt: from hole diameter (pipe thread major diameter), key size s (DIN 906).
PLUG_ROWS = [
    ("9.728", "5"),   # R 1/8
    ("13.157", "7"),  # R 1/4
    ("16.662", "8"),  # R 3/8
    ("20.955", "10"),  # R 1/2
    ("26.441", "12"),  # R 3/4
]
BOLT_SIZES = [3, 4, 5, 6, 8, 10, 12, 14, 16, 20, 24, 30]

# What a hole of each kind is drawn with, and the size whose row it must select:
# nominal diameter (tapped thread item), ISO 273 fine and medium clearance holes.
BOLT_HOLES = {
    3: (3, 3.2, 3.4), 4: (4, 4.3, 4.5), 5: (5, 5.3, 5.5), 6: (6, 6.4, 6.6), 8: (8, 8.4, 9), 10: (10, 10.5, 11),
    12: (12, 13, 13.5), 14: (14, 15, 15.5), 16: (16, 17, 17.5), 20: (20, 21, 22), 24: (24, 25, 26), 30: (30, 31, 33),
}

BOLT_RANGE = range(401, 451)
PLUG_RANGE = range(451, 500)
NUMBER = re.compile(r"^[0-9]+(\.[0-9]+)?$")


def read_bytes(name):
    with open(os.path.join(SAMPLES, name), "rb") as f:
        return f.read()


def rows_of(name):
    text = read_bytes(name).decode("ascii")
    return [tuple(line.split("\t")) for line in text.replace("\r\n", "\n").split("\n")[:-1]]


def load_drawing(name):
    with open(os.path.join(SAMPLES, name), encoding="utf-8") as f:
        return json.load(f)


def select_row(rows, diameter):
    """The module's selection rule: the last row before the first one above the diameter."""
    chosen = None
    for row in rows:
        if float(row[0]) > diameter:
            break
        chosen = row
    return chosen


def hole_centre(drawing, hole):
    segments = {s["id"]: s for s in drawing["segments"]}
    circles = [f for sid in hole["segments"] for f in segments[sid]["figures"] if f["type"] == 2]
    return circles[-1]["cx"], circles[-1]["cy"]


class MasterFilesTest(unittest.TestCase):
    def test_every_default_row_is_the_pinned_one(self):
        self.assertEqual(rows_of("Vortane1.txt"), BOLT_ROWS)
        self.assertEqual(rows_of("Vortane2.txt"), PLUG_ROWS)

    def test_files_keep_the_format_the_loader_reads(self):
        for name, columns in (("Vortane1.txt", 3), ("Vortane2.txt", 2)):
            with self.subTest(file=name):
                data = read_bytes(name)
                self.assertFalse(data.startswith(b"\xef\xbb\xbf"), "no byte order mark: it would spoil row 1")
                self.assertTrue(data.endswith(b"\n"), "the last row ends with a line end")
                crlf = data.count(b"\r\n")
                self.assertIn(crlf, (0, data.count(b"\n")), "one kind of line end, LF or CRLF")
                self.assertEqual(data.count(b"\r"), crlf, "no lone CR")
                rows = rows_of(name)
                self.assertLessEqual(len(rows), 51, "the loader stops at 51 rows")
                longest = max(len(line) for line in data.replace(b"\r\n", b"\n").split(b"\n"))
                self.assertLess(longest, 127, "every line fits the loader's read buffer")
                for number, row in enumerate(rows, 1):
                    self.assertEqual(len(row), columns, f"row {number}: {columns} TAB-separated columns")
                    for field in row:
                        # Also rules out a header or blank line: those would be rows of zeros.
                        self.assertRegex(field, NUMBER, f"row {number}: plain decimal numbers only")
                firsts = [float(row[0]) for row in rows]
                self.assertEqual(firsts, sorted(set(firsts)), "column 1 strictly ascending")

    def test_bolt_rows_apply_from_the_nominal_diameter_through_the_clearance_holes(self):
        for size, diameters in BOLT_HOLES.items():
            for d in diameters:
                with self.subTest(size=size, diameter=d):
                    self.assertEqual(select_row(BOLT_ROWS, d)[0], str(size))
        self.assertIsNone(select_row(BOLT_ROWS, 2.5), "below M3 no row: nothing is drawn")

    def test_plug_rows_apply_from_the_thread_major_diameter(self):
        for row in PLUG_ROWS:
            self.assertEqual(select_row(PLUG_ROWS, float(row[0])), row)
            self.assertEqual(select_row(PLUG_ROWS, float(row[0]) + 0.5), row)


class SampleDrawingsTest(unittest.TestCase):
    FIELDS = {
        "drawing": {"segments", "holes"},
        "segment": {"id", "layer", "attributes", "figures"},
        1: {"id", "type", "x1", "y1", "x2", "y2", "color", "linetype"},
        2: {"id", "type", "cx", "cy", "r", "color", "linetype"},
        "hole": {"id", "status", "segments", "items", "fault"},
        "item": {"code", "diameter"},
    }

    def drawings(self):
        return [(name, load_drawing(name)) for name in ("small-plate.json", "mould-plate.json")]

    def test_records_hold_exactly_the_fields_of_the_drawing_format(self):
        for name, d in self.drawings():
            with self.subTest(drawing=name):
                self.assertEqual(set(d), self.FIELDS["drawing"])
                for s in d["segments"]:
                    self.assertEqual(set(s), self.FIELDS["segment"])
                    self.assertEqual(s["attributes"], {}, "nothing tagged before the module runs")
                    for f in s["figures"]:
                        self.assertEqual(set(f), self.FIELDS[f["type"]])
                        self.assertTrue(0 <= f["color"] <= 15 and 0 <= f["linetype"] <= 9)
                        if f["type"] == 2:
                            self.assertGreater(f["r"], 0)
                for h in d["holes"]:
                    self.assertEqual(set(h), self.FIELDS["hole"])
                    self.assertEqual((h["status"], h["fault"]), (0, None))
                    for item in h["items"]:
                        self.assertEqual(set(item), self.FIELDS["item"])
                        self.assertIsInstance(item["code"], int)
                        self.assertGreater(item["diameter"], 0)

    def test_ids_are_unique_and_every_hole_has_its_segments_and_a_circle(self):
        for name, d in self.drawings():
            with self.subTest(drawing=name):
                seg_ids = [s["id"] for s in d["segments"]]
                fig_ids = [f["id"] for s in d["segments"] for f in s["figures"]]
                hole_ids = [h["id"] for h in d["holes"]]
                for ids in (seg_ids, fig_ids, hole_ids):
                    self.assertEqual(len(ids), len(set(ids)))
                used = [sid for h in d["holes"] for sid in h["segments"]]
                self.assertEqual(len(used), len(set(used)), "a segment belongs to one hole")
                self.assertTrue(set(used) <= set(seg_ids))
                segments = {s["id"]: s for s in d["segments"]}
                for h in d["holes"]:
                    circles = [f for sid in h["segments"] for f in segments[sid]["figures"] if f["type"] == 2]
                    self.assertTrue(circles, f"hole {h['id']}")
                    self.assertEqual(len({(c["cx"], c["cy"]) for c in circles}), 1, f"hole {h['id']}: concentric")
                    self.assertTrue(h["items"], f"hole {h['id']}")

    def test_coded_items_select_the_row_of_the_size_their_code_names(self):
        for name, d in self.drawings():
            for h in d["holes"]:
                for item in h["items"]:
                    code, diameter = item["code"], item["diameter"]
                    with self.subTest(drawing=name, hole=h["id"], code=code):
                        if code in BOLT_RANGE:
                            # 401.. through holes, 421.. tapped threads, both by size M3..M30.
                            self.assertLess((code - 401) % 20, len(BOLT_SIZES), "a code of a known size")
                            size = BOLT_SIZES[(code - 401) % 20]
                            self.assertEqual(select_row(BOLT_ROWS, diameter)[0], str(size))
                        elif code in PLUG_RANGE:
                            self.assertEqual(select_row(PLUG_ROWS, diameter), PLUG_ROWS[code - 451])

    def test_mould_plate_has_every_kind_of_hole(self):
        d = load_drawing("mould-plate.json")
        self.assertGreaterEqual(len(d["holes"]), 200)
        codes = collections.Counter(item["code"] for h in d["holes"] for item in h["items"])
        kinds = collections.Counter()
        for code, n in codes.items():
            kind = ("bolt" if code in BOLT_RANGE else "plug" if code in PLUG_RANGE else
                    "pin" if 301 <= code <= 320 else "ejector" if 501 <= code <= 560 else "other")
            kinds[kind] += n
        self.assertTrue(all(kinds[k] >= 4 for k in ("bolt", "plug", "pin", "ejector", "other")), kinds)
        self.assertTrue({0, 400, 500, 999} <= set(codes), "codes just outside the ranges, and none")
        items_per_hole = collections.Counter(len(h["items"]) for h in d["holes"])
        self.assertTrue(items_per_hole[2] and items_per_hole[3], items_per_hole)
        layers = {s["layer"] for s in d["segments"]}
        self.assertEqual(layers, {1, 2, 3})

    def test_small_plate_has_a_dozen_holes(self):
        self.assertEqual(len(load_drawing("small-plate.json")["holes"]), 12)

    def test_committed_drawings_are_what_the_generator_writes(self):
        proc = subprocess.run([sys.executable, os.path.join(SOURCE, "tools", "make_samples.py"), "--check"],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        self.assertEqual(proc.returncode, 0, proc.stderr.decode())


def expected_figures(drawing):
    """Per default settings: (centre, width across flats) of each hexagon and
    (centre, radius) of each head circle, both kinds counted."""
    hexagons, heads, plugs = collections.Counter(), collections.Counter(), collections.Counter()
    for h in drawing["holes"]:
        cx, cy = hole_centre(drawing, h)
        for item in h["items"]:
            if item["code"] in BOLT_RANGE:
                row = select_row(BOLT_ROWS, item["diameter"])
                hexagons[(round(cx, 6), round(cy, 6), float(row[2]))] += 1
                heads[(round(cx, 6), round(cy, 6), float(row[1]) / 2)] += 1
            elif item["code"] in PLUG_RANGE:
                row = select_row(PLUG_ROWS, item["diameter"])
                plugs[(round(cx, 6), round(cy, 6), float(row[1]))] += 1
    return hexagons, heads, plugs


def hexagon_of(segment):
    xs = [v for f in segment["figures"] for v in (f["x1"], f["x2"])]
    ys = [v for f in segment["figures"] for v in (f["y1"], f["y2"])]
    # Flats left and right: the width across flats is the x extent.
    return round((min(xs) + max(xs)) / 2, 6), round((min(ys) + max(ys)) / 2, 6), round(max(xs) - min(xs), 6)


@unittest.skipUnless(vektest.APP, "the harness part needs VORTANE_APP (the cross build, under tools/wine-session)")
class SamplesInTheHarnessTest(vektest.WineTestCase):
    def test_default_run_draws_the_pinned_sizes_at_every_coded_hole(self):
        install = vektest.Install(self.tmp)
        for name in ("small-plate.json", "mould-plate.json"):
            with self.subTest(drawing=name):
                drawing = load_drawing(name)
                run = install.run(os.path.join(SAMPLES, name), "start; pick all; confirm", ui="ok")
                self.assertEqual(run.rc, 0, run.stderr)
                hexagons, heads, plugs = expected_figures(drawing)
                bolts, screw_plugs = sum(hexagons.values()), sum(plugs.values())
                self.assertEqual(run.starting("message: "),
                                 [f"-.육각볼트 작성수량 : {bolts}\\n-.스크류 플러스 작성수량 : {screw_plugs}"])
                before = {s["id"] for s in drawing["segments"]}
                new = [s for s in run.drawing["segments"] if s["id"] not in before]
                drawn = collections.Counter()
                drawn_heads = collections.Counter()
                drawn_plugs = collections.Counter()
                for s in new:
                    self.assertEqual(s["layer"], 910)
                    kinds = {f["type"] for f in s["figures"]}
                    if s["attributes"] == {"8888": "HexBolt1"} and kinds == {1}:
                        self.assertEqual(len(s["figures"]), 6)
                        drawn[hexagon_of(s)] += 1
                    elif s["attributes"] == {"8888": "HexBolt1"} and kinds == {2}:
                        (c,) = s["figures"]
                        drawn_heads[(round(c["cx"], 6), round(c["cy"], 6), round(c["r"], 6))] += 1
                    elif s["attributes"] == {"8889": "HexBolt2"}:
                        self.assertEqual(len(s["figures"]), 6)
                        drawn_plugs[hexagon_of(s)] += 1
                    else:
                        self.fail(f"unexpected new segment {s}")
                self.assertEqual(drawn, hexagons)
                self.assertEqual(drawn_heads, heads)
                self.assertEqual(drawn_plugs, plugs)


if __name__ == "__main__":
    unittest.main(verbosity=2)
