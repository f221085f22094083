"""Drawing files (the host's JSON): read exactly as the host reads them, and written.

The reader accepts and refuses the same files as the host, with the same
"LINE: PATH: message" errors, so a file the converter takes is one the host
takes too (Python's own JSON reader takes NaN, repeated fields, numbers out
of range and lone surrogates, which the host refuses).
"""
import math
import re

from .host_json import (  # noqa: F401 (DrawingError is raised to callers)
    MAX_DEPTH, DrawingError, Value, _underflows, error_at, field_path, item_path, parse_json)

MAX_ID = 999999999
INT32_MIN = -(2 ** 31)
INT32_MAX = 2 ** 31 - 1
UINT32_MAX = 2 ** 32 - 1
LINE = 1
CIRCLE = 2


class Figure:
    __slots__ = ("id", "type", "v", "color", "linetype", "penflag")

    def __init__(self, fid=0, ftype=0, v=(0.0, 0.0, 0.0, 0.0), color=0, linetype=0):
        self.id = fid
        self.type = ftype
        self.v = list(v) + [0.0] * (4 - len(v))
        self.color = color
        self.linetype = linetype
        self.penflag = None  # the pen record's flag, when the module set a pen


class Segment:
    def __init__(self, sid=0, layer=0):
        self.id = sid
        self.layer = layer
        self.attributes = {}  # number -> text, or None for a null attribute
        self.figures = []
        self.fault = ""
        self.created = None  # the two creation arguments of a segment the module made


class Hole:
    def __init__(self, hid=0):
        self.id = hid
        self.status = 0
        self.segments = []
        self.items = []  # (code, diameter)
        self.fault = ""


class Drawing:
    def __init__(self):
        self.segments = []
        self.holes = []


def _into(target, name, read):
    """A field reader that stores what read returns in target.name."""
    return lambda c, p: setattr(target, name, read(c, p))


class _Reader:
    def __init__(self):
        self.segment_ids = set()
        self.figure_ids = set()
        self.hole_ids = set()
        self.refs = []

    @staticmethod
    def fail(line, path, message):
        raise DrawingError(error_at(line, path, message))

    def expect(self, v, path, kind, what):
        if v.kind != kind:
            self.fail(v.line, path, "expected " + what)

    def read_object(self, v, path, what, readers):
        self.expect(v, path, "object", "an object for " + what)
        names = [r[0] for r in readers]
        for key, line, _ in v.fields:
            if key not in names:
                self.fail(line, field_path(path, key), "not a field of " + what)
        by_key = {key: value for key, _, value in v.fields}
        for name, required, read in readers:
            if name not in by_key:
                if required:
                    self.fail(v.line, path, f'missing field "{name}"')
                continue
            read(by_key[name], field_path(path, name))

    def read_array(self, v, path, read_item):
        self.expect(v, path, "array", "an array")
        for i, item in enumerate(v.items):
            read_item(item, item_path(path, i))

    def integer(self, v, path, lo, hi, what):
        if v.kind != "number" or math.trunc(v.number) != v.number or v.number < lo or v.number > hi:
            self.fail(v.line, path, "expected " + what)
        return int(v.number)

    def int32(self, v, path):
        return self.integer(v, path, INT32_MIN, INT32_MAX, "an integer")

    def ident(self, v, path):
        return self.integer(v, path, 1, MAX_ID, "an id (an integer from 1 to 999999999)")

    def number(self, v, path):
        self.expect(v, path, "number", "a number")
        return v.number

    def unique_id(self, ids, what, store):
        def read(c, p):
            value = self.ident(c, p)
            if value in ids:
                self.fail(c.line, p, f"another {what} has the id {value}")
            ids.add(value)
            store(value)
        return read

    def fault(self, v, path, first, second):
        if v.kind == "null":
            return ""
        if v.kind == "string" and v.text in (first, second):
            return v.text
        self.fail(v.line, path, f'expected null, "{first}" or "{second}"')

    def read(self, root):
        drawing = Drawing()
        self.read_object(root, "", "the drawing", [
            ("segments", False, lambda v, p: self.read_array(v, p, lambda i, ip: self.segment(i, ip, drawing))),
            ("holes", False, lambda v, p: self.read_array(v, p, lambda i, ip: self.hole(i, ip, drawing))),
        ])
        known = {s.id for s in drawing.segments}
        owner = {}
        for line, path, sid, hid in self.refs:
            if sid not in known:
                self.fail(line, path, f"no segment has the id {sid}")
            if sid in owner:
                self.fail(line, path, f"segment {sid} is listed twice" if owner[sid] == hid
                          else f"segment {sid} already belongs to hole {owner[sid]}")
            owner[sid] = hid
        return drawing

    def attributes(self, v, path, segment):
        self.expect(v, path, "object", "an object of attribute numbers and texts")
        for key, line, value in v.fields:
            fpath = field_path(path, key)
            # Only the one spelling of each number, so that no two fields name one attribute.
            if not re.fullmatch(r"-?[0-9]+", key, re.ASCII) or str(int(key)) != key \
                    or not INT32_MIN <= int(key) <= INT32_MAX:
                self.fail(line, fpath, "expected an attribute number as the field name")
            number = int(key)
            if value.kind == "null":
                segment.attributes.setdefault(number, None)
            elif value.kind == "string":
                segment.attributes[number] = value.text
            else:
                self.fail(value.line, fpath, "expected a text or null")

    def figure(self, v, path, segment):
        self.expect(v, path, "object", "an object for a figure")
        type_value = None
        for key, _, value in v.fields:
            if key == "type":
                type_value = value
        if type_value is None:
            self.fail(v.line, path, 'missing field "type"')
        f = Figure(ftype=self.int32(type_value, field_path(path, "type")))

        read_id = self.unique_id(self.figure_ids, "figure", lambda value: setattr(f, "id", value))

        def coord(name, index, required):
            return (name, required, lambda c, p: f.v.__setitem__(index, self.number(c, p)))

        common = [("id", True, read_id), ("type", True, lambda c, p: self.int32(c, p))]
        tail = [("color", False, _into(f, "color", self.int32)), ("linetype", False, _into(f, "linetype", self.int32)),
                ("penflag", False, _into(f, "penflag", self.int32))]
        if f.type == CIRCLE:
            self.read_object(v, path, "a circle (type 2)",
                             common + [coord("cx", 0, True), coord("cy", 1, True), coord("r", 2, True)] + tail)
        else:
            line = f.type == LINE
            self.read_object(v, path, "a line (type 1)" if line else "a figure",
                             common + [coord(n, i, line) for i, n in enumerate(("x1", "y1", "x2", "y2"))] + tail)
        segment.figures.append(f)

    def segment(self, v, path, drawing):
        s = Segment()

        self.read_object(v, path, "a segment", [
            ("id", True, self.unique_id(self.segment_ids, "segment", lambda value: setattr(s, "id", value))),
            ("layer", False, _into(s, "layer", self.int32)),
            ("attributes", False, lambda c, p: self.attributes(c, p, s)),
            ("figures", False, lambda c, p: self.read_array(c, p, lambda i, ip: self.figure(i, ip, s))),
            ("fault", False, _into(s, "fault", lambda c, p: self.fault(c, p, "figures", "nofigures"))),
            ("created", False, _into(s, "created", self.created)),
        ])
        drawing.segments.append(s)

    def created(self, v, path):
        values = []
        self.read_array(v, path, lambda item, ip: values.append(self.int32(item, ip)))
        if len(values) != 2:
            self.fail(v.line, path, "two integers, the arguments the segment was created with")
        return tuple(values)

    def hole(self, v, path, drawing):
        h = Hole()

        def seg_ref(item, ip):
            sid = self.ident(item, ip)
            h.segments.append(sid)
            self.refs.append((item.line, ip, sid, h.id))

        def item(c, p):
            entry = {}
            self.read_object(c, p, "a machining item", [
                ("code", True, lambda x, q: entry.__setitem__(
                    "code", self.integer(x, q, 0, UINT32_MAX, "a code from 0 to 4294967295"))),
                ("diameter", True, lambda x, q: entry.__setitem__("diameter", self.number(x, q))),
            ])
            h.items.append((entry["code"], entry["diameter"]))

        self.read_object(v, path, "a hole", [
            ("id", True, self.unique_id(self.hole_ids, "hole", lambda value: setattr(h, "id", value))),
            ("status", False, _into(h, "status", self.int32)),
            ("segments", False, lambda c, p: self.read_array(c, p, seg_ref)),
            ("items", False, lambda c, p: self.read_array(c, p, item)),
            ("fault", False, _into(h, "fault", lambda c, p: self.fault(c, p, "read", "segments"))),
        ])
        drawing.holes.append(h)


class _Slow(Exception):
    pass


def _reject(*_):
    raise _Slow()


def _pairs(pairs):
    keys = set()
    for key, _ in pairs:
        if key in keys:
            raise _Slow()
        keys.add(key)
    return pairs


def _number_of(text):
    value = float(text)
    if not math.isfinite(value) or _underflows(text.encode("ascii"), value):
        raise _Slow()
    return value


def _text_ok(text):
    if "\x00" in text:
        return False
    try:
        text.encode("utf-8")  # a lone surrogate from \uD800 cannot be
    except UnicodeEncodeError:
        return False
    return True


def _leaf(kind, number=0.0, text=""):
    v = Value.__new__(Value)
    v.kind, v.line, v.number, v.text, v.items, v.fields = kind, 0, number, text, (), ()
    return v


def _value_of(obj, depth):
    """Python's JSON tree as the host's, for the texts, numbers and nesting the host takes."""
    t = type(obj)
    if t is float:
        return _leaf("number", obj)
    if t is str:
        if not obj.isascii() and not _text_ok(obj) or "\x00" in obj:
            raise _Slow()
        return _leaf("string", text=obj)
    if depth >= MAX_DEPTH and (t is _Object or t is list):
        raise _Slow()
    if t is _Object:
        v = _leaf("object")
        fields = []
        for key, item in obj.pairs:
            if not key.isascii() and not _text_ok(key) or "\x00" in key:
                raise _Slow()
            fields.append((key, 0, _value_of(item, depth + 1)))
        v.fields = fields
        return v
    if t is list:
        v = _leaf("array")
        v.items = [_value_of(item, depth + 1) for item in obj]
        return v
    if obj is None:
        return _leaf("null")
    if t is bool:
        return _leaf("bool")
    raise _Slow()


class _Object:
    __slots__ = ("pairs",)

    def __init__(self, pairs):
        self.pairs = _pairs(pairs)


def _fast_tree(data):
    """The tree through Python's own JSON reader, or _Slow for anything it might take that the host does not."""
    import json

    if data[:3] == b"\xef\xbb\xbf":
        data = data[3:]
    try:
        text = data.decode("utf-8")
        obj = json.loads(text, object_pairs_hook=_Object, parse_constant=_reject, parse_float=_number_of,
                         parse_int=_number_of)
    except (ValueError, RecursionError, _Slow):
        raise _Slow()
    return _value_of(obj, 0)


def read_drawing(data):
    """A Drawing from the bytes of a drawing file, or DrawingError("LINE: PATH: what").

    Files are read by Python's JSON reader first (fast) and only when it or the
    drawing reader finds a fault again by the host's own rules, for its message."""
    try:
        return _Reader().read(_fast_tree(data))
    except (_Slow, DrawingError):
        pass
    return _Reader().read(parse_json(data))


def _number(x):
    if not math.isfinite(x):
        raise ValueError("a number that is not finite")
    if x == int(x) and abs(x) < 1e15:
        return str(int(x))
    return repr(x)


def _quoted(text):
    out = ['"']
    for ch in text:
        if ch == '"':
            out.append('\\"')
        elif ch == "\\":
            out.append("\\\\")
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\r":
            out.append("\\r")
        elif ch == "\t":
            out.append("\\t")
        elif ord(ch) < 0x20:
            out.append(f"\\u{ord(ch):04x}")
        else:
            out.append(ch)
    out.append('"')
    return "".join(out)


def drawing_to_json(drawing):
    """The host's form, one segment or hole a line; every number finite or ValueError."""
    lines = ['{"segments":[']
    for i, s in enumerate(drawing.segments):
        parts = [f'{{"id":{s.id},"layer":{s.layer}']
        if s.attributes:
            attrs = ",".join(f'"{n}":{"null" if t is None else _quoted(t)}' for n, t in sorted(s.attributes.items()))
            parts.append(f',"attributes":{{{attrs}}}')
        figs = []
        for f in s.figures:
            if f.type == CIRCLE:
                geo = f'"cx":{_number(f.v[0])},"cy":{_number(f.v[1])},"r":{_number(f.v[2])}'
            else:
                geo = ",".join(f'"{n}":{_number(f.v[k])}' for k, n in enumerate(("x1", "y1", "x2", "y2")))
            pen = "" if f.penflag is None else f',"penflag":{f.penflag}'
            figs.append(f'{{"id":{f.id},"type":{f.type},{geo},"color":{f.color},"linetype":{f.linetype}{pen}}}')
        created = "" if s.created is None else f',"created":[{s.created[0]},{s.created[1]}]'
        parts.append(',"figures":[' + ",".join(figs) + "]" + created + "}")
        lines.append("  " + "".join(parts) + ("," if i + 1 < len(drawing.segments) else ""))
    lines.append('],"holes":[')
    for i, h in enumerate(drawing.holes):
        items = ",".join(f'{{"code":{c},"diameter":{_number(d)}}}' for c, d in h.items)
        segs = ",".join(str(s) for s in h.segments)
        lines.append(f'  {{"id":{h.id},"status":{h.status},"segments":[{segs}],"items":[{items}]}}'
                     + ("," if i + 1 < len(drawing.holes) else ""))
    lines.append("]}")
    return "\n".join(lines) + "\n"
