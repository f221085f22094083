#!/usr/bin/python3
"""The release packages as a CAD administrator uses them: what make dist
wrote, installed, updated and removed with msiexec under Wine, and the zip
unpacked by hand.

    tests/dist/test_packages.py DIST_DIR CROSS_BUILD_DIR

The Wine part runs in a session of its own (tools/wine-session) on a prefix
made afresh in BUILD/dist-test/wine, so it starts from a Windows that has
never seen the module and touches no other test's registry. The update is a
real package of a newer version: the same tree copied with the version
raised, its DLL built from that copy.
"""
from __future__ import annotations

import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools"))
sys.path.insert(0, os.path.join(ROOT, "tools", "dist"))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import make_dist  # noqa: E402
import vektest  # noqa: E402
from version_resource import parse_version, read_version_resource, version_problems  # noqa: E402

DIST = os.environ.get("VORTANE_DIST", "")
CROSS = os.environ.get("VORTANE_CROSS", "")
SETTINGS_KEY = vektest.SETTINGS_KEY
INSTALLER_KEY = r"HKLM\SOFTWARE\Gelvintra\Vortane"
UNINSTALL_KEY = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
SUMMARY = re.compile(r"^message: -\.육각볼트 작성수량 : (\d+)\\n-\.스크류 플러스 작성수량 : (\d+)$")
DRAWING = os.path.join(ROOT, "samples", "small-plate.json")
EXPECTED_COUNTS = (6, 2)
# A Windows installer's failure (ERROR_INSTALL_FAILURE) as a Unix exit status.
INSTALL_FAILURE = 1603 % 256
LAYOUT = list(make_dist.LAYOUT)


def read(path: str) -> bytes:
    with open(path, "rb") as f:
        return f.read()


def digest(data: bytes) -> str:
    """A short name for a file's bytes in failure messages."""
    return hashlib.sha256(data).hexdigest()[:16]


def bumped(version: str) -> str:
    major, minor, patch = parse_version(version)
    return f"{major}.{minor}.{patch + 1}"


def run(args: list[str], timeout: int = 300, **kwargs) -> subprocess.CompletedProcess:
    return subprocess.run(args, capture_output=True, timeout=timeout, **kwargs)


def build_newer_release(work: str, version: str) -> str:
    """The tracked tree copied to work/src with the next patch version, its
    DLL built there (cross, the module's target only) and packaged into
    work/dist; returns that folder."""
    source = os.path.join(work, "src")
    files = run(["git", "-C", ROOT, "ls-files", "-z"], check=True).stdout.decode().split("\0")
    for name in filter(None, files):
        if os.path.isfile(os.path.join(ROOT, name)):
            os.makedirs(os.path.dirname(os.path.join(source, name)), exist_ok=True)
            shutil.copy2(os.path.join(ROOT, name), os.path.join(source, name))
    top = os.path.join(source, "CMakeLists.txt")
    text = read(top).decode()
    line = f"project(Vortane VERSION {version} "
    assert text.count(line) == 1, f"CMakeLists.txt has no single {line!r}"
    with open(top, "w", encoding="utf-8") as f:
        f.write(text.replace(line, f"project(Vortane VERSION {bumped(version)} "))
    build = os.path.join(work, "cross")
    jobs = str(min(8, os.cpu_count() or 2))
    for command in (
        ["cmake", "-S", source, "-B", build, "-DCMAKE_BUILD_TYPE=Release",
         "-DCMAKE_TOOLCHAIN_FILE=" + os.path.join(source, "cmake", "mingw-w64.cmake")],
        ["cmake", "--build", build, "-j", jobs, "--target", "Vortane"],
        ["/usr/bin/python3", os.path.join(source, "tools", "dist", "make_dist.py"), build, os.path.join(work, "dist")],
    ):
        done = run(command, timeout=1200, cwd=source)
        assert done.returncode == 0, f"{command}: {done.stdout.decode()[-2000:]}{done.stderr.decode()[-2000:]}"
    return os.path.join(work, "dist")


class PackagesAsWritten(unittest.TestCase):
    """What make dist wrote, read back without installing it."""

    def setUp(self):
        self.version = make_dist.read_build_version(CROSS)
        self.msi, self.zip = (os.path.join(DIST, n) for n in make_dist.package_names(self.version))

    def test_dist_holds_both_packages_of_the_one_version_and_their_checksums(self):
        self.assertEqual(sorted(os.listdir(DIST)), sorted(["SHA256SUMS", *make_dist.package_names(self.version)]))
        sums = read(os.path.join(DIST, "SHA256SUMS"))
        self.assertNotIn(b"\n", sums.replace(b"\r\n", b""), "SHA256SUMS lines end in CR LF")
        check = run(["sha256sum", "--strict", "-c", "SHA256SUMS"], cwd=DIST)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        self.assertEqual(len(sums.splitlines()), 2)

    def test_the_packaged_dll_is_the_built_one_with_every_version_field_equal_to_the_version(self):
        with zipfile.ZipFile(self.zip) as z:
            self.assertEqual(z.namelist(), LAYOUT)
            dll = z.read("bin/Vortane.dll")
            for name in make_dist.MASTER_FILES:
                self.assertEqual(z.read(f"vek_ap/{name}"), read(os.path.join(ROOT, "samples", name)), name)
        self.assertEqual(digest(dll), digest(read(os.path.join(CROSS, "app", "bin", "Vortane.dll"))))
        with tempfile.TemporaryDirectory() as work:
            packaged = os.path.join(work, "Vortane.dll")
            with open(packaged, "wb") as f:
                f.write(dll)
            self.assertEqual(version_problems(read_version_resource(packaged), self.version), [])

    def test_the_msi_is_a_64_bit_per_machine_package_of_the_version_whose_tables_wixl_could_not_write_are_set(self):
        properties = {row[0]: row[1] for row in make_dist.msi_table(self.msi, "Property")}
        self.assertEqual(properties["ProductVersion"], self.version)
        self.assertEqual(properties["ProductCode"], "{" + make_dist.product_code(self.version) + "}")
        self.assertEqual(properties["ProductName"], "Vortane")
        self.assertEqual(properties["Manufacturer"], "Gelvintra")
        self.assertEqual(properties["ALLUSERS"], "1")
        components = {row[0]: (int(row[3]), row[2]) for row in make_dist.msi_table(self.msi, "Component")}
        self.assertEqual(components["Module"], (0x100, "MODULEFOLDER"))
        for name in make_dist.MASTER_COMPONENTS:
            self.assertEqual(components[name], (0x190, "MASTERFOLDER"), name)
        summary = run(["msiinfo", "suminfo", self.msi], check=True).stdout.decode()
        self.assertIn("Template: x64;", summary)

    def test_no_package_names_a_path_of_the_machine_that_built_it(self):
        with zipfile.ZipFile(self.zip) as z:
            texts = [" ".join(z.namelist())]
        for table in run(["msiinfo", "tables", self.msi], check=True).stdout.decode().split():
            texts.append(run(["msiinfo", "export", self.msi, table]).stdout.decode("utf-8", "replace"))
        texts.append(run(["msiinfo", "suminfo", self.msi], check=True).stdout.decode())
        for forbidden in (ROOT, os.path.abspath(CROSS), os.path.abspath(DIST), "/tmp/", "Z:\\"):
            for text in texts:
                self.assertNotIn(forbidden, text)


class InstallUpdateRemove(unittest.TestCase):
    """msiexec under Wine, as a shop deploys to its CAD seats."""

    @classmethod
    def setUpClass(cls):
        cls.version = make_dist.read_build_version(CROSS)
        cls.newer = bumped(cls.version)
        cls.work = os.path.join(os.path.dirname(os.path.abspath(CROSS)), "dist-test")
        cls.drive_c = os.path.join(os.environ["WINEPREFIX"], "drive_c")
        cls.newer_dist = build_newer_release(os.path.join(cls.work, "newer"), cls.version)
        cls.msi = os.path.join(DIST, make_dist.package_names(cls.version)[0])
        cls.newer_msi = os.path.join(cls.newer_dist, make_dist.package_names(cls.newer)[0])

    def host(self, base: str) -> str:
        """A CAD program installed in C:\\BASE\\bin before the module is: the harness and VekLib.dll."""
        folder = os.path.join(self.drive_c, base, "bin")
        os.makedirs(folder, exist_ok=True)
        for name in ("vekhost.exe", "VekLib.dll"):
            shutil.copy2(os.path.join(CROSS, "app", "bin", name), folder)
        return os.path.join(self.drive_c, base)

    def msiexec(self, *args: str) -> int:
        return run(["wine", "msiexec", *args, "/qn"], timeout=300).returncode

    def reg_values(self, key: str) -> dict[str, str]:
        """The key's values (name -> text); empty when the key does not exist."""
        proc = run(["wine", "reg", "query", key, "/reg:64"])
        if proc.returncode != 0:
            # reg.exe has been seen to fail once without a word on a loaded machine.
            proc = run(["wine", "reg", "query", key, "/reg:64"])
        values = {}
        for line in proc.stdout.decode("cp949", "replace").splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[1].startswith("REG_"):
                values[parts[0]] = parts[2] if len(parts) == 3 else ""
        return values

    def installed_products(self) -> dict[str, str]:
        """The installed-programs list entries named Vortane: product code -> DisplayVersion."""
        listing = run(["wine", "uninstaller", "--list"], check=True).stdout.decode("utf-8", "replace")
        codes = [line.split("|||")[0] for line in listing.splitlines() if line.endswith("|||Vortane")]
        return {code: self.reg_values(f"{UNINSTALL_KEY}\\{code}").get("DisplayVersion", "") for code in codes}

    def create_pass(self, exe: str, ui: str = "ok", out: str | None = None) -> tuple[int, int]:
        """start; pick all; confirm on the sample drawing with the host at exe (a C: path); the two counts."""
        args = ["wine", exe, vektest.to_windows(DRAWING), "--run", "start; pick all; confirm", "--ui", ui]
        if out:
            args += ["--out", vektest.to_windows(out)]
        proc = run(args, timeout=120)
        lines = proc.stdout.decode("utf-8", "replace").splitlines()
        self.assertEqual(proc.returncode, 0, lines + proc.stderr.decode("utf-8", "replace").splitlines())
        counts = [tuple(int(n) for n in m.groups()) for m in map(SUMMARY.match, lines) if m]
        self.assertEqual(len(counts), 1, lines)
        return counts[0]

    def version_seen_by_windows(self, exe: str) -> str:
        proc = run(["wine", exe, "--version"], timeout=60)
        lines = proc.stdout.decode("utf-8", "replace").splitlines()
        self.assertEqual(proc.returncode, 0, lines)
        return lines[-1].rsplit(": ", 1)[-1]

    def assert_layout(self, base: str, dll: bytes, master: dict[str, bytes]):
        self.assertEqual(digest(read(os.path.join(base, "bin", "Vortane.dll"))), digest(dll), "Vortane.dll")
        for name, data in master.items():
            self.assertEqual(read(os.path.join(base, "vek_ap", name)), data, name)

    def test_install_run_update_remove_keep_the_shops_tables_and_settings(self):
        cad = self.host("CAD Host")
        exe = r"C:\CAD Host\bin\vekhost.exe"
        with zipfile.ZipFile(os.path.join(DIST, make_dist.package_names(self.version)[1])) as z:
            shipped = {name: z.read(name) for name in LAYOUT}
        newer_dll = zipfile.ZipFile(os.path.join(self.newer_dist, make_dist.package_names(self.newer)[1])).read(
            "bin/Vortane.dll")
        # The shop already keeps its own screw plug table (saved with LF line ends).
        os.makedirs(os.path.join(cad, "vek_ap"))
        shop_plugs = shipped["vek_ap/Vortane2.txt"].replace(b"\r\n", b"\n")
        with open(os.path.join(cad, "vek_ap", "Vortane2.txt"), "wb") as f:
            f.write(shop_plugs)

        # A Windows that has never seen the module.
        self.assertEqual(self.installed_products(), {})
        self.assertEqual(self.reg_values(SETTINGS_KEY), {})
        self.assertEqual(self.reg_values(INSTALLER_KEY), {})

        # Install with both folders given.
        self.assertEqual(self.msiexec("/i", vektest.to_windows(self.msi), r"MODULEFOLDER=C:\CAD Host\bin",
                                      r"BASEFOLDER=C:\CAD Host"), 0)
        self.assert_layout(cad, shipped["bin/Vortane.dll"],
                           {"Vortane1.txt": shipped["vek_ap/Vortane1.txt"], "Vortane2.txt": shop_plugs})
        self.assertFalse(os.path.exists(os.path.join(self.drive_c, "Program Files", "Gelvintra")))
        self.assertEqual(self.installed_products(), {"{" + make_dist.product_code(self.version) + "}": self.version})
        self.assertEqual(self.version_seen_by_windows(exe), self.version)

        # The CAD runs the module from the installed layout; its first run writes the defaults.
        first_drawing = os.path.join(self.work, "first.json")
        self.assertEqual(self.create_pass(exe, out=first_drawing), EXPECTED_COUNTS)
        self.assertEqual(self.reg_values(SETTINGS_KEY), vektest.DEFAULT_SETTINGS)

        # The user edits the bolt table in Notepad and puts the bolts on layer 920 in the dialog.
        bolts = os.path.join(cad, "vek_ap", "Vortane1.txt")
        edited = read(bolts).replace(b"10\t16\t17\r\n", b"10\t16\t18\r\n") + b"36\t54\t55\r\n"
        self.assertNotEqual(edited, read(bolts))
        with open(bolts, "wb") as f:
            f.write(edited)
        self.assertEqual(self.create_pass(exe, ui="text 12018 920; ok"), EXPECTED_COUNTS)
        settings = self.reg_values(SETTINGS_KEY)
        self.assertEqual(settings, dict(vektest.DEFAULT_SETTINGS, mLayer1="920"))

        # The newer package, given no folders: it replaces the DLL where it is and keeps the shop's data.
        self.assertEqual(self.msiexec("/i", vektest.to_windows(self.newer_msi)), 0)
        self.assert_layout(cad, newer_dll, {"Vortane1.txt": edited, "Vortane2.txt": shop_plugs})
        installed_dll = os.path.join(cad, "bin", "Vortane.dll")
        self.assertEqual(version_problems(read_version_resource(installed_dll), self.newer), [])
        self.assertEqual(self.version_seen_by_windows(exe), self.newer)
        self.assertEqual(self.installed_products(), {"{" + make_dist.product_code(self.newer) + "}": self.newer})
        self.assertEqual(self.reg_values(SETTINGS_KEY), settings)
        self.assertFalse(os.path.exists(os.path.join(self.drive_c, "Program Files", "Gelvintra")))
        self.assertEqual(self.create_pass(exe), EXPECTED_COUNTS)

        # Uninstall by the product code the installed-programs list shows.
        (code,) = self.installed_products()
        self.assertEqual(self.msiexec("/x", code), 0)
        self.assertFalse(os.path.exists(installed_dll))
        self.assertEqual(self.installed_products(), {})
        self.assertEqual(self.reg_values(INSTALLER_KEY), {})
        for name in ("vekhost.exe", "VekLib.dll"):
            self.assertTrue(os.path.exists(os.path.join(cad, "bin", name)), f"the CAD's own {name} stays")
        self.assertEqual(read(bolts), edited)
        self.assertEqual(read(os.path.join(cad, "vek_ap", "Vortane2.txt")), shop_plugs)
        self.assertEqual(self.reg_values(SETTINGS_KEY), settings)

        # An older package does not replace a newer one; the package file uninstalls what it installed.
        # On a fresh install: Wine removes the replaced version only after the new one is registered,
        # and that removal drops the upgrade code's whole list, the newer version's entry included, so
        # after an update Wine (not Windows) no longer finds the installed version by its upgrade code.
        self.assertEqual(self.msiexec("/i", vektest.to_windows(self.newer_msi), r"MODULEFOLDER=C:\CAD Host\bin",
                                      r"BASEFOLDER=C:\CAD Host"), 0)
        self.assertEqual(self.msiexec("/i", vektest.to_windows(self.msi)), INSTALL_FAILURE)
        self.assertEqual(digest(read(installed_dll)), digest(newer_dll))
        self.assertEqual(self.installed_products(), {"{" + make_dist.product_code(self.newer) + "}": self.newer})
        self.assertEqual(self.msiexec("/x", vektest.to_windows(self.newer_msi)), 0)
        self.assertFalse(os.path.exists(installed_dll))
        self.assertEqual(self.installed_products(), {})
        self.assertEqual(read(bolts), edited)

        # The zip unpacked by hand into another CAD's folder: the same files, the same drawing.
        zipped = self.host("Zip Host")
        with zipfile.ZipFile(os.path.join(DIST, make_dist.package_names(self.version)[1])) as z:
            z.extractall(zipped)
        for name in LAYOUT:
            self.assertEqual(digest(read(os.path.join(zipped, name))), digest(shipped[name]), name)
        run(["wine", "reg", "delete", SETTINGS_KEY, "/f"])
        zip_drawing = os.path.join(self.work, "zip.json")
        self.assertEqual(self.create_pass(r"C:\Zip Host\bin\vekhost.exe", out=zip_drawing), EXPECTED_COUNTS)
        self.assertEqual(self.reg_values(SETTINGS_KEY), vektest.DEFAULT_SETTINGS)
        with open(first_drawing, encoding="utf-8") as a, open(zip_drawing, encoding="utf-8") as b:
            self.assertEqual(json.load(a), json.load(b))


def in_own_session() -> int:
    """Runs this file again inside a private Wine session on a fresh prefix."""
    work = os.path.join(os.path.dirname(os.path.abspath(CROSS)), "dist-test")
    for old in ("wine", "newer"):
        shutil.rmtree(os.path.join(work, old), ignore_errors=True)
    os.makedirs(work, exist_ok=True)
    env = dict(os.environ, WINEPREFIX=os.path.join(work, "wine"), VORTANE_DIST_SESSION="1")
    env.pop("VORTANE_WINE_SESSION", None)
    return subprocess.call([os.path.join(ROOT, "tools", "wine-session"), sys.executable, os.path.abspath(__file__),
                            *sys.argv[1:]], env=env)


if __name__ == "__main__":
    if len(sys.argv) == 3:
        os.environ["VORTANE_DIST"], os.environ["VORTANE_CROSS"] = (os.path.abspath(a) for a in sys.argv[1:])
        DIST, CROSS = os.environ["VORTANE_DIST"], os.environ["VORTANE_CROSS"]
    if not DIST or not CROSS:
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(2)
    if os.environ.get("VORTANE_DIST_SESSION") != "1":
        sys.exit(in_own_session())
    unittest.main(argv=[sys.argv[0]], verbosity=2)
