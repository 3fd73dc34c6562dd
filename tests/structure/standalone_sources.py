#!/usr/bin/env python3
"""Checks that every source file compiles on its own.

The build compiles its sources in unity batches, where a file also sees what the files before it
in its batch included: a missing #include then goes unnoticed until the batches shift. This
check parses each header alone and each .cpp file alone (-fsyntax-only), in parallel, as the
build would compile it outside a batch: after the same precompiled headers (the standard
headers, Qt's for the windowed files, GoogleTest's for the tests), which it precompiles first.
It lists the files that fail with the compiler's first error of each.

    standalone_sources.py --source-dir DIR --work-dir DIR --jobs N [--scope SCOPE]
        [--std-header H ...] [--qt-include DIR ...] [FILE ...]

The scope chooses the files: "headless-headers" (the headers of the headless layer, which the
test run checks: on two cores a few minutes), or "all" (every header and .cpp file of the
program, its tests, harnesses and tools: about half an hour of two cores, for a run by hand).
With files given, only those are checked (paths relative to the source folder).
"""

import argparse
import concurrent.futures
import os
import subprocess
import sys
import time

# The folders whose headers and sources are checked, relative to the source folder.
FOLDERS = ["platform", "core", "expr", "engine", "models", "digital", "circuit", "netlist", "plots",
           "framework", "app", "editors", "libraries", "specialplots", "filter", "circuitfiles",
           "tests", "fuzz", "tools"]


def is_windowed(path):
    parts = path.split("/")
    return "ui" in parts or path.startswith("platform/ui/") or "ui_support" in parts


def collect(source_dir, scope):
    files = []
    for folder in FOLDERS:
        top = os.path.join(source_dir, folder)
        for dirpath, dirnames, filenames in os.walk(top):
            dirnames[:] = sorted(d for d in dirnames if d not in ("corpus", "home"))
            for name in sorted(filenames):
                path = os.path.relpath(os.path.join(dirpath, name), source_dir)
                if scope == "all" and name.endswith((".h", ".cpp")):
                    files.append(path)
                elif (scope == "headless-headers" and name.endswith(".h") and not is_windowed(path)
                      and folder not in ("tests", "fuzz", "tools")):
                    files.append(path)
    return files


def base_flags(args, windowed):
    flags = [args.compiler, "-std=c++20", "-fPIC"]
    if windowed:
        for include in args.qt_include:
            flags += ["-isystem", include]
    return flags


def prefix_kind(path):
    """Which precompiled prefix the build gives the file: (windowed, test)."""
    test = path.startswith("tests/")
    return is_windowed(path), test


def make_prefixes(args, kinds):
    """Writes and precompiles the prefix headers of the kinds; returns their paths by kind."""
    prefixes = {}
    for windowed, test in sorted(kinds):
        lines = ["#include <%s>" % h.strip("<>") for h in args.std_header]
        if test:
            lines += ["#include <gtest/gtest.h>", "#include <gmock/gmock.h>"]
        if windowed:
            lines.append("#include <QtWidgets>")
        name = os.path.join(args.work_dir, "prefix_%s_%s.h" % ("windowed" if windowed else "headless",
                                                               "tests" if test else "library"))
        with open(name, "w") as out:
            out.write("\n".join(lines) + "\n")
        prefixes[(windowed, test)] = name

    def build(item):
        (windowed, test), name = item
        subprocess.run(base_flags(args, windowed) + ["-x", "c++-header", name, "-o", name + ".gch"], check=True)

    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        list(pool.map(build, prefixes.items()))
    return prefixes


def command(args, prefixes, path):
    windowed, test = prefix_kind(path)
    flags = base_flags(args, windowed) + ["-fsyntax-only", "-Winvalid-pch", "-include", prefixes[(windowed, test)],
                                          "-I" + args.source_dir, '-DQNTR_SOURCE_DIR=""', '-DQNTR_DATA_DIR=""']
    if path.endswith(".h"):
        flags += ["-Wno-pragma-once-outside-header", "-x", "c++"]
    return flags + [os.path.join(args.source_dir, path)]


def check(args, prefixes, path):
    started = time.monotonic()
    result = subprocess.run(command(args, prefixes, path), stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    first_error = ""
    if result.returncode != 0:
        errors = [line for line in result.stdout.splitlines() if " error: " in line or "fatal error" in line]
        lines = result.stdout.strip().splitlines()
        first_error = errors[0] if errors else (lines[-1] if lines else "exit code %d" % result.returncode)
    return path, result.returncode == 0, first_error, time.monotonic() - started


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--compiler", default=os.environ.get("CXX", "c++"))
    parser.add_argument("--work-dir", required=True)
    parser.add_argument("--scope", choices=["headless-headers", "all"], default="all")
    parser.add_argument("--std-header", action="append", default=[])
    parser.add_argument("--qt-include", action="append", default=[])
    parser.add_argument("files", nargs="*")
    args = parser.parse_args()
    args.source_dir = os.path.abspath(args.source_dir)
    files = args.files or collect(args.source_dir, args.scope)
    os.makedirs(args.work_dir, exist_ok=True)

    started = time.monotonic()
    prefixes = make_prefixes(args, {prefix_kind(path) for path in files})
    failures = []
    busy = 0.0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for path, ok, first_error, seconds in pool.map(lambda p: check(args, prefixes, p), files):
            busy += seconds
            if not ok:
                failures.append((path, first_error))
    elapsed = time.monotonic() - started
    # The precompiled prefixes are large (Qt's some 300 MB): they go with the run.
    for name in prefixes.values():
        if os.path.exists(name + ".gch"):
            os.remove(name + ".gch")
    print(f"{len(files)} files parsed alone in {elapsed:.0f} s ({busy:.0f} s of compiler time, {args.jobs} jobs)")
    for path, first_error in failures:
        print(f"does not compile on its own: {path}\n    {first_error}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
