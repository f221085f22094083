"""The entities of a DXF's model space as shapes in millimetres: circles, arcs and lines, with
their layer, colour and line type. Blocks are read once each and placed by their inserts."""
import math
from typing import Dict, List, Optional, Tuple

from . import palette, xdata
from .dxf_geometry import arc_data, arc_points, bulge_arc, bulge_circle, segments_for
from .dxf_read import BadInput, Tick

# A file is refused rather than expanded past this many figures: nested and
# arrayed blocks multiply, and a 100-byte file must not ask for a billion.
MAX_FIGURES = 2_000_000
MAX_BLOCK_DEPTH = 32
MAX_BULGE = 1e8
MAX_SPLINE_POINTS = 4096
TRUE_COLOR = 1 << 24  # colours above are 0xRRGGBB + TRUE_COLOR, below ACI numbers
_TILTED = "tilted out of the drawing plane"

# A shape: (kind, data, layer, colour, line type, the converter's own extended data, entity).
# kind "circle": (cx, cy, r); "arc": (cx, cy, r, a0, a1) in degrees; "lines": [(x, y), ...].
Shape = tuple


class Skip(Exception):
    """An entity left out, and why (counted by kind and reason)."""


def _too_large() -> BadInput:
    return BadInput(f"the drawing expands to more than {MAX_FIGURES} figures (blocks inserted in blocks "
                    "or arrays too large)")


def _uniform(m) -> Optional[Tuple[float, float, bool]]:
    """Scale, rotation (degrees) and mirror of a 2D affine map that keeps circles circles, else None."""
    a, b, _, d, e, _ = m
    sx, sy = math.hypot(a, d), math.hypot(b, e)
    if abs(sx - sy) > 1e-9 * max(sx, sy) or abs(a * b + d * e) > 1e-9 * sx * sy:
        return None
    return sx, math.degrees(math.atan2(d, a)), a * e - b * d < 0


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
    same = _uniform(m)
    if same:
        (x, y), = _apply(m, ((cx, cy),))
        if kind == "circle":
            return ("circle", (x, y, r * same[0])) + shape[2:]
        scale, turn, mirrored = same
        a0, a1 = (turn - data[4], turn - data[3]) if mirrored else (turn + data[3], turn + data[4])
        return ("arc", arc_data(x, y, r * scale, a0, a1)) + shape[2:]
    size = r * unit * max(math.hypot(m[0], m[3]), math.hypot(m[1], m[4]))
    a0, sweep = (0.0, math.tau) if kind == "circle" else (math.radians(data[3]), math.radians(data[4] - data[3]))
    return ("lines", _apply(m, arc_points(cx, cy, r, a0, sweep, size))) + shape[2:]


def _up(e) -> bool:
    """True for an entity seen from above, False from below; Skip when it is tilted."""
    z = e.dxf.get("extrusion", None)
    if z is None:
        return True
    if abs(z[0]) > 1e-9 * abs(z[2]) or abs(z[1]) > 1e-9 * abs(z[2]) or z[2] == 0:
        raise Skip(_TILTED)
    return z[2] > 0


class Importer:
    """Model space to shapes: run() fills shapes (resolved, in mm), left_out {kind: count} and notes."""

    def __init__(self, doc, scale: float, tolerance: float, tick: Tick):
        self.doc, self.scale, self.tol, self.tick = doc, scale, tolerance / scale, tick
        self.figures = 0
        self.shapes: List[Shape] = []
        self.left_out: Dict[str, int] = {}
        self.notes: List[str] = []
        self.inserts: Dict[Tuple[str, str], int] = {}  # (problem, block name) -> count
        self.blocks: Dict[str, Tuple[list, dict]] = {}
        self.sizes: Dict[str, int] = {}
        self.layers: Dict[str, tuple] = {}
        self.names: Dict[str, str] = {}
        self.pens: Dict[tuple, Tuple[int, int]] = {}

    def run(self) -> "Importer":
        msp = self.doc.modelspace()
        # Counted before anything is expanded: memoised per block, so linear in the file.
        if self._count(msp, (), 0) > MAX_FIGURES:
            raise _too_large()
        raw: List[Shape] = []
        total = len(msp)
        for n, e in enumerate(msp):
            if not n & 0x3FF:
                self.tick("converting", n, total)
            self._entity(e, 0, (), raw, self.left_out, own=True)
        s = self.scale
        m = (s, 0.0, 0.0, 0.0, s, 0.0)
        for shape in raw:
            self.shapes.append(self._resolve(transform(shape, m) if s != 1.0 else shape))
        for (problem, name), n in sorted(self.inserts.items()):
            self.notes.append(f'{n} INSERT of block "{name}" left out: {problem}')
        return self

    def _count(self, entities, chain, depth) -> int:
        total = 0
        for e in entities:
            if e.dxftype() != "INSERT":
                total += 1
                continue
            name = e.dxf.get("name", "")
            key = name.upper()
            if key in chain:
                raise BadInput(f'{self._what(e)}: block "{name}" inserts itself')
            if depth >= MAX_BLOCK_DEPTH:
                raise BadInput(f"{self._what(e)}: blocks nested more than {MAX_BLOCK_DEPTH} deep")
            if key not in self.sizes:
                block = self.doc.blocks.get(name)
                self.sizes[key] = 0 if block is None else self._count(block, chain + (key,), depth + 1)
            total += max(1, e.mcount) * max(1, self.sizes[key])
            if total > MAX_FIGURES:
                return total
        return total

    @staticmethod
    def _what(e) -> str:
        handle = e.dxf.get("handle")
        return f"{e.dxftype()} #{handle}" if handle else e.dxftype()

    def _entity(self, e, depth: int, chain: tuple, out: list, left: dict, own: bool = False) -> None:
        kind = e.dxftype()
        if kind == "INSERT":
            return self._insert(e, depth, chain, out, left)
        read = _READERS.get(kind)
        try:
            if read is None:
                raise Skip("")
            shapes = read(self, e)
        except Skip as why:
            key = f"{kind} {why}" if str(why) else kind
            left[key] = left.get(key, 0) + 1
            return
        except BadInput:
            raise
        except Exception:
            key = f"{kind} with data it cannot be drawn from"
            left[key] = left.get(key, 0) + 1
            return
        attrs = (e.dxf.get("layer", "0") or "0", self._color(e), (e.dxf.get("linetype", "") or "BYLAYER").upper(),
                 xdata.read_tags(e.get_xdata(xdata.APP)) if own and e.has_xdata(xdata.APP) else None, self._what(e))
        self._take(sum(len(s[1]) if s[0] == "lines" else 1 for s in shapes))
        for shape in shapes:
            out.append(shape + attrs)

    def _take(self, n: int) -> None:
        self.figures += n
        if self.figures > MAX_FIGURES:
            raise _too_large()

    def _color(self, e) -> int:
        if e.dxf.hasattr("true_color"):
            return TRUE_COLOR + (e.dxf.true_color & 0xFFFFFF)
        return e.dxf.get("color", 256)

    def _insert(self, e, depth: int, chain: tuple, out: list, left: dict) -> None:
        name = e.dxf.get("name", "")
        key = name.upper()
        block = self.doc.blocks.get(name)
        if block is None:
            self.inserts[("no such block", name)] = self.inserts.get(("no such block", name), 0) + 1
            return
        sx, sy = e.dxf.get("xscale", 1.0), e.dxf.get("yscale", 1.0)
        try:
            up = _up(e)
        except Skip as why:
            left[f"INSERT {why}"] = left.get(f"INSERT {why}", 0) + 1
            return
        if sx == 0 or sy == 0 or not (math.isfinite(sx) and math.isfinite(sy)):
            # Only the z scale does not matter in a 2D drawing.
            problem = f"its {'x' if sx == 0 else 'y'} scale is 0, so it draws nothing" if sx == 0 or sy == 0 \
                else "its scale is not a number"
            self.inserts[(problem, name)] = self.inserts.get((problem, name), 0) + 1
            return
        if key not in self.blocks:
            shapes, counts = [], {}
            for child in block:
                self._entity(child, depth + 1, chain + (key,), shapes, counts)
            self.blocks[key] = (shapes, counts, sum(len(s[1]) if s[0] == "lines" else 1 for s in shapes))
        shapes, counts, figures = self.blocks[key]
        if e.attribs:
            counts = dict(counts, ATTRIB=counts.get("ATTRIB", 0) + len(e.attribs))
        turn = math.radians(e.dxf.get("rotation", 0.0))
        cos, sin = math.cos(turn), math.sin(turn)
        base, at = block.block.dxf.get("base_point", (0, 0, 0)), e.dxf.get("insert", (0, 0, 0))
        bx, by, ix, iy = base[0], base[1], at[0], at[1]
        a, b, d, f = cos * sx, -sin * sy, sin * sx, cos * sy
        rows = e.dxf.get("row_count", 1) if e.dxf.get("row_spacing", 0) else 1
        cols = e.dxf.get("column_count", 1) if e.dxf.get("column_spacing", 0) else 1
        rs, cs = e.dxf.get("row_spacing", 0.0), e.dxf.get("column_spacing", 0.0)
        layer, color, linetype = e.dxf.get("layer", "0") or "0", self._color(e), \
            (e.dxf.get("linetype", "") or "BYLAYER").upper()
        for r in range(max(1, rows)):
            for c in range(max(1, cols)):
                ox, oy = ix + cos * c * cs - sin * r * rs, iy + sin * c * cs + cos * r * rs
                m = (a, b, ox - a * bx - b * by, d, f, oy - d * bx - f * by)
                if not up:  # seen from below: x of its plane is -x in the world
                    m = (-m[0], -m[1], -m[2], m[3], m[4], m[5])
                self._take(figures)
                for s in shapes:
                    # Layer 0 and BYBLOCK inside a block take the insert's.
                    t = transform(s, m, self.scale)
                    out.append(t[:2] + (layer if t[2] == "0" else t[2], color if t[3] == 0 else t[3],
                                        linetype if t[4] == "BYBLOCK" else t[4]) + t[5:])
                for k, n in counts.items():
                    left[k] = left.get(k, 0) + n

    def _resolve(self, shape: Shape) -> Shape:
        """Layer name, host colour and host line type of a shape in world space."""
        layer, color, linetype = shape[2], shape[3], shape[4]
        pen = self.pens.get((layer, color, linetype))
        if pen is None:
            entry = self.layers.get(layer)
            if entry is None:
                try:
                    e = self.doc.layers.get(layer)
                except Exception:
                    e = None
                entry = self.layers[layer] = (
                    TRUE_COLOR + (e.dxf.true_color & 0xFFFFFF) if e is not None and e.dxf.hasattr("true_color")
                    else abs(e.dxf.get("color", 7)) if e is not None else 7,
                    (e.dxf.get("linetype", "CONTINUOUS") if e is not None else "CONTINUOUS") or "CONTINUOUS")
            c = entry[0] if color == 256 else 7 if color == 0 else color
            rgb = ((c >> 16) & 255, (c >> 8) & 255, c & 255) if c >= TRUE_COLOR else palette.aci_rgb(c)
            lt = entry[1] if linetype == "BYLAYER" else linetype
            pen = self.pens[(layer, color, linetype)] = (palette.nearest_host_color(rgb), palette.host_line_type(lt))
        name = self.names.get(layer)
        if name is None:
            # Names are \U+XXXX-escaped in files before R2007; the host's texts end at a NUL.
            name = self.names[layer] = xdata.clean(xdata.decode(layer) if "\\U+" in layer else layer) or "0"
        values = [v for p in shape[1] for v in p] if shape[0] == "lines" else shape[1]
        if not all(abs(v) <= 1e300 for v in values):
            raise BadInput(f"{shape[6]}: a coordinate out of range ({max(values, key=lambda v: not abs(v) <= 1e300)!r})")
        return shape[:2] + (name,) + pen + shape[5:]

    # Entities, each to shapes in its block's (or the drawing's) units ------------------------
    def _line(self, e):
        s, t = e.dxf.start, e.dxf.end
        return [("lines", [(s[0], s[1]), (t[0], t[1])])]

    def _circle(self, e):
        up = _up(e)
        c, r = e.dxf.center, e.dxf.radius
        if not r > 0:
            raise Skip("of radius 0 or less") if r == r else BadInput(f"{self._what(e)}: radius out of range")
        return [("circle", (c[0] if up else -c[0], c[1], r))]

    def _arc(self, e):
        up = _up(e)
        c, r = e.dxf.center, e.dxf.radius
        a0, a1 = e.dxf.get("start_angle", 0.0), e.dxf.get("end_angle", 360.0)
        if not r > 0:
            raise Skip("of radius 0 or less") if r == r else BadInput(f"{self._what(e)}: radius out of range")
        if not (math.isfinite(a0) and math.isfinite(a1)):
            raise BadInput(f"{self._what(e)}: an angle out of range")
        return [("arc", arc_data(c[0], c[1], r, a0, a1) if up else arc_data(-c[0], c[1], r, 180.0 - a1, 180.0 - a0))]

    def _ellipse(self, e):
        up = _up(e)
        c, major, ratio = e.dxf.center, e.dxf.major_axis, e.dxf.ratio
        r = math.hypot(major[0], major[1])
        p0, p1 = e.dxf.start_param, e.dxf.end_param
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
        # A fixed count of points by the turn, whatever the units: a tolerance in
        # light years would ask for billions.
        span = span or math.tau
        n = segments_for(max(r, 1e-300), span)
        return [("lines", [(p[0], p[1]) for p in e.vertices([p0 + span * k / n for k in range(n + 1)])])]

    def _spline(self, e):
        tool = e.construction_tool()
        n = min(MAX_SPLINE_POINTS, max(32, 8 * tool.count))
        return [("lines", [(p[0], p[1]) for p in tool.approximate(n)])]

    def _lwpolyline(self, e):
        up = _up(e)
        return self._polyline_shapes(e, [((x if up else -x, y), b if up else -b) for x, y, b in e.get_points("xyb")],
                                     e.closed)

    def _polyline(self, e):
        if e.is_2d_polyline:
            up = _up(e)
            vertices = [((v.dxf.location[0] if up else -v.dxf.location[0], v.dxf.location[1]),
                         v.dxf.get("bulge", 0.0) * (1 if up else -1)) for v in e.vertices]
        elif e.is_3d_polyline:
            vertices = [((v.dxf.location[0], v.dxf.location[1]), 0.0) for v in e.vertices]
        else:
            raise Skip("mesh or polyface")
        return self._polyline_shapes(e, vertices, e.is_closed)

    def _polyline_shapes(self, e, vertices, closed: bool):
        for _, b in vertices:
            if b != b:
                raise Skip("with a bulge that is not a number")
            if abs(b) > MAX_BULGE:
                raise BadInput(f"{self._what(e)}: bulge {b!r} is out of range")
        if not vertices:
            return []
        circle = bulge_circle(vertices, closed, self.tol)
        if circle is not None:
            return [("circle", circle)]
        points = [vertices[0][0]]
        count = len(vertices) if closed else len(vertices) - 1
        for i in range(count):
            (p, b), (q, _) = vertices[i], vertices[(i + 1) % len(vertices)]
            if b != 0 and p != q:
                cx, cy, r, a0, sweep = bulge_arc(p, q, b)
                points.extend(arc_points(cx, cy, r, a0, sweep, r * self.scale)[1:-1])
            points.append(q)
        return [("lines", points)]


_READERS = {"LINE": Importer._line, "CIRCLE": Importer._circle, "ARC": Importer._arc,
            "ELLIPSE": Importer._ellipse, "SPLINE": Importer._spline, "LWPOLYLINE": Importer._lwpolyline,
            "POLYLINE": Importer._polyline}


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
    t = text.strip().lower()
    if t in UNIT_NAMES:
        return UNIT_NAMES[t]
    raise BadInput(f'--units "{text}": expected one of ' + ", ".join(sorted(UNIT_NAMES)))


def units(doc, override: Optional[int]) -> Tuple[float, str, bool, List[str]]:
    """Millimetres per drawing unit, the table's line about it, whether the file said so, and notes."""
    header = doc.header
    if override is not None:
        name, scale = INSUNITS[override]
        return scale, f"units: {name} (--units)", False, []
    try:
        insunits = int(header.get("$INSUNITS", 0) or 0)
    except (TypeError, ValueError):
        insunits = -1
    if insunits in INSUNITS:
        name, scale = INSUNITS[insunits]
        return scale, f"units: {name} ($INSUNITS {insunits})" + ("" if scale == 1.0 else f", 1 unit = {scale:g} mm"), \
            True, []
    try:
        imperial = int(header.get("$MEASUREMENT", 1)) == 0
    except (TypeError, ValueError):
        imperial = False
    why = "the file gives no drawing units" if insunits == 0 else f"$INSUNITS {insunits} is no unit"
    hint = " ($MEASUREMENT says imperial: inches?)" if imperial else ""
    return 1.0, "units: millimetres (assumed)", False, [
        f"{why}; taken as millimetres{hint}; give --units mm|cm|m|in|ft to say otherwise"]
