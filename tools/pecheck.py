#!/usr/bin/python3
"""Checks the shipped PE files: Vortane.dll is x64, exports exactly Startup,
imports only VekLib.dll and Windows system DLLs, and its version resource
gives the release's version in every field.

    tools/pecheck.py BIN_DIR VERSION
"""
import os
import subprocess
import sys

import pefile

from version_resource import parse_version, read_version_resource, version_problems

SYSTEM_DLLS = {
    "kernel32.dll", "user32.dll", "gdi32.dll", "advapi32.dll", "shell32.dll",
    "comctl32.dll", "msvcrt.dll", "ole32.dll", "shlwapi.dll",
}


def check_module(path, expected_exports, allowed_imports):
    problems = []
    pe = pefile.PE(path)
    name = os.path.basename(path)
    if pe.FILE_HEADER.Machine != pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"]:
        problems.append(f"{name}: not an x64 image")
    exports = []
    if hasattr(pe, "DIRECTORY_ENTRY_EXPORT"):
        exports = sorted((e.name or b"").decode() for e in pe.DIRECTORY_ENTRY_EXPORT.symbols)
    if expected_exports is not None and exports != sorted(expected_exports):
        problems.append(f"{name}: exports {exports}, expected {sorted(expected_exports)}")
    imports = [e.dll.decode() for e in getattr(pe, "DIRECTORY_ENTRY_IMPORT", [])]
    for dll in imports:
        if dll.lower() not in allowed_imports:
            problems.append(f"{name}: imports {dll}")
    return problems, exports, imports


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    bin_dir, version = sys.argv[1], sys.argv[2]
    try:
        parse_version(version)
    except ValueError as e:
        print(f"pecheck: VERSION {e}", file=sys.stderr)
        return 2
    module = os.path.join(bin_dir, "Vortane.dll")
    if not os.path.exists(module):
        print(f"pecheck: {module} is missing", file=sys.stderr)
        return 1
    # The module subclasses its controls with SetWindowLongPtrW: an import of
    # COMCTL32 would tie it to whichever copy the host's manifest binds.
    module_imports = (SYSTEM_DLLS - {"comctl32.dll"}) | {"veklib.dll"}
    problems, exports, imports = check_module(module, ["Startup"], module_imports)
    if "VekLib.dll" not in imports:
        problems.append("Vortane.dll: does not import VekLib.dll")
    print(f"Vortane.dll: x64, exports {exports}, imports {imports}")
    more = version_problems(read_version_resource(module), version)
    problems += [f"Vortane.dll: version resource: {p}" for p in more]
    if not more:
        print(f"Vortane.dll: version {version} in the fixed block and in every language block")

    for extra in ("VekLib.dll", "vekhost.exe"):
        path = os.path.join(bin_dir, extra)
        if os.path.exists(path):
            more, _, imps = check_module(path, None, SYSTEM_DLLS | {"veklib.dll", "comdlg32.dll", "windowscodecs.dll", "version.dll"})
            problems += more
            print(f"{extra}: imports {imps}")

    resources = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pecheck_resources.py")
    if os.path.exists(resources):
        if subprocess.call([sys.executable, resources, module]) != 0:
            problems.append("Vortane.dll: resource check failed")

    for p in problems:
        print("pecheck: " + p, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
