"""A drawing (host JSON) to an R2004 DXF in millimetres."""
import io
import math

import ezdxf
from ezdxf.lldxf.validator import is_valid_layer_name

from . import palette, xdata
from .drawing_file import CIRCLE, LINE


def _layer_names(drawing):
    """Host layer number -> DXF layer name: the name it came with, else the number."""
    names = {}
    for s in drawing.segments:
        name = s.attributes.get(xdata.LAYER_NAME_ATTRIBUTE)
        if name and s.layer not in names:
            names[s.layer] = name
    taken = {}
    result = {0: "0"}
    for layer in sorted({s.layer for s in drawing.segments} | {0}):
        name = names.get(layer) or str(layer)
        if not is_valid_layer_name(name):
            name = str(layer)
        # Two numbers must not meet on one DXF layer.
        if name.upper() in taken and taken[name.upper()] != layer:
            name = str(layer)
        taken[name.upper()] = layer
        result[layer] = name
    return result


def _arc_of(segment):
    """The arc a segment of lines was made from, when its lines still lie on it."""
    arc = xdata.parse_arc(segment.attributes.get(xdata.ARC_ATTRIBUTE))
    if arc is None or not segment.figures or any(f.type != LINE for f in segment.figures):
        return None
    cx, cy, r, a0, a1 = arc
    tol = 1e-6 * max(1.0, r)
    for f in segment.figures:
        for x, y in ((f.v[0], f.v[1]), (f.v[2], f.v[3])):
            if abs(math.hypot(x - cx, y - cy) - r) > tol:
                return None
    first, last = segment.figures[0], segment.figures[-1]
    start = (cx + r * math.cos(math.radians(a0)), cy + r * math.sin(math.radians(a0)))
    end = (cx + r * math.cos(math.radians(a1)), cy + r * math.sin(math.radians(a1)))
    if math.hypot(first.v[0] - start[0], first.v[1] - start[1]) > tol or \
            math.hypot(last.v[2] - end[0], last.v[3] - end[1]) > tol:
        return None
    return arc


def write_dxf(drawing):
    """The DXF file's bytes, counts and notes."""
    doc = ezdxf.new("R2004", setup=False)  # true colours need R2004
    # Layer names in the host's code page; what it cannot hold is written as \U+XXXX.
    doc.encoding = "cp949"
    doc.header["$INSUNITS"] = 4
    doc.header["$MEASUREMENT"] = 1
    doc.appids.new(xdata.APP)
    for name, description, pattern in palette.LINE_TYPES[1:]:
        doc.linetypes.add(name, [sum(abs(x) for x in pattern), *pattern], description=description)
    layer_names = _layer_names(drawing)
    for number, name in layer_names.items():
        if name not in doc.layers:
            doc.layers.add(name, color=7, linetype="CONTINUOUS")
    msp = doc.modelspace()

    hole_of = {}
    first_of_hole = {}
    for h in drawing.holes:
        for sid in h.segments:
            hole_of.setdefault(sid, h)
        if h.segments:
            first_of_hole[h.segments[0]] = h

    counts = {"LINE": 0, "CIRCLE": 0, "ARC": 0}
    skipped = 0
    lo = [math.inf, math.inf]
    hi = [-math.inf, -math.inf]

    def extend(x0, y0, x1, y1):
        lo[0], lo[1] = min(lo[0], x0, x1), min(lo[1], y0, y1)
        hi[0], hi[1] = max(hi[0], x0, x1), max(hi[1], y0, y1)

    for s in drawing.segments:
        hole = hole_of.get(s.id)
        head = [f"hole={hole.id}"] if hole else []
        hole_data = []
        if s.id in first_of_hole:
            h = first_of_hole[s.id]
            hole_data = [f"item={code}:{diameter!r}" for code, diameter in h.items]
            if h.status:
                hole_data.append(f"status={h.status}")
        groups = xdata.attribute_groups(s.attributes)
        layer = layer_names[s.layer]

        def attribs(fig):
            rgb = palette.host_display_color(fig.color)
            return {"layer": layer, "color": palette.nearest_aci(rgb),
                    "true_color": ezdxf.rgb2int(rgb), "linetype": palette.line_type_for_host(fig.linetype)[0]}

        def tag(entity, fig):
            nonlocal hole_data
            entity.set_xdata(xdata.APP, [(1071, s.id), (1071, fig.id)] + [(1000, g) for g in head + hole_data + groups])
            hole_data = []

        arc = _arc_of(s)
        if arc is not None:
            cx, cy, r, a0, a1 = arc
            tag(msp.add_arc((cx, cy), r, a0, a1, dxfattribs=attribs(s.figures[0])), s.figures[0])
            extend(cx - r, cy - r, cx + r, cy + r)
            counts["ARC"] += 1
            continue
        for f in s.figures:
            if f.type == LINE:
                tag(msp.add_line((f.v[0], f.v[1]), (f.v[2], f.v[3]), dxfattribs=attribs(f)), f)
                extend(*f.v)
                counts["LINE"] += 1
            elif f.type == CIRCLE and f.v[2] > 0:
                tag(msp.add_circle((f.v[0], f.v[1]), f.v[2], dxfattribs=attribs(f)), f)
                extend(f.v[0] - f.v[2], f.v[1] - f.v[2], f.v[0] + f.v[2], f.v[1] + f.v[2])
                counts["CIRCLE"] += 1
            else:
                skipped += 1
    if lo[0] <= hi[0] and all(math.isfinite(v) for v in lo + hi):
        doc.header["$EXTMIN"] = (lo[0], lo[1], 0)
        doc.header["$EXTMAX"] = (hi[0], hi[1], 0)
    stream = io.StringIO()
    doc.write(stream)
    data = stream.getvalue().encode(doc.output_encoding, errors="dxfreplace")
    notes = []
    if skipped:
        notes.append(f"{skipped} figures left out (neither a line nor a circle of positive radius)")
    return data, counts, notes
