# SPDX-License-Identifier: GPL-3.0-or-later
"""q19prog batch in a real terminal on the emulated card: the prompt before each chip, an
Enter typed while a chip is programmed dropped rather than taken for the next chip, Ctrl-C
at a prompt ending the run with the totals and a log of every finished chip, Ctrl-D and q
ending it as the end of input does; from a pipe, the exit statuses, the JSON log lines as
python's json module reads them, and a signal in the middle of a chip in real time."""

import json
import jsonschema
import os
import signal
import subprocess
import tempfile
import time
import zlib

from q19term import Terminal, card_writes, check, program

Q19PROG = program("q19prog")
DATA = bytes((i * 37 + 11) % 0xF0 for i in range(256))


SCHEMA = os.path.join(os.environ.get("Q19_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..")), "q19prog",
                      "q19prog-report.schema.json")


def check_schema(report):
    """The report holds to the --json contract, q19prog-report.schema.json; a production
    run's to its batch form."""
    with open(SCHEMA) as f:
        schema = json.load(f)
    errors = list(jsonschema.Draft202012Validator(schema).iter_errors(report))
    check(not errors, "%s: %s" % (report, "; ".join(e.message for e in errors[:3])))
    if report["subcommand"] == "batch":
        batch = {"$ref": "#/$defs/batch", "$defs": schema["$defs"]}
        check(jsonschema.Draft202012Validator(batch).is_valid(report), "the batch form: %s" % report)


def prompt(n):
    return "put chip %d in the socket, then press Enter (q to stop)" % n


def batch(tmp, *extra):
    return Terminal([Q19PROG, "batch", "-c", "2764", "fw.bin", "--card=emu", "--socket=2764:chip-%03d.bin",
                     "--fast", "--log=run.log"] + list(extra), cwd=tmp)


def log_rows(tmp):
    with open(os.path.join(tmp, "run.log")) as f:
        return [line.rstrip("\n").split("\t") for line in f if not line.startswith("#")]


def chip_image(tmp, n):
    with open(os.path.join(tmp, "chip-%03d.bin" % n), "rb") as f:
        return f.read()


def test_enter_typed_ahead_is_dropped_and_ctrl_c_ends_the_run(tmp):
    with batch(tmp) as t:
        t.wait_for(prompt(1))
        t.send("\r")
        t.wait_for(prompt(2))
        check("chip 1: passed; sum 0x" in t.display(), "chip 1's result line", t)
        # Two Enters at once: the first puts chip 2 to work, the second was typed before
        # chip 3 could be in the socket and is forgotten at its prompt.
        t.send("\r\r")
        t.wait_for(prompt(3))
        t.settle(0.5)
        check("chip 3:" not in t.display(), "the early Enter does not start chip 3", t)
        t.send("\x03")
        status = t.wait_exit()
        check(status == 130, "Ctrl-C ends with 130, not %r" % status, t)
        check("batch: 2 passed, 0 failed" in t.display(), "the totals at the end", t)
        check("stopped by SIGINT; the card is idle" in t.display(), "the stop is said", t)
    rows = log_rows(tmp)
    check([r[1] for r in rows] == ["1", "2"] and all(r[3] == "pass" for r in rows), "the log holds chips 1 and 2: %r" % rows)
    for n in (1, 2):
        check(chip_image(tmp, n)[:len(DATA)] == DATA, "chip %d holds the data" % n)
    check(not os.path.exists(os.path.join(tmp, "chip-003.bin")), "chip 3 never went into the socket")


def test_ctrl_d_and_q_end_the_run(tmp):
    for key, chips in (("\x04", 0), ("q\r", 1)):
        with batch(tmp, "--quiet") as t:
            if chips:
                t.wait_for(prompt(1))
                t.send("\r")
            t.wait_for(prompt(chips + 1))
            t.send(key)
            status = t.wait_exit()
            # A run of no chip at all is no success.
            check(status == (0 if chips else 1), "%r ends with %d, not %r" % (key, 0 if chips else 1, status), t)
            check("batch: %d passed, 0 failed" % chips in t.display(), "the totals", t)
            check(("no chip programmed" in t.display()) == (chips == 0), "a run of no chip says so", t)
        # The image of a chip that never went into the socket is never made.
        check(os.path.exists(os.path.join(tmp, "chip-001.bin")) == (chips > 0), "chip-001.bin only once chip 1 is in")


def test_exit_statuses_and_json_lines_from_a_pipe(tmp):
    with open(os.path.join(tmp, "used.bin"), "wb") as f:
        f.write(bytes(0x2000))
    emu = ["-c", "2764", "--card=emu", "--fast"]
    rows = [
        (["fw.bin", "--socket=2764:ok-%d.bin", "--json-log=ok.jsonl"] + emu, b"\n\n\n", 0, "batch: 3 passed, 0 failed"),
        (["fw.bin", "--socket=2764:used.bin"] + emu, b"\n", 1, "not erased: "),
        (["fw.bin", "--fault=weak:5"] + emu, b"\n\n", 1, "batch: 0 passed, 2 failed"),
        (["fw.bin", "--count=many"] + emu, b"", 2, "--count=many"),
        (["fw.bin", "--count=0"] + emu, b"\n", 2, "--count=0: N is at least 1"),
        (["fw.bin", "--count=3"] + emu, b"\n", 1, "batch: 1 passed, 0 failed; 2 of the 3 chips asked for not done"),
        (["fw.bin"] + emu, b"", 1, "batch: 0 passed, 0 failed; no chip programmed"),
        (["fw.bin", "--socket=2764:last-%d.bin", "--first=4294967295"] + emu, b"\n\n", 2,
         "chip 4294967295 has the highest number a chip can have"),
        (["missing.bin"] + emu, b"\n", 3, "missing.bin"),
        (["fw.bin", "--fault=no-card"] + emu, b"\n", 4, "no card answers"),
    ]
    for args, stdin, status, line in rows:
        done = subprocess.run([Q19PROG, "batch"] + args, cwd=tmp, input=stdin, capture_output=True, timeout=120)
        err = done.stderr.decode("utf-8", "replace")
        check(done.returncode == status, "%s: status %d, not %d: %s" % (args, done.returncode, status, err))
        check(line in err, "%s: %r not in %r" % (args, line, err))
        check(done.stdout == b"", "%s: nothing on standard output" % args)
        check("put chip" not in err, "%s: no prompt when the answers come from a pipe" % args)
    check(sorted(n for n in os.listdir(tmp) if n.startswith("last-")) == ["last-4294967295.bin"],
          "the numbers end at 4294967295, never wrapping round to chip 0: %r" % os.listdir(tmp))
    with open(os.path.join(tmp, "ok.jsonl")) as f:
        chips = [json.loads(line) for line in f]
    check([c["chip"] for c in chips] == [1, 2, 3], "one JSON line per chip: %r" % chips)
    for c in chips:
        check(c["kind"] == "2764" and c["result"] == "pass" and c["reason"] is None, c)
        check(c["crc32"] == zlib.crc32(DATA) and c["sum16"] == sum(DATA) & 0xFFFF, c)
        check(c["pulses"] >= len(DATA) and c["seconds"] > 0, c)


def test_a_serial_numbered_8751_run_goes_on_after_a_break(tmp):
    """Chips 1 and 2, a break, then chips 3 and 4 with --first=3: each chip holds its serial
    number in ASCII and the byte that makes its 8-bit sum 00; the log, the JSON log and the
    JSON summaries say the same."""
    with open(os.path.join(tmp, "used.bin"), "wb") as f:
        f.write(bytes(0x1000))
    os.rename(os.path.join(tmp, "used.bin"), os.path.join(tmp, "chip-004.bin"))  # not erased
    run = [Q19PROG, "batch", "-c", "8751", "fw.bin", "--card=emu", "--socket=8751:chip-%03d.bin", "--fast",
           "--serial=0xF0:4:ascii", "--serial-start=1041", "--insert-sum=0xFF:zero8", "--log=run.log",
           "--json-log=run.jsonl", "--json"]
    first = subprocess.run(run, cwd=tmp, input=b"\n\nq\n", capture_output=True, timeout=120)
    err = first.stderr.decode()
    check(first.returncode == 0, "the first part: status %d: %s" % (first.returncode, err))
    check("chip 2, serial 1042: passed;" in err and err.endswith("batch: 2 passed, 0 failed; serial numbers 1041 to 1042\n"), err)
    second = subprocess.run(run + ["--first=3", "--count=2"], cwd=tmp, input=b"\n\n", capture_output=True, timeout=120)
    err = second.stderr.decode()
    check(second.returncode == 1, "chip 4 fails: status %d: %s" % (second.returncode, err))
    check("batch: going on from chip 3, serial 1043\n" in err, err)
    for n in (1, 2, 3):
        chip = chip_image(tmp, n)
        want = bytearray(DATA)
        want[0xF0:0xF4] = b"%d" % (1040 + n)
        check(chip[:0xFF] == bytes(want[:0xFF]), "chip %d holds the data and its serial number" % n)
        check(sum(chip[:0x100]) % 256 == 0, "chip %d's 8-bit sum is 00" % n)
        check(chip[0x100:] == b"\xff" * (0x1000 - 0x100), "chip %d is erased past the data" % n)
    check(chip_image(tmp, 4) == bytes(0x1000), "chip 4 was left as it was")
    check(not os.path.exists(os.path.join(tmp, "chip-005.bin")), "no chip 5")

    with open(os.path.join(tmp, "run.log")) as f:
        lines = f.read().splitlines()
    check(lines[0].endswith("\tseconds\tserial") and lines[3].endswith("\tgoing on from chip 3, serial 1043"), lines)
    rows = log_rows(tmp)
    check([(r[1], r[3], r[9]) for r in rows] == [("1", "pass", "1041"), ("2", "pass", "1042"), ("3", "pass", "1043"),
                                                ("4", "fail", "1044")], rows)
    for r in rows[:3]:
        chip = chip_image(tmp, int(r[1]))[:0x100]
        check(int(r[5], 16) == zlib.crc32(chip) and int(r[6], 16) == sum(chip) & 0xFFFF, "the log's sums: %r" % r)
    check(len({r[7] for r in rows[:3]}) > 1, "each chip needs its own pulses: %r" % [r[7] for r in rows])
    with open(os.path.join(tmp, "run.jsonl")) as f:
        chips = [json.loads(line) for line in f]
    check([(c["chip"], c["serial"], c["result"]) for c in chips] ==
          [(1, 1041, "pass"), (2, 1042, "pass"), (3, 1043, "pass"), (4, 1044, "fail")], chips)

    one, two = json.loads(first.stdout), json.loads(second.stdout)
    check_schema(one)
    check_schema(two)
    check(one["subcommand"] == "batch" and one["status"] == 0 and one["end"] == "stopped", one)
    check((one["chips"], one["passed"], one["failed"], one["first"], one["asked"]) == (2, 2, 0, 1, None), one)
    check(one["serial"] == {"field": "0x00F0:4:ascii", "first": 1041, "last": 1042} and one["reasons"] == [], one)
    check((two["status"], two["end"], two["first"], two["asked"], two["chips"]) == (1, "count reached", 3, 2, 2), two)
    check(two["serial"]["first"] == 1043 and two["serial"]["last"] == 1044, two)
    check(len(two["reasons"]) == 1 and two["reasons"][0]["chip"] == 4 and two["reasons"][0]["serial"] == 1044 and
          two["reasons"][0]["reason"].startswith("not erased: "), two)

    # Numbers that cannot fit are refused before the first chip.
    done = subprocess.run(run + ["--serial-start=9999", "--count=2"], cwd=tmp, input=b"\n\n", capture_output=True,
                          timeout=120)
    check(done.returncode == 2 and b"chip 2's serial number (10000) does not fit" in done.stderr, done.stderr)
    # A run that cannot start gives its summary too.
    os.remove(os.path.join(tmp, "fw.bin"))
    gone = subprocess.run(run, cwd=tmp, input=b"\n", capture_output=True, timeout=120)
    report = json.loads(gone.stdout)
    check(gone.returncode == 3 and report["end"] == "not started" and report["chips"] == 0 and "fw.bin" in report["error"],
          report)
    check_schema(report)


def test_write_and_convert_insert_the_sum_a_firmware_checks(tmp):
    """A file prepared once with convert, and a write with the sum put in on the way: the
    CRC-32 of the range with its own four bytes as 00 is what they hold."""
    def crc_holds(image, at, big):
        zeroed = image[:at] + bytes(4) + image[at + 4:]
        return int.from_bytes(image[at:at + 4], "big" if big else "little") == zlib.crc32(zeroed)

    done = subprocess.run([Q19PROG, "convert", "fw.bin", "ready.bin", "--insert-sum=0xFC:crc32:be", "--json"], cwd=tmp,
                          capture_output=True, timeout=60)
    check(done.returncode == 0, done.stderr)
    with open(os.path.join(tmp, "ready.bin"), "rb") as f:
        ready = f.read()
    check(len(ready) == len(DATA) and ready[:0xFC] == DATA[:0xFC] and crc_holds(ready, 0xFC, True), ready.hex())
    report = json.loads(done.stdout)
    check(report["inserted_sum"]["value"] == int.from_bytes(ready[0xFC:], "big"), report)
    check_schema(report)

    done = subprocess.run([Q19PROG, "write", "-c", "2764", "fw.bin", "--card=emu", "--socket=2764:chip.bin", "--fast",
                           "--insert-sum=0x10:crc32", "--json"], cwd=tmp, capture_output=True, timeout=60)
    check(done.returncode == 0, done.stderr)
    check(b"inserted crc32 0x" in done.stderr, done.stderr)
    with open(os.path.join(tmp, "chip.bin"), "rb") as f:
        chip = f.read()[:len(DATA)]
    check(chip[:0x10] == DATA[:0x10] and chip[0x14:] == DATA[0x14:] and crc_holds(chip, 0x10, False), chip.hex())
    report = json.loads(done.stdout)
    check(report["checksums"]["crc32"] == zlib.crc32(chip), "the checksums are those of the chip as programmed")
    check_schema(report)


def wait_for_trace(path, text, more, process, timeout=60):
    """Until the trace holds `text` and `more` bytes after it; the program must still run."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        check(process.poll() is None, "the run ended before the signal")
        if os.path.exists(path):
            with open(path, "rb") as f:
                trace = f.read()
            at = trace.find(text)
            if at >= 0 and len(trace) - at >= more:
                return
        time.sleep(0.01)
    raise AssertionError("the trace did not reach %r" % text)


def test_a_signal_during_a_chip_idles_the_card_and_fails_it(tmp):
    with open(os.path.join(tmp, "big.bin"), "wb") as f:
        f.write(DATA * 8)  # 2 KiB: at least two seconds of pulses in real time
    trace = os.path.join(tmp, "run.trace")
    run = subprocess.Popen([Q19PROG, "batch", "-c", "2764", "big.bin", "--card=emu", "--socket=2764:chip-%03d.bin",
                            "--log=run.log", "--trace=" + trace], cwd=tmp, stdin=subprocess.PIPE, stderr=subprocess.PIPE)
    run.stdin.write(b"\n\n\n")
    run.stdin.close()
    wait_for_trace(trace, b"chip 2 in the socket", 200000, run)
    run.send_signal(signal.SIGTERM)
    err = run.stderr.read().decode("utf-8", "replace")
    run.wait(timeout=60)
    check(run.returncode == 143, "status %d: %s" % (run.returncode, err))
    check("chip 2: failed, interrupted;" in err and err.endswith("batch: 1 passed, 1 failed\n"), err)
    check("stopped by SIGTERM; the card is idle" in err, err)
    rows = log_rows(tmp)
    check([(r[1], r[3], r[4]) for r in rows] == [("1", "pass", "-"), ("2", "fail", "interrupted")], rows)
    writes = card_writes(trace)
    check(writes[-2:] == [("342", "00"), ("342", "00")], "the trace ends with the card idle: %s" % writes[-12:])
    with open(trace) as f:
        check("warning" not in f.read(), "no emulator warning")


def main():
    tests = [test_enter_typed_ahead_is_dropped_and_ctrl_c_ends_the_run, test_ctrl_d_and_q_end_the_run,
             test_exit_statuses_and_json_lines_from_a_pipe, test_a_serial_numbered_8751_run_goes_on_after_a_break,
             test_write_and_convert_insert_the_sum_a_firmware_checks,
             test_a_signal_during_a_chip_idles_the_card_and_fails_it]
    for test in tests:
        with tempfile.TemporaryDirectory() as tmp:
            with open(os.path.join(tmp, "fw.bin"), "wb") as f:
                f.write(DATA)
            test(tmp)
        print("ok", test.__name__)


if __name__ == "__main__":
    main()
