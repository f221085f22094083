"""Reads the version resource of a PE file and checks it against the one
version of the release. Used by the PE check and by the packaging."""
from __future__ import annotations

import struct
from dataclasses import dataclass, field

import pefile

KOREAN = 0x0412
ENGLISH = 0x0409
UNICODE = 1200
VFT_DLL = 2

# What every language block of Vortane.dll says, besides the two versions.
FIXED_STRINGS = {
    "CompanyName": "Gelvintra",
    "ProductName": "Vortane",
    "InternalName": "Vortane",
    "OriginalFilename": "Vortane.dll",
}


@dataclass
class VersionResource:
    """The parts of a VS_VERSIONINFO that Windows shows in a file's properties."""

    file_version: tuple[int, int, int, int]
    product_version: tuple[int, int, int, int]
    file_type: int
    translations: list[tuple[int, int]] = field(default_factory=list)
    # (language, code page) -> value name -> text
    strings: dict[tuple[int, int], dict[str, str]] = field(default_factory=dict)


def _four(ms: int, ls: int) -> tuple[int, int, int, int]:
    return (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)


def _translations(pe: pefile.PE, var: pefile.Structure) -> list[tuple[int, int]]:
    # pefile keeps only the last pair of a Translation value; read the words.
    start = var.get_file_offset()
    header = 6 + len("Translation\0") * 2
    value = (start + header + 3) & ~3
    data = pe.__data__[value : value + var.ValueLength]
    words = struct.unpack(f"<{len(data) // 2}H", data[: len(data) // 2 * 2])
    return [(words[i], words[i + 1]) for i in range(0, len(words) - 1, 2)]


def read_version_resource(path: str) -> VersionResource | None:
    """The version resource of the PE file at path, or None when it has none."""
    pe = pefile.PE(path)
    if not getattr(pe, "VS_FIXEDFILEINFO", None):
        return None
    fixed = pe.VS_FIXEDFILEINFO[0]
    result = VersionResource(
        file_version=_four(fixed.FileVersionMS, fixed.FileVersionLS),
        product_version=_four(fixed.ProductVersionMS, fixed.ProductVersionLS),
        file_type=fixed.FileType,
    )
    for info in getattr(pe, "FileInfo", [[]])[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                key = (int(table.LangID[:4], 16), int(table.LangID[4:], 16))
                result.strings[key] = {k.decode(): v.decode() for k, v in table.entries.items()}
        elif info.Key == b"VarFileInfo":
            for var in info.Var:
                if b"Translation" in var.entry:
                    result.translations += _translations(pe, var)
    return result


def parse_version(text: str) -> tuple[int, int, int]:
    """MAJOR.MINOR.PATCH as three numbers; ValueError for anything else."""
    parts = text.strip().split(".")
    # Each part a field of VS_FIXEDFILEINFO: 16 bits.
    if len(parts) != 3 or not all(p.isascii() and p.isdigit() and len(p) <= 5 and int(p) <= 0xFFFF for p in parts):
        shown = text if len(text) <= 40 else text[:40] + "..."
        raise ValueError(f"{shown!r} is not MAJOR.MINOR.PATCH (each at most 65535)")
    major, minor, patch = (int(p) for p in parts)
    return major, minor, patch


def version_problems(resource: VersionResource | None, version: str) -> list[str]:
    """Every field of Vortane.dll's version resource that differs from the
    release's version text (MAJOR.MINOR.PATCH) or is missing; empty when all agree."""
    if resource is None:
        return ["no version resource"]
    expected = parse_version(version) + (0,)
    problems = []
    if resource.file_version != expected:
        problems.append(f"file version {resource.file_version}, expected {expected}")
    if resource.product_version != expected:
        problems.append(f"product version {resource.product_version}, expected {expected}")
    if resource.file_type != VFT_DLL:
        problems.append(f"file type {resource.file_type}, expected a DLL")
    if not resource.translations or resource.translations[0] != (KOREAN, UNICODE):
        problems.append(f"translations {resource.translations}: Korean (0x0412, 1200) must come first")
    if set(resource.translations) != set(resource.strings):
        problems.append(f"translations {resource.translations} but string blocks {sorted(resource.strings)}")
    for (language, code_page), values in sorted(resource.strings.items()):
        block = f"block {language:04x}{code_page:04x}"
        wanted = dict(FIXED_STRINGS, FileVersion=version, ProductVersion=version)
        for name, text in wanted.items():
            if values.get(name) != text:
                problems.append(f"{block}: {name} is {values.get(name)!r}, expected {text!r}")
        if not values.get("FileDescription", "").strip():
            problems.append(f"{block}: no FileDescription")
        if "Gelvintra" not in values.get("LegalCopyright", ""):
            problems.append(f"{block}: LegalCopyright {values.get('LegalCopyright')!r} does not name Gelvintra")
    return problems
