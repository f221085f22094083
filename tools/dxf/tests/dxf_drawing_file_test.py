"""One table of good and bad drawing files, run through the converter (to-dxf, on Python's json
module made strict) and the host's own reader (vekhost_native): both take the same files and
refuse the same ones. A refusal is one line naming the file; where the converter names the field
at fault, its text is the host's; where it names a line of the file, it is the host's line."""
import os
import re
import subprocess
import unittest

from dxftest import HOST, ToolTestCase, vekdxf

# What the converter finds while Python's reader reads (no line, no field): the verdict is the host's.
WHILE_READING = ("number out of range", "expected a value, found", "a NUL character", "a \\u surrogate",
                 "nested too deeply")
SEG = '{"id":1,"layer":0,"figures":[{"id":1,"type":1,"x1":0,"y1":0,"x2":1,"y2":1}]}'
CIRCLE = '{"id":1,"layer":0,"figures":[{"id":1,"type":2,"cx":0,"cy":0,"r":1}]}'


def segs(*items):
    return '{"segments":[' + ",".join(items) + "]}"


def circle_with(field):
    return segs('{"id":1,"figures":[{"id":1,"type":2,"cx":0,"cy":0,"r":1,' + field + "}]}")


CASES = [
    # Good files.
    b'{}', b'{"segments":[],"holes":[]}', b"\xef\xbb\xbf{}", b' \r\n\t{}\n\n',
    segs(SEG).encode(), segs(CIRCLE).encode(),
    b'{"holes":[{"id":1,"segments":[1],"items":[{"code":4294967295,"diameter":1e308}]}],"segments":[' +
    CIRCLE.encode() + b"]}",
    segs('{"id":999999999,"layer":-2147483648,"attributes":{"8888":"HexBolt1","0":null,"-5":"\\u00e9\\ud83d\\ude00"},'
         '"figures":[{"id":7,"type":9}],"fault":"nofigures"}').encode(),
    segs('{"id":1,"attributes":{"-6":"a","7":"\\"\\\\\\/\\b\\f\\n\\r\\t"}}').encode(),
    segs('{"id":1,"figures":[{"id":1,"type":2,"cx":-0.0,"cy":1E+2,"r":4.9e-324,"color":15,"linetype":9}]}').encode(),
    '{"segments":[{"id":1,"attributes":{"1":"구멍"}}]}'.encode(),
    b'{"segments":[{"id":1}],"holes":[{"id":2,"status":3,"segments":[],"items":[],"fault":"read"}]}',
    circle_with('"color":2147483647').encode(),
    # What the host's result files keep of the module's calls.
    segs('{"id":1,"created":[0,0],"figures":[{"id":1,"type":2,"cx":0,"cy":0,"r":1,"penflag":1}]}').encode(),
    segs('{"id":1,"created":[-2147483648,2147483647]}').encode(),
    # Bad JSON.
    b"", b"   ", b"[", b"{", b'{"segments":[}', b'{"segments":[]', b"{} x", b"{}{}", b"nul", b'{"a":tru}',
    b'{"segments":[01]}', b'{"segments":[1.]}', b'{"segments":[1e]}', b'{"segments":[-]}', b'{"segments":[1x]}',
    b'{"segments":[NaN]}', b'{"segments":[Infinity]}', b'{"segments":[1e400]}', b'{"segments":[1e-400]}',
    b'{"segments":[-1e309]}', b'{"segments":[+1]}', b'{"segments":[.5]}',
    b'{"a":1,"a":2}', b'{"a"}', b'{"a" 1}', b"{'a':1}", b'{"a":1,}', b'{"segments":[1,]}',
    b'{"a":"\x01"}', b'{"a":"x\ny"}', b'{"a":"\\x"}', b'{"a":"\\u12"}', b'{"a":"\\u0000"}', b'{"a":"\\ud800"}',
    b'{"a":"\\udc00"}', b'{"a":"\\ud800\\u0041"}', b'{"a":"\xff"}', b'{"a":"\xc0\x80"}', b'{"a":"\xed\xa0\x80"}',
    b'{"a":"\xe0\x80"}', b'{"a":"abc', b'{"a":"\\', b"[" * 70 + b"]" * 70, b"\x00", b"{\x00}",
    b'{"segments":[]}\n\n\n  x',
    # Bad drawings.
    b"[]", b'{"segment":[]}', b'{"segments":{}}', b'{"segments":[1]}', b'{"segments":[{}]}',
    b'{"segments":[{"id":0}]}', b'{"segments":[{"id":1000000000}]}', b'{"segments":[{"id":1.5}]}',
    b'{"segments":[{"id":"1"}]}', b'{"segments":[{"id":1},{"id":1}]}', b'{"segments":[{"id":1,"layer":2147483648}]}',
    b'{"segments":[{"id":1,"colour":1}]}', b'{"segments":[{"id":1,"fault":"read"}]}',
    b'{"segments":[{"id":1,"attributes":[]}]}', b'{"segments":[{"id":1,"attributes":{"01":"a"}}]}',
    b'{"segments":[{"id":1,"attributes":{"-05":"a"}}]}', b'{"segments":[{"id":1,"attributes":{"-0":"a","0":null}}]}',
    b'{"segments":[{"id":1,"attributes":{"+1":"a"}}]}', b'{"segments":[{"id":1,"attributes":{"2147483648":"a"}}]}',
    b'{"segments":[{"id":1,"attributes":{"":"a"}}]}', b'{"segments":[{"id":1,"attributes":{" 1":"a"}}]}',
    b'{"segments":[{"id":1,"attributes":{"1":1}}]}', b'{"segments":[{"id":1,"attributes":{"a\\nb":"x"}}]}',
    segs('{"id":1,"figures":[{"id":1}]}').encode(), segs('{"id":1,"figures":[{"type":2}]}').encode(),
    segs('{"id":1,"figures":[{"id":1,"type":2,"cx":0,"cy":0}]}').encode(),
    segs('{"id":1,"figures":[{"id":1,"type":1,"x1":0,"y1":0,"x2":1}]}').encode(),
    segs('{"id":1,"figures":[{"id":1,"type":2,"cx":0,"cy":0,"r":1,"x1":0}]}').encode(),
    segs('{"id":1,"figures":[{"id":1,"type":1.5}]}').encode(),
    segs('{"id":1,"created":[0]}').encode(), segs('{"id":1,"created":[0,0,0]}').encode(),
    segs('{"id":1,"created":{}}').encode(), segs('{"id":1,"created":[0,0.5]}').encode(),
    circle_with('"penflag":"1"').encode(), circle_with('"penflag":2147483648').encode(),
    segs('{"id":1,"figures":[{"id":1,"type":null}]}').encode(),
    segs('{"id":1,"figures":[{"id":1,"type":2,"cx":"0","cy":0,"r":1}]}').encode(),
    circle_with('"color":1.5').encode(), circle_with('"linetype":-2147483649').encode(),
    segs(CIRCLE, CIRCLE.replace('"id":1,"layer"', '"id":2,"layer"')).encode(),
    b'{"holes":[{"id":1,"segments":[2]}]}', b'{"segments":[{"id":2}],"holes":[{"id":1,"segments":[2,2]}]}',
    b'{"segments":[{"id":2}],"holes":[{"id":1,"segments":[2]},{"id":3,"segments":[2]}]}',
    b'{"segments":[{"id":2}],"holes":[{"id":1,"segments":[2,2]},{"id":3,"segments":[2]}]}',
    b'{"holes":[{"id":1},{"id":1}]}', b'{"holes":[{"id":1,"items":[{"code":-1,"diameter":1}]}]}',
    b'{"holes":[{"id":1,"items":[{"code":4294967296,"diameter":1}]}]}', b'{"holes":[{"id":1,"items":[{"code":1}]}]}',
    b'{"holes":[{"id":1,"items":[{"code":1,"diameter":"1"}]}]}', b'{"holes":[{"id":1,"fault":"figures"}]}',
    b'{"holes":[{"id":1,"status":true}]}', b'{"holes":[{"id":1,"segments":[0]}]}',
    b'{"holes":[{"id":1,"segments":[1]}],"segments":[{"id":1,"x":0}]}',
    b'{\n"segments":[\n{"id":1},\n{"id":1}\n]\n}',
]


@unittest.skipUnless(HOST, "needs vekhost_native (VEKHOST_NATIVE)")
class DrawingFileTest(ToolTestCase):
    def setUp(self):
        super().setUp()
        self.assertTrue(os.path.exists(HOST), f"no vekhost_native at {HOST}")

    def host_verdict(self, path):
        host = subprocess.run([HOST, path], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60,
                              cwd=self.tmp.name)
        return host.returncode, host.stderr.decode("utf-8", "replace").strip()

    def test_converter_and_host_take_and_refuse_the_same_drawing_files(self):
        for n, data in enumerate(CASES):
            with self.subTest(case=n, data=data[:80]):
                path = self.path(f"d{n}.json")
                with open(path, "wb") as f:
                    f.write(data)
                host_rc, host_error = self.host_verdict(path)
                out = self.path(f"d{n}.dxf")
                run = vekdxf("to-dxf", path, out)
                if host_rc == 0:
                    self.assertEqual(run.rc, 0, run.stderr)
                    self.assertTrue(os.path.exists(out))
                    continue
                self.assertEqual(host_rc, 2, host_error)
                line = self.refused(run).removeprefix(f"vekdxf: {path}")
                self.assertFalse(os.path.exists(out))
                host_line, host_what = re.fullmatch(rf"vekhost: {re.escape(path)}:([0-9]+): (.*)", host_error).groups()
                ours = re.fullmatch(r":([0-9]+): (.*)|: (.*)", line)
                self.assertIsNotNone(ours, line)
                if ours.group(1):
                    self.assertEqual(ours.group(1), host_line, (line, host_error))
                elif re.match(r"[^ ]*[\].a-z0-9]: ", ours.group(3)) and not host_what.startswith(ours.group(3)):
                    # A field named: the host's words for it.
                    self.assertEqual(ours.group(3), host_what)

    def test_the_table_holds_both_kinds(self):
        accepted = 0
        for n, data in enumerate(CASES):
            path = self.path(f"k{n}.json")
            with open(path, "wb") as f:
                f.write(data)
            accepted += self.host_verdict(path)[0] == 0
        self.assertGreaterEqual(accepted, 12)
        self.assertGreaterEqual(len(CASES) - accepted, 80)


if __name__ == "__main__":
    unittest.main(verbosity=2)
