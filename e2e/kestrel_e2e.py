# SPDX-License-Identifier: GPL-3.0-or-later
"""kestrel in a real terminal on the emulated card: the main screen, "5. Set EPROM type" /
"8. 8751" with the status line and the cable hint, "C. Quit" with the about box left on the
screen and KESTREL.CFG rewritten; and an unknown option that touches nothing."""

import os
import shutil
import tempfile

from q19term import Terminal, check, program

KESTREL = program("kestrel")
SHIPPED = os.path.join(os.environ.get("Q19_SOURCE_DIR", "."), "share", "KESTREL.CFG")


def working_folder(tmp):
    shutil.copy(SHIPPED, os.path.join(tmp, "KESTREL.CFG"))
    return os.path.join(tmp, "KESTREL.CFG")


def test_choose_8751_and_quit():
    with tempfile.TemporaryDirectory() as tmp:
        cfg = working_folder(tmp)
        with open(cfg, "rb") as f:
            shipped = f.read()
        check(len(shipped) == 288 and shipped[0] == 4, "the shipped settings: 288 bytes, 27256")
        with Terminal([KESTREL, "--card=emu", "--socket=8751:chip.bin", "--fast"], cwd=tmp) as t:
            t.wait_for("Select function from main menu")
            check("Chip=i27256" in t.text(25) and "Buffer size=128K" in t.text(25), "status line at start", t)
            check(t.char(2, 1) == "\u2554" and "Main menu" in t.text(2), "the main menu", t)
            check("Version 2.08" in t.text(3), "the version box slid to the top right", t)
            t.send("5")
            t.wait_for("8. 8751")
            check(t.text(1).startswith(" 2K x 8"), "the chip submenu's first help line", t)
            t.send("8")
            t.wait_for('Use additional cable "8751"')
            check(t.text(24)[8:37] == ' Use additional cable "8751" ', "the hint at row 24, column 9", t)
            check(t.colours(24, 10) == t.attr_colours(0x4E), "the hint in 0x4E", t)
            status = t.text(25)
            check(status.startswith("Current:\u2502Chip=i8751") and status[21] == "\u2502"
                  and status[22:27] == "12.5v" and status[28:31] == "BIN" and status[32:38] == "File=?",
                  "the status line column by column: %r" % status, t)
            t.send("C")
            check(t.wait_exit() == 0, "Quit ends with exit code 0")
            check("EPROM programmer" in t.text(4) and t.char(2, 2) == "\u2552", "the about box stays", t)
            check(t.screen.cursor.y == 24 and t.screen.cursor.x == 0, "cursor at row 25, column 1", t)
            check(b"\x1b[?1049h" not in t.output, "no alternate screen")
        with open(cfg, "rb") as f:
            written = f.read()
        check(len(written) == 288 and written[0] == 7 and written[1:] == shipped[1:],
              "KESTREL.CFG rewritten with the 8751 and nothing else changed")
        check(sorted(os.listdir(tmp)) == ["KESTREL.CFG", "chip.bin"], "no temporary file left")


def test_ctrl_c_during_a_write_leaves_the_picture_and_the_settings():
    with tempfile.TemporaryDirectory() as tmp:
        cfg = working_folder(tmp)
        with open(cfg, "rb") as f:
            before = f.read()
        with Terminal([KESTREL, "--card=emu", "--socket=27256"], cwd=tmp) as t:  # real-time pulses
            t.wait_for("Select function from main menu")
            t.send("2")
            t.wait_for("EPROM start address")
            t.send("\r\r\r")
            t.wait_for("Vpp")
            t.send("1")
            t.wait_for("Indicator of writing")
            t.send("\x03")
            check(t.wait_exit() == 1, "Ctrl-C ends with exit code 1", t)
            check(t.output.endswith(b"\x1b[?25h"), "the terminal given back", t)
            # The prompt that follows goes below the picture: the status line moved up whole.
            check(t.text(24).startswith("Current:") and t.text(24).endswith("Buffer size=128K"),
                  "the status line kept whole", t)
            check(t.text(25).strip() == "" and (t.screen.cursor.y, t.screen.cursor.x) == (24, 0),
                  "the cursor on a line of its own", t)
        with open(cfg, "rb") as f:
            check(f.read() == before, "KESTREL.CFG as it was")


def test_unknown_option_touches_nothing():
    with tempfile.TemporaryDirectory() as tmp:
        cfg = working_folder(tmp)
        before = os.stat(cfg).st_mtime_ns
        with Terminal([KESTREL, "--card=emu", "--colour"], cwd=tmp) as t:
            code = t.wait_exit()
            check(code == 1, "exit code 1, not %r" % code, t)
            lines = bytes(t.output).replace(b"\r", b"").decode().strip().split("\n")
            check(lines == ["kestrel: unknown option '--colour'", "Try 'kestrel --help' for more information."],
                  "one error line and the hint: %r" % lines, t)
            check(b"\x1b[?25l" not in t.output, "the screen was never started")
        check(os.stat(cfg).st_mtime_ns == before, "KESTREL.CFG untouched")


def test_missing_settings_file_ends_after_its_box():
    with tempfile.TemporaryDirectory() as tmp:
        with Terminal([KESTREL, "--card=emu", "--fast"], cwd=tmp) as t:
            t.wait_for("File KESTREL.CFG is not found")
            check(" Error " in t.text(23) and "Press any key" in t.text(3), "the error box and its key wait", t)
            t.send("x")
            check(t.wait_exit() == 0, "exit code 0")
            check(t.display().strip() == "", "the screen is cleared", t)
        check(os.listdir(tmp) == [], "no settings file is made")


if __name__ == "__main__":
    for name, test in sorted(globals().items()):
        if name.startswith("test_") and callable(test):
            test()
            print("ok", name)
