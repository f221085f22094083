"""What the converter keeps of the host's drawing inside a DXF, and inside a drawing file.

Every entity written for a segment carries extended data of the application VEK: its segment and figure id
(1071), then texts (1000):
  "N=TEXT"        a segment attribute (N alone: a null attribute)
  "~TEXT"         the rest of the attribute before it (texts over 240 bytes)
  "hole=ID"       the entity belongs to hole ID's segments
  "item=CODE:DIAMETER", "status=S"   the hole's data, on its first entity
Non-ASCII characters, control characters and the backslash are written as \\U+XXXX.

In a drawing file, segment attributes keep what the host has no field for: LAYER_NAME the DXF layer's name,
ARC "cx cy r a0 a1" of an arc whose segment holds its lines, SOURCE (on a segment without figures) the DXF
the drawing was read from.
"""
import math
import re
from typing import Dict, List, Optional

APP = "VEK"
LAYER_NAME, ARC, SOURCE = "9001", "9002", "9003"
_CHUNK = 240
_ESCAPE = re.compile(r"\\U\+([0-9A-Fa-f]{4})")
_ATTRIBUTE = re.compile(r"(-?[0-9]{1,10})(?:=(.*))?", re.S)


def encode(text: str) -> str:
    """A text in ASCII for extended data: \\U+XXXX (UTF-16 units) for the rest and the backslash."""
    def units(m):
        b = m.group().encode("utf-16-le", "surrogatepass")
        return "".join(f"\\U+{int.from_bytes(b[k:k + 2], 'little'):04X}" for k in range(0, len(b), 2))
    return re.sub(r"[^ -~]|\\", units, text)


def decode(text: str) -> str:
    """\\U+XXXX escapes back to characters, pairs of surrogates joined; no NUL (the host's texts end there)."""
    joined = _ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), text)
    return joined.encode("utf-16", "surrogatepass").decode("utf-16", "replace").replace("\x00", "")


def clean(text: str) -> str:
    """A text as the host can hold it: no NUL, no byte that was not a character."""
    return text.encode("utf-8", "replace").decode("utf-8").replace("\x00", "")


def attribute_groups(attributes: Dict[str, Optional[str]]) -> List[str]:
    """A segment's attributes as extended data texts, in number order, long ones in pieces."""
    groups = []
    for number, text in sorted(attributes.items(), key=lambda a: int(a[0])):
        pieces = [""]
        for e in map(encode, text or ""):  # escapes kept whole
            pieces[-1:] = [pieces[-1], e] if len(pieces[-1]) + len(e) > _CHUNK else [pieces[-1] + e]
        groups += [number] if text is None else [f"{number}={pieces[0]}"] + ["~" + piece for piece in pieces[1:]]
    return groups


def read_tags(tags) -> Optional[dict]:
    """The converter's own extended data of an entity: segment id, attributes, hole, items, status."""
    ints = [t.value for t in tags if t.code == 1071]
    if len(ints) < 2:
        return None
    info = {"segment": int(ints[0]), "attributes": {}, "hole": None, "items": [], "status": 0}
    last, attributes = None, info["attributes"]
    for text in (str(t.value) for t in tags if t.code == 1000):
        m = _ATTRIBUTE.fullmatch(text)
        key, _, value = text.partition("=")
        if m and -2 ** 31 <= int(m.group(1)) < 2 ** 31:
            last = str(int(m.group(1)))
            attributes[last] = None if m.group(2) is None else decode(m.group(2))
        elif text.startswith("~") and attributes.get(last) is not None:
            attributes[last] += decode(text[1:])
        elif key == "hole":
            info["hole"] = _number(value, int)
        elif key == "item":
            code, diameter = _number(value.partition(":")[0], int), _number(value.partition(":")[2], float)
            if code is not None and 0 <= code < 2 ** 32 and diameter is not None:
                info["items"].append({"code": code, "diameter": diameter})
        elif key == "status":
            info["status"] = _number(value, int, 2 ** 31) or 0
    return info


def _number(text: str, kind, limit: float = math.inf):
    """A number of the kind the text holds, finite and within the limit either way; else None."""
    try:
        value = kind(text)
    except ValueError:
        return None
    return value if math.isfinite(value) and -limit <= value < limit else None


def arc_text(cx: float, cy: float, r: float, a0: float, a1: float) -> str:
    return " ".join(repr(float(x)) for x in (cx, cy, r, a0, a1))


def parse_arc(text: Optional[str]) -> Optional[List[float]]:
    """The arc an attribute ARC text names, or None when it names none."""
    values = [_number(x, float) for x in (text or "").split()]
    return values if len(values) == 5 and None not in values and values[2] > 0 else None
