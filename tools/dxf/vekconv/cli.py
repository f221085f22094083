"""vekdxf's commands: from-dxf and to-dxf, their options, the table, and every failure as one line."""
import collections
import contextlib
import hashlib
import os
import pathlib
import re
import sys
import threading
import time
from typing import Dict, List, Optional, TextIO, Tuple

from . import BadInput, xdata
from .drawing import drawing_to_json, read_drawing
from .dxf_read import BINARY_SENTINEL, load

USAGE = ("usage: vekdxf to-dxf DRAWING.json OUT.dxf [--source IN.dxf | --model]\n"
         "       vekdxf from-dxf IN.dxf OUT.json [--code LAYER=CODE | --code D1-D2=CODE ...] "
         "[--default-code CODE] [--units mm|cm|m|in|ft|...] [--tolerance MM]\n")
FAILED = 2
PROGRESS_AFTER = 2.0  # seconds
_SOURCE = re.compile(r"sha256=([0-9a-f]{64}) size=([0-9]+) scale=(\S+) path=(.*)", re.S)


class Progress:
    """Where a long conversion is, on one line of the terminal once it has run PROGRESS_AFTER seconds, with
    the seconds it has run (kept up while the DXF library works); nothing when stderr is not a terminal."""

    def __init__(self, name: str, stream: TextIO):
        self.name, self.stream, self.on = name, stream, stream.isatty()
        self.start = self.last = time.monotonic()
        self.width, self.stage, self.state = 0, "", None
        self.lock, self.done = threading.Lock(), threading.Event()
        if self.on:
            threading.Thread(target=self._keep_up, daemon=True).start()

    def __call__(self, stage: str, done: int, total: int) -> None:
        self.state = (stage, done, total)
        if self.on and (stage != self.stage or time.monotonic() - self.last >= 0.1):
            self._show()

    def _keep_up(self) -> None:
        while not self.done.wait(0.5):
            self._show()

    def _show(self) -> None:
        now = time.monotonic()
        with self.lock:
            if self.state is None or now - self.start < PROGRESS_AFTER or self.done.is_set():
                return
            stage, done, total = self.state
            self.last, self.stage = now, stage
            text = (f"vekdxf: {self.name}: {stage} {100 * done // max(total, 1)}% ({done:,} of {total:,}), "
                    f"{now - self.start:.0f} s")
            self.stream.write("\r" + text.ljust(self.width))
            self.stream.flush()
            self.width = len(text)

    def close(self) -> None:
        with self.lock:
            self.done.set()
            if self.width:
                self.stream.write("\r" + " " * self.width + "\r")
                self.stream.flush()


def read_input(path: str) -> bytes:
    """The bytes of an input file, or BadInput saying why not."""
    if os.path.isdir(path):
        raise BadInput(f"{path}: is a folder, not a file")
    try:
        return pathlib.Path(path).read_bytes()
    except OSError as e:
        raise BadInput(f"{path}: cannot open: {e.strerror}") from None


def check_output(inp: str, out: str) -> None:
    """Refuses, before anything is written, an output that would overwrite the input."""
    if os.path.isdir(out):
        raise BadInput(f"{out}: is a folder, not a file")
    same = os.path.exists(inp) and os.path.exists(out) and os.path.samefile(inp, out)
    if same or os.path.realpath(inp) == os.path.realpath(out):
        raise BadInput(f"{out}: is the input file {inp}; give another output file")


def write_output(path: str, data: bytes) -> None:
    """Writes through a new file in the same folder, renamed over the old one, so a failed run leaves it."""
    target = os.path.realpath(path)
    tmp = os.path.join(os.path.dirname(target), f".vekdxf-{os.getpid()}-{os.urandom(4).hex()}")
    try:
        with open(tmp, "xb") as f:
            f.write(data)
            f.flush()
            os.fsync(f.fileno())
        os.replace(tmp, target)
    except OSError as e:
        if os.path.exists(tmp):
            os.unlink(tmp)
        raise BadInput(f"{path}: cannot write: {e.strerror}") from None


def _arguments(args: List[str], valued: Tuple[str, ...], flags: Tuple[str, ...], usage: str):
    """The two files and the options given: {option: [values]} or {flag: True}."""
    files, options = [], {}
    it = iter(args)
    for arg in it:
        if arg in valued:
            value = next(it, None)
            if value is None:
                raise BadInput(f"{arg} needs a value")
            options.setdefault(arg, []).append(value)
        elif arg in flags:
            options[arg] = True
        elif arg.startswith("-") and len(arg) > 1:
            raise BadInput(f"unknown option {arg}")
        else:
            files.append(arg)
    if len(files) != 2:
        raise BadInput(usage)
    return files, options


def print_table(drawing: dict, units: str, out: str) -> None:
    """What was found, so that the user can choose the code rules."""
    segments, holes = drawing["segments"], drawing["holes"]
    print(units)
    layer_of = {s["id"]: s["attributes"].get(xdata.LAYER_NAME) or str(s["layer"]) for s in segments}
    in_holes = {sid for h in holes for sid in h["segments"]}
    per_layer: Dict[tuple, list] = {}
    for s in segments:
        row = per_layer.setdefault((s["layer"], layer_of[s["id"]]), [0, 0])
        row[0] += len(s["figures"])
        row[1] += len(s["figures"]) if s["id"] in in_holes else 0
    if per_layer:
        print(f"{'layer':>20}  {'number':>6}  {'figures':>7}  {'hole circles':>12}")
        for (number, name), (figures, circles) in sorted(per_layer.items()):
            print(f"{name:>20}  {number:6d}  {figures:7d}  {circles:12d}")
    # Each circle under its own layer; the items of the converter's own holes under their segments'.
    diameters = collections.Counter(
        (round(item["diameter"], 3), layer_of[h["segments"][min(k, len(h["segments"]) - 1)]])
        for h in holes for k, item in enumerate(h["items"]))
    if diameters:
        print(f"{'diameter mm':>20}  {'circles':>7}  layer")
        for (diameter, layer), count in sorted(diameters.items()):
            print(f"{diameter:20g}  {count:7d}  {layer}")
    per_code = collections.Counter(code for h in holes for code in {item["code"] for item in h["items"]})
    if per_code:
        print(f"{'code':>20}  {'holes':>7}")
        for code, count in sorted(per_code.items()):
            print(f"{code:20d}  {count:7d}")
        many = sum(1 for h in holes if len({item["code"] for item in h["items"]}) > 1)
        print(f"{'holes':>20}  {len(holes):7d}" + (
            f"  ({many} with more than one code, counted under each)" if many else ""))
    figures = sum(len(s["figures"]) for s in segments)
    print(f"{out}: {len(holes)} holes, {len(segments)} segments, {figures} figures")


def from_dxf(args: List[str]) -> int:
    """DXF to a drawing file: holes from circles, the rest as segments; the table on stdout."""
    from . import dxf_in, holes
    (inp, out), given = _arguments(args, ("--code", "--default-code", "--units", "--tolerance"), (),
                                   "from-dxf takes IN.dxf and OUT.json")
    default_code = unit = None
    rules = [holes.parse_code_rule(value) for value in given.get("--code", [])]
    for value in given.get("--default-code", []):
        default_code = holes.parse_code(value, "--default-code")
    for value in given.get("--units", []):
        unit = dxf_in.parse_units(value)
    tolerance = 0.001  # mm
    for value in given.get("--tolerance", []):
        try:
            tolerance = float(value)
        except ValueError:
            tolerance = -1.0
        if not 0 < tolerance <= 10:
            raise BadInput(f'--tolerance "{value}": expected millimetres above 0, at most 10')
    check_output(inp, out)
    data = read_input(inp)
    with contextlib.closing(Progress(os.path.basename(inp), sys.stderr)) as progress:
        try:
            doc, fixes = load(data, progress)
            scale, units, from_file, notes = dxf_in.units(doc, unit)
            shapes, left_out, shape_notes = dxf_in.Importer(doc, scale, tolerance, progress).run()
            progress("finding holes", len(shapes), len(shapes))
            drawing, uncoded, hole_notes = holes.convert(shapes, rules, default_code, tolerance)
        except BadInput as e:
            raise BadInput(f"{inp}: {e}") from None
    if fixes:
        note(f"{inp}: repaired while reading: " + "; ".join(fixes[:20])
             + (f"; and {len(fixes) - 20} more" if len(fixes) > 20 else ""))
    if uncoded:
        print_table(drawing, units, out)
        where = ", ".join(f'{n} on "{layer}"' for layer, n in sorted(uncoded.items()))
        raise BadInput(f"{inp}: circles without a machining code ({where}): give --code LAYER=CODE, "
                       "--code D1-D2=CODE or --default-code CODE")
    segments = drawing["segments"]
    # The DXF the drawing came from, so that to-dxf writes it back with the module's work on it.
    source = {"id": max((s["id"] for s in segments), default=0) + 1, "layer": 0, "attributes": {
        xdata.SOURCE: f"sha256={hashlib.sha256(data).hexdigest()} size={len(data)} scale={scale!r} "
                      f"path={os.path.abspath(inp)}"}, "figures": []}
    try:
        text = drawing_to_json({"segments": segments + [source], "holes": drawing["holes"]})
    except ValueError:
        raise BadInput(f"{inp}: a number that is not finite in the drawing") from None
    write_output(out, text.encode("utf-8"))
    print_table(drawing, units, out)
    notes += shape_notes + hole_notes
    if left_out:
        notes.append("left out: " + ", ".join(f"{n} {k}" for k, n in sorted(left_out.items())))
    largest = max((round(item["diameter"], 3) for h in drawing["holes"] for item in h["items"]), default=0.0)
    if from_file and scale != 1.0 and largest > 1000.0:
        notes.append(f"the largest hole is {largest:g} mm across: if the drawing is in millimetres, "
                     "give --units mm")
    if not segments:
        notes.append(f"{inp}: no figures in model space")
    for n in notes:
        note(n)
    return 0


def _source(drawing: dict, path: str, given: Optional[str]) -> Optional[Tuple[bytes, float]]:
    """The DXF a drawing came from, checked to be the file from-dxf read: (bytes, mm per unit) or None."""
    found = [m for m in (_SOURCE.fullmatch(s["attributes"].get(xdata.SOURCE) or "") for s in drawing["segments"]
                         if not s["figures"]) if m]
    if not found:
        if given:
            raise BadInput(f"{path}: the drawing did not come from a DXF (from-dxf); leave out --source")
        return None
    m, hint = found[0], "give --source IN.dxf to name it, or --model to write the drawing from the model alone"
    try:
        data = read_input(given or m.group(4))
    except BadInput as e:
        raise BadInput(f"{path}: its DXF {e}: {hint}") from None
    if len(data) != int(m.group(2)) or hashlib.sha256(data).hexdigest() != m.group(1):
        raise BadInput(f"{path}: its DXF {given or m.group(4)} has changed since from-dxf read it: {hint}")
    return data, float(m.group(3))


def to_dxf(args: List[str]) -> int:
    """A drawing file to DXF: onto the DXF it came from, else from the model alone."""
    from . import dxf_out
    usage = "to-dxf takes DRAWING.json and OUT.dxf, and --source IN.dxf or --model"
    (inp, out), given = _arguments(args, ("--source",), ("--model",), usage)
    if "--source" in given and "--model" in given:
        raise BadInput(usage)
    check_output(inp, out)
    for other in given.get("--source", []):
        check_output(other, out)
    data = read_input(inp)
    try:
        drawing = read_drawing(data)
    except BadInput as e:
        # FILE:LINE: as the host and compilers write it.
        raise BadInput(f"{inp}:{e}" if re.match(r"[0-9]+: ", str(e)) else f"{inp}: {e}") from None
    source = None if "--model" in given else _source(drawing, inp, (given.get("--source") or [None])[-1])
    if source is None:
        data, counts, notes = dxf_out.write_model(drawing)
    else:
        with contextlib.closing(Progress(os.path.basename(inp), sys.stderr)) as progress:
            try:
                doc, _ = load(source[0], progress)
                data, counts, notes = dxf_out.write_onto(doc, drawing, source[1], source[0].startswith(BINARY_SENTINEL))
            except BadInput as e:
                raise BadInput(f"{inp}: its DXF: {e}") from None
    write_output(out, data)
    print(f"{out}: {counts['LINE']} lines, {counts['CIRCLE']} circles, {counts['ARC']} arcs"
          + ("" if source is None else " added to the drawing it came from"))
    for n in notes:
        note(n)
    return 0


def note(text: str) -> None:
    print(f"vekdxf: note: {text}", file=sys.stderr)


def main(argv: List[str]) -> int:
    """Runs one command; every failure is one line on stderr and exit code 2."""
    if len(argv) < 1 or argv[0] in ("-h", "--help"):
        sys.stdout.write(USAGE)
        return 0 if argv else FAILED
    try:
        if argv[0] in ("to-dxf", "from-dxf"):
            return (to_dxf if argv[0] == "to-dxf" else from_dxf)(argv[1:])
        raise BadInput(f"unknown command {argv[0]} ({USAGE.splitlines()[0]} ...)")
    except BadInput as e:
        print(f"vekdxf: {' '.join(str(e).split())}", file=sys.stderr)
    except MemoryError:
        print("vekdxf: not enough memory", file=sys.stderr)
    except Exception as e:  # a fault of the converter: still one line, and where it was
        import traceback
        frame = traceback.extract_tb(e.__traceback__)[-1]
        print(f"vekdxf: {' '.join(argv[1:3])}: the converter failed (a fault in it, at "
              f"{os.path.basename(frame.filename)}:{frame.lineno}); please report it with the file", file=sys.stderr)
    return FAILED
