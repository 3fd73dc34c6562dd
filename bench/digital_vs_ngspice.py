#!/usr/bin/env python3
"""Whole-process timings of the digital benchmark circuits, run by the program's batch and by
ngspice's XSPICE digital models, run in turn.

The circuits are those of bench/digital_events_bench.cpp: a chain of 10,000 inverters and an array
of 1,111 4-bit synchronous counters (9,999 devices), each driven by a 200 ns clock for 10 us.
The program reads them as text circuits (U lines, a STIM clock); ngspice as XSPICE decks (d_inverter,
d_dff, d_and, d_xor behind an adc_bridge from a pulse source).

    python3 bench/digital_vs_ngspice.py build-rel/quanterel [runs]
    python3 bench/digital_vs_ngspice.py --decks FOLDER

The first form runs each circuit both ways in turn (A B A B ...) and prints, per circuit, the
median wall time and peak memory of each and the median of the pairwise time ratios (the
program's time over ngspice's). The second writes the decks and batch files only, for timing
them with another tool.
"""
import os
import resource
import statistics
import subprocess
import sys
import tempfile
import time

STOP = "10US"


def chain_devices(gates):
    devices = []
    for g in range(gates):
        devices.append(("INV", [g + 1], [g + 2]))
    return devices, gates + 1


def counter_devices(counters):
    devices = []
    nodes = [1]  # node 1 is the clock

    def new():
        nodes[0] += 1
        return nodes[0]

    high = "$D_HI"
    for _ in range(counters):
        q = [new() for _ in range(4)]
        qb = [new() for _ in range(4)]
        d = [qb[0], new(), new(), new()]
        and01, and012 = new(), new()
        for b in range(4):
            devices.append(("DFF", [high, high, 1, d[b]], [q[b], qb[b]]))
        devices.append(("XOR", [q[1], q[0]], [d[1]]))
        devices.append(("AND2", [q[1], q[0]], [and01]))
        devices.append(("XOR", [q[2], and01], [d[2]]))
        devices.append(("AND3", [q[2], q[1], q[0]], [and012]))
        devices.append(("XOR", [q[3], and012], [d[3]]))
    return devices, nodes[0]


def name(n):
    return n if isinstance(n, str) else "N%d" % n


def quanterel_deck(devices):
    lines = ["digital benchmark",
             ".OPTIONS DIGINITSTATE=0",
             "UCLK STIM(1,1) $G_DPWR $G_DGND N1 IO",
             "+ 0NS 0 REPEAT FOREVER +100NS 1 +100NS 0 ENDREPEAT"]
    for k, (kind, ins, outs) in enumerate(devices):
        pins = " ".join(name(n) for n in ins + outs)
        if kind == "INV":
            lines.append("U%d INV $G_DPWR $G_DGND %s D1 IO" % (k, pins))
        elif kind == "XOR":
            lines.append("U%d XOR $G_DPWR $G_DGND %s D1 IO" % (k, pins))
        elif kind == "AND2":
            lines.append("U%d AND(2) $G_DPWR $G_DGND %s D1 IO" % (k, pins))
        elif kind == "AND3":
            lines.append("U%d AND(3) $G_DPWR $G_DGND %s D1 IO" % (k, pins))
        elif kind == "DFF":
            lines.append("U%d DFF(1) $G_DPWR $G_DGND %s FF IO" % (k, pins))
    lines += [".MODEL D1 UGATE (TPLHTY=1NS TPHLTY=1NS)",
              ".MODEL FF UEFF (TPCLKQLHTY=5NS TPCLKQHLTY=5NS)",
              ".MODEL IO UIO (DRVH=2 DRVL=2)",
              ".TRAN 200NS %s" % STOP,
              # A run needs something to show: the clock and the last node, every 200 ns.
              ".PRINT TRAN D(N1) D(%s)" % name(devices[-1][2][0]), ".END", ""]
    return "\n".join(lines)


def xspice_deck(devices):
    lines = ["* digital benchmark",
             "V1 a 0 PULSE(0 1 0 1p 1p 100n 200n)",
             "A0 [a] [n1] adc1",
             ".model adc1 adc_bridge(in_low=0.4 in_high=0.6)",
             ".model inv d_inverter(rise_delay=1n fall_delay=1n)",
             ".model and2 d_and(rise_delay=1n fall_delay=1n)",
             ".model xor2 d_xor(rise_delay=1n fall_delay=1n)",
             ".model dff1 d_dff(clk_delay=5n set_delay=5n reset_delay=5n)"]
    n = lambda x: "n%d" % x
    for k, (kind, ins, outs) in enumerate(devices):
        a = "A%d " % (k + 1)
        if kind == "INV":
            lines.append(a + "%s %s inv" % (n(ins[0]), n(outs[0])))
        elif kind == "DFF":
            lines.append(a + "%s %s null null %s %s dff1" % (n(ins[3]), n(ins[2]), n(outs[0]), n(outs[1])))
        elif kind == "XOR":
            lines.append(a + "[%s %s] %s xor2" % (n(ins[0]), n(ins[1]), n(outs[0])))
        else:
            lines.append(a + "[%s] %s and2" % (" ".join(n(i) for i in ins), n(outs[0])))
    lines += [".tran 1n 10u", ".control", "run", ".endc", ".end", ""]
    return "\n".join(lines)


CIRCUITS = (("chain", lambda: chain_devices(10000)), ("counters", lambda: counter_devices(1111)))


def write_decks(folder):
    """Writes each circuit's text circuit, batch file and XSPICE deck; returns (label, count,
    batch file, deck) per circuit."""
    written = []
    for label, make in CIRCUITS:
        devices, _nodes = make()
        ckt = os.path.join(folder, label + ".ckt")
        with open(ckt, "w") as f:
            f.write(quanterel_deck(devices))
        bat = os.path.join(folder, label + ".bat")
        with open(bat, "w") as f:
            f.write("%s /T\n" % ckt)
        cir = os.path.join(folder, label + ".cir")
        with open(cir, "w") as f:
            f.write(xspice_deck(devices))
        written.append((label, len(devices), bat, cir))
    return written


def timed(command, env):
    """Wall seconds and the peak resident memory (KiB) of one run of the command."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    start = time.perf_counter()
    subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    wall = time.perf_counter() - start
    # ru_maxrss of the children is the largest so far: a smaller run shows the earlier peak.
    return wall, max(before, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--decks":
        os.makedirs(sys.argv[2], exist_ok=True)
        for label, count, bat, cir in write_decks(sys.argv[2]):
            print("%s (%d devices): %s  |  ngspice -b %s" % (label, count, bat, cir))
        return
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    folder = tempfile.mkdtemp(prefix="qntr-digital-bench-")
    # The batch runs headless, with settings and data folders of its own.
    env = dict(os.environ, QUANTEREL_CONFIG_DIR=os.path.join(folder, "config"),
               QUANTEREL_DATA_DIR=os.path.join(folder, "data"))
    env.pop("DISPLAY", None)
    env.pop("QT_QPA_PLATFORM", None)
    for label, count, bat, cir in write_decks(folder):
        ours, theirs = [], []
        for _ in range(runs):
            ours.append(timed([program, "@" + bat], env)[0])
            theirs.append(timed(["ngspice", "-b", cir], env)[0])
        ratios = [a / b for a, b in zip(ours, theirs)]
        print("== %s (%d devices): program %.3f s, ngspice %.3f s, ratio %.3f (median of %d)"
              % (label, count, statistics.median(ours), statistics.median(theirs), statistics.median(ratios), runs),
              flush=True)


if __name__ == "__main__":
    main()
