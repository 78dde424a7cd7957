# SPDX-License-Identifier: GPL-3.0-or-later
"""The bash completion of q19prog and q19font, driven as bash drives it: the script sourced,
COMP_WORDS and COMP_CWORD set as readline splits the line (at "="), the function called, and
COMPREPLY read back. The words come from the built programs on PATH."""

import os
import re
import subprocess
import tempfile

from q19term import check, program

SCRIPT = os.path.join(os.environ["Q19_SOURCE_DIR"], "share", "bash-completion", "q19prog")
PATH = os.pathsep.join([os.path.dirname(program("q19prog")), os.path.dirname(program("q19font")),
                        os.environ.get("PATH", "/usr/bin:/bin")])


def complete(words, cwd=None):
    """COMPREPLY for a line whose words are `words`, the last one being completed."""
    done = subprocess.run(
        ["bash", "--norc", "--noprofile", "-c",
         'source "$0"; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _q19_complete; printf "%s\\n" "${COMPREPLY[@]}"',
         SCRIPT] + words,
        capture_output=True, text=True, timeout=60, cwd=cwd, env=dict(os.environ, PATH=PATH))
    check(done.returncode == 0, "bash ends %d: %s" % (done.returncode, done.stderr))
    return [w for w in done.stdout.split("\n") if w]


KINDS = ["2716", "2732", "2764", "2764A", "27128", "27128A", "27256", "27512", "271001", "8751", "8755A"]


def test_words_as_the_programs_take_them():
    cases = [
        (["q19prog", ""], ["read", "write", "verify", "blank", "protect", "kinds", "sum", "convert", "batch"]),
        (["q19prog", "wr"], ["write"]),
        (["q19prog", "--"], ["--help", "--version"]),
        (["q19prog", "write", "--ch"], ["--chip=", "--chip-start="]),
        (["q19prog", "write", "--chip", "=", ""], KINDS),
        (["q19prog", "write", "--chip", "=", "275"], ["27512"]),
        (["q19prog", "write", "-c", "87"], ["8751", "8755A"]),
        (["q19prog", "write", "--socket", "=", "2764"], ["2764", "2764A"]),
        (["q19prog", "read", "--format", "=", ""], ["auto", "bin", "ihex", "srec"]),
        (["q19prog", "write", "--card", "=", ""], ["hw", "emu"]),
        (["q19prog", "convert", "--split", "=", ""], ["even", "odd"]),
        (["q19prog", "kinds", "--"], ["--json", "--quiet", "--help"]),   # no chip, no card options
        (["q19prog", "convert", "--c"], ["--crlf"]),                      # convert drives no card
        (["q19prog", "batch", "--serial-s"], ["--serial-start=", "--serial-step="]),
        (["q19font", ""], ["convert", "show", "info", "help"]),
        (["q19font", "convert", "--to", "=", ""], ["psf", "bdf", "laserjet", "text", "screen"]),
        (["q19font", "show", "--height", "=", "1"], ["16", "14"]),
        (["q19font", "show", "--r"], ["--range="]),
        (["q19font", "info", "--r"], []),                                 # --range is show's
    ]
    for words, expected in cases:
        got = complete(words)
        check(got == expected, "%s: %s, not %s" % (" ".join(words), got, expected))


def test_file_names_where_a_file_is_named():
    with tempfile.TemporaryDirectory() as tmp:
        for name in ("fw.hex", "fw.bin", "notes.txt"):
            open(os.path.join(tmp, name), "w").close()
        cases = [
            ["q19prog", "write", "-c", "2764", "fw"],   # the operand
            ["q19prog", "read", "-c", "2764", "-o", "fw"],
            ["q19prog", "read", "-c", "2764", "--output", "=", "fw"],
            ["q19prog", "batch", "--log", "=", "fw"],
            ["q19prog", "write", "--trace", "=", "fw"],
            ["q19font", "convert", "fw"],
            ["q19font", "show", "--png", "=", "fw"],
        ]
        for words in cases:
            got = sorted(complete(words, cwd=tmp))
            check(got == ["fw.bin", "fw.hex"], "%s: %s" % (" ".join(words), got))
        # A value that is not a file name is never completed as one.
        got = complete(["q19prog", "write", "--fill", "=", "fw"], cwd=tmp)
        check(got == [], "--fill=fw: %s" % got)


def test_every_option_of_the_help_is_offered():
    for command in ("read", "write", "verify", "blank", "protect", "kinds", "sum", "convert", "batch"):
        help_text = subprocess.run([program("q19prog"), command, "--help"], capture_output=True, text=True,
                                   timeout=60).stdout
        # The option lines: "  -c, --chip=KIND  ..." or "      --format=FMT  ...".
        listed = set(re.findall(r"^ +(?:-\w, )?(--[a-z][a-z0-9-]*)", help_text, re.M))
        check(listed, "no option lines in q19prog %s --help" % command)
        offered = {w.rstrip("=") for w in complete(["q19prog", command, "--"])}
        missing = listed - offered
        check(not missing, "q19prog %s --help lists %s, which completion does not offer" % (command, sorted(missing)))


if __name__ == "__main__":
    for name, test in sorted(globals().items()):
        if name.startswith("test_") and callable(test):
            test()
            print("ok", name)
