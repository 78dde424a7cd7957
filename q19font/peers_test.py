# SPDX-License-Identifier: GPL-3.0-or-later
"""q19font against Debian's real fonts and font tools.

- Every PSF font of kbd, console-setup-linux and console-cyrillic (every cell, Terminus's
  of all sizes and 512 glyphs included) goes to PSF, and to BDF and back to PSF: the glyphs and the Unicode
  table (code points and sequences) are the font's own, and kbd's psfxtable lists the same
  table for the source and for both targets. Those of 8 pixels' width also go through the
  converter's LaserJet and text forms, their first 256 glyphs kept.
- bdf2psf turns the BDF that q19font writes into a PSF whose glyph for each character is the one
  q19font's own PSF has for it; bdftopcf (xfonts-utils) reads every such BDF without a word.
- xfonts-base's PCF fonts, read by q19font, are glyph for glyph the BDF fonts that pcf2bdf
  makes of them.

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
    """(width, height, glyph bytes list, [(singles, sequences)] per glyph or None) of a PSF 1 or 2."""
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
        mapping, rest = [], data[start + count * size:]
        if data[:2] == b"\x36\x04":
            units = [int.from_bytes(rest[i:i + 2], "little") for i in range(0, len(rest) - 1, 2)]
            entry = [[]]
            for u in units:
                if len(mapping) == count:
                    break
                if u == 0xFFFF:
                    mapping.append(("".join(entry[0]), tuple("".join(e) for e in entry[1:])))
                    entry = [[]]
                elif u == 0xFFFE:
                    entry.append([])
                else:
                    entry[-1].append(chr(u))
        else:
            for item in rest.split(b"\xff")[:count]:
                parts = item.split(b"\xfe")
                mapping.append((parts[0].decode("utf-8"), tuple(p.decode("utf-8") for p in parts[1:])))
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


def all_fonts():
    names = []
    for package in PACKAGES:
        for name in package_files(package):
            if name.endswith((".psf", ".psfu", ".psf.gz", ".psfu.gz")) and os.path.isfile(name):
                font = read_font(name)
                if font:
                    names.append((name, font))
    return names


def fonts_of_width_8():
    return [f for f in all_fonts() if f[1][0] == 8]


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
            # The converter's forms hold codes 0 to 255; a PSF holds every glyph.
            if back is None or back[:2] != (8, height) or back[2] != (own if middle else glyphs):
                failures.append("%s: the glyphs differ after %s" % (name, middle or "PSF"))
    return failures


def test_every_console_font_of_8_pixels_through_laserjet_and_text():
    fonts = fonts_of_width_8()
    check(len(fonts) > 100, "only %d PSF fonts of 8 pixels' width found" % len(fonts))
    with tempfile.TemporaryDirectory() as tmp:
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            failures = [f for fs in pool.map(lambda item: round_trip(item, tmp), fonts) for f in fs]
    check(not failures, "%d of %d fonts:\n%s" % (len(failures), len(fonts), "\n".join(failures[:20])))


def masked(glyph, width):
    """A glyph's rows without the bits that pad them to whole bytes, which are no pixels."""
    row_bytes = (width + 7) // 8
    last = (0xFF << (8 - (width % 8 or 8))) & 0xFF
    return bytes(b & last if i % row_bytes == row_bytes - 1 else b for i, b in enumerate(glyph))


def xtable(psfxtable, path):
    """psfxtable's listing of a font's table, its comments left out (it reads no gzip)."""
    with open(path, "rb") as f:
        data = f.read()
    done = subprocess.run([psfxtable, "-i", "-", "-ot", "-"], capture_output=True, text=True,
                          input=(gzip.decompress(data) if data[:2] == b"\x1f\x8b" else data).decode("latin-1"))
    if done.returncode != 0:
        return "psfxtable failed: " + done.stderr
    return "".join(line for line in done.stdout.splitlines(True) if not line.startswith("#"))


def whole_check(item, tmp, tools):
    """The failures of one font through PSF, BDF and back, and of the peers on what q19font wrote."""
    name, (width, height, glyphs, table) = item
    base = os.path.join(tmp, os.path.basename(name).replace(".", "_"))
    failures = []
    for args in (("convert", name, "-o", base + ".own.psf"), ("convert", name, "-o", base + ".bdf"),
                 ("convert", base + ".bdf", "-o", base + ".back.psf")):
        code, err = q19font(*args)
        if code != 0:
            return ["%s: q19font %s: %r" % (name, " ".join(args), err)]
    own = read_font(base + ".own.psf")
    pixels = [masked(g, width) for g in glyphs]
    for target in (".own.psf", ".back.psf"):
        back = read_font(base + target)
        if back is None or back[:2] != (width, height) or [masked(g, width) for g in back[2]] != pixels:
            failures.append("%s: the glyphs differ in %s" % (name, target))
        elif back[3] != table:
            failures.append("%s: the Unicode table differs in %s" % (name, target))
        elif table is not None:
            listed = xtable(tools["psfxtable"], name)
            if xtable(tools["psfxtable"], base + target) != listed:
                failures.append("%s: psfxtable lists another table for %s" % (name, target))
    pcf = subprocess.run([tools["bdftopcf"], "-o", base + ".pcf", base + ".bdf"], capture_output=True, text=True)
    if pcf.returncode != 0 or pcf.stderr:
        failures.append("%s: bdftopcf: %r" % (name, pcf.stderr))
    if table is None or own is None:
        return failures
    # bdf2psf places at most 512 glyphs: the first code point of each of the first 512.
    symbols = base + ".set"
    # As q19font's BDF names each glyph: by its first character that is no control.
    # bdf2psf places no control character at all.
    def plain(c):
        return ord(c) >= 0x20 and not 0x7F <= ord(c) < 0xA0
    chars = [next((c for c in singles if plain(c)), singles[0]) for singles, _ in table if singles][:512]
    chars = [c for c in chars if plain(c)]
    with open(symbols, "w") as f:
        f.write("".join("U+%04X\n" % ord(c) for c in chars))
    made = subprocess.run([tools["bdf2psf"], "--fb", base + ".bdf", tools["equivalents"], symbols,
                           "512" if len(chars) > 256 else "256", base + ".peer.psf"], capture_output=True, text=True)
    peer = read_font(base + ".peer.psf") if made.returncode == 0 else None
    if peer is None or not peer[3]:
        return failures + ["%s: bdf2psf made no font with a table: %s" % (name, made.stderr[-300:])]
    ours = {}
    for position, (singles, _) in enumerate(own[3]):
        for c in singles:
            ours.setdefault(c, own[2][position])
    compared = 0
    for position, (singles, _) in enumerate(peer[3]):
        for c in singles:
            compared += 1
            if ours.get(c) != peer[2][position]:
                failures.append("%s: bdf2psf's glyph of U+%04X differs from q19font's" % (name, ord(c)))
    if compared < len(set(chars)):
        failures.append("%s: bdf2psf placed %d of %d characters" % (name, compared, len(set(chars))))
    return failures


def test_every_console_font_through_psf_and_bdf_whole_and_the_peers_agree():
    tools = {"bdf2psf": tool("bdf2psf", "bdf2psf"), "bdftopcf": tool("bdftopcf", "xfonts-utils"),
             "psfxtable": tool("psfxtable", "kbd")}
    fonts = all_fonts()
    check(len(fonts) > 300, "only %d PSF fonts found" % len(fonts))
    check(any(len(f[1][2]) == 512 and f[1][:2] == (16, 32) for f in fonts), "no 512-glyph Terminus 16x32 font")
    with tempfile.TemporaryDirectory() as tmp:
        tools["equivalents"] = os.path.join(tmp, "none.equivalents")
        open(tools["equivalents"], "w").close()
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            failures = [f for fs in pool.map(lambda item: whole_check(item, tmp, tools), fonts) for f in fs]
    check(not failures, "%d failures over %d fonts:\n%s" % (len(failures), len(fonts), "\n".join(failures[:20])))


def parse_bdf(path):
    """{ENCODING: (rows, comment)} of a BDF that q19font wrote."""
    glyphs, encoding, rows, comment, in_bitmap = {}, None, [], None, False
    with open(path, encoding="latin-1") as f:
        for line in f:
            word = line.split()
            if not word:
                continue
            if word[0] == "ENCODING":
                encoding, rows, comment = " ".join(word[1:]), [], None
            elif word[0] == "COMMENT" and encoding is not None:
                comment = line.strip()
            elif word[0] == "BITMAP":
                in_bitmap = True
            elif word[0] == "ENDCHAR":
                glyphs.setdefault(encoding, (tuple(rows), comment))
                in_bitmap = False
            elif in_bitmap:
                rows.append(word[0])
    return glyphs


def pcf_check(name, tmp, pcf2bdf):
    base = os.path.join(tmp, os.path.basename(name).replace(".", "_"))
    made = subprocess.run([pcf2bdf, "-o", base + ".peer.bdf", name], capture_output=True, text=True)
    if made.returncode != 0:
        return ["%s: pcf2bdf: %s" % (name, made.stderr[-300:])]
    for args in (("convert", name, "-o", base + ".ours.bdf"), ("convert", base + ".peer.bdf", "-o", base + ".peer2.bdf")):
        code, err = q19font(*args)
        if code != 0:
            return ["%s: q19font %s: %r" % (name, " ".join(args), err)]
    ours, peers = parse_bdf(base + ".ours.bdf"), parse_bdf(base + ".peer2.bdf")
    if not ours or ours != peers:
        differ = sorted(k for k in set(ours) | set(peers) if ours.get(k) != peers.get(k))
        return ["%s: %d of %d glyphs differ from pcf2bdf's, as %s" % (name, len(differ), len(peers), differ[:5])]
    return []


def test_pcf_fonts_are_pcf2bdfs_glyph_for_glyph():
    pcf2bdf = tool("pcf2bdf", "pcf2bdf")
    fonts = [n for n in package_files("xfonts-base") if n.endswith(".pcf.gz") and os.path.isfile(n)]
    check(len(fonts) > 20, "only %d PCF fonts in xfonts-base" % len(fonts))
    with tempfile.TemporaryDirectory() as tmp:
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            failures = [f for fs in pool.map(lambda n: pcf_check(n, tmp, pcf2bdf), fonts) for f in fs]
    check(not failures, "%d of %d fonts:\n%s" % (len(failures), len(fonts), "\n".join(failures[:20])))


def test_an_outline_font_drawn_into_a_console_cell():
    font = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
    check(os.path.isfile(font), "%s is missing: install Debian package fonts-dejavu-core" % font)
    with tempfile.TemporaryDirectory() as tmp:
        target = os.path.join(tmp, "dejavu.bdf")
        code, err = q19font("convert", font, "-o", target, "--size=8x16")
        check(code == 0, "q19font: %r" % err)
        glyphs = parse_bdf(target)
    check(len(glyphs) > 2000, "only %d glyphs" % len(glyphs))
    space, h = glyphs["32"][0], glyphs["72"][0]
    check(len(h) == 16 and all(int(r, 16) == 0 for r in space), "a blank space of 16 rows")
    # H: two upright strokes, one in each half of the cell, joined by one bar.
    strokes = [r for r in h if int(r, 16) & 0xE0 and int(r, 16) & 0x07]
    bars = [r for r in h if int(r, 16) == 0xFF or bin(int(r, 16)).count("1") >= 5]
    check(len(strokes) >= 8 and len(bars) == 1, "H is drawn so: %r" % (h,))


def test_psfxtable_lists_the_code_pages_mappings_of_a_font_without_a_table():
    psfxtable = tool("psfxtable", "kbd")
    font = next(n for n, font in fonts_of_width_8() if font[1] == 16)
    with tempfile.TemporaryDirectory() as tmp:
        # A raw screen font holds codes only: its characters are the code page's.
        name = os.path.join(tmp, "codes.fnt")
        code, err = q19font("convert", font, "-o", name)
        check(code == 0, "q19font: %r" % err)
        target, listing = os.path.join(tmp, "u.psf"), os.path.join(tmp, "table.txt")
        code, err = q19font("convert", name, "-o", target, "--psf2", "--unicode=cp866")
        check(code == 0, "q19font: %r" % err)
        with open(target, "rb") as f:
            check(f.read(4) == b"\x72\xb5\x4a\x86", "a PSF 2 target")
        listed = subprocess.run([psfxtable, "-i", target, "-ot", listing], capture_output=True, text=True)
        check(listed.returncode == 0, "psfxtable: %r" % listed.stderr)
        with open(listing) as f:
            rows = [line.split() for line in f if line.strip() and not line.startswith("#")]
    mappings = {int(r[0], 16): [chr(int(u[2:], 16)) for u in r[1:]] for r in rows if len(r) > 1}
    check(mappings == {code: [c] for code, c in enumerate(CP866) if c != "\0"},
          "psfxtable lists other mappings: %r" % [(k, v) for k, v in mappings.items() if v != [CP866[k]]][:10])


if __name__ == "__main__":
    for name, test in sorted(globals().items()):
        if name.startswith("test_") and callable(test):
            test()
            print("ok", name)
