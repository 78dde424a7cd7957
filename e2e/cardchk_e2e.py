# SPDX-License-Identifier: GPL-3.0-or-later
"""cardchk and cardchk-ru in a real terminal on the emulated card: the attention box, the
automatic tests, a few steps of the voltage check with their pin colours, the verdict of a
faulty card in Russian, and the way out with the card reset and the terminal given back."""

import os
import signal
import tempfile

from q19term import Terminal, card_writes, check, program

CARDCHK = program("cardchk")
CARDCHK_RU = program("cardchk-ru")


def pin_cell(pin):
    """Screen row and column of a socket pin's number."""
    if pin <= 16:
        return 12, 3 * pin + 13
    return 7, 112 - 3 * pin


def shows(t, pin, attr):
    row, column = pin_cell(pin)
    return t.colours(row, column) == t.attr_colours(attr) and t.colours(row, column + 1) == t.attr_colours(attr)


def test_english_walks_through_the_first_steps():
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "card.trace")
        with Terminal([CARDCHK, "--card=emu", "--fast", "--trace=" + trace]) as t:
            t.wait_for("Press any key for begin")
            check(t.char(10, 20) == "\u2552" and " Attention! " in t.text(10), "the attention box", t)
            check(t.colours(12, 30) == t.attr_colours(0x2E), "box lines in 0x2E", t)
            t.send("\x1b")  # Esc starts the program like any key
            t.wait_for("Check voltage")
            check("Test program v1.2 for Q19 programmer" in t.text(1), "the banner stays on row 1", t)
            check(t.colours(1, 40) == t.attr_colours(0x4E), "banner in 0x4E", t)
            check("CR - continue, ESC - stop" in t.text(25), "the bottom line", t)
            check(t.text(7)[14:68] == "\u2502" + "\u2502".join(str(p) for p in range(32, 16, -1)) + "\u255e\u2550\u2550\u2550\u2550\u2116",
                  "top pin row with the lever", t)
            check("\u2534 GND" in t.text(14) and t.char(14, 16) == "\u00b0", "ground label and pin-1 marker", t)
            check("Description:" in t.text(15) and "(0 \u040e +0.8v)" in t.text(16), "the legend", t)
            check(all(shows(t, p, 0x2F) for p in range(1, 33)), "every pin starts at logical 0", t)

            t.send("\r")  # step 1: 2716, Vcc 5 V, Vpp 12.5 V
            t.wait_until(lambda: shows(t, 28, 0x3F), what="step 1's marks")
            check(shows(t, 30, 0x3F) and shows(t, 32, 0x3F), "Vcc 5 V on 28, 30 and 32", t)
            check(shows(t, 1, 0x4F) and shows(t, 25, 0x4F), "Vpp 12.5 V on 1 and 25", t)
            t.send("\r")  # step 2: Vcc 6 V, Vpp 21 V
            t.wait_until(lambda: shows(t, 1, 0x49), what="step 2's marks")
            check(shows(t, 28, 0x39) and shows(t, 25, 0x49), "Vcc 6 V and Vpp 21 V", t)
            t.send("\r")  # step 3: Vpp 25 V; Vcc 6 V stays
            t.wait_until(lambda: shows(t, 1, 0x4A), what="step 3's marks")
            check(shows(t, 28, 0x39), "pin 28 keeps Vcc 6 V", t)

            t.send("\x1b")
            check(t.wait_exit() == 0, "Esc ends with exit code 0")
            check(t.display().strip() == "", "the screen is cleared", t)
            check(not t.screen.cursor.hidden and t.output.endswith(b"\x1b[?25h"), "terminal given back", t)
            check(b"\x1b[?1049h" not in t.output, "no alternate screen")
        writes = card_writes(trace)
        # Vcc off (the control latch loaded without bits 3 and 4), then the latches cleared.
        check(writes[-9:] == RESET_TAIL and int(writes[-12][1], 16) & 0x18 == 0,
              "the card is reset last: %r" % (writes[-12:],))
        with open(trace) as f:
            check("warning" not in f.read(), "no emulator warning")


# The end of ResetTestCard: the mode word twice, then the three latches and PortC cleared.
RESET_TAIL = [("343", "82"), ("343", "82"), ("340", "00"), ("342", "04"), ("340", "00"), ("342", "02"),
              ("340", "00"), ("342", "01"), ("342", "00")]


def test_termination_resets_the_card_at_any_wait():
    with tempfile.TemporaryDirectory() as tmp:
        for into_check in (False, True):
            trace = os.path.join(tmp, "card.trace")
            with Terminal([CARDCHK, "--card=emu", "--fast", "--trace=" + trace]) as t:
                t.wait_for("Press any key for begin")
                if into_check:  # at step 2, with Vcc at 6 V and 21 V on
                    t.send("x")
                    t.wait_for("Check voltage")
                    t.send("\r\r")
                    t.wait_until(lambda: shows(t, 1, 0x49), what="step 2")
                t.process.send_signal(signal.SIGTERM)
                check(t.wait_exit() == 0, "SIGTERM ends in order")
                check(t.display().strip() == "" and not t.screen.cursor.hidden, "screen cleared, terminal back", t)
            writes = card_writes(trace)
            check(writes[-9:] == RESET_TAIL, "reset last: %r" % (writes[-12:],))
            if not into_check:
                check(("343", "9B") not in writes, "no test runs once the program was asked to end")


def test_russian_shows_a_faulty_supply_and_the_verdict():
    with Terminal([CARDCHK_RU, "--card=emu", "--fast", "--fault=vcc-wrong:7F"]) as t:
        t.wait_for("Начало работы - любой клавишей")
        check(" Внимание! " in t.text(10), "the Russian box header", t)
        t.send(" ")
        t.wait_for("Неверное содержимое регистра В: 7F")
        check("Тестовая программа v1.2 для программатора Q19" in t.text(1), "the Russian banner", t)
        check("03. Включаем Vcc." in t.text(8), "test 03 on the window's third line", t)
        t.send("\r")
        t.wait_for("Программатор неисправен")
        check("Программатор неисправен" in t.text(14) and t.colours(14, 40) == t.attr_colours(0xCF),
              "the verdict on the window's last row in 0xCF", t)
        t.send("\r")
        check(t.wait_exit() == 0, "exit code 0 after the verdict")
        check(t.display().strip() == "", "the screen is cleared", t)


def test_no_card_is_one_line_before_the_screen():
    with Terminal([CARDCHK, "--card=emu", "--fault=no-card", "--fast"]) as t:
        t.wait_for("Press any key for begin")
        t.send("x")
        t.wait_for("Error in C register")  # an absent card reads 0xFF everywhere
        t.send("x")
        t.wait_for("Q19 device is defective")
        t.send("x")
        check(t.wait_exit() == 0, "exit code 0")
    with Terminal([CARDCHK, "--card=hw"]) as t:
        code = t.wait_exit()
        check(code == 1, "no I/O ports: exit code 1, not %r" % code, t)
        check(t.output.startswith(b"cardchk: ") and t.output.rstrip(b"\r\n").count(b"\n") == 0,
              "one line on standard error: %r" % bytes(t.output), t)
        check(b"\x1b[?25l" not in t.output, "the screen was never started")


if __name__ == "__main__":
    for name, test in sorted(globals().items()):
        if name.startswith("test_") and callable(test):
            test()
            print("ok", name)
