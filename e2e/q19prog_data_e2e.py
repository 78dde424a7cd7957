# SPDX-License-Identifier: GPL-3.0-or-later
"""q19prog with the files real toolchains make (sdcc and as31 for the 8751, objcopy and
srec_cat for ROM images): only the addresses a file gives are programmed, so two files go
into one chip one after the other; mistakes end in a status other than 0; sum answers on
standard output; and every subcommand's --json holds to q19prog-report.schema.json."""

import json
import os
import re
import shutil
import subprocess
import tempfile
import zlib

import jsonschema

from q19term import check, program

Q19PROG = program("q19prog")
SOURCE = os.environ.get("Q19_SOURCE_DIR", os.path.join(os.path.dirname(__file__), ".."))
SCHEMA_PATH = os.path.join(SOURCE, "q19prog", "q19prog-report.schema.json")
MANUAL = os.path.join(SOURCE, "man", "q19prog.1")


def run(args, cwd, stdin=None):
    done = subprocess.run([Q19PROG] + args, cwd=cwd, input=stdin, capture_output=True, timeout=120)
    return done.returncode, done.stdout.decode("utf-8", "surrogateescape"), done.stderr.decode("utf-8", "replace")


def emu(kind, image="chip.bin"):
    return ["-c", kind, "--card=emu", "--fast", "--socket=%s:%s" % (kind, image)]


def tool(*args, cwd):
    check(shutil.which(args[0]) is not None, "%s is not installed (scripts/packages names its package)" % args[0])
    done = subprocess.run(list(args), cwd=cwd, capture_output=True, timeout=120)
    check(done.returncode == 0, "%s: %s" % (" ".join(args), done.stderr.decode(errors="replace")))


BLINK_C = """#include <8051.h>
void main(void) { unsigned int i; for (;;) { P1 = ~P1; for (i = 0; i < 1000; i++) ; } }
"""

WALK_ASM = """\t.org\t0x0400
start:\tmov\ta, #0x01
loop:\tmov\tp1, a
\trl\ta
\tsjmp\tloop
"""


def hex_bytes(path):
    """The bytes of an Intel HEX file by address, as python-intelhex reads them."""
    import intelhex
    h = intelhex.IntelHex(path)
    return {a: h[a] for a in h.addresses()}


def toolchain_files(tmp):
    with open(os.path.join(tmp, "blink.c"), "w") as f:
        f.write(BLINK_C)
    tool("sdcc", "-mmcs51", "blink.c", cwd=tmp)  # blink.ihx: code from 0x0000
    with open(os.path.join(tmp, "walk.asm"), "w") as f:
        f.write(WALK_ASM)
    tool("as31", "-Fhex", "walk.asm", cwd=tmp)  # walk.hex: 7 bytes at 0x0400
    return hex_bytes(os.path.join(tmp, "blink.ihx")), hex_bytes(os.path.join(tmp, "walk.hex"))


def test_two_files_into_one_chip():
    with tempfile.TemporaryDirectory() as tmp:
        blink, walk = toolchain_files(tmp)
        check(max(blink) < 0x400 and min(walk) == 0x400 and len(walk) == 7, "the fixtures: %s" % sorted(walk))
        code, out, err = run(["write", "walk.hex", "--json"] + emu("8751"), tmp)
        check(code == 0, err)
        check("wrote the 8751 at 0x0400-0x0406 (7 bytes)" in err, err)
        report = json.loads(out)
        check(report["ranges"] == [{"start": 0x400, "length": 7}], out)
        check(report["pulses"]["bytes"] == 7, "only the file's bytes are pulsed: %s" % out)
        check(report["verify"]["same"] == 7, out)
        # The second file has no byte at 0x0400: the first file's bytes are no business of it.
        code, out, err = run(["write", "blink.ihx"] + emu("8751"), tmp)
        check(code == 0, err)
        check("wrote the 8751 at 0x0000-0x%04X (%d bytes)" % (max(blink), len(blink)) in err, err)
        with open(os.path.join(tmp, "chip.bin"), "rb") as f:
            chip = f.read()
        both = {**blink, **walk}
        check(all(chip[a] == v for a, v in both.items()), "both files are in the chip")
        check(all(chip[a] == 0xFF for a in range(len(chip)) if a not in both), "the gaps are as erased")
        for name in ("walk.hex", "blink.ihx"):
            code, _, err = run(["verify", name] + emu("8751"), tmp)
            check(code == 0, "%s verifies: %s" % (name, err))
        # --fill programs the gaps: over blink's code, which is not erased, that is refused.
        code, _, err = run(["write", "walk.hex", "--fill=FF", "--chip-start=0"] + emu("8751"), tmp)
        check(code == 1 and "not erased" in err, err)


def test_force_goes_on_past_bytes_that_do_not_program():
    with tempfile.TemporaryDirectory() as tmp:
        chip = bytearray(b"\xFF" * 0x2000)
        chip[0x10] = chip[0x20] = 0x00  # programmed: no pulse brings their 0 bits back
        with open(os.path.join(tmp, "chip.bin"), "wb") as f:
            f.write(chip)
        data = bytes((i * 7 + 3) & 0xFF | 0x01 for i in range(0x40))
        with open(os.path.join(tmp, "d.bin"), "wb") as f:
            f.write(data)
        code, out, err = run(["write", "d.bin", "--force", "--json"] + emu("2764"), tmp)
        check(code == 1, err)
        check("2 bytes would not program, first at 0x0010: chip 00, file %02X" % data[0x10] in err, err)
        check("verify failed: 2 of 64 bytes differ" in err, err)
        report = json.loads(out)
        check(report["write"]["passed_over"] == 2 and report["write"]["end"] == "done", out)
        check([d["address"] for d in report["verify"]["first"]] == [0x10, 0x20], out)
        with open(os.path.join(tmp, "chip.bin"), "rb") as f:
            after = f.read()
        check(after[0x21:0x40] == data[0x21:0x40], "the bytes after them are programmed")


def test_what_is_not_a_data_file_and_data_that_does_not_fit():
    with tempfile.TemporaryDirectory() as tmp:
        blink, _ = toolchain_files(tmp)
        with open(os.path.join(tmp, "blink.ihx")) as f:
            records = f.read()
        with open(os.path.join(tmp, "lead.ihx"), "w") as f:
            f.write("sdcc: warning 190\n" + records)
        with open(os.path.join(tmp, "junk.txt"), "w") as f:  # records by content, any name
            f.write("sdcc: warning 190\n" + records)
        with open(os.path.join(tmp, "bad.s19"), "wb") as f:  # an S-record name, binary bytes
            f.write(bytes(range(256)))
        with open(os.path.join(tmp, "rom65.bin"), "wb") as f:
            f.write(bytes(i & 0xFF for i in range(0x8000)))
        rows = [
            (["write", "lead.ihx"] + emu("8751"), 3, "lead.ihx: line 1: not an Intel HEX record"),
            (["write", "junk.txt"] + emu("8751"), 3, "junk.txt: line 1: not an Intel HEX record"),
            (["write", "bad.s19"] + emu("8751"), 3, "bad.s19: line 1: not an S-record"),
            (["write", "blink.c"] + emu("8751"), 3, "blink.c: not a data file"),
            (["sum", "blink.c"], 3, "not a data file"),
            (["convert", "blink.c", "x.hex"], 3, "not a data file"),
            (["write", "blink.c", "--format=bin"] + emu("8751"), 0, "loaded blink.c (bin)"),
            (["write", "rom65.bin"] + emu("2764", "rom.bin"), 3,
             "rom65.bin: 24576 bytes at 0x2000-0x7FFF do not fit the 8192 bytes from chip address 0x0000"),
            (["verify", "rom65.bin"] + emu("2764", "rom.bin"), 3, "24576 bytes at 0x2000-0x7FFF"),
            (["write", "rom65.bin", "--truncate"] + emu("2764", "rom.bin"), 0, "left out: 24576 bytes"),
            # A start says which part: the top 8 KiB, with the reset vectors, is that part.
            (["verify", "rom65.bin", "--file-start=0x6000"] + emu("2764", "rom.bin"), 0, "left out: 24576 bytes"),
        ]
        for args, status, line in rows:
            code, _, err = run(args, tmp)
            check(code == status, "%s: status %d, not %d: %s" % (args, code, status, err))
            check(line in err, "%s: %r not in %r" % (args, line, err))


def test_sum_answers_on_standard_output():
    with tempfile.TemporaryDirectory() as tmp:
        data = bytes((i * 13) & 0xFF for i in range(0x1368))
        with open(os.path.join(tmp, "fw.bin"), "wb") as f:
            f.write(data)
        tool("objcopy", "-I", "binary", "-O", "srec", "--change-addresses=0x4000", "fw.bin", "arm.s19", cwd=tmp)
        tool("srec_cat", "fw.bin", "-binary", "-offset", "0x08000000", "-o", "high.s37", "-motorola", cwd=tmp)
        crc = "0x%08X" % zlib.crc32(data)
        for name, where in (("arm.s19", "0x4000-0x5367"), ("high.s37", "0x08000000-0x08001367"), ("fw.bin", "0x0000-0x1367")):
            code, out, err = run(["sum", name], tmp)
            check(code == 0 and out == "sum of %s %s (4968 bytes): sum 0x%04X, CRC-32 %s\n"
                  % (name, where, sum(data) & 0xFFFF, crc), "%s: %r %s" % (name, out, err))
            code, out, err = run(["sum", name, "--crc32"], tmp)
            check(code == 0 and out == crc + "\n", "%s --crc32: %r" % (name, out))
        code, out, _ = run(["sum", "arm.s19", "--sum16", "--crc32"], tmp)
        check(out == "0x%04X %s\n" % (sum(data) & 0xFFFF, crc), out)
        # A range given is summed as a chip holds it, the gaps as FF.
        code, out, _ = run(["sum", "arm.s19", "--length=0x6000"], tmp)
        full = b"\xFF" * 0x4000 + data + b"\xFF" * (0x6000 - 0x4000 - len(data))
        check(code == 0 and out.endswith("CRC-32 0x%08X\n" % zlib.crc32(full)), out)
        code, out, err = run(["sum", "missing.bin"], tmp)
        check(code == 3 and out == "", "nothing on standard output for a failure: %r" % out)
        code, out, _ = run(["kinds"], tmp)
        check(code == 0 and "8751" in out, out)
        code, out, _ = run(["--help"], tmp)
        check("standard output only with -o -, and the answers of sum and kinds" in " ".join(out.split()), out)


def test_srecords_out_carry_their_type_and_start():
    with tempfile.TemporaryDirectory() as tmp:
        data = bytes((i * 5) & 0xFF for i in range(0x800))
        with open(os.path.join(tmp, "d.bin"), "wb") as f:
            f.write(data)
        code, _, err = run(["write", "d.bin"] + emu("2716"), tmp)
        check(code == 0, err)
        code, _, err = run(["read", "-o", "x.s37", "--file-start=0x08000000"] + emu("2716"), tmp)
        check(code == 0, err)
        with open(os.path.join(tmp, "x.s37")) as f:
            lines = f.read().split()
        check(all(l[:2] in ("S0", "S3", "S5") for l in lines[:-1]) and lines[-1].startswith("S7050800000"), lines[-2:])
        tool("srec_cat", "x.s37", "-o", "y.s37", "-motorola", "-execution-start-address", "0x08000000", cwd=tmp)
        tool("srec_cmp", "x.s37", "y.s37", "-motorola", cwd=tmp)  # the data and the start address agree
        code, _, err = run(["read", "-o", "low.s28"] + emu("2716"), tmp)
        with open(os.path.join(tmp, "low.s28")) as f:
            check(f.read().split()[1].startswith("S2"), "a .s28 name asks for S2 records")
        code, _, err = run(["read", "-o", "s.srec", "--start-address=0x123"] + emu("2716"), tmp)
        with open(os.path.join(tmp, "s.srec")) as f:
            check(f.read().split()[-1] == "S9030123D8", "the start address given")
        with open(os.path.join(tmp, "reset.hex"), "w") as f:  # 16 bytes at 0xFFF0, CS:IP F000:FFF0
            f.write(":10FFF000EA5BE000F0FFFFFFFFFFFFFFFFFFFFFFF7\n:04000003F000FFF01A\n:00000001FF\n")
        code, _, err = run(["convert", "reset.hex", "reset.srec"], tmp)
        check(code == 0, err)
        with open(os.path.join(tmp, "reset.srec")) as f:
            check(f.read().split()[-1] == "S8040FFFF0FD", "CS:IP as the linear address it means")
        tool("srec_cat", "reset.hex", "-intel", "-o", "peer.srec", "-motorola", cwd=tmp)
        with open(os.path.join(tmp, "peer.srec")) as f:
            check(f.read().split()[-1] == "S8040FFFF0FD", "as srec_cat writes it")


def test_pulses_and_a_chip_without_its_supply():
    with tempfile.TemporaryDirectory() as tmp:
        data = bytes((i * 3 + 1) & 0xFF for i in range(0x300))
        with open(os.path.join(tmp, "d.bin"), "wb") as f:
            f.write(data)
        code, out, err = run(["write", "d.bin", "--json"] + emu("2716"), tmp)
        check(code == 0, err)
        pulses = json.loads(out)["pulses"]
        check(pulses["overprogram"] == 0x300 and pulses["overprogram_ms"] == 3 * pulses["total"], out)
        check("overprogram pulses: 768, one after each byte's 1 ms pulses, %d ms in all"
              % pulses["overprogram_ms"] in err, err)
        for args in (["blank"], ["verify", "d.bin"], ["write", "d.bin"]):
            code, out, err = run(args + emu("2716") + ["--fault=vcc-dead", "--json"], tmp)
            check(code == 1, "%s: %d %s" % (args, code, err))
            check("every byte read 00, as a chip without its supply reads" in err and "cardchk" in err, err)
            check(any("cardchk" in n for n in json.loads(out)["notes"]), out)


def test_a_closed_standard_stream_is_never_the_chip_image():
    """Started with standard input or output closed, q19prog would open the chip image on
    that number: "-" would read the image as the data, "-o -" write over it."""
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "d.bin"), "wb") as f:
            f.write(bytes(range(64)))
        code, _, err = run(["write", "d.bin"] + emu("2716"), tmp)
        check(code == 0, err)
        with open(os.path.join(tmp, "chip.bin"), "rb") as f:
            image = f.read()
        for args, closed, name in ((["read", "-o", "-", "--format=ihex"], 1, "standard output"),
                                   (["write", "-"], 0, "standard input"),
                                   (["sum", "-"], 0, "standard input")):
            card = [] if args[0] == "sum" else emu("2716")
            done = subprocess.run([Q19PROG] + args + card, cwd=tmp, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, preexec_fn=lambda fd=closed: os.close(fd), timeout=60)
            err = done.stderr.decode(errors="replace")
            check(done.returncode == 3, "%s with %d closed: status %d: %s" % (args, closed, done.returncode, err))
            check("q19prog: %s: Bad file descriptor" % name in err, err)
            with open(os.path.join(tmp, "chip.bin"), "rb") as f:
                check(f.read() == image, "%s with %d closed: the chip image is as it was" % (args, closed))


def outputs_of_every_subcommand(tmp):
    """(what, JSON text) of each subcommand's ways through."""
    with open(os.path.join(tmp, "d.bin"), "wb") as f:
        f.write(bytes((i * 11) & 0xFF for i in range(0x800)))
    with open(os.path.join(tmp, "other.bin"), "wb") as f:
        f.write(bytes(0xFF - ((i * 11) & 0xFF) for i in range(0x800)))
    name = "d\xe9j\xe0.bin".encode("latin-1")  # a name that is not UTF-8
    with open(os.path.join(tmp.encode(), name), "wb") as f:
        f.write(b"\x01\x02")
    cyrillic = "\u0444\u0430\u0439\u043b.bin"  # файл.bin
    with open(os.path.join(tmp, cyrillic), "wb") as f:
        f.write(b"\x03\x04")
    with open(os.path.join(tmp, "d.hex"), "w") as f:
        f.write(":0400100001020304E2\n:04000003F000FFF01A\n:00000001FF\n")
    runs = [
        ["write", "d.bin"] + emu("2716"),
        ["write", "other.bin"] + emu("2716"),  # not erased
        ["write", "d.hex", "--force"] + emu("2716"),
        ["verify", "d.bin"] + emu("2716"),
        ["verify", "d.hex"] + emu("2716"),
        ["blank"] + emu("2716"),
        ["blank"] + emu("2764", "erased.bin"),
        ["protect"] + emu("8751", "lock.bin"),
        ["read", "-o", "out.hex"] + emu("2716"),
        ["sum", "d.hex"],
        ["sum"] + emu("2716"),
        ["convert", "d.hex", "d.srec"],
        ["kinds"],
        ["write", "missing.bin"] + emu("2716"),
        ["blank", "--fault=no-card"] + emu("2716"),
        ["write", "--vpp=30"] + emu("2716"),
        ["bogus"],
        ["sum", cyrillic],
    ]
    outputs = []
    for args in runs:
        _, out, err = run(args + ["--json"], tmp)
        outputs.append((args, out))
    done = subprocess.run([Q19PROG.encode(), b"sum", name, b"--json"], cwd=tmp, capture_output=True)
    outputs.append((["sum", repr(name)], done.stdout.decode("utf-8", "surrogateescape")))
    return outputs, name, cyrillic


def test_every_json_holds_to_the_schema_and_the_manual_tells_every_field():
    with open(SCHEMA_PATH) as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    with tempfile.TemporaryDirectory() as tmp:
        outputs, name, cyrillic = outputs_of_every_subcommand(tmp)
        results = set()
        for args, out in outputs:
            check(out.count("\n") == 1 and out.endswith("\n"), "%s: one line: %r" % (args, out))
            report = json.loads(out)
            errors = sorted(validator.iter_errors(report), key=lambda e: list(e.path))
            check(not errors, "%s: %s\n%s" % (args, "; ".join(e.message for e in errors[:3]), out))
            results.add(report.get("result"))
        check({"done", "not erased", "verify failed", "not blank", "file error", "card error", "usage error"} <= results,
              "the ways through: %s" % results)
        by_file = {json.loads(out).get("file"): json.loads(out) for _, out in outputs if '"file"' in out}
        check(cyrillic in by_file, "a UTF-8 name as it stands: %s" % list(by_file))
        check(os.fsencode(json.loads(outputs[-1][1])["file"]) == name, "a name that is not UTF-8 comes back")
    # Every field and result value of the schema is told in the manual page.
    with open(MANUAL) as f:
        manual = f.read().replace("\\-", "-").replace("\\(dq", '"')
    words = set()

    def walk(node):
        if isinstance(node, dict):
            for key, value in node.get("properties", {}).items():
                words.add(key)
            for value in node.values():
                walk(value)
            if "enum" in node:
                words.update(v for v in node["enum"] if isinstance(v, str))
        elif isinstance(node, list):
            for value in node:
                walk(value)
    walk(schema["$defs"]["job"])
    walk(schema["$defs"]["kinds"])
    walk(schema["$defs"]["batch"])
    missing = sorted(w for w in words if not re.search(r"(?<![\w-])" + re.escape(w.replace("_", "_")) + r"(?![\w-])", manual))
    check(not missing, "the manual page does not tell: %s" % missing)


if __name__ == "__main__":
    for name, test in sorted(globals().items()):
        if name.startswith("test_") and callable(test):
            test()
            print("ok", name)
