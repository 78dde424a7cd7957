# SPDX-License-Identifier: GPL-3.0-or-later
"""A whole working session of kestrel on the emulated card, in colour and with --mono:
a 2764 read whole, a byte edited in the buffer editor, the difference seen by "8. Compare
with buffer", the buffer saved as Intel HEX; then a second start with an erased chip in
the socket, the HEX file loaded back, the chip programmed at 21 V (the 2764's voltage)
with the comparison that ends the write, "8. Compare with buffer" and "C. Quit". The
screen is checked at each step; at the end the HEX file (by hand and with srec_cat), the
programmed chip image and KESTREL.CFG.

With Q19_SCREENS set to a folder, the colour run also leaves text pictures of its main
screens there."""

import copy
import os
import shutil
import subprocess
import tempfile

import pyte

from q19term import Terminal, check, program

KESTREL = program("kestrel")
SHIPPED = os.path.join(os.environ.get("Q19_SOURCE_DIR", "."), "share", "KESTREL.CFG")
CHIP_SIZE = 0x2000  # the 2764
EDITED = 0xA5       # typed over buffer byte 0


def chip_contents():
    return bytes(((i * 7 + 3) ^ (i >> 8)) & 0xFF for i in range(CHIP_SIZE))


def after_edit():
    return bytes([EDITED]) + chip_contents()[1:]


# Attributes that differ between the two displays, by role: (colour, monochrome).
ROLES = {
    "label": (0x71, 0x70), "value": (0x74, 0x70), "start header": (0x78, 0x70),
    "version": (0x1E, 0x0F), "warning": (0x4E, 0x0F),
    "dump": (0x02, 0x07), "line": (0x30, 0x70), "cursor": (0x74, 0x7F), "cursor off": (0x30, 0x70),
    "key name": (0x0C, 0x0F),
    "list frame": (0x2F, 0x70), "list buffer": (0x02, 0x07), "list chip": (0x04, 0x07),
    "success": (0x20, 0x70), "failure": (0x4E, 0x70), "hint": (0x1F, 0x7F),
    "write bar": (0x79, 0x7F),
}


class Display:
    def __init__(self, mono):
        self.mono = mono
        self.args = ["--mono"] if mono else []

    def attr(self, role):
        return ROLES[role][1 if self.mono else 0]


# Cells of a pyte screen, for the pictures replayed from a command's output.
def row_text(screen, row):
    return "".join(screen.buffer[row - 1][c].data for c in range(screen.columns))


def cell_colours(screen, row, column):
    c = screen.buffer[row - 1][column - 1]
    return (c.fg, c.bg, c.bold)


class Replay:
    """The pictures a command drew on its way, replayed from the terminal's output since
    the replay was made: a fast command shows its progress window only between two key
    waits, never while the test looks."""

    def __init__(self, t):
        self.t = t
        self.screen = copy.deepcopy(t.screen)
        self.start = len(t.output)

    def frames(self, step=64):
        screen = copy.deepcopy(self.screen)
        stream = pyte.ByteStream(screen)
        output = bytes(self.t.output)
        for at in range(self.start, len(output), step):
            stream.feed(output[at:at + step])
            yield screen

    def best(self, score):
        """A copy of the picture with the highest score (None when every score is 0)."""
        best, best_score = None, 0
        for screen in self.frames():
            s = score(screen)
            if s > best_score:
                best, best_score = copy.deepcopy(screen), s
        return best


def bar_cells(screen):
    """The filled cells of the progress bar (screen columns 3 to 78 of row 15: filled
    0xB2 cells, then 0xB1), or -1 while the row shows no whole bar."""
    bar = row_text(screen, 15)[2:78]
    filled = len(bar) - len(bar.lstrip("\u2593"))
    return filled if bar == "\u2593" * filled + "\u2592" * (76 - filled) else -1


def progress_score(note, header, first_rows=()):
    """Scores a picture of a chip command under way while the busy note, the whole
    progress window and the supply indicator show: the more filled cells, the better, and
    better still with row 1 showing one of `first_rows` whole rather than half way to the
    next picture. A fast run may be over before the terminal shows any."""
    def score(s):
        if not (note in row_text(s, 3) and header in row_text(s, 14)
                and row_text(s, 16) == "\u2558" + "\u2550" * 78 + "\u255b" and "+5v ON" in row_text(s, 24)):
            return 0
        return 1 + bar_cells(s) + (100 if row_text(s, 1) in first_rows else 0)
    return score


def check_progress(shot, bar_attr, what):
    # On the emulated card a whole chip can be done between two frames, so the terminal
    # may never show the progress window; the in-process tests check every redraw.
    if shot is None:
        return
    cells = bar_cells(shot)
    # The terminal shows the screen at a limited rate, so the bar may be caught short of
    # its last redraw (count 8100 of 8192: 75 cells), never beyond it.
    check(cells <= 75, "%s: %d cells filled" % (what, cells))
    check(cells == 0 or cell_colours(shot, 15, 3) == Terminal.attr_colours(bar_attr),
          "%s: the bar filled in %02X:\n%s" % (what, bar_attr, picture(shot)))
    check(cell_colours(shot, 15, 78) == Terminal.attr_colours(0x70), "the empty cells in 0x70")


def picture(screen):
    return "\n".join(row_text(screen, r).rstrip() for r in range(1, screen.lines + 1)) + "\n"


def keep_picture(display, name, screen):
    folder = os.environ.get("Q19_SCREENS")
    if folder and not display.mono:
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name + ".txt"), "w", encoding="utf-8") as f:
            f.write(picture(screen))


def count(t, row):
    """A count of the compare window (window column 4 = screen column 26), None while the
    window is not there."""
    text = t.text(row)
    return text[25:33].strip() if text[34:36] == "- " and "Compare" in t.text(11) else None


def until_gone(t, text, timeout=60):
    t.wait_until(lambda: text not in t.display(), timeout, "the end of %r" % text)
    t.settle()


def hex_line(address):
    data = after_edit() if address == 0 else chip_contents()
    return "%05X\u2502%s\u2502" % (address, " ".join("%02X" % b for b in data[address:address + 16]))


def check_main_screen(t, d, chip):
    t.wait_for("Select function from main menu")
    status = t.text(25)
    check(status.startswith("Current:\u2502Chip=" + chip) and status.endswith("\u2502Buffer size=128K"),
          "the status line: %r" % status, t)
    check(t.colours(25, 1) == t.attr_colours(d.attr("label")), "status label colour", t)
    check(t.colours(25, 15) == t.attr_colours(d.attr("value")), "status value colour", t)
    check(t.char(2, 1) == "\u2554" and "Main menu" in t.text(2) and "C. Quit" in t.text(14), "the main menu", t)
    check("Version 2.08" in t.text(3) and t.colours(3, 66) == t.attr_colours(d.attr("version")),
          "the version box at rest, top right", t)
    check(" Select function from main menu " in t.text(15)
          and t.colours(15, 45) == t.attr_colours(d.attr("start header")), "the start window's header", t)
    # The desktop pattern on a colour display only; the hint cells of row 24 on both.
    if d.mono:
        check(t.char(20, 5) == " ", "no desktop pattern on a monochrome display", t)
    else:
        check(t.char(20, 5) == "\u2592" and t.colours(20, 5) == t.attr_colours(0x13), "the desktop pattern", t)
    check(t.char(24, 9) == "\u2592" and t.colours(24, 9) == t.attr_colours(0x13), "row 24 without a cable hint", t)


def read_whole_chip(t, d):
    t.send("5")
    t.wait_for("9. 8755A")
    t.send("3")
    t.wait_until(lambda: "Chip= i2764 " in t.text(25), what="the 2764 on the status line")
    t.settle()
    t.send("1")
    t.wait_for("2. Partial")
    replay = Replay(t)
    t.send("1")
    until_gone(t, "1. All contents")
    first_rows = (row_text(replay.screen, 1), t.text(1))  # the help line before and after
    shot = replay.best(progress_score("Reading...", " Indicator of reading ", first_rows))
    check_progress(shot, 0x72, "the read")
    keep_picture(d, "kestrel_read_progress", shot)
    check("Indicator of reading" not in t.display() and "+5v ON" not in t.text(24), "windows closed, card idle", t)


def edit_first_byte(t, d):
    t.send("4")
    t.wait_for(" Data buffer ")
    check(t.text(1) == " F2-Address F3-Fill F4-Edit(Tab-Change Mode) F5-Move F6-Print           Esc-Exit",
          "the key strip: %r" % t.text(1), t)
    check(t.colours(1, 2) == t.attr_colours(d.attr("key name")) and t.colours(1, 4) == t.attr_colours(0x07),
          "key names and texts", t)
    check(t.char(2, 9) == "\u2552" and t.colours(2, 40) == t.attr_colours(0x2F), "the data window's frame", t)
    original = chip_contents()
    check(t.text(3)[9:63] == "00000\u2502" + " ".join("%02X" % b for b in original[:16]) + "\u2502",
          "line 1 shows the chip read: %r" % t.text(3), t)
    check(t.text(23)[9:63] == hex_line(0x140), "line 21 shows 0x140", t)
    check(t.colours(3, 16) == t.attr_colours(d.attr("line")) and t.colours(4, 16) == t.attr_colours(d.attr("dump")),
          "line 1 highlighted, the others in the dump colour", t)
    check(t.screen.cursor.hidden, "no cursor at the view level", t)

    t.send("\x1bOS")  # F4
    t.wait_until(lambda: t.colours(3, 16) == t.attr_colours(d.attr("cursor")), what="the edit cursor")
    check(t.colours(3, 17) == t.colours(3, 16) == t.colours(3, 64), "the cursor byte's three cells", t)
    check(not t.screen.cursor.hidden and (t.screen.cursor.y, t.screen.cursor.x) == (2, 15),
          "the hardware cursor on the high digit of byte 0", t)
    t.send("%X" % (EDITED >> 4))
    t.send(("%X" % (EDITED & 15)).lower())  # hex digits in either case
    t.wait_until(lambda: t.text(3)[15:17] == "%02X" % EDITED and t.screen.cursor.x == 18, what="the byte typed")
    t.settle()
    check(t.char(3, 64) == bytes([EDITED]).decode("cp866"), "the character column follows", t)
    check(t.colours(3, 16) == t.attr_colours(d.attr("cursor off")) and t.colours(3, 19) == t.attr_colours(d.attr("cursor")),
          "the cursor moved on to byte 1", t)
    keep_picture(d, "kestrel_editor", t.screen)

    t.send("\x1b")
    t.wait_until(lambda: t.screen.cursor.hidden, what="the view level")
    t.settle()
    check(" Data buffer " in t.text(2) and t.colours(3, 19) == t.attr_colours(d.attr("cursor off")),
          "Esc at the edit level keeps the editor", t)
    t.send("\x1b")
    until_gone(t, " Data buffer ")
    check(t.text(1).startswith(" View, edit and print data buffer"), "back at the menu on item 4", t)


def eventually(t, condition, what, _t=None):
    """A check on a screen that keeps redrawing (the comparison's counts after every pass):
    it holds once a whole frame shows it."""
    t.wait_until(condition, 10, what)


def compare_finds_the_edit(t, d):
    t.send("8")
    t.wait_for(" Compare EPROM ")
    check("EPROM start address (hex):  0" in t.text(6), "the chip start prompt", t)
    check(t.colours(6, 25) == t.attr_colours(0x70) and t.colours(6, 50) == t.attr_colours(d.attr("value")),
          "prompt text in 0x70, its field in the field colour", t)
    t.send("\r\r")
    t.wait_for("Data length")
    check("Data length, bytes (hex):   02000" in t.text(8), "the 2764's size as default length", t)
    t.send("\r")
    # The compare window redraws its counts after every pass: no waiting for quiet here.
    t.wait_until(lambda: count(t, 15) not in (None, "", "0") and count(t, 18) == "1", 30, "a pass with one difference")
    eventually(t, lambda: " Compare  i2764  with buffer " in t.text(11), "the compare window", t)
    eventually(t, lambda: count(t, 17) == str(CHIP_SIZE - 1), "all other bytes identical", t)
    eventually(t, lambda: t.colours(15, 26) == t.attr_colours(d.attr("failure")) and t.colours(17, 26) == t.attr_colours(d.attr("success")),
          "failure and success counts", t)
    eventually(t, lambda: t.colours(20, 30) == t.attr_colours(d.attr("hint")), "the key hints", t)
    eventually(t, lambda: t.text(1).startswith("\u2552 Address  Buf EPR\u2555"), "the difference list's header", t)
    line = " 00000000: %02X %02X " % (EDITED, chip_contents()[0])
    eventually(t, lambda: t.text(2)[1:18] == line and t.text(3)[1:18].strip() == "", "one difference, then the pass's empty line: %r"
          % t.text(2), t)
    eventually(t, lambda: t.colours(1, 1) == t.attr_colours(d.attr("list frame")), "the list's frame", t)
    eventually(t, lambda: t.colours(2, 13) == t.attr_colours(d.attr("list buffer")) and t.colours(2, 16) == t.attr_colours(d.attr("list chip")),
          "buffer and chip bytes", t)
    eventually(t, lambda: "+5v ON" in t.text(24), "the chip is powered while it compares", t)
    keep_picture(d, "kestrel_compare_list", t.screen)
    t.send(" ")
    until_gone(t, "Press PAUSE to pause")
    check("Address" not in t.text(1) and "Compare EPROM" not in t.text(5), "every window of code 80 closed", t)
    check("+5v ON" not in t.text(24), "the card idles", t)


def save_as_hex(t, d):
    t.send("9")
    t.wait_for("2. H e x")
    t.send("2")
    t.wait_until(lambda: t.text(25)[28:31] == "HEX", what="HEX on the status line")
    t.settle()
    t.send("7")
    t.wait_for(" Write File ")
    check(t.text(11)[21:27] == "Name: ", "the name prompt", t)
    t.send("session.hex\r")
    t.wait_for("Buffer start address (hex): ")
    check("File=" + t.cwd[:26] in t.text(25), "the expanded name on the status line: %r" % t.text(25), t)
    t.send("\r")
    t.wait_for("Data length")
    check("Data length, bytes (hex):   02000" in t.text(13), "the chip size as default length", t)
    t.send("\r")
    until_gone(t, " Write File ")


def quit(t):
    t.send("C")
    check(t.wait_exit() == 0, "Quit ends with exit code 0", t)
    check("EPROM programmer" in t.text(4), "the about box stays", t)


def first_session(tmp, d):
    with Terminal([KESTREL, "--card=emu", "--fast", "--socket=2764:first.bin"] + d.args, cwd=tmp) as t:
        t.cwd = tmp
        check_main_screen(t, d, "i27256")
        keep_picture(d, "kestrel_main", t.screen)
        read_whole_chip(t, d)
        edit_first_byte(t, d)
        compare_finds_the_edit(t, d)
        save_as_hex(t, d)
        quit(t)


def load_hex(t, d):
    t.send("6")
    t.wait_for("3. Even bytes only")
    t.send("1")
    t.wait_for(" Load File ")
    name = os.path.join(t.cwd, "session.hex")
    check(("Name: " + name)[:44] in t.text(11), "the name prompt preset with the saved name: %r" % t.text(11), t)
    t.send("\r")
    t.wait_for("File start address (hex):   0")
    t.send("\r")
    t.wait_for("Buffer start address (hex): 0")
    t.send("\r")
    t.wait_for("Data length")
    check("Data length, bytes (hex):   20000" in t.text(14), "the whole buffer as a HEX file's default", t)
    t.send("\r")
    until_gone(t, " Load File ")


def program_erased_chip(t, d):
    t.send("2")
    t.wait_for(" Write to  i2764 ")
    t.send("\r\r")
    t.wait_for("Data length")
    check("Data length, bytes (hex):   02000" in t.text(8), "the whole chip as default length", t)
    t.send("\r")
    t.wait_for("Attention! Be careful!")
    check(" Warning " in t.text(2) and t.colours(3, 60) == t.attr_colours(d.attr("warning")), "the Vpp warning", t)
    menu = t.display()
    check(all(e in menu for e in ("1. 12.5v", "2. 21v", "3. 25v")) and t.text(1).startswith(" Select Vpp"),
          "the Vpp menu with its help line", t)
    replay = Replay(t)
    t.send("2")  # the 2764 programs at 21 V
    t.wait_until(lambda: count(t, 17) == str(CHIP_SIZE), 120, "the first pass of the comparison")
    first_rows = (row_text(replay.screen, 1), t.text(1))
    check_progress(replay.best(progress_score("Writing...", " Indicator of writing ", first_rows)), d.attr("write bar"),
                   "the write")
    check(t.text(25)[22:25] == "21v", "the status line shows 21 V: %r" % t.text(25), t)
    # A write on a monochrome display leaves the shared label colour at 0x07.
    check(t.colours(25, 1) == t.attr_colours(0x07 if d.mono else 0x71), "the status label after a write", t)
    check(" Compare  i2764  with buffer " in t.text(11), "the comparison follows the write", t)
    check(count(t, 14) not in (None, "", "0") and count(t, 15) == "" and count(t, 18) == "", "passes OK only", t)
    check("Address" not in t.text(1), "no difference list", t)
    t.send(" ")
    until_gone(t, "Press PAUSE to pause")
    check(" Write to " not in t.display(), "the write's windows closed", t)


def compare_equal(t, d):
    t.send("8")
    t.wait_for(" Compare EPROM ")
    t.send("\r\r\r")
    t.wait_until(lambda: count(t, 14) not in (None, "", "0", "1"), 30, "two passes")
    check(count(t, 17) == str(CHIP_SIZE) and count(t, 15) == "" and count(t, 18) == "", "chip equals buffer", t)
    t.send("x")
    until_gone(t, "Press PAUSE to pause")


def second_session(tmp, d):
    trace = os.path.join(tmp, "card.trace")
    argv = [KESTREL, "--card=emu", "--fast", "--socket=2764:second.bin", "--trace=" + trace] + d.args
    with Terminal(argv, cwd=tmp) as t:
        t.cwd = tmp
        check_main_screen(t, d, " i2764 ")
        check(t.text(25)[28:31] == "HEX", "the file format kept", t)
        load_hex(t, d)
        program_erased_chip(t, d)
        compare_equal(t, d)
        quit(t)
    with open(trace) as f:
        check("warning" not in f.read(), "the emulated card saw nothing wrong (no damage, no overvoltage)")


def parse_intel_hex(text):
    """The bytes of an Intel HEX text by address; checks every record's form and sum."""
    check(text.endswith("\r\n") and "\n" not in text.replace("\r\n", ""), "CR LF line ends")
    memory, lines = {}, text.split("\r\n")[:-1]
    for line in lines:
        check(line.startswith(":") and line == line.upper(), "an upper-case record: %r" % line)
        raw = bytes.fromhex(line[1:])
        check(len(raw) == raw[0] + 5 and sum(raw) % 256 == 0, "record length and checksum: %r" % line)
        if raw[3] == 0:
            address = raw[1] << 8 | raw[2]
            for i, b in enumerate(raw[4:-1]):
                memory[address + i] = b
    check(lines[-1] == ":00000001FF", "the end record")
    return memory, lines


def check_files(tmp):
    with open(os.path.join(tmp, "session.hex"), "rb") as f:
        text = f.read().decode("ascii")
    memory, lines = parse_intel_hex(text)
    check(len(lines) == CHIP_SIZE // 16 + 1 and all(l.startswith(":10") for l in lines[:-1]),
          "512 records of 16 bytes and the end record")
    check(bytes(memory.get(a, -1) for a in range(CHIP_SIZE)) == after_edit() and len(memory) == CHIP_SIZE,
          "the HEX file holds the chip with the edited byte")
    if shutil.which("srec_cat"):
        out = os.path.join(tmp, "srec.bin")
        subprocess.run(["srec_cat", os.path.join(tmp, "session.hex"), "-intel", "-o", out, "-binary"], check=True)
        with open(out, "rb") as f:
            check(f.read() == after_edit(), "srec_cat reads the same bytes")
    with open(os.path.join(tmp, "first.bin"), "rb") as f:
        check(f.read() == chip_contents(), "reading left the first chip as it was")
    with open(os.path.join(tmp, "second.bin"), "rb") as f:
        check(f.read() == after_edit(), "the second chip holds the buffer")
    with open(SHIPPED, "rb") as f:
        shipped = f.read()
    with open(os.path.join(tmp, "KESTREL.CFG"), "rb") as f:
        cfg = f.read()
    name = os.path.join(os.path.realpath(tmp), "session.hex").encode()
    check(len(cfg) == 288, "KESTREL.CFG is 288 bytes")
    check(cfg[0] == 2, "ChipIndex 2, the 2764")
    check(cfg[1] == len(name) and cfg[2:2 + len(name)] == name, "the file name kept: %r" % cfg[1:2 + cfg[1]])
    check(cfg[257:287] == shipped[257:287], "options and reserved bytes as shipped")
    check(cfg[287] == 1, "FileFormat 1, Intel HEX")


def run_session(mono):
    d = Display(mono)
    with tempfile.TemporaryDirectory() as tmp:
        tmp = os.path.realpath(tmp)
        shutil.copy(SHIPPED, os.path.join(tmp, "KESTREL.CFG"))
        with open(os.path.join(tmp, "first.bin"), "wb") as f:
            f.write(chip_contents())
        first_session(tmp, d)
        second_session(tmp, d)
        check_files(tmp)


def test_session_in_colour():
    run_session(mono=False)


def test_session_in_monochrome():
    run_session(mono=True)


if __name__ == "__main__":
    for name, test in sorted(globals().items()):
        if name.startswith("test_") and callable(test):
            test()
            print("ok", name)
