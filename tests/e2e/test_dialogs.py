#!/usr/bin/python3
"""The real dialogs of the real Vortane.dll in the real vekhost, driven with
--ui: how the main dialog's outcome steers the command, the values edited in
it reaching the drawing, picks stored at once, dumps and screenshots, and a
script that cannot run failing the run instead of leaving a dialog open."""
import json
import os
import shutil
import struct
import unittest

import vektest
from vektest import Install, WineTestCase

FIXTURES = os.path.join(vektest.SOURCE, "tests", "e2e", "fixtures", "dialogs")
TWO_HOLES = os.path.join(FIXTURES, "two-holes.json")
CONFIRM = "start; pick all; confirm"
SUMMARY_PREFIX = "-.육각볼트 작성수량 : "


def tagged(drawing, tag):
    return [s for s in drawing["segments"] if tag in s.get("attributes", {}).values()]


OUT = os.path.join(vektest.SOURCE, "out")
# Swatches and the colour they show with the default settings (MAINCOLOR02), or their fixed colour.
SWATCH_COLOURS = {
    "main": [(12011, (0, 192, 255)), (12013, (0, 192, 255)), (12030, (0, 192, 255))],
    "color": [(17015, (255, 255, 255)), (17037, (255, 128, 128)), (17042, (0, 0, 255)), (17046, (128, 128, 0))],
    "linetype": [],
}


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


class DialogTest(WineTestCase):
    def setUp(self):
        super().setUp()
        self.install = Install(self.tmp)

    def confirm(self, ui):
        run = self.install.run(TWO_HOLES, CONFIRM, ui=ui)
        return run

    def stored(self):
        return {name: text for name, (_, text) in vektest.reg_settings().items()}

    def test_ok_creates_the_figures_and_shows_the_summary(self):
        for ui in ("ok", "key RETURN"):
            with self.subTest(ui=ui):
                run = self.confirm(ui)
                self.assertEqual(run.rc, 0, run.stderr)
                self.assertEqual(run.starting("result: event 7 -> "), ["0"])
                messages = run.starting("message: ")
                self.assertEqual(len(messages), 1, run.lines)
                self.assertTrue(messages[0].startswith(SUMMARY_PREFIX), messages)
                self.assertNotIn(SUMMARY_PREFIX + "0\\n", messages[0])
                self.assertTrue(tagged(run.drawing, "HexBolt1"))
                self.assertTrue(tagged(run.drawing, "HexBolt2"))
                self.assertEqual(self.stored(), vektest.DEFAULT_SETTINGS)

    def test_cancel_escape_and_the_close_box_draw_nothing(self):
        for ui in ("cancel", "key ESCAPE", "close"):
            with self.subTest(ui=ui):
                run = self.confirm("text 12018 777; " + ui)
                self.assertEqual(run.rc, 0, run.stderr)
                self.assertEqual(run.starting("result: event 7 -> "), ["0"])
                self.assertEqual(run.starting("message: "), [], "no pass, no summary")
                self.assertEqual(tagged(run.drawing, "HexBolt1") + tagged(run.drawing, "HexBolt2"), [])
                self.assertEqual(self.stored()["mLayer1"], "910")

    def test_each_delete_button_arms_its_mode(self):
        for button, cursor in ((12002, "All"), (12001, "Bolt"), (12008, "Screw")):
            with self.subTest(button=button):
                run = self.confirm(f"text 12016 1; click {button}")
                self.assertEqual(run.rc, 0, run.stderr)
                self.assertEqual(run.starting("result: event 7 -> "), ["2"])
                self.assertEqual(run.starting("cursor: "), [cursor])
                self.assertEqual(run.starting("message: "), [])
                self.assertEqual(self.stored()["mLayerFrom1"], "401", "nothing saved on a delete path")

    def test_values_edited_in_the_dialog_are_saved_and_drawn_with(self):
        ui = ("text 12018 777; click 12011; dblclick 17036; click 12012; dblclick 17081; "
              "check 12010 0; ok")
        run = self.confirm(ui)
        self.assertEqual(run.rc, 0, run.stderr)
        stored = self.stored()
        self.assertEqual((stored["mLayer1"], stored["mColor1"], stored["mLType1"], stored["mIsCheck2"]),
                         ("777", "MAINCOLOR06", "LINETYPE05", "0"))
        bolts = tagged(run.drawing, "HexBolt1")
        self.assertTrue(bolts)
        self.assertEqual({s["layer"] for s in bolts}, {777})
        lines = [f for s in bolts for f in s["figures"] if f["type"] == 1]
        circles = [f for s in bolts for f in s["figures"] if f["type"] == 2]
        self.assertTrue(lines)
        # The hexagon in the picked pen: MAINCOLOR06 is host colour 5, LINETYPE05 host line type 1;
        # the head keeps its own pen.
        self.assertEqual({(f["color"], f["linetype"]) for f in lines}, {(5, 1)})
        self.assertEqual({(f["color"], f["linetype"]) for f in circles}, {(1, 0)})
        self.assertEqual(tagged(run.drawing, "HexBolt2"), [])

    def test_a_pick_is_stored_at_once_and_survives_cancel(self):
        run = self.confirm("click 12013; dblclick 17042; click 12031; click 17084; ok; cancel")
        self.assertEqual(run.rc, 0, run.stderr)
        self.assertEqual(run.starting("message: "), [])
        stored = self.stored()
        self.assertEqual((stored["mColor2"], stored["mLTypeHead"]), ("MAINCOLOR12", "LINETYPE08"))

    def test_the_dialog_can_be_dumped_and_photographed_in_the_harness(self):
        dump = os.path.join(self.tmp, "main.json")
        shot = os.path.join(self.tmp, "main.png")
        picker = os.path.join(self.tmp, "picker.json")
        run = self.confirm(f"dump {dump}; shot {shot}; click 12014; dump {picker}; cancel; cancel")
        self.assertEqual(run.rc, 0, run.stderr)
        with open(dump, encoding="utf-8") as f:
            main = json.load(f)
        self.assertEqual(main["title"], "육각볼트작성")
        controls = {c["id"]: c for c in main["controls"]}
        self.assertEqual(len(main["controls"]), 36)
        self.assertEqual(controls[12009]["text"], "육각볼트 작성")
        self.assertEqual(controls[12009]["checked"], True)
        self.assertEqual(controls[12016]["text"], "401")
        self.assertEqual([controls[i]["image"] for i in (12012, 12014, 12031)], [17046] * 3)
        size = png_size(shot)
        self.assertIsNotNone(size)
        self.assertEqual(size, (main["rect"][2] - main["rect"][0], main["rect"][3] - main["rect"][1]))
        with open(picker, encoding="utf-8") as f:
            line_types = json.load(f)
        self.assertEqual(line_types["title"], "Line Type Property")
        self.assertEqual(sorted(c["image"] for c in line_types["controls"] if c["image"]),
                         list(range(17046, 17056)))

    def test_a_command_that_cannot_run_fails_the_run_and_the_dialog_is_cancelled(self):
        run = self.confirm("click 4242; ok")
        self.assertNotEqual(run.rc, 0)
        self.assertIn("4242", run.stderr)
        self.assertEqual(run.starting("result: event 7 -> "), ["0"])
        self.assertEqual(run.starting("message: "), [])

    def test_a_script_that_ends_with_the_dialog_open_fails_at_once_naming_it(self):
        run = self.confirm("text 12018 5")
        self.assertEqual(run.rc, 3, run.stderr)
        self.assertEqual(run.stderr, 'vekhost: dialog automation: the script ended while the dialog '
                                     '"육각볼트작성" is still open\n')
        self.assertEqual(run.starting("result: event 7 -> "), ["0"])
        self.assertEqual(run.starting("message: "), [], "cancelled: no pass")

    def test_a_control_a_user_cannot_reach_is_refused(self):
        # Unchecking the hex bolts greys their code field.
        run = self.confirm("check 12009 0; text 12016 5; ok")
        self.assertEqual(run.rc, 3, run.stderr)
        self.assertEqual(run.stderr, "vekhost: dialog automation: 'text 12016 5': control 12016 is disabled: "
                                     "a user cannot reach it\n")
        self.assertEqual(self.stored()["mLayerFrom1"], "401")

    def test_each_dialog_is_photographed_whole_at_96_120_and_144_dpi_with_real_caption_buttons(self):
        widths = {}
        for dpi in (96, 120, 144):
            with self.subTest(dpi=dpi):
                vektest.reg_set_dpi(dpi)
                self.addCleanup(vektest.reg_set_dpi, None)
                files = {name: (os.path.join(self.tmp, f"{name}-{dpi}.json"), os.path.join(self.tmp, f"{name}-{dpi}.png"))
                         for name in ("main", "color", "linetype")}
                take = {name: f"dump {j}; shot {p}" for name, (j, p) in files.items()}
                run = self.confirm(f"{take['main']}; click 12011; {take['color']}; cancel; click 12012; "
                                   f"{take['linetype']}; cancel; cancel")
                self.assertEqual(run.rc, 0, run.stderr)
                for name, (dump_path, png) in files.items():
                    with open(dump_path, encoding="utf-8") as f:
                        dump = json.load(f)
                    shot = vektest.Png(png)
                    r = dump["rect"]
                    self.assertEqual((shot.width, shot.height), (r[2] - r[0], r[3] - r[1]), name)
                    work = dump["workArea"]
                    self.assertTrue(work[0] <= r[0] and work[1] <= r[1] and r[2] <= work[2] and r[3] <= work[3],
                                    f"{name} lies on the screen: {r} in {work}")
                    self.assertGreater(len(shot.colours()), 8, f"{name} at {dpi} is blank")
                    # The picture lines up with the window: swatches show their colours where the dump has them.
                    controls = {c["id"]: c for c in dump["controls"]}
                    for swatch, colour in SWATCH_COLOURS[name]:
                        self.assertEqual(shot.at_centre(controls[swatch]["rect"], r), colour, (name, swatch, dpi))
                    self.assertGreater(shot.caption_button_symmetry(dpi), 0.9,
                                       f"{name} at {dpi}: the close box is drawn as a letter")
                    if dpi in (96, 144):
                        os.makedirs(OUT, exist_ok=True)
                        shutil.copy(png, os.path.join(OUT, f"dialog-{name}-{dpi}dpi.png"))
                    if name == "main":
                        widths[dpi] = shot.width
        # The layout follows the DPI (dialog units go with the font's size, so not exactly).
        self.assertLess(widths[96], widths[120])
        self.assertLess(widths[120], widths[144])
        self.assertGreater(widths[144] / widths[96], 1.3)

    def test_a_script_that_does_not_parse_is_refused_before_the_module_runs(self):
        run = self.confirm("jump 3")
        self.assertEqual(run.rc, 2)
        self.assertIn("jump", run.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
