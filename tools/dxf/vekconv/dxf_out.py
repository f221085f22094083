"""A drawing (host JSON) to DXF: onto the DXF it came from, or from the model alone (R2004, mm)."""
import codecs
import collections
import io
import math
from typing import Dict, List, Tuple

from . import BadInput, palette, xdata
from .drawing import CIRCLE, LINE, MAX_ID

Written = Tuple[bytes, Dict[str, int], List[str]]  # the file's bytes, entities by kind, notes


def _escaped(e: UnicodeEncodeError):
    """What the file's code page cannot hold, as \\U+XXXX (capitals: ezdxf's readers take no others)."""
    text = e.object[e.start:e.end]
    if all("\udc80" <= c <= "\udcff" for c in text):  # bytes that were no character when read
        return codecs.lookup_error("surrogateescape")(e)
    return xdata.encode(text), e.end


codecs.register_error("vekdxf", _escaped)


def _layer_names(drawing: dict) -> Dict[int, str]:
    """Host layer number -> DXF layer name: the name it came with, else the number."""
    from ezdxf.lldxf.validator import is_valid_layer_name
    names = {}
    for s in drawing["segments"]:
        if s["attributes"].get(xdata.LAYER_NAME):
            names.setdefault(s["layer"], s["attributes"][xdata.LAYER_NAME])
    result, taken = {0: "0"}, {}
    for layer in sorted({s["layer"] for s in drawing["segments"]} | {0}):
        name = names.get(layer) or str(layer)
        # Two numbers must not meet on one DXF layer.
        if not is_valid_layer_name(name) or taken.get(name.upper(), layer) != layer:
            name = str(layer)
        taken[name.upper()] = layer
        result[layer] = name
    return result


def _arc_of(segment: dict):
    """The arc a segment of lines was made from, when its lines still lie on it."""
    arc, figures = xdata.parse_arc(segment["attributes"].get(xdata.ARC)), segment["figures"]
    if arc is None or not figures or any(f["type"] != LINE for f in figures):
        return None
    cx, cy, r, a0, a1 = arc
    tol = 1e-6 * max(1.0, r)
    ends = ((figures[0]["x1"], figures[0]["y1"], a0), (figures[-1]["x2"], figures[-1]["y2"], a1))
    if any(abs(math.hypot(f[x] - cx, f[y] - cy) - r) > tol for f in figures for x, y in (("x1", "y1"), ("x2", "y2"))) \
            or any(math.hypot(x - cx - r * math.cos(math.radians(a)), y - cy - r * math.sin(math.radians(a))) > tol
                   for x, y, a in ends):
        return None
    return arc


class _Writer:
    """Segments as LINE, CIRCLE and ARC entities in model space, each tagged with the VEK extended data."""

    def __init__(self, doc, drawing: dict, scale: float):
        self.doc, self.msp, self.k = doc, doc.modelspace(), 1.0 / scale
        self.counts = {"LINE": 0, "CIRCLE": 0, "ARC": 0}
        self.skipped = 0
        self.layers = _layer_names(drawing)
        self.hole_of = {sid: h for h in drawing["holes"] for sid in h["segments"]}  # one hole a segment at most

    def pen(self, layer: str, fig) -> dict:
        """The entity's layer, colour and line type, what it needs added to the tables added."""
        doc = self.doc
        if xdata.APP not in doc.appids:
            doc.appids.new(xdata.APP)
        rgb = palette.host_display_color(fig["color"])
        name, description, pattern = palette.line_type_for_host(fig["linetype"])
        if name not in doc.linetypes:
            doc.linetypes.add(name, [sum(abs(x) for x in pattern), *pattern], description=description)
        if layer not in doc.layers:
            doc.layers.add(layer, color=7, linetype="CONTINUOUS")
        attribs = {"layer": layer, "color": palette.nearest_aci(rgb), "linetype": name}
        if doc.dxfversion >= "AC1018":  # true colours need R2004
            attribs["true_color"] = (rgb[0] << 16) | (rgb[1] << 8) | rgb[2]
        return attribs

    def segment(self, s: dict) -> None:
        hole = self.hole_of.get(s["id"])
        head = rest = [f"hole={hole['id']}"] if hole else []
        if hole and hole["segments"][0] == s["id"]:
            head = rest + [f"item={item['code']}:{float(item['diameter'])!r}" for item in hole["items"]] + (
                [f"status={hole['status']}"] if hole["status"] else [])
        groups, layer, k = xdata.attribute_groups(s["attributes"]), self.layers[s["layer"]], self.k
        arc = _arc_of(s)
        for n, f in enumerate(s["figures"][:1] if arc else s["figures"]):
            if arc:
                e = self.msp.add_arc((arc[0] * k, arc[1] * k), arc[2] * k, arc[3], arc[4], dxfattribs=self.pen(layer, f))
            elif f["type"] == LINE:
                e = self.msp.add_line((f["x1"] * k, f["y1"] * k), (f["x2"] * k, f["y2"] * k), self.pen(layer, f))
            elif f["type"] == CIRCLE and f["r"] > 0:
                e = self.msp.add_circle((f["cx"] * k, f["cy"] * k), f["r"] * k, self.pen(layer, f))
            else:
                self.skipped += 1
                continue
            self.counts[e.dxftype()] += 1
            # The hole's data on the segment's first entity only.
            e.set_xdata(xdata.APP, [(1071, s["id"]), (1071, f["id"])] + [(1000, g) for g in (rest if n else head)
                                                                           + groups])

    def result(self, binary: bool = False) -> Written:
        notes = [f"{self.skipped} figures left out (neither a line nor a circle of positive radius)"] * bool(
            self.skipped)
        for attempt in (1, 2):
            stream = io.BytesIO() if binary else io.StringIO()
            try:
                self.doc.write(stream, fmt="bin" if binary else "asc")
                break
            except Exception:
                if attempt == 2:
                    raise BadInput("the DXF library cannot write it back even mended: give --model to write "
                                   "the drawing from the model alone") from None
                # What the DXF library cannot write as it read it (a table without a handle, an ellipse of
                # ratio 0), it mends in an audit.
                kinds = collections.Counter(e.dxftype() for block in self.doc.blocks for e in block)
                fixes = self.doc.audit().fixes
                lost = kinds - collections.Counter(e.dxftype() for block in self.doc.blocks for e in block)
                notes.append(f"the DXF library could not write {len(fixes)} things as they were and mended them ("
                             + "; ".join(sorted({" ".join(f.message.split())[:60] for f in fixes})[:3]) + ")"
                             + "".join(f"; removed {n} {kind}" for kind, n in sorted(lost.items())))
        data = stream.getvalue()
        return data if binary else data.encode(self.doc.output_encoding, errors="vekdxf"), self.counts, notes


def write_model(drawing: dict) -> Written:
    """An R2004 DXF in millimetres of the drawing's figures alone."""
    import ezdxf
    doc = ezdxf.new("R2004", setup=False)
    # Layer names in the host's code page; what it cannot hold is written as \U+XXXX.
    doc.encoding = "cp949"
    doc.header["$INSUNITS"], doc.header["$MEASUREMENT"] = 4, 1
    for name, description, pattern in palette.LINE_TYPES[1:]:
        doc.linetypes.add(name, [sum(abs(x) for x in pattern), *pattern], description=description)
    w = _Writer(doc, drawing, 1.0)
    for name in w.layers.values():
        if name not in doc.layers:
            doc.layers.add(name, color=7, linetype="CONTINUOUS")
    points = []
    for s in drawing["segments"]:
        w.segment(s)
        for f in s["figures"]:
            points += [(f["x1"], f["y1"]), (f["x2"], f["y2"])] if f["type"] == LINE else [
                (f["cx"] - f["r"], f["cy"] - f["r"]), (f["cx"] + f["r"], f["cy"] + f["r"])] if f["type"] == CIRCLE else []
    if points and all(math.isfinite(v) for p in points for v in p):
        doc.header["$EXTMIN"] = (min(x for x, _ in points), min(y for _, y in points), 0)
        doc.header["$EXTMAX"] = (max(x for x, _ in points), max(y for _, y in points), 0)
    return w.result()


def _gone(entity, kept: set) -> bool:
    """Whether an entity is one of the converter's whose segment the drawing no longer has."""
    if entity.dxftype() not in ("LINE", "CIRCLE", "ARC") or not entity.has_xdata(xdata.APP):
        return False
    own = xdata.read_tags(entity.get_xdata(xdata.APP))
    return own is not None and 1 <= own["segment"] <= MAX_ID and own["segment"] not in kept


def write_onto(doc, drawing: dict, scale: float, binary: bool) -> Written:
    """The source drawing doc as it was, less the converter's entities whose segments are gone and
    plus the segments the module made (in the source's units: scale mm per unit)."""
    kept = {s["id"] for s in drawing["segments"] if s.get("created") is None}
    gone = [e for e in doc.modelspace() if _gone(e, kept)]
    for e in gone:
        doc.modelspace().delete_entity(e)
    w = _Writer(doc, drawing, scale)
    for s in drawing["segments"]:
        if s.get("created") is not None:
            w.segment(s)
    data, counts, notes = w.result(binary)
    return data, counts, notes + [f"{len(gone)} entities of the segments the module deleted removed"] * bool(gone)
