"""Bad inputs: one clear line on stderr, exit code 2, and no output file."""
import os
import unittest

from dxftest import FIXTURES, ToolTestCase, vekdxf

PLATE = os.path.join(FIXTURES, "plate.dxf")
SMALL_PLATE = os.path.join(os.path.dirname(FIXTURES), "..", "..", "..", "samples", "small-plate.json")


def plate_text():
    with open(PLATE, encoding="utf-8", newline="") as f:
        return f.read()


def replace_first(text, old, new):
    assert old in text, old
    return text.replace(old, new, 1)


class BadInputTest(ToolTestCase):
    def write(self, name, text, mode="w"):
        path = self.path(name)
        with open(path, mode, **({"encoding": "utf-8", "newline": ""} if "b" not in mode else {})) as f:
            f.write(text)
        return path

    def assertFails(self, args, *parts, out=None):
        run = vekdxf(*args)
        self.assertEqual(run.rc, 2, run.stdout + run.stderr)
        self.assertEqual(len(run.errors), 1, run.stderr)
        self.assertTrue(run.errors[0].startswith("vekdxf: "), run.stderr)
        for part in parts:
            self.assertIn(part, run.errors[0])
        if out:
            self.assertFalse(os.path.exists(out), "no output on failure")

    def test_dxf_inputs_that_are_missing_or_malformed(self):
        text = plate_text()
        cases = [
            ("missing file", None, "cannot open: No such file or directory"),
            ("empty file", "", "the file is empty"),
            ("not a DXF at all", "Hello, this is a letter.\n", 'group code "Hello, this is a letter." is not a number'),
            ("cut off before the circles", text[: text.index("\n  0\nCIRCLE", text.index("ENTITIES")) + 1], "the file ends inside section ENTITIES"),
            ("cut off after a group code", text[: text.index("ENTITIES") + 8] + "\n  0\n", "without a value"),
            ("a coordinate that is no number", replace_first(text, " 10\n10.0\n 20\n10.0\n 30\n0.0\n 40\n5.5",
                                                             " 10\nten\n 20\n10.0\n 30\n0.0\n 40\n5.5"),
             'value "ten" of group 10 is not a number'),
            ("a circle without radius", replace_first(text, " 40\n5.5\n", ""), "CIRCLE without its centre and radius"),
            ("a circle of radius 0", replace_first(text, " 40\n5.5\n", " 40\n0.0\n"), "which is not positive"),
            ("ENDSEC missing", replace_first(text, "  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS", "  0\nSECTION\n  2\nBLOCKS"),
             '"SECTION" inside section'),
            ("binary DXF", "AutoCAD Binary DXF\r\n\x1a\x00", "binary DXF is not supported"),
        ]
        for name, content, message in cases:
            with self.subTest(name):
                path = self.path("missing.dxf") if content is None else self.write("in.dxf", content)
                out = self.path("out.json")
                self.assertFails(["from-dxf", path, out, "--default-code", "1"], path + ": ", message, out=out)

    def test_code_maps_that_do_not_fit_the_drawing(self):
        out = self.path("out.json")
        cases = [
            (["--code", "HOLES=401", "--default-code", "1"], 'layer "HOLES" given with --code is not in the drawing'),
            (["--code", "HOLES-M10=406"], 'circles on layers "Plug", "910", "구멍", "OUTLINE" have no machining code'),
            (["--code", "HOLES-M10=406", "--code", "holes-m10=407"], 'layer "holes-m10" is given twice'),
            (["--code", "HOLES-M10"], 'expected LAYER=CODE'),
            (["--code", "=406"], 'expected LAYER=CODE'),
            (["--code", "HOLES-M10=abc"], 'machining code "abc" is not a number from 0 to 4294967295'),
            (["--code", "HOLES-M10=4294967296"], "not a number from 0 to 4294967295"),
            (["--code", "HOLES-M10=-1"], "not a number from 0 to 4294967295"),
            (["--default-code"], "--default-code needs a value"),
            (["--layers"], "unknown option --layers"),
        ]
        for extra, message in cases:
            with self.subTest(extra=extra):
                self.assertFails(["from-dxf", PLATE, out, *extra], message, out=out)

    def test_drawing_files_that_are_missing_or_malformed(self):
        out = self.path("out.dxf")
        cases = [
            ("missing", None, "cannot open"),
            ("not JSON", '{"segments": [\n  {"id": 1,\n', "line 3, column 1: not valid JSON"),
            ("wrong type", '{"segments": [{"id": 1, "layer": "one", "figures": []}]}', "segments[0].layer: must be"),
            ("no radius", '{"segments": [{"id": 1, "layer": 1, "figures": [{"id": 2, "type": 2, "cx": 0, "cy": 0}]}]}',
             'segments[0].figures[0]: field "r" is missing'),
        ]
        for name, content, message in cases:
            with self.subTest(name):
                path = self.path("none.json") if content is None else self.write("in.json", content)
                self.assertFails(["to-dxf", path, out], path + ": ", message, out=out)

    def test_unwritable_outputs_folders_and_commands(self):
        folder = self.path("folder")
        os.mkdir(folder)
        no_dir = self.path("no/such/folder/out")
        self.assertFails(["to-dxf", SMALL_PLATE, no_dir + ".dxf"], "cannot write")
        self.assertFails(["from-dxf", PLATE, no_dir + ".json", "--default-code", "1"], "cannot write")
        self.assertFails(["from-dxf", folder, self.path("x.json")], "is a folder, not a file")
        self.assertFails(["to-dxf", SMALL_PLATE], "to-dxf takes DRAWING.json and OUT.dxf")
        self.assertFails(["convert", "a", "b"], 'unknown command "convert"')
        self.assertFails([], "no command")


if __name__ == "__main__":
    unittest.main(verbosity=2)
