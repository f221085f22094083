"""Drawing files (the host's JSON): read exactly as the host reads them, and written.

The reader accepts and refuses the same files as the host, with the same
"LINE: PATH: message" errors, so a file the converter takes is one the host
takes too (Python's own JSON reader takes NaN, repeated fields, numbers out
of range and lone surrogates, which the host refuses).
"""
import math
import re

MAX_DEPTH = 64
MAX_ID = 999999999
INT32_MIN = -(2 ** 31)
INT32_MAX = 2 ** 31 - 1
UINT32_MAX = 2 ** 32 - 1
LINE = 1
CIRCLE = 2


class DrawingError(Exception):
    pass


def error_at(line, path, message):
    text = f"{path}: {message}" if path else message
    out = []
    for ch in text:
        o = ord(ch)
        if ch == "\n":
            out.append("\\n")
        elif o < 0x20 or o == 0x7F:
            out.append(f"\\x{o:02X}")
        else:
            out.append(ch)
    return f"{line}: " + "".join(out)


def item_path(parent, index):
    return f"{parent}[{index}]"


def field_path(parent, key):
    return f"{parent}.{key}" if parent else key


class Value:
    __slots__ = ("kind", "line", "number", "text", "items", "fields")

    def __init__(self, kind, line):
        self.kind = kind
        self.line = line
        self.number = 0.0
        self.text = ""
        self.items = []
        self.fields = []  # (key, line, value) in file order


_NUMBER = re.compile(rb"-?(?:0|[1-9][0-9]*)(?:\.[0-9]+)?(?:[eE][+-]?[0-9]+)?")
_ALNUM = frozenset(b"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.")
_AFTER_NUMBER = _ALNUM | frozenset(b"+-")
_SIMPLE_ESCAPES = {ord('"'): '"', ord("\\"): "\\", ord("/"): "/", ord("b"): "\b", ord("f"): "\f",
                   ord("n"): "\n", ord("r"): "\r", ord("t"): "\t"}


class _Parser:
    def __init__(self, data):
        self.t = data
        self.pos = 0
        self.line = 1

    def fail(self, path, message):
        raise DrawingError(error_at(self.line, path, message))

    def peek(self):
        return self.t[self.pos] if self.pos < len(self.t) else 0

    def skip_space(self):
        t, n = self.t, len(self.t)
        while self.pos < n:
            c = t[self.pos]
            if c == 0x0A:
                self.line += 1
            elif c not in (0x20, 0x09, 0x0D):
                return
            self.pos += 1

    @staticmethod
    def describe(c):
        if c == 0:
            return "the end of the file"
        if c < 0x20 or c >= 0x7F:
            return "a non-printing byte"
        return f"'{chr(c)}'"

    def document(self):
        if self.t[:3] == b"\xef\xbb\xbf":
            self.pos = 3
        self.skip_space()
        if self.pos == len(self.t):
            self.fail("", "the file holds no JSON value")
        root = self.value("", 0)
        self.skip_space()
        if self.pos != len(self.t):
            self.fail("", "unexpected text after the end of the document")
        return root

    def value(self, path, depth):
        # An explicit stack would avoid recursion; the depth limit keeps it to 64 frames.
        c = self.peek()
        if c in (0x7B, 0x5B):
            if depth >= MAX_DEPTH:
                self.fail(path, "nested too deeply")
            return self.obj(path, depth) if c == 0x7B else self.arr(path, depth)
        v = Value(None, self.line)
        if c == 0x22:
            v.kind = "string"
            v.text = self.string(path)
            return v
        if c == 0x2D or 0x30 <= c <= 0x39:
            v.kind = "number"
            v.number = self.number(path)
            return v
        for word, kind in ((b"true", "bool"), (b"false", "bool"), (b"null", "null")):
            if self.t.startswith(word, self.pos):
                self.pos += len(word)
                v.kind = kind
                return v
        self.fail(path, "expected a value, found " + self.describe(c))

    def opened(self, close):
        """Past the opening bracket; True when the closing one follows at once."""
        self.pos += 1
        self.skip_space()
        if self.peek() == close:
            self.pos += 1
            return True
        return False

    def closed(self, path, close, what):
        """After an item: True at the closing bracket, False past a comma."""
        self.skip_space()
        c = self.peek()
        if c == 0x2C:
            self.pos += 1
            self.skip_space()
            return False
        if c == close:
            self.pos += 1
            return True
        self.fail(path, f"expected ',' or '{chr(close)}' after {what}, found " + self.describe(c))

    def obj(self, path, depth):
        v = Value("object", self.line)
        if self.opened(0x7D):
            return v
        keys = set()
        while True:
            if self.peek() != 0x22:
                self.fail(path, "expected a field name in quotes, found " + self.describe(self.peek()))
            key_line = self.line
            key = self.string(path)
            fpath = field_path(path, key)
            if key in keys:
                self.fail(fpath, "the field is given twice")
            keys.add(key)
            self.skip_space()
            if self.peek() != 0x3A:
                self.fail(fpath, "expected ':' after the field name, found " + self.describe(self.peek()))
            self.pos += 1
            self.skip_space()
            v.fields.append((key, key_line, self.value(fpath, depth + 1)))
            if self.closed(path, 0x7D, "a field"):
                return v

    def arr(self, path, depth):
        v = Value("array", self.line)
        if self.opened(0x5D):
            return v
        while True:
            v.items.append(self.value(item_path(path, len(v.items)), depth + 1))
            if self.closed(path, 0x5D, "an item"):
                return v

    def number(self, path):
        t = self.t
        start = self.pos
        m = _NUMBER.match(t, start)
        if m and (m.end() == len(t) or t[m.end()] not in _AFTER_NUMBER):
            value = float(m.group())
            if math.isfinite(value) and not _underflows(m.group(), value):
                self.pos = m.end()
                return value
        # The slow way for the host's exact message.
        pos = start
        if pos < len(t) and t[pos] == 0x2D:
            pos += 1

        def digits(p):
            q = p
            while q < len(t) and 0x30 <= t[q] <= 0x39:
                q += 1
            return q

        if pos < len(t) and t[pos] == 0x30:
            pos += 1
        else:
            q = digits(pos)
            if q == pos:
                self.pos = pos
                self.fail(path, "expected digits in a number")
            pos = q
        if pos < len(t) and t[pos] == 0x2E:
            q = digits(pos + 1)
            if q == pos + 1:
                self.pos = q
                self.fail(path, "expected digits after the decimal point")
            pos = q
        if pos < len(t) and t[pos] in (0x65, 0x45):
            pos += 1
            if pos < len(t) and t[pos] in (0x2B, 0x2D):
                pos += 1
            q = digits(pos)
            if q == pos:
                self.pos = q
                self.fail(path, "expected digits in the exponent")
            pos = q
        self.pos = pos
        if pos < len(t) and t[pos] in _ALNUM:
            self.fail(path, "malformed number")
        value = float(t[start:pos])
        if not math.isfinite(value) or _underflows(t[start:pos], value):
            self.fail(path, "number out of range")
        return value

    def utf8_length(self):
        t = self.t
        left = len(t) - self.pos
        b0 = t[self.pos]
        if 0xC2 <= b0 <= 0xDF:
            length, cp = 2, b0 & 0x1F
        elif 0xE0 <= b0 <= 0xEF:
            length, cp = 3, b0 & 0x0F
        elif 0xF0 <= b0 <= 0xF4:
            length, cp = 4, b0 & 0x07
        else:
            return 0
        if left < length:
            return 0
        for i in range(1, length):
            b = t[self.pos + i]
            if b & 0xC0 != 0x80:
                return 0
            cp = (cp << 6) | (b & 0x3F)
        if (length == 3 and cp < 0x800) or (length == 4 and cp < 0x10000) or 0xD800 <= cp <= 0xDFFF or cp > 0x10FFFF:
            return 0
        return length

    def hex4(self):
        if len(self.t) - self.pos < 4:
            return None
        cp = 0
        for i in range(4):
            c = self.t[self.pos + i]
            if 0x30 <= c <= 0x39:
                d = c - 0x30
            elif 0x61 <= c <= 0x66:
                d = c - 0x61 + 10
            elif 0x41 <= c <= 0x46:
                d = c - 0x41 + 10
            else:
                # The host reads digit by digit and stops at the first bad one.
                self.pos += i
                return None
            cp = (cp << 4) | d
        self.pos += 4
        return cp

    def string(self, path):
        t = self.t
        self.pos += 1
        out = []
        while True:
            if self.pos >= len(t):
                self.fail(path, "the text has no closing quote")
            c = t[self.pos]
            if c == 0x22:
                self.pos += 1
                return "".join(out)
            if c < 0x20:
                self.fail(path, "the text has no closing quote on its line" if c == 0x0A
                          else "a control character inside a text")
            if c >= 0x80:
                n = self.utf8_length()
                if n == 0:
                    self.fail(path, "the text is not valid UTF-8")
                out.append(t[self.pos:self.pos + n].decode("utf-8"))
                self.pos += n
                continue
            if c != 0x5C:
                # Plain ASCII runs in one step.
                end = self.pos + 1
                while end < len(t) and 0x20 <= t[end] < 0x80 and t[end] not in (0x22, 0x5C):
                    end += 1
                out.append(t[self.pos:end].decode("ascii"))
                self.pos = end
                continue
            self.pos += 1
            e = self.peek()
            self.pos += 1
            if e in _SIMPLE_ESCAPES:
                out.append(_SIMPLE_ESCAPES[e])
            elif e == 0x75:
                cp = self.hex4()
                if cp is None:
                    self.fail(path, "expected four hex digits after \\u")
                if 0xD800 <= cp <= 0xDBFF:
                    low = None
                    if t[self.pos:self.pos + 2] == b"\\u":
                        self.pos += 2
                        low = self.hex4()
                    if low is None or not 0xDC00 <= low <= 0xDFFF:
                        self.fail(path, "a \\u surrogate without its pair")
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00)
                elif 0xDC00 <= cp <= 0xDFFF:
                    self.fail(path, "a \\u surrogate without its pair")
                if cp == 0:
                    self.fail(path, "a NUL character inside a text")
                out.append(chr(cp))
            else:
                if e <= 0x20 or e >= 0x7F:
                    self.fail(path, "a backslash without an escape after it")
                self.fail(path, "unknown escape \\" + chr(e))


def _underflows(text, value):
    # The host's number reader refuses a number too small for a double
    # (not zero, but below the smallest one), as it refuses one too large.
    if value != 0.0:
        return False
    mantissa = re.split(rb"[eE]", text)[0]
    return any(ch in b"123456789" for ch in mantissa)


def parse_json(data):
    """The host's JSON reader over bytes: a tree of Value, or DrawingError."""
    return _Parser(data).document()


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
            if not re.fullmatch(r"-?[0-9]+", key, re.ASCII) or (key[0] == "0" and key != "0") \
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
