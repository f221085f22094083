"""Shapes to a drawing: layers numbered, holes found among the circles and arcs, machining codes
given by the user's rules."""
import collections
import itertools
import math
import re
from typing import Dict, List, Optional, Tuple

from . import BadInput, xdata
from .drawing import CIRCLE, INT32_MAX, LINE, MAX_ID, UINT32_MAX
from .dxf_geometry import arc_points, covers_full_turn


def parse_code(text: str, where: str) -> int:
    """A machining code from 0 to 4294967295, or BadInput naming where it was given."""
    if not re.fullmatch(r"[0-9]{1,10}", text) or int(text) > UINT32_MAX:
        raise BadInput(f'{where}: machining code "{text}" is not a number from 0 to 4294967295')
    return int(text)


def parse_code_rule(text: str) -> tuple:
    """A --code value: LAYER=CODE or D1-D2=CODE (diameters in mm, both ends included)."""
    left, equals, right = text.rpartition("=")
    if not equals or not left:
        raise BadInput(f'--code "{text}": expected LAYER=CODE or D1-D2=CODE')
    code = parse_code(right, f'--code "{text}"')
    m = re.fullmatch(r"\s*([0-9]+(?:\.[0-9]*)?)\s*-\s*([0-9]+(?:\.[0-9]*)?)\s*", left)
    if not m:
        return ("layer", left, code)
    if float(m.group(1)) > float(m.group(2)):
        raise BadInput(f'--code "{text}": the first diameter is larger than the second')
    return ("diameter", float(m.group(1)), float(m.group(2)), code)


def _numbers(shapes, rules: List[tuple]) -> Dict[str, int]:
    """Host layer numbers: a name that is a number keeps it, the others take free numbers in order of use;
    and BadInput for a --code rule that names no layer of them, or one twice."""
    used = {}
    for s in shapes:
        used.setdefault(s[2].upper(), s[2])
    number_of = {key: int(name) for key, name in used.items()
                 if re.fullmatch(r"[0-9]{1,10}", name) and int(name) <= INT32_MAX}
    taken = set(number_of.values())
    free = (n for n in itertools.count(1) if n not in taken)
    number_of.update([(key, next(free)) for key in used if key not in number_of])
    layer_rules = [r for r in rules if r[0] == "layer"]
    for k, (_, name, code) in enumerate(layer_rules):
        if name.upper() not in used:
            raise BadInput(f'--code {name}={code}: the drawing has no layer "{name}" with figures '
                           f"(layers: {', '.join(used.values()) or 'none'})")
        if name.upper() in (r[1].upper() for r in layer_rules[:k]):
            raise BadInput(f'--code: layer "{name}" is given twice')
    return number_of


def _code(rules: List[tuple], default: Optional[int], layer: str, diameter: float) -> Optional[int]:
    """The code of the first rule that matches a circle (the last item of each rule), else default."""
    return next((rule[-1] for rule in rules if rule[0] == "layer" and rule[1].upper() == layer.upper()
                 or rule[0] == "diameter" and rule[1] - 1e-6 <= diameter <= rule[2] + 1e-6), default)


class _Builder:
    """Segments, figures and holes with ids in order of making; the converter's own segments keep
    theirs, so that to-dxf knows which of them the module deleted."""

    def __init__(self, drawing: dict, number_of: Dict[str, int], own_ids: set):
        self.drawing, self.number_of, self.own_ids = drawing, number_of, own_ids
        self.ids = {"segment": 0, "figure": 0, "hole": 0}
        self.own_segments, self.own_holes = {}, {}

    def next_id(self, kind: str) -> int:
        self.ids[kind] += 1
        while kind == "segment" and self.ids[kind] in self.own_ids:
            self.ids[kind] += 1
        return self.ids[kind]

    def segment(self, shape, sid: Optional[int] = None) -> dict:
        number = self.number_of[shape[2].upper()]
        seg = {"id": sid or self.next_id("segment"), "layer": number, "attributes": {}, "figures": []}
        if shape[2] != str(number):
            seg["attributes"][xdata.LAYER_NAME] = shape[2]
        self.drawing["segments"].append(seg)
        return seg

    def figures(self, seg: dict, shape) -> None:
        """A shape's figures in a segment: a circle, or lines (an arc's remembers the arc)."""
        pen = {"color": shape[3], "linetype": shape[4]}
        if shape[0] == "circle":
            cx, cy, r = shape[1]
            seg["figures"].append({"id": self.next_id("figure"), "type": CIRCLE, "cx": cx, "cy": cy, "r": r, **pen})
            return
        points = shape[1]
        if shape[0] == "arc":
            cx, cy, r, a0, a1 = shape[1]
            seg["attributes"][xdata.ARC] = xdata.arc_text(cx, cy, r, a0, a1)
            points = arc_points(cx, cy, r, math.radians(a0), math.radians(a1 - a0), r)
        seg["figures"] += [{"id": self.next_id("figure"), "type": LINE, "x1": x1, "y1": y1, "x2": x2, "y2": y2, **pen}
                           for (x1, y1), (x2, y2) in zip(points, points[1:])]

    def own(self, shape) -> dict:
        """The segment (and hole) one of the converter's own entities belongs to, made when first met."""
        vek = shape[5]
        attributes = {n: t for n, t in vek["attributes"].items() if n not in (xdata.ARC, xdata.LAYER_NAME)}
        seg = self.own_segments.get(vek["segment"])
        if seg is None:
            seg = self.own_segments[vek["segment"]] = self.segment(
                shape, vek["segment"] if vek["segment"] in self.own_ids else None)
        # Every entity of a segment carries its attributes; one that lost some keeps the others'.
        for number, text in attributes.items():
            seg["attributes"].setdefault(number, text)
        if vek["hole"] is not None:
            hole = self.own_holes.setdefault(vek["hole"], {"id": 0, "status": 0, "segments": [], "items": []})
            if seg["id"] not in hole["segments"]:
                hole["segments"].append(seg["id"])
            hole["items"] += vek["items"]
            hole["status"] = hole["status"] or vek["status"]
        return seg


def convert(shapes: list, rules: List[tuple], default_code: Optional[int],
            tol: float) -> Tuple[dict, Dict[str, int], List[str]]:
    """The drawing of shapes (resolved, in mm): holes from circles, the rest as segments of lines; the circles
    no rule gives a code, by layer; and notes. A circle takes the code of the first rule that matches it,
    ("layer", NAME, CODE) or ("diameter", D1, D2, CODE), else default_code."""
    drawing = {"segments": [], "holes": []}
    uncoded = collections.Counter()
    own_ids = {s[5]["segment"] for s in shapes if s[5] is not None and 1 <= s[5]["segment"] <= MAX_ID}
    b = _Builder(drawing, _numbers(shapes, rules), own_ids)
    circles, arcs = [], []
    for shape in shapes:
        if shape[5] is not None:
            b.figures(b.own(shape), shape)
        elif shape[0] in ("circle", "arc"):
            (circles if shape[0] == "circle" else arcs).append(shape)
        else:
            b.figures(b.segment(shape), shape)
    for hole in b.own_holes.values():
        hole["id"] = b.next_id("hole")
        drawing["holes"].append(hole)
    # Arcs with one centre and radius that go all round are a circle (one arc from 0 to 360 too).
    for group in _groups(arcs, tol, True):
        if covers_full_turn([a[1] for a in group]):
            circles.append(("circle", group[0][1][:3]) + group[0][2:])
        else:
            for a in group:
                b.figures(b.segment(a), a)
    # Concentric circles are one hole, largest first; a circle drawn twice counts once.
    duplicates = 0
    for group in _groups(circles, tol, False):
        group.sort(key=lambda c: -c[1][2])
        hole, last = {"id": b.next_id("hole"), "status": 0, "segments": [], "items": []}, None
        for c in group:
            if last is not None and abs(last - c[1][2]) <= tol:
                duplicates += 1
                continue
            last = c[1][2]
            seg = b.segment(c)
            b.figures(seg, c)
            hole["segments"].append(seg["id"])
            code = _code(rules, default_code, c[2], 2.0 * last)
            if code is None:
                uncoded[c[2]] += 1
            hole["items"].append({"code": code or 0, "diameter": 2.0 * last})
        drawing["holes"].append(hole)
    return drawing, uncoded, [f"{duplicates} circles drawn twice over another counted once"] * bool(duplicates)


def _groups(shapes: list, tol: float, by_radius: bool) -> List[list]:
    """Shapes whose centres (and radii) lie within tol of the first of their group."""
    # Cells of tol: the group a shape joins is in its own cell or in one of the eight around it.
    cell, cells = max(tol, 1e-9), {}
    groups = []
    for s in shapes:
        cx, cy, r = s[1][:3]
        i, j = math.floor(cx / cell), math.floor(cy / cell)
        for g in (g for key in itertools.product((i - 1, i, i + 1), (j - 1, j, j + 1)) for g in cells.get(key, ())):
            g0 = groups[g][0][1]
            if math.hypot(g0[0] - cx, g0[1] - cy) <= tol and (not by_radius or abs(g0[2] - r) <= tol):
                groups[g].append(s)
                break
        else:
            cells.setdefault((i, j), []).append(len(groups))
            groups.append([s])
    return groups

