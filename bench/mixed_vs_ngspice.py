#!/usr/bin/env python3
"""The mixed analog/digital examples against ngspice's XSPICE bridges: values and run times.

examples/mixed_relaxation_oscillator.ckt and examples/mixed_counter_dac.ckt run in the program's
batch; the same circuits written for ngspice (adc_bridge for the A/D interfaces, dac_bridge for
the D/A ones, d_dff, d_xor, d_and for the logic) run with `ngspice -b`. The script prints the
threshold crossings and DAC levels each gives, then the median wall time of each and the median
of the pairwise time ratios (the program's over ngspice's), the runs alternating A B A B ...

    python3 bench/mixed_vs_ngspice.py build-rel/quanterel [runs]

XSPICE's bridges do not cut the time step at a threshold: the change waits for the next time
point, so its deck also runs with a 0.1 ns maximum step (the "fine" rows) to show where the
crossings converge.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "examples")

OSCILLATOR_DECK = """* 555-style relaxation oscillator with XSPICE bridges
RT qa ct 1001
CT ct 0 1n
A1 [ct] [abovehi] cmphi
.model cmphi adc_bridge(in_low=3.33333 in_high=3.33333 rise_delay=1p fall_delay=1p)
A2 [ct] [abovelo] cmplo
.model cmplo adc_bridge(in_low=1.66667 in_high=1.66667 rise_delay=1p fall_delay=1p)
A3 abovelo set inv1
.model inv1 d_inverter(rise_delay=1p fall_delay=1p)
Vzero zero 0 0
A4 [zero] [lo] cmplo
A5 lo lo set abovehi q qb dff1
.model dff1 d_dff(clk_delay=1n set_delay=10n reset_delay=10n ic=0)
A6 [q] [qa] dac1
.model dac1 dac_bridge(out_low=0 out_high=5 out_undef=2.5 t_rise=1n t_fall=1n)
.tran 1n 5u 0 MAXSTEP uic
.meas tran third_up when v(ct)=1.66667 rise=1
.meas tran two_thirds_up when v(ct)=3.33333 rise=1
.meas tran third_down when v(ct)=1.66667 fall=1
.meas tran two_thirds_up3 when v(ct)=3.33333 rise=3
.control
run
.endc
.end
"""

COUNTER_DECK = """* Comparator, counter, DAC and RC filter with XSPICE bridges
VIN in 0 SIN(2.5 2.5 1MEG)
A0 [in] [clk] cmp
.model cmp adc_bridge(in_low=1.2 in_high=1.6 rise_delay=1p fall_delay=1p)
A1 d0 clk null null q0 qb0 ff
A2 d1 clk null null q1 qb1 ff
A3 d2 clk null null q2 qb2 ff
A4 d3 clk null null q3 qb3 ff
.model ff d_dff(clk_delay=3n set_delay=3n reset_delay=3n ic=0)
A5 qb0 d0 buf0
.model buf0 d_buffer(rise_delay=1p fall_delay=1p)
A6 [q1 q0] d1 xor2
A7 [q1 q0] a01 and2
A8 [q2 a01] d2 xor2
A9 [q2 q1 q0] a012 and2
A10 [q3 a012] d3 xor2
.model xor2 d_xor(rise_delay=1p fall_delay=1p)
.model and2 d_and(rise_delay=1p fall_delay=1p)
A11 [q0 q1 q2 q3] [v0 v1 v2 v3] dac
.model dac dac_bridge(out_low=0 out_high=5 t_rise=1n t_fall=1n)
RS0 v0 b0 50
RS1 v1 b1 50
RS2 v2 b2 50
RS3 v3 b3 50
RB0 b0 sum 80k
RB1 b1 sum 40k
RB2 b2 sum 20k
RB3 b3 sum 10k
EBUF dac 0 sum 0 1
RF dac out 1k
CF out 0 100p
.tran 1n 18u 0 MAXSTEP
.meas tran clock_up when v(in)=1.6 rise=1
.meas tran dac_1 find v(sum) at=1.936u
.meas tran dac_5 find v(sum) at=5.936u
.meas tran dac_15 find v(sum) at=15.936u
.meas tran filter_15 find v(out) at=15.936u
.control
run
.endc
.end
"""

# Per circuit: the example, the deck, and the (label, column, state) of the program's digital
# changes to report; the DAC levels are read at fixed rows.
CIRCUITS = (
    ("oscillator", "mixed_relaxation_oscillator.ckt", OSCILLATOR_DECK),
    ("counter", "mixed_counter_dac.ckt", COUNTER_DECK),
)


def read_table(tno):
    """The printed rows of a numeric output file: (time in us, [cells])."""
    rows, in_table, skip = [], False, 0
    with open(tno, encoding="latin-1") as f:
        for line in f:
            cells = line.split()
            if not in_table:
                in_table = len(cells) > 1 and cells[0] == "T"
                skip = 1
                continue
            if skip:
                skip -= 1
                continue
            if not cells:
                break
            rows.append((float(cells[0]), cells[1:]))
    return rows


def changes(rows, column):
    out = []
    for (t0, a), (t1, b) in zip(rows, rows[1:]):
        if a[column][0] != b[column][0]:
            out.append((t1, b[column][0]))
    return out


def program_values(label, tno):
    rows = read_table(tno)
    if label == "oscillator":
        preb, clrb = changes(rows, 1), changes(rows, 2)
        return {"third_up": preb[0][0] * 1e-6, "two_thirds_up": clrb[0][0] * 1e-6,
                "third_down": preb[1][0] * 1e-6, "two_thirds_up3": clrb[4][0] * 1e-6}
    at = {round(t * 1000): cells for t, cells in rows}
    return {"clock_up": changes(rows, 3)[1][0] * 1e-6,
            "dac_1": float(at[1936][1]), "dac_5": float(at[5936][1]),
            "dac_15": float(at[15936][1]), "filter_15": float(at[15936][2])}


def ngspice_values(output):
    values = {}
    for line in output.splitlines():
        m = re.match(r"^(\w+)\s*=\s*([-+0-9.eE]+)", line.strip())
        if m:
            values[m.group(1)] = float(m.group(2))
    return values


def timed(command, cwd):
    start = time.perf_counter()
    done = subprocess.run(command, cwd=cwd, capture_output=True, text=True, check=False)
    return time.perf_counter() - start, done.stdout


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    program = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    env_home = tempfile.mkdtemp(prefix="mixed-bench-home-")
    os.environ["HOME"] = env_home
    os.environ.setdefault("QUANTEREL_CONFIG_DIR", os.path.join(env_home, "config"))
    os.environ.setdefault("QUANTEREL_DATA_DIR", os.path.join(env_home, "data"))
    folder = tempfile.mkdtemp(prefix="mixed-bench-")
    for label, example, deck in CIRCUITS:
        ckt = os.path.join(folder, example)
        shutil.copy(os.path.join(EXAMPLES, example), ckt)
        bat = os.path.join(folder, label + ".bat")
        with open(bat, "w") as f:
            f.write("%s /T\n" % ckt)
        cir = os.path.join(folder, label + ".cir")
        with open(cir, "w") as f:
            f.write(deck.replace("MAXSTEP", "10n"))
        fine = os.path.join(folder, label + "_fine.cir")
        with open(fine, "w") as f:
            f.write(deck.replace("MAXSTEP", "0.1n"))
        ours, theirs = [], []
        ng_out = ""
        for _ in range(runs):
            t, _ = timed([program, "@" + bat], folder)
            ours.append(t)
            t, ng_out = timed(["ngspice", "-b", cir], folder)
            theirs.append(t)
        _, fine_out = timed(["ngspice", "-b", fine], folder)
        mine = program_values(label, os.path.join(folder, os.path.splitext(example)[0] + ".TNO"))
        ng, ng_fine = ngspice_values(ng_out), ngspice_values(fine_out)
        print("%s:" % label)
        print("  %-16s %14s %14s %14s" % ("value", "program", "ngspice 10n", "ngspice 0.1n"))
        for key, value in mine.items():
            print("  %-16s %14.6g %14.6g %14.6g" % (key, value, ng.get(key, float("nan")), ng_fine.get(key, float("nan"))))
        ratios = [a / b for a, b in zip(ours, theirs)]
        print("  wall time: program %.3f s, ngspice %.3f s, ratio %.2f (median of %d pairs)"
              % (statistics.median(ours), statistics.median(theirs), statistics.median(ratios), runs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
