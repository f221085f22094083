"""Shared pieces of the end-to-end tests: lay out an installed copy of the
harness and module, run vekhost.exe under Wine, read the registry.

The tests run inside tools/wine-session, so `wine` finds the prefix, the
display and a warm wineserver through the environment."""
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

APP = os.environ.get("VORTANE_APP", "")
SOURCE = os.environ.get("VORTANE_SOURCE", os.path.dirname(os.path.dirname(os.path.dirname(__file__))))
BIN = os.path.join(APP, "bin")
SETTINGS_KEY = r"HKCU\SOFTWARE\Gelvintra\VEK\Vortane"

DEFAULT_SETTINGS = {
    "mIsCheck1": "1", "mLayerFrom1": "401", "mLayerTo1": "450", "mLayer1": "910",
    "mColor1": "MAINCOLOR02", "mLType1": "LINETYPE01", "mIsCheckHead": "1",
    "mColorHead": "MAINCOLOR02", "mLTypeHead": "LINETYPE01", "mIsCheck2": "1",
    "mLayerFrom2": "451", "mLayerTo2": "499", "mLayer2": "910", "mColor2": "MAINCOLOR02",
    "mLType2": "LINETYPE01",
}


# Wine's client library (ntdll) writes "wine client error:TID: " and what failed
# when a thread's call to the wineserver breaks. As a process ends, one of Wine's
# own threads in it can still be in such a call when the server lets go of the
# process; the line then comes last, often cut short as the process goes. It was
# seen after a run refused its script before any thread of ours existed, with the
# run's own output and exit code whole: Wine's, not the harness's or the module's.
WINE_EXIT_LINE = re.compile(r"wine client error:[0-9a-f]+: [^\n]*\n?")


def without_wine_exit_line(stderr: str) -> str:
    """stderr without Wine's client error line when that line is the last thing written; else unchanged."""
    start = stderr.rfind("\n", 0, len(stderr) - 1) + 1
    if WINE_EXIT_LINE.fullmatch(stderr, start):
        return stderr[:start]
    return stderr


# A line of Wine's own debug channels ("0024:err:module:import_dll ..."); the
# test runs keep its err channel on.
WINE_LINE = re.compile(r"^[0-9a-f]{4,8}:(err|warn|fixme|trace):")


def own_stderr(raw: bytes) -> str:
    """A Wine program's stderr without Wine's own lines. Those go to this test's stderr, which ctest shows when
    the test fails, so that a crash can be told apart as the program's or Wine's."""
    lines = raw.decode("utf-8", "replace").splitlines(keepends=True)
    wine_lines = [line for line in lines if WINE_LINE.match(line)]
    if wine_lines:
        sys.stderr.write("Wine's own lines:\n" + "".join(wine_lines))
        sys.stderr.flush()
    return without_wine_exit_line("".join(line for line in lines if not WINE_LINE.match(line)))


def to_windows(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Run:
    def __init__(self, proc, out_json, trace):
        self.rc = proc.returncode
        self.stdout = proc.stdout.decode("utf-8", "replace")
        self.stderr = own_stderr(proc.stderr)
        self.lines = [l for l in self.stdout.replace("\r\n", "\n").split("\n") if l]
        self.drawing = None
        if out_json and os.path.exists(out_json):
            with open(out_json, encoding="utf-8") as f:
                self.drawing = json.load(f)
        self.trace = []
        if trace and os.path.exists(trace):
            with open(trace, encoding="utf-8") as f:
                self.trace = f.read().splitlines()

    def starting(self, prefix):
        return [l[len(prefix):] for l in self.lines if l.startswith(prefix)]


class Install:
    """A copy of bin/ in TOP/EXE_DIR, the master files in vek_ap beside EXE_DIR
    (the base folder is the folder above the harness's folder)."""

    def __init__(self, top, exe_dir="app/bin", master=True):
        self.top = top
        self.bin = os.path.join(top, exe_dir)
        os.makedirs(self.bin, exist_ok=True)
        for name in ("vekhost.exe", "VekLib.dll", "Vortane.dll"):
            shutil.copy2(os.path.join(BIN, name), self.bin)
        self.vek_ap = os.path.normpath(os.path.join(self.bin, os.pardir, "vek_ap"))
        if master:
            self.put_master_files(self.vek_ap)

    @staticmethod
    def put_master_files(folder):
        os.makedirs(folder, exist_ok=True)
        for name in ("Vortane1.txt", "Vortane2.txt"):
            shutil.copy2(os.path.join(SOURCE, "samples", name), folder)

    def run(self, drawing, script=None, ui=None, extra=(), exe=None, cwd=None, timeout=120):
        """drawing: a dict, or a path of a drawing file."""
        work = tempfile.mkdtemp(dir=self.top)
        if isinstance(drawing, dict):
            path = os.path.join(work, "in.json")
            with open(path, "w", encoding="utf-8") as f:
                json.dump(drawing, f)
            drawing = path
        out_json = os.path.join(work, "out.json")
        trace = os.path.join(work, "trace.txt")
        args = ["wine", exe or os.path.join(self.bin, "vekhost.exe"), drawing,
                "--out", out_json, "--trace", trace, *extra]
        if script is not None:
            args += ["--run", script]
        if ui is not None:
            args += ["--ui", ui]
        proc = run_to_files(args, timeout, cwd=cwd)
        return Run(proc, out_json, trace)


def module_has_main_dialog():
    """Whether Vortane.dll carries the main dialog (else it answers OK by itself)."""
    import pefile

    pe = pefile.PE(os.path.join(BIN, "Vortane.dll"), fast_load=True)
    try:
        pe.parse_data_directories([pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
        for kind in getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None).entries:
            if kind.id == pefile.RESOURCE_TYPE["RT_DIALOG"]:
                return any(entry.id == 12000 for entry in kind.directory.entries)
    except AttributeError:
        pass
    finally:
        pe.close()
    return False


WINE_TOOL_SECONDS = 120


def run_to_files(args, timeout, **kwargs):
    """subprocess.run(args, capture_output=True, timeout=timeout, ...) with the output caught in files:
    a process that Wine starts on the way (one of its services) can keep a pipe open after the program
    has ended, and reading the pipe would wait for it."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        code = subprocess.run(args, stdout=out, stderr=err, timeout=timeout, **kwargs).returncode
        out.seek(0)
        err.seek(0)
        return subprocess.CompletedProcess(args, code, out.read(), err.read())


def wine(*args, check=True):
    """A Wine tool (reg.exe, regedit). On a loaded machine reg.exe has been seen to fail
    once without a word, so a failed or hung call that must work is made once more (they
    only set or read the registry)."""
    for attempt in range(2):
        try:
            proc = run_to_files(["wine", *args], WINE_TOOL_SECONDS)
        except subprocess.TimeoutExpired:
            if attempt == 1:
                raise RuntimeError(f"wine {' '.join(args)}: did not end within {WINE_TOOL_SECONDS} s, twice")
            continue
        if proc.returncode == 0 or not check:
            return proc
    raise RuntimeError(f"wine {' '.join(args)}: {proc.returncode} {proc.stderr!r}")


def reg_delete_settings():
    wine("reg", "delete", SETTINGS_KEY, "/f", check=False)


def reg_set(name, value, kind="REG_SZ"):
    wine("reg", "add", SETTINGS_KEY, "/v", name, "/t", kind, "/d", value, "/f")


def reg_set_dpi(dpi):
    """The screen's DPI for the programs started from now on; None: back to the default."""
    if dpi is None:
        wine("reg", "delete", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/f", check=False)
    else:
        wine("reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD", "/d", str(dpi), "/f")


class Png:
    """An 8-bit RGB PNG as the harness writes it, read back with ImageMagick."""

    def __init__(self, path):
        with open(path, "rb") as f:
            head = f.read(26)
        assert head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", path
        self.width, self.height, depth, colour = struct.unpack(">IIBB", head[16:26])
        assert (depth, colour) == (8, 2), path
        raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True, capture_output=True,
                             timeout=60).stdout
        stride = self.width * 3
        assert len(raw) == stride * self.height, path
        self.rows = [raw[y * stride:(y + 1) * stride] for y in range(self.height)]

    def pixel(self, x, y):
        return tuple(self.rows[y][3 * x:3 * x + 3])

    def colours(self):
        return {row[i:i + 3] for row in self.rows for i in range(0, len(row), 3)}

    def at_centre(self, rect, origin):
        """The pixel at the centre of a screen rectangle, the picture's top left at origin."""
        return self.pixel((rect[0] + rect[2]) // 2 - origin[0], (rect[1] + rect[3]) // 2 - origin[1])

    def caption_button_symmetry(self, dpi):
        """How much of the dark glyph in the caption's top right corner is symmetric both ways:
        1 for the close box's cross, low for a letter drawn in its place."""
        s = dpi / 96
        dark = {(x, y) for y in range(int(26 * s)) for x in range(int(self.width - 30 * s), self.width - 1)
                if sum(self.pixel(x, y)) < 200}
        if len(dark) < 8:
            return 0.0
        left, right = min(x for x, _ in dark), max(x for x, _ in dark)
        top, bottom = min(y for _, y in dark), max(y for _, y in dark)
        both = sum(1 for x, y in dark if (left + right - x, y) in dark and (x, top + bottom - y) in dark)
        return both / len(dark)


def reg_settings():
    """The settings key's values as a dict of name -> (type, text)."""
    proc = wine("reg", "query", SETTINGS_KEY, check=False)
    values = {}
    if proc.returncode != 0:
        return values
    for line in proc.stdout.decode("cp949", "replace").splitlines():
        parts = line.strip().split(None, 2)
        if len(parts) >= 2 and parts[1].startswith("REG_"):
            values[parts[0]] = (parts[1], parts[2] if len(parts) == 3 else "")
    return values


class WineTestCase(unittest.TestCase):
    def setUp(self):
        if not os.path.exists(os.path.join(BIN, "Vortane.dll")):
            self.fail(f"no Vortane.dll in {BIN}")
        self.tmp = tempfile.mkdtemp(prefix="vortane-e2e-")
        self.addCleanup(shutil.rmtree, self.tmp, True)
        reg_delete_settings()
