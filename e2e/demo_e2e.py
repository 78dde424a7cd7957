# SPDX-License-Identifier: GPL-3.0-or-later
"""The demo folder of `make run`: a demo chip of every kind the socket takes, the socket
value that follows the chip type of the folder's KESTREL.CFG, and a type chosen in kestrel
that puts a chip of that type into the socket of the next run."""

import os
import shutil
import subprocess
import tempfile

from q19term import Terminal, check, program

KESTREL = program("kestrel")
DEMO_CHIPS = program("demo_chips")
SHIPPED = os.path.join(os.environ.get("Q19_SOURCE_DIR", "."), "share", "KESTREL.CFG")
SIZES = {"2716": 0x800, "2732": 0x1000, "2764": 0x2000, "2764A": 0x2000, "27128": 0x4000, "27128A": 0x4000,
         "27256": 0x8000, "27512": 0x10000, "271001": 0x20000, "8751": 0x1000, "8755A": 0x800}
MENU_ORDER = ["2716", "2732", "2764", "27128", "27256", "27512", "271001", "8751", "8755A"]


def socket(folder):
    return subprocess.run([DEMO_CHIPS, "socket", folder], check=True, capture_output=True, text=True).stdout.strip()


def chip(folder, kind):
    with open(os.path.join(folder, "demo-%s.bin" % kind), "rb") as f:
        return f.read()


def test_a_demo_chip_of_every_kind():
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([DEMO_CHIPS, "write", tmp], check=True)
        check(sorted(os.listdir(tmp)) == sorted("demo-%s.bin" % k for k in SIZES), "one chip per kind: %r"
              % os.listdir(tmp))
        for kind, size in SIZES.items():
            image = chip(tmp, kind)
            check(len(image) == size, "demo-%s.bin holds %d bytes, not %d" % (kind, size, len(image)))
            check(image.startswith(b"Q19 EPROM programmer - demo chip %s. " % kind.encode()), "%s: banner" % kind)
            check(image.endswith(b"END OF DEMO CHIP") and image[0x100:0x103] == b"\x00\x01\x02", "%s: data" % kind)


def test_writing_again_keeps_a_chip_and_replace_restores_it():
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([DEMO_CHIPS, "write", tmp], check=True)
        with open(os.path.join(tmp, "demo-2732.bin"), "r+b") as f:
            f.write(b"\x00")
        subprocess.run([DEMO_CHIPS, "write", tmp], check=True)
        check(chip(tmp, "2732")[0] == 0, "a programmed demo chip is kept")
        subprocess.run([DEMO_CHIPS, "write", tmp, "--replace"], check=True)
        check(chip(tmp, "2732")[0] == ord("Q"), "--replace writes it as shipped")


def test_the_socket_follows_the_chip_type_of_the_settings():
    with tempfile.TemporaryDirectory() as tmp:
        check(socket(tmp) == "27256:demo-27256.bin", "no KESTREL.CFG: the shipped type")
        shutil.copy(SHIPPED, os.path.join(tmp, "KESTREL.CFG"))
        check(socket(tmp) == "27256:demo-27256.bin", "the shipped settings: the 27256")
        cases = [(bytes([i]) + b"\0" * 287, "%s:demo-%s.bin" % (k, k)) for i, k in enumerate(MENU_ORDER)]
        cases += [(b"", "27256:demo-27256.bin"), (b"\x09", "27256:demo-27256.bin"), (b"\xff", "27256:demo-27256.bin")]
        for settings, expected in cases:
            with open(os.path.join(tmp, "KESTREL.CFG"), "wb") as f:
                f.write(settings)
            check(socket(tmp) == expected, "ChipIndex %r: %r, not %r" % (settings[:1], socket(tmp), expected))


def test_a_type_chosen_in_kestrel_is_the_chip_of_the_next_run():
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copy(SHIPPED, os.path.join(tmp, "KESTREL.CFG"))
        subprocess.run([DEMO_CHIPS, "write", tmp], check=True)
        with Terminal([KESTREL, "--card=emu", "--socket=" + socket(tmp), "--fast"], cwd=tmp) as t:
            t.wait_for("Select function from main menu")
            t.send("5")
            t.wait_for("3. 2764")
            t.send("3")
            t.wait_until(lambda: "Chip= i2764 " in t.text(25), 10, "the 2764 on the status line")
            t.wait_until(lambda: "3. 2764" not in t.display(), 10, "the menu back at its top")
            t.settle()
            t.send("C")
            check(t.wait_exit() == 0, "Quit ends with exit code 0", t)
        check(socket(tmp) == "2764:demo-2764.bin", "the next run's socket: %r" % socket(tmp))
        with Terminal([KESTREL, "--card=emu", "--socket=" + socket(tmp), "--fast"], cwd=tmp) as t:
            t.wait_for("Select function from main menu")
            t.send("1")
            t.wait_for("2. Partial")
            t.send("1")
            t.wait_until(lambda: "Indicator of reading" not in t.display(), 60, "the end of the read")
            t.settle()
            t.send("7")
            t.wait_for(" Write File ")
            t.send("read.bin\r\r\r")
            t.wait_until(lambda: " Write File " not in t.display(), 60, "the end of the save")
            t.settle()
            t.send("C")
            check(t.wait_exit() == 0, "Quit ends with exit code 0", t)
        with open(os.path.join(tmp, "read.bin"), "rb") as f:
            check(f.read() == chip(tmp, "2764"), "the chip read is the 2764 demo chip")


if __name__ == "__main__":
    for name, test in sorted(globals().items()):
        if name.startswith("test_") and callable(test):
            test()
            print("ok", name)
