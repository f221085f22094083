"""DXF bytes read into an ezdxf document, by its normal loader first and its recover mode only when that
fails; what older and hand-made writers get wrong (a file cut short too) is mended before."""
import collections
import itertools
import re
from typing import Callable, List, Tuple

from . import BadInput

BINARY_SENTINEL = b"AutoCAD Binary DXF\r\n\x1a\x00"
# Codes whose values are names: blanks after them are the writer's, not the name's.
_NAMES = frozenset((0, 2, 9, 100, 102))
_R12_TYPES = frozenset("LINE POINT CIRCLE ARC TRACE SOLID TEXT SHAPE BLOCK ENDBLK INSERT ATTDEF ATTRIB SEQEND "
                       "POLYLINE VERTEX 3DLINE 3DFACE DIMENSION VIEWPORT EOF".split())
# Entities newer than R12 that the converter draws, and the subclasses their own codes go in.
_SUBCLASSES = {"LWPOLYLINE": "AcDbPolyline", "ELLIPSE": "AcDbEllipse", "SPLINE": "AcDbSpline"}
# Codes of the common part of an entity, before its own subclass.
_COMMON = frozenset((5, 330, 360, 8, 6, 62, 67, 370, 420, 430, 440, 48, 60, 347, 390, 284, 102))
_SUB_ENTITIES = frozenset(("VERTEX", "ATTRIB", "SEQEND"))
Tick = Callable[[str, int, int], None]
_PARTS = {"block": "blocks", "table": "tables", "layout": "layouts", "object": "objects", "dictionary": "objects",
          "header": "header", "viewport": "VIEWPORT entities", "insert": "INSERT entities", "dimension": "DIMENSION"
          " entities", "polyline": "POLYLINE entities", "hatch": "HATCH entities", "mtext": "MTEXT entities"}


def _encoding(data: bytes) -> str:
    """The text encoding the file names: UTF-8 from R2007 on, else its code page."""
    m = re.search(rb"\$ACADVER\s*\n\s*1\s*\n\s*(AC[0-9]{4})", data)
    page = re.search(rb"\$DWGCODEPAGE\s*\n\s*3\s*\n([^\r\n]*)", data)
    if m and m.group(1) >= b"AC1021" or not page:
        return "utf-8" if m and m.group(1) >= b"AC1021" else "cp1252"
    from ezdxf.tools.codepage import toencoding
    return toencoding(page.group(1).decode("ascii", "replace").strip().upper())


class _Mender:
    """One pass over the lines of an ASCII DXF: (code, value) pairs the loader takes, and what was mended."""

    def __init__(self, lines: List[str], tick: Tick):
        self.lines, self.tick = lines, tick
        self.out: List[Tuple[int, str]] = []
        self.counts = collections.Counter()
        self.dropped = collections.Counter()
        self.fixes: List[str] = []
        self.section = ""
        self.table = self.block = self.newer = self.marked = False
        self.variables = set()  # the header variables the file gives
        self.last0 = self.complex = -1  # where the latest 0 tag, and the POLYLINE or INSERT it is part of, start

    def run(self) -> List[Tuple[int, str]]:
        lines, out, counts = self.lines, self.out, self.counts
        append, seen, n = out.append, set(), len(lines)
        for k, (raw, value) in enumerate(zip(itertools.islice(lines, 0, None, 2), itertools.islice(lines, 1, None, 2))):
            if not k & 0x1FFFF:
                self.tick("reading", 2 * k, n)
            try:
                code = int(raw)
            except ValueError:
                counts["bad"] += 1
                continue
            if code in _NAMES:
                v = value.rstrip(" \t")
                if v != value:
                    counts["blanks"] += 1
                if code == 0:
                    u = v.strip().upper()
                    if u != v.strip():
                        counts["lower"] += 1
                    if not self.structure(u, 2 * k + 2):
                        continue
                    if u == "EOF":
                        append((0, "EOF"))
                        if any(line.strip(" \t\r\x00\x1a") for line in itertools.islice(lines, 2 * k + 2, None)):
                            self.fixes.append("data after EOF ignored")
                        break
                    v = u
                elif code == 100:
                    self.marked = True
                elif code == 9:
                    self.variables.add(v)
                elif code == 2 and self.section == "?":
                    self.section = v
                value = v
            elif code == 5 or code == 105:
                if value in seen:
                    counts["repeated"] += 1
                seen.add(value)
            append((code, value))
        else:
            self.cut(n % 2 == 1 and lines[-1].strip() == "0")
        self.report()
        return out

    def structure(self, name: str, i: int) -> bool:
        """A 0 tag, whose value is at line i - 1: False when it is to be skipped."""
        if self.newer and not self.marked:
            self.mark()
        self.newer = self.marked = False
        if name == "ENDSEC" and self.section == "HEADER" and i < len(self.lines) and self.lines[i].strip() == "9":
            # Older writers end the HEADER after its first variables and write the rest after it.
            self.counts["early"] += 1
            return False
        if name == "EOF" and self.section:
            self.out.append((0, "ENDSEC"))
            self.fixes.append("an ENDSEC added before EOF")
            self.section = ""
        self.complex = (self.last0 if self.complex < 0 else self.complex) if name in _SUB_ENTITIES else -1
        self.last0 = len(self.out)
        if name in ("SECTION", "ENDSEC"):
            self.section = "?" if name == "SECTION" else ""
        elif name in ("TABLE", "ENDTAB"):
            self.table = name == "TABLE"
        elif self.section in ("ENTITIES", "BLOCKS"):
            self.block = name == "BLOCK" or self.block and name != "ENDBLK"
            self.newer = name not in _R12_TYPES
            self.counts["entities"] += self.section == "ENTITIES" and name not in _SUB_ENTITIES
        return True

    def mark(self) -> None:
        """Subclass markers for a newer entity written without them (R12 style), which the loader refuses:
        added to the ones the converter draws, the others left out."""
        out, at = self.out, self.last0
        name, body = out[at][1], out[at + 1:]
        del out[at + 1:]
        if name not in _SUBCLASSES:
            del out[at]
            self.dropped[name] += 1
            self.counts["entities"] -= self.section == "ENTITIES"
            self.last0 = -1
            return
        self.counts["marked"] += 1
        k = next((k for k, p in enumerate(body) if p[0] not in _COMMON), len(body))
        own = [p for p in body[:k] if p[0] in (5, 330, 360, 102)]
        out.extend(own + [(100, "AcDbEntity")] + [p for p in body[:k] if p not in own]
                   + [(100, _SUBCLASSES[name])] + body[k:])

    def cut(self, complete: bool) -> None:
        """The file ends without EOF: what came before the cut is kept, the entity it cut is left out
        (an entity is whole only once the next one starts: complete when the last line is its 0)."""
        out = self.out
        if self.newer and not self.marked:
            self.mark()
        where = f"the file ends at line {len(self.lines)} without EOF (cut off?)"
        name = out[self.last0][1] if self.last0 >= 0 else ""
        if self.section == "?":
            del out[self.last0:]
            self.section = ""
        elif name in ("", "SECTION", "ENDSEC", "ENDTAB", "ENDBLK", "SEQEND") or complete and self.complex < 0:
            where += f", in the {self.section} section" if self.section else ""
            if self.section == "HEADER":  # its last variable may be cut too
                del out[max(k for k, pair in enumerate(out) if pair[0] in (0, 9)) + (out[-1][0] == 0):]
        else:
            start = self.complex if self.complex >= 0 else self.last0
            first = out[start][1]
            self.counts["entities"] -= self.section == "ENTITIES" and first not in _SUB_ENTITIES
            self.block = first == "ENDBLK" or self.block and first != "BLOCK"
            self.table = first == "ENDTAB" or self.table and first != "TABLE"
            del out[start:]
            where += f", inside a {first} in the {self.section} section, which is left out"
        out += [(0, name) for name, open_ in (("ENDBLK", self.block), ("ENDTAB", self.table),
                                             ("ENDSEC", self.section), ("EOF", True)) if open_]
        self.fixes.append(f"{where}: {self.counts['entities']} entities read before the cut")

    def report(self) -> None:
        c = self.counts
        fixes = [text.format(c[key]) for key, text in (
            ("early", "an ENDSEC inside the HEADER skipped"), ("marked", "subclass markers added to {} entities"),
            ("bad", "{} tags whose group code is no number left out"), ("blanks", "blanks after {} names removed"),
            ("lower", "{} entity or section names in lower case read as upper case")) if c[key]]
        if c["marked"] and _at_least_r2000(self.out):
            fixes.append("the version raised to R2000 for them")
        if self.dropped:
            fixes.append(f"{sum(self.dropped.values())} entities without subclass markers left out ("
                         + ", ".join(f"{n} {t}" for t, n in sorted(self.dropped.items())) + ")")
        self.fixes[:0] = fixes


def _at_least_r2000(pairs: List[Tuple[int, str]]) -> bool:
    """R12 has no LWPOLYLINE, ELLIPSE or SPLINE, and an R12 reader loses their flags and layers."""
    at = next((i + 1 for i, pair in enumerate(pairs[:-1]) if pair == (9, "$ACADVER")), None)
    if at is not None and pairs[at][1].strip() > "AC1009":
        return False
    if at is None:
        pairs[0:0] = [(0, "SECTION"), (2, "HEADER"), (9, "$ACADVER"), (1, "AC1015"), (0, "ENDSEC")]
    else:
        pairs[at] = (1, "AC1015")
    return True


def _rehandle(doc) -> int:
    """New handles for the entities whose handle another took in the database (the loader keeps
    only the last of them there, and an audit, recover mode's too, would delete the others)."""
    db, moved = doc.entitydb, 0
    for e in (e for block in doc.blocks for e in block):
        kind = e.dxftype()
        for x in itertools.chain((e,), e.vertices if kind == "POLYLINE" else e.attribs if kind == "INSERT" else ()):
            if x.dxf.get("handle") is None or db.get(x.dxf.handle) is not x:
                x.dxf.handle = None
                db.add(x)
                moved += 1
    return moved


def _plain(e: BaseException) -> str:
    """What the DXF library found wrong, in the user's words: never the library's exception text."""
    import traceback
    from ezdxf.lldxf.const import DXFStructureError
    if isinstance(e, DXFStructureError) and "line" in str(e):
        return " ".join(str(e).replace("DXFStructureError:", "").split()).rstrip(".").lower()
    # Which part: the innermost of the library's modules that read one (its blocks, tables, layouts, ...).
    files = [f.filename.rpartition("/")[2][:-3] for f in traceback.extract_tb(e.__traceback__) if "ezdxf" in f.filename]
    part = next((f for f in reversed(files) if f.rstrip("s") in _PARTS), "structure")
    where = f"its {_PARTS.get(part.rstrip('s'), part)}"
    return f"{where} name an object the file does not hold" if isinstance(e, KeyError) else \
        f"the DXF library cannot read {where}"


def _lines(data: bytes, encoding: str, fixes: List[str]) -> List[str]:
    text = data.decode(encoding, "surrogateescape").replace("\r\n", "\n")
    lines = (text if "\n" in text else text.replace("\r", "\n")).split("\n")
    while lines and not lines[-1].strip():
        lines.pop()
    # A writer that pads every line pads numbers and texts alike: all of it goes.
    if text.count(" \n") + text.count("\t\n") > 0.9 * len(lines):
        lines = [line.rstrip(" \t") for line in lines]
        fixes.append("blanks after every line removed")
    return lines


def load(data: bytes, tick: Tick):
    """An ezdxf document from a DXF file's bytes and the notes of what was mended, or BadInput."""
    from ezdxf.document import Drawing
    from ezdxf.lldxf.types import DXFTag
    fixes: List[str] = []
    try:
        if data.startswith(BINARY_SENTINEL):
            from ezdxf.lldxf.tagger import binary_tags_loader
            try:
                doc = Drawing.load(binary_tags_loader(data))
            except Exception as e:
                raise BadInput("not a readable DXF: " + _plain(e)) from None
            moved = _rehandle(doc)
        else:
            if not data.strip(b" \t\r\n\x00\x1a"):
                raise BadInput("the file is empty")
            if b"\x00" in data[:4096].split(b"EOF")[0] and not data.lstrip().startswith(b"0"):
                raise BadInput("not a DXF file (binary data)")
            encoding = _encoding(data)
            mender = _Mender(_lines(data, encoding, fixes), tick)
            pairs = mender.run()
            fixes += mender.fixes
            if (0, "SECTION") not in pairs:
                raise BadInput("not a DXF file (no sections in it)")
            # In pieces, so that a long load can say where it is.
            chunks = ((tick("loading", k, len(pairs)), itertools.starmap(DXFTag, pairs[k:k + 65536]))[1]
                      for k in range(0, len(pairs), 65536))
            try:
                doc = Drawing.load(itertools.chain.from_iterable(chunks))
                moved = _rehandle(doc) if mender.counts["repeated"] else 0
            except Exception as normal:
                doc, moved = _recover(pairs, encoding, normal, fixes)
            # The loader fills in a header the file lacks: the units are the file's or none.
            for name in ("$INSUNITS", "$MEASUREMENT"):
                if name not in mender.variables and name in doc.header:
                    del doc.header[name]
    except MemoryError:
        raise BadInput("not enough memory to read the DXF") from None
    except RecursionError:
        raise BadInput("the DXF is nested too deeply to read") from None
    if moved:
        fixes.append(f"{moved} entities whose handle another entity had got new handles and are kept")
    return doc, fixes


def _recover(pairs: List[Tuple[int, str]], encoding: str, normal: Exception, fixes: List[str]):
    import io
    from ezdxf import document, recover
    text = "".join(f"{code}\n{value}\n" for code, value in pairs).encode(encoding, "surrogateescape")
    try:
        tool = recover.Recover.run(io.BytesIO(text))
        doc = document.Drawing()
        doc._load_section_dict(tool.section_dict)  # as recover.read does, but without its audit yet
        moved, auditor = _rehandle(doc), doc.audit()
    except Exception:
        raise BadInput("not a readable DXF: " + _plain(normal)) from None
    messages = [message for _, message in tool.fixes] + [f.message for f in auditor.fixes]
    counts = collections.Counter(re.sub(r"\s*[(:#].*$", "", " ".join(str(m).split())) for m in messages)
    fixes.append(f"read in recover mode ({_plain(normal)})")
    fixes += [key if n == 1 else f"{key} ({n} times)" for key, n in counts.items()]
    return doc, moved
