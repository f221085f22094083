"""tools/wine-session leaves nothing running: what a command started under
Wine and left behind is stopped with the session, and no other session's
processes are touched."""
import os
import signal
import subprocess
import tempfile
import time
import unittest

import vektest


def processes_of(prefix: str) -> list[str]:
    """Every process that runs with the prefix or is its wineserver, as `ps` names them."""
    info = os.stat(prefix)
    folder = "server-%x-%x" % (info.st_dev, info.st_ino)
    mark = b"WINEPREFIX=" + os.fsencode(prefix)
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/environ", "rb") as f:
                environ = f.read().split(b"\0")
            with open(f"/proc/{pid}/stat", "rb") as f:
                zombie = f.read().rsplit(b")", 1)[1].split()[0] == b"Z"
            server = os.path.basename(os.readlink(f"/proc/{pid}/cwd")) == folder
        except OSError:
            continue
        if not zombie and (server or mark in environ):
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                found.append(pid + " " + f.read().replace(b"\0", b" ").decode(errors="replace"))
    return found


class WineSessionTest(unittest.TestCase):
    def test_what_a_command_left_running_under_wine_ends_with_its_session(self):
        with tempfile.TemporaryDirectory() as tmp:
            prefix = os.path.join(tmp, "prefix")
            # A prefix of its own, made as the session makes a worker's.
            clone = os.path.join(vektest.SOURCE, "tools", "wine-clone-prefix")
            subprocess.run([clone, os.environ["WINEPREFIX"], prefix], check=True)
            env = {k: v for k, v in os.environ.items() if k not in ("VORTANE_WINE_SESSION", "WINESERVER")}
            env["WINEPREFIX"] = prefix
            # A Wine program still running, and one that starts only after the command has ended.
            command = ('wine cmd.exe /c "ping -n 120 127.0.0.1" >/dev/null 2>&1 & '
                       '(sleep 3; wine cmd.exe /c "ping -n 120 127.0.0.1" >/dev/null 2>&1) & '
                       'sleep 1; echo started')
            # Into files: a pipe would keep this test waiting for whatever outlived the session.
            with open(os.path.join(tmp, "out"), "w+") as out, open(os.path.join(tmp, "err"), "w+") as err:
                run = subprocess.run([os.path.join(vektest.SOURCE, "tools", "wine-session"), "bash", "-c", command],
                                     env=env, stdout=out, stderr=err, timeout=120)
                out.seek(0)
                err.seek(0)
                self.assertEqual((run.returncode, out.read()), (0, "started\n"), err.read())
            # Past the moment the late one would have started its program and a wineserver again.
            time.sleep(4)
            left = processes_of(prefix)
            for line in left:
                os.kill(int(line.split()[0]), signal.SIGKILL)
            self.assertEqual(left, [])
            # This session's own wineserver, the one the other tests here use, still answers.
            subprocess.run(["wine", "cmd.exe", "/c", "exit", "0"], check=True, timeout=120,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


if __name__ == "__main__":
    unittest.main()
