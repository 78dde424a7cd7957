# SPDX-License-Identifier: GPL-3.0-or-later
"""A real terminal for end-to-end tests: the program runs on a pseudo-terminal of the
size asked, and pyte (a VT100/xterm emulator) keeps the picture it draws, cell by cell,
with colours, for the test to read back.

    from q19term import Terminal, program
    with Terminal([program("textui_demo")]) as t:
        t.wait_for("Demo menu")
        assert t.char(2, 1) == "\u2554"
        assert t.colours(2, 1) == t.attr_colours(0x30)
        t.send("q")
        assert t.wait_exit() == 0

Rows and columns count from 1, as on the programs' screen. Waits end as soon as their
condition holds; their timeouts only stop a hung program."""

import errno
import fcntl
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import termios
import time

try:
    import pyte
except ImportError:
    sys.exit("pyte is not installed (Debian package python3-pyte): the end-to-end tests need it")

# PC colour numbers by name as pyte reports them; the intensity bit shows as bold.
PC_COLOURS = ["black", "blue", "green", "cyan", "red", "magenta", "brown", "white"]


def program(target):
    """The path of a built program, handed in by CTest as Q19_BIN_<TARGET>."""
    key = "Q19_BIN_" + target.upper().replace("-", "_")
    path = os.environ.get(key)
    if not path:
        sys.exit("%s is not set: run this test through ctest" % key)
    return path


def peer(name, package):
    """The path of an outside program a test compares with (srec_cat, objcopy, ...); without
    it the test fails, naming the Debian package that has it."""
    path = shutil.which(name)
    if not path:
        sys.exit("%s is not installed (Debian package %s)" % (name, package))
    return path


class Terminal:
    def __init__(self, argv, rows=25, columns=80, cwd=None, env=None):
        self.rows, self.columns = rows, columns
        self.screen = pyte.Screen(columns, rows)
        self.stream = pyte.ByteStream(self.screen)
        self.output = bytearray()
        self.master, slave = os.openpty()
        self._set_size(slave, rows, columns)
        environment = dict(os.environ)
        environment.update({"TERM": "xterm-256color", "LC_ALL": "C.UTF-8", "LANG": "C.UTF-8"})
        environment.update(env or {})

        def become_session_leader():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen(argv, stdin=slave, stdout=slave, stderr=slave, cwd=cwd, env=environment,
                                        preexec_fn=become_session_leader, close_fds=True)
        os.close(slave)
        self.exit_code = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    @staticmethod
    def _set_size(fd, rows, columns):
        fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))

    def resize(self, rows, columns):
        """Resizes the terminal; the program gets SIGWINCH."""
        self.rows, self.columns = rows, columns
        self.screen.resize(rows, columns)
        self._set_size(self.master, rows, columns)

    def pump(self, timeout=0.05):
        """Feeds what the program wrote into the emulator; False once it closed the terminal."""
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return True
        try:
            data = os.read(self.master, 65536)
        except OSError as e:
            if e.errno == errno.EIO:
                return False
            raise
        if not data:
            return False
        self.output += data
        self.stream.feed(data)
        return True

    def send(self, data):
        if isinstance(data, str):
            data = data.encode("utf-8")
        os.write(self.master, data)

    def text(self, row):
        return "".join(self.screen.buffer[row - 1][c].data for c in range(self.columns))

    def display(self):
        return "\n".join(self.text(r) for r in range(1, self.rows + 1))

    def char(self, row, column):
        return self.screen.buffer[row - 1][column - 1].data

    def colours(self, row, column):
        c = self.screen.buffer[row - 1][column - 1]
        return (c.fg, c.bg, c.bold)

    @staticmethod
    def attr_colours(attr):
        """What pyte shows for a PC attribute byte (blink is not kept by pyte)."""
        return (PC_COLOURS[attr & 7], PC_COLOURS[(attr >> 4) & 7], bool(attr & 8))

    def wait_until(self, condition, timeout=10.0, what="condition"):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            if condition():
                return
            if not self.pump() and self.process.poll() is not None:
                if condition():
                    return
                break
        raise AssertionError("timed out waiting for %s; the screen shows:\n%s" % (what, self.display()))

    def wait_for(self, text, timeout=10.0):
        """Waits until the text shows, then until the program has drawn its whole picture."""
        self.wait_until(lambda: text in self.display(), timeout, repr(text))
        self.settle()

    def settle(self, quiet=0.2, timeout=10.0):
        """Takes output until the program has been silent for `quiet` seconds: it then
        waits for a key, with its whole picture sent."""
        end = time.monotonic() + timeout
        last = len(self.output)
        calm_since = time.monotonic()
        while time.monotonic() < end:
            if not self.pump(0.02):
                return
            if len(self.output) != last:
                last = len(self.output)
                calm_since = time.monotonic()
            elif time.monotonic() - calm_since >= quiet:
                return

    def wait_exit(self, timeout=10.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end and self.process.poll() is None:
            self.pump()
        if self.process.poll() is None:
            raise AssertionError("timed out waiting for the program's end; the screen shows:\n%s" % self.display())
        while self.pump(0.05):  # the last bytes
            if not select.select([self.master], [], [], 0)[0]:
                break
        self.exit_code = self.process.wait()
        return self.exit_code

    def hang_up(self):
        """Closes the terminal's side of the pty, as closing a terminal window does: the
        session gets SIGHUP and the program's writes to the terminal fail."""
        if self.master is not None:
            os.close(self.master)
            self.master = None

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.hang_up()


def card_writes(trace):
    """The (port, value) of every output in a --trace file, in order, as hexadecimal text."""
    with open(trace) as f:
        return [tuple(line.split()[2:4]) for line in f if not line.startswith("#") and line.split()[1] == "out"]


def check(condition, message, terminal=None):
    if not condition:
        if terminal is not None:
            message += "\nthe screen shows:\n" + terminal.display()
        raise AssertionError(message)
