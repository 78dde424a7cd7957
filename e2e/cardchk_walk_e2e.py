# SPDX-License-Identifier: GPL-3.0-or-later
"""cardchk on the emulated card, walked to the end: each kind of card fault to its message
and the verdict (or past it with Esc), and the voltage check through all 44 steps in both
builds, every pin's colour checked after every key against the marks the sequence sets,
to the cleared screen and the card reset.

With Q19_SCREENS set to a folder, the English walk leaves a text picture of the voltage
check screen there."""

import os
import re
import tempfile

from q19term import Terminal, card_writes, check, program

BUILDS = {
    "cardchk": {"header": " Check voltage ", "verdict": "Q19 device is defective"},
    "cardchk-ru": {"header": " Проверьте напряжения на выводах ", "verdict": "Программатор неисправен"},
}

# Pin levels and their attributes.
LOW, HIGH, VCC5, VCC6, VPP12, VPP21, VPP25 = 0x2F, 0x1E, 0x3F, 0x39, 0x4F, 0x49, 0x4A


def marks(*groups):
    """[(pins, level), ...] as one ordered list of (pin, level)."""
    return [(p, level) for pins, level in groups for p in pins]


def walk(pin_from, pin_to):
    return marks(((pin_from,), LOW), ((pin_to,), HIGH))


# What each step of the voltage check marks, in order.
STEPS = [
    [],
    marks(((28, 30, 32), VCC5), ((1, 25), VPP12)),
    marks(((28, 30, 32), VCC6), ((1, 25), VPP21)),
    marks(((1, 25), VPP25)),
    marks(((28, 30, 32), VCC5), ((1, 25), VPP12), ((13, 14, 15, 17, 18, 19, 20, 21), LOW), ((5,), HIGH)),
] + [walk(a, b) for a, b in [(5, 6), (6, 7), (7, 8), (8, 9), (9, 10), (10, 11), (11, 12), (12, 13), (13, 14),
                             (14, 15), (15, 17), (17, 18), (18, 19), (19, 20), (20, 21), (21, 22), (22, 23),
                             (23, 24), (24, 26), (26, 27)]] + [
    marks(((27,), LOW), ((25,), HIGH), ((24,), VPP12)),
    marks(((28, 24, 25), LOW), ((3,), VPP12), ((4,), HIGH)),
    walk(4, 24), walk(24, 25), walk(25, 28), walk(28, 29), walk(29, 25), walk(25, 28), walk(28, 29),
    marks(((24,), VPP12), ((29,), LOW), ((3,), HIGH)),
    walk(3, 25), walk(25, 28), walk(28, 29),
    marks(((24, 29), LOW), ((2,), HIGH)),
    walk(2, 3), walk(3, 24), walk(24, 25), walk(25, 28), walk(28, 29),
]


def pin_cells(pin):
    """The screen cells a pin's mark colours: its two number cells and those above and below."""
    row, column = (12, 3 * pin + 13) if pin <= 16 else (7, 112 - 3 * pin)
    return [(r, c) for r in (row - 1, row, row + 1) for c in (column, column + 1)]


def wrong_pins(t, levels):
    return [p for p in range(1, 33)
            if any(t.colours(r, c) != t.attr_colours(levels[p]) for r, c in pin_cells(p))]


# The end of the card reset: the mode word twice, then the three latches and PortC cleared.
RESET_TAIL = [("343", "82"), ("343", "82"), ("340", "00"), ("342", "04"), ("340", "00"), ("342", "02"),
              ("340", "00"), ("342", "01"), ("342", "00")]


def check_orderly_end(t, trace):
    check(t.wait_exit() == 0, "exit code 0", t)
    check(t.display().strip() == "", "the screen is cleared", t)
    check(not t.screen.cursor.hidden, "the cursor is back", t)
    writes = card_writes(trace)
    check(writes[-9:] == RESET_TAIL and int(writes[-12][1], 16) & 0x18 == 0,
          "Vcc off and the card reset last: %r" % (writes[-12:],))


def keep_picture(name, t):
    folder = os.environ.get("Q19_SCREENS")
    if folder:
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, name + ".txt"), "w", encoding="utf-8") as f:
            f.write("\n".join(t.text(r).rstrip() for r in range(1, 26)) + "\n")


def voltage_check_walk(build):
    texts = BUILDS[build]
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "card.trace")
        with Terminal([program(build), "--card=emu", "--fast", "--trace=" + trace]) as t:
            t.wait_until(lambda: t.text(16).rstrip().endswith("\u255b"), what="the attention box")
            t.settle()
            t.send("\r")
            t.wait_for(texts["header"])
            socket = [t.text(r) for r in range(6, 15)]
            if build == "cardchk":
                keep_picture("cardchk_voltage_check", t)
            levels = {p: LOW for p in range(1, 33)}
            for step, step_marks in enumerate(STEPS):
                if step:
                    t.send("\r")
                for pin, level in step_marks:
                    levels[pin] = level
                t.wait_until(lambda: not wrong_pins(t, levels), what="the marks of step %d" % step)
                if step == 26:  # Vcc and Vpp marks kept from step 4; 28 an address pin now
                    check(levels[30] == levels[32] == VCC5 and levels[1] == VPP12 and levels[28] == LOW,
                          "step 26 as the sequence leaves it")
            t.settle()
            check(not wrong_pins(t, levels), "the last step's marks: wrong pins %r" % wrong_pins(t, levels), t)
            check([t.text(r) for r in range(6, 15)] == socket, "the marks change colours only", t)
            check(texts["header"] in t.text(5), "still at the voltage check", t)
            t.send("\r")  # after step 43 the check ends
            check_orderly_end(t, trace)
        with open(trace) as f:
            check("warning" not in f.read(), "no emulator warning")


def test_voltage_check_all_steps_english():
    voltage_check_walk("cardchk")


def test_voltage_check_all_steps_russian():
    voltage_check_walk("cardchk-ru")


def c_dump(line):
    """The register dump of test 01 with PortC's bit 5 set and PortB 00."""
    m = re.fullmatch(r"    A=([0-9A-F]{2}), B=([0-9A-F]{2}), C=([0-9A-F]{2})", line)
    return bool(m) and m.group(2) == "00" and int(m.group(3), 16) & 0x20 != 0


TEST_01 = "01. Initial reading of 8255 registers."
TEST_02 = "02. Read/Write test of 8255 registers."
TEST_03 = "03. Vcc on."

# A fault (a bit "stuck" reads 1), the lines it brings into the test window from its first
# row, and how the walk ends: "verdict" right away, "key, verdict" after test 03's key
# wait, or "esc" at that wait, which skips the verdict.
FAULTS = [
    ("stuck-c:5", [TEST_01, c_dump, "*** Error in C register."], "verdict"),
    ("stuck-b:0", [TEST_01, "*** Not 00 in B register."], "verdict"),
    # The walking zero reaches PortA bit 3 with its fourth pattern, PortC bit 0 with its 17th.
    ("stuck-a:3", [TEST_01, TEST_02, "Must be:", "   A = F7, B = FF, C = FF", "Here:", "   A = FF, B = FF, C = FF"],
     "verdict"),
    ("stuck-c:0", [TEST_01, TEST_02, "Must be:", "   A = FF, B = FF, C = FE", "Here:", "   A = FF, B = FF, C = FF"],
     "verdict"),
    ("vcc-dead", [TEST_01, TEST_02, TEST_03, "*** Vcc source is damaged."], "key, verdict"),
    ("vcc-dead", [TEST_01, TEST_02, TEST_03, "*** Vcc source is damaged."], "esc"),
]


def window_lines(t):
    return [t.text(r)[10:69].rstrip() for r in range(6, 15)]


def matches(expected, lines):
    return all(e(l) if callable(e) else e == l for e, l in zip(expected, lines))


def fault_walk(fault, expected, ending):
    verdict = BUILDS["cardchk"]["verdict"]
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "card.trace")
        with Terminal([program("cardchk"), "--card=emu", "--fast", "--fault=" + fault, "--trace=" + trace]) as t:
            t.wait_for("Press any key for begin")
            t.send(" ")
            t.wait_until(lambda: matches(expected, window_lines(t)), what="the lines of %s" % fault)
            t.settle()
            check(window_lines(t)[len(expected)] == "" and "Check voltage" not in t.display(),
                  "%s: nothing more, no voltage check: %r" % (fault, window_lines(t)), t)
            if ending == "esc":
                t.send("\x1b")
                check_orderly_end(t, trace)
                check(verdict.encode() not in t.output, "Esc skips the verdict")
                return
            if ending == "key, verdict":
                check(verdict not in t.display(), "test 03 waits for a key before its verdict", t)
                t.send("\r")
            t.wait_for(verdict)
            check(t.text(14)[10:69] == " " * 18 + verdict + " " * 18 and t.colours(14, 40) == t.attr_colours(0xCF),
                  "the verdict centred in the window's row 9 in 0xCF", t)
            check(matches(expected, window_lines(t)), "the test lines stay above the verdict", t)
            t.send("x")
            check_orderly_end(t, trace)


def test_faults_reach_their_messages():
    for fault, expected, ending in FAULTS:
        fault_walk(fault, expected, ending)


if __name__ == "__main__":
    for name, test in sorted(globals().items()):
        if name.startswith("test_") and callable(test):
            test()
            print("ok", name)
