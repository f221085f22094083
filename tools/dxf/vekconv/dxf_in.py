"""The entities of a DXF's model space as shapes in millimetres: circles, arcs and lines, with
their layer, colour and line type. Blocks are read once each and placed by their inserts."""
import collections
import math
from typing import Dict, List, Optional, Tuple

from . import BadInput, palette, xdata
from .dxf_geometry import arc_data, arc_points, bulge_arc, bulge_circle, segments_for
from .dxf_read import Tick

# Refused past this many figures: nested and arrayed blocks multiply; a 100-byte file must not ask for a billion.
MAX_FIGURES = 2_000_000
MAX_BLOCK_DEPTH = 32
MAX_BULGE = 1e8
MAX_SPLINE_POINTS = 4096
TRUE_COLOR = 1 << 24  # colours from here on are 0xRRGGBB + TRUE_COLOR, below it ACI numbers
TOO_LARGE = f"the drawing expands to more than {MAX_FIGURES} figures (blocks inserted in blocks or arrays too large)"
# A shape: (kind, data, layer, colour, line type, the converter's own extended data, the entity).
# kind "circle": (cx, cy, r); "arc": (cx, cy, r, a0, a1) in degrees; "lines": [(x, y), ...].
Shape = tuple


class Skip(Exception):
    """An entity left out, and why (counted by kind and reason)."""


def _apply(m, points):
    a, b, c, d, e, f = m
    return [(a * x + b * y + c, d * x + e * y + f) for x, y in points]


def transform(shape: Shape, m, unit: float = 1.0) -> Shape:
    """A shape under the 2D affine map m = (a, b, c, d, e, f): x' = ax + by + c, y' = dx + ey + f;
    a circle or arc it does not keep round becomes lines for its size in mm (unit mm per drawing unit)."""
    kind, data = shape[0], shape[1]
    if kind == "lines":
        return ("lines", _apply(m, data)) + shape[2:]
    cx, cy, r = data[:3]
    a, b, _, d, e, _ = m
    sx, sy = math.hypot(a, d), math.hypot(b, e)
    if abs(sx - sy) <= 1e-9 * max(sx, sy) and abs(a * b + d * e) <= 1e-9 * sx * sy:  # circles stay circles
        (x, y), = _apply(m, ((cx, cy),))
        if kind == "circle":
            return ("circle", (x, y, r * sx)) + shape[2:]
        turn = math.degrees(math.atan2(d, a))
        a0, a1 = (turn - data[4], turn - data[3]) if a * e - b * d < 0 else (turn + data[3], turn + data[4])
        return ("arc", arc_data(x, y, r * sx, a0, a1)) + shape[2:]
    a0, sweep = (0.0, math.tau) if kind == "circle" else (math.radians(data[3]), math.radians(data[4] - data[3]))
    return ("lines", _apply(m, arc_points(cx, cy, r, a0, sweep, r * unit * max(sx, sy)))) + shape[2:]


def _up(e) -> bool:
    """True for an entity seen from above, False from below; Skip when it is tilted."""
    z = e.dxf.get("extrusion", None)
    if z is not None and (abs(z[0]) > 1e-9 * abs(z[2]) or abs(z[1]) > 1e-9 * abs(z[2]) or z[2] == 0):
        raise Skip("tilted out of the drawing plane")
    return z is None or z[2] > 0


class Importer:
    """Model space to shapes: run() gives them (resolved, in mm), what was left out {kind: count}, notes."""

    def __init__(self, doc, scale: float, tolerance: float, tick: Tick):
        self.doc, self.scale, self.tol, self.tick = doc, scale, tolerance / scale, tick
        self.figures = 0
        self.left_out = collections.Counter()
        self.inserts = collections.Counter()  # (problem, block name) -> inserts
        self.blocks, self.sizes, self.pens = {}, {}, {}

    def run(self) -> Tuple[List[Shape], Dict[str, int], List[str]]:
        msp = self.doc.modelspace()
        # Counted before anything is expanded: memoised per block, so linear in the file.
        if self._count(msp, ()) > MAX_FIGURES:
            raise BadInput(TOO_LARGE)
        raw: List[Shape] = []
        for n, e in enumerate(msp):
            if not n & 0x3FF:
                self.tick("converting", n, len(msp))
            self._entity(e, raw, self.left_out, own=True)
        m = (self.scale, 0.0, 0.0, 0.0, self.scale, 0.0)
        shapes = [self._resolve(transform(s, m) if self.scale != 1.0 else s) for s in raw]
        return shapes, self.left_out, [f'{n} INSERT of block "{name}" left out: {problem}'
                                       for (problem, name), n in sorted(self.inserts.items())]

    def _count(self, entities, chain: tuple) -> int:
        total = 0
        for e in entities:
            if e.dxftype() != "INSERT":
                total += 1
                continue
            name = e.dxf.get("name", "")
            key = name.upper()
            if key in chain:
                raise BadInput(f'{self._what(e)}: block "{name}" inserts itself')
            if len(chain) >= MAX_BLOCK_DEPTH:
                raise BadInput(f"{self._what(e)}: blocks nested more than {MAX_BLOCK_DEPTH} deep")
            if key not in self.sizes:
                block = self.doc.blocks.get(name)
                self.sizes[key] = 0 if block is None else self._count(block, chain + (key,))
            total += max(1, e.mcount) * max(1, self.sizes[key])
            if total > MAX_FIGURES:
                return total
        return total

    @staticmethod
    def _what(e) -> str:
        handle = e.dxf.get("handle")
        return f"{e.dxftype()} #{handle}" if handle else e.dxftype()

    def _take(self, shapes: List[Shape]) -> None:
        self.figures += sum(len(s[1]) if s[0] == "lines" else 1 for s in shapes)
        if self.figures > MAX_FIGURES:
            raise BadInput(TOO_LARGE)

    @staticmethod
    def _pen(e) -> tuple:
        color = TRUE_COLOR + (e.dxf.true_color & 0xFFFFFF) if e.dxf.hasattr("true_color") else e.dxf.get("color", 256)
        return e.dxf.get("layer", "0") or "0", color, (e.dxf.get("linetype", "") or "BYLAYER").upper()

    def _entity(self, e, out: list, left: collections.Counter, own: bool = False) -> None:
        kind = e.dxftype()
        if kind == "INSERT":
            return self._insert(e, out, left)
        try:
            if kind not in _READERS:
                raise Skip("")
            shapes = _READERS[kind](self, e)
        except Skip as why:
            left[f"{kind} {why}".strip()] += 1
            return
        except BadInput:
            raise
        except Exception:  # whatever in the entity the DXF library cannot read
            left[f"{kind} with data it cannot be drawn from"] += 1
            return
        self._take(shapes)
        attrs = self._pen(e) + (xdata.read_tags(e.get_xdata(xdata.APP)) if own and e.has_xdata(xdata.APP) else None, e)
        out.extend(shape + attrs for shape in shapes)

    def _insert(self, e, out: list, left: collections.Counter) -> None:
        name = e.dxf.get("name", "")
        block = self.doc.blocks.get(name)
        sx, sy = e.dxf.get("xscale", 1.0), e.dxf.get("yscale", 1.0)
        try:
            up = _up(e)
        except Skip as why:
            left[f"INSERT {why}"] += 1
            return
        # Only the z scale does not matter in a 2D drawing.
        problem = "no such block" if block is None else \
            f"its {'x' if sx == 0 else 'y'} scale is 0, so it draws nothing" if sx == 0 or sy == 0 else \
            "" if math.isfinite(sx) and math.isfinite(sy) else "its scale is not a number"
        if problem:
            self.inserts[(problem, name)] += 1
            return
        key = name.upper()
        if key not in self.blocks:
            shapes, counts = [], collections.Counter()
            for child in block:
                self._entity(child, shapes, counts)
            self.blocks[key] = (shapes, counts)
        shapes, counts = self.blocks[key]
        turn = math.radians(e.dxf.get("rotation", 0.0))
        cos, sin = math.cos(turn), math.sin(turn)
        base, at = block.block.dxf.get("base_point", (0, 0, 0)), e.dxf.get("insert", (0, 0, 0))
        a, b, d, f = cos * sx, -sin * sy, sin * sx, cos * sy
        rs, cs = e.dxf.get("row_spacing", 0.0), e.dxf.get("column_spacing", 0.0)
        layer, color, linetype = self._pen(e)
        for r in range(e.dxf.get("row_count", 1) if rs else 1):
            for c in range(e.dxf.get("column_count", 1) if cs else 1):
                ox, oy = at[0] + cos * c * cs - sin * r * rs, at[1] + sin * c * cs + cos * r * rs
                m = (a, b, ox - a * base[0] - b * base[1], d, f, oy - d * base[0] - f * base[1])
                if not up:  # seen from below: x of its plane is -x in the world
                    m = (-m[0], -m[1], -m[2], m[3], m[4], m[5])
                self._take(shapes)
                for s in shapes:
                    # Layer 0 and BYBLOCK inside a block take the insert's.
                    t = transform(s, m, self.scale)
                    out.append(t[:2] + (layer if t[2] == "0" else t[2], color if t[3] == 0 else t[3],
                                        linetype if t[4] == "BYBLOCK" else t[4]) + t[5:])
                left.update(counts)
        if e.attribs:
            left["ATTRIB"] += len(e.attribs)

    def _resolve(self, shape: Shape) -> Shape:
        """Layer name, host colour and host line type of a shape in world space."""
        key = shape[2:5]
        if key not in self.pens:
            ld = self.doc.layers.get(shape[2]).dxf if shape[2] in self.doc.layers else None
            color = (TRUE_COLOR + (ld.true_color & 0xFFFFFF) if ld.hasattr("true_color") else abs(ld.get("color", 7))
                     ) if ld else 7
            linetype = (ld.get("linetype", "") if ld else "") or "CONTINUOUS"
            c = color if shape[3] == 256 else 7 if shape[3] == 0 else shape[3]
            rgb = ((c >> 16) & 255, (c >> 8) & 255, c & 255) if c >= TRUE_COLOR else palette.aci_rgb(c)
            # Names are \U+XXXX-escaped in files before R2007; the host's texts end at a NUL.
            self.pens[key] = (xdata.clean(xdata.decode(shape[2]) if "\\U+" in shape[2] else shape[2]) or "0",
                              palette.nearest_host_color(rgb),
                              palette.host_line_type(linetype if shape[4] == "BYLAYER" else shape[4]))
        values = [v for p in shape[1] for v in p] if shape[0] == "lines" else shape[1]
        bad = next((v for v in values if not abs(v) <= 1e300), None)
        if bad is not None:
            raise BadInput(f"{self._what(shape[6])}: a coordinate out of range ({bad!r})")
        return shape[:2] + self.pens[key] + shape[5:]

    def _line(self, e):
        s, t = e.dxf.start, e.dxf.end
        return [("lines", [(s[0], s[1]), (t[0], t[1])])]

    def _round(self, e):
        up, c, r = _up(e), e.dxf.center, e.dxf.radius
        if r != r:
            raise BadInput(f"{self._what(e)}: radius out of range")
        if not r > 0:
            raise Skip("of radius 0 or less")
        if e.dxftype() == "CIRCLE":
            return [("circle", (c[0] if up else -c[0], c[1], r))]
        a0, a1 = e.dxf.get("start_angle", 0.0), e.dxf.get("end_angle", 360.0)
        if not (math.isfinite(a0) and math.isfinite(a1)):
            raise BadInput(f"{self._what(e)}: an angle out of range")
        return [("arc", arc_data(c[0], c[1], r, a0, a1) if up else arc_data(-c[0], c[1], r, 180.0 - a1, 180.0 - a0))]

    def _ellipse(self, e):
        up, c, major, ratio = _up(e), e.dxf.center, e.dxf.major_axis, e.dxf.ratio
        r, p0, p1 = math.hypot(major[0], major[1]), e.dxf.start_param, e.dxf.end_param
        if not all(math.isfinite(v) for v in (r, ratio, p0, p1, c[0], c[1])):
            raise BadInput(f"{self._what(e)}: a coordinate out of range")
        span = (p1 - p0) % math.tau
        if abs(ratio - 1.0) < 1e-9 and r > 0:
            if span < 1e-9 or abs(span - math.tau) < 1e-9:
                return [("circle", (c[0], c[1], r))]
            base = math.degrees(math.atan2(major[1], major[0]))
            a0, a1 = base + math.degrees(p0), base + math.degrees(p1)
            # Seen from below, the parameter turns the other way round.
            return [("arc", arc_data(c[0], c[1], r, *((a0, a1) if up else (2 * base - a1, 2 * base - a0))))]
        # A fixed count of points by the turn, whatever the units: a tolerance in light years would ask for billions.
        span = span or math.tau
        n = segments_for(max(r, 1e-300), span)
        return [("lines", [(p[0], p[1]) for p in e.vertices([p0 + span * k / n for k in range(n + 1)])])]

    def _spline(self, e):
        tool = e.construction_tool()
        return [("lines", [(p[0], p[1]) for p in tool.approximate(min(MAX_SPLINE_POINTS, max(32, 8 * tool.count)))])]

    def _polyline(self, e):
        """LWPOLYLINE and POLYLINE: a closed one of bulges that draw a circle is a circle."""
        if e.dxftype() == "LWPOLYLINE":
            up, closed = _up(e), e.closed
            vertices = [((x if up else -x, y), b if up else -b) for x, y, b in e.get_points("xyb")]
        elif not (e.is_2d_polyline or e.is_3d_polyline):
            raise Skip("mesh or polyface")
        else:
            up, closed = e.is_3d_polyline or _up(e), e.is_closed
            vertices = [((v.dxf.location[0] if up else -v.dxf.location[0], v.dxf.location[1]),
                         0.0 if e.is_3d_polyline else v.dxf.get("bulge", 0.0) * (1 if up else -1)) for v in e.vertices]
        for _, b in vertices:
            if b != b:
                raise Skip("with a bulge that is not a number")
            if abs(b) > MAX_BULGE:
                raise BadInput(f"{self._what(e)}: bulge {b!r} is out of range")
        circle = bulge_circle(vertices, closed, self.tol)
        if circle is not None or not vertices:
            return [("circle", circle)] if circle else []
        points = [vertices[0][0]]
        for i in range(len(vertices) if closed else len(vertices) - 1):
            (p, b), (q, _) = vertices[i], vertices[(i + 1) % len(vertices)]
            if b != 0 and p != q:
                cx, cy, r, a0, sweep = bulge_arc(p, q, b)
                points.extend(arc_points(cx, cy, r, a0, sweep, r * self.scale)[1:-1])
            points.append(q)
        return [("lines", points)]


_READERS = {"LINE": Importer._line, "CIRCLE": Importer._round, "ARC": Importer._round, "ELLIPSE": Importer._ellipse,
            "SPLINE": Importer._spline, "LWPOLYLINE": Importer._polyline, "POLYLINE": Importer._polyline}
# Millimetres per drawing unit, by $INSUNITS.
INSUNITS = {
    1: ("inches", 25.4), 2: ("feet", 304.8), 3: ("miles", 1609344.0), 4: ("millimetres", 1.0),
    5: ("centimetres", 10.0), 6: ("metres", 1000.0), 7: ("kilometres", 1e6), 8: ("microinches", 25.4e-6),
    9: ("mils", 0.0254), 10: ("yards", 914.4), 11: ("angstroms", 1e-7), 12: ("nanometres", 1e-6),
    13: ("micrometres", 1e-3), 14: ("decimetres", 100.0), 15: ("decametres", 1e4), 16: ("hectometres", 1e5),
    17: ("gigametres", 1e12), 18: ("astronomical units", 1.495978707e14), 19: ("light years", 9.4607304725808e18),
    20: ("parsecs", 3.0856775814913673e19), 21: ("US survey feet", 1200000.0 / 3937.0),
    22: ("US survey inches", 100000.0 / 3937.0), 23: ("US survey yards", 3600000.0 / 3937.0),
    24: ("US survey miles", 6336000000.0 / 3937.0),
}
UNIT_NAMES = {"mm": 4, "cm": 5, "dm": 14, "m": 6, "km": 7, "um": 13, "in": 1, "inch": 1, "ft": 2, "yd": 10,
              "mi": 3, "mil": 9}


def parse_units(text: str) -> int:
    """The $INSUNITS number of a --units name."""
    if text.strip().lower() in UNIT_NAMES:
        return UNIT_NAMES[text.strip().lower()]
    raise BadInput(f'--units "{text}": expected one of ' + ", ".join(sorted(UNIT_NAMES)))


def _header_int(doc, name: str, default: int) -> int:
    try:
        return int(doc.header.get(name, default) or 0)
    except (TypeError, ValueError):
        return -1


def units(doc, override: Optional[int]) -> Tuple[float, str, bool, List[str]]:
    """Millimetres per drawing unit, the table's line about it, whether the file said so, and notes."""
    if override is not None:
        return INSUNITS[override][1], f"units: {INSUNITS[override][0]} (--units)", False, []
    insunits = _header_int(doc, "$INSUNITS", 0)
    if insunits in INSUNITS:
        name, scale = INSUNITS[insunits]
        return scale, f"units: {name} ($INSUNITS {insunits})" + ("" if scale == 1.0 else f", 1 unit = {scale:g} mm"), \
            True, []
    why = "the file gives no drawing units" if insunits == 0 else f"$INSUNITS {insunits} is no unit"
    hint = " ($MEASUREMENT says imperial: inches?)" if _header_int(doc, "$MEASUREMENT", 1) == 0 else ""
    return 1.0, "units: millimetres (assumed)", False, [
        f"{why}; taken as millimetres{hint}; give --units mm|cm|m|in|ft to say otherwise"]
