"""The fault matrix with the real Vortane.dll in the real vekhost under Wine:
host faults on every hole of a pick, failed registration, master files that
are missing, empty, a directory, garbage or of megabyte lines, and registry
values that are missing, oversized or of other types. Every run must end
cleanly (no crash, no hole record or selection list misused), draw exactly
what is expected and leave the rest of the drawing as it was."""
import copy
import json
import math
import os
import shutil
import unittest

import vektest
from vektest import Install, WineTestCase

HOLES = 4
SPACING = 100.0
BOLT_ROWS = "0\t8\t7\n10\t16\t17\n14\t20\t22\n"
PLUG_ROWS = "0\t9\n12\t18\n20\t27\n"
BOLT_FILE_ERROR = "Vortane1.txt 파일에 오류가 발생하였습니다."
PLUG_FILE_ERROR = "Vortane2.txt 파일에 오류가 발생하였습니다."
CREATE = "start; pick all; event 0"
MEGABYTE = 1 << 20


def summary(bolts, plugs):
    return f"-.육각볼트 작성수량 : {bolts}\\n-.스크류 플러스 작성수량 : {plugs}"


def hole_segment(index):
    return 100 + 10 * index


def drawing():
    """Holes 1..4 in a row (a circle each; a bolt and a plug item), a segment of
    no hole and two symbols of an earlier run."""
    segments, holes = [], []
    for i in range(HOLES):
        sid = hole_segment(i)
        segments.append({"id": sid, "layer": 3, "figures": [
            {"id": sid + 1, "type": 2, "cx": SPACING * i, "cy": 0, "r": 5}]})
        holes.append({"id": i + 1, "status": 0, "segments": [sid],
                      "items": [{"code": 401, "diameter": 10}, {"code": 451, "diameter": 12}]})
    for sid, tag in ((900, None), (910, ("8888", "HexBolt1")), (920, ("8889", "HexBolt2"))):
        segment = {"id": sid, "layer": 0, "figures": [
            {"id": sid + 1, "type": 1, "x1": 1000, "y1": 0, "x2": 1010, "y2": 10}]}
        if tag:
            segment["attributes"] = {tag[0]: tag[1]}
        segments.append(segment)
    return {"segments": segments, "holes": holes}


def expected(holes=range(HOLES), **changes):
    e = {"bolts": set(holes), "heads": set(holes), "plugs": set(holes), "bolt_across": 17, "head": 16,
         "plug_across": 18, "bolt_color": 1, "head_color": 1, "plug_color": 1, "bolt_layer": 910,
         "plug_layer": 910}
    e.update(changes)
    return e


def hole_at(x, y):
    index = round(x / SPACING)
    if 0 <= index < HOLES and abs(x - SPACING * index) < 1e-6 and abs(y) < 1e-6:
        return index
    return -1


def reg_file(path, values):
    """A .reg file that replaces the settings key by exactly these values:
    name -> str (REG_SZ) or (kind, data) with kind dword/binary/expand/multi."""
    def utf16(text):
        return ",".join(f"{b:02x}" for b in (text + "\0").encode("utf-16-le"))

    key = r"HKEY_CURRENT_USER\SOFTWARE\Gelvintra\VEK\Vortane"
    lines = ["Windows Registry Editor Version 5.00", "", f"[-{key}]", "", f"[{key}]"]
    for name, value in values.items():
        if isinstance(value, str):
            text = value.replace("\\", "\\\\").replace('"', '\\"')
            lines.append(f'"{name}"="{text}"')
        elif value[0] == "dword":
            lines.append(f'"{name}"=dword:{value[1]:08x}')
        elif value[0] == "binary":
            lines.append(f'"{name}"=hex:' + ",".join(f"{b:02x}" for b in value[1]))
        elif value[0] == "expand":
            lines.append(f'"{name}"=hex(2):' + utf16(value[1]))
        elif value[0] == "multi":
            lines.append(f'"{name}"=hex(7):' + utf16("\0".join(value[1]) + "\0"))
    with open(path, "w", encoding="utf-16") as f:
        f.write("\r\n".join(lines) + "\r\n")


class FaultMatrix(WineTestCase):
    def setUp(self):
        super().setUp()
        self.install = Install(self.tmp)
        self.write_master("Vortane1.txt", BOLT_ROWS)
        self.write_master("Vortane2.txt", PLUG_ROWS)
        self.set_registry(dict(vektest.DEFAULT_SETTINGS))

    def write_master(self, name, content):
        path = os.path.join(self.install.vek_ap, name)
        if os.path.isdir(path):
            os.rmdir(path)
        with open(path, "wb") as f:
            f.write(content.encode("latin-1") if isinstance(content, str) else content)

    def set_registry(self, values):
        path = os.path.join(self.tmp, "settings.reg")
        reg_file(path, values)
        vektest.wine("regedit", "/S", vektest.to_windows(path))

    def create(self, source=None, script=CREATE, **kwargs):
        self.source = source or drawing()
        run = self.install.run(self.source, script, **kwargs)
        self.assert_clean(run)
        return run

    def assert_clean(self, run):
        # Exit 3 is a misused hole record or selection list, 4 a crash of the module.
        self.assertEqual(run.rc, 0, run.stdout + run.stderr)
        self.assertFalse([l for l in run.lines if l.startswith("error:")], run.lines)
        self.assertIsNotNone(run.drawing, run.stderr)

    def new_segments(self, run):
        old = {s["id"] for s in self.source["segments"]}
        return [s for s in run.drawing["segments"] if s["id"] not in old]

    def assert_original_untouched(self, run):
        now = {s["id"]: s for s in run.drawing["segments"]}
        for segment in self.source["segments"]:
            self.assertIn(segment["id"], now, "a segment of the drawing is gone")
            self.assertEqual(self.comparable(now[segment["id"]]), self.comparable(segment))

    @staticmethod
    def comparable(segment):
        figures = [{k: v for k, v in f.items() if k not in ("color", "linetype") or v} for f in segment["figures"]]
        return (segment.get("layer", 0), segment.get("attributes") or {}, figures)

    def assert_drawn(self, run, e):
        self.assert_original_untouched(run)
        found = {"bolts": set(), "heads": set(), "plugs": set()}
        for segment in self.new_segments(run):
            attributes = segment.get("attributes", {})
            self.assertIn(attributes, ({"8888": "HexBolt1"}, {"8889": "HexBolt2"}), segment)
            bolt = "8888" in attributes
            figures = segment["figures"]
            if bolt and len(figures) == 1:
                circle = figures[0]
                self.assertEqual(circle["type"], 2)
                hole = hole_at(circle["cx"], circle["cy"])
                self.assertNotIn(hole, found["heads"])
                found["heads"].add(hole)
                self.assertAlmostEqual(circle["r"], e["head"] / 2)
                self.assertEqual(circle.get("color", 0), e["head_color"])
                self.assertEqual(segment["layer"], e["bolt_layer"])
                continue
            self.assertEqual([f["type"] for f in figures], [1] * 6, segment)
            x = sum(f["x1"] for f in figures) / 6
            y = sum(f["y1"] for f in figures) / 6
            hole = hole_at(x, y)
            kind = "bolts" if bolt else "plugs"
            self.assertNotIn(hole, found[kind])
            found[kind].add(hole)
            corner = math.hypot(figures[0]["x1"] - x, figures[0]["y1"] - y)
            self.assertAlmostEqual(corner * math.sqrt(3), e["bolt_across" if bolt else "plug_across"], places=6)
            self.assertEqual({f.get("color", 0) for f in figures}, {e["bolt_color" if bolt else "plug_color"]})
            self.assertEqual(segment["layer"], e["bolt_layer" if bolt else "plug_layer"])
        self.assertEqual(found, {k: e[k] for k in ("bolts", "heads", "plugs")})
        self.assertEqual(run.starting("message: "), [summary(len(e["bolts"]), len(e["plugs"]))])

    def assert_nothing_drawn(self, run, message):
        self.assert_original_untouched(run)
        self.assertEqual(self.new_segments(run), [])
        self.assertEqual(run.starting("message: "), [message])


class HostFaults(FaultMatrix):
    KINDS = {
        "hole read fails": lambda d, i: d["holes"][i].update(fault="read"),
        "hole segments fail": lambda d, i: d["holes"][i].update(fault="segments"),
        "segment figures fail": lambda d, i: d["segments"][i].update(fault="figures"),
        "segment reports no figures": lambda d, i: d["segments"][i].update(fault="nofigures"),
        "hole status not zero": lambda d, i: d["holes"][i].update(status=1),
    }

    def test_every_kind_on_every_hole_leaves_only_that_hole_alone(self):
        for kind, apply in self.KINDS.items():
            for position in range(HOLES):
                with self.subTest(kind=kind, hole=position + 1):
                    source = drawing()
                    apply(source, position)
                    run = self.create(source)
                    self.assert_drawn(run, expected([i for i in range(HOLES) if i != position]))

    def test_every_kind_on_every_hole_at_once_draws_nothing(self):
        for kind, apply in self.KINDS.items():
            with self.subTest(kind=kind):
                source = drawing()
                for position in range(HOLES):
                    apply(source, position)
                self.assert_nothing_drawn(self.create(source), summary(0, 0))

    def test_delete_all_after_a_faulty_pass_takes_only_tagged_segments(self):
        if not vektest.module_has_main_dialog():
            self.skipTest("the DLL has no main dialog yet")
        for kind, apply in self.KINDS.items():
            with self.subTest(kind=kind):
                source = drawing()
                apply(source, 1)
                created = self.create(source)
                path = os.path.join(self.tmp, "created.json")
                with open(path, "w", encoding="utf-8") as f:
                    json.dump(created.drawing, f)
                run = self.install.run(path, "start; pick all; confirm; pick all; event 0", ui="click 12002")
                self.assert_clean(run)
                untagged = [s for s in source["segments"] if not s.get("attributes")]
                self.assertEqual([s["id"] for s in run.drawing["segments"]], [s["id"] for s in untagged])
                for before, after in zip(untagged, run.drawing["segments"]):
                    self.assertEqual(self.comparable(after), self.comparable(before))


class Registration(FaultMatrix):
    def test_a_failed_registration_fails_startup_and_finds_no_master_files(self):
        for result in ("0", "-1", "-5"):
            with self.subTest(registered=result):
                # From the drive root an unset base folder names \vek_ap\, where there is nothing.
                run = self.create(extra=["--register-result", result], cwd="/")
                self.assertEqual(run.starting("result: startup -> "), ["-1"])
                self.assert_nothing_drawn(run, BOLT_FILE_ERROR)


def garbage():
    """Bytes that start no number (no digits, signs, points, blanks, and no
    Ctrl+Z, which ends a text-mode file), with a line end now and then."""
    out = bytearray()
    for i in range(4096):
        c = (i * 37 + 11) % 256
        numeric = chr(c) in "0123456789+-. " or 9 <= c <= 13 or c == 0x1A
        out.append(0 if numeric else c)
        if i % 300 == 299:
            out.append(10)
    return bytes(out)


class MasterFiles(FaultMatrix):
    def test_each_fault_of_each_file_gives_its_outcome(self):
        for bolt_file in (True, False):
            name = "Vortane1.txt" if bolt_file else "Vortane2.txt"
            rows = BOLT_ROWS if bolt_file else PLUG_ROWS
            first, second, third = rows.split("\n")[:3]
            first, third = first + "\n", third + "\n"
            kind = "bolts" if bolt_file else "plugs"
            none_of_kind = {kind: set(), **({"heads": set()} if bolt_file else {})}
            error = BOLT_FILE_ERROR if bolt_file else PLUG_FILE_ERROR
            cases = {
                "missing": (None, error),
                "a directory": ("dir", error),
                "empty": ("", expected(**none_of_kind)),
                # Rows of zeros: no width to draw with, so the kind gets nothing.
                "binary garbage": (garbage(), expected(**none_of_kind)),
                "CR LF line ends": (rows.replace("\n", "\r\n"), expected()),
                "a 1 MB line before the rows": (first + second + " " + "x" * MEGABYTE + "\n" + third, expected()),
                "a 1 MB last line without line end": (first + second + "x" * MEGABYTE, expected()),
                "a 1 MB number": ("9" * MEGABYTE + "\n" + rows, expected(**none_of_kind)),
            }
            for case, (content, outcome) in cases.items():
                with self.subTest(file=name, case=case):
                    path = os.path.join(self.install.vek_ap, name)
                    if content is None:
                        os.unlink(path)
                    elif content == "dir":
                        os.unlink(path)
                        os.mkdir(path)
                    else:
                        self.write_master(name, content)
                    run = self.create()
                    if isinstance(outcome, str):
                        self.assert_nothing_drawn(run, outcome)
                    else:
                        self.assert_drawn(run, outcome)
                    self.write_master(name, rows)

    def test_both_files_missing_names_only_the_bolt_file(self):
        for name in ("Vortane1.txt", "Vortane2.txt"):
            os.unlink(os.path.join(self.install.vek_ap, name))
        self.assert_nothing_drawn(self.create(), BOLT_FILE_ERROR)


class RegistryValues(FaultMatrix):
    def test_values_of_every_fault_draw_with_what_reads_and_defaults_for_the_rest(self):
        defaults = vektest.DEFAULT_SETTINGS
        without_layer2 = {k: v for k, v in defaults.items() if k != "mLayer2"}
        cases = [
            # name, values, expected changes, value checked afterwards: (name, type, text) or None
            ("no key", None, {}, ("mLayer2", "REG_SZ", "910")),
            ("one value missing", {**without_layer2, "mLayer1": "77"}, {"bolt_layer": 77},
             ("mLayer2", "REG_SZ", "910")),
            ("300 characters", {**defaults, "mLayer1": "5" * 300}, {}, ("mLayer1", "REG_SZ", "910")),
            ("255 characters do not fit", {**defaults, "mLayer1": "77" + " " * 253}, {},
             ("mLayer1", "REG_SZ", "910")),
            ("254 characters fit", {**defaults, "mLayer1": "77" + " " * 252}, {"bolt_layer": 77}, None),
            ("switch as DWORD 1 is off", {**defaults, "mIsCheck1": ("dword", 1)},
             {"bolts": set(), "heads": set()}, ("mIsCheck1", "REG_DWORD", None)),
            ("colour as DWORD is no name", {**defaults, "mColor2": ("dword", 5)}, {"plug_color": 0},
             ("mColor2", "REG_DWORD", None)),
            ("colour as binary text", {**defaults, "mColor1": ("binary", b"maincolor05")}, {"bolt_color": 4},
             ("mColor1", "REG_BINARY", None)),
            ("layer as empty binary", {**defaults, "mLayer1": ("binary", b"")}, {"bolt_layer": 0},
             ("mLayer1", "REG_BINARY", None)),
            ("layer as expandable text", {**defaults, "mLayer1": ("expand", "77")}, {"bolt_layer": 77},
             ("mLayer1", "REG_EXPAND_SZ", None)),
            ("layer as multi-string", {**defaults, "mLayer2": ("multi", ["55", "99"])}, {"plug_layer": 55},
             ("mLayer2", "REG_MULTI_SZ", None)),
        ]
        for name, values, changes, check in cases:
            with self.subTest(case=name):
                if values is None:
                    vektest.reg_delete_settings()
                else:
                    self.set_registry(values)
                run = self.create()
                self.assert_drawn(run, expected(**changes))
                if check:
                    stored = vektest.reg_settings()
                    value, kind, text = check
                    self.assertIn(value, stored)
                    self.assertEqual(stored[value][0], kind)
                    if text is not None:
                        self.assertEqual(stored[value][1], text)
                if name == "no key":
                    self.assertEqual({k: v for k, (_, v) in vektest.reg_settings().items()}, defaults)


if __name__ == "__main__":
    unittest.main(verbosity=2)
