"""The host's JSON reader: the same files taken and refused, with the same
"LINE: PATH: message" errors (Python's own reader takes NaN, repeated fields,
numbers out of range and lone surrogates, which the host refuses).
"""
import math
import re

MAX_DEPTH = 64


class DrawingError(Exception):
    pass


def error_at(line, path, message):
    text = f"{path}: {message}" if path else message
    out = []
    for ch in text:
        o = ord(ch)
        if ch == "\n":
            out.append("\\n")
        elif o < 0x20 or o == 0x7F:
            out.append(f"\\x{o:02X}")
        else:
            out.append(ch)
    return f"{line}: " + "".join(out)


def item_path(parent, index):
    return f"{parent}[{index}]"


def field_path(parent, key):
    return f"{parent}.{key}" if parent else key


class Value:
    __slots__ = ("kind", "line", "number", "text", "items", "fields")

    def __init__(self, kind, line):
        self.kind = kind
        self.line = line
        self.number = 0.0
        self.text = ""
        self.items = []
        self.fields = []  # (key, line, value) in file order


_NUMBER = re.compile(rb"-?(?:0|[1-9][0-9]*)(?:\.[0-9]+)?(?:[eE][+-]?[0-9]+)?")
_ALNUM = frozenset(b"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.")
_AFTER_NUMBER = _ALNUM | frozenset(b"+-")
_SIMPLE_ESCAPES = {ord('"'): '"', ord("\\"): "\\", ord("/"): "/", ord("b"): "\b", ord("f"): "\f",
                   ord("n"): "\n", ord("r"): "\r", ord("t"): "\t"}


class _Parser:
    def __init__(self, data):
        self.t = data
        self.pos = 0
        self.line = 1

    def fail(self, path, message):
        raise DrawingError(error_at(self.line, path, message))

    def peek(self):
        return self.t[self.pos] if self.pos < len(self.t) else 0

    def skip_space(self):
        t, n = self.t, len(self.t)
        while self.pos < n:
            c = t[self.pos]
            if c == 0x0A:
                self.line += 1
            elif c not in (0x20, 0x09, 0x0D):
                return
            self.pos += 1

    @staticmethod
    def describe(c):
        if c == 0:
            return "the end of the file"
        if c < 0x20 or c >= 0x7F:
            return "a non-printing byte"
        return f"'{chr(c)}'"

    def document(self):
        if self.t[:3] == b"\xef\xbb\xbf":
            self.pos = 3
        self.skip_space()
        if self.pos == len(self.t):
            self.fail("", "the file holds no JSON value")
        root = self.value("", 0)
        self.skip_space()
        if self.pos != len(self.t):
            self.fail("", "unexpected text after the end of the document")
        return root

    def value(self, path, depth):
        # An explicit stack would avoid recursion; the depth limit keeps it to 64 frames.
        c = self.peek()
        if c in (0x7B, 0x5B):
            if depth >= MAX_DEPTH:
                self.fail(path, "nested too deeply")
            return self.obj(path, depth) if c == 0x7B else self.arr(path, depth)
        v = Value(None, self.line)
        if c == 0x22:
            v.kind = "string"
            v.text = self.string(path)
            return v
        if c == 0x2D or 0x30 <= c <= 0x39:
            v.kind = "number"
            v.number = self.number(path)
            return v
        for word, kind in ((b"true", "bool"), (b"false", "bool"), (b"null", "null")):
            if self.t.startswith(word, self.pos):
                self.pos += len(word)
                v.kind = kind
                return v
        self.fail(path, "expected a value, found " + self.describe(c))

    def opened(self, close):
        """Past the opening bracket; True when the closing one follows at once."""
        self.pos += 1
        self.skip_space()
        if self.peek() == close:
            self.pos += 1
            return True
        return False

    def closed(self, path, close, what):
        """After an item: True at the closing bracket, False past a comma."""
        self.skip_space()
        c = self.peek()
        if c == 0x2C:
            self.pos += 1
            self.skip_space()
            return False
        if c == close:
            self.pos += 1
            return True
        self.fail(path, f"expected ',' or '{chr(close)}' after {what}, found " + self.describe(c))

    def obj(self, path, depth):
        v = Value("object", self.line)
        if self.opened(0x7D):
            return v
        keys = set()
        while True:
            if self.peek() != 0x22:
                self.fail(path, "expected a field name in quotes, found " + self.describe(self.peek()))
            key_line = self.line
            key = self.string(path)
            fpath = field_path(path, key)
            if key in keys:
                self.fail(fpath, "the field is given twice")
            keys.add(key)
            self.skip_space()
            if self.peek() != 0x3A:
                self.fail(fpath, "expected ':' after the field name, found " + self.describe(self.peek()))
            self.pos += 1
            self.skip_space()
            v.fields.append((key, key_line, self.value(fpath, depth + 1)))
            if self.closed(path, 0x7D, "a field"):
                return v

    def arr(self, path, depth):
        v = Value("array", self.line)
        if self.opened(0x5D):
            return v
        while True:
            v.items.append(self.value(item_path(path, len(v.items)), depth + 1))
            if self.closed(path, 0x5D, "an item"):
                return v

    def number(self, path):
        t = self.t
        start = self.pos
        m = _NUMBER.match(t, start)
        if m and (m.end() == len(t) or t[m.end()] not in _AFTER_NUMBER):
            value = float(m.group())
            if math.isfinite(value) and not _underflows(m.group(), value):
                self.pos = m.end()
                return value
        # The slow way for the host's exact message.
        pos = start
        if pos < len(t) and t[pos] == 0x2D:
            pos += 1

        def digits(p):
            q = p
            while q < len(t) and 0x30 <= t[q] <= 0x39:
                q += 1
            return q

        if pos < len(t) and t[pos] == 0x30:
            pos += 1
        else:
            q = digits(pos)
            if q == pos:
                self.pos = pos
                self.fail(path, "expected digits in a number")
            pos = q
        if pos < len(t) and t[pos] == 0x2E:
            q = digits(pos + 1)
            if q == pos + 1:
                self.pos = q
                self.fail(path, "expected digits after the decimal point")
            pos = q
        if pos < len(t) and t[pos] in (0x65, 0x45):
            pos += 1
            if pos < len(t) and t[pos] in (0x2B, 0x2D):
                pos += 1
            q = digits(pos)
            if q == pos:
                self.pos = q
                self.fail(path, "expected digits in the exponent")
            pos = q
        self.pos = pos
        if pos < len(t) and t[pos] in _ALNUM:
            self.fail(path, "malformed number")
        value = float(t[start:pos])
        if not math.isfinite(value) or _underflows(t[start:pos], value):
            self.fail(path, "number out of range")
        return value

    def utf8_length(self):
        t = self.t
        left = len(t) - self.pos
        b0 = t[self.pos]
        if 0xC2 <= b0 <= 0xDF:
            length, cp = 2, b0 & 0x1F
        elif 0xE0 <= b0 <= 0xEF:
            length, cp = 3, b0 & 0x0F
        elif 0xF0 <= b0 <= 0xF4:
            length, cp = 4, b0 & 0x07
        else:
            return 0
        if left < length:
            return 0
        for i in range(1, length):
            b = t[self.pos + i]
            if b & 0xC0 != 0x80:
                return 0
            cp = (cp << 6) | (b & 0x3F)
        if (length == 3 and cp < 0x800) or (length == 4 and cp < 0x10000) or 0xD800 <= cp <= 0xDFFF or cp > 0x10FFFF:
            return 0
        return length

    def hex4(self):
        if len(self.t) - self.pos < 4:
            return None
        cp = 0
        for i in range(4):
            c = self.t[self.pos + i]
            if 0x30 <= c <= 0x39:
                d = c - 0x30
            elif 0x61 <= c <= 0x66:
                d = c - 0x61 + 10
            elif 0x41 <= c <= 0x46:
                d = c - 0x41 + 10
            else:
                # The host reads digit by digit and stops at the first bad one.
                self.pos += i
                return None
            cp = (cp << 4) | d
        self.pos += 4
        return cp

    def string(self, path):
        t = self.t
        self.pos += 1
        out = []
        while True:
            if self.pos >= len(t):
                self.fail(path, "the text has no closing quote")
            c = t[self.pos]
            if c == 0x22:
                self.pos += 1
                return "".join(out)
            if c < 0x20:
                self.fail(path, "the text has no closing quote on its line" if c == 0x0A
                          else "a control character inside a text")
            if c >= 0x80:
                n = self.utf8_length()
                if n == 0:
                    self.fail(path, "the text is not valid UTF-8")
                out.append(t[self.pos:self.pos + n].decode("utf-8"))
                self.pos += n
                continue
            if c != 0x5C:
                # Plain ASCII runs in one step.
                end = self.pos + 1
                while end < len(t) and 0x20 <= t[end] < 0x80 and t[end] not in (0x22, 0x5C):
                    end += 1
                out.append(t[self.pos:end].decode("ascii"))
                self.pos = end
                continue
            self.pos += 1
            e = self.peek()
            self.pos += 1
            if e in _SIMPLE_ESCAPES:
                out.append(_SIMPLE_ESCAPES[e])
            elif e == 0x75:
                cp = self.hex4()
                if cp is None:
                    self.fail(path, "expected four hex digits after \\u")
                if 0xD800 <= cp <= 0xDBFF:
                    low = None
                    if t[self.pos:self.pos + 2] == b"\\u":
                        self.pos += 2
                        low = self.hex4()
                    if low is None or not 0xDC00 <= low <= 0xDFFF:
                        self.fail(path, "a \\u surrogate without its pair")
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00)
                elif 0xDC00 <= cp <= 0xDFFF:
                    self.fail(path, "a \\u surrogate without its pair")
                if cp == 0:
                    self.fail(path, "a NUL character inside a text")
                out.append(chr(cp))
            else:
                if e <= 0x20 or e >= 0x7F:
                    self.fail(path, "a backslash without an escape after it")
                self.fail(path, "unknown escape \\" + chr(e))


def _underflows(text, value):
    # The host's number reader refuses a number too small for a double
    # (not zero, but below the smallest one), as it refuses one too large.
    if value != 0.0:
        return False
    mantissa = re.split(rb"[eE]", text)[0]
    return any(ch in b"123456789" for ch in mantissa)


def parse_json(data):
    """The host's JSON reader over bytes: a tree of Value, or DrawingError."""
    return _Parser(data).document()
