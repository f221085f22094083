#!/usr/bin/python3
"""Checks the resources a PE file carries for the dialogs: templates 12000,
17079 and 17080 (every control: id, class, text, style, place, size), the
bitmaps 17046-17055 (62 x 23, 24 bpp, the white pattern columns in rows 11
and 12 only), all in the Korean language.

    tools/pecheck_resources.py MODULE
"""
import struct
import sys

import pefile

RT_BITMAP, RT_DIALOG = 2, 5
LANG_KOREAN, SUBLANG_KOREAN = 0x12, 0x01

WS_POPUP, WS_CHILD, WS_VISIBLE = 0x80000000, 0x40000000, 0x10000000
WS_CAPTION, WS_BORDER, WS_SYSMENU, WS_TABSTOP = 0x00C00000, 0x00800000, 0x00080000, 0x00010000
DS_SETFONT, DS_MODALFRAME, DS_3DLOOK, DS_FIXEDSYS = 0x40, 0x80, 0x04, 0x08
BS_PUSHBUTTON, BS_DEFPUSHBUTTON, BS_AUTOCHECKBOX, BS_GROUPBOX = 0x0, 0x1, 0x3, 0x7
SS_LEFT, SS_WHITERECT, SS_BITMAP, SS_NOTIFY, SS_SUNKEN = 0x0, 0x6, 0xE, 0x100, 0x1000
ES_LEFT, ES_AUTOHSCROLL = 0x0, 0x80

CHILD = WS_CHILD | WS_VISIBLE
TEXT = ("Static", CHILD | SS_LEFT)
EDIT = ("Edit", CHILD | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL)
SWATCH = ("Static", CHILD | WS_TABSTOP | SS_WHITERECT | SS_NOTIFY | SS_SUNKEN)
IMAGE = ("Static", CHILD | WS_BORDER | WS_TABSTOP | SS_NOTIFY | SS_BITMAP)
BUTTON = ("Button", CHILD | WS_TABSTOP | BS_PUSHBUTTON)
DEFBUTTON = ("Button", CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON)
CHECK = ("Button", CHILD | WS_TABSTOP | BS_AUTOCHECKBOX)
FRAME = ("Button", CHILD | BS_GROUPBOX)

# id, kind, text, x, y, width, height; in template (= tab) order.
MAIN_CONTROLS = [
    (1, DEFBUTTON, "확인", 82, 296, 50, 14),
    (2, BUTTON, "취소", 135, 296, 50, 14),
    (12020, TEXT, "●. 가공코드 : ", 26, 77, 62, 8),
    (12016, EDIT, "", 92, 74, 32, 14),
    (12003, TEXT, "ex) 401 or 401 ~ 450", 181, 77, 80, 8),
    (12011, SWATCH, "", 92, 109, 20, 18),
    (12012, IMAGE, "", 117, 112, 16, 14),
    (12021, TEXT, "●. 작성레이어 : ", 26, 93, 62, 8),
    (12017, EDIT, "", 141, 74, 32, 14),
    (12022, TEXT, "●. 선종ㆍ선색 : ", 27, 114, 62, 8),
    (12023, TEXT, " ~ ", 128, 77, 9, 8),
    (12018, EDIT, "", 92, 91, 81, 14),
    (12004, TEXT, "ex) 910", 181, 92, 35, 8),
    (12000, BUTTON, "Master File 열기", 126, 53, 62, 14),
    (12001, BUTTON, "육각볼트삭제", 191, 53, 59, 14),
    (-1, FRAME, "", 19, 45, 240, 115),
    (-1, FRAME, "", 19, 193, 240, 92),
    (12002, BUTTON, "전체삭제", 191, 13, 59, 14),
    (12024, TEXT, "●. 가공코드 : ", 26, 225, 62, 8),
    (12019, EDIT, "", 92, 222, 32, 14),
    (12005, TEXT, "ex) 402 or 451 ~ 499", 182, 225, 80, 8),
    (12013, SWATCH, "", 92, 257, 20, 18),
    (12014, IMAGE, "", 118, 260, 16, 14),
    (12025, TEXT, "●. 작성레이어 : ", 26, 241, 62, 8),
    (12026, EDIT, "", 142, 222, 32, 14),
    (12027, TEXT, "●. 선종ㆍ선색 : ", 28, 262, 62, 8),
    (12028, TEXT, " ~ ", 128, 225, 9, 8),
    (12029, EDIT, "", 92, 239, 81, 14),
    (12006, TEXT, "ex) 910", 182, 239, 35, 8),
    (12007, BUTTON, "Master File 열기", 126, 201, 62, 14),
    (12008, BUTTON, "스크류삭제", 192, 201, 59, 14),
    (12009, CHECK, "육각볼트 작성", 20, 36, 99, 10),
    (12010, CHECK, "스크류 플러그 작성", 20, 183, 97, 10),
    (12015, CHECK, " 볼트머리작성(A)", 38, 139, 78, 10),
    (12030, SWATCH, "", 125, 134, 20, 18),
    (12031, IMAGE, "", 151, 137, 16, 14),
]

SWATCH_PLACES = [(12, 11), (36, 11), (60, 11), (83, 11), (107, 11), (131, 11), (155, 11), (179, 11),
                 (12, 33), (36, 33), (60, 33), (83, 33), (107, 33), (131, 33), (155, 33), (179, 33)]
COLOR_CONTROLS = [(id_, SWATCH, "", x, y, 20, 18)
                  for id_, (x, y) in zip([17015] + list(range(17032, 17047)), SWATCH_PLACES)]
COLOR_CONTROLS += [(1, BUTTON, "OK", 57, 62, 50, 14), (2, BUTTON, "CANCEL", 108, 62, 50, 14)]

LTYPE_PLACES = [(12, 11), (60, 11), (107, 11), (155, 11), (60, 30), (107, 30), (155, 30),
                (60, 49), (107, 49), (155, 49)]
LTYPE_CONTROLS = [(id_, IMAGE, "", x, y, 16, 14)
                  for id_, (x, y) in zip([17016] + list(range(17078, 17087)), LTYPE_PLACES)]
LTYPE_CONTROLS += [(1, BUTTON, "OK", 57, 71, 50, 14), (2, BUTTON, "CANCEL", 108, 71, 50, 14)]

PICKER_STYLE = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS | DS_3DLOOK
DIALOGS = {
    12000: ("육각볼트작성", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, (277, 329), MAIN_CONTROLS),
    17079: ("Color Property", PICKER_STYLE, (212, 88), COLOR_CONTROLS),
    17080: ("Line Type Property", PICKER_STYLE, (212, 99), LTYPE_CONTROLS),
}
FONT = (8, 400, 0, 1, "MS Shell Dlg")

# White pixel columns of each bitmap as runs [first, last]. Written out again
# and in another form than tools/make_linetype_bitmaps.py holds them, not
# imported: the check stays independent of the writer it checks.
PATTERNS = {
    17046: [(2, 59)],
    17047: [(2, 6), (9, 11), (14, 16), (19, 21), (24, 26), (29, 31), (34, 36), (39, 41), (44, 46), (49, 51), (54, 56),
            (59, 59)],
    17048: [(3, 8), (12, 14), (18, 23), (27, 29), (33, 38), (42, 44), (48, 53), (57, 59)],
    17049: [(3, 8), (11, 13), (16, 18), (21, 26), (29, 31), (34, 36), (39, 44), (47, 49), (52, 54), (57, 59)],
    17050: [(4, 9), (14, 19), (24, 29), (34, 39), (44, 49), (54, 59)],
    17051: [(4, 14), (18, 21), (25, 35), (39, 42), (46, 56)],
    17052: [(3, 13), (16, 18), (21, 23), (26, 36), (39, 41), (44, 46), (49, 59)],
    17053: [(3, 11), (19, 28), (36, 45), (53, 59)],
    17054: [(2, 27), (33, 38), (44, 59)],
    17055: [(2, 24), (29, 34), (39, 44), (49, 59)],
}

CLASS_ORDINALS = {0x80: "Button", 0x81: "Edit", 0x82: "Static"}


class Reader:
    def __init__(self, data):
        self.data, self.pos = data, 0

    def unpack(self, fmt):
        values = struct.unpack_from("<" + fmt, self.data, self.pos)
        self.pos += struct.calcsize("<" + fmt)
        return values if len(values) > 1 else values[0]

    def align(self, n):
        self.pos = (self.pos + n - 1) // n * n

    def text(self):
        end = self.pos
        while self.data[end:end + 2] != b"\0\0":
            end += 2
        value = self.data[self.pos:end].decode("utf-16-le")
        self.pos = end + 2
        return value

    def sz_or_ord(self):
        first = struct.unpack_from("<H", self.data, self.pos)[0]
        if first == 0:
            self.pos += 2
            return ""
        if first == 0xFFFF:
            self.pos += 2
            return self.unpack("H")
        return self.text()


def parse_dialogex(data):
    r = Reader(data)
    version, signature = r.unpack("HH")
    if (version, signature) != (1, 0xFFFF):
        raise ValueError("not a DIALOGEX template")
    _help, ex_style, style, count, x, y, cx, cy = r.unpack("IIIHhhhh")
    dialog = {"exstyle": ex_style, "style": style, "size": (cx, cy), "menu": r.sz_or_ord(),
              "class": r.sz_or_ord(), "caption": r.text(), "font": None, "controls": []}
    if style & DS_SETFONT:
        points, weight, italic, charset = r.unpack("HHBB")
        dialog["font"] = (points, weight, italic, charset, r.text())
    for _ in range(count):
        r.align(4)
        _help, ex_style, style, x, y, cx, cy, control_id = r.unpack("IIIhhhhi")
        cls = r.sz_or_ord()
        # Class names are compared without regard to case, as windows compares them.
        cls = CLASS_ORDINALS.get(cls, str(cls)) if isinstance(cls, int) else cls
        title = r.sz_or_ord()
        extra = r.unpack("H")
        r.pos += extra
        dialog["controls"].append({"id": control_id, "class": cls, "text": title if isinstance(title, str) else "",
                                   "style": style, "exstyle": ex_style, "place": (x, y, cx, cy)})
    return dialog


def resources(pe):
    """{(type, id): [(lang, sublang, data)]}"""
    found = {}
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return found
    for type_entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        for name_entry in type_entry.directory.entries:
            for lang_entry in name_entry.directory.entries:
                d = lang_entry.data
                blob = pe.get_data(d.struct.OffsetToData, d.struct.Size)
                found.setdefault((type_entry.id, name_entry.id), []).append((d.lang, d.sublang, blob))
    return found


def check_dialog(dialog_id, entries, problems):
    caption, style, size, controls = DIALOGS[dialog_id]
    where = f"dialog {dialog_id}"
    dialog = parse_dialogex(entries)
    if dialog["caption"] != caption:
        problems.append(f"{where}: caption {dialog['caption']!r}, expected {caption!r}")
    if dialog["style"] != style:
        problems.append(f"{where}: style {dialog['style']:#x}, expected {style:#x}")
    if dialog["exstyle"] != 0:
        problems.append(f"{where}: extended style {dialog['exstyle']:#x}")
    if dialog["size"] != size:
        problems.append(f"{where}: size {dialog['size']}, expected {size}")
    if dialog["font"] != FONT:
        problems.append(f"{where}: font {dialog['font']}, expected {FONT}")
    got = dialog["controls"]
    if len(got) != len(controls):
        problems.append(f"{where}: {len(got)} controls, expected {len(controls)}")
    for n, (control, expected) in enumerate(zip(got, controls)):
        control_id, (cls, cstyle), text, x, y, cx, cy = expected
        actual = (control["id"], control["class"].lower(), control["style"], control["text"], control["place"],
                  control["exstyle"])
        wanted = (control_id, cls.lower(), cstyle, text, (x, y, cx, cy), 0)
        if actual != wanted:
            problems.append(f"{where}: control {n}: {actual}, expected {wanted}")


def check_bitmap(bitmap_id, data, problems):
    where = f"bitmap {bitmap_id}"
    size, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", data, 0)
    if (width, height, planes, bits, compression) != (62, 23, 1, 24, 0):
        problems.append(f"{where}: {width} x {height}, {bits} bpp, compression {compression}")
        return
    stride = (width * 3 + 3) & ~3
    pixels = data[size:]
    white = {x for first, last in PATTERNS[bitmap_id] for x in range(first, last + 1)}
    for top_row in range(height):
        row = pixels[(height - 1 - top_row) * stride:][:width * 3]
        for x in range(width):
            pixel = row[x * 3:x * 3 + 3]
            expected = b"\xff\xff\xff" if top_row in (11, 12) and x in white else b"\0\0\0"
            if pixel != expected:
                problems.append(f"{where}: pixel ({x}, {top_row}) is {pixel.hex()}, expected {expected.hex()}")
                return


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    pe = pefile.PE(sys.argv[1])
    found = resources(pe)
    problems = []
    wanted = [(RT_DIALOG, d) for d in DIALOGS] + [(RT_BITMAP, b) for b in PATTERNS]
    for key in wanted:
        kind = "dialog" if key[0] == RT_DIALOG else "bitmap"
        entries = found.get(key)
        if not entries:
            problems.append(f"{kind} {key[1]} is missing")
            continue
        if [(lang, sub) for lang, sub, _ in entries] != [(LANG_KOREAN, SUBLANG_KOREAN)]:
            problems.append(f"{kind} {key[1]}: languages {[(l, s) for l, s, _ in entries]}, expected Korean only")
        data = entries[0][2]
        try:
            if kind == "dialog":
                check_dialog(key[1], data, problems)
            else:
                check_bitmap(key[1], data, problems)
        except (ValueError, struct.error, UnicodeDecodeError) as e:
            problems.append(f"{kind} {key[1]}: unreadable ({e})")
    for p in problems:
        print("pecheck_resources: " + p, file=sys.stderr)
    if not problems:
        print(f"resources: dialogs {sorted(DIALOGS)}, bitmaps {min(PATTERNS)}-{max(PATTERNS)}, Korean")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
