"""The demo pipeline on the small plate: counts, and pictures that show the symbols."""
import json
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import vektest

SYMBOL_COLOUR = (0, 192, 255)  # the default colour of both symbols
BACKGROUND = (0x15, 0x18, 0x1D)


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


class RgbPicture:
    """Any picture ImageMagick reads, as 8-bit RGB pixels."""

    def __init__(self, path):
        size = subprocess.run(["identify", "-format", "%w %h", path], stdout=subprocess.PIPE, check=True).stdout
        self.width, self.height = map(int, size.split())
        self.raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], stdout=subprocess.PIPE, check=True).stdout

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.raw[i:i + 3])


def to_pixels(svg_text):
    """The map from drawing coordinates to the picture's pixels that the SVG's drawing group applies."""
    m = re.search(r'<g id="drawing" transform="matrix\(([^ ]+) 0 0 ([^ ]+) ([^ ]+) ([^ )]+)\)"', svg_text)
    sx, sy, ox, oy = map(float, m.groups())
    return lambda x, y: (round(sx * x + ox - 0.5), round(sy * y + oy - 0.5))


def removed_line_points(before, after):
    """Points a quarter, a half and three quarters along each line of the segments the delete run removed."""
    kept = {s["id"] for s in after["segments"]}
    points = []
    for segment in before["segments"]:
        if segment["id"] in kept:
            continue
        for f in segment["figures"]:
            if f["type"] == 1:
                points += [(f["x1"] + (f["x2"] - f["x1"]) * t, f["y1"] + (f["y2"] - f["y1"]) * t) for t in (0.25, 0.5, 0.75)]
    return points


class DemoTest(unittest.TestCase):
    def assert_pictures_show_what_the_svg_shows(self, out):
        """The removed symbols are faint in the picture, in the ghost's own hue, and the legend's swatches differ."""
        with open(os.path.join(out, "demo-deleted.svg"), encoding="utf-8") as f:
            svg = f.read()
        png = RgbPicture(os.path.join(out, "demo-deleted.png"))
        to_pixel = to_pixels(svg)
        with open(os.path.join(out, "demo.json"), encoding="utf-8") as f:
            before = json.load(f)
        with open(os.path.join(out, "demo-deleted.json"), encoding="utf-8") as f:
            after = json.load(f)
        points = removed_line_points(before, after)
        self.assertGreater(len(points), 30)
        samples = sorted((png.pixel(*to_pixel(x, y)) for x, y in points), key=sum)
        red, green, blue = samples[len(samples) // 2]
        # The ghost's amber at its stroke-opacity of 0.22 over the background is about (72, 55, 40); at full
        # strength, as a renderer that drops the opacity draws it, it would be (255, 166, 77).
        self.assertTrue(50 <= red <= 110 and blue < red - 15, samples[len(samples) // 2])

        swatches = [float(y) for y in re.findall(r'<line x1="14" y1="([^"]+)" x2="34"', svg)]
        self.assertGreaterEqual(len(swatches), 3)
        colours = [png.pixel(24, int(y)) for y in swatches]
        for i, a in enumerate(colours):
            for b in colours[i + 1:]:
                self.assertGreater(sum((p - q) ** 2 for p, q in zip(a, b)) ** 0.5, 50, colours)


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
        self.assert_pictures_show_what_the_svg_shows(out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
