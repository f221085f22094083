"""Host colours and line types against DXF colour indices and line types."""
import functools
import json
import os

# The host's colours and dash patterns are the host's own data: the file
# the simulated host is built from, read here, not copied.
_HOST_PALETTE = os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "..", "..",
                             "sim", "drawing", "host_palette.json")


def _load_host_palette():
    with open(_HOST_PALETTE, encoding="utf-8") as f:
        return json.load(f)


_HOST = _load_host_palette()

HOST_COLORS = tuple(tuple(rgb) for rgb in _HOST["colors"])

# Names and descriptions are the DXF's own; the dash lengths follow the
# host's line-type pictures at half a millimetre per pixel (so a hole of a
# few millimetres still shows them), the host's dots as DXF dots.
_LINE_TYPE_TEXTS = (
    ("VEK_LT1", "Vek 1: dashes __  __  __"),
    ("VEK_LT2", "Vek 2: long dash, short dash ____ _ ____ _"),
    ("VEK_LT3", "Vek 3: long dash, two short dashes ____ _ _ ____"),
    ("VEK_LT4", "Vek 4: short dashes _ _ _ _"),
    ("VEK_LT5", "Vek 5: dash, dot __ . __ ."),
    ("VEK_LT6", "Vek 6: dash, two dots __ . . __"),
    ("VEK_LT7", "Vek 7: long dashes, wide gaps ____    ____"),
    ("VEK_LT8", "Vek 8: very long dash, short dash ________ __"),
    ("VEK_LT9", "Vek 9: very long dash, two short dashes _______ __ __"),
)


def _dxf_pattern(line_type):
    pattern = []
    for i, px in enumerate(line_type["pixels"]):
        if i % 2 == 1:
            pattern.append(-px / 2)
        else:
            pattern.append(0.0 if i in line_type["dots"] else px / 2)
    return tuple(pattern)


def _line_types():
    by_number = {t["number"]: t for t in _HOST["line_types"]}
    types = [("CONTINUOUS", "Solid line", ())]
    for number, (name, description) in enumerate(_LINE_TYPE_TEXTS, start=1):
        types.append((name, description, _dxf_pattern(by_number[number])))
    return tuple(types)


LINE_TYPES = _line_types()


def _hue_color(aci):
    # ACI 10..249: 24 hues in 15 degree steps, five brightness levels, a full
    # and a paler colour per level (halfway to the level's grey).
    levels = (255, 204, 153, 127, 76)
    hue = (aci - 10) // 10
    variant = aci % 10
    level = levels[variant // 2]
    if hue <= 4:
        q = (4, hue, 0)
    elif hue <= 8:
        q = (8 - hue, 4, 0)
    elif hue <= 12:
        q = (0, 4, hue - 8)
    elif hue <= 16:
        q = (0, 16 - hue, 4)
    elif hue <= 20:
        q = (hue - 16, 0, 4)
    else:
        q = (4, 0, 24 - hue)
    c = [level * x // 4 for x in q]
    if variant % 2 == 1:
        c = [(level + x) // 2 for x in c]
    return tuple(c)


def _palette():
    p = [(0, 0, 0), (255, 0, 0), (255, 255, 0), (0, 255, 0), (0, 255, 255), (0, 0, 255), (255, 0, 255),
         (255, 255, 255), (128, 128, 128), (192, 192, 192)]
    p += [_hue_color(i) for i in range(10, 250)]
    p += [(g, g, g) for g in (51 + k * 204 // 5 for k in range(6))]
    return tuple(p)


PALETTE = _palette()


def _d2(a, b):
    return sum((x - y) ** 2 for x, y in zip(a, b))


def host_display_color(host):
    return HOST_COLORS[host] if 0 <= host < len(HOST_COLORS) else HOST_COLORS[0]


@functools.lru_cache(maxsize=4096)
def nearest_host_color(rgb):
    best = 0
    for i in range(1, len(HOST_COLORS)):
        if _d2(HOST_COLORS[i], rgb) < _d2(HOST_COLORS[best], rgb):
            best = i
    return best


def aci_rgb(aci):
    return PALETTE[aci] if 1 <= aci <= 255 else PALETTE[7]


@functools.lru_cache(maxsize=4096)
def nearest_aci(rgb):
    best = 1
    for i in range(2, 256):
        if _d2(PALETTE[i], rgb) < _d2(PALETTE[best], rgb):
            best = i
    return best


def line_type_for_host(host):
    return LINE_TYPES[host] if 0 <= host < len(LINE_TYPES) else LINE_TYPES[0]


def host_line_type(name):
    upper = (name or "").upper()
    for i, (lt, _, _) in enumerate(LINE_TYPES):
        if lt == upper:
            return i
    return 0
