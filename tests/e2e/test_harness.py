"""The simulated host itself, run for real under Wine with a stand-in module
(EchoModule.dll): what it prints, what it writes, and how it refuses bad
drawings, scripts, arguments and modules."""
import json
import os
import re
import resource
import shutil
import signal
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET

import vektest

APP = os.environ.get("VORTANE_APP", "")
BIN = os.path.join(APP, "bin")
MODULES = os.path.normpath(os.path.join(APP, os.pardir, "tests", "modules"))
ECHO = os.path.join(MODULES, "EchoModule.dll")
FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures")
PLATE = os.path.join(FIXTURES, "echo-plate.json")

ECHO_PROMPT = "에코: 구멍 선택"
SVG_NS = "{http://www.w3.org/2000/svg}"


def echo_exports():
    """The stand-in module's exports: name -> offset in the loaded image."""
    import pefile

    pe = pefile.PE(ECHO, fast_load=True)
    try:
        pe.parse_data_directories([pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_EXPORT"]])
        return {e.name.decode(): e.address for e in pe.DIRECTORY_ENTRY_EXPORT.symbols}
    finally:
        pe.close()


class Run:
    def __init__(self, proc, folder):
        self.rc = proc.returncode
        self.stdout = proc.stdout.decode("utf-8")
        self.stderr = vektest.own_stderr(proc.stderr)
        self.lines = self.stdout.split("\n")[:-1] if self.stdout else []
        self.folder = folder

    def path(self, name):
        return os.path.join(self.folder, name)

    def read(self, name):
        with open(self.path(name), encoding="utf-8") as f:
            return f.read()

    def describe(self):
        return f"rc {self.rc}\nstdout:\n{self.stdout}\nstderr:\n{self.stderr}"


class HarnessTest(unittest.TestCase):
    def setUp(self):
        for path in (os.path.join(BIN, "vekhost.exe"), os.path.join(BIN, "VekLib.dll"), ECHO):
            if not os.path.exists(path):
                self.fail(f"{path} is missing")
        self.tmp = tempfile.mkdtemp(prefix="vortane-harness-")
        self.addCleanup(shutil.rmtree, self.tmp, True)

    def vekhost(self, *args, module=ECHO, exe=None, outputs=True):
        """Runs vekhost.exe with outputs in a fresh folder of its own."""
        folder = tempfile.mkdtemp(dir=self.tmp)
        command = ["wine", exe or os.path.join(BIN, "vekhost.exe"), *args]
        if module:
            command += ["--module", module]
        if outputs:
            command += ["--out", os.path.join(folder, "out.json"), "--svg", os.path.join(folder, "out.svg"),
                        "--trace", os.path.join(folder, "trace.txt")]
        return Run(vektest.run_to_files(command, 120), folder)

    def assert_refused(self, run, starts):
        """Exit 2, nothing on stdout, one line on stderr naming the fault."""
        self.assertEqual(run.rc, 2, run.describe())
        self.assertEqual(run.stdout, "", run.describe())
        self.assertTrue(run.stderr.endswith("\n") and run.stderr.count("\n") == 1, run.describe())
        self.assertTrue(run.stderr.startswith("vekhost: " + starts), run.describe())

    def test_a_run_prints_the_host_lines_and_writes_drawing_picture_and_trace(self):
        run = self.vekhost(PLATE, "--run", "start; pick all; confirm")
        self.assertEqual(run.rc, 0, run.describe())
        self.assertEqual(run.lines, [
            "result: startup -> 0",
            "prompt: " + ECHO_PROMPT,
            "result: ready -> 0",
            "result: event 7 -> 0",
            "message: 선택 4\\n구멍 3",
            "result: event 0 -> 0",
        ])
        self.assertEqual(run.stderr, "")

        drawing = json.loads(run.read("out.json"))
        self.assertEqual([s["id"] for s in drawing["segments"]], [1, 2, 3, 105])
        new = drawing["segments"][-1]
        self.assertEqual(new["layer"], 910)
        self.assertEqual(new["attributes"], {"8888": "Echo"})
        self.assertEqual(new["created"], [0, 0])
        self.assertEqual(new["figures"], [{"id": 106, "type": 1, "x1": 0, "y1": 0, "x2": 4, "y2": 4,
                                           "color": 5, "linetype": 1, "penflag": 1}])
        self.assertEqual(drawing["holes"][1]["items"], [{"code": 451, "diameter": 8.5}, {"code": 401, "diameter": 12}])

        svg = ET.fromstring(run.read("out.svg"))
        layers = [g.get("data-layer") for g in svg.iter(SVG_NS + "g") if g.get("class") == "layer"]
        self.assertEqual(layers, ["0", "5", "910"])
        drawn = [e for e in svg.iter(SVG_NS + "line") if e.get("data-figure") == "106"]
        self.assertEqual(len(drawn), 1)
        self.assertEqual(drawn[0].get("stroke"), "#ff0000")
        self.assertIsNotNone(drawn[0].get("stroke-dasharray"))

        trace = run.read("trace.txt").splitlines()
        self.assertIn("VekCtlRegisterVekLib2(fn1, fn2, fn3, 0x1234567890abcdef) = 1", trace)
        self.assertIn("VekSgmCreateSegment(0, 0) = 105", trace)
        self.assertIn("VekFigCreateFigure(105, {1 0 0 4 4}) = 106", trace)
        self.assertIn(f'VekMsgPutMessage("{ECHO_PROMPT}") = 0', trace)
        self.assertEqual(trace.count("> execute(0)"), 1)

    def test_the_module_beside_the_harness_is_the_default(self):
        bin_dir = os.path.join(self.tmp, "한글 폴더", "bin")
        os.makedirs(bin_dir)
        for name in ("vekhost.exe", "VekLib.dll"):
            shutil.copy2(os.path.join(BIN, name), bin_dir)
        shutil.copy2(ECHO, os.path.join(bin_dir, "Vortane.dll"))
        drawing = os.path.join(bin_dir, "도면 1.json")
        shutil.copy2(PLATE, drawing)
        run = self.vekhost(drawing, "--run", "start", module=None, exe=os.path.join(bin_dir, "vekhost.exe"))
        self.assertEqual(run.rc, 0, run.describe())
        self.assertEqual(run.lines, ["result: startup -> 0", "prompt: " + ECHO_PROMPT, "result: ready -> 0"])

    def test_korean_paths_work_for_the_drawing_the_script_and_the_outputs(self):
        folder = os.path.join(self.tmp, "출력 폴더")
        os.makedirs(folder)
        script = os.path.join(folder, "스크립트.txt")
        shutil.copy2(os.path.join(FIXTURES, "echo-run.script"), script)
        drawing = os.path.join(folder, "도면.json")
        shutil.copy2(PLATE, drawing)
        out = os.path.join(folder, "결과.json")
        run = self.vekhost(drawing, "--run", "@" + script, "--out", out, outputs=False)
        self.assertEqual(run.rc, 0, run.describe())
        self.assertIn("message: 선택 4\\n구멍 3", run.lines)
        with open(out, encoding="utf-8") as f:
            self.assertEqual(len(json.load(f)["segments"]), 4)

    def test_a_replaced_ready_function_runs_on_confirm_and_filters_the_pick(self):
        # With nothing picked the module switches to its circle-only mode.
        run = self.vekhost(PLATE, "--run", "start; confirm; pick all; event 0")
        self.assertEqual(run.rc, 0, run.describe())
        self.assertEqual(run.lines, [
            "result: startup -> 0",
            "prompt: " + ECHO_PROMPT,
            "result: ready -> 0",
            "result: event 7 -> 2",
            "cursor: Alt",
            "prompt: 에코: 원 선택",
            "result: ready -> 0",
            "message: 선택 2\\n구멍 2",
            "result: event 0 -> 0",
        ])
        trace = run.read("trace.txt")
        self.assertIn("# pick all: 2 of 4 picked", trace)
        self.assertEqual(trace.count("> compare("), 4)

    def test_picks_by_segment_and_box(self):
        for script, message in [("start; pick segment 2; event 0", "선택 2\\n구멍 2"),
                                ("start; pick box 14 14 26 26; event 0", "선택 1\\n구멍 1"),
                                ("start; pick box -1 -1 81 1; pick box -1 -1 81 1; event 0", "선택 2\\n구멍 0")]:
            with self.subTest(script=script):
                run = self.vekhost(PLATE, "--run", script)
                self.assertEqual(run.rc, 0, run.describe())
                self.assertIn("message: " + message, run.lines)

    def test_the_registration_result_decides_what_startup_returns(self):
        for registered, startup in [("1", "0"), ("0", "-1"), ("-5", "-1")]:
            with self.subTest(registered=registered):
                run = self.vekhost(PLATE, "--register-result", registered)
                self.assertEqual(run.rc, 0, run.describe())
                self.assertEqual(run.lines, ["result: startup -> " + startup])

    def test_bad_drawing_files_are_named_with_line_and_field(self):
        cases = [
            ("bad-type.json", ":3: segments[0].figures[0].type: expected an integer"),
            ("duplicate-id.json", ":3: segments[1].id: another segment has the id 1"),
            ("missing-segment.json", ":3: holes[0].segments[1]: no segment has the id 2"),
            ("bad-fault.json", ':2: holes[0].fault: expected null, "read" or "segments"'),
            ("unknown-field.json", ":2: segments[0].colour: not a field of a segment"),
            ("cut-short.json", ":3: segments: expected ',' or ']' after an item, found the end of the file"),
            ("echo-run.script", ":1: expected a value, found 's'"),
        ]
        for name, error in cases:
            with self.subTest(name=name):
                path = os.path.join(FIXTURES, name)
                run = self.vekhost(path, "--run", "start")
                self.assert_refused(run, path + error)
                self.assertFalse(os.path.exists(run.path("out.json")))
        run = self.vekhost(os.path.join(self.tmp, "none.json"))
        self.assert_refused(run, os.path.join(self.tmp, "none.json") + ": cannot read the drawing file")

    def test_damaged_drawings_are_refused_and_never_crash(self):
        with open(PLATE, "rb") as f:
            good = f.read()
        damaged = [b"", b"\x00\xff\xfe garbage", b"[" * 5000 + b"]" * 5000, good[: len(good) // 2],
                   good.replace(b"4.25", b"4..25"), good.replace(b'"r": 5', b'"r": 1e999'),
                   good.replace(b"\"layer\": 0", b"\"layer\": 0.5", 1), b'{"segments": [{"id": 1, "attributes": {"8888": "\xc3"}}]}']
        for i, data in enumerate(damaged):
            with self.subTest(case=i):
                path = os.path.join(self.tmp, f"damaged-{i}.json")
                with open(path, "wb") as f:
                    f.write(data)
                run = self.vekhost(path, "--run", "start; pick all; confirm")
                self.assert_refused(run, path + ":")

    def test_bad_scripts_are_refused_before_the_module_starts(self):
        cases = [
            ("start; jump", 'script command "jump": unknown command'),
            ("pick box 1 2", 'script command "pick box 1 2": expected pick box X1 Y1 X2 Y2'),
            ("event x", 'script command "event x": expected event N with an integer N'),
            ("start now", 'script command "start now": takes no arguments'),
        ]
        for script, error in cases:
            with self.subTest(script=script):
                run = self.vekhost(PLATE, "--run", script)
                self.assert_refused(run, "--run: " + error)
        run = self.vekhost(PLATE, "--run", "@" + os.path.join(self.tmp, "none.script"))
        self.assert_refused(run, os.path.join(self.tmp, "none.script") + ": cannot read the script file")
        # What a command line cannot hold, from files: the whole message comes out, and a short one.
        files = [
            (b"start; pick\x00 all", 'script command "pick\\x00 all": holds the control character NUL (0x00)'),
            (b"start\x1b[2J", 'script command "start\\x1B[2J": holds the control character ESC (0x1B)'),
            (b"start; " + b"j" * (1 << 20), 'script command "' + "j" * 64 + '... (1048576 bytes)": unknown command'),
        ]
        for i, (content, error) in enumerate(files):
            with self.subTest(error=error[:40]):
                path = os.path.join(self.tmp, f"bad-{i}.script")
                with open(path, "wb") as f:
                    f.write(content)
                run = self.vekhost(PLATE, "--run", "@" + path)
                self.assert_refused(run, "--run: " + error)
                self.assertLess(len(run.stderr), 400)

    def test_commands_that_cannot_run_stop_the_script_with_exit_two(self):
        for script, error in [("event 0", 'script command "event 0": no execute function is installed'),
                              ("start; pick segment 99", 'script command "pick segment 99": no segment has the id 99')]:
            with self.subTest(script=script):
                run = self.vekhost(PLATE, "--run", script)
                self.assertEqual(run.rc, 2, run.describe())
                self.assertEqual(run.stderr, "vekhost: --run: " + error + "\n")
                self.assertTrue(os.path.exists(run.path("out.json")), "the outputs are still written")

    def test_bad_arguments_are_refused(self):
        cases = [
            ([], "no drawing file given"),
            ([PLATE, "--colour", "1"], "unknown option --colour"),
            ([PLATE, "--register-result", "x"], '--register-result: "x" is not an integer'),
            ([PLATE, "--run"], "--run needs a value"),
            ([PLATE, PLATE], "one drawing file only"),
        ]
        for args, error in cases:
            with self.subTest(args=args):
                run = self.vekhost(*args, module=None, outputs=False)
                self.assert_refused(run, error)

    def test_an_output_that_cannot_be_written_whole_is_exit_two_and_leaves_the_old_file(self):
        def small_disk():
            # As on a full disk: the write stops part way, it does not kill the process.
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (64, 64))

        for option, name, what in (("--out", "out.json", "the drawing"), ("--svg", "out.svg", "the picture"),
                                   ("--trace", "trace.txt", "the trace")):
            with self.subTest(option=option):
                folder = tempfile.mkdtemp(dir=self.tmp)
                path = os.path.join(folder, name)
                with open(path, "w", encoding="utf-8") as f:
                    f.write("the old file")
                command = ["wine", os.path.join(BIN, "vekhost.exe"), PLATE, "--run", "start; pick all; confirm",
                           "--module", ECHO, option, path]
                proc = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120,
                                      preexec_fn=small_disk)
                run = Run(proc, folder)
                self.assertEqual(run.rc, 2, run.describe())
                self.assertTrue(run.stderr.startswith(f"vekhost: {path}: cannot write {what}: "), run.describe())
                self.assertEqual(run.stderr.count("\n"), 1, run.describe())
                self.assertEqual(run.read(name), "the old file")
                self.assertEqual(os.listdir(folder), [name], "no half file is left beside it")

    def test_a_module_that_cannot_be_loaded_is_refused(self):
        missing = os.path.join(self.tmp, "none.dll")
        run = self.vekhost(PLATE, "--run", "start", module=missing)
        self.assert_refused(run, "cannot load the module " + missing)
        # A DLL without the entry point: the host library itself.
        vek_lib = os.path.join(BIN, "VekLib.dll")
        run = self.vekhost(PLATE, "--run", "start", module=vek_lib)
        self.assert_refused(run, vek_lib + " has no Startup export")
        # And nothing at all beside the harness.
        bin_dir = os.path.join(self.tmp, "bare")
        os.makedirs(bin_dir)
        for name in ("vekhost.exe", "VekLib.dll"):
            shutil.copy2(os.path.join(BIN, name), bin_dir)
        run = self.vekhost(PLATE, module=None, exe=os.path.join(bin_dir, "vekhost.exe"))
        self.assert_refused(run, "cannot load the module ")
        self.assertIn("Vortane.dll", run.stderr)
        os.remove(os.path.join(bin_dir, "VekLib.dll"))
        run = self.vekhost(PLATE, module=None, exe=os.path.join(bin_dir, "vekhost.exe"))
        self.assert_refused(run, "cannot load ")
        self.assertIn("VekLib.dll", run.stderr)

    def test_a_crash_is_located_by_code_module_offset_thread_and_callback(self):
        exports = echo_exports()
        main = "the main thread, in execute({event})"
        other = (r"thread 0x[0-9a-f]+ \(started at EchoModule\.dll\+0x{start:x}\), not the main thread;"
                 r" the main thread is in execute\({event}\)")
        cases = [  # event, what, code, function faulting, thread
            (13, "access violation writing 0x0", "c0000005", "EchoFault", None),
            (15, "breakpoint", "80000003", "EchoBreak", None),
            (16, "access violation writing 0x0", "c0000005", "EchoFault", "EchoFaultThread"),
            (17, "breakpoint", "80000003", "EchoBreak", "EchoBreakThread"),
        ]
        for event, what, code, function, thread in cases:
            with self.subTest(event=event):
                run = self.vekhost(PLATE, "--run", f"start; event {event}; event 0")
                self.assertEqual(run.rc, 4, run.describe())
                self.assertNotIn("result: event 0 -> 0", run.lines)
                report = run.lines[-1][len("error: "):]
                self.assertEqual(run.lines[-1], "error: " + report)
                self.assertEqual(run.stderr, "vekhost: " + report + "\n")
                trace = run.read("trace.txt").splitlines()
                self.assertEqual(trace[-2:], [f"> execute({event})", "# " + report])
                at = re.fullmatch(rf"crash: {what} \(0x{code}\) at EchoModule\.dll\+0x([0-9a-f]+) on (.*)", report)
                self.assertIsNotNone(at, report)
                # The instruction lies inside the exported function that faults.
                offset = int(at.group(1), 16)
                self.assertTrue(exports[function] <= offset < exports[function] + 32, (report, hex(exports[function])))
                if thread is None:
                    self.assertEqual(at.group(2), main.format(event=event))
                else:
                    self.assertRegex(at.group(2), "^" + other.format(start=exports[thread], event=event) + "$")

    def test_an_exception_out_of_the_module_is_reported_and_exits_four(self):
        run = self.vekhost(PLATE, "--run", "start; event 14; event 0")
        self.assertEqual(run.rc, 4, run.describe())
        self.assertEqual(run.lines[-1], "error: exception in execute(14)")
        self.assertEqual(run.stderr, "vekhost: the module failed: exception in execute(14)\n")
        self.assertTrue(os.path.exists(run.path("out.json")))

    def test_hole_record_misuse_exits_three(self):
        cases = [
            ("event 21", "error: the hole record of hole 1 was never freed"),
            ("event 22", "error: the hole record of hole 1 was freed twice"),
            ("event 23", "error: a hole record that VekHolGetHoleData never filled was freed"),
        ]
        for command, error in cases:
            with self.subTest(command=command):
                run = self.vekhost(PLATE, "--run", "start; " + command)
                self.assertEqual(run.rc, 3, run.describe())
                self.assertEqual(run.lines[-1], error)
                self.assertEqual(run.stderr, "vekhost: 1 misuse(s) of host records or lists\n")
                self.assertIn("# " + error, run.read("trace.txt").splitlines())

    def test_an_unhandled_event_is_just_a_result(self):
        run = self.vekhost(PLATE, "--run", "start; event 5")
        self.assertEqual(run.rc, 0, run.describe())
        self.assertEqual(run.lines[-1], "result: event 5 -> 3")


if __name__ == "__main__":
    unittest.main(verbosity=2)
