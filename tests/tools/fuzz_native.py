#!/usr/bin/env python3
"""fuzz_native.py: mutates the native model fixtures and runs each mutant through load, edits,
undo and save in the Tcl test shell (tests/tcl/native_fuzz.tcl), reporting crashes, hangs and
edits whose undo does not give the scene back.

Usage: fuzz_native.py [--shell build-asan/tests/tclsh/vorl_tclsh] [--count 500] [--seed 1]
                      [--jobs 2] [--timeout 60] [--keep DIR]

Run it on the sanitizer build. The same seed makes the same mutants. Mutants that fail are
copied to DIR (default /tmp/vorl_fuzz_failures) with a .txt file holding the shell's output;
small ones are candidates for the corpus in tests/fixtures/vorl/fuzz. The last line counts the
mutants by verdict; the status is 1 when any crashed or hung.
"""
import argparse
import concurrent.futures
import glob
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SEEDS = sorted(glob.glob(os.path.join(ROOT, "tests/fixtures/vorl/*.vorl")) +
               glob.glob(os.path.join(ROOT, "tests/fixtures/vorl/legacy/*.vorl")))
NUMBER = re.compile(rb"(?<![\w.])[-+]?(?:0x[0-9a-fA-F]+|\d+\.?\d*(?:[eE][-+]?\d+)?)")
HOSTILE_NUMBERS = [b"nan", b"-nan", b"inf", b"-inf", b"infinity", b"1e38", b"3e38", b"-3.4e38",
                   b"1e39", b"1e300", b"0x1p200", b"1e9", b"1e-45", b"0", b"-1", b"65535",
                   b"65536", b"70000", b"2147483647", b"-2147483648", b"99999999999999"]
PRIMITIVES = [b"sphere %s", b"cube %s %s %s", b"ellipse %s %s", b"cylinder %s 1 1",
              b"scale %s %s %s", b"loc %s %s %s", b"rot %s 0 0 0 1 0 0 0 1", b"texrep %s %s",
              b"crease %s", b"numvert %s", b"refs %s", b"kids %s", b"mat %s", b"data %s"]

DRIVER = r"""
# tcltest reads argv as its own options: the paths are taken first.
lassign $argv mutant saved
set argv {}
source [file join $tcl_dir stubs.tcl]
source [file join $tcl_dir geometry.tcl]
source [file join $tcl_dir native_fuzz.tcl]
lassign [fuzz_check $mutant $saved] outcome problems
puts "OUTCOME $outcome"
foreach problem $problems { puts "PROBLEM $problem" }
exit [expr {[llength $problems] > 0}]
"""


def mutate(data, rng):
    lines = data.split(b"\n")
    kind = rng.randrange(8)
    if kind == 0:  # a number becomes a hostile one
        spans = [m.span() for m in NUMBER.finditer(data)]
        for _ in range(rng.randint(1, 3)):
            if not spans:
                break
            start, end = rng.choice(spans)
            data = data[:start] + rng.choice(HOSTILE_NUMBERS) + data[end:]
            spans = [m.span() for m in NUMBER.finditer(data)]
        return data
    if kind == 1:  # truncation
        return data[:rng.randrange(len(data) + 1)]
    if kind == 2:  # a duplicated or dropped line
        i = rng.randrange(len(lines))
        if rng.random() < 0.5:
            lines.insert(i, lines[i])
        else:
            del lines[i]
        return b"\n".join(lines)
    if kind == 3:  # two lines swapped
        i, j = rng.randrange(len(lines)), rng.randrange(len(lines))
        lines[i], lines[j] = lines[j], lines[i]
        return b"\n".join(lines)
    if kind == 4:  # a primitive or count line with a hostile number
        line = rng.choice(PRIMITIVES)
        line = line % tuple(rng.choice(HOSTILE_NUMBERS) for _ in range(line.count(b"%s")))
        lines.insert(rng.randrange(1, len(lines) + 1), line)
        return b"\n".join(lines)
    if kind == 5:  # deep nesting in front of the first object (current version only)
        if not data.startswith(b"Vorlb\n"):
            return data + b"\n" + rng.choice(HOSTILE_NUMBERS)
        depth = rng.choice([999, 1000, 1001, 2000])
        return b"Vorlb\n" + b"OBJECT group\nkids 1\n" * depth + data[data.index(b"\n") + 1:]
    if kind == 6:  # a byte changed
        if not data:
            return data
        i = rng.randrange(len(data))
        return data[:i] + bytes([rng.randrange(256)]) + data[i + 1:]
    # a block of lines repeated
    i = rng.randrange(len(lines))
    j = min(len(lines), i + rng.randint(1, 6))
    return b"\n".join(lines[:j] + lines[i:j] * rng.randint(2, 50) + lines[j:])


def run_mutant(args, driver, env, mutant, saved):
    """Runs one mutant. Results: its verdict and the shell's output."""
    try:
        run = subprocess.run([args.shell, driver, mutant, saved], capture_output=True,
                             timeout=args.timeout, env=env)
    except subprocess.TimeoutExpired:
        return "hang", "timeout after %gs" % args.timeout
    out = run.stdout + run.stderr
    text = out.decode("utf-8", "replace")
    if b"AddressSanitizer" in out or b"runtime error" in out or b"LeakSanitizer" in out \
            or run.returncode < 0 or run.returncode > 1:
        return "crash", text
    if "PROBLEM undo" in text:
        return "undo", text
    if run.returncode == 1:
        return "other", text
    return ("loads" if "OUTCOME loads" in text else "refused"), text


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--shell", default=os.path.join(ROOT, "build-asan/tests/tclsh/vorl_tclsh"))
    parser.add_argument("--count", type=int, default=500)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--timeout", type=float, default=60)
    parser.add_argument("--keep", default="/tmp/vorl_fuzz_failures")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    work = tempfile.mkdtemp(prefix="vorl_fuzz_")
    os.makedirs(args.keep, exist_ok=True)
    driver = os.path.join(work, "driver.tcl")
    with open(driver, "w") as f:
        f.write("set tcl_dir %s\n" % os.path.join(ROOT, "tests/tcl") + DRIVER)
    env = dict(os.environ, DISPLAY="", ASAN_OPTIONS="detect_leaks=1:abort_on_error=0",
               UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")
    # Every mutant is made first, from the one generator, so that a seed
    # gives the same mutants whatever the number of jobs.
    mutants = []
    for n in range(args.count):
        seed = rng.choice(SEEDS)
        with open(seed, "rb") as f:
            data = f.read()
        for _ in range(rng.randint(1, 3)):
            data = mutate(data, rng)
        mutant = os.path.join(work, "m%05d.vorl" % n)
        with open(mutant, "wb") as f:
            f.write(data)
        mutants.append((n, seed, mutant))
    totals = {"crash": 0, "hang": 0, "undo": 0, "other": 0, "refused": 0, "loads": 0}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        runs = {pool.submit(run_mutant, args, driver, env, mutant,
                            os.path.join(work, "saved%05d.vorl" % n)): (n, seed, mutant)
                for n, seed, mutant in mutants}
        for done in concurrent.futures.as_completed(runs):
            n, seed, mutant = runs[done]
            verdict, text = done.result()
            totals[verdict] += 1
            if verdict in ("crash", "hang", "undo", "other"):
                name = "%s-%05d-%s" % (verdict, n, os.path.basename(seed))
                shutil.copy(mutant, os.path.join(args.keep, name))
                with open(os.path.join(args.keep, name + ".txt"), "w") as f:
                    f.write(text[-20000:])
                print("%s %s (from %s)" % (verdict, name, os.path.basename(seed)), flush=True)
    shutil.rmtree(work, ignore_errors=True)
    print("files %d " % args.count + " ".join("%s %d" % item for item in totals.items()))
    return 1 if totals["crash"] or totals["hang"] else 0


if __name__ == "__main__":
    sys.exit(main())
