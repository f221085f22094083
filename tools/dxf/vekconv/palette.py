"""Host colours and line types against DXF colour indices and line types."""
import functools
import json
import os
from typing import Tuple

RGB = Tuple[int, int, int]

# The host's colours and dash patterns are its own data (the file the simulated host is built from), read, not copied.
with open(os.path.join(os.path.dirname(os.path.realpath(__file__)), "..", "..", "..", "sim", "drawing",
                       "host_palette.json"), encoding="utf-8") as _f:
    _HOST = json.load(_f)
HOST_COLORS = tuple(tuple(rgb) for rgb in _HOST["colors"])

# Names and descriptions are the DXF's own; the dash lengths follow the host's line-type pictures at half
# a millimetre per pixel (so a hole of a few millimetres still shows them), the host's dots as DXF dots.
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
_BY_NUMBER = {t["number"]: t for t in _HOST["line_types"]}
LINE_TYPES = (("CONTINUOUS", "Solid line", ()),) + tuple(
    (name, description, tuple(-px / 2 if i % 2 else 0.0 if i in _BY_NUMBER[n]["dots"] else px / 2
                              for i, px in enumerate(_BY_NUMBER[n]["pixels"])))
    for n, (name, description) in enumerate(_LINE_TYPE_TEXTS, start=1))


def _hue_color(aci: int) -> RGB:
    # ACI 10..249: 24 hues in 15 degree steps, five brightness levels, a full
    # and a paler colour per level (halfway to the level's grey).
    hue, variant = (aci - 10) // 10, aci % 10
    level = (255, 204, 153, 127, 76)[variant // 2]
    q = (4, hue, 0) if hue <= 4 else (8 - hue, 4, 0) if hue <= 8 else (0, 4, hue - 8) if hue <= 12 else \
        (0, 16 - hue, 4) if hue <= 16 else (hue - 16, 0, 4) if hue <= 20 else (4, 0, 24 - hue)
    c = [level * x // 4 for x in q]
    return tuple((level + x) // 2 for x in c) if variant % 2 else tuple(c)


PALETTE = ((0, 0, 0), (255, 0, 0), (255, 255, 0), (0, 255, 0), (0, 255, 255), (0, 0, 255), (255, 0, 255),
           (255, 255, 255), (128, 128, 128), (192, 192, 192)) + tuple(_hue_color(i) for i in range(10, 250)) + \
    tuple((g, g, g) for g in (51 + k * 204 // 5 for k in range(6)))


def _d2(a, b) -> int:
    return sum((x - y) ** 2 for x, y in zip(a, b))


def host_display_color(host: int) -> RGB:
    return HOST_COLORS[host] if 0 <= host < len(HOST_COLORS) else HOST_COLORS[0]


@functools.lru_cache(maxsize=4096)
def nearest_host_color(rgb: RGB) -> int:
    """The host colour nearest an RGB colour (squared distance, ties to the lower number)."""
    return min(range(len(HOST_COLORS)), key=lambda i: (_d2(HOST_COLORS[i], rgb), i))


def aci_rgb(aci: int) -> RGB:
    return PALETTE[aci] if 1 <= aci <= 255 else PALETTE[7]


@functools.lru_cache(maxsize=4096)
def nearest_aci(rgb: RGB) -> int:
    """The ACI colour nearest an RGB colour (squared distance, ties to the lower index)."""
    return min(range(1, 256), key=lambda i: (_d2(PALETTE[i], rgb), i))


def line_type_for_host(host: int) -> tuple:
    """(DXF name, description, dash pattern) of a host line type; outside the table, the first."""
    return LINE_TYPES[host] if 0 <= host < len(LINE_TYPES) else LINE_TYPES[0]


def host_line_type(name: str) -> int:
    """The host line type of a DXF line-type name: CONTINUOUS and VEK_LT1..9 back, any other 0."""
    return next((i for i, t in enumerate(LINE_TYPES) if t[0] == (name or "").upper()), 0)
