# SPDX-License-Identifier: GPL-3.0-or-later
"""kestrel's chip commands in a real terminal on the emulated card: the demo chip read and
saved, an erased chip programmed from that file with the comparison that ends the write,
and "8. Compare with buffer" over the whole chip; the chip image then equals the demo's."""

import os
import shutil
import subprocess
import tempfile

from q19term import Terminal, check, program

KESTREL = program("kestrel")
DEMO_CHIPS = program("demo_chips")
SHIPPED = os.path.join(os.environ.get("Q19_SOURCE_DIR", "."), "share", "KESTREL.CFG")
CHIP_SIZE = 0x8000  # the shipped settings choose the 27256, as the demo chip is


def count(t, row):
    """A count of the compare or blank check window (window column 4 = screen column 26)."""
    return t.text(row)[25:33].strip()


def passes(t, row):
    """A count as a number: the comparison goes on redrawing while the test looks, and a
    pass on the emulated card can end between two frames, so counts are compared as at
    least, never as exactly."""
    text = count(t, row)
    return int(text) if text.isdigit() else 0


def back_at_main_menu(t, leaving):
    t.wait_until(lambda: leaving not in t.display(), 60, "the end of %r" % leaving)
    t.settle()


def read_and_save_demo_chip(tmp):
    with Terminal([KESTREL, "--card=emu", "--socket=27256:demo-27256.bin", "--fast"], cwd=tmp) as t:
        t.wait_for("Select function from main menu")
        t.send("1")
        t.wait_for("2. Partial")
        t.send("1")
        back_at_main_menu(t, "Indicator of reading")
        check("+5v ON" not in t.text(24), "the supply is off after the read", t)
        t.send("7")
        t.wait_for(" Write File ")
        t.send("demo.dat\r\r\r")
        back_at_main_menu(t, " Write File ")
        t.send("C")
        check(t.wait_exit() == 0, "Quit ends with exit code 0", t)


def program_erased_chip_and_compare(tmp):
    with Terminal([KESTREL, "--card=emu", "--socket=27256:copy.bin", "--fast"], cwd=tmp) as t:
        t.wait_for("Select function from main menu")
        t.send("6")
        t.wait_for("1. All bytes")
        t.send("1")
        t.wait_for(" Load File ")
        t.send("demo.dat\r\r\r\r")
        back_at_main_menu(t, " Load File ")

        t.send("2")
        t.wait_for(" Write to i27256 ")
        t.send("\r\r")
        t.wait_for("Data length")
        check("Data length, bytes (hex):   08000" in t.text(8), "the whole chip as default length", t)
        t.send("\r")
        t.wait_for("Attention! Be careful!")
        check("1. 12.5v" in t.display(), "the Vpp menu", t)
        t.send("1")
        # The counts are redrawn as the next pass runs, so the whole chip's count is waited
        # for at a moment between two passes, not read once after the first.
        t.wait_until(lambda: passes(t, 14) >= 1 and count(t, 17) == str(CHIP_SIZE), 120,
                     "a whole pass with every byte identical")
        check(" Compare i27256  with buffer " in t.text(11), "the comparison follows the write", t)
        check(count(t, 15) == "" and count(t, 18) == "", "no failure counts", t)
        check("Address" not in t.text(1), "no difference list", t)
        check("12.5v" in t.text(25), "the status line shows the voltage chosen", t)
        t.send(" ")
        back_at_main_menu(t, " Compare i27256 ")

        t.send("8")
        t.wait_for(" Compare EPROM ")
        t.send("\r\r\r")
        t.wait_until(lambda: passes(t, 14) >= 2 and count(t, 17) == str(CHIP_SIZE), 60,
                     "two passes of code 80, a whole one with every byte identical")
        check(count(t, 15) == "", "code 80 finds the same", t)
        t.send("q")
        back_at_main_menu(t, " Compare i27256 ")
        check("Data length, bytes" not in t.display(), "code 80 closes its prompt window too", t)
        check("+5v ON" not in t.text(24), "the supply is off", t)
        t.send("C")
        check(t.wait_exit() == 0, "Quit ends with exit code 0", t)


def test_read_program_compare():
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copy(SHIPPED, os.path.join(tmp, "KESTREL.CFG"))
        subprocess.run([DEMO_CHIPS, "write", tmp], check=True)
        read_and_save_demo_chip(tmp)
        with open(os.path.join(tmp, "demo-27256.bin"), "rb") as f:
            demo = f.read()
        with open(os.path.join(tmp, "demo.dat"), "rb") as f:
            check(f.read() == demo, "the saved buffer is the demo chip")
        program_erased_chip_and_compare(tmp)
        with open(os.path.join(tmp, "copy.bin"), "rb") as f:
            check(f.read() == demo, "the programmed chip holds the demo chip's bytes")


if __name__ == "__main__":
    for name, test in sorted(globals().items()):
        if name.startswith("test_") and callable(test):
            test()
            print("ok", name)
