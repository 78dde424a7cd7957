# SPDX-License-Identifier: GPL-3.0-or-later
"""Ctrl-Z and fg in an interactive shell, as a user does them, during a real-time write of
q19prog and of kestrel and in cardchk's voltage check: the card is idle (and the trace
written out) while the job is stopped, the shell has its terminal, and after fg the card
is powered up again with its settle time and the job goes on to the same end."""

import json
import os
import re
import tempfile
import time

from q19term import check, program
from reliability_e2e import (card_state, check_idle, check_image_holds_what_was_programmed, in_shell, read_pid,
                             readbacks, start_cardchk_at_step_two, start_kestrel_write, wait_for_programmed_bytes,
                             wait_gone, working_folder)

Q19PROG = program("q19prog")


def state_of(pid):
    with open("/proc/%d/stat" % pid) as f:
        return f.read().split(") ")[1][0]


def wait_stopped(t, pid, what):
    end = time.monotonic() + 20
    while time.monotonic() < end:
        t.pump(0.02)
        if state_of(pid) == "T":
            return
    raise AssertionError("%s did not stop; the screen shows:\n%s" % (what, t.display()))


def child_of(pid, name=None):
    """The first child of `pid`, or the first whose command is `name`."""
    end = time.monotonic() + 10
    while time.monotonic() < end:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            children = [int(c) for c in f.read().split()]
        for child in children:
            try:
                with open("/proc/%d/comm" % child) as f:
                    comm = f.read().strip()
            except FileNotFoundError:
                continue
            if name is None or comm == name:
                return child
        time.sleep(0.01)
    raise AssertionError("the program did not start")


def wait_for_trace_readbacks(trace, count, what):
    """Until the trace shows `count` bytes read back; a slow (sanitized, loaded) build
    only takes longer."""
    end = time.monotonic() + 60
    while not os.path.exists(trace) or len(readbacks(trace)[0]) < count:
        check(time.monotonic() < end, "%s: the write got going" % what)
        time.sleep(0.02)


def trace_lines(trace):
    with open(trace) as f:
        return f.read().splitlines()


def check_powered_again_after(lines, stop_at, what):
    """After line `stop_at` (the end of the trace while stopped): a control latch load with
    Vcc on, and the next programming pulse (VppSwitch on) no sooner than 20 ms after it."""
    port_a, vcc_at, pulse_at = 0, None, None
    for line in lines[stop_at:]:
        parts = line.split()
        if len(parts) < 4 or parts[1] != "out":
            continue
        value = int(parts[3], 16)
        if parts[2] == "340":
            port_a = value
        elif parts[2] == "342":
            if value & 0x04 and port_a & 0x08 and vcc_at is None:
                vcc_at = int(parts[0])
            if value & 0x40 and vcc_at is not None:
                pulse_at = int(parts[0])
                break
    check(vcc_at is not None, "%s: Vcc on again after the continue" % what)
    check(pulse_at is not None and pulse_at - vcc_at >= 20000,
          "%s: the supply settled 20 ms before the next pulse (%r, %r)" % (what, vcc_at, pulse_at))


def test_ctrl_z_and_fg_during_a_q19prog_write():
    with tempfile.TemporaryDirectory() as tmp:
        data = bytes((i * 13 + 7) % 251 for i in range(4096))
        with open(os.path.join(tmp, "d.bin"), "wb") as f:
            f.write(data)
        trace = os.path.join(tmp, "T")
        with in_shell(tmp) as t:
            # The shell would go on with the line once the job stops: the status is written
            # by the sh that waits for q19prog.
            t.send("sh -c 'echo $$ > program.pid; \"$@\" >out.json 2>err.txt; echo \"status=$?\"' sh %s write -c 2764 "
                   "--card=emu --socket=2764:chip.bin --trace=T --json d.bin\r" % Q19PROG)
            started = time.monotonic()
            pid = child_of(read_pid(tmp))
            wait_for_trace_readbacks(trace, 300, "q19prog")
            t.send("\x1a")
            wait_stopped(t, pid, "q19prog")
            stopped = trace_lines(trace)
            check_idle(trace, "q19prog stopped by Ctrl-Z")
            t.send("echo $((6*7))-shell\r")
            t.wait_for("42-shell")
            time.sleep(1.0)
            # Nothing reaches the card while the job is stopped.
            check(trace_lines(trace) == stopped, "the trace stands still while q19prog is stopped")
            t.send("fg\r")
            t.wait_until(lambda: re.search(r"status=\d", t.display()), timeout=60, what="the end of the write")
            status = re.search(r"status=(\d+)", t.display()).group(1)
            wall = time.monotonic() - started
        with open(os.path.join(tmp, "err.txt")) as f:
            err = f.read()
        check(status == "0", "the write ends done after fg: status %s\n%s" % (status, err))
        with open(os.path.join(tmp, "chip.bin"), "rb") as f:
            chip = f.read()
        check(chip == data + b"\xff" * (0x2000 - len(data)), "the chip holds the file, as an unstopped write leaves it")
        lines = trace_lines(trace)
        check(not any(" warning " in line for line in lines), "the emulated chip saw nothing amiss")
        check_powered_again_after(lines, len(stopped), "q19prog")
        with open(os.path.join(tmp, "out.json")) as f:
            elapsed = json.load(f)["elapsed"]
        check(elapsed < wall - 0.9, "the second stopped is not counted: elapsed %.2f s of %.2f s" % (elapsed, wall))


def test_ctrl_z_and_fg_during_a_production_run():
    with tempfile.TemporaryDirectory() as tmp:
        data = bytes((i * 13 + 7) % 251 for i in range(4096))
        with open(os.path.join(tmp, "d.bin"), "wb") as f:
            f.write(data)
        trace = os.path.join(tmp, "T")
        with in_shell(tmp) as t:
            t.send("sh -c 'echo $$ > program.pid; printf \"\\n\" | \"$@\" 2>err.txt; echo \"status=$?\"' sh %s batch "
                   "-c 2764 --card=emu --socket=2764:chip%%d.bin --count=1 --trace=T --json-log=run.jsonl d.bin\r"
                   % Q19PROG)
            started = time.monotonic()
            pid = child_of(read_pid(tmp), "q19prog")
            wait_for_trace_readbacks(trace, 300, "batch")
            t.send("\x1a")
            # The sh of the pipeline stops at once and the shell says so; q19prog stops
            # only once it has idled the card.
            t.wait_until(lambda: "Stopped" in t.display(), what="the shell's word that the job stopped")
            wait_stopped(t, pid, "q19prog batch")
            check_idle(trace, "a production run stopped by Ctrl-Z")
            stopped = trace_lines(trace)
            time.sleep(1.0)
            t.send("fg\r")
            t.wait_until(lambda: re.search(r"status=\d", t.display()), timeout=60, what="the end of the run")
            status = re.search(r"status=(\d+)", t.display()).group(1)
            wall = time.monotonic() - started
        with open(os.path.join(tmp, "err.txt")) as f:
            err = f.read()
        check(status == "0", "the run ends with its chip passed after fg: status %s\n%s" % (status, err))
        with open(os.path.join(tmp, "chip1.bin"), "rb") as f:
            check(f.read()[:len(data)] == data, "chip 1 holds the file")
        check_powered_again_after(trace_lines(trace), len(stopped), "batch")
        with open(os.path.join(tmp, "run.jsonl")) as f:
            seconds = json.loads(f.readline())["seconds"]
        check(seconds < wall - 0.9, "the second stopped is not the chip's: %.2f s of %.2f s" % (seconds, wall))


def test_ctrl_z_and_fg_during_a_kestrel_write():
    with tempfile.TemporaryDirectory() as tmp:
        working_folder(tmp)
        trace = os.path.join(tmp, "card.trace")
        with in_shell(tmp) as t:
            pid = start_kestrel_write(t, tmp, trace, 200)
            t.send("\x1a")
            wait_stopped(t, pid, "kestrel")
            stopped = trace_lines(trace)
            check_idle(trace, "kestrel stopped by Ctrl-Z")
            t.send("echo $((6*7))-shell\r")
            t.wait_for("42-shell")
            programmed = len(readbacks(trace)[0])
            t.send("fg\r")
            t.wait_until(lambda: "Indicator of writing" in t.display() and "42-shell" not in t.display() and
                         "Press digit with function number" in t.display(), what="kestrel's screen drawn again")
            wait_for_programmed_bytes(trace, programmed + 200)
            check_powered_again_after(trace_lines(trace), len(stopped), "kestrel")
            t.hang_up()
            wait_gone(pid, what="kestrel's end after the terminal closed")
        check_idle(trace, "kestrel's end")
        # Every byte read back as programmed is where it belongs: none went to an address
        # the idle card's cleared latches pointed at.
        check_image_holds_what_was_programmed(tmp, trace, exact=True)
        check(not any(" warning " in line for line in trace_lines(trace)), "the emulated chip saw nothing amiss")


def test_ctrl_z_and_fg_in_the_voltage_check():
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "card.trace")
        with in_shell(tmp) as t:
            pid = start_cardchk_at_step_two(t, tmp, trace)
            at_step = card_state(trace)
            t.send("\x1a")
            wait_stopped(t, pid, "cardchk")
            check_idle(trace, "cardchk stopped by Ctrl-Z")
            t.send("echo $((6*7))-shell\r")
            t.wait_for("42-shell")
            t.send("fg\r")
            t.wait_until(lambda: " Check voltage " in t.display() and "42-shell" not in t.display() and
                         card_state(trace) == at_step,
                         what="step 2 set up again and the screen drawn again")
            check(at_step["control"] & 0x60 == 0x20 and at_step["portc"] & 0x40, "21 V on at step 2: %r" % at_step)
            t.send("\r")  # step 3 builds on step 2
            t.wait_until(lambda: (card_state(trace)["control"] or 0) & 0x60 == 0x60, what="step 3: 25 V")
            t.send("\x1b")
            wait_gone(pid, what="cardchk's end")
        check_idle(trace, "cardchk's end")


if __name__ == "__main__":
    for name, test in sorted(globals().items()):
        if name.startswith("test_") and callable(test):
            test()
            print("ok", name)
