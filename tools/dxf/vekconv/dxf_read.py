"""DXF bytes mended into what the DXF library reads, and read."""
import io
import re

import ezdxf
from ezdxf import recover


class BadInput(Exception):
    """What is wrong with the input, one line."""


BINARY_SENTINEL = b"AutoCAD Binary DXF\r\n\x1a\x00"


def _normalise(data):
    """ASCII DXF bytes as the DXF reader expects them; and what was changed.

    Older and hand-edited files put blanks after names, write names in lower
    case, or pad the file after EOF; read as written, they lose entities or
    whole sections without a word.
    """
    lines = [line.rstrip(b"\r") for line in data.split(b"\n")]
    fixes = []
    padded = sum(1 for line in lines if line[-1:] in (b" ", b"\t"))
    # A writer that pads every line pads numbers and texts alike: all of it goes.
    if padded > 0.9 * len(lines):
        lines = [line.rstrip(b" \t") for line in lines]
        fixes.append("blanks after every line removed")
    out = []
    blanks = lower = bad_codes = 0
    i = 0
    after_eof = None
    while lines and not lines[-1].strip():
        lines.pop()
    n = len(lines)
    while i < n:
        code = lines[i]
        value = lines[i + 1] if i + 1 < n else b""
        stripped = code.strip()
        if not _GROUP_CODE.fullmatch(stripped):
            bad_codes += 1
            i += 2
            continue
        if stripped in (b"0", b"2", b"9", b"100", b"102"):
            v = value.rstrip(b" \t")
            if v != value:
                blanks += 1
            if stripped == b"0":
                u = v.strip().upper()
                if u != v.strip():
                    lower += 1
                v = u
            value = v
            if stripped == b"0" and value == b"EOF":
                out.append((b"0", b"EOF"))
                after_eof = b"\n".join(lines[i + 2:])
                break
        out.append((stripped, value))
        i += 2
    out, marked, dropped, early = _subclass_markers(out)
    if early:
        fixes.append("an ENDSEC inside the HEADER skipped")
    if marked:
        fixes.append(f"subclass markers added to {marked} entities")
        if _at_least_r2000(out):
            fixes.append("the version raised to R2000 for them")
    if dropped:
        fixes.append(f"{sum(dropped.values())} entities without subclass markers left out "
                     f"({', '.join(sorted(dropped_types(dropped)))})")
    if bad_codes:
        fixes.append(f"{bad_codes} tags whose group code is no number left out")
    if after_eof is None:
        fixes.append("the file ends without EOF (cut off?): read up to its end")
    if blanks:
        fixes.append(f"blanks after {blanks} names removed")
    if lower:
        fixes.append(f"{lower} entity or section names in lower case read as upper case")
    if after_eof and after_eof.strip(b" \t\r\n\x00\x1a"):
        fixes.append("data after EOF ignored")
    return b"\n".join(b"%s\n%s" % pair for pair in out) + b"\n", fixes


_GROUP_CODE = re.compile(rb"-?[0-9]{1,6}")
# Entities newer than R12 that the converter draws, and the subclasses their own codes go in.
_SUBCLASSES = {b"LWPOLYLINE": b"AcDbPolyline", b"ELLIPSE": b"AcDbEllipse", b"SPLINE": b"AcDbSpline"}
_R12_TYPES = frozenset(b"LINE POINT CIRCLE ARC TRACE SOLID TEXT SHAPE BLOCK ENDBLK INSERT ATTDEF ATTRIB SEQEND "
                       b"POLYLINE VERTEX 3DLINE 3DFACE DIMENSION VIEWPORT".split())
_STRUCTURE = frozenset((b"SECTION", b"ENDSEC", b"EOF"))
# Codes of the common part of an entity, before its own subclass.
_COMMON = frozenset(b"5 330 360 8 6 62 67 370 420 430 440 48 60 347 390 284".split())


def _at_least_r2000(pairs):
    """R12 has no LWPOLYLINE, ELLIPSE or SPLINE, and an R12 reader loses their flags and layers."""
    for i, (code, value) in enumerate(pairs[:-1]):
        if (code, value) == (b"9", b"$ACADVER"):
            if pairs[i + 1][1].strip() <= b"AC1009":
                pairs[i + 1] = (b"1", b"AC1015")
                return True
            return False
    pairs[0:0] = [(b"0", b"SECTION"), (b"2", b"HEADER"), (b"9", b"$ACADVER"), (b"1", b"AC1015"), (b"0", b"ENDSEC")]
    return True


class _Dropped(dict):
    def __bool__(self):
        return bool(sum(self.values()))


def dropped_types(dropped):
    return [f"{n} {t}" for t, n in dropped.items()]


def _subclass_markers(pairs):
    """Newer entities written without subclass markers (R12 style), which the reader refuses:
    markers added to the ones the converter draws, the others left out."""
    out = []
    marked = early = 0
    dropped = _Dropped()
    section = b""
    i = 0
    n = len(pairs)
    while i < n:
        code, value = pairs[i]
        if code == b"2" and i > 0 and pairs[i - 1] == (b"0", b"SECTION"):
            section = value
        if (code, value) == (b"0", b"ENDSEC"):
            # Older writers end the HEADER after its first variables and write the rest after it.
            if section == b"HEADER" and i + 1 < n and pairs[i + 1][0] == b"9":
                early += 1
                i += 1
                continue
            section = b""
        if code != b"0" or section not in (b"ENTITIES", b"BLOCKS") or value in _R12_TYPES or value in _STRUCTURE:
            out.append(pairs[i])
            i += 1
            continue
        j = i + 1
        while j < n and pairs[j][0] != b"0":
            j += 1
        body = pairs[i + 1:j]
        if any(c == b"100" for c, _ in body):
            out.extend(pairs[i:j])
        elif value in _SUBCLASSES:
            marked += 1
            out.append(pairs[i])
            k = 0
            while k < len(body) and (body[k][0] in _COMMON or body[k][0] == b"102"):
                k += 1
            head, rest = body[:k], body[k:]
            own = [p for p in head if p[0] in (b"5", b"330", b"360", b"102")]
            common = [p for p in head if p not in own]
            out.extend(own + [(b"100", b"AcDbEntity")] + common + [(b"100", _SUBCLASSES[value])] + rest)
        else:
            name = value.decode("ascii", "replace")
            dropped[name] = dropped.get(name, 0) + 1
        i = j
    return out, marked, dropped, early


def load(path, data):
    """An ezdxf document from the file's bytes, and the notes of what was repaired."""
    fixes = []
    try:
        if data.startswith(BINARY_SENTINEL):
            doc = ezdxf.readfile(path)
            auditor = doc.audit()
        else:
            if not data.strip(b" \t\r\n\x00\x1a"):
                raise BadInput("the file is empty")
            if b"\x00" in data[:4096].split(b"EOF")[0] and not data.lstrip().startswith(b"0"):
                raise BadInput("not a DXF file (binary data)")
            text, fixes = _normalise(data)
            doc, auditor = recover.read(io.BytesIO(text))
    except BadInput:
        raise
    except MemoryError:
        raise BadInput("not enough memory to read the DXF")
    except RecursionError:
        raise BadInput("the DXF is nested too deeply to read")
    except Exception as e:  # the DXF library's faults are many; each becomes one line
        raise BadInput("not a readable DXF: " + _one_line(e))
    return doc, fixes + _summarised([_one_line(f.message) for f in auditor.fixes])


def _summarised(fixes):
    """One line per kind of repair: a header read outside its section is hundreds of the same."""
    counts = {}
    for fix in fixes:
        key = re.sub(r"\s*\(.*$|:\s*\(.*$", "", fix)
        counts[key] = counts.get(key, 0) + 1
    return [key if n == 1 else f"{key} ({n} times)" for key, n in counts.items()]


def _one_line(e):
    text = str(e) or type(e).__name__
    return " ".join(text.split())[:300]
