#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The benchmark report's verdict: benchmark programs faked by small scripts that write the
JSON a Google Benchmark program writes, each case with the report's exit status."""
import json
import os
import subprocess
import sys
import tempfile

REPORT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "report.py")
sys.path.insert(0, os.path.dirname(REPORT))
import report  # noqa: E402

KEYS = [key for key, *_ in report.EXPECTED]


def entry(key, value, reference, goal=1.0):
    return {"name": key, "run_name": key, "run_type": "iteration", "label": f"{key}: {key} | peer",
            "value": value, "reference": reference, "goal": goal}


def fake_program(folder, entries):
    """A program that writes `entries` where --benchmark_out= says."""
    path = os.path.join(folder, "fake_bench")
    results = os.path.join(folder, "fake.json")
    with open(results, "w") as f:
        json.dump({"benchmarks": entries}, f)
    with open(path, "w") as f:
        f.write("#!/bin/sh\nfor a; do case $a in --benchmark_out=*) cp '%s' \"${a#*=}\";; esac; done\n" % results)
    os.chmod(path, 0o755)
    return path


def status_of(entries):
    with tempfile.TemporaryDirectory() as tmp:
        program = fake_program(tmp, entries)
        run = subprocess.run([sys.executable, REPORT, os.path.join(tmp, "out"), program],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return run.returncode, run.stdout


def main():
    every = [entry(k, 1.0, 2.0) for k in KEYS]
    cases = [
        ("every figure measured and within its goal", every, 0, None),
        ("one figure not measured", every[1:], 1, "not measured: " + KEYS[0]),
        ("a reference of 0", [entry(KEYS[0], 5.0, 0.0)] + every[1:], 1, "NO REFERENCE"),
        ("a reference of 0 with no goal", [entry(KEYS[0], 5.0, 0.0, goal=0)] + every[1:], 1, "NO REFERENCE"),
        ("a negative reference", [entry(KEYS[0], 5.0, -3.0)] + every[1:], 1, "NO REFERENCE"),
        ("a figure over its goal", [entry(KEYS[0], 5.0, 1.0)] + every[1:], 1, "FAIL"),
    ]
    failures = 0
    for what, entries, want, text in cases:
        got, output = status_of(entries)
        if got != want or (text is not None and text not in output):
            failures += 1
            print(f"FAIL {what}: status {got}, wanted {want}" + (f", and {text!r} in:" if text else ":"))
            print(output)
        else:
            print(f"ok   {what}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
