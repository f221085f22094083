#!/usr/bin/python3
"""The host under Wine is as strict as the host contract: each call of the
stand-in module (EchoModule.dll) outside it is reported as one line naming
the call and what the contract says, with exit code 3; the real module on
every sample drawing, through the create pass and the three delete modes,
breaks none."""
import glob
import json
import os
import shutil
import tempfile
import unittest

import vektest

APP = os.environ.get("VORTANE_APP", "")
BIN = os.path.join(APP, "bin")
ECHO = os.path.normpath(os.path.join(APP, os.pardir, "tests", "modules", "EchoModule.dll"))
PLATE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "echo-plate.json")
SAMPLES = sorted(glob.glob(os.path.join(vektest.SOURCE, "samples", "*.json")))
DELETE_BUTTONS = {"all": 12002, "bolt": 12001, "screw": 12008}

# Event of the stand-in module -> the one line the host reports.
VIOLATIONS = [
    (30, "VekEvtSetEventMask: mask 16; the contract says 32"),
    (31, "VekEvtSetObject: pick object value 4 is 1; the contract says 16, 65538, 0, 0 (value 4: 0)"),
    (32, 'VekCtlSetExecuteFunc: text "x"; the contract says an empty text'),
    (33, "VekIddOpenSelIdData: argument 0; the contract says 1"),
    (34, "VekHolGetHoleSegmentId: capacity 19; the contract says 20"),
    (35, "VekFigGetFigure2: capacity 99; the contract says 100"),
    (36, "VekSgmCreateSegment: arguments 0, 1; the contract says 0, 0"),
    (37, "VekFigSetLineType2: pen record field at 20 is 0; the contract says 1"),
    (38, "VekDlgMessageBox: selection list 1 is still open; the contract says the list is closed before the "
         "summary box"),
    (39, "VekSgmCreateSegment: called after the message box; the contract says nothing is drawn after the summary"),
    (40, "VekSgmGetAttribute: segment 105 does not exist; the contract says a segment of the drawing (none is "
         "asked about once deleted)"),
    (41, "VekSgmDeleteSegment: segment 105 does not exist; the contract says a segment of the drawing, deleted once"),
    (42, "execute(42): returned 2 without VekCtlSetReadyFunc; the contract says 2 only right after a ready "
         "function was installed"),
    (43, "VekHolGetHoleId: element {1, 101} is no selection entry handed out; the contract says a selection "
         "entry's two numbers swapped, {second number, segment number}"),
    (44, "VekFigCreateFigure: segment 1 is none the module created; the contract says the id VekSgmCreateSegment "
         "returned"),
]


def vekhost(*args, module=None):
    command = ["wine", os.path.join(BIN, "vekhost.exe"), *args]
    if module:
        command += ["--module", module]
    proc = vektest.run_to_files(command, 120)
    return proc.returncode, proc.stdout.decode("utf-8", "replace"), vektest.own_stderr(proc.stderr)


class StandInViolationsTest(unittest.TestCase):
    def test_each_call_outside_the_contract_is_one_line_and_exit_three(self):
        for event, line in VIOLATIONS:
            with self.subTest(event=event):
                # The selection entry event 43 hands over unswapped comes from a pick.
                pick = "pick all; " if event == 43 else ""
                rc, out, err = vekhost(PLATE, "--run", f"start; {pick}event {event}", module=ECHO)
                reported = [l for l in out.splitlines() if l.startswith("contract: ")]
                self.assertEqual(reported, ["contract: " + line], out)
                self.assertEqual(rc, 3, out + err)
                self.assertEqual(err, f"vekhost: 1 call(s) outside the host contract, first: contract: {line}\n")

    def test_the_stand_ins_own_run_is_inside_the_contract(self):
        rc, out, err = vekhost(PLATE, "--run", "start; pick all; confirm", module=ECHO)
        self.assertEqual(rc, 0, out + err)
        self.assertNotIn("contract:", out)


@unittest.skipUnless(vektest.module_has_main_dialog(), "the delete modes are chosen in the main dialog")
class RealModuleTest(vektest.WineTestCase):
    def test_every_sample_drawing_through_create_and_each_delete_mode_breaks_no_contract(self):
        install = vektest.Install(self.tmp)
        for sample in SAMPLES:
            name = os.path.basename(sample)
            with self.subTest(drawing=name, run="create"):
                drawn = install.run(sample, "start; pick all; confirm", ui="ok")
                self.assertEqual(drawn.rc, 0, drawn.stdout + drawn.stderr)
                self.assertEqual([l for l in drawn.lines if l.startswith("contract:")], [])
                created = [s for s in drawn.drawing["segments"] if "created" in s]
                self.assertTrue(created, "the module drew nothing")
                for segment in created:
                    self.assertEqual(segment["created"], [0, 0])
                    for figure in segment["figures"]:
                        self.assertEqual(figure["penflag"], 1)
            path = os.path.join(self.tmp, name + ".drawn.json")
            with open(path, "w", encoding="utf-8") as f:
                json.dump(drawn.drawing, f)
            for mode, button in DELETE_BUTTONS.items():
                with self.subTest(drawing=name, run="delete " + mode):
                    run = install.run(path, "start; pick all; confirm; pick all; event 0", ui=f"click {button}")
                    self.assertEqual(run.rc, 0, run.stdout + run.stderr)
                    self.assertEqual([l for l in run.lines if l.startswith("contract:")], [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
