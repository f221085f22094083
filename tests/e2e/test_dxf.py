"""A DXF plate through the real module: DXF -> host (create) -> DXF -> host
(delete bolts) -> DXF keeps every untagged entity and removes exactly the bolt
symbols, and creating again brings them back; a plate with texts, a dimension,
a hatch and a title block comes back entity for entity after create and
delete-all; and `tools/try` on the plate."""
import collections
import json
import os
import re
import subprocess
import sys
import tempfile

import ezdxf

import vektest

sys.path.insert(0, os.path.join(vektest.SOURCE, "tools", "dxf", "tests"))
import plates  # noqa: E402
from dxf_roundtrip_test import PLATE_CODES, rich_plate  # noqa: E402
from dxftest import by_handle, entity_tags  # noqa: E402

VEKDXF = os.path.join(vektest.SOURCE, "tools", "dxf", "vekdxf")
BOLT = "8888=HexBolt1"
PLUG = "8889=HexBolt2"


def vekdxf(*args):
    proc = subprocess.run([VEKDXF, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    assert proc.returncode == 0, proc.stderr.decode()
    return proc.stdout.decode()


def entity_key(e):
    """What an entity is, where, on which layer, in which pen; and its tags."""
    tags = tuple(t.value for t in e.get_xdata("VEK")[2:]) if e.has_xdata("VEK") else ()
    tags = tuple(t for t in tags if t in (BOLT, PLUG))
    d = e.dxf
    if e.dxftype() == "LINE":
        geo = (round(d.start.x, 6), round(d.start.y, 6), round(d.end.x, 6), round(d.end.y, 6))
    elif e.dxftype() == "CIRCLE":
        geo = (round(d.center.x, 6), round(d.center.y, 6), round(d.radius, 6))
    elif e.dxftype() == "ARC":
        geo = (round(d.center.x, 6), round(d.center.y, 6), round(d.radius, 6), round(d.start_angle % 360, 6),
               round(d.end_angle % 360, 6))
    else:  # the drawing's own entities, written back as they were
        geo = tuple(entity_tags(e))
    return (e.dxftype(), d.layer, d.color, d.linetype, geo, tags)


def entities(path):
    return collections.Counter(entity_key(e) for e in ezdxf.readfile(path).modelspace())


def tagged(counter, tag):
    return collections.Counter({k: n for k, n in counter.items() if tag in k[5]})


class DxfThroughTheModuleTest(vektest.WineTestCase):
    def setUp(self):
        super().setUp()
        self.install = vektest.Install(self.tmp)
        self.plate = plates.mould_plate(os.path.join(self.tmp, "plate.dxf"))

    def path(self, name):
        return os.path.join(self.tmp, name)

    def host(self, drawing, script, ui, out):
        run = self.install.run(drawing, script, ui=ui)
        self.assertEqual(run.rc, 0, run.stdout + run.stderr)
        with open(out, "w", encoding="utf-8") as f:
            json.dump(run.drawing, f)
        return run

    def create(self, drawing, out):
        return self.host(drawing, "start; pick all; confirm", "ok", out)

    def delete_bolts(self, drawing, out):
        # The dialog's hex-bolt delete (12001), then everything picked: the filter takes only bolt symbols.
        return self.host(drawing, "start; pick all; confirm; pick all; event 0", "click 12001", out)

    def test_create_delete_and_create_again_across_dxf_round_trips(self):
        vekdxf("from-dxf", self.plate, self.path("a.json"), *plates.MOULD_PLATE_CODES)
        run = self.create(self.path("a.json"), self.path("b.json"))
        self.assertIn("message: -.육각볼트 작성수량 : 14\\n-.스크류 플러스 작성수량 : 2", run.lines)
        vekdxf("to-dxf", self.path("a.json"), self.path("a.dxf"))
        vekdxf("to-dxf", self.path("b.json"), self.path("b.dxf"))
        before, created = entities(self.path("a.dxf")), entities(self.path("b.dxf"))
        bolts, plugs = tagged(created, BOLT), tagged(created, PLUG)
        self.assertEqual(sum(bolts.values()), 14 * 7, "a hexagon and a head circle per bolt")
        self.assertEqual(sum(plugs.values()), 2 * 6)
        self.assertEqual(created - bolts - plugs, before, "the drawing itself comes through untouched")
        self.assertIn("ARC", {k[0] for k in before}, "arcs stay arcs")

        # Our own DXF read back: the symbols are tagged segments again, not new holes.
        vekdxf("from-dxf", self.path("b.dxf"), self.path("c.json"), *plates.MOULD_PLATE_CODES)
        with open(self.path("b.json"), encoding="utf-8") as f:
            b = json.load(f)
        with open(self.path("c.json"), encoding="utf-8") as f:
            c = json.load(f)
        self.assertEqual(len(c["holes"]), len(b["holes"]))
        self.assertEqual(sorted(tuple((i["code"], i["diameter"]) for i in h["items"]) for h in c["holes"]),
                         sorted(tuple((i["code"], i["diameter"]) for i in h["items"]) for h in b["holes"]))

        self.delete_bolts(self.path("c.json"), self.path("d.json"))
        vekdxf("to-dxf", self.path("d.json"), self.path("d.dxf"))
        deleted = entities(self.path("d.dxf"))
        self.assertEqual(deleted, created - bolts, "exactly the bolt symbols are gone")

        vekdxf("from-dxf", self.path("d.dxf"), self.path("e.json"), *plates.MOULD_PLATE_CODES)
        run = self.create(self.path("e.json"), self.path("f.json"))
        self.assertIn("message: -.육각볼트 작성수량 : 14\\n-.스크류 플러스 작성수량 : 2", run.lines)
        vekdxf("to-dxf", self.path("f.json"), self.path("f.dxf"))
        again = entities(self.path("f.dxf"))
        self.assertEqual(tagged(again, BOLT), bolts)
        self.assertEqual(sum(tagged(again, PLUG).values()), 2 * 2 * 6, "plugs were not deleted, so drawn twice")

    def test_every_entity_comes_back_after_create_and_delete_all(self):
        plate = rich_plate(self.path("rich.dxf"))
        vekdxf("from-dxf", plate, self.path("a.json"), *PLATE_CODES)
        run = self.create(self.path("a.json"), self.path("b.json"))
        self.assertIn("message: -.육각볼트 작성수량 : 6\\n-.스크류 플러스 작성수량 : 1", run.lines)
        vekdxf("to-dxf", self.path("b.json"), self.path("b.dxf"))
        before, drawn = by_handle(ezdxf.readfile(plate)), by_handle(ezdxf.readfile(self.path("b.dxf")))
        self.assertEqual({h: drawn.get(h) for h in before}, before)
        self.assertEqual(len(drawn) - len(before), 6 * 7 + 6, "a hexagon and a head per bolt, a hexagon per plug")
        # Delete all (12002) on the result: the DXF is the user's drawing again.
        self.host(self.path("b.json"), "start; pick all; confirm; pick all; event 0", "click 12002",
                  self.path("c.json"))
        vekdxf("to-dxf", self.path("c.json"), self.path("c.dxf"))
        self.assertEqual(by_handle(ezdxf.readfile(self.path("c.dxf"))), before)

    def test_try_on_the_plate(self):
        out = tempfile.mkdtemp(dir=self.tmp)
        cross = os.path.dirname(vektest.APP)
        proc = subprocess.run([os.path.join(vektest.SOURCE, "tools", "try"), cross, out, self.plate,
                               *plates.MOULD_PLATE_CODES], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              timeout=300)
        log = proc.stdout.decode("utf-8", "replace")
        self.assertEqual(proc.returncode, 0, log)
        self.assertIn("-.육각볼트 작성수량 : 14\n-.스크류 플러스 작성수량 : 2", log)
        self.assertRegex(log, r"after +holes +20 .* bolt segments +28 +plug segments +2\b")
        for ext in ("png", "svg", "dxf", "json"):
            self.assertGreater(os.path.getsize(os.path.join(out, f"plate.{ext}")), 1000, ext)
        doc = ezdxf.readfile(os.path.join(out, "plate.dxf"))
        self.assertEqual(sum(1 for e in doc.modelspace() if e.has_xdata("VEK") and any(
            t.value == BOLT for t in e.get_xdata("VEK"))), 14 * 7)
        self.assertTrue(re.search(r"code +holes\n +0 +16\n +404 +8\n +405 +6\n +451 +1\n +452 +1\n", log), log)
        self.assertIn("\nhex bolts (codes 401-450): 14 coded holes\nscrew plugs (codes 451-499): 2 coded holes\n", log)

    def test_try_says_why_coded_holes_got_no_symbol(self):
        doc = ezdxf.new("R2010")
        doc.header["$INSUNITS"] = 4
        for x, r in ((0, 1.0), (20, 1.25), (40, 3.3)):
            doc.modelspace().add_circle((x, 0), r)
        doc.saveas(self.path("small.dxf"))
        out = tempfile.mkdtemp(dir=self.tmp)
        proc = subprocess.run([os.path.join(vektest.SOURCE, "tools", "try"), os.path.dirname(vektest.APP), out,
                               self.path("small.dxf"), "--default-code", "401"], stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=300)
        log = proc.stdout.decode("utf-8", "replace")
        self.assertEqual(proc.returncode, 0, log)
        self.assertIn("-.육각볼트 작성수량 : 1\n", log)
        self.assertIn("\nhex bolts (codes 401-450): 3 coded holes, 2 of them smaller than every row of Vortane1.txt "
                      "(the first is 3 mm): no symbol for them\nscrew plugs (codes 451-499): 0 coded holes\n", log)


if __name__ == "__main__":
    import unittest

    unittest.main(verbosity=2)
