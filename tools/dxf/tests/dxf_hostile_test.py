"""Hostile and odd inputs, each run under a memory and CPU limit: a correct read,
or one line naming the file and what is wrong with exit code 2; never a
traceback, a crash, a runaway, or a file written over."""
import io
import json
import os
import unittest

import ezdxf

from dxftest import ToolTestCase, vekdxf_limited


def run_limited(*args):
    run = vekdxf_limited(*args)
    return run.rc, run.stdout, run.stderr


def entities(*texts):
    """A minimal DXF (no header, as old writers and hand-made files have it) with one good circle after."""
    return ("0\nSECTION\n2\nENTITIES\n" + "".join(texts) + "0\nCIRCLE\n8\n0\n10\n1\n20\n2\n40\n3\n0\nENDSEC\n0\nEOF\n")


def reference_dxf():
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 4
    doc.modelspace().add_circle((10, 20), 3)
    doc.modelspace().add_line((0, 0), (5, 5))
    stream = io.StringIO()
    doc.write(stream)
    return stream.getvalue().encode("ascii")


REF = reference_dxf()
HEADER_END = REF.index(b"\n  9\n$ACADVER")
ENTITIES_AT = REF.index(b"ENTITIES\n")

# name -> (file bytes, expected exit code, text in the one error line or in the notes, holes when read)
CASES = {
    "LWPOLYLINE vertex count 2^30": (entities("0\nLWPOLYLINE\n8\n0\n90\n1073741824\n70\n0\n10\n0\n20\n0\n10\n5\n"
                                              "20\n5\n"), 0, "", 1),
    "SPLINE knot and control counts 2^29": (entities("0\nSPLINE\n8\n0\n70\n8\n71\n3\n72\n536870912\n73\n536870912\n"
                                                     "74\n0\n40\n0\n40\n0\n40\n1\n10\n0\n20\n0\n30\n0\n"), 0, "", 1),
    "LEADER vertex count 2^31-1": (entities("0\nLEADER\n8\n0\n76\n2147483647\n10\n0\n20\n0\n30\n0\n"), 0, "LEADER", 1),
    "bulge 1e300": (entities("0\nLWPOLYLINE\n8\n0\n90\n2\n70\n1\n10\n0\n20\n0\n42\n1e300\n10\n5\n20\n0\n42\n1e300\n"),
                    2, "bulge 1e+300 is out of range", None),
    "coordinate 1e400": (entities("0\nCIRCLE\n8\n0\n10\n1e400\n20\n0\n40\n1\n"), 2, "a coordinate out of range", None),
    "radius NaN": (entities("0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\nnan\n"), 2, "out of range", None),
    "zero-radius arc": (entities("0\nARC\n8\n0\n10\n1\n20\n1\n40\n0\n50\n0\n51\n90\n"), 0, "radius 0", 1),
    "MTEXT line over 1022 characters": (entities("0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n2.5\n1\n" + "A" * 4000 + "\n"),
                                        0, "MTEXT", 1),
    "MINSERT of 2^31 x 2^31": (("0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n0\nCIRCLE\n8\n0\n"
                                "10\n0\n20\n0\n40\n1\n0\nENDBLK\n8\n0\n0\nENDSEC\n") +
                               entities("0\nINSERT\n8\n0\n2\nB\n10\n0\n20\n0\n70\n2147483647\n71\n2147483647\n44\n5\n"
                                        "45\n5\n"), 2, "expands to more than", None),
    "trailing blanks on every line": (b"".join(l + b" \n" for l in REF.split(b"\n")[:-1]), 0, "blanks", 1),
    'lower-case "circle "': (REF[:ENTITIES_AT] + REF[ENTITIES_AT:].replace(b"\n  0\nCIRCLE\n", b"\n  0\ncircle \n", 1),
                             0, "lower case", 1),
    "early ENDSEC in the HEADER": (REF[:HEADER_END] + b"\n  0\nENDSEC" + REF[HEADER_END:], 0, "ENDSEC", 1),
    "junk, Ctrl+Z and NUL after EOF": (REF + b"\x1a" + b"\x00" * 512 + b"GARBAGE\n\x1a", 0, "after EOF", 1),
    "cut off in the middle": (REF[:len(REF) // 2], 0, "without EOF", None),
    "empty file": (b"", 2, "the file is empty", None),
    "a picture, not a DXF": (b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR" + bytes(range(256)) * 4, 2, "", None),
    "binary DXF cut off": (b"AutoCAD Binary DXF\r\n\x1a\x00" + b"\x00\x00SECTION\x00\x02\x00HEA", 2, "", None),
    "2000 arcs of radius 1e6": (entities(*(f"0\nARC\n8\n0\n10\n{i}\n20\n0\n40\n1e6\n50\n0\n51\n359\n"
                                           for i in range(2000))), 0, "", 1),
}


class HostileTest(ToolTestCase):
    def test_hostile_dxf_inputs(self):
        for n, (name, (data, rc, text, holes)) in enumerate(CASES.items()):
            with self.subTest(case=name):
                dxf = self.path(f"in{n}.dxf")
                out = self.path(f"out{n}.json")
                with open(dxf, "wb") as f:
                    f.write(data.encode("latin-1") if isinstance(data, str) else data)
                got_rc, stdout, stderr = run_limited("from-dxf", dxf, out, "--default-code", "1")
                self.assertNotIn("Traceback", stderr)
                self.assertEqual(got_rc, rc, stdout + stderr)
                if rc == 2:
                    lines = stderr.splitlines()
                    self.assertEqual(len(lines), 1, stderr)
                    self.assertTrue(lines[0].startswith(f"vekdxf: {dxf}: "), stderr)
                    self.assertIn(text, lines[0])
                    self.assertFalse(os.path.exists(out))
                    continue
                self.assertIn(text, stderr)
                with open(out, encoding="utf-8") as f:
                    drawing = json.load(f)
                if holes is not None:
                    self.assertEqual(len(drawing["holes"]), holes)
                # A curve of any radius stays a few dozen lines.
                self.assertLess(os.path.getsize(out), 20 << 20)

    def test_forged_extended_data_still_gives_a_drawing_file_the_host_reads(self):
        doc = ezdxf.new("R2000")
        doc.appids.new("VEK")
        circle = doc.modelspace().add_circle((0, 0), 1)
        circle.set_xdata("VEK", [(1071, 5), (1071, 6), (1000, "99999999999=x"), (1000, "7=a\\U+0000b\\U+D800c"),
                                 (1000, "hole=1"), (1000, "status=99999999999"), (1000, "item=4294967296:1"),
                                 (1000, "item=1:nan"), (1000, "item=401:6.6"), (1000, "~more")])
        line = doc.modelspace().add_line((0, 0), (1, 1))
        line.set_xdata("VEK", [(1071, 5), (1071, 7), (1000, "8888=HexBolt1")])
        dxf = self.path("forged.dxf")
        doc.saveas(dxf)
        rc, _, stderr = run_limited("from-dxf", dxf, self.path("forged.json"))
        self.assertEqual(rc, 0, stderr)
        drawing = self.read_json(self.path("forged.json"))
        self.assertEqual(drawing["segments"][0]["attributes"], {"7": "ab\ufffdcmore", "8888": "HexBolt1"})
        self.assertEqual(drawing["holes"][0]["items"], [{"code": 401, "diameter": 6.6}])
        # What the converter writes, the host's reader takes (the converter reads by its rules).
        rc, _, stderr = run_limited("to-dxf", self.path("forged.json"), self.path("again.dxf"))
        self.assertEqual(rc, 0, stderr)

    def test_coordinates_near_the_double_limit_are_written_exactly(self):
        for value in (1e238, -1e300, 1.7976931348623157e308):
            with self.subTest(value=value):
                drawing = {"segments": [{"id": 1, "layer": 0, "figures": [
                    {"id": 1, "type": 1, "x1": value, "y1": 0, "x2": 0, "y2": value},
                    {"id": 2, "type": 2, "cx": value, "cy": 1, "r": 2}]}]}
                path = self.write_json("big.json", drawing)
                rc, stdout, stderr = run_limited("to-dxf", path, self.path("big.dxf"))
                self.assertEqual(rc, 0, stderr)
                line, circle = ezdxf.readfile(self.path("big.dxf")).modelspace()
                self.assertEqual((line.dxf.start.x, line.dxf.end.y, circle.dxf.center.x), (value, value, value))

    def test_the_output_never_overwrites_the_input(self):
        dxf = self.path("plate.dxf")
        with open(dxf, "wb") as f:
            f.write(REF)
        drawing = self.write_json("plate.json", {"segments": [], "holes": []})
        os.link(dxf, self.path("hard.dxf"))
        os.symlink(dxf, self.path("soft.dxf"))
        os.link(drawing, self.path("hard.json"))
        for args in (("from-dxf", dxf, dxf), ("from-dxf", dxf, self.path("hard.dxf")),
                     ("from-dxf", dxf, self.path("soft.dxf")), ("from-dxf", self.path("soft.dxf"), dxf),
                     ("from-dxf", dxf, os.path.join(self.tmp.name, ".", "plate.dxf")),
                     ("to-dxf", drawing, drawing), ("to-dxf", drawing, self.path("hard.json"))):
            with self.subTest(args=args[1:]):
                rc, _, stderr = run_limited(*args, *(("--default-code", "1") if args[0] == "from-dxf" else ()))
                self.assertEqual((rc, len(stderr.splitlines())), (2, 1), stderr)
                self.assertIn("is the input file", stderr)
        with open(dxf, "rb") as f:
            self.assertEqual(f.read(), REF)
        self.assertEqual(self.read_json(drawing), {"segments": [], "holes": []})

    def test_a_failed_run_leaves_the_old_output_and_no_temporary_file(self):
        out = self.path("out.json")
        with open(out, "w") as f:
            f.write("old")
        bad = self.path("bad.dxf")
        with open(bad, "w") as f:
            f.write(entities("0\nCIRCLE\n8\n0\n10\n1e400\n20\n0\n40\n1\n"))
        rc, _, _ = run_limited("from-dxf", bad, out, "--default-code", "1")
        self.assertEqual(rc, 2)
        with open(out) as f:
            self.assertEqual(f.read(), "old")
        self.assertEqual(sorted(os.listdir(self.tmp.name)), ["bad.dxf", "out.json"])

    def test_files_that_are_not_there_or_folders(self):
        for args, text in ((("from-dxf", self.path("none.dxf"), self.path("o.json")), "cannot open"),
                           (("from-dxf", self.tmp.name, self.path("o.json")), "is a folder"),
                           (("to-dxf", self.path("none.json"), self.path("o.dxf")), "cannot open"),
                           (("from-dxf", self.path("x.dxf")), "takes IN.dxf and OUT.json"),
                           (("frob",), "unknown command")):
            with self.subTest(args=args):
                rc, _, stderr = run_limited(*args)
                self.assertEqual((rc, len(stderr.splitlines())), (2, 1), stderr)
                self.assertIn(text, stderr)


def nested(levels: int) -> str:
    doc = ezdxf.new("R2000")
    doc.blocks.new("B0").add_circle((0, 0), 1)
    for k in range(1, levels + 1):
        doc.blocks.new(f"B{k}").add_blockref(f"B{k - 1}", (1, 0))
    doc.modelspace().add_blockref(f"B{levels}", (0, 0))
    return dxf_text(doc)


def dxf_text(doc) -> str:
    stream = io.StringIO()
    doc.write(stream)
    return stream.getvalue()


def unnamed(kind: str, name: str) -> str:
    doc = ezdxf.new("R12")
    doc.layers.add("HOLES")
    doc.blocks.new("HOLE").add_circle((0, 0), 1)
    text = dxf_text(doc)
    at = text.index(f"\n  0\n{kind}\n")
    return text[:at] + text[at:].replace(f"\n  2\n{name}\n", "\n", 1)


def circle_pair() -> str:
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 4
    doc.layers.add("HOLES")
    doc.modelspace().add_circle((0, 0), 2, dxfattribs={"layer": "HOLES"})
    doc.modelspace().add_circle((9, 0), 3)
    return dxf_text(doc)


class RefusalTest(ToolTestCase):
    """Every way a run is refused: one line, exit 2, the file named when one is at fault, in the
    user's words (no Python text), and nothing written."""

    def dxf(self, name: str, data) -> str:
        path = self.path(name)
        with open(path, "wb") as f:
            f.write(data.encode("latin-1") if isinstance(data, str) else data)
        return path

    def test_every_refusal_is_one_plain_line(self):
        plate = self.dxf("plate.dxf", circle_pair())
        drawing = self.write_json("drawing.json", {"segments": [{"id": 1, "figures": [
            {"id": 1, "type": 2, "cx": 0, "cy": 0, "r": 1}]}]})
        os.mkdir(self.path("folder"))
        out, dxf_out = self.path("out.json"), self.path("out.dxf")
        d = self.dxf
        cases = [  # (arguments, the file named, text in the line)
            (("from-dxf", self.path("none.dxf"), out), self.path("none.dxf"), "cannot open"),
            (("from-dxf", self.path("folder"), out), self.path("folder"), "is a folder"),
            (("from-dxf", plate, self.path("folder")), self.path("folder"), "is a folder"),
            (("from-dxf", plate, plate), plate, "is the input file"),
            (("from-dxf", plate, os.path.join(self.path("none"), "o.json"), "--default-code", "1"),
             os.path.join(self.path("none"), "o.json"), "cannot write"),
            (("from-dxf", d("empty.dxf", b""), out), self.path("empty.dxf"), "the file is empty"),
            (("from-dxf", d("png.dxf", b"\x89PNG\r\n\x1a\n\x00\x00" + bytes(range(256))), out), self.path("png.dxf"),
             "not a DXF file"),
            (("from-dxf", d("words.dxf", "DXF file content\n"), out), self.path("words.dxf"),
             "not a DXF file (no sections in it)"),
            (("from-dxf", d("bin.dxf", b"AutoCAD Binary DXF\r\n\x1a\x00\x00\x00SECTION\x00\x02\x00HEA"), out),
             self.path("bin.dxf"), "not a readable DXF"),
            (("from-dxf", d("noblock.dxf", unnamed("BLOCK", "HOLE")), out), self.path("noblock.dxf"),
             "not a readable DXF: the DXF library cannot read its blocks"),
            (("from-dxf", d("nolayer.dxf", unnamed("LAYER", "HOLES")), out), self.path("nolayer.dxf"),
             "not a readable DXF: the DXF library cannot read its tables"),
            (("from-dxf", d("number.dxf", entities("0\nCIRCLE\n8\n0\n10\nabc\n20\n0\n40\n1\n")), out),
             self.path("number.dxf"), "not a readable DXF: invalid floating point values near line"),
            (("from-dxf", d("deep.dxf", nested(33)), out, "--default-code", "1"), self.path("deep.dxf"),
             "blocks nested more than 32 deep"),
            (("from-dxf", d("loop.dxf", nested(2).replace("\n  2\nB0\n", "\n  2\nB2\n")), out),
             self.path("loop.dxf"), 'block "B2" inserts itself'),
            (("from-dxf", d("bomb.dxf", CASES["MINSERT of 2^31 x 2^31"][0]), out), self.path("bomb.dxf"),
             "expands to more than 2000000 figures"),
            (("from-dxf", d("bulge.dxf", CASES["bulge 1e300"][0]), out), self.path("bulge.dxf"), "out of range"),
            (("from-dxf", d("far.dxf", CASES["coordinate 1e400"][0]), out), self.path("far.dxf"),
             "a coordinate out of range"),
            (("from-dxf", d("radius.dxf", entities("0\nCIRCLE\n8\n0\n10\n0\n20\n0\n40\nnan\n")), out),
             self.path("radius.dxf"), "radius out of range"),
            (("from-dxf", d("angle.dxf", entities("0\nARC\n8\n0\n10\n0\n20\n0\n40\n1\n50\ninf\n51\n9\n")), out),
             self.path("angle.dxf"), "an angle out of range"),
            (("from-dxf", d("ellipse.dxf", entities("0\nELLIPSE\n8\n0\n100\nAcDbEntity\n100\nAcDbEllipse\n10\n0\n20\n"
                                                    "0\n11\n1e400\n21\n0\n40\n0.5\n41\n0\n42\n6.2\n")), out),
             self.path("ellipse.dxf"), "a coordinate out of range"),
            (("from-dxf", plate, out), plate, "circles without a machining code"),
            (("from-dxf", plate, out, "--code", "HOLSE=1"), plate, 'no layer "HOLSE"'),
            (("from-dxf", plate, out, "--code", "HOLES=1", "--code", "holes=2"), plate, 'layer "holes" is given twice'),
            (("from-dxf", plate, out, "--code", "HOLES"), None, "expected LAYER=CODE or D1-D2=CODE"),
            (("from-dxf", plate, out, "--code", "=5"), None, "expected LAYER=CODE or D1-D2=CODE"),
            (("from-dxf", plate, out, "--code", "HOLES=-1"), None, "is not a number from 0 to 4294967295"),
            (("from-dxf", plate, out, "--code", "9-3=1"), None, "the first diameter is larger"),
            (("from-dxf", plate, out, "--default-code", "x"), None, "is not a number from 0 to 4294967295"),
            (("from-dxf", plate, out, "--units", "parsec"), None, '--units "parsec"'),
            (("from-dxf", plate, out, "--tolerance", "0"), None, "expected millimetres above 0, at most 10"),
            (("from-dxf", plate, out, "--tolerance"), None, "--tolerance needs a value"),
            (("from-dxf", plate, out, "--frob"), None, "unknown option --frob"),
            (("from-dxf", plate), None, "from-dxf takes IN.dxf and OUT.json"),
            (("to-dxf", self.path("none.json"), dxf_out), self.path("none.json"), "cannot open"),
            (("to-dxf", drawing, drawing), drawing, "is the input file"),
            (("to-dxf", self.write_json("bad.json", {"segments": [{"id": 0}]}), dxf_out), self.path("bad.json"),
             "segments[0].id: expected an id"),
            (("to-dxf", d("syntax.json", '{"segments":[}'), dxf_out), self.path("syntax.json"),
             "1: not valid JSON at column 14"),
            (("to-dxf", drawing, dxf_out, "--source", plate), drawing, "did not come from a DXF"),
            (("to-dxf", drawing, dxf_out, "--source", plate, "--model"), None, "and --source IN.dxf or --model"),
            (("to-dxf", drawing, dxf_out, "--frob"), None, "unknown option --frob"),
            (("to-dxf", drawing), None, "to-dxf takes DRAWING.json and OUT.dxf"),
            (("frob",), None, "unknown command frob"),
        ]
        for args, named, text in cases:
            with self.subTest(args=args):
                run = vekdxf_limited(*args)
                line = self.refused(run, named)
                self.assertIn(text, line)
                self.assertFalse(os.path.exists(out) or os.path.exists(dxf_out), line)

    def test_a_drawing_whose_dxf_changed_or_went_is_refused_until_told_where_it_is(self):
        plate = self.path("plate.dxf")
        with open(plate, "w") as f:
            f.write(circle_pair())
        drawing = self.path("plate.json")
        self.assertEqual(vekdxf_limited("from-dxf", plate, drawing, "--default-code", "1").rc, 0)
        moved = self.path("moved.dxf")
        os.rename(plate, moved)
        self.assertIn("its DXF " + plate + ": cannot open: No such file or directory: give --source IN.dxf",
                      self.refused(vekdxf_limited("to-dxf", drawing, self.path("o.dxf")), drawing))
        with open(plate, "w") as f:
            f.write(circle_pair().replace("HOLES", "HOLEZ"))
        self.assertIn(f"its DXF {plate} has changed since from-dxf read it: give --source IN.dxf to name it, "
                      "or --model", self.refused(vekdxf_limited("to-dxf", drawing, self.path("o.dxf")), drawing))
        self.assertIn("has changed", self.refused(
            vekdxf_limited("to-dxf", drawing, self.path("o.dxf"), "--source", plate), drawing))
        self.assertFalse(os.path.exists(self.path("o.dxf")))
        for options in (("--source", moved), ("--model",)):
            with self.subTest(options=options):
                self.assertEqual(vekdxf_limited("to-dxf", drawing, self.path("o.dxf"), *options).rc, 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
