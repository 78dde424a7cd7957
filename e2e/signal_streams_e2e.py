# SPDX-License-Identifier: GPL-3.0-or-later
"""The end under signal streams and on a loaded machine: SIGTERM followed at once by a
stream of SIGHUP during a real-time write (kestrel and q19prog), and the terminal window
closed during a kestrel write while every core is busy, many times in a row. Every run
must end with the card idle and the trace whole."""

import os
import signal
import subprocess
import sys
import tempfile
import time

from q19term import Terminal, check, program
from reliability_e2e import (KESTREL, check_idle, check_image_holds_what_was_programmed, in_shell, readbacks,
                             start_kestrel_write, start_write, wait_for_programmed_bytes, wait_gone, working_folder)

Q19PROG = program("q19prog")


def check_trace_whole(trace, what):
    with open(trace, "rb") as f:
        text = f.read()
    check(text.endswith(b"\n"), "%s: the trace ends with a whole line: %r" % (what, text[-40:]))


def pending(pid, signum):
    """Whether `signum`, sent to the process, is still waiting to be taken by it."""
    try:
        with open("/proc/%d/status" % pid) as f:
            fields = dict(line.split(":", 1) for line in f if ":" in line)
    except FileNotFoundError:
        return False
    return bool(int(fields["ShdPnd"], 16) & (1 << (signum - 1)))


def term_then_hups(pid):
    """SIGTERM, then SIGHUP as fast as a shell can send it until the process is gone. Two
    senders, so that the stream does not pause while one of them is scheduled out.
    The stream starts once the process has taken SIGTERM: of two signals pending together
    the kernel hands over the lower number first, so a SIGHUP that came while a loaded
    machine had not yet run the process would reach it before the SIGTERM sent earlier."""
    os.kill(pid, signal.SIGTERM)
    end = time.monotonic() + 30
    while pending(pid, signal.SIGTERM) and time.monotonic() < end:
        time.sleep(0.001)
    loop = "while kill -HUP %d 2>/dev/null; do :; done" % pid
    return [subprocess.Popen(["sh", "-c", loop]) for _ in range(2)]


def end_stream(senders):
    for s in senders:
        s.kill()
        s.wait()


def test_sigterm_then_a_stream_of_sighup_during_a_kestrel_write():
    for run in range(6):
        with tempfile.TemporaryDirectory() as tmp:
            working_folder(tmp)
            trace = os.path.join(tmp, "card.trace")
            with Terminal([KESTREL, "--card=emu", "--socket=27256:chip.bin", "--trace=" + trace], cwd=tmp) as t:
                start_write(t)
                wait_for_programmed_bytes(trace, 60)
                senders = term_then_hups(t.process.pid)
                try:
                    t.wait_exit(timeout=30)
                finally:
                    end_stream(senders)
            what = "kestrel run %d, SIGTERM then SIGHUP" % run
            check_idle(trace, what)
            check_trace_whole(trace, what)
            check_image_holds_what_was_programmed(tmp, trace, exact=True)


def test_sigterm_then_a_stream_of_sighup_during_a_q19prog_write():
    data = bytes((i * 13 + 7) % 251 for i in range(0x2000))
    for run in range(6):
        with tempfile.TemporaryDirectory() as tmp:
            with open(os.path.join(tmp, "d.bin"), "wb") as f:
                f.write(data)
            trace = os.path.join(tmp, "T")
            process = subprocess.Popen([Q19PROG, "write", "-c", "2764", "--card=emu", "--socket=2764:chip.bin",
                                        "--trace=T", "d.bin"], cwd=tmp, stderr=subprocess.PIPE)
            end = time.monotonic() + 60
            while not os.path.exists(trace) or len(readbacks(trace)[0]) < 60:
                check(time.monotonic() < end and process.poll() is None, "q19prog run %d: the write got going" % run)
                time.sleep(0.01)
            senders = term_then_hups(process.pid)
            try:
                _, err = process.communicate(timeout=30)
            finally:
                end_stream(senders)
            what = "q19prog run %d, SIGTERM then SIGHUP" % run
            check(process.returncode == 128 + signal.SIGTERM, "%s: status %d\n%s" % (what, process.returncode, err))
            check(b"SIGTERM" in err, "%s: the first signal is named: %r" % (what, err))
            check_idle(trace, what)
            check_trace_whole(trace, what)


def busy_cores():
    """As many busy processes as cores, each at a lower priority than the test."""
    code = "import os\nos.nice(5)\nwhile True:\n    pass\n"
    return [subprocess.Popen([sys.executable, "-c", code]) for _ in range(os.cpu_count() or 2)]


def test_closing_the_terminal_during_a_write_on_a_loaded_machine():
    load = busy_cores()
    try:
        for run in range(12):
            with tempfile.TemporaryDirectory() as tmp:
                working_folder(tmp)
                trace = os.path.join(tmp, "card.trace")
                with in_shell(tmp) as t:
                    pid = start_kestrel_write(t, tmp, trace, 60)
                    t.hang_up()
                    wait_gone(pid, what="kestrel's end after the terminal closed")
                what = "run %d of a write cut by the closed terminal, every core busy" % run
                check_idle(trace, what)
                check_trace_whole(trace, what)
                check_image_holds_what_was_programmed(tmp, trace, exact=True)
    finally:
        for p in load:
            p.kill()
            p.wait()


if __name__ == "__main__":
    for name, test in sorted(globals().items()):
        if name.startswith("test_") and callable(test):
            test()
            print("ok", name)
