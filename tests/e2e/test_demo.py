"""The demo pipeline on the small plate: counts, and pictures that show the symbols."""
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import vektest

SYMBOL_COLOUR = (0, 192, 255)  # the default colour of both symbols


def colour_pixels(png, rgb, tolerance=8):
    """How many pixels of the picture lie within tolerance of rgb."""
    histogram = subprocess.run(["convert", png, "-depth", "8", "-format", "%c", "histogram:info:-"],
                               stdout=subprocess.PIPE, check=True).stdout.decode()
    count = 0
    for line in histogram.splitlines():
        m = re.match(r"\s*(\d+):\s*\(\s*(\d+),\s*(\d+),\s*(\d+)", line)
        if m and all(abs(int(v) - c) <= tolerance for v, c in zip(m.groups()[1:], rgb)):
            count += int(m.group(1))
    return count


class DemoTest(unittest.TestCase):
    def test_demo_on_the_small_plate(self):
        out = tempfile.mkdtemp(prefix="vortane-demo-")
        self.addCleanup(shutil.rmtree, out, True)
        env = dict(os.environ, DEMO_DRAWING=os.path.join(vektest.SOURCE, "samples", "small-plate.json"))
        cross = os.path.dirname(vektest.APP)
        proc = subprocess.run([os.path.join(vektest.SOURCE, "tools", "demo"), cross, out], env=env,
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
        log = proc.stdout.decode("utf-8", "replace")
        self.assertEqual(proc.returncode, 0, log)
        self.assertIn("message: -.육각볼트 작성수량 : 6\\n-.스크류 플러스 작성수량 : 2", log)
        self.assertRegex(log, r"after delete +holes +12 .* bolt segments +0 +plug segments +2\b")
        for name in ("demo.json", "demo.svg", "demo.png", "demo-dialog.png", "demo-deleted.png"):
            self.assertGreater(os.path.getsize(os.path.join(out, name)), 1000, name)
        self.assertGreater(colour_pixels(os.path.join(out, "demo.png"), SYMBOL_COLOUR), 200)
        # After the bolts are deleted only the two plug hexagons keep the colour.
        after = colour_pixels(os.path.join(out, "demo-deleted.png"), SYMBOL_COLOUR)
        self.assertGreater(after, 20)
        self.assertLess(after, colour_pixels(os.path.join(out, "demo.png"), SYMBOL_COLOUR) / 2)


if __name__ == "__main__":
    unittest.main(verbosity=2)
