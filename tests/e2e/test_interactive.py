#!/usr/bin/python3
"""vekhost --interactive with the real Vortane.dll under Wine: a real window
driven by real mouse and keyboard input (SendInput, from --input), the
module's dialog and message boxes answered by --ui. Checked through the
output drawing, the window's own state dumps and its screenshots."""
import collections
import json
import math
import os
import shutil
import unittest
import xml.etree.ElementTree as ET

import vektest

SAMPLE = os.path.join(vektest.SOURCE, "samples", "small-plate.json")
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "interactive")
OUT = os.path.join(vektest.SOURCE, "out")

PROMPT = "구멍 범위선택(도면전체:Ctrl+A / 확정:Dialog Open)"
DELETE_ALL_PROMPT = "삭제 범위선택(도면전체:Ctrl+A)"
# The default settings' code ranges: hex bolts, then screw plugs.
CODES = range(401, 500)
DELETE_ALL_BUTTON = 12002


def summary(bolts, plugs):
    return f"-.육각볼트 작성수량 : {bolts}\n-.스크류 플러스 작성수량 : {plugs}"


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def figure_box(f):
    if f["type"] == 2:
        return f["cx"] - f["r"], f["cy"] - f["r"], f["cx"] + f["r"], f["cy"] + f["r"]
    return min(f["x1"], f["x2"]), min(f["y1"], f["y2"]), max(f["x1"], f["x2"]), max(f["y1"], f["y2"])


def inside(box, band, margin=0.0):
    return (box[0] >= band[0] + margin and box[1] >= band[1] + margin and
            box[2] <= band[2] - margin and box[3] <= band[3] - margin)


def hole_centres(drawing):
    segments = {s["id"]: s for s in drawing["segments"]}
    centres = {}
    for hole in drawing["holes"]:
        circle = next(f for sid in hole["segments"] for f in segments[sid]["figures"] if f["type"] == 2)
        centres[hole["id"]] = (circle["cx"], circle["cy"])
    return centres


def with_codes_in_range(drawing, hole_ids):
    return {h["id"] for h in drawing["holes"]
            if h["id"] in hole_ids and any(item["code"] in CODES for item in h["items"])}


def plain(segments):
    """Segments as the output writes them: no empty attribute map."""
    return [{k: v for k, v in s.items() if k != "attributes" or v} for s in segments]


def new_segments(before, after):
    old = {s["id"] for s in before["segments"]}
    return [s for s in after["segments"] if s["id"] not in old]


def symbol_centre(segment):
    figures = segment["figures"]
    if len(figures) == 1 and figures[0]["type"] == 2:
        return figures[0]["cx"], figures[0]["cy"]
    assert len(figures) == 6 and all(f["type"] == 1 for f in figures), segment
    return sum(f["x1"] for f in figures) / 6, sum(f["y1"] for f in figures) / 6


def symbol_radius(segment):
    cx, cy = symbol_centre(segment)
    f = segment["figures"][0]
    return f["r"] if f["type"] == 2 else math.hypot(f["x1"] - cx, f["y1"] - cy)


def holes_with_symbols(before, after):
    """{hole id: [segments]} for every new segment; each must sit exactly on a hole."""
    centres = hole_centres(before)
    found = {}
    for segment in new_segments(before, after):
        c = symbol_centre(segment)
        hole = [h for h, p in centres.items() if math.hypot(p[0] - c[0], p[1] - c[1]) < 1e-9]
        assert len(hole) == 1, f"segment {segment['id']} at {c} is at no hole"
        found.setdefault(hole[0], []).append(segment)
    return found


def read_png(path):
    """(width, height, rows of RGB bytes) of an 8-bit RGB PNG."""
    png = vektest.Png(path)
    return png.width, png.height, png.rows


class Shot:
    """A window screenshot with the view of a dump taken with it."""

    def __init__(self, png, dump):
        self.width, self.height, self.rows = read_png(png)
        self.view = dump

    def to_pixel(self, x, y):
        v = self.view
        px = v["clientOrigin"][0] - v["window"][0] + v["originX"] + x * v["scale"]
        py = v["clientOrigin"][1] - v["window"][1] + v["originY"] - y * v["scale"]
        return px, py

    def count(self, colour, x, y, half_mm):
        """Pixels of exactly this colour in a square around a drawing point."""
        px, py = self.to_pixel(x, y)
        half = half_mm * self.view["scale"]
        n = 0
        for row in range(max(0, int(py - half)), min(self.height, int(py + half) + 1)):
            line = self.rows[row]
            for col in range(max(0, int(px - half)), min(self.width, int(px + half) + 1)):
                if line[3 * col:3 * col + 3] == colour:
                    n += 1
        return n


def prompt_height(shot, dump):
    """Rows of the status bar that show the prompt's white text (left of the client's middle)."""
    top = dump["clientOrigin"][1] - dump["window"][1] + dump["area"][3]
    left = dump["clientOrigin"][0] - dump["window"][0]
    rows = [y for y in range(top, min(top + dump["statusHeight"] // 3, shot.height))
            if b"\xff\xff\xff" in bytes(shot.rows[y][3 * left:3 * (left + dump["area"][2] // 2)])]
    return rows[-1] - rows[0] + 1 if rows else 0


def selection_glow(shot, dump):
    """How thick the selection's orange glow is: the commonest length of its runs down the columns (a line across
    a column gives a run as thick as its pen)."""
    left = dump["clientOrigin"][0] - dump["window"][0]
    lengths = collections.Counter()
    for x in range(left + 5, left + dump["area"][2] - 5, 3):
        run = 0
        for y in range(shot.height + 1):
            if y < shot.height and shot.rows[y][3 * x:3 * x + 3] == b"\xff\xb0\x00":
                run += 1
            elif run:
                lengths[run] += 1
                run = 0
    return lengths.most_common(1)[0][0] if lengths else 0


def svg_colour(svg_path, figure_id):
    for element in ET.parse(svg_path).iter():
        if element.get("data-figure") == str(figure_id):
            return bytes.fromhex(element.get("stroke")[1:])
    raise AssertionError(f"figure {figure_id} is not in the SVG")


def client_of(dump, x, y):
    return dump["originX"] + x * dump["scale"], dump["originY"] - y * dump["scale"]


class InteractiveTest(vektest.WineTestCase):
    def setUp(self):
        super().setUp()
        self.app = vektest.Install(self.tmp)
        self.sample = load(SAMPLE)

    def path(self, name):
        return os.path.join(self.tmp, name)

    def dump(self, name):
        return load(self.path(name))

    def session(self, input_script, ui=None, drawing=SAMPLE):
        run = self.app.run(drawing, ui=ui, extra=("--interactive", "--input", input_script,
                                                   "--svg", self.path("out.svg")))
        self.assertEqual(run.rc, 0, run.stdout + run.stderr)
        self.assertEqual(run.stderr, "")
        return run

    def test_a_band_and_enter_draw_exactly_at_the_holes_inside_the_band(self):
        band = (2, 2, 50, 50)
        p = self.path
        run = self.session(
            f"dump {p('d0.json')}; drag {band[0]} {band[1]} {band[2]} {band[3]}; dump {p('d1.json')}; "
            f"shot {p('band.png')}; key RETURN; dump {p('d2.json')}; shot {p('after.png')}; close",
            ui=f"ok; dump {p('box.json')}; ok")

        d0, d1, d2 = self.dump("d0.json"), self.dump("d1.json"), self.dump("d2.json")
        self.assertEqual(d0["title"], "Vortane - small-plate.json")
        self.assertEqual(d0["prompt"], PROMPT)
        self.assertEqual(d0["selection"], [])
        # The band picks every element whose box lies inside it (none near its edges).
        expected = []
        for s in self.sample["segments"]:
            for f in s["figures"]:
                self.assertTrue(inside(figure_box(f), band, 0.5) or not inside(figure_box(f), band, -0.5))
                if inside(figure_box(f), band):
                    expected.append([s["id"], f["id"]])
        self.assertEqual(sorted(d1["selection"]), sorted(expected))

        band_holes = {h["id"] for h in self.sample["holes"]
                      if all(inside(figure_box(f), band) for s in self.sample["segments"]
                             if s["id"] in h["segments"] for f in s["figures"])}
        wanted = with_codes_in_range(self.sample, band_holes)
        self.assertTrue(wanted and wanted != band_holes, "the band should hold holes with and without codes")
        symbols = holes_with_symbols(self.sample, run.drawing)
        self.assertEqual(set(symbols), wanted)
        self.assertTrue(all(s["layer"] == 910 for s in new_segments(self.sample, run.drawing)))

        # The summary came in a real message box and stays in the status bar.
        bolts = sum(1 for segs in symbols.values() for s in segs if len(s["figures"]) == 6)
        text = summary(bolts, 0)
        box = load(p("box.json"))
        self.assertEqual(box["title"], "Vortane")
        self.assertIn(text, [c["text"].replace("\r\n", "\n") for c in box["controls"]])
        self.assertEqual(d2["message"], text)
        # The pass used the selection up and the command started again.
        self.assertEqual(d2["selection"], [])
        self.assertEqual(d2["prompt"], PROMPT)
        self.assertEqual(run.starting("result: "), ["startup -> 0", "ready -> 0", "event 7 -> 0", "event 0 -> 0",
                                                    "ready -> 0"])

        # What the window shows: the symbols in their colour, at the band's holes only.
        colour = svg_colour(p("out.svg"), new_segments(self.sample, run.drawing)[0]["figures"][0]["id"])
        shot = Shot(p("after.png"), d2)
        centres = hole_centres(self.sample)
        for hole, (x, y) in centres.items():
            n = shot.count(colour, x, y, 9)
            if hole in wanted:
                self.assertGreater(n, 40, f"hole {hole}")
            else:
                self.assertEqual(n, 0, f"hole {hole}")
        os.makedirs(OUT, exist_ok=True)
        shutil.copy(p("band.png"), os.path.join(OUT, "interactive-band.png"))

    def test_ctrl_a_and_enter_draw_at_every_hole_with_a_code_in_range(self):
        p = self.path
        run = self.session(f"key CTRL+A; dump {p('d1.json')}; key RETURN; dump {p('d2.json')}; "
                           f"shot {p('after.png')}; close", ui="ok; ok")
        d1 = self.dump("d1.json")
        every = [[s["id"], f["id"]] for s in self.sample["segments"] for f in s["figures"]]
        self.assertEqual(sorted(d1["selection"]), sorted(every))
        wanted = with_codes_in_range(self.sample, {h["id"] for h in self.sample["holes"]})
        symbols = holes_with_symbols(self.sample, run.drawing)
        self.assertEqual(set(symbols), wanted)

        shot = Shot(p("after.png"), self.dump("d2.json"))
        for hole, (x, y) in hole_centres(self.sample).items():
            if hole in wanted:
                for segment in symbols[hole]:
                    colour = svg_colour(p("out.svg"), segment["figures"][0]["id"])
                    self.assertGreater(shot.count(colour, x, y, symbol_radius(segment) + 1), 20, f"hole {hole}")
        os.makedirs(OUT, exist_ok=True)
        shutil.copy(p("after.png"), os.path.join(OUT, "interactive.png"))

    def test_escape_clears_the_selection_and_a_click_picks_the_segment_under_the_cursor(self):
        p = self.path
        # Hole 2: circles of radius 3.3 and 5.5 about (108, 12); the click is on the outer one.
        run = self.session(f"drag 2 2 50 50; key ESCAPE; dump {p('d1.json')}; click 113.5 12; dump {p('d2.json')}; "
                           "key RETURN; close", ui="ok; ok")
        self.assertEqual(self.dump("d1.json")["selection"], [])
        self.assertEqual(self.dump("d2.json")["selection"], [[5, 1012]])
        self.assertEqual(set(holes_with_symbols(self.sample, run.drawing)), {2})
        self.assertIn("message: " + summary(1, 0).replace("\n", "\\n"), run.lines)

    def test_the_dialogs_are_owned_modal_and_centred_over_the_window_that_started_them(self):
        p = self.path
        self.session(f"dump {p('d0.json')}; key CTRL+A; key RETURN; dump {p('d1.json')}; close",
                     ui=f"dump {p('main.json')}; click 12011; dump {p('picker.json')}; cancel; "
                        f"dump {p('back.json')}; cancel")
        d0, d1 = self.dump("d0.json"), self.dump("d1.json")
        main, picker, back = self.dump("main.json"), self.dump("picker.json"), self.dump("back.json")
        self.assertTrue(d0["enabled"] and d0["foreground"], d0)
        # While the main dialog runs, the drawing window owns it and is disabled.
        self.assertEqual(main["owner"], d0["handle"])
        self.assertEqual(main["ownerTitle"], "Vortane - small-plate.json")
        self.assertFalse(main["ownerEnabled"])
        self.assertTrue(main["enabled"])
        self.assert_centred(main["rect"], d0["window"], main["workArea"])
        # The picker is owned by the main dialog, which it disables, and centred on it.
        self.assertEqual(picker["owner"], main["handle"])
        self.assertEqual(picker["ownerTitle"], "육각볼트작성")
        self.assertFalse(picker["ownerEnabled"])
        self.assert_centred(picker["rect"], main["rect"], picker["workArea"])
        self.assertEqual(back["handle"], main["handle"])
        self.assertTrue(back["enabled"], "the picker gave the main dialog back")
        self.assertFalse(back["ownerEnabled"])
        # Afterwards the drawing window is enabled and active again, by the dialog's doing.
        self.assertTrue(d1["enabled"], d1)
        self.assertTrue(d1["active"] and d1["foreground"], d1)

    def assert_centred(self, rect, on, work):
        for axis in (0, 1):
            size = rect[axis + 2] - rect[axis]
            self.assertLessEqual(size, work[axis + 2] - work[axis])
            want = on[axis] + ((on[axis + 2] - on[axis]) - size) // 2
            want = max(work[axis], min(want, work[axis + 2] - size))
            self.assertEqual(rect[axis], want, (rect, on, work))

    def test_a_right_drag_pans_and_a_right_click_confirms(self):
        p = self.path
        run = self.session(f"dump {p('d0.json')}; rdrag 60 40 70 45; dump {p('d1.json')}; key CTRL+A; "
                           f"rclick 60 30; dump {p('d2.json')}; close", ui="cancel")
        d0, d1, d2 = self.dump("d0.json"), self.dump("d1.json"), self.dump("d2.json")
        # The point under the press went along with the cursor; the scale stayed.
        self.assertEqual(d1["scale"], d0["scale"])
        moved, target = client_of(d1, 60, 40), client_of(d0, 70, 45)
        self.assertLessEqual(abs(moved[0] - target[0]), 1.5)
        self.assertLessEqual(abs(moved[1] - target[1]), 1.5)
        # Only the click confirmed; the cancelled dialog let the pass draw nothing.
        self.assertEqual(run.starting("result: "), ["startup -> 0", "ready -> 0", "event 7 -> 0", "event 0 -> 0",
                                                    "ready -> 0"])
        self.assertEqual(new_segments(self.sample, run.drawing), [])
        self.assertEqual(run.starting("message: "), [])
        self.assertEqual(d2["selection"], [])

    def test_the_wheel_zooms_at_the_cursor_and_f_fits_the_drawing_again(self):
        p = self.path
        self.session(f"dump {p('d0.json')}; wheel 40 40 3; dump {p('d1.json')}; wheel 70 30 -1; "
                     f"dump {p('d2.json')}; key F; dump {p('d3.json')}; close")
        d0, d1, d2, d3 = (self.dump(f"d{i}.json") for i in range(4))
        self.assertAlmostEqual(d1["scale"], d0["scale"] * 1.25 ** 3)
        self.assertAlmostEqual(d2["scale"], d1["scale"] / 1.25)
        for before, after, point in ((d0, d1, (40, 40)), (d1, d2, (70, 30))):
            a, b = client_of(before, *point), client_of(after, *point)
            self.assertLessEqual(abs(a[0] - b[0]), 1.5, point)
            self.assertLessEqual(abs(a[1] - b[1]), 1.5, point)
        for key in ("scale", "originX", "originY"):
            self.assertAlmostEqual(d3[key], d0[key])

    def test_a_delete_mode_chosen_in_the_dialog_picks_and_deletes_only_tagged_segments(self):
        # Draw everything, confirm again and choose delete-all, pick all, confirm.
        run = self.session("@" + os.path.join(FIXTURES, "delete-all.input"),
                           ui=f"ok; ok; click {DELETE_ALL_BUTTON}")
        self.assertEqual(run.starting("result: "), ["startup -> 0", "ready -> 0", "event 7 -> 0", "event 0 -> 0",
                                                    "ready -> 0", "event 7 -> 2", "ready -> 0", "event 7 -> 0",
                                                    "event 0 -> 0", "ready -> 0"])
        self.assertIn("prompt: " + DELETE_ALL_PROMPT, run.lines)
        self.assertIn("cursor: All", run.lines)
        # The compare function let the pick take the drawn figures only.
        picks = [line for line in run.trace if line.startswith("# pick all: ")]
        self.assertEqual(len(picks), 2, picks)
        total = sum(len(s["figures"]) for s in self.sample["segments"])
        self.assertEqual(picks[0], f"# pick all: {total} of {total} picked")
        drawn = int(picks[1].split()[3])
        self.assertGreater(drawn, 0)
        self.assertEqual(picks[1], f"# pick all: {drawn} of {total + drawn} picked")
        self.assertEqual(plain(run.drawing["segments"]), plain(self.sample["segments"]))

    def test_create_then_delete_all_then_create_again_in_one_run_of_the_window(self):
        p = self.path
        run = self.session(f"key CTRL+A; key RETURN; dump {p('d1.json')}; key RETURN; key CTRL+A; key RETURN; "
                           f"dump {p('d2.json')}; key CTRL+A; key RETURN; dump {p('d3.json')}; close",
                           ui=f"ok; ok; click {DELETE_ALL_BUTTON}; ok; ok")
        self.assertEqual(run.starting("result: "), ["startup -> 0", "ready -> 0", "event 7 -> 0", "event 0 -> 0",
                                                    "ready -> 0", "event 7 -> 2", "ready -> 0", "event 7 -> 0",
                                                    "event 0 -> 0", "ready -> 0", "event 7 -> 0", "event 0 -> 0",
                                                    "ready -> 0"])
        d1, d2, d3 = self.dump("d1.json"), self.dump("d2.json"), self.dump("d3.json")
        created = int(d1["message"].split("\n")[0].split(": ")[1])
        self.assertGreater(created, 0)
        # The delete run ends like a command: its count shown, the create command started again.
        drawn = sum(1 for line in run.trace if line.startswith("VekSgmCreateSegment"))
        self.assertEqual(d2["message"], f"{drawn // 2} segments deleted")
        self.assertEqual(d2["prompt"], PROMPT)
        self.assertEqual(d2["cursor"], "", "the delete mode's cursor text went with it")
        self.assertEqual(d2["selection"], [])
        self.assertEqual(d3["message"], d1["message"], "the second creation draws what the first did")
        self.assertEqual(d3["prompt"], PROMPT)
        after = new_segments(self.sample, run.drawing)
        self.assertEqual(len(after), drawn // 2)
        self.assertEqual(set(holes_with_symbols(self.sample, run.drawing)),
                         with_codes_in_range(self.sample, {h["id"] for h in self.sample["holes"]}))

    def test_ctrl_a_twice_and_a_band_over_the_selection_give_each_entry_once(self):
        p = self.path
        self.session(f"key CTRL+A; key CTRL+A; dump {p('d1.json')}; drag 2 2 50 50; dump {p('d2.json')}; "
                     f"key ESCAPE; drag 2 2 50 50; key CTRL+A; dump {p('d3.json')}; close")
        every = sorted([s["id"], f["id"]] for s in self.sample["segments"] for f in s["figures"])
        for name in ("d1.json", "d2.json", "d3.json"):
            with self.subTest(dump=name):
                self.assertEqual(sorted(self.dump(name)["selection"]), every)

    def test_the_window_fits_the_work_area_and_scales_its_text_and_lines_with_the_dpi(self):
        p = self.path
        sizes = {}
        for dpi in (96, 144):
            with self.subTest(dpi=dpi):
                vektest.reg_set_dpi(dpi)
                self.addCleanup(vektest.reg_set_dpi, None)
                self.session(f"key CTRL+A; dump {p(f'd{dpi}.json')}; shot {p(f'w{dpi}.png')}; close")
                d = self.dump(f"d{dpi}.json")
                window, work = d["window"], d["workArea"]
                self.assertTrue(d["resizable"])
                self.assertEqual(d["dpi"], dpi)
                self.assertTrue(work[0] <= window[0] and work[1] <= window[1] and
                                window[2] <= work[2] and window[3] <= work[3], (window, work))
                shot = Shot(p(f"w{dpi}.png"), d)
                sizes[dpi] = (window[2] - window[0], d["panelWidth"], d["statusHeight"], d["fontHeight"],
                              prompt_height(shot, d), selection_glow(shot, d))
                if dpi == 144:
                    shutil.copy(p(f"w{dpi}.png"), os.path.join(OUT, "interactive-144dpi.png"))
        width96, panel96, status96, font96, prompt96, glow96 = sizes[96]
        width144, panel144, status144, font144, prompt144, glow144 = sizes[144]
        self.assertEqual(width96, 1000)
        self.assertLess(width144, 1500, "a window of 1.5 times the size would run past the screen")
        self.assertEqual((panel96, status96, panel144, status144), (214, 68, 321, 102))
        for low, high in ((font96, font144), (prompt96, prompt144), (glow96, glow144)):
            self.assertGreaterEqual(high / low, 1.3, sizes)

    def test_lines_are_drawn_in_their_display_colour_and_dash_pattern(self):
        drawing = os.path.join(FIXTURES, "linetypes.json")
        p = self.path
        self.session(f"shot {p('lines.png')}; dump {p('d.json')}; close", drawing=drawing)
        shot = Shot(p("lines.png"), self.dump("d.json"))
        for segment in load(drawing)["segments"]:
            f = segment["figures"][0]
            if f["type"] != 1:
                continue
            colour = svg_colour(p("out.svg"), f["id"])
            x0, y = shot.to_pixel(f["x1"], f["y1"])
            x1, _ = shot.to_pixel(f["x2"], f["y2"])
            # The pen is two pixels wide: the row with most of the colour.
            best = max((shot.rows[row] for row in range(int(y) - 1, int(y) + 3)),
                       key=lambda line: line.count(colour))
            on = [best[3 * x:3 * x + 3] == colour for x in range(int(x0) + 3, int(x1) - 3)]
            runs = sum(1 for i, v in enumerate(on) if v and (i == 0 or not on[i - 1]))
            if f["linetype"] == 0:
                self.assertTrue(all(on), f"line type 0 has gaps: {segment['id']}")
            else:
                self.assertGreater(runs, 10, f"line type {f['linetype']}")
                self.assertGreater(sum(on), len(on) // 3, f"line type {f['linetype']}")

    def test_bad_option_combinations_give_one_line_and_exit_2(self):
        cases = [
            (["--interactive", "--run", "start"], "--interactive and --run exclude each other"),
            (["--input", "key RETURN"], "--input drives the window of --interactive and needs it"),
            (["--interactive", "--input", "drag 1 2 3"], "--input: 'drag 1 2 3': expected drag X1 Y1 X2 Y2"),
            (["--interactive", "--input", "key SPACE"], "--input: 'key SPACE': expected key RETURN"),
            (["--interactive", "--input", "wheel 1 2 0"], "--input: 'wheel 1 2 0': expected wheel X Y N"),
            (["--interactive", "--input", "@" + self.path("none.input")], "--input: " + self.path("none.input")),
        ]
        for args, starts in cases:
            with self.subTest(args=args):
                proc = vektest.run_to_files(["wine", os.path.join(self.app.bin, "vekhost.exe"), SAMPLE, *args], 60)
                err = vektest.own_stderr(proc.stderr)
                self.assertEqual(proc.returncode, 2, err)
                self.assertEqual(proc.stdout, b"")
                self.assertEqual(err.count("\n"), 1, err)
                self.assertTrue(err.startswith("vekhost: " + starts), err)

    def test_an_input_point_outside_the_view_fails_the_run_but_keeps_the_outputs(self):
        run = self.app.run(SAMPLE, extra=("--interactive", "--input", "click 5000 5000"))
        self.assertEqual(run.rc, 3, run.stderr)
        self.assertEqual(run.stderr, "vekhost: --interactive: --input: 'click 5000 5000': "
                                     "the point 5000 5000 is outside the view\n")
        self.assertEqual(plain(run.drawing["segments"]), plain(self.sample["segments"]))


if __name__ == "__main__":
    unittest.main()
