"""Arcs, bulges and circles as lines."""
import math
from typing import List, Optional, Tuple

# Lines per full turn at most: a curve of any radius stays a few kilobytes.
MAX_LINES_PER_TURN = 64
CURVE_TOLERANCE = 0.01  # mm between a curve and its lines


def arc_data(cx: float, cy: float, r: float, a0: float, a1: float) -> Tuple[float, float, float, float, float]:
    """An arc from a0 to a1 degrees, counter-clockwise: a0 in [0, 360), a1 above it by at most a turn."""
    a0, sweep = a0 % 360.0, (a1 - a0) % 360.0
    return (cx, cy, r, a0, a0 + (sweep if sweep > 1e-12 else 360.0))


def bulge_arc(p, q, b: float) -> Tuple[float, float, float, float, float]:
    """Centre, radius, start angle (radians) and signed sweep of a bulge segment."""
    dx, dy = q[0] - p[0], q[1] - p[1]
    h = (1.0 - b * b) / (4.0 * b)  # the centre's distance from the chord's middle, in chords
    cx, cy = (p[0] + q[0]) / 2.0 - dy * h, (p[1] + q[1]) / 2.0 + dx * h
    return cx, cy, math.hypot(p[0] - cx, p[1] - cy), math.atan2(p[1] - cy, p[0] - cx), 4.0 * math.atan(b)


def bulge_circle(vertices, closed: bool, tol: float) -> Optional[Tuple[float, float, float]]:
    """The circle a closed polyline of bulge arcs draws, or None."""
    if not closed or len(vertices) < 2:
        return None
    ends = [(p, b, vertices[(i + 1) % len(vertices)][0]) for i, (p, b) in enumerate(vertices)]
    if any(b == 0 or p == q for p, b, q in ends):
        return None
    arcs = [bulge_arc(p, q, b) for p, b, q in ends]
    cx, cy, r = arcs[0][:3]
    if any(math.hypot(ax - cx, ay - cy) > tol or abs(ar - r) > tol or (sweep > 0) != (arcs[0][4] > 0)
           for ax, ay, ar, _, sweep in arcs) or abs(abs(sum(a[4] for a in arcs)) - math.tau) > 1e-9 * math.tau:
        return None
    return (cx, cy, r)


def segments_for(size: float, sweep: float) -> int:
    """Lines for a curve of radius size mm over sweep radians: within CURVE_TOLERANCE, at most the cap."""
    sweep = abs(sweep)
    step = 2.0 * math.acos(max(-1.0, 1.0 - CURVE_TOLERANCE / size)) if size > CURVE_TOLERANCE else math.pi
    n = math.ceil(sweep / step) if step > 0 else 1
    return max(1, min(n, math.ceil(sweep / math.tau * MAX_LINES_PER_TURN)))


def arc_points(cx: float, cy: float, r: float, a0: float, sweep: float, size: float) -> List[Tuple[float, float]]:
    """Points along an arc (radians), as many as a radius of size mm needs."""
    n = segments_for(size, sweep)
    return [(cx + r * math.cos(a0 + sweep * k / n), cy + r * math.sin(a0 + sweep * k / n)) for k in range(n + 1)]


def covers_full_turn(arcs) -> bool:
    """Whether arcs (cx, cy, r, a0, a1) of one circle together go all round."""
    spans = sorted(((a[3] % 360.0), (a[3] % 360.0) + (a[4] - a[3])) for a in arcs)
    reach = start = spans[0][0]
    for s0, s1 in spans:
        if s0 > reach + 1e-6:
            return False
        reach = max(reach, s1)
    return reach >= start + 360.0 - 1e-6
