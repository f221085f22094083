"""Loading the real module in the real harness: registration, the base
folder, the prompt, the settings written on the first start."""
import os
import unittest

import vektest
from vektest import Install, WineTestCase

EMPTY = {"segments": [], "holes": []}
PROMPT = "구멍 범위선택(도면전체:Ctrl+A / 확정:Dialog Open)"
SUMMARY_ZERO = "-.육각볼트 작성수량 : 0\\n-.스크류 플러스 작성수량 : 0"
MISSING_BOLT_FILE = "Vortane1.txt 파일에 오류가 발생하였습니다."


class DriveLetter:
    """Maps a spare drive letter of the prefix onto a folder."""

    def __init__(self, folder, letter="v"):
        self.link = os.path.join(os.environ["WINEPREFIX"], "dosdevices", letter + ":")
        self.letter = letter.upper()
        if os.path.lexists(self.link):
            os.unlink(self.link)
        os.symlink(folder, self.link)

    def close(self):
        os.unlink(self.link)


class StartupTest(WineTestCase):
    def test_registration_result_decides_startup_result_and_base_folder(self):
        install = Install(self.tmp)
        for registered, startup, message in [
            ("1", "0", "-.육각볼트"),
            ("0", "-1", MISSING_BOLT_FILE),
            ("-5", "-1", MISSING_BOLT_FILE),
        ]:
            with self.subTest(registered=registered):
                run = install.run(EMPTY, "start; event 0", extra=["--register-result", registered], cwd="/")
                self.assertEqual(run.rc, 0, run.stderr)
                self.assertEqual(run.starting("result: startup -> "), [startup])
                # With an empty base folder the master files are looked for
                # below the drive root, where there are none.
                self.assertTrue(run.starting("message: ")[0].startswith(message), run.lines)

    def test_base_folder_is_the_folder_above_the_harness_folder(self):
        drive = DriveLetter(self.tmp)
        self.addCleanup(drive.close)
        for exe_dir, finds in [("App/Bin", True), ("Cad", True), ("", False)]:
            with self.subTest(exe_dir=exe_dir or "drive root"):
                install = Install(self.tmp, exe_dir, master=False)
                # At the drive root the files sit in V:\vek_ap, yet the empty base
                # folder leaves "\vek_ap\..." to the current drive (Z: here).
                Install.put_master_files(os.path.join(self.tmp, "vek_ap") if not exe_dir else install.vek_ap)
                exe = f"{drive.letter}:\\" + (exe_dir.replace("/", "\\") + "\\" if exe_dir else "") + "vekhost.exe"
                run = install.run(EMPTY, "start; event 0", exe=exe, cwd="/")
                self.assertEqual(run.rc, 0, run.stderr)
                expected = SUMMARY_ZERO if finds else MISSING_BOLT_FILE
                self.assertEqual(run.starting("message: "), [expected])

    def test_prompt_is_exact_and_first_start_writes_the_defaults(self):
        self.assertEqual(vektest.reg_settings(), {})
        run = Install(self.tmp).run(EMPTY, "start")
        self.assertEqual(run.rc, 0, run.stderr)
        self.assertEqual(run.starting("prompt: "), [PROMPT])
        self.assertEqual(run.starting("result: ready -> "), ["0"])
        stored = vektest.reg_settings()
        self.assertEqual({k: v for k, (_, v) in stored.items()}, vektest.DEFAULT_SETTINGS)
        self.assertEqual({t for t, _ in stored.values()}, {"REG_SZ"})

    def test_ready_twice_rearms_the_pick_and_installs_the_same_execute_function(self):
        run = Install(self.tmp).run(EMPTY, "start; start")
        self.assertEqual(run.rc, 0, run.stderr)
        self.assertEqual(run.starting("prompt: "), [PROMPT, PROMPT])
        calls = [l.split("(")[0] for l in run.trace if l.startswith("Vek")]
        one_start = ["VekIddClearSysIdData", "VekEvtSetEventMask", "VekEvtSetObject", "VekMsgPutMessage",
                     "VekCtlSetExecuteFunc"]
        self.assertEqual(calls[-10:], one_start * 2)
        installs = [l for l in run.trace if l.startswith("VekCtlSetExecuteFunc(")]
        self.assertEqual(len(installs), 2)
        self.assertEqual(installs[0], installs[1])
        self.assertIn("VekEvtSetObject(16, 65538, 0, 0)", " ".join(run.trace))


if __name__ == "__main__":
    unittest.main(verbosity=2)
