#!/usr/bin/python3
"""The real module under Wine calls the host exactly as the checked-in traces
of tests/golden say, call by call with every argument; the native test
plugin_harness_runs_test.cpp compares the same traces. A change in the
module's calls fails with the first differing call. To regenerate the
traces after an intended change: make golden (tests/golden/README.md)."""
import os
import shutil
import unittest

import vektest

GOLDEN = os.path.join(vektest.SOURCE, "tests", "golden")

# trace, drawing, script, registry changes from the defaults, dialog automation
RUNS = [
    ("create-head-on.trace", "drawing.json", "start; pick all; confirm", {}, "ok"),
    ("create-head-off.trace", "drawing.json", "start; pick all; confirm", {"mIsCheckHead": "0"}, "ok"),
    ("delete-all.trace", "drawn.json", "start; pick all; confirm; pick all; event 0", {}, "click 12002"),
]


def first_difference(expected, actual):
    """None when equal, else the first differing call with the one before it."""
    at = 0
    while at < min(len(expected), len(actual)) and expected[at] == actual[at]:
        at += 1
    if at == len(expected) == len(actual):
        return None
    end = "(end of the trace)"
    lines = [f"call {at + 1} differs"]
    if at > 0:
        lines.append(f"  after:    {expected[at - 1]}")
    lines.append(f"  expected: {expected[at] if at < len(expected) else end}")
    lines.append(f"  actual:   {actual[at] if at < len(actual) else end}")
    return "\n".join(lines)


@unittest.skipUnless(vektest.module_has_main_dialog(), "the delete run is chosen in the main dialog")
class GoldenTraceTest(vektest.WineTestCase):
    def test_each_run_calls_the_host_exactly_as_the_checked_in_trace(self):
        install = vektest.Install(self.tmp, master=False)
        os.makedirs(install.vek_ap, exist_ok=True)
        for name in ("Vortane1.txt", "Vortane2.txt"):
            shutil.copy2(os.path.join(GOLDEN, name), install.vek_ap)
        for trace, drawing, script, settings, ui in RUNS:
            with self.subTest(trace=trace):
                vektest.reg_delete_settings()
                for name, value in settings.items():
                    vektest.reg_set(name, value)
                run = install.run(os.path.join(GOLDEN, drawing), script, ui=ui)
                self.assertEqual(run.rc, 0, run.stdout + run.stderr)
                with open(os.path.join(GOLDEN, trace), encoding="utf-8") as f:
                    expected = f.read().splitlines()
                difference = first_difference(expected, run.trace)
                if difference:
                    self.fail(f"{trace}: {difference}")


if __name__ == "__main__":
    unittest.main(verbosity=2)
