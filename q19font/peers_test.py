# SPDX-License-Identifier: GPL-3.0-or-later
"""q19font against Debian's real console fonts and font tools.

- Every PSF font of 8 pixels' width in kbd, console-setup-linux and console-cyrillic is read,
  converted to the LaserJet and to the text form and each back to PSF: the glyphs (the first
  256) are the font's own. The PSF target of the font itself is the same PSF 1 or 2 glyphs.
- bdf2psf turns the BDF that q19font writes of each such font into a PSF whose glyph for every
  character of code page 866 is q19font's own PSF glyph of that code; bdftopcf (xfonts-utils)
  reads that BDF without a word.
- kbd's psfxtable reads a PSF 2 with --unicode=cp866 and lists the code page's mappings.

A missing package is a failure that names it."""

import concurrent.futures
import gzip
import os
import shutil
import subprocess
import sys
import tempfile


def program(target):
    """The built program, handed in by CTest as Q19_BIN_<TARGET>."""
    path = os.environ.get("Q19_BIN_" + target.upper())
    if not path:
        sys.exit("Q19_BIN_%s is not set: run this test through ctest" % target.upper())
    return path


def check(condition, message):
    if not condition:
        raise AssertionError(message)


PACKAGES = ("kbd", "console-setup-linux", "console-cyrillic")

# Code page 866: 0x01-0x1F and 0x7F as the PC's glyphs, the rest as Python's codec has it.
PC_GLYPHS = "\u263a\u263b\u2665\u2666\u2663\u2660\u2022\u25d8\u25cb\u25d9\u2642\u2640\u266a\u266b\u263c" \
            "\u25ba\u25c4\u2195\u203c\u00b6\u00a7\u25ac\u21a8\u2191\u2193\u2192\u2190\u221f\u2194\u25b2\u25bc"
CP866 = ["\0"] + list(PC_GLYPHS) + [bytes([b]).decode("cp866") for b in range(0x20, 0x7F)] + ["\u2302"] + \
        [bytes([b]).decode("cp866") for b in range(0x80, 0x100)]


def package_files(package):
    try:
        listed = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True)
    except OSError:
        listed = None
    check(listed is not None and listed.returncode == 0, "Debian package %s is not installed" % package)
    return listed.stdout.split()


def tool(name, package):
    path = shutil.which(name, path="/usr/bin:/bin:/usr/sbin:/sbin")
    check(path is not None, "%s is missing: install Debian package %s" % (name, package))
    return path


def parse_psf(data):
    """(width, height, glyph bytes list, {glyph: [code points]} or None) of a PSF 1 or 2."""
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count, width, size, start, table = (512 if mode & 1 else 256), 8, height, 4, bool(mode & 6)
    elif data[:4] == b"\x72\xb5\x4a\x86":
        words = [int.from_bytes(data[i:i + 4], "little") for i in range(4, 32, 4)]
        _, start, flags, count, size, height, width = words
        table = bool(flags & 1)
    else:
        return None
    glyphs = [data[start + i * size:start + (i + 1) * size] for i in range(count)]
    mapping = None
    if table:
        mapping, at, rest = {}, start + count * size, data[start + count * size:]
        if data[:2] == b"\x36\x04":
            units = [int.from_bytes(rest[i:i + 2], "little") for i in range(0, len(rest) - 1, 2)]
            g, seq = 0, False
            for u in units:
                if u == 0xFFFF:
                    g, seq = g + 1, False
                elif u == 0xFFFE:
                    seq = True
                elif not seq:
                    mapping.setdefault(g, []).append(chr(u))
        else:
            g = 0
            for entry in rest.split(b"\xff")[:count]:
                singles = entry.split(b"\xfe")[0].decode("utf-8")
                mapping[g] = list(singles)
                g += 1
    return width, height, glyphs, mapping


def read_font(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    return parse_psf(data)


def q19font(*args):
    done = subprocess.run([program("q19font")] + list(args), capture_output=True)
    return done.returncode, done.stderr.decode("utf-8", "replace")


def fonts_of_width_8():
    names = []
    for package in PACKAGES:
        for name in package_files(package):
            if name.endswith((".psf", ".psfu", ".psf.gz", ".psfu.gz")) and os.path.isfile(name):
                font = read_font(name)
                if font and font[0] == 8:
                    names.append((name, font))
    return names


def round_trip(item, tmp):
    """The failures of one font through LaserJet and text and back to PSF."""
    name, (width, height, glyphs, _) = item
    base = os.path.join(tmp, os.path.basename(name).replace(".", "_"))
    own = glyphs[:256] + [bytes(height)] * (256 - min(256, len(glyphs)))
    failures = []
    for middle in (".lj", ".txt", None):
        target = base + ".back.psf"
        steps = [(name, target)] if middle is None else [(name, base + middle), (base + middle, target)]
        for source, out in steps:
            code, err = q19font("convert", source, "-o", out, "--force")
            if code != 0:
                failures.append("%s: convert %s -o %s: %r" % (name, source, out, err))
                break
        else:
            back = read_font(target)
            if back is None or back[:2] != (8, height) or back[2] != own:
                failures.append("%s: the glyphs differ after %s" % (name, middle or "PSF"))
    return failures


def test_every_console_font_of_8_pixels_through_laserjet_and_text():
    fonts = fonts_of_width_8()
    check(len(fonts) > 100, "only %d PSF fonts of 8 pixels' width found" % len(fonts))
    with tempfile.TemporaryDirectory() as tmp:
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            failures = [f for fs in pool.map(lambda item: round_trip(item, tmp), fonts) for f in fs]
    check(not failures, "%d of %d fonts:\n%s" % (len(failures), len(fonts), "\n".join(failures[:20])))


def peer_check(item, tmp, bdf2psf, bdftopcf, symbols, equivalents):
    name, (width, height, glyphs, _) = item
    base = os.path.join(tmp, os.path.basename(name).replace(".", "_"))
    for args in (("convert", name, "-o", base + ".bdf"), ("convert", name, "-o", base + ".own.psf")):
        code, err = q19font(*args)
        if code != 0:
            return ["%s: q19font %s: %r" % (name, " ".join(args), err)]
    failures = []
    made = subprocess.run([bdf2psf, "--fb", base + ".bdf", equivalents, symbols, "256", base + ".peer.psf"],
                          capture_output=True, text=True)
    peer = read_font(base + ".peer.psf") if made.returncode == 0 else None
    own = read_font(base + ".own.psf")
    if peer is None or not peer[3]:
        return ["%s: bdf2psf made no font with a table: %s" % (name, made.stderr[-300:])]
    found = set()
    for position, chars in peer[3].items():
        for c in chars:
            if c in CP866:
                code = CP866.index(c)
                found.add(code)
                if peer[2][position] != own[2][code]:
                    failures.append("%s: bdf2psf's glyph of U+%04X differs from q19font's code %d" % (name, ord(c), code))
    missing = set(range(1, 256)) - found
    if missing:
        failures.append("%s: bdf2psf placed no glyph for codes %s" % (name, sorted(missing)[:10]))
    pcf = subprocess.run([bdftopcf, "-o", base + ".pcf", base + ".bdf"], capture_output=True, text=True)
    if pcf.returncode != 0 or pcf.stderr:
        failures.append("%s: bdftopcf: %r" % (name, pcf.stderr))
    return failures


def test_bdf2psf_and_bdftopcf_read_what_q19font_writes():
    bdf2psf = tool("bdf2psf", "bdf2psf")
    bdftopcf = tool("bdftopcf", "xfonts-utils")
    fonts = [f for f in fonts_of_width_8() if len(f[1][2]) >= 256]
    with tempfile.TemporaryDirectory() as tmp:
        symbols, equivalents = os.path.join(tmp, "cp866.set"), os.path.join(tmp, "none.equivalents")
        with open(symbols, "w") as f:
            f.write("".join("U+%04X\n" % ord(c) for c in CP866[1:]))
        open(equivalents, "w").close()
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            failures = [f for fs in pool.map(lambda item: peer_check(item, tmp, bdf2psf, bdftopcf, symbols, equivalents),
                                             fonts) for f in fs]
    check(not failures, "%d failures over %d fonts:\n%s" % (len(failures), len(fonts), "\n".join(failures[:20])))


def test_psfxtable_lists_the_code_pages_mappings():
    psfxtable = tool("psfxtable", "kbd")
    name, _ = fonts_of_width_8()[0]
    with tempfile.TemporaryDirectory() as tmp:
        target, listing = os.path.join(tmp, "u.psf"), os.path.join(tmp, "table.txt")
        code, err = q19font("convert", name, "-o", target, "--psf2", "--unicode=cp866")
        check(code == 0, "q19font: %r" % err)
        with open(target, "rb") as f:
            check(f.read(4) == b"\x72\xb5\x4a\x86", "a PSF 2 target")
        listed = subprocess.run([psfxtable, "-i", target, "-ot", listing], capture_output=True, text=True)
        check(listed.returncode == 0, "psfxtable: %r" % listed.stderr)
        with open(listing) as f:
            rows = [line.split() for line in f if line.strip() and not line.startswith("#")]
    mappings = {int(r[0], 16): [chr(int(u[2:], 16)) for u in r[1:]] for r in rows}
    check(mappings == {code: [c] for code, c in enumerate(CP866)},
          "psfxtable lists other mappings: %r" % [(k, v) for k, v in mappings.items() if v != [CP866[k]]][:10])


if __name__ == "__main__":
    for name, test in sorted(globals().items()):
        if name.startswith("test_") and callable(test):
            test()
            print("ok", name)
