#!/usr/bin/env python3
"""How many source files reach each header through their includes.

Runs the compiler's dependency listing (-MM) on every source file of a build's
compile_commands.json, with that file's own flags, and counts for each header
of the project the files that pull it in, directly or not: those under src/,
and those of the whole tree (src, tests, bench, plugins).

    scripts/include-reach.py [-B build] [-j 4] [header ...]

With no header named, every header under src/ and include/ is listed, the
most reached first.
"""
import argparse
import json
import os
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


def dependencies(entry, root):
    words = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    kept = []
    skip = False
    for word in words:
        if skip:
            skip = False
            continue
        if word in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if word in ("-c", "-MD", "-MMD") or word.startswith("-fsanitize"):
            continue
        kept.append(word)
    result = subprocess.run(kept + ["-MM"], cwd=entry["directory"],
                            capture_output=True, text=True)
    if result.returncode != 0:
        sys.stderr.write("failed: %s\n%s" % (entry["file"], result.stderr))
        return set()
    text = result.stdout.replace("\\\n", " ")
    names = text.split(":", 1)[1].split() if ":" in text else []
    deps = set()
    for name in names:
        path = os.path.realpath(os.path.join(entry["directory"], name))
        if path.startswith(root + os.sep):
            deps.add(os.path.relpath(path, root))
    return deps


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("-B", "--build", default="build")
    parser.add_argument("-j", "--jobs", type=int, default=4)
    parser.add_argument("--deps", help="also write each file's headers to this JSON file")
    parser.add_argument("headers", nargs="*")
    args = parser.parse_args()

    root = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
    with open(os.path.join(root, args.build, "compile_commands.json")) as f:
        entries = {}
        for entry in json.load(f):
            path = os.path.realpath(os.path.join(entry["directory"], entry["file"]))
            entries.setdefault(os.path.relpath(path, root), entry)

    files = sorted(entries)
    with ThreadPoolExecutor(args.jobs) as pool:
        deps = dict(zip(files, pool.map(lambda f: dependencies(entries[f], root), files)))

    if args.deps:
        with open(args.deps, "w") as f:
            json.dump({k: sorted(v) for k, v in deps.items()}, f, indent=1)

    reach_src = {}
    reach_all = {}
    for source, headers in deps.items():
        for header in headers:
            if header == source or not header.endswith(".h"):
                continue
            reach_all[header] = reach_all.get(header, 0) + 1
            if source.startswith("src/"):
                reach_src[header] = reach_src.get(header, 0) + 1

    headers = args.headers or sorted(
        (h for h in reach_all if h.startswith(("src/", "include/"))),
        key=lambda h: (-reach_src.get(h, 0), -reach_all[h], h))
    n_src = sum(1 for f in files if f.startswith("src/"))
    print("%d source files, %d under src/" % (len(files), n_src))
    print("%6s %6s  %s" % ("src", "all", "header"))
    for header in headers:
        print("%6d %6d  %s" % (reach_src.get(header, 0), reach_all.get(header, 0), header))


if __name__ == "__main__":
    main()
