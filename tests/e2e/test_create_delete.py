#!/usr/bin/python3
"""The real Vortane.dll in the real vekhost under Wine: the create pass over a
mould plate of a dozen holes, the master-file failures, and the three delete
modes over the plate the create pass drew."""

import json
import math
import os
import shutil
import tempfile
import unittest

import vektest

APP = os.environ["VORTANE_APP"]
SOURCE = os.environ["VORTANE_SOURCE"]
FIXTURES = os.path.join(SOURCE, "tests", "e2e", "fixtures", "commands")
DEFAULTS = vektest.DEFAULT_SETTINGS

PROMPT = "prompt: 구멍 범위선택(도면전체:Ctrl+A / 확정:Dialog Open)"
BOLT_FILE_ERROR = "message: Vortane1.txt 파일에 오류가 발생하였습니다."
PLUG_FILE_ERROR = "message: Vortane2.txt 파일에 오류가 발생하였습니다."
DELETE_BUTTONS = {"all": 12002, "bolt": 12001, "screw": 12008}


def summary(bolts, plugs):
    # The harness prints a line feed inside a text as the two characters \n.
    return f"message: -.육각볼트 작성수량 : {bolts}\\n-.스크류 플러스 작성수량 : {plugs}"


HAS_DIALOG = vektest.module_has_main_dialog()

# Per hole, in drawing order: what the default settings and the fixture tables
# give. ("bolt", across flats), ("head", diameter), ("plug", across flats).
PLATE_CENTRES = {
    1: (0, 0), 2: (60, 0), 3: (120, 0), 5: (0, 60), 6: (60, 60), 7: (120, 60), 12: (180, 120),
}
PLATE_FIGURES = {
    1: [("bolt", 17), ("head", 16)],
    2: [("bolt", 19), ("head", 18), ("plug", 12)],
    3: [("bolt", 24), ("head", 24), ("plug", 22)],
    5: [("plug", 14), ("plug", 17)],
    6: [("bolt", 13), ("head", 13), ("bolt", 17), ("head", 16)],
    7: [("bolt", 17), ("head", 16)],
    12: [("bolt", 10), ("head", 10), ("plug", 14)],
}


def run(args):
    return vektest.run_to_files(args, 120)


def set_registry(values):
    """Replaces the command's key by exactly these values."""
    vektest.reg_delete_settings()
    for name, text in values.items():
        vektest.reg_set(name, text)
    if not os.environ.get("DISPLAY"):
        # A headless Wine call right before a dialog makes the dialog fail.
        run(["wineserver", "-w"])


def hexagon_of(segment):
    """(centre, across flats) of a six-line segment, checked for shape."""
    lines = segment["figures"]
    assert len(lines) == 6 and all(f["type"] == 1 for f in lines), segment
    starts = [(f["x1"], f["y1"]) for f in lines]
    cx = sum(p[0] for p in starts) / 6
    cy = sum(p[1] for p in starts) / 6
    # Line 1 runs from the 30-degree corner to the top one; the rest follow clockwise.
    r = math.hypot(lines[0]["x2"] - cx, lines[0]["y2"] - cy)
    assert abs(lines[0]["x2"] - cx) < 1e-6 and lines[0]["y2"] > cy, segment
    for i, f in enumerate(lines):
        nxt = lines[(i + 1) % 6]
        assert abs(f["x1"] - nxt["x2"]) < 1e-6 and abs(f["y1"] - nxt["y2"]) < 1e-6, segment
        assert abs(math.hypot(f["x1"] - cx, f["y1"] - cy) - r) < 1e-6, segment
    return (cx, cy), r * math.cos(math.pi / 6) * 2


class Plate:
    """A throwaway app tree: bin/ copied, the fixture master files in vek_ap/."""

    def __init__(self, masters=("Vortane1.txt", "Vortane2.txt")):
        self.root = tempfile.mkdtemp(prefix="vortane-commands-")
        self.bin = os.path.join(self.root, "app", "bin")
        shutil.copytree(os.path.join(APP, "bin"), self.bin)
        vek_ap = os.path.join(self.root, "app", "vek_ap")
        os.makedirs(vek_ap)
        for name in masters:
            shutil.copy(os.path.join(FIXTURES, name), vek_ap)

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)

    def vekhost(self, drawing, script, ui=None, name="run"):
        out = os.path.join(self.root, name + ".json")
        svg = os.path.join(self.root, name + ".svg")
        args = ["wine", os.path.join(self.bin, "vekhost.exe"), drawing, "--run", script, "--out", out,
                "--svg", svg, "--trace", os.path.join(self.root, name + ".trace.txt")]
        if ui is not None:
            args += ["--ui", ui]
        done = run(args)
        stdout = done.stdout.decode("utf-8", errors="replace")
        assert done.returncode == 0, f"exit {done.returncode}\n{stdout}\n{done.stderr.decode(errors='replace')}"
        with open(out, encoding="utf-8") as f:
            result = json.load(f)
        keep = os.environ.get("VORTANE_KEEP")
        if keep:
            os.makedirs(keep, exist_ok=True)
            shutil.copy(svg, os.path.join(keep, name + ".svg"))
            shutil.copy(out, os.path.join(keep, name + ".json"))
        return stdout.splitlines(), result


def confirm_ui():
    return "ok" if HAS_DIALOG else None


def core(segments):
    """What the module may not change of the host's own segments."""
    keys = ("type", "x1", "y1", "x2", "y2", "cx", "cy", "r", "color", "linetype")
    return [(s["id"], s.get("layer", 0), s.get("attributes", {}),
             [tuple(f.get(k) for k in keys) for f in s["figures"]]) for s in segments]


def new_segments(before, after):
    old = {s["id"] for s in before["segments"]}
    return [s for s in after["segments"] if s["id"] not in old]


def describe(segment):
    """("bolt" | "head" | "plug", centre, size) of one drawn segment."""
    figures = segment["figures"]
    if len(figures) == 1 and figures[0]["type"] == 2:
        return "head", (figures[0]["cx"], figures[0]["cy"]), figures[0]["r"] * 2
    centre, flats = hexagon_of(segment)
    kind = "bolt" if "8888" in segment["attributes"] else "plug"
    return kind, centre, flats


def figures_by_hole(segments):
    found = {}
    for segment in segments:
        kind, centre, size = describe(segment)
        hole = next((h for h, c in PLATE_CENTRES.items() if math.dist(c, centre) < 1e-6), None)
        assert hole is not None, f"a figure at {centre} where no hole should get one"
        found.setdefault(hole, []).append((kind, round(size, 6)))
    return found


class CreateCommandTest(unittest.TestCase):
    def setUp(self):
        with open(os.path.join(FIXTURES, "plate.json"), encoding="utf-8") as f:
            self.plate = json.load(f)
        self.drawing = os.path.join(FIXTURES, "plate.json")
        self.tree = Plate()
        self.addCleanup(self.tree.close)

    def test_pass_over_the_plate_draws_every_qualifying_item_and_reports_the_counts(self):
        set_registry(DEFAULTS)
        lines, result = self.tree.vekhost(self.drawing, "start;pick all;confirm", confirm_ui(), "plate")
        self.assertIn(PROMPT, lines)
        self.assertIn(summary(7, 5), lines)
        self.assertEqual([l for l in lines if l.startswith("message:")], [summary(7, 5)])
        added = new_segments(self.plate, result)
        self.assertEqual(figures_by_hole(added), PLATE_FIGURES)
        for segment in added:
            kind, _, _ = describe(segment)
            tag = {"8889": "HexBolt2"} if kind == "plug" else {"8888": "HexBolt1"}
            self.assertEqual(segment["attributes"], tag)
            self.assertEqual(segment["layer"], 910)
            for figure in segment["figures"]:
                self.assertEqual((figure["color"], figure["linetype"]), (1, 0))
        # The drawing the host had stays as it was.
        self.assertEqual(core(result["segments"][: len(self.plate["segments"])]), core(self.plate["segments"]))

    def test_a_hole_picked_through_three_elements_after_an_element_of_no_hole_is_drawn_once(self):
        set_registry(DEFAULTS)
        lines, result = self.tree.vekhost(
            self.drawing, "start;pick segment 500;pick segment 70;pick segment 71;pick segment 72;confirm",
            confirm_ui(), "three")
        self.assertIn(summary(1, 0), lines)
        self.assertEqual(figures_by_hole(new_segments(self.plate, result)), {7: PLATE_FIGURES[7]})

    def test_settings_from_the_registry_choose_layers_pens_head_and_codes(self):
        values = dict(DEFAULTS, mLayer1="911", mColor1="MAINCOLOR05", mLType1="LINETYPE05", mIsCheckHead="0",
                      mLayer2="922", mColor2="maincolor16", mLType2="LINETYPE05", mLayerFrom2="470",
                      mLayerTo2="")
        set_registry(values)
        lines, result = self.tree.vekhost(self.drawing, "start;pick all;confirm", confirm_ui(), "settings")
        self.assertIn(summary(7, 1), lines)
        added = new_segments(self.plate, result)
        for segment in added:
            kind, _, _ = describe(segment)
            pen, layer = ((4, 1), 911) if kind == "bolt" else ((15, 1), 922)
            self.assertEqual(segment["layer"], layer)
            for figure in segment["figures"]:
                self.assertEqual((figure["color"], figure["linetype"]), pen)
        # No heads; of the plugs only code 470 is left.
        expected = {hole: [f for f in figures if f[0] == "bolt"] for hole, figures in PLATE_FIGURES.items()}
        expected[5] = [("plug", 14)]
        self.assertEqual(figures_by_hole(added), {hole: f for hole, f in expected.items() if f})

    def test_both_switches_off_draw_nothing(self):
        set_registry(dict(DEFAULTS, mIsCheck1="0", mIsCheck2="0"))
        lines, result = self.tree.vekhost(self.drawing, "start;pick all;confirm", confirm_ui(), "off")
        self.assertIn(summary(0, 0), lines)
        self.assertEqual(new_segments(self.plate, result), [])


class MissingMasterTest(unittest.TestCase):
    CASES = [
        ("bolt", ("Vortane2.txt",), BOLT_FILE_ERROR),
        ("both", (), BOLT_FILE_ERROR),
        ("plug", ("Vortane1.txt",), PLUG_FILE_ERROR),
    ]

    def test_each_missing_master_file_has_its_own_message_and_nothing_is_drawn(self):
        drawing = os.path.join(FIXTURES, "plate.json")
        with open(drawing, encoding="utf-8") as f:
            plate = json.load(f)
        set_registry(DEFAULTS)
        for name, present, message in self.CASES:
            with self.subTest(missing=name):
                tree = Plate(present)
                try:
                    lines, result = tree.vekhost(drawing, "start;pick all;confirm", confirm_ui(), "missing-" + name)
                finally:
                    tree.close()
                self.assertEqual([l for l in lines if l.startswith("message:")], [message])
                self.assertEqual(core(result["segments"]), core(plate["segments"]))


@unittest.skipUnless(HAS_DIALOG, "the delete modes are chosen in the main dialog, which this build lacks")
class DeleteCommandTest(unittest.TestCase):
    """Each mode over the drawn plate: the mode empties the selection the hole
    pick left, its own pick of the whole drawing follows, and only the mode's
    figures go."""

    @classmethod
    def setUpClass(cls):
        with open(os.path.join(FIXTURES, "plate.json"), encoding="utf-8") as f:
            cls.plate = json.load(f)
        cls.tree = Plate()
        set_registry(DEFAULTS)
        _, cls.drawn = cls.tree.vekhost(os.path.join(FIXTURES, "plate.json"), "start;pick all;confirm", "ok",
                                        "drawn")
        cls.drawn_path = os.path.join(cls.tree.root, "drawn.json")

    @classmethod
    def tearDownClass(cls):
        cls.tree.close()

    def delete(self, mode):
        script = "start;pick all;confirm;pick all;event 0"
        lines, result = self.tree.vekhost(self.drawn_path, script, f"click {DELETE_BUTTONS[mode]}", "delete-" + mode)
        self.assertNotIn("message:", "\n".join(lines))
        return lines, result

    def kinds_left(self, result):
        return sorted(describe(s)[0] for s in new_segments(self.plate, result))

    def test_each_mode_removes_exactly_its_tagged_segments(self):
        drawn = self.kinds_left(self.drawn)
        self.assertEqual(drawn.count("bolt") + drawn.count("plug"), 12)
        expected = {
            "all": [],
            "bolt": [k for k in drawn if k == "plug"],
            "screw": [k for k in drawn if k != "plug"],
        }
        prompts = {
            "all": ("cursor: All", "prompt: 삭제 범위선택(도면전체:Ctrl+A)"),
            "bolt": ("cursor: Bolt", "prompt: 삭제할 육각볼트 범위선택(도면전체:Ctrl+A)"),
            "screw": ("cursor: Screw", "prompt: 삭제할 스크류 플러그 범위선택(도면전체:Ctrl+A)"),
        }
        for mode in ("all", "bolt", "screw"):
            with self.subTest(mode=mode):
                lines, result = self.delete(mode)
                for line in prompts[mode]:
                    self.assertIn(line, lines)
                self.assertEqual(self.kinds_left(result), expected[mode])
                # Hole segments and the title block were in the selection too; they stay, untouched.
                self.assertEqual(core(result["segments"][: len(self.plate["segments"])]), core(self.plate["segments"]))


if __name__ == "__main__":
    unittest.main(verbosity=2)
