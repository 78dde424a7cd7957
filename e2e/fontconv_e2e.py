# SPDX-License-Identifier: GPL-3.0-or-later
"""The font converter's three builds in a real terminal on real console fonts (8 x 16,
8 x 14 and 8 x 8, taken from the system's PSF fonts at test time, their header stripped):
screen font -> text -> LaserJet -> screen font, one run per step, gives the same bytes;
the console shows the banner first and each file's line; an existing target is replaced
only after "+", typed without echo; no arguments show the usage box.

With Q19_SCREENS set to a folder, gx_vga16's usage box is left there as a text picture."""

import glob
import gzip
import os
import tempfile

from q19term import Terminal, check, program

CONSOLE_FONTS = "/usr/share/consolefonts"
BUILDS = [("gx_vga16", 16, "VGA (8*16)", " (VGA 8*16)"), ("gx_ega", 14, "EGA", " (EGA)"), ("gx_cga", 8, "CGA", " (CGA)")]


def psf_glyphs(data):
    """(width, height, the first 256 glyphs' bytes) of a PSF 1 or 2 font, or None."""
    if data[:2] == b"\x36\x04":
        height = data[3]
        return 8, height, data[4:4 + 256 * height]
    if data[:4] == b"\x72\xb5\x4a\x86":
        header, count, size, height, width = (int.from_bytes(data[i:i + 4], "little") for i in (8, 16, 20, 24, 28))
        if count >= 256 and size == height * ((width + 7) // 8):
            return width, height, data[header:header + 256 * size]
    return None


def console_font(height):
    """A real 8 x `height` screen font of 256 cells from the system's console fonts."""
    names = sorted(glob.glob(os.path.join(CONSOLE_FONTS, "*.psf*")))
    preferred = [n for n in names if os.path.basename(n).startswith(("CyrSlav-VGA", "Lat15-VGA", "default8x"))]
    for name in preferred + names:
        try:
            with (gzip.open if name.endswith(".gz") else open)(name, "rb") as f:
                font = psf_glyphs(f.read())
        except OSError:
            continue
        if font and font[:2] == (8, height) and len(font[2]) == 256 * height and any(font[2]):
            return os.path.basename(name), font[2]
    return None, None


def run(argv, cwd, rows=25):
    with Terminal(argv, cwd=cwd, rows=rows) as t:
        code = t.wait_exit()
        return code, bytes(t.output).decode("utf-8"), t


def banner(title):
    return "\r\nКонвертер шрифтов   LaserJet <--> Text <--> %s   Версия 2.00\r\n" % title


def test_each_build_carries_a_real_font_through_text_and_laserjet():
    missing = []
    for target, height, title, label in BUILDS:
        source, font = console_font(height)
        if font is None:
            missing.append(height)
            continue
        exe = program(target)
        with tempfile.TemporaryDirectory() as tmp:
            with open(os.path.join(tmp, "screen.fnt"), "wb") as f:
                f.write(font)
            steps = [(["screen.fnt", "/t", "font.txt"], "SCREEN.FNT" + label, "FONT.TXT (Text)"),
                     (["font.txt", "/l", "font.lj"], "FONT.TXT (Text)", "FONT.LJ (LaserJet)"),
                     (["font.lj", "/s", "back.fnt"], "FONT.LJ (LaserJet)", "BACK.FNT" + label)]
            for args, read, written in steps:
                code, out, t = run([exe] + args, tmp)
                what = "%s %s (%s)" % (target, " ".join(args), source)
                check(code == 0, "%s: exit code %r" % (what, code), t)
                check(out.startswith(banner(title) + "Программы программатора Q19"), "%s: the banner first: %r"
                      % (what, out[:120]))
                check("\r\nЧтение %s -- Введены символы :\r\n000 001 002" % read in out, "%s: the read" % what)
                check("\r\nЗапись %s -- Выведены символы :\r\n" % written in out, "%s: the write" % what)
                check("\a" not in out, "%s: no message: %r" % (what, out))
            with open(os.path.join(tmp, "font.txt"), "rb") as f:
                check(f.read().startswith(b"CellWidth = 8\r\nCellHeight = %d\r\n" % height), "the text font's head")
            with open(os.path.join(tmp, "font.lj"), "rb") as f:
                check(f.read(1) == b"\x1b", "the LaserJet file begins with an escape sequence")
            with open(os.path.join(tmp, "back.fnt"), "rb") as f:
                check(f.read() == font, "%s: the screen font %s comes back byte for byte" % (target, source))
    check(not missing, "no 8 x %r console font in %s (Debian's console-setup-linux or kbd)" % (missing, CONSOLE_FONTS))


def test_an_existing_target_is_replaced_after_plus():
    _, font = console_font(16)
    check(font is not None, "an 8 x 16 console font")
    with tempfile.TemporaryDirectory() as tmp:
        for name, data in (("screen.fnt", font), ("old.fnt", b"old")):
            with open(os.path.join(tmp, name), "wb") as f:
                f.write(data)
        with Terminal([program("gx_vga16"), "screen.fnt", "/s", "old.fnt"], cwd=tmp) as t:
            t.wait_for("{+/-}")
            check("OLD.FNT : файл существует. Затереть? {+/-}  \a" in bytes(t.output).decode(), "the question", t)
            with open(os.path.join(tmp, "old.fnt"), "rb") as f:
                check(f.read() == b"old", "nothing written before the answer")
            asked = len(t.output)
            t.send("x")
            t.wait_until(lambda: len(t.output) > asked, what="the bell")
            t.settle()
            check(bytes(t.output[asked:]) == b"\a", "another key gets the bell alone: %r" % bytes(t.output[asked:]), t)
            t.send("+")
            check(t.wait_exit() == 0, "exit code 0", t)
            rest = bytes(t.output[asked + 1:]).decode()
            check(rest.startswith("+\r\nЗапись OLD.FNT (VGA 8*16) -- Выведены символы :\r\n000.."), "%r" % rest[:80], t)
        with open(os.path.join(tmp, "old.fnt"), "rb") as f:
            check(f.read() == font, "the target replaced")


def test_no_arguments_show_the_usage_box():
    for target, height, title, label in BUILDS:
        code, out, t = run([program(target)], None, rows=40)
        check(code == 1, "%s: exit status 1, not %r" % (target, code), t)
        check(out.startswith(banner(title)), "%s: the banner first" % target, t)
        box = [t.text(r)[:79] for r in range(5, 29)]
        check(box[0].startswith("┌────── ИСПОЛЬЗОВАНИЕ ───") and box[0].endswith("┐"), "%s: the box's top" % target, t)
        check(box[-1] == "└" + "─" * 77 + "┘" and all(l[0] == "│" and l[78] == "│" for l in box[1:-1]),
              "%s: 24 lines of 79 characters" % target, t)
        check(box[2].startswith("│ %s [/switches] [path1]FILE1.EXT" % target.upper()), "%s: its own name" % target, t)
        cell = "(экранный шрифт 8 * %d для %s)." % (height, title.split()[0])
        check(cell in box[12], "%s: its own cell: %r" % (target, box[12]), t)
        check(t.text(29).strip() == "", "nothing after the box", t)
        check(out.endswith("┘\r\n"), "%s: the box's last line ends, so a prompt starts on its own line" % target, t)
        if target == "gx_vga16" and os.environ.get("Q19_SCREENS"):
            folder = os.environ["Q19_SCREENS"]
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "fontconv_usage.txt"), "w", encoding="utf-8") as f:
                f.write("\n".join(t.text(r).rstrip() for r in range(1, 29)) + "\n")


if __name__ == "__main__":
    for name, test in sorted(globals().items()):
        if name.startswith("test_") and callable(test):
            test()
            print("ok", name)
