#!/usr/bin/python3
"""A delete mode takes only what its own pick catches: after a hole pick by
Ctrl+A (which catches the drawn symbols too), a box around one hole deletes
exactly that hole's symbols of the mode's kind, in each of the three modes,
on the small plate drawn by the real module under Wine."""

import json
import math
import os
import shutil
import tempfile
import unittest

import vektest

SMALL_PLATE = os.path.join(vektest.SOURCE, "samples", "small-plate.json")
DELETE_BUTTONS = {"all": 12002, "bolt": 12001, "screw": 12008}
KINDS = {"all": {"bolt", "head", "plug"}, "bolt": {"bolt", "head"}, "screw": {"plug"}}


def kind_of(segment):
    if "8889" in segment.get("attributes", {}):
        return "plug"
    figures = segment["figures"]
    return "head" if len(figures) == 1 and figures[0]["type"] == 2 else "bolt"


def bounds(figure):
    if figure["type"] == 2:
        r = figure["r"]
        return figure["cx"] - r, figure["cy"] - r, figure["cx"] + r, figure["cy"] + r
    return (min(figure["x1"], figure["x2"]), min(figure["y1"], figure["y2"]),
            max(figure["x1"], figure["x2"]), max(figure["y1"], figure["y2"]))


def centre(segment):
    boxes = [bounds(f) for f in segment["figures"]]
    return ((min(b[0] for b in boxes) + max(b[2] for b in boxes)) / 2,
            (min(b[1] for b in boxes) + max(b[3] for b in boxes)) / 2)


@unittest.skipUnless(vektest.module_has_main_dialog(), "the delete modes are chosen in the main dialog")
class DeleteRangeTest(vektest.WineTestCase):
    @classmethod
    def setUpClass(cls):
        cls.top = tempfile.mkdtemp(prefix="vortane-delete-range-")
        cls.install = vektest.Install(cls.top)
        vektest.reg_delete_settings()
        drawn = cls.install.run(SMALL_PLATE, "start; pick all; confirm", ui="ok")
        assert drawn.rc == 0, drawn.stdout + drawn.stderr
        cls.drawn = drawn.drawing
        cls.drawn_path = os.path.join(cls.top, "drawn.json")
        with open(cls.drawn_path, "w", encoding="utf-8") as f:
            json.dump(cls.drawn, f)
        with open(SMALL_PLATE, encoding="utf-8") as f:
            old = {s["id"] for s in json.load(f)["segments"]}
        cls.symbols = {s["id"]: s for s in cls.drawn["segments"] if s["id"] not in old}

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.top, ignore_errors=True)

    def symbols_at(self, point):
        return {i for i, s in self.symbols.items() if math.dist(centre(s), point) < 1e-6}

    def box_around(self, point):
        """The smallest box holding every symbol at the point, with a little room."""
        ids = self.symbols_at(point)
        boxes = [bounds(f) for i in ids for f in self.symbols[i]["figures"]]
        box = (min(b[0] for b in boxes) - 0.5, min(b[1] for b in boxes) - 0.5,
               max(b[2] for b in boxes) + 0.5, max(b[3] for b in boxes) + 0.5)
        # The box must catch nothing drawn at another hole, or the test proves nothing.
        for i, s in self.symbols.items():
            if i not in ids:
                inside = all(box[0] <= b[0] and box[1] <= b[1] and b[2] <= box[2] and b[3] <= box[3]
                             for b in map(bounds, s["figures"]))
                self.assertFalse(inside, f"symbol {i} of another hole lies in the box {box}")
        return box

    def test_a_box_around_one_hole_deletes_only_that_holes_symbols_of_the_modes_kind(self):
        kinds = {kind_of(s) for s in self.symbols.values()}
        self.assertEqual(kinds, {"bolt", "head", "plug"})
        # A hole with a bolt and its head, and a hole with a plug.
        points = sorted({centre(s) for s in self.symbols.values()})
        bolt_hole = next(p for p in points if {kind_of(self.symbols[i]) for i in self.symbols_at(p)} == {"bolt", "head"})
        plug_hole = next(p for p in points if {kind_of(self.symbols[i]) for i in self.symbols_at(p)} == {"plug"})
        for mode, button in DELETE_BUTTONS.items():
            for point in (bolt_hole, plug_hole):
                with self.subTest(mode=mode, hole=point):
                    box = self.box_around(point)
                    script = "start; pick all; confirm; pick box {} {} {} {}; event 0".format(*box)
                    run = self.install.run(self.drawn_path, script, ui=f"click {button}")
                    self.assertEqual(run.rc, 0, run.stdout + run.stderr)
                    left = {s["id"] for s in run.drawing["segments"]}
                    gone = set(self.symbols) - left
                    expected = {i for i in self.symbols_at(point) if kind_of(self.symbols[i]) in KINDS[mode]}
                    self.assertEqual(gone, expected)
                    # Everything else, the host's own segments included, stays.
                    self.assertEqual(left, {s["id"] for s in self.drawn["segments"]} - expected)
                    deletes = [l for l in run.trace if l.startswith("VekSgmDeleteSegment(")]
                    self.assertEqual(len(deletes), len(expected), deletes)


if __name__ == "__main__":
    unittest.main(verbosity=2)
