# SPDX-License-Identifier: GPL-3.0-or-later
"""The converter's overwrite question under the signals of a closing or interrupted terminal:
the run ends at once by the signal (of two sent together, the one taken first), the other cannot
cut that end short or make the run go on, the target keeps its bytes, no later target is written, and the terminal is left
as the user had it. Also from an interactive shell whose terminal window is closed."""

import os
import signal
import tempfile
import termios
import time

from q19term import Terminal, check, program

FONT = bytes((code * 7 + row) & 0xFF for code in range(256) for row in range(16))


def folder(tmp):
    for name, data in (("screen.fnt", FONT), ("old.fnt", b"old")):
        with open(os.path.join(tmp, name), "wb") as f:
            f.write(data)
    return ["screen.fnt", "/s", "old.fnt", "/s", "second.fnt"]


def untouched(tmp, what):
    with open(os.path.join(tmp, "old.fnt"), "rb") as f:
        check(f.read() == b"old", "%s: the target keeps its bytes" % what)
    check(not os.path.exists(os.path.join(tmp, "second.fnt")), "%s: the run did not go on to the next target" % what)


def gone(pid, timeout=10.0):
    """True once the process has ended (waits for it, no longer than `timeout`)."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            with open("/proc/%d/stat" % pid) as f:
                if f.read().split(") ")[-1].startswith("Z"):
                    return True
        except OSError:
            return True
        time.sleep(0.01)
    return False


def test_two_signals_at_the_question_end_the_run():
    for first, second in ((signal.SIGTERM, signal.SIGHUP), (signal.SIGHUP, signal.SIGHUP),
                          (signal.SIGINT, signal.SIGTERM)):
        what = "%s then %s" % (first.name, second.name)
        with tempfile.TemporaryDirectory() as tmp:
            args = folder(tmp)
            with Terminal([program("gx_vga16")] + args, cwd=tmp) as t:
                t.wait_for("{+/-}")
                slave = os.readlink("/proc/%d/fd/0" % t.process.pid)
                fd = os.open(slave, os.O_RDWR | os.O_NOCTTY)
                try:
                    # The question is printed first, then the terminal goes raw for its key.
                    t.wait_until(lambda: not termios.tcgetattr(fd)[3] & (termios.ICANON | termios.ECHO),
                                 what="%s: the question reading keys raw" % what)
                    os.kill(t.process.pid, first)
                    os.kill(t.process.pid, second)
                    code = t.wait_exit()
                    check(code in (-first, -second), "%s: ended by a signal, not %r" % (what, code), t)
                    after = termios.tcgetattr(fd)[3]
                    check(after & termios.ICANON and after & termios.ECHO, "%s: the terminal restored" % what, t)
                finally:
                    os.close(fd)
            untouched(tmp, what)


def test_closing_the_terminal_of_an_interactive_shell_at_the_question():
    with tempfile.TemporaryDirectory() as tmp:
        args = folder(tmp)
        line = "sh -c 'echo $$ > pid; exec %s %s'\r" % (program("gx_vga16"), " ".join(args))
        with Terminal(["bash", "--norc", "--noprofile", "-i"], cwd=tmp, env={"PS1": "$ "}) as t:
            t.wait_for("$ ")
            t.send(line)
            t.wait_for("{+/-}")
            with open(os.path.join(tmp, "pid")) as f:
                pid = int(f.read())
            # The window closes: the terminal hangs up, the shell passes SIGHUP on to the job.
            os.close(t.master)
            t.master = os.open("/dev/null", os.O_RDONLY)
            check(gone(pid), "the converter ends when its terminal is gone")
            t.process.wait(timeout=10)
        untouched(tmp, "closed terminal")


if __name__ == "__main__":
    for name, test in sorted(globals().items()):
        if name.startswith("test_") and callable(test):
            test()
            print("ok", name)
