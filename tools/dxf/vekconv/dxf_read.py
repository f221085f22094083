"""DXF bytes read into an ezdxf document, by its normal loader first and its recover mode
only when that fails. What older and hand-made writers get wrong is mended before, a file
cut short keeps every entity complete before the cut, and an entity whose handle was used
before gets a new one instead of being dropped."""
import itertools
import re
import traceback
from typing import Callable, List, Optional, Tuple

BINARY_SENTINEL = b"AutoCAD Binary DXF\r\n\x1a\x00"

# Codes whose values are names: blanks after them are the writer's, not the name's.
_NAMES = frozenset((0, 2, 9, 100, 102))
_R12_TYPES = frozenset("LINE POINT CIRCLE ARC TRACE SOLID TEXT SHAPE BLOCK ENDBLK INSERT ATTDEF ATTRIB SEQEND "
                       "POLYLINE VERTEX 3DLINE 3DFACE DIMENSION VIEWPORT".split())
_STRUCTURE = frozenset(("SECTION", "ENDSEC", "EOF", "TABLE", "ENDTAB"))
# Entities newer than R12 that the converter draws, and the subclasses their own codes go in.
_SUBCLASSES = {"LWPOLYLINE": "AcDbPolyline", "ELLIPSE": "AcDbEllipse", "SPLINE": "AcDbSpline"}
# Codes of the common part of an entity, before its own subclass.
_COMMON = frozenset((5, 330, 360, 8, 6, 62, 67, 370, 420, 430, 440, 48, 60, 347, 390, 284))
_SUB_ENTITIES = frozenset(("VERTEX", "ATTRIB", "SEQEND"))
_CHUNK = 1 << 16

Tick = Callable[[str, int, int], None]


class BadInput(Exception):
    """What is wrong with the input, in the user's words, one line."""


def _encoding(data: bytes) -> str:
    """The text encoding the file names: UTF-8 from R2007 on, else its code page."""
    m = re.search(rb"\$ACADVER\s*\n\s*1\s*\n\s*(AC[0-9]{4})", data)
    if m and m.group(1) >= b"AC1021":
        return "utf-8"
    m = re.search(rb"\$DWGCODEPAGE\s*\n\s*3\s*\n([^\r\n]*)", data)
    if not m:
        return "cp1252"
    from ezdxf.tools.codepage import toencoding
    return toencoding(m.group(1).decode("ascii", "replace").strip().upper())


class _Mender:
    """One pass over the lines of an ASCII DXF: (code, value) pairs the loader takes, and what was mended."""

    def __init__(self, lines: List[str], tick: Tick):
        self.lines, self.tick = lines, tick
        self.out: List[Tuple[int, str]] = []
        self.counts = dict.fromkeys(("bad", "blanks", "lower", "marked", "early", "repeated", "entities"), 0)
        self.dropped = {}
        self.fixes: List[str] = []
        self.section = ""
        self.table = self.block = False
        self.last0 = self.entity = self.complex = -1  # where the latest 0 tag, entity, POLYLINE or INSERT starts
        self.newer = self.marked = False
        self.eof = False

    def run(self) -> List[Tuple[int, str]]:
        lines, out, counts = self.lines, self.out, self.counts
        append = out.append
        seen = set()
        n = len(lines)
        i = 0
        while i + 1 < n:
            if not i & 0x3FFFF:
                self.tick("reading", i, n)
            try:
                code = int(lines[i])
            except ValueError:
                counts["bad"] += 1
                i += 2
                continue
            value = lines[i + 1]
            i += 2
            if code in _NAMES:
                v = value.rstrip(" \t")
                if v != value:
                    counts["blanks"] += 1
                if code == 0:
                    u = v.strip().upper()
                    if u != v:
                        counts["lower"] += 1
                    if not self.structure(u, i):
                        continue
                    if u == "EOF":
                        self.after_eof(i)
                        break
                    v = u
                elif code == 100:
                    self.marked = True
                elif code == 2 and out and out[-1] == (0, "SECTION"):
                    self.section = v
                value = v
            elif code == 5 or code == 105:
                if value in seen:
                    counts["repeated"] += 1
                seen.add(value)
            append((code, value))
        if not self.eof:
            self.cut(i < n and lines[i].strip() == "0")
        self.report()
        return out

    def structure(self, name: str, i: int) -> bool:
        """A 0 tag at index i of the lines: False when it is to be skipped."""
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
        at = len(self.out)
        if name in _SUB_ENTITIES:
            if self.complex < 0:
                self.complex = self.last0
        else:
            self.complex = -1
        self.last0 = at
        if name == "SECTION":
            self.section = "?"
        elif name == "ENDSEC":
            self.section = ""
        elif name in ("TABLE", "ENDTAB"):
            self.table = name == "TABLE"
        elif self.section in ("ENTITIES", "BLOCKS") and name != "EOF":
            self.block = name == "BLOCK" or self.block and name != "ENDBLK"
            self.entity = at
            self.newer = name not in _R12_TYPES
            if name not in _SUB_ENTITIES and name not in ("BLOCK", "ENDBLK"):
                self.counts["entities"] += 1
        return True

    def mark(self) -> None:
        """Subclass markers for a newer entity written without them (R12 style), which the loader refuses:
        added to the ones the converter draws, the others left out."""
        out, at = self.out, self.entity
        name = out[at][1]
        body = out[at + 1:]
        del out[at + 1:]
        if name not in _SUBCLASSES:
            del out[at]
            self.dropped[name] = self.dropped.get(name, 0) + 1
            self.counts["entities"] -= 1
            self.last0 = self.entity = -1
            return
        self.counts["marked"] += 1
        k = 0
        while k < len(body) and (body[k][0] in _COMMON or body[k][0] == 102):
            k += 1
        own = [p for p in body[:k] if p[0] in (5, 330, 360, 102)]
        out.extend(own + [(100, "AcDbEntity")] + [p for p in body[:k] if p not in own]
                   + [(100, _SUBCLASSES[name])] + body[k:])

    def after_eof(self, i: int) -> None:
        self.eof = True
        self.out.append((0, "EOF"))
        if any(line.strip(" \t\r\x00\x1a") for line in itertools.islice(self.lines, i, None)):
            self.fixes.append("data after EOF ignored")

    def cut(self, complete: bool) -> None:
        """The file ends without EOF: what came before the cut is kept, the entity it cut is left out."""
        out = self.out
        if self.newer and not self.marked and self.entity >= 0:
            self.mark()
        where = f"the file ends at line {len(self.lines)} without EOF (cut off?)"
        name = out[self.last0][1] if self.last0 >= 0 else ""
        partial = name not in ("", "ENDSEC", "ENDTAB", "ENDBLK", "SEQEND") and not (
            complete and (self.complex < 0 or name == "SEQEND"))
        if self.section == "?" or name == "SECTION":
            del out[self.last0:]
            self.section = ""
        elif partial:
            start = self.complex if self.complex >= 0 else self.last0
            first = out[start][1]
            if self.section in ("ENTITIES", "BLOCKS") and first not in ("BLOCK", "ENDBLK"):
                self.counts["entities"] -= 1
            self.block = first == "ENDBLK" or self.block and first != "BLOCK"
            self.table = self.table and first != "TABLE"
            where += f", inside a {first} in the {self.section} section, which is left out"
        elif self.section:
            where += f", in the {self.section} section"
        if partial and self.section != "?":
            del out[self.complex if self.complex >= 0 else self.last0:]
        if self.block:
            out.append((0, "ENDBLK"))
        if self.table:
            out.append((0, "ENDTAB"))
        if self.section:
            out.append((0, "ENDSEC"))
        out.append((0, "EOF"))
        self.fixes.append(f"{where}: {self.counts['entities']} entities read before the cut")

    def report(self) -> None:
        c = self.counts
        texts = (("early", "an ENDSEC inside the HEADER skipped"), ("marked", "subclass markers added to {} entities"),
                 ("bad", "{} tags whose group code is no number left out"),
                 ("blanks", "blanks after {} names removed"),
                 ("lower", "{} entity or section names in lower case or with blanks read as upper case"))
        fixes = [text.format(c[key]) for key, text in texts if c[key]]
        if c["marked"] and _at_least_r2000(self.out):
            fixes.append("the version raised to R2000 for them")
        if self.dropped:
            fixes.append(f"{sum(self.dropped.values())} entities without subclass markers left out ("
                         + ", ".join(f"{n} {t}" for t, n in sorted(self.dropped.items())) + ")")
        self.fixes[:0] = fixes


def _at_least_r2000(pairs: List[Tuple[int, str]]) -> bool:
    """R12 has no LWPOLYLINE, ELLIPSE or SPLINE, and an R12 reader loses their flags and layers."""
    for i, pair in enumerate(pairs[:-1]):
        if pair == (9, "$ACADVER"):
            if pairs[i + 1][1].strip() <= "AC1009":
                pairs[i + 1] = (1, "AC1015")
                return True
            return False
    pairs[0:0] = [(0, "SECTION"), (2, "HEADER"), (9, "$ACADVER"), (1, "AC1015"), (0, "ENDSEC")]
    return True


def _rehandle(doc) -> int:
    """New handles for the entities whose handle another took in the database (the loader keeps
    only the last of them there, and an audit would delete the others)."""
    db = doc.entitydb
    moved = 0
    for block in doc.blocks:
        for e in block:
            kind = e.dxftype()
            for x in itertools.chain((e,), e.vertices if kind == "POLYLINE" else e.attribs if kind == "INSERT" else ()):
                handle = x.dxf.get("handle")
                if handle is None or db.get(handle) is not x:
                    x.dxf.handle = None
                    db.add(x)
                    moved += 1
    return moved


def _plain(e: BaseException) -> str:
    """What the DXF library found wrong, in the user's words: never the library's exception text."""
    from ezdxf.lldxf.const import DXFStructureError
    if isinstance(e, DXFStructureError) and "line" in str(e):
        return " ".join(str(e).replace("DXFStructureError:", "").split()).rstrip(".").lower()
    where = "its structure is"
    parts = (("block", "its blocks are"), ("table", "its tables are"), ("layout", "its layouts are"),
             ("objects", "its objects are"), ("dictionary", "its objects are"), ("header", "its header is"))
    for frame in reversed(traceback.extract_tb(e.__traceback__)):  # innermost first
        folder, _, file = frame.filename.rpartition("/")
        if "ezdxf" not in folder:
            continue
        found = [text for part, text in parts if part in file]
        if found or folder.endswith("entities") and not file.startswith(("dxf", "factory")):
            where = found[0] if found else f"its {file[:-3].upper()} entities are"
            break
    if isinstance(e, KeyError):
        return where.replace(" is", " refers").replace(" are", " refer") + " to an object the file does not hold"
    return f"{where} broken in a way the DXF library cannot read"


def _chunks(pairs: List[Tuple[int, str]], tick: Tick):
    from ezdxf.lldxf.types import DXFTag
    for k in range(0, len(pairs), _CHUNK):
        tick("loading", k, len(pairs))
        yield itertools.starmap(DXFTag, pairs[k:k + _CHUNK])


def _lines(data: bytes, encoding: str, fixes: List[str]) -> List[str]:
    text = data.decode(encoding, "surrogateescape").replace("\r\n", "\n")
    if "\n" not in text:
        text = text.replace("\r", "\n")
    lines = text.split("\n")
    while lines and not lines[-1].strip():
        lines.pop()
    # A writer that pads every line pads numbers and texts alike: all of it goes.
    if text.count(" \n") + text.count("\t\n") > 0.9 * len(lines):
        lines = [line.rstrip(" \t") for line in lines]
        fixes.append("blanks after every line removed")
    return lines


def load(data: bytes, tick: Optional[Tick] = None):
    """An ezdxf document from a DXF file's bytes and the notes of what was mended, or BadInput."""
    from ezdxf.document import Drawing
    tick = tick or (lambda *_: None)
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
            try:
                doc = Drawing.load(itertools.chain.from_iterable(_chunks(pairs, tick)))
            except Exception as normal:
                doc, moved = _recover(pairs, encoding, normal, fixes), 0
            else:
                moved = _rehandle(doc) if mender.counts["repeated"] else 0
    except MemoryError:
        raise BadInput("not enough memory to read the DXF") from None
    except RecursionError:
        raise BadInput("the DXF is nested too deeply to read") from None
    if moved:
        fixes.append(f"{moved} entities whose handle another entity had got new handles and are kept")
    return doc, fixes


def _recover(pairs: List[Tuple[int, str]], encoding: str, normal: Exception, fixes: List[str]):
    from ezdxf import recover
    import io
    text = "".join(f"{code}\n{value}\n" for code, value in pairs)
    try:
        doc, auditor = recover.read(io.BytesIO(text.encode(encoding, "surrogateescape")))
    except Exception:
        raise BadInput("not a readable DXF: " + _plain(normal)) from None
    counts = {}
    for fix in auditor.fixes:
        key = re.sub(r"\s*[(:#].*$", "", " ".join(str(fix.message).split()))
        counts[key] = counts.get(key, 0) + 1
    fixes.append(f"read in recover mode ({_plain(normal)})")
    fixes += [key if n == 1 else f"{key} ({n} times)" for key, n in counts.items()]
    return doc
