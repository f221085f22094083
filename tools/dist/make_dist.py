#!/usr/bin/python3
"""Writes the release packages of a cross build into OUT_DIR:
Vortane-VERSION-x64.msi (wixl), Vortane-VERSION-x64.zip (the same layout:
bin/Vortane.dll, vek_ap/Vortane1.txt, vek_ap/Vortane2.txt) and SHA256SUMS.

    tools/dist/make_dist.py CROSS_BUILD_DIR OUT_DIR

VERSION is the one the build was configured with (CROSS_BUILD_DIR/version.txt);
the DLL's version resource must say the same in every field.
"""
from __future__ import annotations

import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import uuid
import zipfile

import pefile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.dirname(HERE))

from version_resource import parse_version, read_version_resource, version_problems  # noqa: E402

UPGRADE_CODE = uuid.UUID("12c7e4a7-23d2-4c39-bd0e-f92f2f46c5d8")
MASTER_FILES = ("Vortane1.txt", "Vortane2.txt")
# The package's layout, as the MSI installs it below BASEFOLDER.
LAYOUT = ("bin/Vortane.dll",) + tuple(f"vek_ap/{name}" for name in MASTER_FILES)

# msidbComponentAttributes: Permanent (never removed), NeverOverwrite (not
# installed over an existing key file), 64-bit.
MASTER_COMPONENT_ATTRIBUTES = 0x10 | 0x80 | 0x100
MASTER_COMPONENTS = ("BoltMasterFile", "ScrewPlugMasterFile")


class DistError(Exception):
    """A package cannot be made; the message says why."""


def product_code(version: str) -> str:
    """The ProductCode of a version: the same for every build of that version,
    a new one for every version, as a major upgrade needs."""
    return str(uuid.uuid5(UPGRADE_CODE, f"Vortane {version} x64")).upper()


def package_names(version: str) -> tuple[str, str]:
    """The file names of the MSI and the zip of a version."""
    return f"Vortane-{version}-x64.msi", f"Vortane-{version}-x64.zip"


def read_build_version(cross: str) -> str:
    """The version the cross build was configured with."""
    path = os.path.join(cross, "version.txt")
    try:
        with open(path, "rb") as f:
            version = f.read(64).decode("ascii", "replace").strip()
    except OSError as e:
        raise DistError(f"{path}: {e.strerror} (configure the cross build first)") from e
    try:
        parse_version(version)
    except ValueError as e:
        raise DistError(f"{path}: {e}") from e
    return version


def layout_sources(cross: str) -> dict[str, str]:
    """Each path of the layout and the file it is made from: the built DLL
    and the shipped master files, whose bytes go into the packages unchanged."""
    sources = {"bin/Vortane.dll": os.path.join(cross, "app", "bin", "Vortane.dll")}
    for name in MASTER_FILES:
        sources[f"vek_ap/{name}"] = os.path.join(ROOT, "samples", name)
    return sources


def stage_layout(cross: str, stage: str, version: str) -> None:
    """Copies the package's files into stage, checking each one first."""
    for inside, source in layout_sources(cross).items():
        if not os.path.isfile(source):
            raise DistError(f"{source} is missing")
        target = os.path.join(stage, inside)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copyfile(source, target)
    dll = os.path.join(stage, "bin", "Vortane.dll")
    try:
        problems = version_problems(read_version_resource(dll), version)
    except pefile.PEFormatError as e:
        raise DistError(f"{layout_sources(cross)['bin/Vortane.dll']}: not a PE file ({e})") from e
    if problems:
        raise DistError(f"Vortane.dll is not version {version}: " + "; ".join(problems))
    for name in MASTER_FILES:
        with open(os.path.join(stage, "vek_ap", name), "rb") as f:
            data = f.read()
        # Notepad and the module both read CR LF; a bare LF is a stray edit.
        if data.replace(b"\r\n", b"").count(b"\n") or data.replace(b"\r\n", b"").count(b"\r"):
            raise DistError(f"samples/{name}: every line must end in CR LF")


def run(command: list[str], cwd: str | None = None) -> str:
    """Runs a packaging tool; its output, or DistError with what it said."""
    done = subprocess.run(command, capture_output=True, text=True, cwd=cwd)
    if done.returncode != 0:
        raise DistError(f"{command[0]} failed ({done.returncode}): {done.stderr.strip() or done.stdout.strip()}")
    return done.stdout


def msi_table(msi: str, table: str) -> list[list[str]]:
    """The rows of an MSI table (msiinfo export), without its three header lines."""
    lines = run(["msiinfo", "export", msi, table]).replace("\r\n", "\n").split("\n")
    return [line.split("\t") for line in lines[3:] if line]


def build_msi(stage: str, version: str, msi: str) -> None:
    """wixl's package, then the table entries wixl cannot write, read back."""
    # wixl takes only relative file sources.
    run([
        "wixl", "-a", "x64", "-o", os.path.abspath(msi),
        "-D", f"Version={version}", "-D", f"ProductCode={product_code(version)}",
        "-D", f"SourceDir={os.path.basename(stage)}", os.path.join(HERE, "vortane.wxs"),
    ], cwd=os.path.dirname(os.path.abspath(stage)))
    # wixl warns about NeverOverwrite and Permanent and drops them, and leaves
    # File.Version empty (an unversioned DLL is replaced by dates, not versions).
    version4 = ".".join(str(n) for n in parse_version(version) + (0,))
    components = " OR ".join(f"`Component` = '{c}'" for c in MASTER_COMPONENTS)
    run(["msibuild", msi, "-q", f"UPDATE `Component` SET `Attributes` = {MASTER_COMPONENT_ATTRIBUTES} WHERE {components}"])
    run(["msibuild", msi, "-q", f"UPDATE `File` SET `Version` = '{version4}', `Language` = '1042' WHERE `File` = 'VortaneDll'"])
    run(["msibuild", msi, "-q", "DELETE FROM `MsiFileHash` WHERE `File_` = 'VortaneDll'"])

    attributes = {row[0]: int(row[3]) for row in msi_table(msi, "Component")}
    for component in MASTER_COMPONENTS:
        if attributes.get(component) != MASTER_COMPONENT_ATTRIBUTES:
            raise DistError(f"{msi}: component {component} has attributes {attributes.get(component)}")
    versions = {row[0]: row[4] for row in msi_table(msi, "File")}
    if versions.get("VortaneDll") != version4:
        raise DistError(f"{msi}: Vortane.dll's file version is {versions.get('VortaneDll')!r}")


def build_zip(stage: str, archive: str) -> None:
    """The staged layout as a zip, entries in the layout's order."""
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
        for inside in LAYOUT:
            z.write(os.path.join(stage, inside), inside)


def sha256_of(path: str) -> str:
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def make_dist(cross: str, out: str) -> list[str]:
    """Writes the two packages and SHA256SUMS into out, replacing an earlier
    release's; returns the paths written. Nothing is left half written."""
    version = read_build_version(cross)
    msi_name, zip_name = package_names(version)
    os.makedirs(out, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix=".dist-", dir=out) as work:
        stage = os.path.join(work, "layout")
        stage_layout(cross, stage, version)
        build_msi(stage, version, os.path.join(work, msi_name))
        build_zip(stage, os.path.join(work, zip_name))
        # CR LF: the file is opened in Notepad as often as it is checked with sha256sum -c.
        sums = "".join(f"{sha256_of(os.path.join(work, n))}  {n}\r\n" for n in (msi_name, zip_name))
        with open(os.path.join(work, "SHA256SUMS"), "w", encoding="ascii", newline="") as f:
            f.write(sums)
        for old in os.listdir(out):
            if old.startswith("Vortane-") and old.endswith(("-x64.msi", "-x64.zip")):
                os.remove(os.path.join(out, old))
        written = []
        for name in (msi_name, zip_name, "SHA256SUMS"):
            os.replace(os.path.join(work, name), os.path.join(out, name))
            written.append(os.path.join(out, name))
    return written


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        written = make_dist(sys.argv[1], sys.argv[2])
    except DistError as e:
        print(f"make_dist: {e}", file=sys.stderr)
        return 1
    for path in written:
        print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
