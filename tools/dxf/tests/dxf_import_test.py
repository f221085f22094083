"""A hand-made DXF plate (fixtures/plate.dxf, written by ezdxf) into a
drawing file: which entities become holes and segments, their layers,
codes, colours and line types, pinned; and the circles agree with what
ezdxf itself reads from the file."""
import math
import os
import unittest

import ezdxf

from dxftest import FIXTURES, ToolTestCase

PLATE = os.path.join(FIXTURES, "plate.dxf")
CODES = ["--code", "HOLES-M10=406", "--code", "plug=452", "--code", "910=301", "--code", "구멍=999",
         "--code", "OUTLINE=606"]

# Circle (centre, radius) -> (host layer, machining code, host colour, host line type).
CIRCLES = {
    (10.0, 10.0, 5.5): (2, 406, 2, 0),     # by layer: green -> host 2
    (90.0, 10.0, 5.5): (2, 406, 2, 0),
    (50.0, 10.0, 4.864): (3, 452, 10, 1),  # ACI 4 cyan; the layer's dashes
    (30.0, 30.0, 3.0): (910, 301, 3, 0),   # true colour 255,64,192 on a red layer
    (70.0, 30.0, 2.5): (4, 999, 8, 0),     # Korean layer name, yellow
    (20.0, 45.0, 2.0): (2, 406, 2, 0),     # seen from below: x mirrored
    (80.0, 45.0, 5.5): (2, 406, 2, 0),
    (80.0, 45.0, 8.75): (1, 606, 0, 0),
}
LAYER_LINES = ['layer "OUTLINE" -> 1', 'layer "HOLES-M10" -> 2', 'layer "Plug" -> 3', 'layer "구멍" -> 4']


def circles_of(drawing):
    segments = {s["id"]: s for s in drawing["segments"]}
    out = {}
    for hole in drawing["holes"]:
        for sid, item in zip(hole["segments"], hole["items"]):
            (f,) = segments[sid]["figures"]
            key = (round(f["cx"], 9), round(f["cy"], 9), round(f["r"], 9))
            out[key] = (segments[sid]["layer"], item["code"], f["color"], f["linetype"])
            assert math.isclose(item["diameter"], 2 * f["r"])
    return out


class ImportTest(ToolTestCase):
    def convert(self, *extra):
        out = self.path("plate.json")
        run = self.ok("from-dxf", PLATE, out, *extra)
        return self.read_json(out), run

    def test_every_circle_becomes_a_hole_with_its_layers_code(self):
        drawing, run = self.convert(*CODES)
        self.assertEqual(len(drawing["holes"]), 8)
        for hole in drawing["holes"]:
            self.assertEqual((hole["status"], len(hole["segments"]), len(hole["items"]), hole["fault"]), (0, 1, 1, None))
        self.assertEqual(circles_of(drawing), CIRCLES)
        self.assertEqual(run.stdout.splitlines()[1:], LAYER_LINES)
        # The text and the insert are reported; the block's own circle and paper space are not the plate.
        self.assertEqual(run.errors, ["vekdxf: note: not taken: 1 INSERT, 1 TEXT"])

    def test_circles_agree_with_the_independent_reader(self):
        drawing, _ = self.convert(*CODES)
        doc = ezdxf.readfile(PLATE)
        theirs = set()
        for e in doc.modelspace().query("CIRCLE"):
            centre = e.ocs().to_wcs(e.dxf.center)
            theirs.add((round(centre.x, 9), round(centre.y, 9), round(e.dxf.radius, 9)))
        self.assertEqual(set(circles_of(drawing)), theirs)

    def test_lines_arcs_and_polylines_become_untagged_segments_of_lines(self):
        drawing, _ = self.convert(*CODES)
        hole_segments = {sid for h in drawing["holes"] for sid in h["segments"]}
        plain = [s for s in drawing["segments"] if s["id"] not in hole_segments]
        self.assertEqual(len(plain), 5)
        outline, arc, slot, below, line = plain
        for s in plain:
            self.assertEqual(s["attributes"], {})
            self.assertTrue(all(f["type"] == 1 for f in s["figures"]))
        # The closed outline: chained, back to its start, the rounded corner within 0.01 of radius 5.
        figs = outline["figures"]
        self.assertEqual(outline["layer"], 1)
        for a, b in zip(figs, figs[1:] + figs[:1]):
            self.assertEqual((a["x2"], a["y2"]), (b["x1"], b["y1"]))
        corner = [f for f in figs if f["x1"] > 95 and f["y1"] >= 55 and f["y2"] > 55]
        self.assertGreater(len(corner), 4)
        for f in corner:
            self.assertAlmostEqual(math.hypot(f["x1"] - 95, f["y1"] - 55), 5.0, places=9)
            mid = ((f["x1"] + f["x2"]) / 2, (f["y1"] + f["y2"]) / 2)
            self.assertLess(5.0 - math.hypot(mid[0] - 95, mid[1] - 55), 0.01)
        # The arc from 0 to 90 degrees about (50, 30), red.
        self.assertEqual((arc["figures"][0]["x1"], arc["figures"][0]["y1"]), (70, 30))
        self.assertAlmostEqual(arc["figures"][-1]["x2"], 50, places=9)
        self.assertAlmostEqual(arc["figures"][-1]["y2"], 50, places=9)
        self.assertEqual({(f["color"], f["linetype"]) for f in arc["figures"]}, {(5, 0)})
        # The open slot (an old-style polyline): two straight parts, then a half circle about (35, 20).
        figs = slot["figures"]
        self.assertEqual((slot["layer"], {(f["color"], f["linetype"]) for f in figs}), (1, {(2, 0)}))
        self.assertEqual([(f["x1"], f["y1"], f["x2"], f["y2"]) for f in figs[:2]], [(20, 25, 20, 15), (20, 15, 35, 15)])
        self.assertEqual((figs[-1]["x2"], figs[-1]["y2"]), (35, 25))
        for f in figs[2:]:
            self.assertAlmostEqual(math.hypot(f["x2"] - 35, f["y2"] - 20), 5.0, places=9)
            self.assertGreaterEqual(f["x2"], 35 - 1e-9, "counter-clockwise: round the right-hand side")
        # The arc seen from below is mirrored: a half circle about (45, 40) over the top, as ezdxf has it.
        figs = below["figures"]
        ends = {(figs[0]["x1"], figs[0]["y1"]), (round(figs[-1]["x2"], 9), round(figs[-1]["y2"], 9))}
        (theirs,) = [e for e in ezdxf.readfile(PLATE).modelspace().query("ARC") if e.dxf.extrusion.z < 0]
        self.assertEqual(ends, {(round(p.x, 9), round(p.y, 9)) for p in (theirs.start_point, theirs.end_point)})
        self.assertEqual(ends, {(41, 40), (49, 40)})
        for f in figs:
            self.assertAlmostEqual(math.hypot(f["x2"] - 45, f["y2"] - 40), 4.0, places=9)
            self.assertGreaterEqual(f["y2"], 40 - 1e-9)
        # The line in true colour 0,128,255 with its own dashes.
        self.assertEqual(line["layer"], 910)
        self.assertEqual(line["figures"][0] | {"id": 0},
                         {"id": 0, "type": 1, "x1": 10, "y1": 50, "x2": 40, "y2": 50, "color": 7, "linetype": 1})

    def test_ids_are_unique_and_every_hole_segment_exists(self):
        drawing, _ = self.convert(*CODES)
        seg_ids = [s["id"] for s in drawing["segments"]]
        fig_ids = [f["id"] for s in drawing["segments"] for f in s["figures"]]
        self.assertEqual(len(set(seg_ids)), len(seg_ids))
        self.assertEqual(len(set(fig_ids)), len(fig_ids))
        self.assertEqual([h["id"] for h in drawing["holes"]], list(range(1, 9)))
        self.assertTrue({sid for h in drawing["holes"] for sid in h["segments"]} <= set(seg_ids))

    def test_concentric_circles_can_form_one_hole(self):
        drawing, _ = self.convert(*CODES, "--concentric")
        self.assertEqual(len(drawing["holes"]), 7)
        counterbored = [h for h in drawing["holes"] if len(h["items"]) == 2]
        self.assertEqual(len(counterbored), 1)
        self.assertEqual(counterbored[0]["items"], [{"code": 406, "diameter": 11}, {"code": 606, "diameter": 17.5}])
        self.assertEqual(circles_of(drawing), CIRCLES)

    def test_a_drawing_in_other_units_is_scaled_to_millimetres(self):
        with open(PLATE, encoding="utf-8", newline="") as f:
            text = f.read()
        units = "$INSUNITS\n 70\n4\n"
        self.assertIn(units, text)
        inches = self.path("inches.dxf")
        with open(inches, "w", encoding="utf-8", newline="") as f:
            f.write(text.replace(units, "$INSUNITS\n 70\n1\n"))
        out = self.path("inches.json")
        run = self.ok("from-dxf", inches, out, *CODES)
        self.assertIn("vekdxf: note: the drawing is in inches, scaled to millimetres", run.errors)
        drawing = self.read_json(out)
        scaled = {tuple(round(v * 25.4, 9) for v in k): v for k, v in CIRCLES.items()}
        got = {tuple(round(v, 6) for v in k): v for k, v in circles_of(drawing).items()}
        self.assertEqual(got, {tuple(round(v, 6) for v in k): v for k, v in scaled.items()})
        line = [s for s in drawing["segments"] if s["layer"] == 910 and s["figures"][0]["type"] == 1][0]
        self.assertAlmostEqual(line["figures"][0]["x2"], 40 * 25.4)

    def test_default_code_covers_layers_without_an_entry_and_names_ignore_case(self):
        drawing, _ = self.convert("--code", "holes-m10=410", "--default-code", "0")
        codes = {k: v[1] for k, v in circles_of(drawing).items()}
        self.assertEqual(codes, {k: (410 if v[0] == 2 else 0) for k, v in CIRCLES.items()})


if __name__ == "__main__":
    unittest.main(verbosity=2)
