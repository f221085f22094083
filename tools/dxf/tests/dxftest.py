"""Shared pieces of the vekdxf tests: run the tool, read DXF with ezdxf."""
import json
import os
import subprocess
import tempfile
import unittest

SOURCE = os.environ.get("VORTANE_SOURCE") or os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
VEKDXF = os.environ.get("VEKDXF") or os.path.join(SOURCE, "tools", "dxf", "vekdxf")

# Host colour -> (nearest ACI, display colour), host line type -> DXF name.
HOST_COLORS = {
    0: (7, (255, 255, 255)), 1: (140, (0, 192, 255)), 2: (100, (60, 255, 80)), 3: (231, (255, 64, 192)),
    4: (52, (224, 224, 0)), 5: (1, (255, 0, 0)), 6: (11, (255, 128, 128)), 7: (150, (0, 128, 255)),
    8: (2, (255, 255, 0)), 9: (8, (128, 128, 128)), 10: (4, (0, 255, 255)), 11: (5, (0, 0, 255)),
    12: (190, (128, 0, 255)), 13: (171, (128, 128, 255)), 14: (216, (128, 0, 128)), 15: (56, (128, 128, 0)),
}
LINE_TYPES = {0: "CONTINUOUS", **{n: f"VEK_LT{n}" for n in range(1, 10)}}


class Run:
    def __init__(self, proc):
        self.rc = proc.returncode
        self.stdout = proc.stdout.decode("utf-8")
        self.stderr = proc.stderr.decode("utf-8")
        self.errors = self.stderr.splitlines()


def vekdxf(*args):
    return Run(subprocess.run([VEKDXF, *args], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120))


class ToolTestCase(unittest.TestCase):
    def setUp(self):
        if not os.path.exists(VEKDXF):
            self.fail(f"no vekdxf at {VEKDXF}")
        self.tmp = tempfile.TemporaryDirectory(prefix="vekdxf-")
        self.addCleanup(self.tmp.cleanup)

    def path(self, name):
        return os.path.join(self.tmp.name, name)

    def write_json(self, name, data):
        path = self.path(name)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(data, f)
        return path

    def read_json(self, path):
        with open(path, encoding="utf-8") as f:
            return json.load(f)

    def ok(self, *args):
        run = vekdxf(*args)
        self.assertEqual(run.rc, 0, run.stderr)
        return run
