"""What the converter keeps of the host's drawing inside a DXF, and inside a drawing file.

Every entity written from a drawing carries extended data of the
application VEK: its segment and figure id (1071), then texts (1000):
  "N=TEXT"        a segment attribute (N alone: a null attribute)
  "~TEXT"         the rest of the attribute before it (texts over 240 bytes)
  "hole=ID"       the entity belongs to hole ID's segments
  "item=CODE:DIAMETER", "status=S"   the hole's data, on its first entity
Non-ASCII characters and the backslash are written as \\U+XXXX.

In a drawing file two segment attributes keep what the host has no field for:
LAYER_NAME_ATTRIBUTE the DXF layer's name, ARC_ATTRIBUTE "cx cy r a0 a1"
of an arc whose segment holds its lines.
"""
import math
import re

APP = "VEK"
LAYER_NAME_ATTRIBUTE = 9001
ARC_ATTRIBUTE = 9002
_CHUNK = 240


def encode(text):
    out = []
    for ch in text:
        o = ord(ch)
        if ch == "\\" or o >= 0x7F:
            if o > 0xFFFF:
                o -= 0x10000
                out.append(f"\\U+{0xD800 + (o >> 10):04X}\\U+{0xDC00 + (o & 0x3FF):04X}")
            else:
                out.append(f"\\U+{o:04X}")
        elif o < 0x20:
            out.append(f"\\U+{o:04X}")
        else:
            out.append(ch)
    return "".join(out)


_ESCAPE = re.compile(r"\\U\+([0-9A-Fa-f]{4})")


def decode(text):
    units = []
    pos = 0
    for m in _ESCAPE.finditer(text):
        units.append(text[pos:m.start()])
        units.append(chr(int(m.group(1), 16)))
        pos = m.end()
    units.append(text[pos:])
    joined = "".join(units)
    # Pairs of surrogates from characters beyond the first plane.
    text = joined.encode("utf-16", "surrogatepass").decode("utf-16", "replace")
    # The host's texts end at a NUL: one inside would cut them.
    return text.replace("\x00", "")


def chunks(text):
    """Pieces of an encoded text of at most _CHUNK bytes, escapes kept whole."""
    pieces, current = [], ""
    for ch in text:
        e = encode(ch)
        if len(current) + len(e) > _CHUNK:
            pieces.append(current)
            current = ""
        current += e
    pieces.append(current)
    return pieces


def attribute_groups(attributes):
    groups = []
    for number, text in sorted(attributes.items()):
        if text is None:
            groups.append(str(number))
            continue
        first, *rest = chunks(text)
        groups.append(f"{number}={first}")
        groups.extend("~" + piece for piece in rest)
    return groups


def arc_text(cx, cy, r, a0, a1):
    return " ".join(repr(float(x)) for x in (cx, cy, r, a0, a1))


def parse_arc(text):
    try:
        values = [float(x) for x in (text or "").split()]
    except ValueError:
        return None
    if len(values) != 5 or not all(math.isfinite(v) for v in values) or values[2] <= 0:
        return None
    return values
