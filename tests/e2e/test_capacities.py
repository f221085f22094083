#!/usr/bin/python3
"""The capacities the module passes the host, at their limit, with the real
module under Wine: a hole of exactly 20 segments and a segment of exactly 100
figures are read to their last entry (the circle that gives the centre lies
there), one more of either is never seen (no circle, so no symbol)."""
import os
import unittest

import vektest

# hole id -> (segments, figures in its last segment, drawn?)
HOLES = {1: (20, 1, True), 2: (21, 1, False), 3: (1, 100, True), 4: (1, 101, False)}


def drawing():
    segments, holes = [], []
    next_id = 1000
    for hole, (count, figures, _) in HOLES.items():
        cx = hole * 100.0
        ids = []
        for s in range(count):
            last = s == count - 1
            seg_id = hole * 100 + s + 1
            ids.append(seg_id)
            items = []
            n = figures if last else 1
            for f in range(n):
                next_id += 1
                if last and f == n - 1:
                    items.append({"id": next_id, "type": 2, "cx": cx, "cy": 0, "r": 3.3})
                else:
                    items.append({"id": next_id, "type": 1, "x1": cx - 1, "y1": -1, "x2": cx + 1, "y2": 1})
            segments.append({"id": seg_id, "layer": 2, "figures": items})
        holes.append({"id": hole, "status": 0, "segments": ids, "items": [{"code": 404, "diameter": 6.6}]})
    return {"segments": segments, "holes": holes}


@unittest.skipUnless(vektest.module_has_main_dialog(), "the create pass is confirmed in the main dialog")
class CapacityTest(vektest.WineTestCase):
    def test_twenty_segments_and_a_hundred_figures_are_read_to_the_end_and_no_further(self):
        install = vektest.Install(self.tmp)
        plate = drawing()
        run = install.run(plate, "start; pick all; confirm", ui="ok")
        self.assertEqual(run.rc, 0, run.stdout + run.stderr)
        old = {s["id"] for s in plate["segments"]}
        centres = set()
        for segment in run.drawing["segments"]:
            if segment["id"] not in old and segment["figures"][0]["type"] == 2:
                centres.add(segment["figures"][0]["cx"])
        self.assertEqual(centres, {h * 100.0 for h, (_, _, drawn) in HOLES.items() if drawn})
        for hole, (count, figures, _) in HOLES.items():
            with self.subTest(hole=hole):
                self.assertIn(f"VekHolGetHoleSegmentId({hole}, 20) = {min(count, 20)}", run.trace)
                last = hole * 100 + min(count, 20)
                self.assertIn(f"VekFigGetFigure2({{{last}, {hole}}}, 100) = {min(figures if count <= 20 else 1, 100)}",
                              run.trace)


if __name__ == "__main__":
    unittest.main(verbosity=2)
