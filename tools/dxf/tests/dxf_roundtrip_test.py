"""Drawing file -> DXF -> read back by an independent reader (ezdxf): the
same lines and circles on the same layers, in the same colours and line
types; and DXF -> drawing file again keeps them, tags included."""
import collections
import os
import unittest

import ezdxf

import dxftest
from dxftest import HOST_COLORS, LINE_TYPES, ToolTestCase, by_handle, entity_tags, segments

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


def rich_plate(path: str) -> str:
    """A plate as a CAD user draws one, with everything a converter could lose: texts, a dimension,
    a hatch, a title block with attributes, an ellipse, a spline, holes as circles and as a block."""
    doc = ezdxf.new("R2010", setup=True)
    doc.header["$INSUNITS"] = 4
    for name, color in (("OUTLINE", 7), ("HOLES", 3), ("PLUG", 4), ("NOTES", 2), ("HATCH", 8)):
        doc.layers.add(name, color=color)
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (200, 0), (200, 120), (0, 120)], close=True, dxfattribs={"layer": "OUTLINE"})
    for x in (20, 180):
        for y in (20, 100):
            msp.add_circle((x, y), 3.3, dxfattribs={"layer": "HOLES"})
    cb = doc.blocks.new("CB_M8")
    cb.add_circle((0, 0), 4.5, dxfattribs={"layer": "HOLES"})
    cb.add_circle((0, 0), 7, dxfattribs={"layer": "0"})
    msp.add_blockref("CB_M8", (100, 60), dxfattribs={"layer": "HOLES"})
    msp.add_circle((60, 60), 9.728 / 2, dxfattribs={"layer": "PLUG"})
    msp.add_text("PLATE A", dxfattribs={"layer": "NOTES", "height": 5, "style": "OpenSans", "insert": (5, 125)})
    msp.add_mtext("2 x M8\\Pcounterbored", dxfattribs={"layer": "NOTES", "char_height": 2.5, "insert": (120, 20)})
    msp.add_linear_dim(base=(0, 130), p1=(0, 120), p2=(200, 120), dxfattribs={"layer": "NOTES"}).render()
    hatch = msp.add_hatch(color=5, dxfattribs={"layer": "HATCH"})
    hatch.paths.add_polyline_path([(140, 80), (170, 80), (170, 110), (140, 110)], is_closed=True)
    msp.add_ellipse((150, 40), major_axis=(15, 0), ratio=0.4, dxfattribs={"layer": "OUTLINE"})
    msp.add_spline([(10, 60), (20, 70), (30, 55), (40, 65)], dxfattribs={"layer": "OUTLINE"})
    title = doc.blocks.new("TITLE")
    title.add_lwpolyline([(0, 0), (60, 0), (60, 15), (0, 15)], close=True)
    title.add_attdef("NAME", (2, 8), dxfattribs={"height": 3})
    title.add_attdef("MATERIAL", (2, 2), dxfattribs={"height": 3})
    msp.add_blockref("TITLE", (140, -20)).add_auto_attribs({"NAME": "PLATE A", "MATERIAL": "S50C"})
    doc.saveas(path)
    return path


PLATE_CODES = ("--code", "HOLES=404", "--code", "PLUG=451", "--default-code", "0")


class SourceRoundTripTest(ToolTestCase):
    """A drawing read from a DXF goes back as that DXF: every entity, block, layer and style as it
    was, plus exactly the module's tagged segments, less exactly the ones it deleted."""

    def tables(self, doc) -> dict:
        return {(name, e.dxf.name): entity_tags(e) for name in ("layers", "linetypes", "styles", "dimstyles", "appids")
                for e in getattr(doc, name)}

    def test_create_then_delete_everything_across_dxf(self):
        plate = rich_plate(self.path("plate.dxf"))
        original = ezdxf.readfile(plate)
        self.ok("from-dxf", plate, self.path("a.json"), *PLATE_CODES)
        self.host(self.path("a.json"), "start; pick all; confirm", self.path("b.json"))
        run = self.ok("to-dxf", self.path("b.json"), self.path("b.dxf"))
        self.assertRegex(run.stdout, r"b\.dxf: [1-9][0-9]* lines, [0-9]+ circles, 0 arcs added to the drawing it came")

        drawn = ezdxf.readfile(self.path("b.dxf"))
        before, after = by_handle(original), by_handle(drawn)
        for handle, tags in before.items():
            with self.subTest(entity=handle):
                self.assertEqual(after.get(handle), tags)
        created = {s["id"]: s for s in self.read_json(self.path("b.json"))["segments"] if "created" in s}
        new = [drawn.entitydb[h] for h in after if h not in before]
        self.assertEqual(len(new), sum(len(s["figures"]) for s in created.values()))
        for e in new:
            xdata = [t.value for t in e.get_xdata("VEK")]
            self.assertIn(xdata[0], created)
            self.assertEqual(e.dxf.layer, "910")
            self.assertTrue({"8888=HexBolt1", "8889=HexBolt2"} & set(xdata[2:]), xdata)
        self.assertEqual({e.dxf.owner for e in new}, {drawn.modelspace().block_record_handle})
        kinds = {e.dxftype() for e in new}
        self.assertTrue({"LINE"} <= kinds <= {"LINE", "CIRCLE"}, kinds)
        tags = {t for e in new for t in e.get_xdata("VEK") if t.code == 1000}
        self.assertEqual({t.value for t in tags if t.value.startswith("88")}, {"8888=HexBolt1", "8889=HexBolt2"})
        old, now = self.tables(original), self.tables(drawn)
        self.assertEqual({k: now[k] for k in old}, old)
        self.assertEqual(set(now) - set(old), {("layers", "910"), ("appids", "VEK")})

        # What a delete-all run leaves: the drawing without the module's segments.
        result = self.read_json(self.path("b.json"))
        result["segments"] = [s for s in result["segments"] if "created" not in s]
        self.ok("to-dxf", self.write_json("c.json", result), self.path("c.dxf"))
        again = ezdxf.readfile(self.path("c.dxf"))
        self.assertEqual(by_handle(again), before)
        self.assertEqual(self.tables(again), old)

    def test_symbols_read_back_from_dxf_are_removed_exactly_when_deleted(self):
        plate = rich_plate(self.path("plate.dxf"))
        self.ok("from-dxf", plate, self.path("a.json"), *PLATE_CODES)
        self.host(self.path("a.json"), "start; pick all; confirm", self.path("b.json"))
        self.ok("to-dxf", self.path("b.json"), self.path("b.dxf"))
        self.ok("from-dxf", self.path("b.dxf"), self.path("c.json"), *PLATE_CODES)
        c = self.read_json(self.path("c.json"))
        bolts = {s["id"] for s in c["segments"] if s.get("attributes", {}).get("8888") == "HexBolt1"}
        self.assertTrue(bolts)
        c["segments"] = [s for s in c["segments"] if s["id"] not in bolts]
        run = self.ok("to-dxf", self.write_json("d.json", c), self.path("d.dxf"))
        drawn = by_handle(ezdxf.readfile(self.path("b.dxf")))
        doc = ezdxf.readfile(self.path("b.dxf"))
        bolt_handles = {e.dxf.handle for e in doc.modelspace() if e.has_xdata("VEK")
                        and "8888=HexBolt1" in [t.value for t in e.get_xdata("VEK")]}
        self.assertEqual(by_handle(ezdxf.readfile(self.path("d.dxf"))),
                         {h: t for h, t in drawn.items() if h not in bolt_handles})
        self.assertIn(f"vekdxf: note: {len(bolt_handles)} entities of the segments the module deleted removed",
                      run.errors)


if __name__ == "__main__":
    unittest.main(verbosity=2)
