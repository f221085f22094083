"""Drawing files (the host's JSON), read into and written from plain dicts and lists: read with Python's
json module made as strict as the host's reader, each field checked as the host checks it (with its
"PATH: what" texts), every optional field filled in."""
import json
import math
import re
from typing import Optional

from . import BadInput

MAX_ID = 999999999
INT32_MIN, INT32_MAX, UINT32_MAX = -(2 ** 31), 2 ** 31 - 1, 2 ** 32 - 1
LINE, CIRCLE = 1, 2
COORDS = {LINE: ("x1", "y1", "x2", "y2"), CIRCLE: ("cx", "cy", "r")}
# Each object's fields in the host's order: (name, kind, default); the default _REQUIRED, or None to leave it out.
_REQUIRED = object()
_FIELDS = {
    "the drawing": (("segments", "array a segment", list), ("holes", "array a hole", list)),
    "a segment": (("id", "id segment", _REQUIRED), ("layer", "int", 0), ("attributes", "attributes", dict),
                  ("figures", "array a figure", list), ("fault", "fault figures nofigures", None),
                  ("created", "created", None)),
    "a figure": (("id", "id figure", _REQUIRED), ("type", "int", _REQUIRED)),
    "a hole": (("id", "id hole", _REQUIRED), ("status", "int", 0), ("segments", "references", list),
               ("items", "array a machining item", list), ("fault", "fault read segments", None)),
    "a machining item": (("code", "code", _REQUIRED), ("diameter", "number", _REQUIRED)),
}
_ID = "an id (an integer from 1 to 999999999)"
_KEY = re.compile(r"-?[0-9]+", re.ASCII)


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


def _text(text: str, what: str) -> None:
    if "\x00" in text:
        raise BadInput(f"a NUL character inside {what}")
    if not text.isascii() and re.search("[\ud800-\udfff]", text):
        raise BadInput(f"a \\u surrogate without its pair in {what}")


def _number(text: str) -> float:
    value = float(text)
    # Beyond a double both ways: too large, or too small but not zero.
    if not math.isfinite(value) or value == 0.0 and re.search("[1-9]", re.split("[eE]", text)[0]):
        raise BadInput(f"number out of range: {text[:40]}")
    return value


def _constant(text: str):
    raise BadInput(f"expected a value, found {text}")


def _path(parent: str, key) -> str:
    return f"{parent}[{key}]" if isinstance(key, int) else f"{parent}.{key}" if parent else key


def _fail(path: str, message: str):
    text = f"{path}: {message}" if path else message
    raise BadInput("".join("\\n" if c == "\n" else f"\\x{ord(c):02X}" if ord(c) < 0x20 or c == "\x7f" else c
                           for c in text))


def _int(v, path: str, lo: int = INT32_MIN, hi: int = INT32_MAX, what: str = "an integer") -> int:
    if type(v) is not float or not lo <= v <= hi or v != math.trunc(v):
        _fail(path, "expected " + what)
    return int(v)


class _Checker:
    def __init__(self):
        self.ids = {"segment": set(), "figure": set(), "hole": set()}

    def object(self, v, path: str, what: str) -> dict:
        """v checked as the host checks an object, field by field in its order; the optional ones it lacks filled in."""
        if what == "a figure" and isinstance(v, dict):
            if "type" not in v:
                _fail(path, 'missing field "type"')
            kind = _int(v["type"], _path(path, "type"))
            names = COORDS.get(kind, COORDS[LINE])
            fields = _FIELDS[what] + tuple((n, "number", _REQUIRED if kind in COORDS else None) for n in names) + (
                ("color", "int", 0), ("linetype", "int", 0), ("penflag", "int", None))
            what = {CIRCLE: "a circle (type 2)", LINE: "a line (type 1)"}.get(kind, what)
        else:
            fields = _FIELDS[what]
        if not isinstance(v, dict):
            _fail(path, "expected an object for " + what)
        if v.twice is not None:
            _fail(_path(path, v.twice), "the field is given twice")
        for key in v:
            if all(key != f[0] for f in fields):
                _fail(_path(path, key), "not a field of " + what)
        for name, kind, default in fields:
            if name in v:
                v[name] = self.value(v[name], _path(path, name), kind)
            elif default is _REQUIRED:
                _fail(path, f'missing field "{name}"')
            elif default is not None:
                v[name] = default() if callable(default) else default
        return v

    def value(self, v, path: str, kind: str):
        """One field's value checked by its kind (_FIELDS), in the form the drawing keeps."""
        word, _, rest = kind.partition(" ")
        if word in ("array", "references", "created"):
            if not isinstance(v, list):
                _fail(path, "expected an array")
            if word == "array":
                return [self.object(x, _path(path, i), rest) for i, x in enumerate(v)]
            values = [_int(x, _path(path, i), *((1, MAX_ID, _ID) if word == "references" else ()))
                      for i, x in enumerate(v)]
            if word == "created" and len(values) != 2:
                _fail(path, "two integers, the arguments the segment was created with")
            return values
        if word == "attributes":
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
            return v
        if word == "fault" and v is not None and v not in rest.split():
            _fail(path, 'expected null, "{}" or "{}"'.format(*rest.split()))
        if word == "number" and type(v) is not float:
            _fail(path, "expected a number")
        if word in ("fault", "number"):
            return v
        if word == "id" and _int(v, path, 1, MAX_ID, _ID) in self.ids[rest]:
            _fail(path, f"another {rest} has the id {int(v)}")
        if word == "id":
            self.ids[rest].add(int(v))
        return _int(v, path, *((0, UINT32_MAX, "a code from 0 to 4294967295") if word == "code" else
                               (1, MAX_ID, _ID) if word == "id" else ()))

    def drawing(self, v) -> dict:
        self.object(v, "", "the drawing")
        known = {s["id"] for s in v["segments"]}
        owner = {}
        for i, hole in enumerate(v["holes"]):
            for j, sid in enumerate(hole["segments"]):
                path = f"holes[{i}].segments[{j}]"
                if sid not in known:
                    _fail(path, f"no segment has the id {sid}")
                if sid in owner:
                    _fail(path, f"segment {sid} is listed twice" if owner[sid] is hole
                          else f"segment {sid} already belongs to hole {owner[sid]['id']}")
                owner[sid] = hole
        return v


def read_drawing(data: bytes) -> dict:
    """The drawing in a drawing file's bytes, or BadInput ("LINE: what" or "PATH: what") where the host refuses it."""
    try:
        text = data.decode("utf-8-sig")
    except UnicodeDecodeError as e:  # e.object: the bytes after a byte-order mark
        raise BadInput(f"{e.object.count(10, 0, e.start) + 1}: the text is not valid UTF-8") from None
    try:
        root = json.loads(text, object_pairs_hook=_pairs, parse_constant=_constant, parse_float=_number,
                          parse_int=_number)
    except json.JSONDecodeError as e:
        what = "the file holds no JSON value" if not text.strip() else "the file ends inside a value" \
            if e.pos >= len(text.rstrip()) else f"not valid JSON at column {e.colno}"
        raise BadInput(f"{e.lineno}: {what}") from None
    except RecursionError:
        raise BadInput("nested too deeply") from None
    return _Checker().drawing(root)


_DUMPS = json.JSONEncoder(ensure_ascii=False, allow_nan=False, separators=(",", ":")).encode


def drawing_to_json(drawing: dict) -> str:
    """The host's form, one segment or hole a line; ValueError for a number that is not finite."""
    return ('{"segments":[\n' + ",\n".join(map(_DUMPS, drawing["segments"])) + '\n],"holes":[\n'
            + ",\n".join(map(_DUMPS, drawing["holes"])) + "\n]}\n")
