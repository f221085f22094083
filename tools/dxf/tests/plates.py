"""DXF plates written with ezdxf for the converter's tests and the README's try.

    /usr/bin/python3 tools/dxf/tests/plates.py OUT.dxf     (the mould plate)
"""
import math
import sys

import ezdxf

# Codes for the mould plate with the shipped settings (bolts 401-450, plugs 451-499).
# The through holes take the bolt codes; counterbores, pins and ejector holes get 0 (no symbol).
MOULD_PLATE_CODES = ["--code", "6.5-6.7=404", "--code", "8.9-9.1=405", "--code", "9.7-9.8=451",
                     "--code", "13.1-13.2=452", "--default-code", "0"]


def mould_plate(path):
    """A 250 x 160 mould plate as a CAD user draws one: an outline with rounded corners,
    counterbored M6 and M8 bolt holes (some as blocks, rotated and mirrored, one as
    an array), tapped holes drawn as arcs, plug holes as bulge polylines, a pocket,
    guide-pin holes, centre lines, a title text and a dimension."""
    doc = ezdxf.new("R2010", setup=True)
    doc.header["$INSUNITS"] = 4
    doc.header["$MEASUREMENT"] = 1
    for name, color, lt in (("OUTLINE", 7, "CONTINUOUS"), ("CB-M6", 3, "CONTINUOUS"), ("CB-M8", 3, "CONTINUOUS"),
                            ("PLUG", 4, "CONTINUOUS"), ("POCKET", 5, "CONTINUOUS"), ("CENTER", 1, "CENTER"),
                            ("PIN", 6, "CONTINUOUS"), ("TEXT", 2, "CONTINUOUS")):
        doc.layers.add(name, color=color, linetype=lt)
    msp = doc.modelspace()
    w, h, r = 250.0, 160.0, 8.0
    b = math.tan(math.pi / 8)
    msp.add_lwpolyline([(r, 0, 0), (w - r, 0, b), (w, r, 0), (w, h - r, b), (w - r, h, 0), (r, h, b), (0, h - r, 0),
                        (0, r, b)], format="xyb", close=True, dxfattribs={"layer": "OUTLINE"})
    # Pocket with rounded corners, made of lines and arcs.
    x0, y0, x1, y1, pr = 70.0, 45.0, 180.0, 115.0, 6.0
    for a, bb in (((x0 + pr, y0), (x1 - pr, y0)), ((x1, y0 + pr), (x1, y1 - pr)), ((x1 - pr, y1), (x0 + pr, y1)),
                  ((x0, y1 - pr), (x0, y0 + pr))):
        msp.add_line(a, bb, dxfattribs={"layer": "POCKET"})
    for c, a0 in (((x1 - pr, y0 + pr), 270), ((x1 - pr, y1 - pr), 0), ((x0 + pr, y1 - pr), 90),
                  ((x0 + pr, y0 + pr), 180)):
        msp.add_arc(c, pr, a0, a0 + 90, dxfattribs={"layer": "POCKET"})
    # Counterbored M8 holes in the corners: a block, inserted four times, two of them mirrored.
    cb8 = doc.blocks.new("CB_M8")
    cb8.add_circle((0, 0), 4.5, dxfattribs={"layer": "CB-M8"})
    cb8.add_circle((0, 0), 7.0, dxfattribs={"layer": "CB-M8"})
    cb8.add_line((-9, 0), (9, 0), dxfattribs={"layer": "CENTER"})
    cb8.add_line((0, -9), (0, 9), dxfattribs={"layer": "CENTER"})
    for x, y, sx, rot in ((15, 15, 1, 0), (w - 15, 15, -1, 0), (w - 15, h - 15, -1, 90), (15, h - 15, 1, 90)):
        msp.add_blockref("CB_M8", (x, y), dxfattribs={"xscale": sx, "rotation": rot})
    # M6 counterbores along the long sides: a row as an array of a nested block.
    cb6 = doc.blocks.new("CB_M6")
    cb6.add_circle((0, 0), 3.3, dxfattribs={"layer": "CB-M6"})
    cb6.add_circle((0, 0), 5.5, dxfattribs={"layer": "CB-M6"})
    row = doc.blocks.new("ROW_M6")
    row.add_blockref("CB_M6", (0, 0))
    row.add_blockref("CB_M6", (40, 0))
    ins = msp.add_blockref("ROW_M6", (65, 20))
    ins.grid(size=(2, 2), spacing=(120, 80))  # the array: 2 rows 120 apart, 2 columns 80 apart
    # Tapped holes M8 (drill 6.8) drawn as two half arcs, a tap thread as a three-quarter arc.
    for x in (40.0, 210.0):
        msp.add_arc((x, 80), 4.5, 0, 180, dxfattribs={"layer": "CB-M8"})
        msp.add_arc((x, 80), 4.5, 180, 360, dxfattribs={"layer": "CB-M8"})
    # Screw plug holes as closed bulge polylines (two half circles), 9.728 and 13.157 across.
    for x, d in ((100.0, 9.728), (150.0, 13.157)):
        rr = d / 2
        msp.add_lwpolyline([(x - rr, 128, 1), (x + rr, 128, 1)], format="xyb", close=True,
                           dxfattribs={"layer": "PLUG"})
    # Guide pins 16, and ejector holes 10 as full circular ellipses.
    for x, y in ((30, 50), (220, 110)):
        msp.add_circle((x, y), 8.0, dxfattribs={"layer": "PIN"})
    for x, y in ((125, 30), (125, 130)):
        msp.add_ellipse((x, y), major_axis=(5.0, 0), ratio=1.0, dxfattribs={"layer": "PIN"})
    msp.add_line((0, h / 2), (w, h / 2), dxfattribs={"layer": "CENTER"})
    msp.add_line((w / 2, 0), (w / 2, h), dxfattribs={"layer": "CENTER"})
    msp.add_text("PLATE B  250x160", dxfattribs={"layer": "TEXT", "height": 5, "insert": (90, 5)})
    msp.add_linear_dim(base=(0, h + 10), p1=(0, h), p2=(w, h), dxfattribs={"layer": "TEXT"}).render()
    doc.saveas(path)
    return path


if __name__ == "__main__":
    mould_plate(sys.argv[1])
