#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs every benchmark program, keeps each one's JSON results, and ends with one table of
the suite's figures: each measured value against its reference, the ratio and its goal.

usage: report.py OUT_DIR PROGRAM...

A benchmark reports a figure through bench/report_figure.h (label "key: what | against",
counters value, reference, ratio and goal). The figures below are the ones the suite is
held to; one no benchmark reported shows as missing. Exit status 1 when a program fails, a
figure misses its goal, a figure the suite is held to was not measured, or a figure's
reference is not a positive number (a ratio against 0 would pass every goal).
"""
import json
import math
import os
import subprocess
import sys

# key, what is measured, what it is held against, goal of the ratio (None: no goal)
EXPECTED = [
    ("terminal_bytes", "terminal bytes, 1310 redraws of the 76-cell bar", "64 KiB", 1.0),
    ("port_access_ns", "emulator ns per port access", "1 us ISA access", 0.1),
    ("chip_read_ms", "128 KiB chip read through PortBus, ms", "its accesses at 1 us", 0.1),
    ("read_command", "271001 read through the whole command, ms", "bare ReadChipByte loop", 1.2),
    ("program_real_time", "4 KiB of a 27512 programmed in real time, ms", "sum of pulse widths", 1.02),
    ("hex_save_load", "Intel HEX save and load of 128 KiB, ms", "srec_cat", 0.5),
    ("bdf_to_psf", "BDF font to PSF, whole process, ms of processor time", "bdf2psf", 0.1),
    ("unifont_to_psf", "BDF of unifont (57,086 glyphs) to PSF, ms of processor time", "bdf2psf", 0.1),
    ("unifont_to_psf_memory", "BDF of unifont (57,086 glyphs) to PSF, peak MiB", "bdf2psf", 1.0),
    ("console_bdf_to_psf", "BDF of a 256-glyph console font to PSF, ms of processor time", "bdf2psf", 0.1),
    ("console_bdf_to_psf_memory", "BDF of a 256-glyph console font to PSF, peak MiB", "bdf2psf", 1.0),
    ("q19prog_write_cpu", "CPU time of a 271001 written and verified by q19prog --fast, ms", "kestrel's write", 1.0),
    ("q19prog_real_time", "4 KiB of a 27512 written by q19prog in real time, ms", "sum of pulse widths", 1.01),
    ("convert_hex_srec", "q19prog convert of 128 KiB HEX -> S-records -> HEX, CPU ms", "srec_cat", 0.3),
    ("convert_memory_8k", "peak memory of q19prog convert, 8 KiB HEX -> S-records -> HEX, MiB", "srec_cat", 1.0),
    ("convert_memory_1m", "peak memory of q19prog convert, 1 MiB HEX -> S-records -> HEX, MiB", "srec_cat", 1.0),
    ("convert_memory_16m", "peak memory of q19prog convert, 16 MiB HEX -> S-records -> HEX, MiB", "srec_cat", 1.0),
    ("convert_cpu_8k", "q19prog convert of 8 KiB HEX -> S-records -> HEX, CPU ms", "srec_cat", 0.3),
    ("convert_cpu_16m", "q19prog convert of 16 MiB HEX -> S-records -> HEX, CPU ms", "srec_cat", 0.3),
    ("scattered_memory", "peak memory of q19prog sum, 64 MiB HEX of one byte per 256, MiB",
     "the file's size", 3.0),
    ("kept_write", "CPU time of a 271001 written by q19prog --fast with its image kept, ms", "the same write unkept", 1.1),
    ("real_time_cpu", "processor time of a 4 KiB real-time write by q19prog, ms", "its wall time", 0.3),
    ("pulse_error_us", "worst pulse of a 4 KiB real-time write, us from its width", "20 us", 1.0),
    # The goal is the ratio that 2 MiB above one chip's peak makes; the benchmark sets it.
    ("batch_memory", "peak memory of a 100-chip batch of 271001s, MiB", "one chip", None),
]


def run(program, out_dir):
    """Runs one program with its console output shown; returns (status, entries)."""
    name = os.path.basename(program)
    json_path = os.path.join(out_dir, name + ".json")
    if os.path.exists(json_path):
        os.remove(json_path)
    sys.stdout.flush()
    try:
        status = subprocess.call([program, "--benchmark_out=" + json_path, "--benchmark_out_format=json"])
    except OSError as error:
        print(f"{name}: {error}", file=sys.stderr)
        return 127, []
    try:
        with open(json_path, encoding="utf-8") as f:
            return status, json.load(f).get("benchmarks", [])
    except (OSError, ValueError) as error:
        print(f"{name}: no results ({error})", file=sys.stderr)
        return status if status else 1, []


def figures_of(program, entries):
    """The figures of one program's results: a median where repetitions ran, else the run."""
    chosen = {}
    for entry in entries:
        label = entry.get("label", "")
        if ":" not in label or "value" not in entry or "reference" not in entry:
            continue
        if entry.get("run_type") == "aggregate" and entry.get("aggregate_name") != "median":
            continue
        base = entry.get("run_name", entry.get("name"))
        if base in chosen and chosen[base].get("run_type") == "aggregate":
            continue
        chosen[base] = entry
    result = []
    for base, entry in chosen.items():
        key, _, rest = entry["label"].partition(":")
        what, _, against = rest.partition("|")
        value = float(entry["value"])
        reference = float(entry["reference"])
        # Against no reference there is no ratio: a peer that did not run, a clock that read 0.
        usable = reference > 0 and math.isfinite(reference) and math.isfinite(value)
        ratio = (float(entry["ratio"]) if "ratio" in entry else value / reference) if usable else None
        goal = float(entry["goal"]) if entry.get("goal") else None
        result.append({"key": key.strip(), "what": what.strip(), "against": against.strip(),
                       "value": value, "reference": reference, "ratio": ratio, "goal": goal,
                       "source": f"{os.path.basename(program)} {base}"})
    return result


def number(x):
    if not math.isfinite(x):
        return str(x)
    if x == int(x) and abs(x) < 1e15:
        return str(int(x))
    return f"{x:.1f}" if abs(x) >= 1000 else f"{x:.4g}"


def table(figures):
    rows = [("figure", "value", "reference", "ratio", "goal", "")]
    failed = False
    reported = {f["key"] for f in figures}
    order = [key for key, *_ in EXPECTED]
    figures = sorted(figures, key=lambda f: (order.index(f["key"]) if f["key"] in order else len(order)))
    for f in figures:
        verdict = "-"
        if f["ratio"] is None:
            verdict = "NO REFERENCE"
            failed = True
        elif f["goal"] is not None:
            verdict = "pass" if f["ratio"] <= f["goal"] else "FAIL"
            failed |= verdict == "FAIL"
        ratio = "-" if f["ratio"] is None else f"{f['ratio']:.3g}"
        rows.append((f["what"], number(f["value"]), f"{number(f['reference'])} ({f['against']})",
                     ratio, f"<= {f['goal']:g}" if f["goal"] is not None else "", verdict))
    missing = [e for e in EXPECTED if e[0] not in reported]
    for key, what, against, goal in missing:
        rows.append((what, "-", f"({against})", "-", f"<= {goal:g}" if goal else "", "missing"))
    widths = [max(len(r[i]) for r in rows) for i in range(len(rows[0]))]
    rule = "-" * (sum(widths) + 2 * (len(widths) - 1))
    print()
    print("Benchmark report: each figure as a ratio against its reference")
    print(rule)
    for i, r in enumerate(rows):
        cells = [r[0].ljust(widths[0])] + [c.rjust(w) for c, w in zip(r[1:4], widths[1:4])]
        cells += [r[4].ljust(widths[4]), r[5]]
        print("  ".join(cells).rstrip())
        if i == 0:
            print(rule)
    print(rule)
    return failed, missing


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out_dir = argv[0]
    os.makedirs(out_dir, exist_ok=True)
    figures = []
    broken = []
    for program in argv[1:]:
        status, entries = run(program, out_dir)
        if status != 0:
            broken.append(f"{os.path.basename(program)} (status {status})")
        figures += figures_of(program, entries)
    failed, missing = table(figures)
    if missing:
        print(f"{len(missing)} figure(s) not measured: " + ", ".join(m[0] for m in missing))
    if broken:
        print("programs that failed: " + ", ".join(broken))
    print(f"results: {out_dir}")
    return 1 if failed or broken or missing else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
