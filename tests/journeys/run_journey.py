#!/usr/bin/env python3
"""Runs one user journey: the built program started as a user starts it, on a virtual display,
from a fresh account, driven with real mouse and key events.

    run_journey.py --program BUILD/quanterel --source SRC --screenshots DIR NAME
    run_journey.py --list

Exit status 0 when every check held (checks marked with a fault mended elsewhere may fail and are
reported as expected failures), 1 when one failed. --keep leaves the display and the program
running for a look (the display's number is printed)."""

import argparse
import sys
import time
import traceback

from desktop import Desktop, JourneyFailure
import journeys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program")
    parser.add_argument("--source")
    parser.add_argument("--screenshots")
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("name", nargs="?")
    args = parser.parse_args()
    if args.list:
        print("\n".join(journeys.JOURNEYS))
        return 0
    journey = journeys.JOURNEYS.get(args.name)
    if journey is None:
        print(f"no journey named {args.name}; --list names them", file=sys.stderr)
        return 2
    desktop = Desktop(args.program, args.source, args.screenshots, args.name)
    started = time.time()
    status = 0
    try:
        desktop.start_display()
        print(f"display {desktop.display}, home {desktop.home}")
        journey(desktop)
    except (JourneyFailure, AssertionError) as failure:
        print(f"FAILED: {failure}")
        desktop.screenshot("failed")
        status = 1
    except Exception:
        traceback.print_exc()
        desktop.screenshot("failed")
        status = 1
    finally:
        output = desktop.program_output()
        if "ERROR: AddressSanitizer" in output or "runtime error:" in output:
            print("The program's output holds a sanitizer report:\n" + output[-6000:])
            status = 1
        if args.keep:
            print(f"kept: DISPLAY={desktop.display} HOME={desktop.home}")
        else:
            desktop.stop()
    for failure in desktop.expected_failures:
        print(f"expected failure: {failure}")
    print(f"journey {args.name}: {'passed' if status == 0 else 'FAILED'} in {time.time() - started:.1f} s")
    return status


if __name__ == "__main__":
    sys.exit(main())
