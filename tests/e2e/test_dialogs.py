#!/usr/bin/python3
"""The real dialogs of the real Vortane.dll in the real vekhost, driven with
--ui: how the main dialog's outcome steers the command, the values edited in
it reaching the drawing, picks stored at once, dumps and screenshots, and a
script that cannot run failing the run instead of leaving a dialog open."""
import json
import os
import shutil
import struct
import subprocess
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


# The line-type images each dialog shows.
IMAGES = {"main": [12012, 12014, 12031], "color": [], "linetype": list(range(17078, 17087)) + [17016]}
MAIN_96_BEFORE = os.path.join(FIXTURES, "main-96dpi-before-hint-fix.png")


def round_half_up(value):
    return int(value + 0.5)


def local(dump, rect):
    """A screen rectangle in the picture's coordinates."""
    ox, oy = dump["rect"][0], dump["rect"][1]
    return rect[0] - ox, rect[1] - oy, rect[2] - ox, rect[3] - oy


def frame_gaps(shot, dump):
    """The points along each group box's etched frame line (dark, then light) that show something else; the top
    line is left out where the group's check box stands on it."""
    switches = [local(dump, c["rect"]) for c in dump["controls"] if c["id"] in (12009, 12010)]
    gaps = []
    for box in (c for c in dump["controls"] if c["id"] == -1):
        left, top, right, bottom = local(dump, box["rect"])
        dark, light = shot.pixel(left, (top + bottom) // 2), shot.pixel(left + 1, (top + bottom) // 2)
        line = next(y for y in range(top, bottom) if shot.pixel(left + 8, y) == dark)
        points = [((left, y), (left + 1, y)) for y in range(line + 2, bottom - 2)]
        points += [((right - 2, y), (right - 1, y)) for y in range(line + 2, bottom - 2)]
        points += [((x, bottom - 2), (x, bottom - 1)) for x in range(left + 2, right - 2)]
        points += [((x, line), (x, line + 1)) for x in range(left + 2, right - 2)
                   if not any(s[0] <= x < s[2] and s[1] <= line < s[3] for s in switches)]
        gaps += [a for a, b in points if shot.pixel(*a) != dark or shot.pixel(*b) != light]
    return gaps


def image_runs(test, shot, dump, control_id):
    """(width, height, line thickness, [(first, last) column of each dash]) of the picture inside an image
    control's border, which it must fill: black and white only, one white band."""
    control = next(c for c in dump["controls"] if c["id"] == control_id)
    left, top, right, bottom = local(dump, control["rect"])
    border = 2
    inside = [[shot.pixel(x, y) for x in range(left + border, right - border)] for y in range(top + border, bottom - border)]
    colours = {p for row in inside for p in row}
    test.assertEqual(colours, {(0, 0, 0), (255, 255, 255)}, f"image {control_id}: crisp, filling its control")
    white_rows = [y for y, row in enumerate(inside) if (255, 255, 255) in row]
    test.assertEqual(white_rows, list(range(white_rows[0], white_rows[-1] + 1)), f"image {control_id}: one line")
    row = inside[white_rows[0]]
    test.assertTrue(all(inside[y] == row for y in white_rows), f"image {control_id}: the line's rows alike")
    dashes, start = [], None
    for x, p in enumerate(row + [(0, 0, 0)]):
        if p == (255, 255, 255) and start is None:
            start = x
        elif p != (255, 255, 255) and start is not None:
            dashes.append((start, x - 1))
            start = None
    return len(row), len(inside), len(white_rows), dashes


def red_frame_right_of(shot, dump, control_id):
    """(width, gap to the control) of the red frame on the right of a control, at its middle."""
    left, top, right, bottom = local(dump, next(c for c in dump["controls"] if c["id"] == control_id)["rect"])
    reds = [x - right for x in range(right, right + 12) if shot.pixel(x, (top + bottom) // 2) == (255, 0, 0)]
    return len(reds), reds[0] if reds else None


def differences_but_hint_frames(shot, dump_path):
    """The pixels of the main dialog at 96 DPI that differ from the picture taken before the hints were narrowed,
    but for the frame line's two columns beside the two hints."""
    with open(dump_path, encoding="utf-8") as f:
        dump = json.load(f)
    before = vektest.Png(MAIN_96_BEFORE)
    if (before.width, before.height) != (shot.width, shot.height):
        return [("size", before.width, before.height)]
    boxes = [local(dump, c["rect"]) for c in dump["controls"] if c["id"] == -1]
    hints = [local(dump, c["rect"]) for c in dump["controls"] if c["id"] in (12003, 12005)]
    allowed = {(x, y) for h in hints for box in boxes if box[1] <= h[1] < box[3]
               for x in (box[2] - 2, box[2] - 1) for y in range(h[1], h[3])}
    return [(x, y) for y in range(shot.height) for x in range(shot.width)
            if shot.rows[y][3 * x:3 * x + 3] != before.rows[y][3 * x:3 * x + 3] and (x, y) not in allowed]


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
        runs96 = {}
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
                    os.makedirs(OUT, exist_ok=True)
                    shutil.copy(png, os.path.join(OUT, f"dialog-{name}-{dpi}dpi.png"))
                    if name == "main":
                        widths[dpi] = shot.width
                        self.assertEqual(frame_gaps(shot, dump), [], f"the group frames at {dpi} DPI")
                    # (The focused one has the focus rectangle drawn over it.)
                    for image in (i for i in IMAGES[name] if not controls[i]["focused"]):
                        runs = image_runs(self, shot, dump, image)
                        if dpi == 96:
                            runs96[(name, image)] = runs
                        else:
                            self.assert_scaled(runs, runs96[(name, image)], dpi, (name, image))
                    if name != "main":
                        # The selection frame: 2 pixels wide and 3 off at 96 DPI, in proportion at others.
                        selected = 17032 if name == "color" else 17016
                        width, gap = red_frame_right_of(shot, dump, selected)
                        self.assertEqual(width, round_half_up(2 * dpi / 96), (name, dpi))
                        self.assertEqual(gap, round_half_up(3 * dpi / 96) - 2, (name, dpi))
                if dpi == 96:
                    # Pixel for pixel as before the hints were kept inside their frames, but for those frame lines.
                    self.assertEqual(differences_but_hint_frames(vektest.Png(files["main"][1]), files["main"][0]), [])
        # The layout follows the DPI (dialog units go with the font's size, so not exactly).
        self.assertLess(widths[96], widths[120])
        self.assertLess(widths[120], widths[144])
        self.assertGreater(widths[144] / widths[96], 1.3)

    def assert_scaled(self, runs, runs96, dpi, what):
        """The pattern of an image at a DPI: the same dashes as at 96 DPI, each as much longer as the image
        is wider, to a pixel; its line as much thicker."""
        (width, height, line, dashes), (width96, height96, line96, dashes96) = runs, runs96
        self.assertGreater(width, width96, what)
        self.assertEqual(len(dashes), len(dashes96), what)
        sx, sy = width / width96, height / height96
        self.assertLessEqual(abs(line - line96 * sy), 1, what)
        for (start, end), (start96, end96) in zip(dashes, dashes96):
            self.assertLessEqual(abs(start - start96 * sx), 1.5, what)
            self.assertLessEqual(abs(end - end96 * sx), 1.5, what)

    def test_the_refusals_read_right_with_a_western_code_page(self):
        # A prefix of its own, made under a Western locale: its ANSI code page is 1252, not 949.
        prefix = os.path.join(self.tmp, "western")
        env = dict(os.environ, WINEPREFIX=prefix, LC_ALL="C.UTF-8")
        env.pop("LOCPATH", None)
        self.addCleanup(subprocess.run, ["wineserver", "-k"], env=env, capture_output=True, timeout=60)
        subprocess.run([os.path.join(vektest.SOURCE, "tools", "wine-prefix")], env=env, check=True,
                       capture_output=True, timeout=300)
        acp = vektest.run_to_files(["wine", "reg", "query", r"HKLM\System\CurrentControlSet\Control\Nls\CodePage",
                                    "/v", "ACP"], 60, env=env).stdout.decode()
        self.assertIn("1252", acp)
        boxes = [os.path.join(self.tmp, f"box{i}.json") for i in range(3)]
        ui = (f"text 12016 -5; ok; dump {boxes[0]}; ok; text 12016 450; text 12017 401; ok; dump {boxes[1]}; ok; "
              f"text 12017 ; text 12029 x; ok; dump {boxes[2]}; ok; cancel")
        proc = vektest.run_to_files(["wine", os.path.join(self.install.bin, "vekhost.exe"), TWO_HOLES, "--run", CONFIRM,
                                     "--ui", ui], 120, env=env)
        self.assertEqual(proc.returncode, 0, proc.stderr.decode("utf-8", "replace"))
        expected = ["[육각볼트] 가공코드 시작에는 0 이상의 정수를 입력하십시오.",
                    "[육각볼트] 가공코드 끝에는 가공코드 시작(450) 이상의 정수를 입력하거나 비워 두십시오.",
                    "[스크류 플러그] 작성레이어에는 정수를 입력하십시오."]
        for path, text in zip(boxes, expected):
            with open(path, encoding="utf-8") as f:
                box = json.load(f)
            self.assertEqual(box["title"], "육각볼트작성")
            self.assertIn(text, [c["text"] for c in box["controls"]])

    def test_a_script_that_does_not_parse_is_refused_before_the_module_runs(self):
        run = self.confirm("jump 3")
        self.assertEqual(run.rc, 2)
        self.assertIn("jump", run.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
