# SPDX-License-Identifier: GPL-3.0-or-later
"""q19prog's outputs that go away and signals it must leave alone, run as a script runs it:
a pipe whose reader leaves (standard output, standard error, a --trace FIFO), a production
run's log against a closed standard error, signals ignored at start (nohup, a background
job), and FIFO outputs that nobody opens, ended by a signal."""

import os
import signal
import subprocess
import tempfile
import time

from q19term import Terminal, check, program
from reliability_e2e import CHIP_SIZE, KESTREL, check_idle, data_bytes, readbacks, start_write, working_folder

Q19PROG = program("q19prog")
DATA = bytes((i * 13 + 7) % 251 for i in range(0x800))


def folder():
    tmp = tempfile.TemporaryDirectory()
    with open(os.path.join(tmp.name, "d.bin"), "wb") as f:
        f.write(DATA)
    return tmp


def shell(command, cwd):
    """Runs `command` in sh; the exit statuses of a pipeline's parts come back in order."""
    run = subprocess.run(["bash", "-c", command + '; echo "${PIPESTATUS[@]}" > statuses'], cwd=cwd,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    with open(os.path.join(cwd, "statuses")) as f:
        return [int(s) for s in f.read().split()], run.stdout, run.stderr


def check_trace_whole_and_idle(trace, what):
    with open(trace, "rb") as f:
        text = f.read()
    check(text.endswith(b"\n"), "%s: the trace ends with a whole line" % what)
    check_idle(trace, what)


def test_standard_output_closed_by_its_reader():
    with folder() as tmp:
        statuses, _, err = shell("%s read -c 271001 --card=emu --fast --trace=T -o - 2>err.txt | head -c4 >/dev/null" % Q19PROG,
                                 tmp)
        with open(os.path.join(tmp, "err.txt"), "rb") as f:
            err = f.read()
        check(statuses[0] == 3, "a closed standard output is a file error: %r %r" % (statuses, err))
        check(err == b"q19prog: standard output: Broken pipe\n", "one line names it: %r" % err)
        check_trace_whole_and_idle(os.path.join(tmp, "T"), "read to a closed pipe")


def test_a_trace_fifo_whose_reader_leaves_stops_the_write():
    with folder() as tmp:
        fifo = os.path.join(tmp, "F")
        os.mkfifo(fifo)
        reader = subprocess.Popen(["head", "-c", "300000", fifo], stdout=subprocess.DEVNULL)
        run = subprocess.run([Q19PROG, "write", "-c", "2716", "--card=emu", "--fast", "--socket=2716:chip.bin",
                              "--trace=F", "d.bin"], cwd=tmp, stderr=subprocess.PIPE)
        reader.wait()
        check(run.returncode == 3, "a trace that cannot be written is a file error: %d %r" % (run.returncode, run.stderr))
        check(run.stderr == b"q19prog: trace file F: write failed: Broken pipe\n", "one line names it: %r" % run.stderr)
        with open(os.path.join(tmp, "chip.bin"), "rb") as f:
            chip = f.read()
        programmed = next((a for a in range(len(DATA)) if chip[a] != DATA[a]), len(DATA))
        check(0 < programmed < len(DATA), "the write stopped when the trace's reader left: %d bytes" % programmed)
        check(chip[programmed + 1:len(DATA)] == b"\xff" * (len(DATA) - programmed - 1),
              "nothing was programmed after the stop")


def test_kestrel_ends_when_its_trace_fifo_loses_its_reader():
    with tempfile.TemporaryDirectory() as tmp:
        working_folder(tmp)
        fifo = os.path.join(tmp, "F")
        os.mkfifo(fifo)
        reader = subprocess.Popen(["head", "-c", "400000", fifo], stdout=subprocess.DEVNULL)
        with Terminal([KESTREL, "--card=emu", "--socket=27256:chip.bin", "--trace=F"], cwd=tmp) as t:
            start_write(t)
            code = t.wait_exit(timeout=60)
            output = bytes(t.output)
        reader.wait()
        check(code == 1, "kestrel ends with exit status 1: %r" % code)
        check(b"kestrel: trace file F: write failed: Broken pipe" in output, "one line names the trace")
        with open(os.path.join(tmp, "chip.bin"), "rb") as f:
            chip = f.read()
        data = data_bytes()
        programmed = sum(1 for a in range(CHIP_SIZE) if chip[a] == data[a])
        check(0 < programmed < CHIP_SIZE // 4, "the write ended soon after the reader left: %d bytes" % programmed)


def test_a_production_runs_log_is_written_before_its_closed_standard_error():
    with folder() as tmp:
        statuses, _, _ = shell("printf '\\n\\n' | %s batch -c 2716 --card=emu --fast --socket=2716:chip%%d.bin --count=1 "
                               "d.bin --log=bp.log --json-log=bp.jsonl 2>&1 | head -c1 >/dev/null" % Q19PROG, tmp)
        check(statuses[1] == 3, "standard error closed under the run is a file error: %r" % statuses)
        with open(os.path.join(tmp, "bp.log")) as f:
            rows = [line.split("\t") for line in f if not line.startswith("#")]
        check(len(rows) == 1 and rows[0][1] == "1" and rows[0][3] == "pass", "the log holds chip 1: %r" % rows)
        with open(os.path.join(tmp, "bp.jsonl")) as f:
            check(len(f.read().splitlines()) == 1, "the JSON log holds chip 1")
        with open(os.path.join(tmp, "chip1.bin"), "rb") as f:
            check(f.read()[:len(DATA)] == DATA, "chip 1 programmed")


def test_signals_ignored_at_start_stay_ignored():
    for sig in (signal.SIGHUP, signal.SIGINT):
        with folder() as tmp:
            trace = os.path.join(tmp, "T")
            process = subprocess.Popen([Q19PROG, "write", "-c", "2716", "--card=emu", "--socket=2716:chip.bin",
                                        "--trace=T", "--length=0x200", "d.bin"], cwd=tmp, stderr=subprocess.PIPE,
                                       preexec_fn=lambda: signal.signal(sig, signal.SIG_IGN))
            end = time.monotonic() + 60
            while not os.path.exists(trace) or len(readbacks(trace)[0]) < 20:
                check(time.monotonic() < end and process.poll() is None, "%s: the write got going" % sig.name)
                time.sleep(0.01)
            process.send_signal(sig)
            _, err = process.communicate(timeout=120)
            check(process.returncode == 0, "%s ignored at start changes nothing: %d %r" % (sig.name, process.returncode, err))
            with open(os.path.join(tmp, "chip.bin"), "rb") as f:
                check(f.read()[:0x200] == DATA[:0x200], "the whole range written")


def wait_in_fifo_open(process, what):
    """Until the process waits in the open of a FIFO for its reader, however slowly a
    sanitized build on a loaded machine gets there."""
    end = time.monotonic() + 60
    while True:
        check(process.poll() is None, "%s: waits for the FIFO's reader" % what)
        with open("/proc/%d/wchan" % process.pid) as f:
            if f.read().strip() in ("wait_for_partner", "fifo_open"):
                return
        check(time.monotonic() < end, "%s: the open of the FIFO is reached" % what)
        time.sleep(0.01)


def test_a_fifo_output_nobody_opens_ends_at_a_signal():
    cases = [
        (["read", "-c", "2764", "--card=emu", "--fast", "--trace=F", "-o", "x.bin"], signal.SIGTERM),
        (["read", "-c", "2764", "--card=emu", "--fast", "-o", "F"], signal.SIGINT),
        (["batch", "-c", "2764", "--card=emu", "--fast", "d.bin", "--log=F"], signal.SIGTERM),
        (["batch", "-c", "2764", "--card=emu", "--fast", "d.bin", "--json-log=F"], signal.SIGHUP),
    ]
    for args, sig in cases:
        with folder() as tmp:
            os.mkfifo(os.path.join(tmp, "F"))
            process = subprocess.Popen([Q19PROG] + args, cwd=tmp, stdin=subprocess.DEVNULL, stderr=subprocess.PIPE)
            wait_in_fifo_open(process, args)
            process.send_signal(sig)
            try:
                _, err = process.communicate(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                raise AssertionError("%s: %s did not end the wait" % (args, sig.name))
            check(process.returncode == 128 + sig, "%s: %s should give %d, gave %d: %r" % (args, sig.name, 128 + sig,
                                                                                    process.returncode, err))


def test_a_signal_during_the_load_ends_the_run_before_a_log_fifo_is_opened():
    # The data file is a FIFO too: SIGTERM comes while q19prog waits for the rest of it.
    with folder() as tmp:
        os.mkfifo(os.path.join(tmp, "D"))
        os.mkfifo(os.path.join(tmp, "L"))
        process = subprocess.Popen([Q19PROG, "batch", "-c", "2764", "--card=emu", "--fast", "D", "--log=L"], cwd=tmp,
                                   stdin=subprocess.DEVNULL, stderr=subprocess.PIPE)
        data = os.open(os.path.join(tmp, "D"), os.O_WRONLY)
        os.write(data, DATA[:0x100])
        end = time.monotonic() + 60
        while True:
            with open("/proc/%d/wchan" % process.pid) as f:
                if f.read().strip() in ("pipe_read", "anon_pipe_read"):
                    break
            check(time.monotonic() < end and process.poll() is None, "q19prog reads the data FIFO")
            time.sleep(0.01)
        process.send_signal(signal.SIGTERM)
        try:
            os.write(data, DATA[0x100:])
        except BrokenPipeError:
            pass
        os.close(data)
        try:
            _, err = process.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            process.kill()
            raise AssertionError("SIGTERM noted during the load did not end the run")
        check(process.returncode == 128 + signal.SIGTERM, "SIGTERM gives 143: %d %r" % (process.returncode, err))


if __name__ == "__main__":
    for name, test in sorted(globals().items()):
        if name.startswith("test_") and callable(test):
            test()
            print("ok", name)
