"""DXF drawings written here with ezdxf -> drawing files: where the holes are and
how large, to 1e-6 mm, after blocks, units and repairs."""
import contextlib
import io
import math
import os
import re
import unittest

import ezdxf

from dxftest import ToolTestCase, cli, segments, vekdxf

TOL = 1e-6


def holes_of(drawing):
    """Sorted (cx, cy, diameters, codes) of every hole; a hole's circles all share one centre."""
    circles = {}
    for s in drawing["segments"]:
        for f in s["figures"]:
            if f["type"] == 2:
                circles[s["id"]] = f
    out = []
    for h in drawing["holes"]:
        figs = [circles[sid] for sid in h["segments"]]
        out.append((figs[0]["cx"], figs[0]["cy"], [i["diameter"] for i in h["items"]], [i["code"] for i in h["items"]]))
        for f in figs:
            assert math.hypot(f["cx"] - figs[0]["cx"], f["cy"] - figs[0]["cy"]) < 0.01
        assert [2 * f["r"] for f in figs] == [i["diameter"] for i in h["items"]]
    return sorted(out)


def affine(tx, ty, rot_deg=0.0, sx=1.0, sy=1.0):
    a = math.radians(rot_deg)
    c, s = math.cos(a), math.sin(a)
    return ((c * sx, -s * sy, tx), (s * sx, c * sy, ty))


def compose(m, n):
    (a, b, c), (d, e, f) = m
    (g, h, i), (j, k, l) = n
    return ((a * g + b * j, a * h + b * k, a * i + b * l + c), (d * g + e * j, d * h + e * k, d * i + e * l + f))


def apply(m, x, y):
    return (m[0][0] * x + m[0][1] * y + m[0][2], m[1][0] * x + m[1][1] * y + m[1][2])


def insert_matrix(x, y, rot, sx, sy, base=(0.0, 0.0)):
    return compose(affine(x, y, rot, sx, sy), affine(-base[0], -base[1]))


class ImportTestCase(ToolTestCase):
    def convert(self, doc, *options, fmt="asc"):
        dxf = self.path("in.dxf")
        doc.saveas(dxf, fmt=fmt)
        return self.convert_file(dxf, *options)

    def convert_file(self, dxf, *options):
        out = self.path("out.json")
        run = self.ok("from-dxf", dxf, out, *(options or ("--default-code", "401")))
        return self.read_json(out), run

    def assertHoles(self, got, expected):
        self.assertEqual(len(got), len(expected), f"{got}\n{expected}")
        for g, e in zip(got, sorted(expected)):
            self.assertAlmostEqual(g[0], e[0], delta=TOL, msg=f"{g} {e}")
            self.assertAlmostEqual(g[1], e[1], delta=TOL, msg=f"{g} {e}")
            self.assertEqual(len(g[2]), len(e[2]), f"{g} {e}")
            for a, b in zip(g[2], e[2]):
                self.assertAlmostEqual(a, b, delta=TOL, msg=f"{g} {e}")
            if len(e) > 3:
                self.assertEqual(g[3], e[3])


class BlocksTest(ImportTestCase):
    def test_nested_rotated_scaled_mirrored_and_arrayed_blocks_put_holes_where_they_are(self):
        doc = ezdxf.new("R2000")
        doc.header["$INSUNITS"] = 4
        hole = doc.blocks.new("HOLE", base_point=(1, 1))
        hole.add_circle((3, 1), 1.5)
        pair = doc.blocks.new("PAIR")
        pair.add_blockref("HOLE", (10, 5), dxfattribs={"rotation": 30, "xscale": 2, "yscale": 2})
        pair.add_blockref("HOLE", (-5, 0), dxfattribs={"rotation": 15, "xscale": -1})
        msp = doc.modelspace()
        msp.add_blockref("PAIR", (100, 50), dxfattribs={"rotation": 45, "xscale": 1.5, "yscale": 1.5})
        msp.add_blockref("PAIR", (300, 40), dxfattribs={"xscale": -1.5, "yscale": 1.5, "rotation": -20})
        grid = msp.add_blockref("HOLE", (0, 200), dxfattribs={"rotation": 10})
        grid.grid(size=(2, 3), spacing=(20, 30))

        h = insert_matrix(0, 0, 0, 1, 1, base=(1, 1))
        inner = [(compose(insert_matrix(10, 5, 30, 2, 2), h), 2), (compose(insert_matrix(-5, 0, 15, -1, 1), h), 1)]
        expected = []
        for outer in (insert_matrix(100, 50, 45, 1.5, 1.5), insert_matrix(300, 40, -20, -1.5, 1.5)):
            for m, s in inner:
                expected.append((*apply(compose(outer, m), 3, 1), [3.0 * s * 1.5]))
        for row in range(2):
            for col in range(3):
                m = compose(affine(0, 200, 10), compose(affine(col * 30, row * 20), h))
                expected.append((*apply(m, 3, 1), [3.0]))
        drawing, _ = self.convert(doc)
        self.assertHoles(holes_of(drawing), expected)

    def test_a_block_that_inserts_itself_or_explodes_is_one_line_and_exit_2(self):
        doc = ezdxf.new("R2000")
        loop = doc.blocks.new("LOOP")
        loop.add_circle((0, 0), 1)
        loop.add_blockref("LOOP", (5, 0))
        doc.modelspace().add_blockref("LOOP", (0, 0))
        path = self.path("loop.dxf")
        doc.saveas(path)
        run = vekdxf("from-dxf", path, self.path("o.json"), "--default-code", "1")
        self.assertEqual((run.rc, len(run.errors)), (2, 1), run.stderr)
        self.assertIn('block "LOOP" inserts itself', run.stderr)

        doc = ezdxf.new("R2000")
        level = doc.blocks.new("L0")
        level.add_circle((0, 0), 1)
        for k in range(1, 8):  # 8 levels of 10 inserts: 10^7 circles from a few kilobytes
            b = doc.blocks.new(f"L{k}")
            for i in range(10):
                b.add_blockref(f"L{k - 1}", (i * 3 ** k, 0))
        doc.modelspace().add_blockref("L7", (0, 0))
        path = self.path("bomb.dxf")
        doc.saveas(path)
        run = vekdxf("from-dxf", path, self.path("o.json"), "--default-code", "1")
        self.assertEqual((run.rc, len(run.errors)), (2, 1), run.stderr)
        self.assertIn("expands to more than", run.stderr)
        self.assertFalse(os.path.exists(self.path("o.json")))


class ShapesTest(ImportTestCase):
    def test_arcs_bulge_polylines_and_ellipses_that_close_a_circle_are_holes(self):
        doc = ezdxf.new("R2000")
        doc.header["$INSUNITS"] = 4
        msp = doc.modelspace()
        msp.add_arc((10, 10), 3, 0, 180)
        msp.add_arc((10, 10), 3, 180, 360)
        for a0, a1 in ((0, 100), (90, 250), (240, 360)):
            msp.add_arc((30, 10), 4, a0, a1)
        msp.add_lwpolyline([(47, 10, 1), (53, 10, 1)], format="xyb", close=True)
        b = math.tan(math.pi / 8)
        msp.add_lwpolyline([(75, 10, b), (70, 15, b), (65, 10, b), (70, 5, b)], format="xyb", close=True)
        msp.add_polyline2d([(85, 10, 1), (91, 10, 1)], format="xyb", close=True)
        msp.add_ellipse((110, 10), major_axis=(0, 2.5), ratio=1.0)
        msp.add_arc((150, 10), 2, 0, 360)
        msp.add_circle((-20, 45), 2.0, dxfattribs={"extrusion": (0, 0, -1)})
        msp.add_arc((-130, 10), 5, 0, 180, dxfattribs={"extrusion": (0, 0, -1)})
        msp.add_arc((-130, 10), 5, 180, 360, dxfattribs={"extrusion": (0, 0, -1)})
        # Not holes: an arc alone, a gap between two arcs, a rounded rectangle, an ellipse.
        msp.add_arc((10, 40), 3, 0, 90)
        msp.add_arc((30, 40), 3, 0, 170)
        msp.add_arc((30, 40), 3, 190, 360)
        msp.add_lwpolyline([(50, 40, 0), (60, 40, b), (62, 42, 0), (62, 50, 0), (50, 50, 0)], format="xyb", close=True)
        msp.add_ellipse((80, 40), major_axis=(4, 0), ratio=0.5)
        drawing, _ = self.convert(doc)
        self.assertHoles(holes_of(drawing), [
            (10, 10, [6]), (30, 10, [8]), (50, 10, [6]), (70, 10, [10]), (88, 10, [6]), (110, 10, [5]),
            (20, 45, [4]), (130, 10, [10]), (150, 10, [4])])
        # The lone arc is a segment of lines on the arc, that remembers the arc.
        arcs = [s for s in drawing["segments"] if "9002" in s.get("attributes", {})]
        self.assertEqual(len(arcs), 3)
        lone = [s for s in arcs if s["attributes"]["9002"].startswith("10.0 40.0 3.0")]
        self.assertEqual(len(lone), 1)
        for f in lone[0]["figures"]:
            for x, y in ((f["x1"], f["y1"]), (f["x2"], f["y2"])):
                self.assertAlmostEqual(math.hypot(x - 10, y - 40), 3, delta=TOL)

    def test_concentric_circles_are_one_hole_largest_first_and_codes_follow_the_first_matching_rule(self):
        doc = ezdxf.new("R2000")
        doc.header["$INSUNITS"] = 4
        for name in ("CB", "DRILL"):
            doc.layers.add(name)
        msp = doc.modelspace()
        msp.add_circle((50, 50), 3.3, dxfattribs={"layer": "DRILL"})
        msp.add_circle((50.0004, 50), 5.5, dxfattribs={"layer": "CB"})
        msp.add_circle((50, 49.9997), 9, dxfattribs={"layer": "DRILL"})
        msp.add_circle((50, 50), 9.0002, dxfattribs={"layer": "DRILL"})  # drawn twice
        msp.add_circle((80, 50), 3.3, dxfattribs={"layer": "DRILL"})
        msp.add_circle((80.01, 50), 5.5, dxfattribs={"layer": "CB"})  # beyond the tolerance
        drawing, run = self.convert(doc, "--code", "CB=404", "--code", "6-7=405", "--code", "DRILL=406",
                                    "--default-code", "9")
        self.assertHoles(holes_of(drawing), [
            (50, 50, [18.0004, 11, 6.6], [406, 404, 405]), (80, 50, [6.6], [405]), (80.01, 50, [11], [404])])
        self.assertIn("1 circles drawn twice over another counted once", run.stderr)
        table = run.stdout
        self.assertRegex(table, r"\n +404 +2\n +405 +2\n +406 +1\n")
        self.assertRegex(table, r"\n +6\.6 +2 +DRILL\n")

    def test_codes_that_do_not_fit_the_drawing_are_refused_with_the_table(self):
        doc = ezdxf.new("R2000")
        doc.layers.add("HOLES")
        doc.modelspace().add_circle((0, 0), 2, dxfattribs={"layer": "HOLES"})
        doc.modelspace().add_circle((9, 0), 3)
        path = self.path("in.dxf")
        doc.saveas(path)
        out = self.path("out.json")
        for args, text in (([], 'circles without a machining code (1 on "0", 1 on "HOLES")'),
                           (["--code", "HOLES=1"], 'without a machining code (1 on "0")'),
                           (["--code", "HOLSE=1", "--default-code", "0"], 'no layer "HOLSE"'),
                           (["--code", "holes=1", "--code", "HOLES=2"], 'layer "HOLES" is given twice'),
                           (["--code", "HOLES=4294967296"], "is not a number from 0 to 4294967295"),
                           (["--code", "9-3=1"], "first diameter is larger"),
                           (["--units", "parsec"], '--units "parsec"')):
            with self.subTest(args=args):
                run = vekdxf("from-dxf", path, out, *args)
                self.assertEqual((run.rc, len(run.errors)), (2, 1), run.stderr)
                self.assertIn(text, run.errors[0])
                self.assertFalse(os.path.exists(out))
        run = vekdxf("from-dxf", path, out)
        self.assertIn("diameter mm", run.stdout, "the table shows what to give codes for")


class UnitsTest(ImportTestCase):
    MM = {1: 25.4, 2: 304.8, 3: 1609344, 4: 1, 5: 10, 6: 1000, 7: 1e6, 8: 25.4e-6, 9: 0.0254, 10: 914.4, 11: 1e-7,
          12: 1e-6, 13: 1e-3, 14: 100, 15: 1e4, 16: 1e5, 17: 1e12, 18: 1.495978707e14, 19: 9.4607304725808e18,
          20: 3.0856775814913673e19, 21: 1200000 / 3937, 22: 100000 / 3937, 23: 3600000 / 3937,
          24: 6336000000 / 3937}

    def plate(self, insunits):
        doc = ezdxf.new("R2000")
        if insunits is None:
            del doc.header["$INSUNITS"]
        else:
            doc.header["$INSUNITS"] = insunits
        doc.modelspace().add_circle((1, 2), 0.5)
        return doc

    def test_every_unit_scales_to_millimetres(self):
        for insunits, mm in self.MM.items():
            with self.subTest(insunits=insunits):
                drawing, run = self.convert(self.plate(insunits))
                ((cx, cy, (d,), _),) = holes_of(drawing)
                for got, want in ((cx, mm), (cy, 2 * mm), (d, mm)):
                    self.assertAlmostEqual(got / want, 1.0, delta=1e-12)
                self.assertIn(f"$INSUNITS {insunits})", run.stdout)

    def test_unknown_or_missing_units_are_millimetres_with_a_note_and_units_override(self):
        dxf = self.path("bare.dxf")
        with open(dxf, "w") as f:  # no HEADER at all, as old writers and hand-made files have it
            f.write("0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\n0\n10\n1\n20\n2\n40\n0.5\n0\nENDSEC\n0\nEOF\n")
        drawing, run = self.convert_file(dxf)
        self.assertEqual(holes_of(drawing)[0][:3], (1.0, 2.0, [1.0]))
        self.assertIn("the file gives no drawing units; taken as millimetres", run.stderr)
        for insunits in (None, 0, 99):
            with self.subTest(insunits=insunits):
                drawing, run = self.convert(self.plate(insunits))
                self.assertEqual(holes_of(drawing)[0][:3], (1.0, 2.0, [1.0]))
                self.assertIn("taken as millimetres", run.stderr)
                self.assertIn("--units", run.stderr)
        drawing, run = self.convert(self.plate(6), "--units", "mm", "--default-code", "1")
        self.assertEqual(holes_of(drawing)[0][:3], (1.0, 2.0, [1.0]))
        drawing, run = self.convert(self.plate(None), "--units", "in", "--default-code", "1")
        self.assertAlmostEqual(holes_of(drawing)[0][2][0], 25.4, delta=TOL)

    def test_curves_in_any_unit_become_a_bounded_number_of_lines(self):
        for insunits in (4, 19):
            with self.subTest(insunits=insunits):
                doc = self.plate(insunits)
                doc.modelspace().add_ellipse((0, 0), major_axis=(3, 1), ratio=0.5)
                doc.modelspace().add_spline([(0, 0), (1, 2), (3, -1), (4, 0)])
                drawing, _ = self.convert(doc)
                lines = [len(s["figures"]) for s in segments(drawing) if s["figures"][0]["type"] == 1]
                self.assertEqual(len(lines), 2)
                self.assertLessEqual(lines[0], 64)
                self.assertLessEqual(lines[1], 4096)
                mm = self.MM[insunits]
                # The ellipse's lines start on its major axis end and close there.
                first = drawing["segments"][0]["figures"][0]
                self.assertAlmostEqual(first["x1"] / mm, 3, delta=1e-9)
                self.assertAlmostEqual(first["y1"] / mm, 1, delta=1e-9)

    def test_metre_drawings_with_plate_sized_numbers_get_a_note(self):
        doc = self.plate(6)
        doc.modelspace().add_circle((40, 40), 3.3)
        _, run = self.convert(doc)
        self.assertIn("the largest hole is 6600 mm across: if the drawing is in millimetres, give --units mm",
                      run.stderr)


class FilesTest(ImportTestCase):
    def reference(self):
        doc = ezdxf.new("R2013")
        doc.header["$INSUNITS"] = 1
        msp = doc.modelspace()
        msp.add_circle((1, 2), 0.125)
        msp.add_lwpolyline([(3, 3, 1), (3.5, 3, 1)], format="xyb", close=True)
        msp.add_line((0, 0), (4, 0))
        return doc

    EXPECTED = [(25.4, 50.8, [6.35]), (82.55, 76.2, [12.7])]

    def test_binary_dxf_reads_as_its_ascii_twin(self):
        drawing, _ = self.convert(self.reference(), fmt="bin")
        with open(self.path("in.dxf"), "rb") as f:
            self.assertTrue(f.read(22).startswith(b"AutoCAD Binary DXF"))
        self.assertHoles(holes_of(drawing), self.EXPECTED)

    def test_damaged_files_are_repaired_with_a_note_of_what_was_repaired(self):
        path = self.path("good.dxf")
        self.reference().saveas(path)
        with open(path, "rb") as f:
            good = f.read().replace(b"\r\n", b"\n")
        lines = good.split(b"\n")
        header_end = good.index(b"\n  9\n$ACADVER")
        entities = good.index(b"ENTITIES\n")
        cases = {
            "blanks after every line": b"\n".join(l + b" " for l in lines[:-1]) + b"\n",
            "lower case": good[:entities] + good[entities:].replace(b"\n  0\nCIRCLE\n", b"\n  0\ncircle \n", 1),
            "early ENDSEC in the HEADER": good[:header_end] + b"\n  0\nENDSEC" + good[header_end:],
            "junk, Ctrl+Z and NUL after EOF": good + b"\x1a" + b"\x00" * 64 + b"junk\n\x1a",
            "no ENDSEC before EOF": good.replace(b"  0\nENDSEC\n  0\nEOF", b"  0\nEOF"),
            "a group code that is no number": good[:entities] + good[entities:].replace(
                b"\n  0\nCIRCLE\n", b"\n  0\nCIRCLE\nxx\njunk\n", 1),
            "CRLF line ends": good.replace(b"\n", b"\r\n"),
        }
        for name, data in cases.items():
            with self.subTest(case=name):
                dxf = self.path("damaged.dxf")
                with open(dxf, "wb") as f:
                    f.write(data)
                drawing, run = self.convert_file(dxf)
                self.assertHoles(holes_of(drawing), self.EXPECTED)
                self.assertIn("$INSUNITS 1", run.stdout)
                if name != "CRLF line ends":
                    self.assertIn("repaired while reading", run.stderr)
                self.assertEqual(sum(1 for s in segments(drawing) for f in s["figures"] if f["type"] == 1), 1)

    def test_newer_entities_without_subclass_markers_are_read(self):
        text = ("0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\nHOLES\n90\n2\n70\n1\n10\n0\n20\n0\n42\n1\n10\n6\n20\n0\n"
                "42\n1\n0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n2.5\n1\n" + "A" * 3000 + "\n0\nENDSEC\n0\nEOF\n")
        dxf = self.path("r12.dxf")
        with open(dxf, "w") as f:
            f.write(text)
        drawing, run = self.convert_file(dxf)
        self.assertHoles(holes_of(drawing), [(3, 0, [6])])
        self.assertIn("subclass markers added to 1 entities", run.stderr)
        self.assertIn("1 MTEXT", run.stderr)


def dxf_text(doc) -> str:
    stream = io.StringIO()
    doc.write(stream)
    return stream.getvalue()


def circles_and_text():
    doc = ezdxf.new("R2010")
    doc.header["$INSUNITS"] = 4
    for i in range(5):
        doc.modelspace().add_circle((i * 10, 0), 2)
    doc.modelspace().add_text("PLATE")
    return doc


def same_handle(text: str, kind: str, handle: str) -> str:
    """Every entity of a kind given one handle, as some writers do."""
    return re.sub(rf"\n  0\n{kind}\n  5\n[0-9A-F]+\n", f"\n  0\n{kind}\n  5\n{handle}\n", text)


def escapes() -> str:
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 4
    doc.layers.add("LAYERX")
    doc.modelspace().add_text("TEXTX", dxfattribs={"layer": "LAYERX"})
    doc.modelspace().add_circle((0, 0), 1, dxfattribs={"layer": "LAYERX"})
    # ezdxf's recover mode fails on a \U+ without its four digits after a good one.
    return dxf_text(doc).replace("LAYERX", "L\\U+00E9").replace("TEXTX", "\\U+0041\\U+")


def inserts(**scales) -> str:
    """A block of one circle inserted once and as an array of three, with the scales given (0 too)."""
    doc = ezdxf.new("R2010")
    doc.header["$INSUNITS"] = 4
    block = doc.blocks.new("HOLE")
    block.add_circle((0, 0), 2)
    codes = {"xscale": 41, "yscale": 42, "zscale": 43}
    attribs = {name: 3.0 for name in scales}  # ezdxf writes no scale of 0: the text gets it below
    doc.modelspace().add_blockref("HOLE", (10, 10), dxfattribs=attribs)
    grid = doc.modelspace().add_blockref("HOLE", (0, 50), dxfattribs=attribs)
    grid.grid(size=(3, 1), spacing=(20, 0))
    text = dxf_text(doc)
    for name, value in scales.items():
        text = text.replace(f"\n {codes[name]}\n3.0\n", f"\n {codes[name]}\n{value!r}\n")
    return text


def without_entity_handles(text: str) -> str:
    start, end = text.index("ENTITIES\n"), text.index("\n  0\nENDSEC", text.index("ENTITIES\n"))
    return text[:start] + re.sub(r"\n  5\n[0-9A-F]+\n", "\n", text[start:end]) + text[end:]


class ReadingTest(ImportTestCase):
    # name -> (file text, holes, texts in the notes)
    CASES = {
        "one handle for five circles": (same_handle(dxf_text(circles_and_text()), "CIRCLE", "ABC"), 5, (
            "4 entities whose handle another entity had got new handles and are kept", "left out: 1 TEXT")),
        # A misnamed table head: only recover mode reads the file, whose audit would delete the four.
        "one handle for five circles, read in recover mode": (
            same_handle(dxf_text(circles_and_text()), "CIRCLE", "ABC").replace("TABLE\n  2\nBLOCK_RECORD\n",
                                                                                 "TABLE\n  2\nBLOCK_RECORDS\n"), 5, (
                "read in recover mode (its tables name an object the file does not hold); Fixed invalid table head "
                "handle in table BLOCK_RECORD; 4 entities whose handle another entity had got new handles and are kept",
                "left out: 1 TEXT")),
        "entities without handles": (without_entity_handles(dxf_text(circles_and_text())), 5, ("left out: 1 TEXT",)),
        "\\U+XXXX escapes in a text and a layer name": (escapes(), 1, ("left out: 1 TEXT",)),
        "inserts with z scale 0": (inserts(zscale=0), 4, ()),
        "inserts with x and y scales and no z scale": (inserts(xscale=2, yscale=2), 4, ()),
        "inserts with x scale 0": (inserts(xscale=0), 0, ('2 INSERT of block "HOLE" left out: its x scale is 0', 'no figures')),
        "inserts with y scale 0": (inserts(yscale=0, zscale=0), 0,
                                   ('2 INSERT of block "HOLE" left out: its y scale is 0', 'no figures')),
    }

    def test_every_entity_is_read_whatever_its_handle_escapes_or_z_scale(self):
        for name, (text, holes, notes) in self.CASES.items():
            with self.subTest(case=name):
                dxf = self.path("in.dxf")
                with open(dxf, "w", encoding="ascii") as f:
                    f.write(text)
                drawing, run = self.convert_file(dxf)
                self.assertEqual(len(drawing["holes"]), holes, run.stderr)
                for note in notes:
                    self.assertEqual(len([line for line in run.errors if note in line]), 1, run.stderr)
                self.assertEqual(len(run.errors), len(notes), run.stderr)

    def test_escaped_layer_names_are_the_layers_they_name(self):
        dxf = self.path("in.dxf")
        with open(dxf, "w", encoding="ascii") as f:
            f.write(escapes())
        drawing, run = self.convert_file(dxf, "--code", "Lé=7")
        self.assertEqual(segments(drawing)[0]["attributes"], {"9001": "Lé"})
        self.assertEqual(drawing["holes"][0]["items"], [{"code": 7, "diameter": 2}])
        self.assertRegex(run.stdout, r"\n +2 +1 +Lé\n")

    def test_inserts_put_every_hole_where_the_x_and_y_scales_say(self):
        drawing, _ = self.convert(ezdxf.read(io.StringIO(inserts(xscale=2, yscale=-2, zscale=0))))
        self.assertHoles(holes_of(drawing), [(10, 10, [8]), (0, 50, [8]), (0, 70, [8]), (0, 90, [8])])

    def test_what_is_left_out_is_counted_by_kind_in_one_line(self):
        doc = ezdxf.new("R2010")
        msp = doc.modelspace()
        for i in range(12):
            msp.add_text(f"T{i}")
        for i in range(3):
            msp.add_hatch().paths.add_polyline_path([(0, 0), (1, 0), (1, 1)])
        msp.add_mtext("NOTE")
        block = doc.blocks.new("TAG")
        block.add_attdef("NO", (0, 0))
        block.add_circle((0, 0), 1)
        for x in (0, 10):
            msp.add_blockref("TAG", (x, 0)).add_auto_attribs({"NO": "1"})
        _, run = self.convert(doc)
        self.assertEqual([line for line in run.errors if "left out" in line],
                         ["vekdxf: note: left out: 2 ATTDEF, 2 ATTRIB, 3 HATCH, 1 MTEXT, 12 TEXT"])


class TableTest(ImportTestCase):
    def test_each_circle_is_listed_under_its_own_layer_and_the_per_code_counts_add_up(self):
        doc = ezdxf.new("R2010")
        doc.header["$INSUNITS"] = 4
        for name in ("HOLES", "OUTLINE"):
            doc.layers.add(name)
        msp = doc.modelspace()
        msp.add_circle((100, 100), 75, dxfattribs={"layer": "HOLES"})
        msp.add_circle((100, 100), 90, dxfattribs={"layer": "OUTLINE"})
        for x in (300, 400):
            msp.add_circle((x, 100), 5, dxfattribs={"layer": "HOLES"})
        msp.add_circle((500, 100), 90, dxfattribs={"layer": "OUTLINE"})
        for r in (5, 10):  # two circles of one code: the hole counts once under it
            msp.add_circle((600, 100), r, dxfattribs={"layer": "HOLES"})
        drawing, run = self.convert(doc, "--code", "HOLES=401", "--code", "OUTLINE=0")
        rows = re.findall(r"\n +([0-9.]+) +([0-9]+) +([A-Z]+)(?=\n)", run.stdout)
        self.assertEqual(rows, [("10", "3", "HOLES"), ("20", "1", "HOLES"), ("150", "1", "HOLES"),
                                ("180", "2", "OUTLINE")])
        per_code = dict(re.findall(r"\n +([0-9]+) +([0-9]+)(?=\n)", run.stdout.split(" code ")[1]))
        self.assertEqual(per_code, {"0": "2", "401": "4"})
        self.assertIn("\n               holes        5  (1 with more than one code, counted under each)\n",
                      run.stdout)
        self.assertEqual(len(drawing["holes"]), 5)
        self.assertEqual(sum(map(int, per_code.values())) - 1, len(drawing["holes"]))


def cut_plate() -> str:
    doc = ezdxf.new("R2010")
    doc.header["$INSUNITS"] = 4
    block = doc.blocks.new("PAIR")
    block.add_circle((0, 0), 1)
    block.add_circle((5, 0), 1)
    msp = doc.modelspace()
    for i in range(510):
        msp.add_circle((i * 10.0, 0), 2.5)
    msp.add_polyline2d([(0, 100), (50, 100), (50, 150)])
    return dxf_text(doc).replace("\r\n", "\n")


class TruncatedTest(ImportTestCase):
    TEXT = cut_plate()

    @classmethod
    def at(cls, marker: str, k: int = 1, after: int = 0, section: str = "ENTITIES\n") -> int:
        """Where the k-th marker after the section's start begins, plus after."""
        pos = cls.TEXT.index(section)
        for _ in range(k):
            pos = cls.TEXT.index(marker, pos + 1)
        return pos + after

    def test_a_cut_file_keeps_every_entity_complete_before_the_cut(self):
        circle = "\n  0\nCIRCLE\n"
        # An entity is whole once the next one starts: the one the file ends in is left out.
        cases = [  # where the file is cut, holes, text in the note
            ("inside the 501st circle's radius", self.at("\n 40\n", 501, 6), 500,
             "inside a CIRCLE in the ENTITIES section, which is left out: 500 entities read before the cut"),
            ("right after the 501st circle's type", self.at(circle, 501, len(circle)), 500,
             "inside a CIRCLE in the ENTITIES section, which is left out: 500 entities read"),
            ("right after the group code that starts the 501st", self.at(circle, 501, 4), 500,
             "in the ENTITIES section: 500 entities read"),
            ("inside that group code", self.at(circle, 501, 2), 499,
             "inside a CIRCLE in the ENTITIES section, which is left out: 499 entities read"),
            ("among the vertices of a polyline", self.at("\n  0\nVERTEX\n", 2, 30), 510,
             "inside a POLYLINE in the ENTITIES section, which is left out: 510 entities read"),
            ("inside the 501st circle, lines ending CR LF", self.at("\n 40\n", 501, 6), 500, "500 entities read"),
            ("after the end of the ENTITIES section", self.at("\n  0\nENDSEC\n", 1, 12), 510, ": 511 entities read"),
            ("inside a block", self.at(circle, 1, 20, "BLOCKS\n"), 0,
             "inside a CIRCLE in the BLOCKS section, which is left out: 0 entities read"),
            ("inside the HEADER", 2000, 0, "in the HEADER section: 0 entities read"),
        ]
        for name, cut, holes, text in cases:
            with self.subTest(case=name):
                data = self.TEXT[:cut]
                if "CR LF" in name:
                    data = data.replace("\n", "\r\n")
                dxf = self.path("cut.dxf")
                with open(dxf, "w", encoding="ascii", newline="") as f:
                    f.write(data)
                drawing, run = self.convert_file(dxf)
                self.assertEqual(len(drawing["holes"]), holes, run.stderr)
                lines = data.rstrip(" \r\n").count("\n") + 1
                self.assertIn(f"the file ends at line {lines} without EOF (cut off?)", run.stderr)
                self.assertIn(text, run.stderr)
                self.assertEqual(len(run.errors), len([e for e in run.errors if e.startswith("vekdxf: note: ")]))


class ProgressTest(ImportTestCase):
    class Terminal(io.StringIO):
        def isatty(self):
            return True

    def run_on(self, stream):
        doc = ezdxf.new("R2010")
        doc.header["$INSUNITS"] = 4
        for i in range(3000):
            doc.modelspace().add_circle((i * 10, 0), 2)
        doc.modelspace().add_text("T")
        dxf = self.path("big.dxf")
        doc.saveas(dxf)
        saved = cli.PROGRESS_AFTER
        cli.PROGRESS_AFTER = 0.0  # as if the run had taken long already
        self.addCleanup(setattr, cli, "PROGRESS_AFTER", saved)
        with contextlib.redirect_stderr(stream), contextlib.redirect_stdout(io.StringIO()):
            self.assertEqual(cli.main(["from-dxf", dxf, self.path("big.json"), "--default-code", "1"]), 0)
        return stream.getvalue()

    def test_a_long_run_shows_where_it_is_on_a_terminal_and_clears_the_line(self):
        shown = self.run_on(self.Terminal())
        steps = re.findall(r"\rvekdxf: big\.dxf: ([a-z ]+) ([0-9]+)% \(([0-9,]+) of ([0-9,]+)\), [0-9]+ s", shown)
        self.assertEqual({step[0] for step in steps}, {"reading", "loading", "converting", "finding holes"}, shown)
        self.assertTrue(all(0 <= int(p) <= 100 for _, p, _, _ in steps))
        # The line is blanked before the notes, which stay lines of their own.
        before, notes = shown.rsplit("\r", 1)
        self.assertEqual(before.rsplit("\r", 1)[1].strip(), "")
        self.assertEqual(notes, "vekdxf: note: left out: 1 TEXT\n")

    def test_nothing_is_shown_when_the_output_is_no_terminal(self):
        self.assertEqual(self.run_on(io.StringIO()), "vekdxf: note: left out: 1 TEXT\n")


if __name__ == "__main__":
    unittest.main(verbosity=2)
