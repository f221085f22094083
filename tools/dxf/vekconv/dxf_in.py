"""A DXF to a drawing (host JSON): holes from circles, the rest as segments of lines."""
import math
import re

import ezdxf
from ezdxf.math import Vec3

from . import palette, xdata
from .drawing_file import CIRCLE, LINE, INT32_MAX, INT32_MIN, UINT32_MAX, Drawing, Figure, Hole, Segment
from .dxf_geometry import _arc_data, _arc_points, _bulge_arc, _bulge_circle, _covers_full_turn, _Grid, _segments_for
from .dxf_read import BadInput, _one_line, load  # noqa: F401 (load is this module's entry for callers)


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

# A file is refused rather than expanded past this many figures: nested and
# arrayed blocks multiply, and a 100-byte file must not ask for a billion.
MAX_FIGURES = 2_000_000
MAX_BLOCK_DEPTH = 32
MAX_BULGE = 1e8
MAX_SPLINE_POINTS = 4096


class Options:
    def __init__(self):
        self.rules = []  # ("layer", NAME, CODE) or ("diameter", D1, D2, CODE), in order
        self.default_code = None
        self.units = None  # INSUNITS number given by the user
        self.tolerance = 0.001  # mm


def parse_code_rule(text):
    if "=" not in text:
        raise BadInput(f'--code "{text}": expected LAYER=CODE or D1-D2=CODE')
    left, right = text.rsplit("=", 1)
    code = parse_code(right, f'--code "{text}"')
    m = re.fullmatch(r"\s*([0-9]+(?:\.[0-9]*)?)\s*-\s*([0-9]+(?:\.[0-9]*)?)\s*", left)
    if m:
        d1, d2 = float(m.group(1)), float(m.group(2))
        if d1 > d2:
            raise BadInput(f'--code "{text}": the first diameter is larger than the second')
        return ("diameter", d1, d2, code)
    if not left:
        raise BadInput(f'--code "{text}": expected LAYER=CODE or D1-D2=CODE')
    return ("layer", left, code)


def parse_code(text, where):
    if not re.fullmatch(r"[0-9]{1,10}", text) or int(text) > UINT32_MAX:
        raise BadInput(f'{where}: machining code "{text}" is not a number from 0 to 4294967295')
    return int(text)


def parse_units(text):
    t = text.strip().lower()
    if t in UNIT_NAMES:
        return UNIT_NAMES[t]
    raise BadInput(f'--units "{text}": expected one of ' + ", ".join(sorted(UNIT_NAMES)))


class _Budget:
    def __init__(self):
        self.left = MAX_FIGURES

    def take(self, n=1):
        self.left -= n
        if self.left < 0:
            raise BadInput(f"the drawing expands to more than {MAX_FIGURES} figures (blocks inserted in blocks "
                           "or arrays too large)")


class Shape:
    """One entity's geometry in millimetres, world coordinates."""
    __slots__ = ("kind", "data", "layer", "color", "linetype", "vek", "what")

    def __init__(self, kind, data, layer, color, linetype, vek, what):
        self.kind = kind  # "circle" (cx, cy, r), "arc" (cx, cy, r, a0, a1), "lines" [(x, y), ...]
        self.data = data
        self.layer = layer
        self.color = color
        self.linetype = linetype
        self.vek = vek  # the converter's own extended data, or None
        self.what = what


class Importer:
    def __init__(self, doc, options, name):
        self.doc = doc
        self.options = options
        self.name = name
        self.notes = []
        self.left_out = {}
        self.shapes = []
        self.budget = _Budget()
        self.scale, self.units_note, self.units_from_file = self._units()
        self.tol = options.tolerance

    # Units ---------------------------------------------------------------
    def _units(self):
        header = self.doc.header
        try:
            insunits = int(header.get("$INSUNITS", 0) or 0)
        except (TypeError, ValueError):
            insunits = -1
        try:
            measurement = int(header.get("$MEASUREMENT", 1))
        except (TypeError, ValueError):
            measurement = 1
        if self.options.units is not None:
            name, scale = INSUNITS[self.options.units]
            return scale, f"units: {name} (--units)", False
        if insunits in INSUNITS:
            name, scale = INSUNITS[insunits]
            return scale, f"units: {name} ($INSUNITS {insunits})" + (
                "" if scale == 1.0 else f", 1 unit = {scale:g} mm"), True
        why = "the file gives no drawing units" if insunits in (0, None) else f"$INSUNITS {insunits} is no unit"
        hint = " ($MEASUREMENT says imperial: inches?)" if measurement == 0 else ""
        self.notes.append(f"{why}; taken as millimetres{hint}; give --units mm|cm|m|in|ft to say otherwise")
        return 1.0, "units: millimetres (assumed)", False

    # Attributes ------------------------------------------------------------
    def _layer_entry(self, name):
        try:
            return self.doc.layers.get(name)
        except Exception:
            return None

    def _color(self, e, layer):
        try:
            if e.dxf.hasattr("true_color"):
                return palette.nearest_host_color(ezdxf.int2rgb(e.dxf.true_color))
            aci = e.dxf.get("color", 256)
            if aci == 256:
                entry = self._layer_entry(layer)
                if entry is not None and entry.dxf.hasattr("true_color"):
                    return palette.nearest_host_color(ezdxf.int2rgb(entry.dxf.true_color))
                aci = abs(entry.dxf.get("color", 7)) if entry is not None else 7
            return palette.nearest_host_color(palette.aci_rgb(aci))
        except Exception:
            return 0

    def _linetype(self, e, layer):
        name = e.dxf.get("linetype", "BYLAYER") or "BYLAYER"
        if name.upper() == "BYLAYER":
            entry = self._layer_entry(layer)
            name = entry.dxf.get("linetype", "CONTINUOUS") if entry is not None else "CONTINUOUS"
        return palette.host_line_type(name)

    def _what(self, e):
        return f"{e.dxftype()} #{e.dxf.get('handle', '?')}"

    def _finite(self, e, *values):
        for v in values:
            if not math.isfinite(v) or abs(v) > 1e300:
                raise BadInput(f"{self._what(e)}: a coordinate out of range ({v!r} mm)")

    def _leave_out(self, kind):
        self.left_out[kind] = self.left_out.get(kind, 0) + 1

    # Walking ---------------------------------------------------------------
    def run(self):
        msp = self.doc.modelspace()
        # Counted before anything is expanded: memoised per block, so linear in the file.
        self._sizes = {}
        if self._count(msp, (), 0) > MAX_FIGURES:
            raise BadInput(f"the drawing expands to more than {MAX_FIGURES} figures (blocks inserted in blocks "
                           "or arrays too large)")
        for e in msp:
            self._entity(e, 0, (), own=True)
        return self

    def _entity(self, e, depth, blocks, own=False):
        kind = e.dxftype()
        if kind in ("INSERT",):
            self._insert(e, depth, blocks)
            return
        handler = getattr(self, "_" + kind.lower(), None)
        if handler is None:
            self._leave_out(kind)
            return
        self.budget.take()
        layer = e.dxf.get("layer", "0") or "0"
        vek = self._vek(e) if own else None
        try:
            shapes = handler(e)
        except BadInput:
            raise
        except Exception as err:
            self.notes.append(f"{self._what(e)} left out: {_one_line(err)}")
            return
        # Names are \U+XXXX-escaped in files before R2007.
        name = xdata.decode(layer) if "\\U+" in layer else layer
        # The host's texts end at a NUL.
        name = name.replace("\x00", "") or "0"
        for shape_kind, data in shapes:
            self.shapes.append(Shape(shape_kind, data, name, self._color(e, layer), self._linetype(e, layer), vek,
                                     self._what(e)))

    def _count(self, entities, blocks, depth):
        total = 0
        for e in entities:
            if e.dxftype() != "INSERT":
                total += 1
                continue
            name = e.dxf.get("name", "")
            key = name.upper()
            if key in blocks:
                raise BadInput(f'{self._what(e)}: block "{name}" inserts itself')
            if depth >= MAX_BLOCK_DEPTH:
                raise BadInput(f"{self._what(e)}: blocks nested more than {MAX_BLOCK_DEPTH} deep")
            if key not in self._sizes:
                block = self.doc.blocks.get(name)
                self._sizes[key] = 0 if block is None else self._count(block, blocks + (key,), depth + 1)
            total += max(1, e.mcount) * max(1, self._sizes[key])
            if total > MAX_FIGURES:
                return total
        return total

    def _insert(self, e, depth, blocks):
        name = e.dxf.get("name", "")
        if depth >= MAX_BLOCK_DEPTH:
            raise BadInput(f"{self._what(e)}: blocks nested more than {MAX_BLOCK_DEPTH} deep")
        if name.upper() in blocks:
            raise BadInput(f'{self._what(e)}: block "{name}" inserts itself')
        if self.doc.blocks.get(name) is None:
            self.notes.append(f'{self._what(e)} left out: no block "{name}"')
            return
        count = e.mcount
        self.budget.take(count)
        inserts = e.multi_insert() if count > 1 else [e]
        for ins in inserts:
            try:
                children = list(ins.virtual_entities())
            except Exception as err:
                self.notes.append(f"{self._what(e)} left out: {_one_line(err)}")
                continue
            self.budget.take(len(children))
            for child in children:
                # Layer 0 and BYBLOCK inside a block take the insert's.
                if (child.dxf.get("layer", "0") or "0") == "0":
                    child.dxf.layer = e.dxf.get("layer", "0")
                if child.dxf.get("color", 256) == 0:
                    child.dxf.color = e.dxf.get("color", 256)
                if (child.dxf.get("linetype", "") or "").upper() == "BYBLOCK":
                    child.dxf.linetype = e.dxf.get("linetype", "BYLAYER")
                self._entity(child, depth + 1, blocks + (name.upper(),))

    def _vek(self, e):
        if not e.has_xdata(xdata.APP):
            return None
        tags = list(e.get_xdata(xdata.APP))
        ints = [t.value for t in tags if t.code == 1071]
        if len(ints) < 2:
            return None
        info = {"segment": int(ints[0]), "attributes": {}, "hole": None, "items": [], "status": 0}
        last = None
        for t in tags:
            if t.code != 1000:
                continue
            text = str(t.value)
            m = re.fullmatch(r"(-?[0-9]{1,10})(?:=(.*))?", text, re.S)
            if m and INT32_MIN <= int(m.group(1)) <= INT32_MAX:
                last = int(m.group(1))
                info["attributes"][last] = None if m.group(2) is None else xdata.decode(m.group(2))
            elif text.startswith("~") and last is not None and info["attributes"].get(last) is not None:
                info["attributes"][last] += xdata.decode(text[1:])
            elif text.startswith("hole="):
                info["hole"] = _int_or_none(text[5:])
            elif text.startswith("item="):
                code, _, diameter = text[5:].partition(":")
                try:
                    item = (int(code), float(diameter))
                    if 0 <= item[0] <= UINT32_MAX and math.isfinite(item[1]):
                        info["items"].append(item)
                except ValueError:
                    pass
            elif text.startswith("status="):
                status = _int_or_none(text[7:]) or 0
                info["status"] = status if INT32_MIN <= status <= INT32_MAX else 0
        return info

    # Entities, each to shapes in millimetres --------------------------------
    def _pt(self, e, p):
        s = self.scale
        x, y = p[0] * s, p[1] * s
        self._finite(e, x, y)
        return (x, y)

    def _planar(self, e):
        ext = Vec3(e.dxf.get("extrusion", (0, 0, 1)))
        if ext.is_null or abs(ext.x) > 1e-9 * abs(ext.z) or abs(ext.y) > 1e-9 * abs(ext.z) or ext.z == 0:
            raise ValueError("tilted out of the drawing plane")
        return ext.z > 0

    def _line(self, e):
        return [("lines", [self._pt(e, e.dxf.start), self._pt(e, e.dxf.end)])]

    def _circle(self, e):
        self._planar(e)
        c = self._pt(e, e.ocs().to_wcs(e.dxf.center))
        r = e.dxf.radius * self.scale
        self._finite(e, r)
        if not r > 0:
            self.notes.append(f"{self._what(e)} left out: radius {e.dxf.radius!r}")
            return []
        return [("circle", (c[0], c[1], abs(r)))]

    def _arc(self, e):
        up = self._planar(e)
        ocs = e.ocs()
        c = self._pt(e, ocs.to_wcs(e.dxf.center))
        r = e.dxf.radius * self.scale
        self._finite(e, r, e.dxf.start_angle, e.dxf.end_angle)
        if not r > 0:
            self.notes.append(f"{self._what(e)} left out: radius {e.dxf.radius!r}")
            return []
        a0, a1 = e.dxf.start_angle, e.dxf.end_angle
        if not up:
            a0, a1 = 180.0 - a1, 180.0 - a0
        return [("arc", _arc_data(c[0], c[1], r, a0, a1))]

    def _ellipse(self, e):
        up = self._planar(e)
        center = self._pt(e, e.dxf.center)
        major = Vec3(e.dxf.major_axis)
        ratio = e.dxf.ratio
        r = major.magnitude * self.scale
        self._finite(e, r, ratio, e.dxf.start_param, e.dxf.end_param)
        p0, p1 = e.dxf.start_param, e.dxf.end_param
        span = (p1 - p0) % math.tau
        full = span < 1e-9 or abs(span - math.tau) < 1e-9
        if abs(ratio - 1.0) < 1e-9 and r > 0:
            if full:
                return [("circle", (center[0], center[1], r))]
            base = math.degrees(math.atan2(major.y, major.x))
            a0, a1 = base + math.degrees(p0), base + math.degrees(p1)
            if not up:
                a0, a1 = 180.0 - a1, 180.0 - a0
            return [("arc", _arc_data(center[0], center[1], r, a0, a1))]
        # A fixed count of points by the turn, whatever the units: a tolerance in
        # light years would ask for billions.
        span = (p1 - p0) % math.tau or math.tau
        n = _segments_for(max(r, 1e-300), span)
        return [("lines", self._flat(e, e.vertices([p0 + span * k / n for k in range(n + 1)])))]

    def _flat(self, e, points):
        out = []
        for p in points:
            self.budget.take()
            out.append(self._pt(e, p))
        return out

    def _spline(self, e):
        tool = e.construction_tool()
        n = min(MAX_SPLINE_POINTS, max(32, 8 * tool.count))
        self.budget.take(n)
        return [("lines", self._flat(e, tool.approximate(n)))]

    def _lwpolyline(self, e):
        up = self._planar(e)
        ocs = e.ocs()
        elevation = e.dxf.get("elevation", 0.0)
        vertices = []
        for x, y, b in e.get_points("xyb"):
            self.budget.take()
            vertices.append((self._pt(e, ocs.to_wcs((x, y, elevation))), b if up else -b))
        return self._polyline(e, vertices, e.closed)

    def _polyline(self, e, vertices=None, closed=None):
        if vertices is None:
            if e.is_2d_polyline:
                up = self._planar(e)
                ocs = e.ocs()
                vertices = []
                for v in e.vertices:
                    self.budget.take()
                    b = v.dxf.get("bulge", 0.0)
                    vertices.append((self._pt(e, ocs.to_wcs(v.dxf.location)), b if up else -b))
            elif e.is_3d_polyline:
                vertices = [(self._pt(e, v.dxf.location), 0.0) for v in e.vertices]
            else:
                raise ValueError("polyface and mesh polylines are not drawings of a plate")
            closed = e.is_closed
        for _, b in vertices:
            if not math.isfinite(b) or abs(b) > MAX_BULGE:
                raise BadInput(f"{self._what(e)}: bulge {b!r} is out of range")
        if not vertices:
            return []
        circle = _bulge_circle(vertices, closed, self.tol)
        if circle is not None:
            return [("circle", circle)]
        points = [vertices[0][0]]
        count = len(vertices) if closed else len(vertices) - 1
        for i in range(count):
            (p, b), (q, _) = vertices[i], vertices[(i + 1) % len(vertices)]
            if b == 0 or p == q:
                points.append(q)
                continue
            cx, cy, r, a0, sweep = _bulge_arc(p, q, b)
            inner = _arc_points(cx, cy, r, a0, sweep)[1:-1]
            self.budget.take(len(inner))
            points.extend(inner)
            points.append(q)
        return [("lines", points)]


def _int_or_none(text):
    try:
        return int(text)
    except ValueError:
        return None


class Result:
    def __init__(self):
        self.drawing = Drawing()
        self.layers = []  # (name, number) in order of first use
        self.table = []
        self.notes = []


def convert(doc, options, name):
    imp = Importer(doc, options, name).run()
    tol = options.tolerance
    res = Result()
    res.notes = imp.notes
    shapes = imp.shapes

    # Layers: a name that is a number keeps it, the others take free numbers in order of use.
    used = {}
    for s in shapes:
        used.setdefault(s.layer.upper(), s.layer)
    taken = set()
    number_of = {}
    for key, layer in used.items():
        if re.fullmatch(r"[0-9]{1,10}", layer) and int(layer) <= INT32_MAX:
            number_of[key] = int(layer)
            taken.add(int(layer))
    free = 1
    for key, layer in used.items():
        if key not in number_of:
            while free in taken:
                free += 1
            number_of[key] = free
            taken.add(free)
    res.layers = [(layer, number_of[key]) for key, layer in used.items()]

    for rule in options.rules:
        if rule[0] == "layer" and rule[1].upper() not in used:
            raise BadInput(f'--code {rule[1]}={rule[2]}: the drawing has no layer "{rule[1]}" with figures '
                           f"(layers: {', '.join(used.values()) or 'none'})")
    seen = set()
    for rule in options.rules:
        if rule[0] == "layer":
            if rule[1].upper() in seen:
                raise BadInput(f'--code: layer "{rule[1]}" is given twice')
            seen.add(rule[1].upper())

    d = res.drawing
    ids = {"segment": 0, "figure": 0, "hole": 0}

    def next_id(kind):
        ids[kind] += 1
        return ids[kind]

    def new_segment(shape):
        seg = Segment(next_id("segment"), number_of[shape.layer.upper()])
        if shape.layer != str(seg.layer):
            seg.attributes[xdata.LAYER_NAME_ATTRIBUTE] = shape.layer
        d.segments.append(seg)
        return seg

    def add_lines(seg, shape, points):
        for (x1, y1), (x2, y2) in zip(points, points[1:]):
            seg.figures.append(Figure(next_id("figure"), LINE, (x1, y1, x2, y2), shape.color, shape.linetype))

    def add_arc(seg, shape, arc):
        cx, cy, r, a0, a1 = arc
        seg.attributes[xdata.ARC_ATTRIBUTE] = xdata.arc_text(cx, cy, r, a0, a1)
        pts = _arc_points(cx, cy, r, math.radians(a0), math.radians(a1 - a0))
        add_lines(seg, shape, pts)

    # The converter's own entities come back as the segments and holes they were.
    own_segments = {}
    own_holes = {}
    circles = []
    arcs = []
    for shape in shapes:
        if shape.vek is not None:
            key = shape.vek["segment"]
            seg = own_segments.get(key)
            if seg is None:
                seg = own_segments[key] = new_segment(shape)
                attrs = dict(shape.vek["attributes"])
                attrs.pop(xdata.ARC_ATTRIBUTE, None)
                if shape.layer != str(seg.layer):
                    attrs[xdata.LAYER_NAME_ATTRIBUTE] = shape.layer
                else:
                    attrs.pop(xdata.LAYER_NAME_ATTRIBUTE, None)
                seg.attributes = attrs
            else:
                # Every entity of a segment carries its attributes; one that lost some keeps the others'.
                for number, text in shape.vek["attributes"].items():
                    if number not in (xdata.ARC_ATTRIBUTE, xdata.LAYER_NAME_ATTRIBUTE):
                        seg.attributes.setdefault(number, text)
            hid = shape.vek["hole"]
            if hid is not None:
                hole = own_holes.setdefault(hid, Hole())
                if seg.id not in hole.segments:
                    hole.segments.append(seg.id)
                hole.items += shape.vek["items"]
                hole.status = hole.status or shape.vek["status"]
            if shape.kind == "circle":
                cx, cy, r = shape.data
                seg.figures.append(Figure(next_id("figure"), CIRCLE, (cx, cy, r), shape.color, shape.linetype))
            elif shape.kind == "arc":
                add_arc(seg, shape, shape.data)
            else:
                add_lines(seg, shape, shape.data)
        elif shape.kind == "circle":
            circles.append(shape)
        elif shape.kind == "arc":
            arcs.append(shape)
        else:
            add_lines(new_segment(shape), shape, shape.data)
    for hole in own_holes.values():
        hole.id = next_id("hole")
        d.holes.append(hole)

    # Arcs with one centre and radius that go all round are a circle (one arc from 0 to 360 too).
    grid = _Grid(max(tol, 1e-9))
    groups = []
    for a in arcs:
        cx, cy, r = a.data[:3]
        for g in grid.near(cx, cy, r):
            g0 = groups[g][0].data
            if math.hypot(g0[0] - cx, g0[1] - cy) <= tol and abs(g0[2] - r) <= tol:
                groups[g].append(a)
                break
        else:
            grid.add(len(groups), cx, cy, r)
            groups.append([a])
    for g in groups:
        if _covers_full_turn([a.data for a in g]):
            cx, cy, r = g[0].data[:3]
            circles.append(Shape("circle", (cx, cy, r), g[0].layer, g[0].color, g[0].linetype, None, g[0].what))
            continue
        for a in g:
            add_arc(new_segment(a), a, a.data)

    # Concentric circles are one hole, largest first; a circle drawn twice counts once.
    grid = _Grid(max(tol, 1e-9))
    centres = []
    for c in circles:
        cx, cy, r = c.data
        for g in grid.near(cx, cy):
            g0 = centres[g][0].data
            if math.hypot(g0[0] - cx, g0[1] - cy) <= tol:
                centres[g].append(c)
                break
        else:
            grid.add(len(centres), cx, cy)
            centres.append([c])

    def code_of(shape, diameter):
        for rule in options.rules:
            if rule[0] == "layer" and rule[1].upper() == shape.layer.upper():
                return rule[2]
            if rule[0] == "diameter" and rule[1] - 1e-6 <= diameter <= rule[2] + 1e-6:
                return rule[3]
        return options.default_code

    duplicates = 0
    uncoded = {}
    per_code = {}
    diameters = {}
    for group in centres:
        group.sort(key=lambda c: -c.data[2])
        kept = []
        for c in group:
            if kept and abs(kept[-1].data[2] - c.data[2]) <= tol:
                duplicates += 1
                continue
            kept.append(c)
        hole = Hole(next_id("hole"))
        for c in kept:
            cx, cy, r = c.data
            seg = new_segment(c)
            seg.figures.append(Figure(next_id("figure"), CIRCLE, (cx, cy, r), c.color, c.linetype))
            hole.segments.append(seg.id)
            diameter = 2.0 * r
            code = code_of(c, diameter)
            if code is None:
                uncoded[c.layer] = uncoded.get(c.layer, 0) + 1
                code = 0
            hole.items.append((code, diameter))
        d.holes.append(hole)
    layer_of = {}
    for seg in d.segments:
        layer_of[seg.id] = seg.attributes.get(xdata.LAYER_NAME_ATTRIBUTE) or str(seg.layer)
    for hole in d.holes:
        layer = layer_of.get(hole.segments[0], "") if hole.segments else ""
        for code, diameter in hole.items:
            key = (round(diameter, 3), layer)
            diameters[key] = diameters.get(key, 0) + 1
        for code in {code for code, _ in hole.items}:
            per_code[code] = per_code.get(code, 0) + 1
    if duplicates:
        res.notes.append(f"{duplicates} circles drawn twice over another counted once")
    if imp.left_out:
        res.notes.append("left out: " + ", ".join(f"{n} {k}" for k, n in sorted(imp.left_out.items())))

    res.units = imp.units_note
    res.scale = imp.scale
    res.diameters = diameters
    res.per_code = per_code
    res.uncoded = uncoded
    res.largest = max((d for d, _ in diameters), default=0.0)
    if imp.units_from_file and imp.scale != 1.0 and res.largest > 1000.0:
        res.notes.append(f"the largest hole is {res.largest:g} mm across: if the drawing is in millimetres, "
                         "give --units mm")
    return res
