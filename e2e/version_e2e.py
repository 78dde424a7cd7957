# SPDX-License-Identifier: GPL-3.0-or-later
"""Every program with --version, and every manual page's header, gives the version of
CMakeLists.txt's project(): changing it there changes it everywhere, kestrel's own way of
writing it (2.08 for 2.8) included."""

import glob
import gzip
import os
import re
import subprocess

from q19term import check, program


def project_version():
    with open(os.path.join(os.environ["Q19_SOURCE_DIR"], "CMakeLists.txt")) as f:
        found = re.search(r"project\(\s*q19\s+VERSION\s+(\d+)\.(\d+)", f.read())
    check(found is not None, "CMakeLists.txt names no project version")
    return int(found.group(1)), int(found.group(2))


def test_each_program_says_the_project_version():
    major, minor = project_version()
    cases = [
        ("q19prog", "q19prog %d.%d\n" % (major, minor)),
        ("q19font", "q19font %d.%d\n" % (major, minor)),
        ("kestrel", "kestrel %d.%02d\n" % (major, minor)),
    ]
    for name, expected in cases:
        done = subprocess.run([program(name), "--version"], capture_output=True, timeout=60)
        check(done.returncode == 0, "%s --version ends %d" % (name, done.returncode))
        check(done.stdout.decode() == expected, "%s --version says %r, not %r" % (name, done.stdout, expected))


def test_each_manual_page_names_the_project_version():
    major, minor = project_version()
    pages = glob.glob(os.path.join(os.environ["Q19_BINARY_DIR"], "man", "*.1.gz"))
    check(len(pages) >= 8, "the built manual pages: %s" % pages)
    for page in pages:
        with gzip.open(page, "rt") as f:
            header = next(line for line in f if line.startswith(".TH "))
        check('"q19 %d.%d"' % (major, minor) in header, "%s: %s" % (os.path.basename(page), header))


if __name__ == "__main__":
    for name, test in sorted(globals().items()):
        if name.startswith("test_") and callable(test):
            test()
            print("ok", name)
