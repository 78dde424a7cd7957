# SPDX-License-Identifier: GPL-3.0-or-later
"""What a user can rely on, tried as a user meets it: a terminal closed from under kestrel
and cardchk (an interactive shell in the pty, the pty then closed, as a window is) during
a real-time write, at the main menu and in the voltage check; SIGKILL during a write; the
keys a terminal sends that no table holds; KESTREL.CFG, chip images and saved files that
are links, FIFOs, devices, read-only or in a folder the user may not write; a slow reader
at the end of a save; and an endless line in a HEX file."""

import fcntl
import os
import select
import shutil
import signal
import stat
import subprocess
import tempfile
import threading
import time

from q19term import Terminal, card_writes, check, program

KESTREL = program("kestrel")
CARDCHK = program("cardchk")
SHIPPED = os.path.join(os.environ.get("Q19_SOURCE_DIR", "."), "share", "KESTREL.CFG")
CHIP_SIZE = 0x8000  # the shipped settings choose the 27256
AS_ROOT = os.geteuid() == 0
NOBODY = 65534


def data_bytes():
    """What the tests program: no byte is 0xFF, so every one changes its cell."""
    return bytes((i * 7 + 3 + (i >> 8)) % 255 for i in range(CHIP_SIZE))


def working_folder(tmp):
    shutil.copy(SHIPPED, os.path.join(tmp, "KESTREL.CFG"))
    with open(os.path.join(tmp, "data.bin"), "wb") as f:
        f.write(data_bytes())


def in_shell(tmp):
    """An interactive shell on the pty, as in a terminal window.

    A sanitized build makes no leak check at the exit of what runs there: the check stops
    the process by attaching to it with ptrace, and the SIGCONT that the kernel sends the
    foreground group as the closed terminal's shell exits may cancel that stop, so that the
    check waits for ever."""
    asan = ":".join(o for o in (os.environ.get("ASAN_OPTIONS"), "detect_leaks=0") if o)
    t = Terminal(["bash", "--norc", "--noprofile", "-i"], cwd=tmp,
                 env={"PS1": "$ ", "HISTFILE": "/dev/null", "ASAN_OPTIONS": asan})
    t.wait_until(lambda: "$" in t.display(), what="the shell's prompt")
    return t


def start_in_shell(t, argv):
    """Starts a program from the shell as a job of its own; its process id lands in
    `program.pid` (the sh that writes it becomes the program)."""
    quoted = " ".join("'%s'" % a for a in argv)
    t.send("sh -c 'echo $$ > program.pid; exec \"$@\"' sh %s\r" % quoted)


def read_pid(tmp):
    path = os.path.join(tmp, "program.pid")
    end = time.monotonic() + 10
    while time.monotonic() < end:
        if os.path.exists(path):
            with open(path) as f:
                text = f.read().strip()
            if text:
                return int(text)
        time.sleep(0.01)
    raise AssertionError("the program did not start")


def gone(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split(") ")[1].startswith("Z")
    except FileNotFoundError:
        return True


def wait_gone(pid, timeout=20.0, what="the program's end"):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if gone(pid):
            return
        time.sleep(0.01)
    os.kill(pid, signal.SIGKILL)
    raise AssertionError("timed out waiting for %s" % what)


def card_state(trace):
    """The card as its trace leaves it: the control latch, PortC and the mode word."""
    state = {"control": None, "portc": None, "mode": None}
    port_a = 0
    for port, value in card_writes(trace):
        v = int(value, 16)
        if port == "340":
            port_a = v
        elif port == "342":
            if v & 0x04:
                state["control"] = port_a
            state["portc"] = v
        elif port == "343":
            state["mode"] = v
    return state


def check_idle(trace, what):
    s = card_state(trace)
    check(s == {"control": 0, "portc": 0, "mode": 0x82},
          "%s: the card idle at the end (Vcc and Vpp off, latches cleared): %r" % (what, s))


def readbacks(trace):
    """What the chip answered at each address while it was programmed: the last PortB
    value read there after the first data written to the socket (mode word 0x80)."""
    seen, port_a, low, high, writing = {}, 0, 0, 0, False
    with open(trace) as f:
        for line in f:
            parts = line.split()
            if line.startswith("#") or len(parts) < 4 or parts[1] not in ("in", "out"):
                continue
            port, value = parts[2], int(parts[3], 16)
            if parts[1] == "out":
                if port == "340":
                    port_a = value
                elif port == "342":
                    low = port_a if value & 0x01 else low
                    high = port_a if value & 0x02 else high
                elif port == "343" and value == 0x80:
                    writing = True
            elif port == "341" and writing:
                seen[(high << 8) | low] = value
    return seen, (high << 8) | low


def check_image_holds_what_was_programmed(tmp, trace, exact):
    with open(os.path.join(tmp, "chip.bin"), "rb") as f:
        image = f.read()
    check(len(image) == CHIP_SIZE, "the image keeps its size")
    seen, last = readbacks(trace)
    data = data_bytes()
    programmed = [a for a, v in seen.items() if v == data[a]]
    check(len(programmed) >= 50, "bytes were programmed before the end: %d" % len(programmed))
    wrong = [a for a in range(CHIP_SIZE) if image[a] != seen.get(a, 0xFF)]
    # A kill between a pulse and the read-back that follows it: that one byte may be in
    # the image before the trace shows it.
    allowed = [] if exact else [last]
    check(all(a in allowed and image[a] == data[a] for a in wrong),
          "the image holds exactly the bytes the trace shows programmed: %d differ, first %r"
          % (len(wrong), ["%04X: %02X" % (a, image[a]) for a in wrong[:4]]))


def start_write(t):
    """At kestrel's main menu: the data file loaded, then "2. Write data to EPROM" at 12.5 V
    in real time."""
    t.wait_for("Select function from main menu")
    t.send("6")
    t.wait_for("1. All bytes")
    t.send("1")
    t.wait_for(" Load File ")
    t.send("data.bin\r\r\r\r")
    t.wait_until(lambda: " Load File " not in t.display(), what="the end of the load")
    t.settle()
    t.send("2")
    t.wait_for("EPROM start address")
    t.send("\r\r\r")
    t.wait_for("Vpp")
    t.send("1")
    t.wait_for("Indicator of writing")


def wait_for_programmed_bytes(trace, count):
    end = time.monotonic() + 60
    while time.monotonic() < end:
        if len(readbacks(trace)[0]) >= count:
            return
        time.sleep(0.05)
    raise AssertionError("the write did not get going")


def start_kestrel_write(t, tmp, trace, programmed):
    """kestrel started in the shell on the emulated 27256 with its trace, its write begun and
    `programmed` bytes in the chip; its process id."""
    start_in_shell(t, [KESTREL, "--card=emu", "--socket=27256:chip.bin", "--trace=" + trace])
    pid = read_pid(tmp)
    start_write(t)
    wait_for_programmed_bytes(trace, programmed)
    return pid


def start_cardchk_at_step_two(t, tmp, trace):
    """cardchk started in the shell with its trace and walked to the voltage check's second
    step (Vcc at 6 V, 21 V on), seen in the trace; its process id."""
    start_in_shell(t, [CARDCHK, "--card=emu", "--trace=" + trace])
    pid = read_pid(tmp)
    t.wait_for("Press any key for begin")
    t.send("x")
    t.wait_for(" Check voltage ")
    t.send("\r\r")
    t.wait_until(lambda: (card_state(trace)["control"] or 0) & 0x18 == 0x18, what="Vcc at 6 V in the trace")
    return pid


def test_closing_the_terminal_during_a_write():
    with tempfile.TemporaryDirectory() as tmp:
        working_folder(tmp)
        with open(os.path.join(tmp, "KESTREL.CFG"), "rb") as f:
            settings = f.read()
        trace = os.path.join(tmp, "card.trace")
        with in_shell(tmp) as t:
            pid = start_kestrel_write(t, tmp, trace, 200)
            t.hang_up()
            wait_gone(pid, what="kestrel's end after the terminal closed")
        check_idle(trace, "a write cut by the closed terminal")
        check_image_holds_what_was_programmed(tmp, trace, exact=True)
        with open(os.path.join(tmp, "KESTREL.CFG"), "rb") as f:
            check(f.read() == settings, "KESTREL.CFG as it was")


def test_sigkill_during_a_write():
    with tempfile.TemporaryDirectory() as tmp:
        working_folder(tmp)
        trace = os.path.join(tmp, "card.trace")
        with Terminal([KESTREL, "--card=emu", "--socket=27256:chip.bin", "--trace=" + trace], cwd=tmp) as t:
            start_write(t)
            wait_for_programmed_bytes(trace, 200)
            t.process.kill()
            t.process.wait()
        check_image_holds_what_was_programmed(tmp, trace, exact=False)


def test_closing_the_terminal_at_the_main_menu():
    with tempfile.TemporaryDirectory() as tmp:
        working_folder(tmp)
        trace = os.path.join(tmp, "card.trace")
        with in_shell(tmp) as t:
            start_in_shell(t, [KESTREL, "--card=emu", "--socket=27256:chip.bin", "--trace=" + trace])
            pid = read_pid(tmp)
            t.wait_for("Select function from main menu")
            t.hang_up()
            wait_gone(pid, what="kestrel's end after the terminal closed")
        check_idle(trace, "the main menu")
        with open(os.path.join(tmp, "chip.bin"), "rb") as f:
            check(f.read() == b"\xff" * CHIP_SIZE, "the chip created erased and left so")


def test_closing_the_terminal_in_the_voltage_check():
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "card.trace")
        with in_shell(tmp) as t:
            pid = start_cardchk_at_step_two(t, tmp, trace)
            t.hang_up()
            wait_gone(pid, what="cardchk's end after the terminal closed")
        check_idle(trace, "the voltage check")


# Every complete sequence a terminal sends for a key is a key: none of these is Esc.
UNKNOWN_KEYS = [b"\x1bx", b"\x1b\r", b"\x1b[E", b"\x1b[G", b"\x1bOE"] + \
    [b"\x1b[%d~" % n for n in range(25, 35)] + [b"\x1b[27;5;13~", b"\x1b[13;2u"]


def test_keys_no_table_holds_are_keys_in_cardchk():
    # Each moves the voltage check one step on; Esc would end it. After them the check
    # ends exactly at the key after its last step.
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "card.trace")
        with Terminal([CARDCHK, "--card=emu", "--fast", "--trace=" + trace]) as t:
            t.wait_for("Press any key for begin")
            t.send("x")
            t.wait_for(" Check voltage ")
            for keys in UNKNOWN_KEYS:
                t.send(keys)
                t.settle()
                check(t.process.poll() is None and " Check voltage " in t.display(), "%r is no Esc" % keys, t)
            for _ in range(43 - len(UNKNOWN_KEYS)):
                t.send("\r")
                t.settle()
            check(t.process.poll() is None and " Check voltage " in t.display(),
                  "every one of them was one step: still at step 43", t)
            t.send("\r")
            check(t.wait_exit() == 0, "the key after step 43 ends the check", t)
            check(b"\x1b[?1000h" not in t.output, "cardchk leaves the mouse to the terminal's own selection")
        check_idle(trace, "the end of the check")


def test_keys_no_table_holds_are_keys_in_kestrel():
    # In an open submenu Esc would close it; these leave it open.
    with tempfile.TemporaryDirectory() as tmp:
        working_folder(tmp)
        with Terminal([KESTREL, "--card=emu", "--fast"], cwd=tmp) as t:
            t.wait_for("Select function from main menu")
            t.send("1")
            t.wait_for("2. Partial")
            for keys in UNKNOWN_KEYS:
                t.send(keys)
                t.settle()
                check("2. Partial" in t.display(), "%r is no Esc: the submenu stays" % keys, t)
            t.send("\x1b")
            t.wait_until(lambda: "2. Partial" not in t.display(), what="Esc closing the submenu")
            check(b"\x1b[?1000h" in t.output, "kestrel's menus take the mouse")
            t.send("C")
            check(t.wait_exit() == 0, "Quit", t)


def test_the_trace_is_written_at_every_key_wait():
    # tail -f shows what was sent: cardchk's first reset is in the file while the
    # attention box waits for its key.
    with tempfile.TemporaryDirectory() as tmp:
        trace = os.path.join(tmp, "card.trace")
        with Terminal([CARDCHK, "--card=emu", "--trace=" + trace]) as t:
            t.wait_for("Press any key for begin")
            check(card_state(trace) == {"control": 0, "portc": 0, "mode": 0x82},
                  "the reset is in the trace file before the first key: %r" % card_state(trace), t)
            t.send("\x1b")
            t.wait_for(" Standalone tests ")
            t.wait_until(lambda: " Check voltage " in t.display(), what="the voltage check")
            t.settle()
            check(("343", "9B") in card_writes(trace), "test 01's mode word is there at the next wait")
            t.send("\x1b")
            check(t.wait_exit() == 0, "Esc ends the check", t)


def own_device(path):
    """A device or FIFO of the test's own, never one under /dev: as root a character
    device (the null device's numbers), else a FIFO."""
    if AS_ROOT:
        os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 3))
    else:
        os.mkfifo(path)


def test_a_settings_file_that_is_no_regular_file():
    with tempfile.TemporaryDirectory() as tmp:
        # A FIFO at the start is no settings file (it used to hang the start).
        os.mkfifo(os.path.join(tmp, "KESTREL.CFG"))
        with Terminal([KESTREL, "--card=emu", "--fast"], cwd=tmp) as t:
            t.wait_for("File KESTREL.CFG is not found")
            t.send("x")
            check(t.wait_exit() == 0, "exit code 0 after the box", t)
        check(stat.S_ISFIFO(os.lstat(os.path.join(tmp, "KESTREL.CFG")).st_mode), "the FIFO left alone")
    with tempfile.TemporaryDirectory() as tmp:
        # KESTREL.CFG made a link to a device while kestrel runs: Quit leaves both alone.
        working_folder(tmp)
        device = os.path.join(tmp, "device")
        own_device(device)
        with Terminal([KESTREL, "--card=emu", "--fast"], cwd=tmp) as t:
            t.wait_for("Select function from main menu")
            os.remove(os.path.join(tmp, "KESTREL.CFG"))
            os.symlink(device, os.path.join(tmp, "KESTREL.CFG"))
            t.send("C")
            code = t.wait_exit()
            check(code == 1, "exit code 1, not %r" % code, t)
            check(t.output.rstrip().endswith(b"kestrel: KESTREL.CFG: not a regular file"),
                  "the one line: %r" % bytes(t.output[-80:]), t)
        check(os.path.islink(os.path.join(tmp, "KESTREL.CFG")), "the link left alone")
        mode = os.lstat(device).st_mode
        check(stat.S_ISCHR(mode) if AS_ROOT else stat.S_ISFIFO(mode), "the device left alone")
        check(sorted(os.listdir(tmp)) == ["KESTREL.CFG", "data.bin", "device"], "no file made beside them")


def as_ordinary_user(argv, folder):
    """The command run as the user nobody when the tests run as root (root may write
    anything), else as it stands; `folder` is made reachable for that user."""
    if not AS_ROOT:
        return argv
    os.chmod(folder, 0o755)
    return ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY, "--clear-groups"] + argv


def test_settings_in_a_folder_the_user_may_not_write():
    with tempfile.TemporaryDirectory() as tmp:
        working_folder(tmp)
        cfg = os.path.join(tmp, "KESTREL.CFG")
        os.chmod(cfg, 0o666)
        argv = as_ordinary_user([KESTREL, "--card=emu", "--fast"], tmp)
        os.chmod(tmp, 0o555)
        try:
            with Terminal(argv, cwd=tmp) as t:
                t.wait_for("Select function from main menu")
                t.send("5")
                t.wait_for("8. 8751")
                t.send("8")
                t.wait_for('Use additional cable "8751"')
                t.send("C")
                code = t.wait_exit()
                check(code == 0, "Quit writes the settings in place: exit code %r" % code, t)
        finally:
            os.chmod(tmp, 0o700)
        with open(cfg, "rb") as f:
            written = f.read()
        check(len(written) == 288 and written[0] == 7, "KESTREL.CFG holds the 8751")


def one_line_before_the_screen(argv, cwd, line, what):
    with Terminal(argv, cwd=cwd) as t:
        code = t.wait_exit()
        check(code == 1, "%s: exit code 1, not %r" % (what, code), t)
        out = bytes(t.output).replace(b"\r", b"").decode()
        check(out.startswith(line), "%s: %r" % (what, out), t)
        check(b"\x1b[?25l" not in t.output, "%s: the screen never started" % what)


def test_chip_images_and_options_refused_before_the_screen():
    with tempfile.TemporaryDirectory() as tmp:
        working_folder(tmp)
        image = os.path.join(tmp, "ro.bin")
        with open(image, "wb") as f:
            f.write(b"\xa5" * CHIP_SIZE)
        os.chmod(image, 0o444)
        argv = as_ordinary_user([KESTREL, "--card=emu", "--socket=27256:ro.bin"], tmp)
        if AS_ROOT:
            os.chmod(tmp, 0o777)  # the user may write the folder, not the image
        before = os.stat(image)
        one_line_before_the_screen(argv, tmp, "kestrel: chip image ro.bin: cannot be opened for writing: Permission "
                                   "denied\n", "a read-only image")
        after = os.stat(image)
        check((after.st_ino, after.st_uid, after.st_mtime_ns) == (before.st_ino, before.st_uid, before.st_mtime_ns),
              "the read-only image untouched")
        os.chmod(tmp, 0o700)

        os.symlink("nowhere.bin", os.path.join(tmp, "dangling.bin"))
        one_line_before_the_screen([KESTREL, "--card=emu", "--socket=27256:dangling.bin"], tmp,
                                   "kestrel: chip image dangling.bin: a link to a missing file\n", "a dangling link")
        one_line_before_the_screen([KESTREL, "--card=emu", "--printer=lp:"], tmp,
                                   "kestrel: --printer=lp: needs a queue", "an empty queue name")
        check(not os.path.exists(os.path.join(tmp, "lp:")), "no file called lp:")

        # Without a terminal nothing is made: the image would be created erased.
        for prog in (KESTREL, CARDCHK):
            run = subprocess.run([prog, "--card=emu", "--socket=27256:new.bin"], cwd=tmp, stdin=subprocess.DEVNULL,
                                 capture_output=True)
            check(run.returncode == 1 and b"needs a terminal" in run.stderr, "no terminal: %r" % run.stderr)
            check(not os.path.exists(os.path.join(tmp, "new.bin")), "no image made without a terminal")


def back_at_main_menu(t, leaving, timeout=30):
    t.wait_until(lambda: leaving not in t.display(), timeout, "the end of %r" % leaving)
    t.settle()


def choose_hex(t):
    t.send("9")
    t.wait_for("2. H e x")
    t.send("2")
    t.wait_until(lambda: "HEX" in t.text(25), what="HEX on the status line")
    t.settle()


def test_sigterm_during_a_slow_save_to_a_fifo():
    # The reader takes 2 KB a second through a pipe of 4 KiB: the save of 32 KiB as HEX
    # would last over 40 seconds. SIGTERM ends it at once, with the card idle.
    with tempfile.TemporaryDirectory() as tmp:
        working_folder(tmp)
        fifo = os.path.join(tmp, "slow.fifo")
        os.mkfifo(fifo)
        got = bytearray()
        stop = threading.Event()

        # The reader is there first, so kestrel's open finds it, and the pipe is small
        # before a byte is in it.
        fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        fcntl.fcntl(fd, 1031, 4096)  # F_SETPIPE_SZ
        fcntl.fcntl(fd, fcntl.F_SETFL, 0)

        def slow_reader():
            try:
                while not stop.is_set():
                    if not select.select([fd], [], [], 0.1)[0]:
                        continue
                    piece = os.read(fd, 1024)
                    if not piece:
                        return
                    got.extend(piece)
                    time.sleep(0.5)
            finally:
                os.close(fd)

        reader = threading.Thread(target=slow_reader)
        reader.start()
        trace = os.path.join(tmp, "card.trace")
        try:
            with Terminal([KESTREL, "--card=emu", "--fast", "--trace=" + trace], cwd=tmp) as t:
                t.wait_for("Select function from main menu")
                choose_hex(t)
                t.send("7")
                t.wait_for(" Write File ")
                t.send("slow.fifo\r\r\r")
                t.wait_until(lambda: len(got) >= 1024, what="the save under way")
                t.process.send_signal(signal.SIGTERM)
                code = t.wait_exit(timeout=30)  # the whole save would take over 40 s
                check(code == 1, "a signal ends with exit code 1, not %r" % code, t)
                reached = len(got)
        finally:
            stop.set()
            reader.join()
        check(reached < 20000, "the save stopped: %d bytes reached the reader" % reached)
        check_idle(trace, "a save cut by SIGTERM")


def sparse_file(path, start, size):
    with open(path, "wb") as f:
        f.write(start)
        f.truncate(size)


def reading_position(pid, name):
    """How far the process has read into its open file `name`, or -1."""
    folder = "/proc/%d/fd" % pid
    try:
        for fd in os.listdir(folder):
            if os.readlink(os.path.join(folder, fd)).endswith("/" + name):
                with open("/proc/%d/fdinfo/%s" % (pid, fd)) as f:
                    return int(f.readline().split()[1])
    except OSError:
        pass
    return -1


def test_an_endless_first_line_of_a_hex_file():
    with tempfile.TemporaryDirectory() as tmp:
        working_folder(tmp)
        sparse_file(os.path.join(tmp, "nul.hex"), b"", 40 << 30)  # 40 GB of NUL bytes, on no disk
        sparse_file(os.path.join(tmp, "long.hex"), b":0000000000", 40 << 30)  # a record, then 40 GB
        with Terminal([KESTREL, "--card=emu", "--fast"], cwd=tmp) as t:
            t.wait_for("Select function from main menu")
            choose_hex(t)
            t.send("6")
            t.wait_for("1. All bytes")
            t.send("1")
            t.wait_for(" Load File ")
            t.send("nul.hex\r\r\r\r")
            t.wait_for("Invalid file format", timeout=10)  # judged by its first character
            t.send(" ")
            back_at_main_menu(t, " Load File ")
            t.send("6")
            t.wait_for("1. All bytes")
            t.send("1")
            t.wait_for(" Load File ")
            t.send("\x7f" * 60 + "long.hex\r\r\r\r")
            # The record loaded, the rest of its line is being skipped (nothing is drawn
            # meanwhile): SIGTERM once the program has read a good way into it.
            t.wait_until(lambda: reading_position(t.process.pid, "long.hex") > 1 << 30, 60, "the skip under way")
            t.process.send_signal(signal.SIGTERM)
            last = 0
            while t.process.poll() is None:  # how far the skip got: far from the end
                last = max(last, reading_position(t.process.pid, "long.hex"))
                t.pump(0.001)
            code = t.wait_exit()
            check(code == 1, "a signal ends with exit code 1, not %r" % code, t)
            check(last < 20 << 30, "the skip stopped at the signal, at %d GB of 40" % (last >> 30))


if __name__ == "__main__":
    for name, test in sorted(globals().items()):
        if name.startswith("test_") and callable(test):
            test()
            print("ok", name)
