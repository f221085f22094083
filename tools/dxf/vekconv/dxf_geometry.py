"""Arcs, bulges and circles as lines, and a grid to find points near each other."""
import itertools
import math


# Lines per full turn at most: a curve of any radius stays a few kilobytes.
MAX_LINES_PER_TURN = 64
CURVE_TOLERANCE = 0.01  # mm between a curve and its lines


def _arc_data(cx, cy, r, a0, a1):
    a0 %= 360.0
    sweep = (a1 - a0) % 360.0
    if sweep <= 1e-12:
        sweep = 360.0
    return (cx, cy, r, a0, a0 + sweep)


def _bulge_arc(p, q, b):
    """Centre, radius, start angle (radians) and signed sweep of a bulge segment."""
    dx, dy = q[0] - p[0], q[1] - p[1]
    c = math.hypot(dx, dy)
    theta = 4.0 * math.atan(b)
    h = (c / 2.0) * (1.0 - b * b) / (2.0 * b)
    ux, uy = dx / c, dy / c
    cx = (p[0] + q[0]) / 2.0 - uy * h
    cy = (p[1] + q[1]) / 2.0 + ux * h
    r = math.hypot(p[0] - cx, p[1] - cy)
    return cx, cy, r, math.atan2(p[1] - cy, p[0] - cx), theta


def _bulge_circle(vertices, closed, tol):
    if not closed or len(vertices) < 2:
        return None
    arcs = []
    for i, (p, b) in enumerate(vertices):
        q = vertices[(i + 1) % len(vertices)][0]
        if b == 0 or p == q:
            return None
        arcs.append(_bulge_arc(p, q, b))
    cx, cy, r = arcs[0][:3]
    total = 0.0
    for ax, ay, ar, _, sweep in arcs:
        if math.hypot(ax - cx, ay - cy) > tol or abs(ar - r) > tol or (sweep > 0) != (arcs[0][4] > 0):
            return None
        total += sweep
    if abs(abs(total) - math.tau) > 1e-9 * math.tau:
        return None
    return (cx, cy, r)


def _segments_for(r, sweep):
    sweep = abs(sweep)
    step = 2.0 * math.acos(max(-1.0, 1.0 - CURVE_TOLERANCE / r)) if r > CURVE_TOLERANCE else math.pi
    n = math.ceil(sweep / step) if step > 0 else 1
    return max(1, min(n, math.ceil(sweep / math.tau * MAX_LINES_PER_TURN)))


def _arc_points(cx, cy, r, a0, sweep):
    n = _segments_for(r, sweep)
    return [(cx + r * math.cos(a0 + sweep * k / n), cy + r * math.sin(a0 + sweep * k / n)) for k in range(n + 1)]


class _Grid:
    """Points (centres, or centres and radii) within a tolerance of each other, in constant time per point."""

    def __init__(self, cell):
        self.cell = cell
        self.cells = {}

    def _key(self, p):
        return tuple(math.floor(c / self.cell) for c in p)

    def near(self, *p):
        key = self._key(p)
        for offset in itertools.product((-1, 0, 1), repeat=len(key)):
            yield from self.cells.get(tuple(k + o for k, o in zip(key, offset)), ())

    def add(self, item, *p):
        self.cells.setdefault(self._key(p), []).append(item)


def _covers_full_turn(arcs):
    spans = sorted(((a[3] % 360.0), (a[3] % 360.0) + (a[4] - a[3])) for a in arcs)
    reach = spans[0][0]
    start = reach
    for s0, s1 in spans:
        if s0 > reach + 1e-6:
            return False
        reach = max(reach, s1)
    return reach >= start + 360.0 - 1e-6
