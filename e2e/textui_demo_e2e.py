# SPDX-License-Identifier: GPL-3.0-or-later
"""The kit's demo in a real terminal: frame characters and colours come back as drawn,
the menu and the windows answer keys, a resize from too small works, and every way out
leaves the last picture and a usable terminal."""

import signal

from q19term import Terminal, check, program

DEMO = program("textui_demo")


def test_menu_and_windows():
    with Terminal([DEMO]) as t:
        t.wait_for("Demo menu")
        check(t.char(2, 1) == "\u2554" and t.char(10, 1) == "\u255a", "double frame corners of the menu", t)
        check(t.colours(2, 1) == t.attr_colours(0x30), "menu frame in 0x30: %r" % (t.colours(2, 1),), t)
        check(t.colours(3, 3) == t.attr_colours(0x1E), "highlighted first item in 0x1E", t)
        check(t.char(4, 3) == "2" and t.colours(4, 3) == t.attr_colours(0x34), "hot key in 0x34", t)
        check(t.char(20, 60) == "\u2592" and t.colours(20, 60) == t.attr_colours(0x13), "desktop 0xB1 in 0x13", t)
        check("Three windows stacked" in t.text(1) and t.colours(1, 70) == t.attr_colours(0x6F), "help row", t)
        check(t.char(3, 21) == "\u2551" and t.colours(3, 22) == t.attr_colours(0x08), "shadow beside the menu", t)

        t.send("1")
        t.wait_for("Третье окно")
        check(t.char(4, 8) == "\u2552" and t.char(4, 48) == "\u2555", "window frame \u2552 \u2555", t)
        check(t.char(12, 18) == "\u2554", "third window in the double frame", t)
        check(t.colours(14, 30) == t.attr_colours(0x4E), "third window body 0x4E", t)
        t.send(" ")
        t.wait_until(lambda: t.char(8, 30) == "\u2554" and t.char(16, 30) == "\u2558", what="the third window moved up")
        t.send(" ")
        t.wait_until(lambda: "First" not in t.display(), what="the windows closed")
        check(t.char(20, 60) == "\u2592" and t.colours(12, 40) == t.attr_colours(0x13), "desktop restored", t)

        t.send("\x1b[B\x1b[B\r")  # arrows to "3. Progress bar", Enter
        t.wait_for("Done: press any key", timeout=30)
        check(t.char(15, 3) == "\u2593" and t.char(15, 78) == "\u2593", "a full bar", t)
        t.send("x")
        t.wait_until(lambda: "Indicator" not in t.display(), what="the bar closed")

        t.send("q")
        check(t.wait_exit() == 0, "exit code 0")
        check("Goodbye from textui" in t.display(), "the last picture stays", t)
        check(t.screen.cursor.y == 24 and t.screen.cursor.x == 0, "the cursor stays at row 25, column 1", t)
        check(not t.screen.cursor.hidden, "the cursor is shown again", t)
        check(b"\x1b[?1049h" not in t.output and b"\x1b[?47h" not in t.output, "no alternate screen")


def test_mouse_and_line_editor():
    with Terminal([DEMO]) as t:
        t.wait_for("Demo menu")
        t.send("\x1b[<0;5;4M\x1b[<0;5;4m")  # a left click on "2. Line editor", press and release
        t.wait_for("Привет, 80 x 25")
        check(t.colours(10, 27) == t.attr_colours(0x74), "the field in its colour", t)
        t.send("Ёж\x1b[D!\r")  # the first key replaces the preset; Left; insert
        t.wait_for("You typed:")
        check("Ё!ж" in t.text(10), "typed text, in code page 866 and back", t)
        t.send(" q")
        check(t.wait_exit() == 0, "exit code 0")


def test_too_small_then_resized():
    with Terminal([DEMO], rows=24, columns=80) as t:
        t.wait_for("needs 80 x 25")
        check(b"\x1b[8;25;80t" in t.output, "asked the terminal to become 80 x 25")
        t.send("5")  # not seen: ignored
        t.resize(25, 80)
        t.wait_for("Demo menu")
        check(t.char(2, 1) == "\u2554", "drawn in full after the resize", t)
        t.send("\x1b")
        check(t.wait_exit() == 0, "Esc at the top level ends the demo")


def test_termination_signal_restores_the_terminal():
    with Terminal([DEMO]) as t:
        t.wait_for("Demo menu")
        t.send("1")
        t.wait_for("Третье окно")
        t.process.send_signal(signal.SIGTERM)  # while it waits for a key in the windows
        check(t.wait_exit() == 0, "SIGTERM ends the program in order")
        check("Goodbye from textui" in t.display(), "it ended through its own way out", t)
        check(not t.screen.cursor.hidden and t.output.endswith(b"\x1b[?25h"), "terminal given back")


def test_esc_or_ctrl_c_leave_a_too_small_terminal():
    for key in ("\x1b", "\x03"):
        with Terminal([DEMO], rows=20, columns=60) as t:
            t.wait_for("needs 80 x 25")
            t.send(key)
            check(t.wait_exit() == 0, "%r leaves" % key)


if __name__ == "__main__":
    for name, test in sorted(globals().items()):
        if name.startswith("test_") and callable(test):
            test()
            print("ok", name)
