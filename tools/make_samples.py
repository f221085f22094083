#!/usr/bin/env python3
"""Writes the sample drawings samples/mould-plate.json and samples/small-plate.json.

    tools/make_samples.py           write both files
    tools/make_samples.py --check   exit 1 when a committed file differs from what this writes

Deterministic: the same files on every run and machine (no clock, no random
module, a fixed integer hash for the scattered ejector pins). Every drawing
is checked before it is written: unique segment, figure and hole ids, hole
segments that exist and hold a circle, concentric hole circles, a wall of
material between neighbouring holes, holes inside the plate.
"""
import json
import math
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Drawing layers and pens (host colour and line-type numbers).
LAYER_OUTLINE = 1
LAYER_HOLES = 2
LAYER_COOLING = 3
WHITE, GREEN, PINK, YELLOW, SALMON, GREY, CYAN = 0, 2, 3, 4, 6, 9, 10
SOLID, DASHES, CENTRE_LINE = 0, 1, 2

# Metric sizes in the order of the bolt master file; the position in this
# list is the last digits of the size's machining codes.
SIZES = [3, 4, 5, 6, 8, 10, 12, 14, 16, 20, 24, 30]
CLEARANCE = {3: 3.4, 4: 4.5, 5: 5.5, 6: 6.6, 8: 9, 10: 11, 12: 13.5, 14: 15.5, 16: 17.5, 20: 22, 24: 26, 30: 33}
COUNTERBORE = {3: 6.5, 4: 8, 5: 9.5, 6: 11, 8: 14, 10: 17.5, 12: 20, 14: 23, 16: 26, 20: 32, 24: 39, 30: 48}
TAP_DRILL = {3: 2.5, 4: 3.3, 5: 4.2, 6: 5.0, 8: 6.8, 10: 8.5, 12: 10.2, 14: 12.0, 16: 14.0, 20: 17.5, 24: 21.0, 30: 26.5}

# Pipe plug threads (thread major diameter), in the order of the plug master file.
PLUG_THREADS = ["1/8", "1/4", "3/8", "1/2", "3/4"]
PLUG_MAJOR = {"1/8": 9.728, "1/4": 13.157, "3/8": 16.662, "1/2": 20.955, "3/4": 26.441}
# Drilled channel under the plug and the spot face for its seal.
PLUG_DRILL = {"1/8": 8, "1/4": 10, "3/8": 12, "1/2": 16, "3/4": 20}
PLUG_SPOT_FACE = {"1/8": 15, "1/4": 19, "3/8": 23, "1/2": 27, "3/4": 33}


def code(base, size):
    return base + SIZES.index(size)


def plug_code(base, thread):
    return base + PLUG_THREADS.index(thread)


# Machining codes of this shop. Only 401-450 (bolts) and 451-499 (screw
# plugs) are the module's default ranges; everything else must be left alone.
CAP_SCREW_THROUGH = 401   # 401-412: through hole for a cap screw M3..M30
TAPPED_THREAD = 421       # 421-432: tapped hole M3..M30, the thread's nominal diameter
SCREW_PLUG = 451          # 451-455: pipe plug thread R 1/8 .. R 3/4, its major diameter
COUNTERBORE_CODE = 601    # 601-612: counterbore for the cap screw head
TAP_DRILL_CODE = 621      # 621-632: tap drill under a thread
PLUG_DRILL_CODE = 651     # 651-655: cooling drilling under a plug
SPOT_FACE_CODE = 661      # 661-665: spot face for the plug's seal
GUIDE_BUSH, GUIDE_BUSH_HEAD, RETURN_PIN, DOWEL_6, DOWEL_8, DOWEL_10 = 301, 302, 303, 304, 305, 306
EJECTOR = 500             # 500 + pin diameter: 503..512


def round_mm(v):
    return round(v, 6)


class Drawing:
    def __init__(self, figure_base):
        self.segments = []
        self.holes = []
        self.next_figure = figure_base

    def figure(self, kind, values, color, linetype):
        f = {"id": self.next_figure, "type": kind}
        if kind == 1:
            f.update(zip(("x1", "y1", "x2", "y2"), map(round_mm, values)))
        else:
            f.update(zip(("cx", "cy", "r"), map(round_mm, values)))
        f["color"] = color
        f["linetype"] = linetype
        self.next_figure += 1
        return f

    def segment(self, layer, figures):
        s = {"id": len(self.segments) + 1, "layer": layer, "attributes": {}, "figures": figures}
        self.segments.append(s)
        return s["id"]

    def polyline(self, layer, points, color, linetype=SOLID):
        figures = [self.figure(1, (*points[i], *points[(i + 1) % len(points)]), color, linetype)
                   for i in range(len(points))]
        return self.segment(layer, figures)

    def hole(self, x, y, items, circles):
        """items: [(code, diameter)]; circles: per segment a list of (diameter, colour, line type)."""
        segment_ids = [self.segment(LAYER_HOLES, [self.figure(2, (x, y, d / 2), c, lt) for d, c, lt in group])
                       for group in circles]
        self.holes.append({"id": len(self.holes) + 1, "status": 0, "segments": segment_ids,
                           "items": [{"code": c, "diameter": d} for c, d in items], "fault": None})

    # Hole kinds of a mould plate.
    def cap_screw(self, x, y, size):
        """Through hole with a counterbore; only the through hole carries a bolt code."""
        self.hole(x, y, [(code(CAP_SCREW_THROUGH, size), CLEARANCE[size]),
                         (code(COUNTERBORE_CODE, size), COUNTERBORE[size])],
                  [[(CLEARANCE[size], GREEN, SOLID)], [(COUNTERBORE[size], YELLOW, SOLID)]])

    def tapped(self, x, y, size):
        self.hole(x, y, [(code(TAP_DRILL_CODE, size), TAP_DRILL[size]), (code(TAPPED_THREAD, size), size)],
                  [[(TAP_DRILL[size], GREEN, SOLID)], [(size, GREEN, DASHES)]])

    def plug(self, x, y, thread, spot_face=False):
        items = [(plug_code(SCREW_PLUG, thread), PLUG_MAJOR[thread]), (plug_code(PLUG_DRILL_CODE, thread), PLUG_DRILL[thread])]
        circles = [(PLUG_DRILL[thread], CYAN, SOLID), (PLUG_MAJOR[thread], CYAN, DASHES)]
        if spot_face:
            items.append((plug_code(SPOT_FACE_CODE, thread), PLUG_SPOT_FACE[thread]))
            circles.append((PLUG_SPOT_FACE[thread], CYAN, SOLID))
        # Drill, thread and spot face drawn as one segment.
        self.hole(x, y, items, [circles])

    def pin_hole(self, x, y, hole_code, diameter, color=PINK):
        self.hole(x, y, [(hole_code, diameter)], [[(diameter, color, SOLID)]])

    def ejector(self, x, y, pin):
        # Clearance of half a millimetre around the pin in this plate.
        self.pin_hole(x, y, EJECTOR + pin, pin + 0.5, SALMON)

    def to_json(self):
        def line(record):
            return json.dumps(record, ensure_ascii=False, separators=(",", ":"))
        return ('{"segments": [\n  ' + ",\n  ".join(line(s) for s in self.segments) + "\n ],\n"
                ' "holes": [\n  ' + ",\n  ".join(line(h) for h in self.holes) + "\n ]}\n")


def rounded_rectangle(x0, y0, x1, y1, radius, steps=6):
    """Corners rounded by short lines: the host draws lines and circles only."""
    corners = [(x1 - radius, y0 + radius, -90), (x1 - radius, y1 - radius, 0),
               (x0 + radius, y1 - radius, 90), (x0 + radius, y0 + radius, 180)]
    points = []
    for cx, cy, start in corners:
        for k in range(steps + 1):
            a = math.radians(start + 90 * k / steps)
            points.append((cx + radius * math.cos(a), cy + radius * math.sin(a)))
    return points


def chamfered_rectangle(x0, y0, x1, y1, c):
    return [(x0 + c, y0), (x1 - c, y0), (x1, y0 + c), (x1, y1 - c), (x1 - c, y1), (x0 + c, y1), (x0, y1 - c), (x0, y0 + c)]


def scatter(i, j):
    """A fixed integer hash in 0..999 for grid position (i, j)."""
    h = (i * 73856093) ^ (j * 19349663) ^ 0x5BD1E995
    h = (h * 2654435761) & 0xFFFFFFFF
    return (h >> 8) % 1000


def mould_plate():
    """A 400 x 300 core plate: guide bushes, return pins, dowels, cap screws,
    tapped holes, cooling plugs and a field of ejector pins in the pocket."""
    d = Drawing(figure_base=10001)
    d.polyline(LAYER_OUTLINE, chamfered_rectangle(0, 0, 400, 300, 3), WHITE)
    pocket = (90, 70, 310, 230)
    d.polyline(LAYER_OUTLINE, rounded_rectangle(*pocket, 10), WHITE)

    # Cooling channels, drilled through from the sides, as centre lines.
    channels = [100, 135, 165, 200]
    for y in channels:
        d.segment(LAYER_COOLING, [d.figure(1, (4, y, 396, y), CYAN, CENTRE_LINE)])

    # Guide bushes with their flange counterbore; one corner offset so the halves fit one way only.
    for x, y in [(30, 30), (370, 30), (30, 270), (370, 265)]:
        d.hole(x, y, [(GUIDE_BUSH, 30), (GUIDE_BUSH_HEAD, 35)], [[(30, PINK, SOLID)], [(35, PINK, SOLID)]])
    for x, y in [(65, 80), (335, 80), (65, 220), (335, 220)]:
        d.pin_hole(x, y, RETURN_PIN, 21)
    for x, y in [(15, 150), (385, 150)]:
        d.pin_hole(x, y, DOWEL_10, 10)
    for x, y in [(100, 77), (300, 223)]:
        d.pin_hole(x, y, DOWEL_8, 8)

    # Plate screws: M12 along the long sides, M10 on the short sides.
    for x in (100, 200, 300):
        d.cap_screw(x, 16, 12)
        d.cap_screw(x, 284, 12)
    for y in (60, 240):
        d.cap_screw(16, y, 10)
        d.cap_screw(384, y, 10)
    # The core insert is screwed from below the pocket floor with M8 and M6.
    for x, y in [(120, 80), (280, 80), (120, 220), (280, 220)]:
        d.cap_screw(x, y, 8)
    for x, y in [(200, 78), (200, 222)]:
        d.cap_screw(x, y, 6)

    # Tapped holes: eye bolts, clamps, a nameplate and a water manifold (size, places).
    tapped = [
        (16, [(150, 45), (250, 45)]),
        (10, [(55, 120), (345, 120), (55, 180), (345, 180)]),
        (14, [(160, 255), (240, 255)]),
        (5, [(330, 35), (345, 35)]),
        (4, [(180, 290), (220, 290)]),
        (3, [(135, 10), (165, 10), (135, 24), (165, 24)]),
        (6, [(130, 268), (270, 268)]),
        (20, [(110, 40)]),
        (12, [(290, 40)]),
        (8, [(200, 40)]),
    ]
    for size, places in tapped:
        for x, y in places:
            d.tapped(x, y, size)

    # Cooling plugs where vertical connections meet the channels.
    for y in channels:
        for x in (30, 370):
            d.plug(x, y, "1/4", spot_face=(y in (100, 200)))
        for x in (48, 352):
            d.plug(x, y, "1/8")
    d.plug(130, 288, "3/8")
    d.plug(270, 288, "3/8")
    d.plug(200, 255, "1/2", spot_face=True)
    d.plug(75, 40, "3/4")

    # A few holes no default range covers.
    d.pin_hole(200, 150, 0, 3, GREY)     # centre mark, no code assigned
    d.pin_hole(8, 8, 400, 3, GREY)       # spot drill just below the bolt range
    d.pin_hole(392, 292, 500, 3, GREY)   # between the plug and ejector ranges
    d.pin_hole(350, 290, 999, 6, GREY)   # customer's special

    # Ejector pins in the pocket, clear of channels, screws and each other.
    x0, y0, x1, y1 = pocket
    sizes = [3, 4, 4, 5, 5, 5, 6, 6, 8, 10]
    for j, y in enumerate(range(y0 + 8, y1 - 7, 8)):
        for i, x in enumerate(range(x0 + 8, x1 - 7, 8)):
            h = scatter(i, j)
            if h < 100:
                continue
            pin = sizes[h % len(sizes)]
            r = (pin + 0.5) / 2
            if any(abs(y - c) < 4 + r + 2 for c in channels):
                continue
            if fits(d, x, y, r, wall=2.0):
                d.ejector(x, y, pin)
    return d


def small_plate():
    """A 120 x 80 clamp plate with a dozen holes, for the README and quick runs."""
    d = Drawing(figure_base=1001)
    d.polyline(LAYER_OUTLINE, chamfered_rectangle(0, 0, 120, 80, 2), WHITE)
    for x, y in [(12, 12), (108, 12), (12, 68), (108, 68)]:
        d.cap_screw(x, y, 6)
    for x, y in [(40, 40), (80, 40)]:
        d.tapped(x, y, 8)
    for x, y in [(60, 14), (60, 66)]:
        d.pin_hole(x, y, DOWEL_6, 6)
    d.plug(30, 60, "1/8")
    d.plug(90, 20, "1/8", spot_face=True)
    d.ejector(60, 40, 4)
    d.pin_hole(20, 40, 999, 5, GREY)
    return d


def hole_circles(d, hole):
    by_id = {s["id"]: s for s in d.segments}
    return [f for sid in hole["segments"] for f in by_id[sid]["figures"] if f["type"] == 2]


def fits(d, x, y, r, wall):
    for hole in d.holes:
        circles = hole_circles(d, hole)
        cx, cy = circles[0]["cx"], circles[0]["cy"]
        if math.hypot(cx - x, cy - y) < r + max(c["r"] for c in circles) + wall:
            return False
    return True


def check(d, width, height):
    seg_ids = [s["id"] for s in d.segments]
    assert len(seg_ids) == len(set(seg_ids)), "segment ids repeat"
    fig_ids = [f["id"] for s in d.segments for f in s["figures"]]
    assert len(fig_ids) == len(set(fig_ids)), "figure ids repeat"
    hole_ids = [h["id"] for h in d.holes]
    assert len(hole_ids) == len(set(hole_ids)), "hole ids repeat"
    known = set(seg_ids)
    owner = {}
    for hole in d.holes:
        assert hole["items"], f"hole {hole['id']} has no items"
        for sid in hole["segments"]:
            assert sid in known, f"hole {hole['id']}: segment {sid} does not exist"
            assert sid not in owner, f"segment {sid} belongs to holes {owner[sid]} and {hole['id']}"
            owner[sid] = hole["id"]
        circles = hole_circles(d, hole)
        assert circles, f"hole {hole['id']} has no circle"
        cx, cy = circles[0]["cx"], circles[0]["cy"]
        assert all((c["cx"], c["cy"]) == (cx, cy) for c in circles), f"hole {hole['id']}: circles not concentric"
        r = max(c["r"] for c in circles)
        assert r + 2 <= cx <= width - r - 2 and r + 2 <= cy <= height - r - 2, f"hole {hole['id']} too near the edge"
    for a in range(len(d.holes)):
        ca = hole_circles(d, d.holes[a])
        for b in range(a + 1, len(d.holes)):
            cb = hole_circles(d, d.holes[b])
            gap = math.hypot(ca[0]["cx"] - cb[0]["cx"], ca[0]["cy"] - cb[0]["cy"])
            gap -= max(c["r"] for c in ca) + max(c["r"] for c in cb)
            assert gap >= 1.5, f"holes {d.holes[a]['id']} and {d.holes[b]['id']} leave {gap:.2f} mm between them"


def main():
    outputs = {"mould-plate.json": (mould_plate(), 400, 300), "small-plate.json": (small_plate(), 120, 80)}
    stale = []
    for name, (drawing, width, height) in outputs.items():
        check(drawing, width, height)
        path = os.path.join(ROOT, "samples", name)
        text = drawing.to_json()
        if "--check" in sys.argv[1:]:
            with open(path, encoding="utf-8", newline="") as f:
                if f.read() != text:
                    stale.append(name)
            continue
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        print(f"{path}: {len(drawing.holes)} holes, {len(drawing.segments)} segments")
    if stale:
        print("out of date, run tools/make_samples.py: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
