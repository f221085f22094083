"""Shared pieces of the vekdxf tests: the tool's entry point run in this process, the native host,
DXF compared entity by entity with ezdxf."""
import contextlib
import io
import json
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ.get("VORTANE_SOURCE") or os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
VEKDXF = os.environ.get("VEKDXF") or os.path.join(SOURCE, "tools", "dxf", "vekdxf")
HOST = os.environ.get("VEKHOST_NATIVE", "")
sys.path.insert(0, os.path.dirname(os.path.realpath(VEKDXF)))

from vekconv import cli  # noqa: E402

# Host colour -> (nearest ACI, display colour), host line type -> DXF name.
HOST_COLORS = {
    0: (7, (255, 255, 255)), 1: (140, (0, 192, 255)), 2: (100, (60, 255, 80)), 3: (231, (255, 64, 192)),
    4: (52, (224, 224, 0)), 5: (1, (255, 0, 0)), 6: (11, (255, 128, 128)), 7: (150, (0, 128, 255)),
    8: (2, (255, 255, 0)), 9: (8, (128, 128, 128)), 10: (4, (0, 255, 255)), 11: (5, (0, 0, 255)),
    12: (190, (128, 0, 255)), 13: (171, (128, 128, 255)), 14: (216, (128, 0, 128)), 15: (56, (128, 128, 0)),
}
LINE_TYPES = {0: "CONTINUOUS", **{n: f"VEK_LT{n}" for n in range(1, 10)}}
# Texts of Python's own faults: none may reach the user.
PYTHON_TEXTS = ("Traceback", "Error:", "Exception", "NoneType", "object has no attribute", "invalid literal",
                "has to be", "not supported", "KeyError", "unexpected keyword", "index out of range")


class Run:
    def __init__(self, rc: int, stdout: str, stderr: str):
        self.rc, self.stdout, self.stderr = rc, stdout, stderr
        self.errors = stderr.splitlines()


def vekdxf(*args: str) -> Run:
    """The converter's entry point in this process, as the command line would run it."""
    out, err = io.StringIO(), io.StringIO()
    with contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
        rc = cli.main(list(args))
    return Run(rc, out.getvalue(), err.getvalue())


def vekdxf_limited(*args: str, memory: int = 1 << 30, seconds: int = 60) -> Run:
    """The entry point in a child of this process (no new interpreter) under a memory and CPU limit."""
    sys.stdout.flush()
    sys.stderr.flush()
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        pid = os.fork()
        if pid == 0:  # the child: never returns into the test runner
            rc = 3
            try:
                resource.setrlimit(resource.RLIMIT_AS, (memory, memory))
                resource.setrlimit(resource.RLIMIT_CPU, (seconds, seconds))
                signal.alarm(2 * seconds)
                os.dup2(out.fileno(), 1)
                os.dup2(err.fileno(), 2)
                rc = cli.main(list(args))
                sys.stdout.flush()
                sys.stderr.flush()
            finally:
                os._exit(rc)
        _, status = os.waitpid(pid, 0)
        out.seek(0)
        err.seek(0)
        rc = os.waitstatus_to_exitcode(status)
        return Run(rc, out.read().decode("utf-8", "replace"), err.read().decode("utf-8", "replace"))


def segments(drawing: dict) -> list:
    """The segments that hold figures (not the one that names the DXF the drawing came from)."""
    return [s for s in drawing["segments"] if s.get("figures") or "9003" not in s.get("attributes", {})]


def entity_tags(e) -> list:
    """An entity's content as ezdxf writes it: every tag but its handle and owner."""
    from ezdxf.lldxf.tagwriter import TagCollector
    collector = TagCollector(dxfversion=e.doc.dxfversion if e.doc else "AC1024")
    e.export_dxf(collector)
    return [t for t in collector.tags if t[0] not in (5, 330)]


def by_handle(doc) -> dict:
    """Every entity of model space and of every block, by handle, as tags."""
    return {e.dxf.handle: entity_tags(e) for block in doc.blocks for e in block}


class ToolTestCase(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="vekdxf-")
        self.addCleanup(self.tmp.cleanup)

    def path(self, name: str) -> str:
        return os.path.join(self.tmp.name, name)

    def write_json(self, name: str, data) -> str:
        path = self.path(name)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(data, f)
        return path

    def read_json(self, path: str):
        with open(path, encoding="utf-8") as f:
            return json.load(f)

    def ok(self, *args: str) -> Run:
        run = vekdxf(*args)
        self.assertEqual(run.rc, 0, run.stderr)
        return run

    def refused(self, run: Run, path: str = None) -> str:
        """The one line of a refusal: exit 2, the file named, no Python text."""
        self.assertEqual((run.rc, len(run.errors)), (2, 1), run.stdout + run.stderr)
        line = run.errors[0]
        self.assertRegex(line, rf"^vekdxf: {re.escape(path)}(:[0-9]+)?: " if path else "^vekdxf: ")
        for text in PYTHON_TEXTS:
            self.assertNotIn(text, line)
        return line

    def host(self, drawing: str, script: str, out: str) -> str:
        """The native host with the module linked in, run on a drawing; its result file."""
        if not HOST:
            self.skipTest("needs vekhost_native (VEKHOST_NATIVE)")
        app = self.path("app")
        if not os.path.exists(app):
            os.makedirs(os.path.join(app, "bin"))
            os.makedirs(os.path.join(app, "vek_ap"))
            shutil.copy(HOST, os.path.join(app, "bin"))
            for name in ("Vortane1.txt", "Vortane2.txt"):
                shutil.copy(os.path.join(SOURCE, "samples", name), os.path.join(app, "vek_ap"))
        proc = subprocess.run([os.path.join(app, "bin", os.path.basename(HOST)), drawing, "--run", script,
                               "--out", out], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
        self.assertEqual(proc.returncode, 0, proc.stdout.decode() + proc.stderr.decode())
        return proc.stdout.decode("utf-8", "replace")
