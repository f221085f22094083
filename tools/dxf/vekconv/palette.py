"""Host colours and line types against DXF colour indices and line types."""
import functools

HOST_COLORS = (
    (255, 255, 255), (0, 192, 255), (60, 255, 80), (255, 64, 192),
    (224, 224, 0), (255, 0, 0), (255, 128, 128), (0, 128, 255),
    (255, 255, 0), (128, 128, 128), (0, 255, 255), (0, 0, 255),
    (128, 0, 255), (128, 128, 255), (128, 0, 128), (128, 128, 0),
)

# The dash patterns follow the host's line-type pictures at half a
# millimetre per pixel, so a hole of a few millimetres still shows them.
LINE_TYPES = (
    ("CONTINUOUS", "Solid line", ()),
    ("VEK_LT1", "Vek 1: dashes __  __  __", (3.0, -2.0)),
    ("VEK_LT2", "Vek 2: long dash, short dash ____ _ ____ _", (5.5, -1.5, 2.0, -1.5)),
    ("VEK_LT3", "Vek 3: long dash, two short dashes ____ _ _ ____", (5.5, -1.0, 1.5, -1.0, 1.5, -1.0)),
    ("VEK_LT4", "Vek 4: short dashes _ _ _ _", (1.5, -1.0)),
    ("VEK_LT5", "Vek 5: dash, dot __ . __ .", (3.0, -1.5, 0.0, -1.5)),
    ("VEK_LT6", "Vek 6: dash, two dots __ . . __", (3.0, -1.0, 0.0, -1.0, 0.0, -1.0)),
    ("VEK_LT7", "Vek 7: long dashes, wide gaps ____    ____", (5.0, -3.5)),
    ("VEK_LT8", "Vek 8: very long dash, short dash ________ __", (13.0, -2.5, 3.0, -2.5)),
    ("VEK_LT9", "Vek 9: very long dash, two short dashes _______ __ __", (11.5, -2.0, 3.0, -2.0, 3.0, -2.0)),
)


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
