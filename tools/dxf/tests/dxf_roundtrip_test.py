"""Drawing file -> DXF -> read back by an independent reader (ezdxf): the
same lines and circles on the same layers, in the same colours and line
types; and DXF -> drawing file again keeps them, tags included."""
import collections
import os
import unittest

import ezdxf

import dxftest
from dxftest import HOST_COLORS, LINE_TYPES, ToolTestCase, segments

XDATA_APP = "VEK"  # segment id, figure id, then the segment's attributes

# The dash patterns of the LTYPE table (drawing units; negative is a gap, 0 a dot).
PATTERNS = {
    "VEK_LT1": [3.0, -2.0], "VEK_LT2": [5.5, -1.5, 2.0, -1.5], "VEK_LT3": [5.5, -1.0, 1.5, -1.0, 1.5, -1.0],
    "VEK_LT4": [1.5, -1.0], "VEK_LT5": [3.0, -1.5, 0.0, -1.5], "VEK_LT6": [3.0, -1.0, 0.0, -1.0, 0.0, -1.0],
    "VEK_LT7": [5.0, -3.5], "VEK_LT8": [13.0, -2.5, 3.0, -2.5], "VEK_LT9": [11.5, -2.0, 3.0, -2.0, 3.0, -2.0],
}


def every_pen_drawing():
    """Each host colour with each host line type once, as a line and a circle, on three layers."""
    segments, fid = [], 100
    for color in range(16):
        figures = []
        for lt in range(10):
            figures.append({"id": fid, "type": 1, "x1": color * 10.0, "y1": lt * 5.0, "x2": color * 10.0 + 7.25,
                            "y2": lt * 5.0 + 1.0 / 3.0, "color": color, "linetype": lt})
            figures.append({"id": fid + 1, "type": 2, "cx": color * 10.0 + 3, "cy": -lt * 5.0 - 3, "r": 0.1 + lt,
                            "color": color, "linetype": lt})
            fid += 2
        attributes = {"8888": "HexBolt1"} if color % 3 == 1 else {"8889": "HexBolt2"} if color % 3 == 2 else {}
        segments.append({"id": color + 1, "layer": [0, 910, 2][color % 3], "attributes": attributes,
                         "figures": figures})
    return {"segments": segments, "holes": []}


def entity_key(e):
    if e.dxftype() == "LINE":
        return ("LINE", e.dxf.layer, round(e.dxf.start.x, 9), round(e.dxf.start.y, 9), round(e.dxf.end.x, 9),
                round(e.dxf.end.y, 9))
    return ("CIRCLE", e.dxf.layer, round(e.dxf.center.x, 9), round(e.dxf.center.y, 9), round(e.dxf.radius, 9))


def figure_key(segment, f):
    layer = str(segment["layer"])
    if f["type"] == 1:
        return ("LINE", layer, *(round(f[k], 9) for k in ("x1", "y1", "x2", "y2")))
    return ("CIRCLE", layer, *(round(f[k], 9) for k in ("cx", "cy", "r")))


class RoundTripTest(ToolTestCase):
    def export(self, drawing_path, *options):
        out = self.path("out.dxf")
        run = self.ok("to-dxf", drawing_path, out, *options)
        doc = ezdxf.readfile(out)
        auditor = doc.audit()
        self.assertEqual([e.message for e in auditor.errors], [])
        return doc, run

    def test_every_colour_and_line_type_arrives_on_its_layer(self):
        drawing = every_pen_drawing()
        doc, run = self.export(self.write_json("pens.json", drawing))
        self.assertIn("160 lines, 160 circles", run.stdout)
        by_figure = {}
        for e in doc.modelspace():
            xdata = e.get_xdata(XDATA_APP) if e.has_xdata(XDATA_APP) else []
            self.assertGreaterEqual(len(xdata), 2, e)
            by_figure[xdata[1].value] = (e, xdata)
        figures = [(s, f) for s in drawing["segments"] for f in s["figures"]]
        self.assertEqual(len(by_figure), len(figures))
        for segment, f in figures:
            with self.subTest(figure=f["id"]):
                e, xdata = by_figure[f["id"]]
                self.assertEqual(entity_key(e), figure_key(segment, f))
                aci, rgb = HOST_COLORS[f["color"]]
                self.assertEqual(e.dxf.color, aci)
                self.assertEqual(e.rgb, rgb)
                self.assertEqual(e.dxf.linetype, LINE_TYPES[f["linetype"]])
                self.assertEqual(xdata[0].value, segment["id"])
                tags = [f"{k}={v}" for k, v in segment["attributes"].items()]
                self.assertEqual([t.value for t in xdata[2:]], tags)
        self.assertTrue({"0", "2", "910"} <= {layer.dxf.name for layer in doc.layers})
        self.assertEqual(doc.header["$INSUNITS"], 4)

    def test_line_type_table_holds_the_nine_patterns(self):
        doc, _ = self.export(self.write_json("pens.json", every_pen_drawing()))
        for name, pattern in PATTERNS.items():
            with self.subTest(name=name):
                lt = doc.linetypes.get(name)
                tags = lt.pattern_tags.tags
                self.assertEqual([t.value for t in tags if t.code == 49], pattern)
                total = [t.value for t in tags if t.code == 40][0]
                self.assertAlmostEqual(total, sum(abs(d) for d in pattern))
        self.assertTrue(doc.linetypes.has_entry("CONTINUOUS"))

    def test_sample_drawings_keep_every_circle_and_line(self):
        for name in ("small-plate.json", "mould-plate.json"):
            with self.subTest(drawing=name):
                path = os.path.join(dxftest.SOURCE, "samples", name)
                drawing = self.read_json(path)
                doc, _ = self.export(path)
                expected = collections.Counter()
                for s in drawing["segments"]:
                    for f in s["figures"]:
                        aci, _ = HOST_COLORS[f["color"]]
                        expected[figure_key(s, f) + (aci, LINE_TYPES[f["linetype"]])] += 1
                got = collections.Counter(entity_key(e) + (e.dxf.color, e.dxf.linetype) for e in doc.modelspace())
                self.assertEqual(got, expected)

    def test_back_from_dxf_the_figures_keep_place_colour_and_line_type(self):
        drawing = every_pen_drawing()
        dxf = self.path("pens.dxf")
        self.ok("to-dxf", self.write_json("pens.json", drawing), dxf)
        back = self.path("back.json")
        self.ok("from-dxf", dxf, back, "--default-code", "401")
        result = self.read_json(back)

        def figures(d):
            out = collections.Counter()
            for s in d["segments"]:
                for f in s["figures"]:
                    out[figure_key(s, f) + (f["color"], f["linetype"])] += 1
            return out

        self.assertEqual(figures(result), figures(drawing))
        # The converter's own circles outside holes (symbol heads) stay figures of their segments.
        self.assertEqual(result["holes"], [])
        self.assertEqual([s.get("attributes", {}) for s in segments(result)],
                         [s["attributes"] for s in drawing["segments"]])

    def test_attribute_texts_stay_one_value_whatever_they_hold(self):
        drawing = {"segments": [{"id": 1, "layer": 1, "attributes": {"8888": "볼트\n  0\nCIRCLE", "8889": "HexBolt2"},
                                 "figures": [{"id": 2, "type": 1, "x1": 0, "y1": 0, "x2": 1, "y2": 0,
                                              "color": 0, "linetype": 0}]}], "holes": []}
        doc, _ = self.export(self.write_json("texts.json", drawing))
        (entity,) = list(doc.modelspace())
        values = [t.value for t in entity.get_xdata(XDATA_APP)[2:]]
        self.assertEqual(values, ["8888=\\U+BCFC\\U+D2B8\\U+000A  0\\U+000ACIRCLE", "8889=HexBolt2"])
        back = self.path("texts-back.json")
        self.ok("to-dxf", self.write_json("texts.json", drawing), self.path("texts.dxf"))
        self.ok("from-dxf", self.path("texts.dxf"), back)
        self.assertEqual(self.read_json(back)["segments"][0]["attributes"], drawing["segments"][0]["attributes"])

    def test_figures_the_dxf_cannot_hold_are_left_out_with_a_note(self):
        drawing = {"segments": [{"id": 1, "layer": 5, "attributes": {}, "figures": [
            {"id": 1, "type": 2, "cx": 0, "cy": 0, "r": 0, "color": 0, "linetype": 0},
            {"id": 2, "type": 7, "color": 0, "linetype": 0},
            {"id": 3, "type": 2, "cx": 1, "cy": 1, "r": 2, "color": 99, "linetype": 42}]}], "holes": []}
        out = self.path("out.dxf")
        run = self.ok("to-dxf", self.write_json("odd.json", drawing), out)
        self.assertEqual(run.errors, ["vekdxf: note: 2 figures left out (neither a line nor a circle of positive radius)"])
        entities = list(ezdxf.readfile(out).modelspace())
        self.assertEqual(len(entities), 1)
        # Colours and line types outside the host's tables are drawn as its first ones.
        self.assertEqual((entities[0].dxf.color, entities[0].dxf.linetype), (7, "CONTINUOUS"))

    def test_layer_names_come_back_from_our_own_dxf(self):
        for version, codepage in (("R2010", None), ("R2000", "ANSI_949")):
            with self.subTest(version=version):
                doc = ezdxf.new(version)
                if codepage:
                    doc.header["$DWGCODEPAGE"] = codepage
                for name in ("구멍", "HOLES", "7"):
                    doc.layers.add(name)
                    doc.modelspace().add_circle((len(name), 0), 1, dxfattribs={"layer": name})
                    doc.modelspace().add_line((0, 0), (1, len(name)), dxfattribs={"layer": name})
                dxf = self.path("layers.dxf")
                doc.saveas(dxf)
                self.ok("from-dxf", dxf, self.path("a.json"), "--default-code", "1")
                # From the model alone: the layer names are the drawing's.
                self.ok("to-dxf", self.path("a.json"), self.path("a.dxf"), "--model")
                names = {layer.dxf.name for layer in self.export(self.path("a.json"), "--model")[0].layers}
                self.assertTrue({"구멍", "HOLES", "7"} <= names, names)
                run = self.ok("from-dxf", self.path("a.dxf"), self.path("b.json"))
                self.assertRegex(run.stdout, r"\n +구멍 +1 +2 +1\n +HOLES +2 +2 +1\n +7 +7 +2 +1\n")
                a, b = self.read_json(self.path("a.json")), self.read_json(self.path("b.json"))
                self.assertEqual([(s["layer"], s.get("attributes")) for s in segments(a)],
                                 [(s["layer"], s.get("attributes")) for s in segments(b)])


if __name__ == "__main__":
    unittest.main(verbosity=2)
