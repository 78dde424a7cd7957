# SPDX-License-Identifier: GPL-3.0-or-later
"""q19prog as scripts run it: the exit statuses of every subcommand's ways through, one
JSON object on standard output that python's json module reads, data through - both ways,
the progress line on a terminal, and a signal during a real-time write or a read that idles
the card and leaves no output file behind."""

import json
import os
import signal
import subprocess
import tempfile
import time
import zlib

from q19term import Terminal, card_writes, check, program

Q19PROG = program("q19prog")


def run(args, cwd, stdin=None):
    done = subprocess.run([Q19PROG] + args, cwd=cwd, input=stdin, capture_output=True, timeout=120)
    return done.returncode, done.stdout, done.stderr.decode("utf-8", "replace")


def pattern(size, seed):
    return bytes((i * 7 + i // 256 + seed) & 0xFF for i in range(size))


def emu(kind, image=None):
    return ["-c", kind, "--card=emu", "--fast"] + (["--socket=%s:%s" % (kind, image)] if image else [])


def test_exit_statuses():
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "data.bin"), "wb") as f:
            f.write(pattern(0x2000, 3))
        with open(os.path.join(tmp, "other.bin"), "wb") as f:
            f.write(pattern(0x2000, 40))
        with open(os.path.join(tmp, "high.hex"), "w") as f:  # 16 bytes at 0x08000000
            f.write(":020000040800F2\n:10000000000102030405060708090A0B0C0D0E0F78\n:00000001FF\n")
        with open(os.path.join(tmp, "clash.srec"), "w") as f:
            f.write("S104001001EA\nS104001002E9\nS9030000FC\n")
        rows = [
            (["kinds"], 0, "2764A"),
            (["write", "data.bin"] + emu("2764A", "chip.bin"), 0, "verified: 8192 bytes as the file"),
            (["verify", "data.bin"] + emu("2764A", "chip.bin"), 0, "verified"),
            (["verify", "other.bin"] + emu("2764A", "chip.bin"), 1, "verify failed"),
            (["write", "other.bin"] + emu("2764A", "chip.bin"), 1, "not erased: "),
            (["blank"] + emu("2764A", "chip.bin"), 1, "not blank"),
            (["blank"] + emu("2764"), 0, "blank: all 8192 bytes"),
            (["sum", "data.bin"], 0, "CRC-32 0x%08X" % zlib.crc32(pattern(0x2000, 3))),
            (["read", "-c", "2764"], 2, "read needs the output"),
            (["write", "-c", "2764", "data.bin", "--vpp=30"], 2, "--vpp=30"),
            (["write", "missing.bin"] + emu("2764"), 3, "missing.bin"),
            (["read", "-o", "."] + emu("2764"), 3, "Is a directory"),
            (["read", "-o", "/nonexistent-folder/x.bin"] + emu("2764"), 3, "No such file"),
            (["blank", "--fault=no-card"] + emu("2764"), 4, "no card answers"),
            (["convert", "high.hex", "high.srec"], 0, "loaded high.hex (ihex): 0x08000000-0x0800000F: 16 bytes"),
            (["convert", "high.srec", "low.bin", "--file-start=0x08000004"], 0, "into low.bin (bin)"),
            (["verify", "high.hex"] + emu("2764"), 3, "the file's data lies at 0x08000000-0x0800000F (see --file-start)"),
            (["write", "high.srec", "--file-start=0x08000000"] + emu("2764"), 0, "verified: 16 bytes as the file"),
            (["convert", "clash.srec", "x.bin"], 3, "line 2: address 0x00000010 given twice, 01 and then 02"),
            (["convert", "clash.srec", "x.bin", "--allow-overlap"], 0, "converted"),
            (["convert", "high.hex", "x.srec", "--record-size=251"], 2, "an S3 record holds at most 250"),
            (["convert", "high.hex", "x.hex", "--split=middle"], 2, "HALF is even or odd"),
            (["convert", "high.hex"], 2, "convert needs IN and OUT"),
            (["convert", "missing.hex", "x.hex"], 3, "missing.hex"),
        ] + [([sub, "--help"], 0, "Usage: q19prog " + sub) for sub in
             ("read", "write", "verify", "blank", "protect", "kinds", "sum", "convert")]
        for args, status, line in rows:
            code, out, err = run(args, tmp)
            check(code == status, "%s: status %d, not %d: %s" % (args, code, status, err))
            on_stdout = args[0] in ("kinds", "sum") or "--help" in args
            where = out.decode() if on_stdout else err
            check(line in where, "%s: %r not in %r" % (args, line, where))
            if not on_stdout:
                check(out == b"", "%s: nothing on standard output without --json or -o -" % args)
        check(not [n for n in os.listdir(tmp) if ".q19prog-" in n], "no temporary file left")


def test_json_is_one_object_for_scripts():
    with tempfile.TemporaryDirectory() as tmp:
        data = pattern(0x4000, 9)
        code, out, err = run(["write", "-", "--json", "--list=3"] + emu("27128A", "chip.bin"), tmp, stdin=data)
        check(code == 0, err)
        report = json.loads(out)
        check(report["subcommand"] == "write" and report["result"] == "done" and report["status"] == 0, out)
        check(report["kind"] == "27128A" and report["vpp"] == 12.5, out)
        check(report["range"] == {"start": 0, "length": 0x4000}, out)
        check(report["checksums"]["crc32"] == zlib.crc32(data), out)
        check(report["checksums"]["sum16"] == sum(data) & 0xFFFF, out)
        pulses = report["pulses"]
        check(sum(pulses["histogram"]) == 0x4000 and pulses["total"] >= 0x4000, out)
        check(sum(n * count for n, count in enumerate(pulses["histogram"])) == pulses["total"], out)
        check(report["verify"]["ok"] and report["verify"]["different"] == 0, out)

        with open(os.path.join(tmp, "other.bin"), "wb") as f:
            f.write(bytes(0x4000))
        code, out, err = run(["verify", "other.bin", "--json", "--list=3"] + emu("27128A", "chip.bin"), tmp)
        check(code == 1, err)
        report = json.loads(out)
        check(report["result"] == "verify failed", out)
        differing = sum(1 for b in data if b != 0)
        check(report["verify"]["different"] == differing, out)
        check(report["verify"]["bits_not_programmed"] == sum(bin(b).count("1") for b in data), out)
        check(report["verify"]["bits_not_erased"] == 0, out)
        first = [i for i, b in enumerate(data) if b != 0][:3]
        check([d["address"] for d in report["verify"]["first"]] == first, out)
        check(report["load"] == {"format": "bin", "bytes": 0x4000, "left_out": 0,
                                 "ranges": [{"start": 0, "length": 0x4000}]}, out)

        with open(os.path.join(tmp, "fw.hex"), "w") as f:  # 4 bytes at 0x08000010, start 0x08000011
            f.write(":020000040800F2\n:0400100001020304E2\n:0400000508000011DE\n:00000001FF\n")
        code, out, err = run(["convert", "fw.hex", "fw.srec", "--json"], tmp)
        check(code == 0, err)
        report = json.loads(out)
        check(report["subcommand"] == "convert" and report["result"] == "done", out)
        check(report["load"]["ranges"] == [{"start": 0x08000010, "length": 4}], out)
        check(report["load"]["start_address"] == 0x08000011, out)
        check(report["converted"] == {"format": "srec", "start": 0x08000010, "length": 4}, out)

        code, out, err = run(["kinds", "--json"], tmp)
        kinds = json.loads(out)["kinds"]
        check(len(kinds) == 11 and kinds[3] == {"kind": "2764A", "size": 8192, "vpp": 12.5, "pulse": "PGM low",
                                                  "algorithm": "1 ms pulses (up to 25)"}, out)

        # A report that cannot be written is no success: the script would find nothing.
        for args in (["blank", "--json"] + emu("2716"), ["kinds", "--json"]):
            with open("/dev/full", "wb") as full:
                done = subprocess.run([Q19PROG] + args, cwd=tmp, stdout=full, stderr=subprocess.PIPE)
            check(done.returncode == 3, "%s: status %d" % (args[0], done.returncode))
            check(b"standard output: No space left on device" in done.stderr, done.stderr)


def test_standard_output_carries_the_data_and_nothing_else():
    with tempfile.TemporaryDirectory() as tmp:
        data = pattern(0x800, 1)
        code, _, err = run(["write", "-"] + emu("2716", "chip.bin"), tmp, stdin=data)
        check(code == 0, err)
        code, out, err = run(["read", "-o", "-"] + emu("2716", "chip.bin"), tmp)
        check(code == 0 and out == data, err)
        code, out, err = run(["read", "-o", "-", "--format=ihex"] + emu("2716", "chip.bin"), tmp)
        check(out.endswith(b"\n:00000001FF\n") and b"\r" not in out and out.count(b"\n") == 0x800 // 16 + 1, out[:80])
        code, _, err = run(["verify", "-"] + emu("2716", "chip.bin"), tmp, stdin=out)
        check(code == 0, "the HEX text read back verifies: " + err)


def test_progress_line_on_a_terminal():
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "d.bin"), "wb") as f:
            f.write(pattern(0x20000, 2))
        start = time.monotonic()
        with Terminal([Q19PROG, "write", "d.bin"] + emu("271001"), cwd=tmp) as t:
            code = t.wait_exit(timeout=100)
            seconds = time.monotonic() - start
            text = bytes(t.output).decode("utf-8", "replace")
            check(code == 0, text[-400:], t)
            check("writing" in text and "% " in text and "B/s" in text and "left" in text, text[:400], t)
            redraws = text.count("\r\x1b[K") + text.count("\r")
            check(text.count("\x1b[K") <= 10 * seconds * 2 + 20, "at most ten redraws a second: %d in %.1f s"
                  % (text.count("\x1b[K"), seconds), t)
            check(redraws > 0, "the line is redrawn in place", t)
            check("verified: 131072 bytes as the file" in t.display(), "the result follows the line", t)
            # The line fits the 80 columns: a wrapped one would leave its first row behind.
            left = [row for row in t.display().splitlines() if row.startswith(("reading", "writing", "verifying"))]
            check(not left, "no progress row is left: %s" % left, t)


def wait_for_size(path, size, process, timeout=60):
    """Until the file holds `size` bytes; the program must still run."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        if os.path.exists(path) and os.path.getsize(path) >= size:
            return
        check(process.poll() is None, "the program ended before the signal")
        time.sleep(0.01)
    raise AssertionError("%s did not grow" % path)


def idle_at_end(trace):
    writes = card_writes(trace)
    # CardIdle: the ControlLatch cleared (PortA 00 under the PortC 04 strobe), then PortC 00.
    return writes[-2:] == [("342", "00"), ("342", "00")] and ("340", "00") in writes[-12:]


def test_a_signal_idles_the_card_and_leaves_no_output():
    with tempfile.TemporaryDirectory() as tmp:
        with open(os.path.join(tmp, "d.bin"), "wb") as f:
            f.write(pattern(0x10000, 5))
        trace = os.path.join(tmp, "write.trace")
        # Real time: each byte takes at least its 1 ms pulse.
        # Ctrl-\ as well as Ctrl-C: its default would leave the card powered.
        for sig, status, name in ((signal.SIGINT, 130, b"SIGINT"), (signal.SIGQUIT, 131, b"SIGQUIT")):
            if os.path.exists(trace):
                os.remove(trace)
            write = subprocess.Popen([Q19PROG, "write", "-c", "27512", "d.bin", "--card=emu",
                                      "--socket=27512:chip.bin", "--trace=" + trace], cwd=tmp, stderr=subprocess.PIPE)
            wait_for_size(trace, 200000, write)
            write.send_signal(sig)
            _, err = write.communicate(timeout=30)
            check(write.returncode == status, "status %d: %s" % (write.returncode, err))
            check(b"stopped by " + name + b"; the card is idle" in err, err)
            check(idle_at_end(trace), "the trace ends with the card idle: %s" % card_writes(trace)[-12:])

        out = os.path.join(tmp, "chip.hex")
        trace = os.path.join(tmp, "read.trace")
        read = subprocess.Popen([Q19PROG, "read", "-c", "271001", "-o", out, "--card=emu", "--trace=" + trace],
                                cwd=tmp, stderr=subprocess.PIPE)
        wait_for_size(trace, 100000, read)
        read.send_signal(signal.SIGTERM)
        _, err = read.communicate(timeout=30)
        check(read.returncode == 143, "status %d: %s" % (read.returncode, err))
        check(not os.path.exists(out), "no output file")
        check(not [n for n in os.listdir(tmp) if ".q19prog-" in n], "no temporary file: %s" % os.listdir(tmp))
        check(idle_at_end(trace), "the trace ends with the card idle")


def waiting_to_read_standard_input(pid):
    """The process sits in read(0, ...): /proc/PID/syscall starts with read's number and fd 0."""
    try:
        with open("/proc/%d/syscall" % pid) as f:
            fields = f.read().split()
    except OSError:
        return False
    return len(fields) > 1 and fields[0] == "0" and int(fields[1], 16) == 0


def test_a_signal_while_waiting_for_standard_input():
    with tempfile.TemporaryDirectory() as tmp:
        write = subprocess.Popen([Q19PROG, "write", "-"] + emu("2764"), cwd=tmp, stdin=subprocess.PIPE,
                                 stderr=subprocess.PIPE)
        end = time.monotonic() + 30
        while not waiting_to_read_standard_input(write.pid):
            check(time.monotonic() < end and write.poll() is None, "q19prog never waited for its input")
            time.sleep(0.01)
        write.send_signal(signal.SIGHUP)
        _, err = write.communicate(timeout=30)
        check(write.returncode == 129, "status %d: %s" % (write.returncode, err))


def waiting_for_standard_input(process, timeout=60):
    """Until the process sits in a read of file descriptor 0 (x86-64 syscall 0)."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        check(process.poll() is None, "the program ended before the signal")
        try:
            with open("/proc/%d/syscall" % process.pid) as f:
                if f.read().split()[:2] == ["0", "0x0"]:
                    return
        except OSError:
            pass
        time.sleep(0.01)
    raise AssertionError("the program never waited for standard input")


def test_a_signal_ends_a_conversion_and_leaves_no_output():
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "out.srec")
        convert = subprocess.Popen([Q19PROG, "convert", "-", out], cwd=tmp, stdin=subprocess.PIPE,
                                   stderr=subprocess.PIPE)
        convert.stdin.write(b":0100000001FE\n")  # a first record; the rest never comes
        convert.stdin.flush()
        waiting_for_standard_input(convert)
        convert.send_signal(signal.SIGINT)
        _, err = convert.communicate(timeout=30)
        check(convert.returncode == 130, "status %d: %s" % (convert.returncode, err))
        check(b"stopped by SIGINT; no output written" in err, err)
        check(not os.listdir(tmp), "no output and no temporary file: %s" % os.listdir(tmp))


if __name__ == "__main__":
    for name, test in sorted(globals().items()):
        if name.startswith("test_") and callable(test):
            test()
            print("ok", name)
