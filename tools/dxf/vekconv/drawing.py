"""Drawing files (the host's JSON), read into and written from plain dicts and lists.

Read with Python's json module made as strict as the host's reader: a field given twice, NaN,
Infinity, numbers out of range, lone surrogates and NUL characters are refused, and every field
is checked as the host checks it, with the host's "PATH: what" texts. A drawing read is
{"segments": [...], "holes": [...]} in the file's form, every optional field filled in.
"""
import json
import math
import re
from typing import Optional

MAX_ID = 999999999
INT32_MIN, INT32_MAX, UINT32_MAX = -(2 ** 31), 2 ** 31 - 1, 2 ** 32 - 1
LINE, CIRCLE = 1, 2
COORDS = {LINE: ("x1", "y1", "x2", "y2"), CIRCLE: ("cx", "cy", "r")}
_ID = "an id (an integer from 1 to 999999999)"
_KEY = re.compile(r"-?[0-9]+", re.ASCII)


class DrawingError(Exception):
    """What is wrong with a drawing file: "LINE: what" for its JSON, "PATH: what" for its fields."""


class _Object(dict):
    twice: Optional[str] = None  # the first field name given twice


def _pairs(pairs) -> _Object:
    obj = _Object()
    for key, value in pairs:
        _text(key, "a field name")
        if type(value) is str:
            _text(value, "a text")
        if key in obj and obj.twice is None:
            obj.twice = key
        obj[key] = value
    return obj


def _text(text: str, what: str) -> str:
    if "\x00" in text:
        raise DrawingError(f"a NUL character inside {what}")
    if not text.isascii() and re.search("[\ud800-\udfff]", text):
        raise DrawingError(f"a \\u surrogate without its pair in {what}")
    return text


def _number(text: str) -> float:
    value = float(text)
    # Beyond a double both ways: too large, or too small but not zero.
    if not math.isfinite(value) or value == 0.0 and re.search("[1-9]", re.split("[eE]", text)[0]):
        raise DrawingError(f"number out of range: {text[:40]}")
    return value


def _constant(text: str):
    raise DrawingError(f"expected a value, found {text}")


def _path(parent: str, key) -> str:
    return f"{parent}[{key}]" if isinstance(key, int) else f"{parent}.{key}" if parent else key


def _fail(path: str, message: str):
    text = f"{path}: {message}" if path else message
    raise DrawingError("".join("\\n" if c == "\n" else f"\\x{ord(c):02X}" if ord(c) < 0x20 or c == "\x7f" else c
                               for c in text))


def _int(v, path: str, lo: int = INT32_MIN, hi: int = INT32_MAX, what: str = "an integer") -> int:
    if type(v) is not float or not lo <= v <= hi or v != math.trunc(v):
        _fail(path, "expected " + what)
    return int(v)


def _float(v, path: str) -> float:
    if type(v) is not float:
        _fail(path, "expected a number")
    return v


def _array(v, path: str) -> list:
    if not isinstance(v, list):
        _fail(path, "expected an array")
    return v


def _fault(first: str, second: str):
    def check(v, path):
        if v is not None and v not in (first, second):
            _fail(path, f'expected null, "{first}" or "{second}"')
        return v
    return check


def _attributes(v, path: str) -> dict:
    if not isinstance(v, dict):
        _fail(path, "expected an object of attribute numbers and texts")
    if v.twice is not None:
        _fail(_path(path, v.twice), "the field is given twice")
    for key, text in v.items():
        # Only the one spelling of each number, so that no two fields name one attribute.
        if not _KEY.fullmatch(key) or str(int(key)) != key or not INT32_MIN <= int(key) <= INT32_MAX:
            _fail(_path(path, key), "expected an attribute number as the field name")
        if text is not None and not isinstance(text, str):
            _fail(_path(path, key), "expected a text or null")
        if text is not None:
            _text(text, "a text")
    return v


def _created(v, path: str) -> list:
    values = [_int(x, _path(path, i)) for i, x in enumerate(_array(v, path))]
    if len(values) != 2:
        _fail(path, "two integers, the arguments the segment was created with")
    return values


class _Checker:
    def __init__(self):
        self.ids = {"segment": set(), "figure": set(), "hole": set()}
        self.refs = []  # (path, segment id, hole) of every hole's segment

    @staticmethod
    def object(v, path: str, what: str, fields: dict, defaults: dict) -> dict:
        """v checked as the host checks an object: no field it does not know, the required ones there,
        each field by its check in fields' order; fields is {name: (required, check)}."""
        if not isinstance(v, dict):
            _fail(path, "expected an object for " + what)
        if v.twice is not None:
            _fail(_path(path, v.twice), "the field is given twice")
        for key in v:
            if key not in fields:
                _fail(_path(path, key), "not a field of " + what)
        for name, (required, check) in fields.items():
            if name in v:
                v[name] = check(v[name], _path(path, name))
            elif required:
                _fail(path, f'missing field "{name}"')
        for name, value in defaults.items():
            if v.get(name) is None:
                v[name] = value() if callable(value) else value
        return v

    def id(self, kind: str):
        def check(v, path):
            value = _int(v, path, 1, MAX_ID, _ID)
            if value in self.ids[kind]:
                _fail(path, f"another {kind} has the id {value}")
            self.ids[kind].add(value)
            return value
        return check

    def array(self, item):
        return lambda v, path: [item(x, _path(path, i)) for i, x in enumerate(_array(v, path))]

    def drawing(self, v) -> dict:
        self.object(v, "", "the drawing", {"segments": (False, self.array(self.segment)),
                                           "holes": (False, self.array(self.hole))}, {"segments": list, "holes": list})
        known = {s["id"] for s in v["segments"]}
        owner = {}
        for path, sid, hole in self.refs:
            if sid not in known:
                _fail(path, f"no segment has the id {sid}")
            if sid in owner:
                _fail(path, f"segment {sid} is listed twice" if owner[sid] is hole
                      else f"segment {sid} already belongs to hole {owner[sid]['id']}")
            owner[sid] = hole
        return v

    def segment(self, v, path: str) -> dict:
        return self.object(v, path, "a segment", {
            "id": (True, self.id("segment")), "layer": (False, _int), "attributes": (False, _attributes),
            "figures": (False, self.array(self.figure)), "fault": (False, _fault("figures", "nofigures")),
            "created": (False, _created)}, {"layer": 0, "attributes": dict, "figures": list})

    def figure(self, v, path: str) -> dict:
        if isinstance(v, dict) and "type" not in v:
            _fail(path, 'missing field "type"')
        kind = _int(v["type"], _path(path, "type")) if isinstance(v, dict) else 0
        what = {CIRCLE: "a circle (type 2)", LINE: "a line (type 1)"}.get(kind, "a figure")
        fields = {"id": (True, self.id("figure")), "type": (True, _int)}
        fields.update((name, (kind in COORDS, _float)) for name in COORDS.get(kind, COORDS[LINE]))
        fields.update((name, (False, _int)) for name in ("color", "linetype", "penflag"))
        return self.object(v, path, what, fields, {"color": 0, "linetype": 0})

    def hole(self, v, path: str) -> dict:
        def segment(x, p):
            sid = _int(x, p, 1, MAX_ID, _ID)
            self.refs.append((p, sid, v))
            return sid

        def item(x, p):
            return self.object(x, p, "a machining item", {
                "code": (True, lambda c, q: _int(c, q, 0, UINT32_MAX, "a code from 0 to 4294967295")),
                "diameter": (True, _float)}, {})

        return self.object(v, path, "a hole", {
            "id": (True, self.id("hole")), "status": (False, _int), "segments": (False, self.array(segment)),
            "items": (False, self.array(item)), "fault": (False, _fault("read", "segments"))},
            {"status": 0, "segments": list, "items": list})


# Python's words for what is wrong with JSON, in ours.
_SYNTAX = {"Expecting value": "expected a value", "Expecting ',' delimiter": "expected ',' or a closing bracket",
           "Expecting ':' delimiter": "expected ':' after the field name",
           "Expecting property name enclosed in double quotes": "expected a field name in quotes",
           "Unterminated string starting at": "the text has no closing quote",
           "Invalid control character at": "a control character inside a text",
           "Invalid \\escape": "an unknown escape", "Invalid \\uXXXX escape": "expected four hex digits after \\u",
           "Extra data": "unexpected text after the end of the document"}


def read_drawing(data: bytes) -> dict:
    """The drawing in a drawing file's bytes, or DrawingError: a file the host refuses is refused."""
    if data[:3] == b"\xef\xbb\xbf":
        data = data[3:]
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        line = data.count(b"\n", 0, e.start) + 1
        raise DrawingError(f"{line}: the text is not valid UTF-8") from None
    try:
        root = json.loads(text, object_pairs_hook=_pairs, parse_constant=_constant, parse_float=_number,
                          parse_int=_number)
    except json.JSONDecodeError as e:
        what = _SYNTAX.get(e.msg, "not valid JSON")
        if what == "expected a value" and e.pos >= len(text.rstrip()):
            what = "the file ends inside a value" if text.strip() else "the file holds no JSON value"
        raise DrawingError(f"{e.lineno}: {what} (column {e.colno})") from None
    except RecursionError:
        raise DrawingError("nested too deeply") from None
    return _Checker().drawing(root)


_DUMPS = json.JSONEncoder(ensure_ascii=False, allow_nan=False, separators=(",", ":")).encode


def drawing_to_json(drawing: dict) -> str:
    """The host's form, one segment or hole a line; ValueError for a number that is not finite."""
    return ('{"segments":[\n' + ",\n".join(map(_DUMPS, drawing["segments"])) + '\n],"holes":[\n'
            + ",\n".join(map(_DUMPS, drawing["holes"])) + "\n]}\n")
