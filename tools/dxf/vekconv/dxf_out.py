"""A drawing (host JSON) to DXF: onto the DXF it came from, or from the model alone (R2004, mm)."""
import io
import math
from typing import Dict, List, Tuple

from . import palette, xdata
from .drawing import CIRCLE, LINE, MAX_ID


def _layer_names(drawing: dict) -> Dict[int, str]:
    """Host layer number -> DXF layer name: the name it came with, else the number."""
    from ezdxf.lldxf.validator import is_valid_layer_name
    names = {}
    for s in drawing["segments"]:
        name = s["attributes"].get(xdata.LAYER_NAME)
        if name and s["layer"] not in names:
            names[s["layer"]] = name
    result, taken = {0: "0"}, {}
    for layer in sorted({s["layer"] for s in drawing["segments"]} | {0}):
        name = names.get(layer) or str(layer)
        if not is_valid_layer_name(name):
            name = str(layer)
        # Two numbers must not meet on one DXF layer.
        if taken.get(name.upper(), layer) != layer:
            name = str(layer)
        taken[name.upper()] = layer
        result[layer] = name
    return result


def _arc_of(segment: dict):
    """The arc a segment of lines was made from, when its lines still lie on it."""
    arc = xdata.parse_arc(segment["attributes"].get(xdata.ARC))
    figures = segment["figures"]
    if arc is None or not figures or any(f["type"] != LINE for f in figures):
        return None
    cx, cy, r, a0, a1 = arc
    tol = 1e-6 * max(1.0, r)
    for f in figures:
        for x, y in ((f["x1"], f["y1"]), (f["x2"], f["y2"])):
            if abs(math.hypot(x - cx, y - cy) - r) > tol:
                return None
    a0, a1 = math.radians(a0), math.radians(a1)
    if math.hypot(figures[0]["x1"] - cx - r * math.cos(a0), figures[0]["y1"] - cy - r * math.sin(a0)) > tol or \
            math.hypot(figures[-1]["x2"] - cx - r * math.cos(a1), figures[-1]["y2"] - cy - r * math.sin(a1)) > tol:
        return None
    return arc


class _Writer:
    """Segments as LINE, CIRCLE and ARC entities in a layout, each tagged with the VEK extended data."""

    def __init__(self, doc, drawing: dict, scale: float):
        self.doc, self.msp, self.scale = doc, doc.modelspace(), scale
        self.counts = {"LINE": 0, "CIRCLE": 0, "ARC": 0}
        self.skipped = 0
        self.true_color = doc.dxfversion >= "AC1018"
        if xdata.APP not in doc.appids:
            doc.appids.new(xdata.APP)
        self.layers = _layer_names(drawing)
        self.hole_of, self.first_of = {}, {}
        for h in drawing["holes"]:
            for sid in h["segments"]:
                self.hole_of.setdefault(sid, h)
            if h["segments"]:
                self.first_of[h["segments"][0]] = h

    def pen(self, layer: str, fig) -> dict:
        rgb = palette.host_display_color(fig["color"])
        name, description, pattern = palette.line_type_for_host(fig["linetype"])
        if name not in self.doc.linetypes:
            self.doc.linetypes.add(name, [sum(abs(x) for x in pattern), *pattern], description=description)
        if layer not in self.doc.layers:
            self.doc.layers.add(layer, color=7, linetype="CONTINUOUS")
        attribs = {"layer": layer, "color": palette.nearest_aci(rgb), "linetype": name}
        if self.true_color:
            attribs["true_color"] = (rgb[0] << 16) | (rgb[1] << 8) | rgb[2]
        return attribs

    def segment(self, s: dict) -> None:
        hole = self.hole_of.get(s["id"])
        head = [f"hole={hole['id']}"] if hole else []
        if s["id"] in self.first_of:
            h = self.first_of[s["id"]]
            head += [f"item={item['code']}:{float(item['diameter'])!r}" for item in h["items"]]
            if h["status"]:
                head.append(f"status={h['status']}")
        groups = xdata.attribute_groups(s["attributes"])
        layer = self.layers[s["layer"]]
        k = 1.0 / self.scale

        first, rest = head, head[:1] if hole else []

        def tag(entity, fig):
            nonlocal first
            entity.set_xdata(xdata.APP, [(1071, s["id"]), (1071, fig["id"])] + [(1000, g) for g in first + groups])
            first = rest

        arc = _arc_of(s)
        if arc is not None:
            cx, cy, r, a0, a1 = arc
            tag(self.msp.add_arc((cx * k, cy * k), r * k, a0, a1, dxfattribs=self.pen(layer, s["figures"][0])),
                s["figures"][0])
            self.counts["ARC"] += 1
            return
        for f in s["figures"]:
            if f["type"] == LINE:
                tag(self.msp.add_line((f["x1"] * k, f["y1"] * k), (f["x2"] * k, f["y2"] * k),
                                      dxfattribs=self.pen(layer, f)), f)
                self.counts["LINE"] += 1
            elif f["type"] == CIRCLE and f["r"] > 0:
                tag(self.msp.add_circle((f["cx"] * k, f["cy"] * k), f["r"] * k, dxfattribs=self.pen(layer, f)), f)
                self.counts["CIRCLE"] += 1
            else:
                self.skipped += 1

    def result(self, binary: bool = False) -> Tuple[bytes, Dict[str, int], List[str]]:
        notes = [f"{self.skipped} figures left out (neither a line nor a circle of positive radius)"] \
            if self.skipped else []
        if binary:
            stream = io.BytesIO()
            self.doc.write(stream, fmt="bin")
            return stream.getvalue(), self.counts, notes
        stream = io.StringIO()
        self.doc.write(stream)
        return stream.getvalue().encode(self.doc.output_encoding, errors="dxfreplace"), self.counts, notes


def write_model(drawing: dict) -> Tuple[bytes, Dict[str, int], List[str]]:
    """An R2004 DXF in millimetres of the drawing's figures; its bytes, counts by entity and notes."""
    import ezdxf
    doc = ezdxf.new("R2004", setup=False)  # true colours need R2004
    # Layer names in the host's code page; what it cannot hold is written as \U+XXXX.
    doc.encoding = "cp949"
    doc.header["$INSUNITS"] = 4
    doc.header["$MEASUREMENT"] = 1
    for name, description, pattern in palette.LINE_TYPES[1:]:
        doc.linetypes.add(name, [sum(abs(x) for x in pattern), *pattern], description=description)
    w = _Writer(doc, drawing, 1.0)
    for name in w.layers.values():
        if name not in doc.layers:
            doc.layers.add(name, color=7, linetype="CONTINUOUS")
    lo, hi = [math.inf, math.inf], [-math.inf, -math.inf]
    for s in drawing["segments"]:
        w.segment(s)
        for f in s["figures"]:
            pts = ((f["x1"], f["y1"]), (f["x2"], f["y2"])) if f["type"] == LINE else \
                ((f["cx"] - f["r"], f["cy"] - f["r"]), (f["cx"] + f["r"], f["cy"] + f["r"])) if f["type"] == CIRCLE \
                else ()
            for x, y in pts:
                lo[0], lo[1], hi[0], hi[1] = min(lo[0], x), min(lo[1], y), max(hi[0], x), max(hi[1], y)
    if lo[0] <= hi[0] and all(math.isfinite(v) for v in lo + hi):
        doc.header["$EXTMIN"] = (lo[0], lo[1], 0)
        doc.header["$EXTMAX"] = (hi[0], hi[1], 0)
    return w.result()


def _gone(entity, kept: set) -> bool:
    """Whether an entity is one of the converter's whose segment the drawing no longer has."""
    if entity.dxftype() not in ("LINE", "CIRCLE", "ARC") or not entity.has_xdata(xdata.APP):
        return False
    ints = [t.value for t in entity.get_xdata(xdata.APP) if t.code == 1071]
    return len(ints) >= 2 and 1 <= ints[0] <= MAX_ID and ints[0] not in kept


def write_onto(doc, drawing: dict, scale: float, binary: bool) -> Tuple[bytes, Dict[str, int], List[str]]:
    """The source drawing doc as it was, less the converter's entities whose segments are gone and
    plus the segments the module made (in the source's units: scale mm per unit)."""
    kept = {s["id"] for s in drawing["segments"] if s.get("created") is None}
    msp = doc.modelspace()
    gone = [e for e in msp if _gone(e, kept)]
    for e in gone:
        msp.delete_entity(e)
    w = _Writer(doc, drawing, scale)
    for s in drawing["segments"]:
        if s.get("created") is not None:
            w.segment(s)
    data, counts, notes = w.result(binary)
    if gone:
        notes.append(f"{len(gone)} entities of the segments the module deleted removed")
    return data, counts, notes
