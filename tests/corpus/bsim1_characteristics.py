#!/usr/bin/env python3
"""Writes tests/models/data/bsim1_ngspice.txt: ngspice's drain currents of the BSIM1 model cards
of tests/models/data/bsim1_cards.lib that tests/models/bsim1_ngspice_test.cpp checks the program
against.

Each line: card, gate, drain and bulk voltage in the channel's own sense (a PMOS's signs turned)
and the drain current in that sense. The devices have no drain or source areas and GMIN is
negligible: the currents are the channel's and the reverse-biased drain junction's leakage, which
the test takes off.
"""
import os
import re
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CARDS = os.path.join(HERE, '..', 'models', 'data', 'bsim1_cards.lib')
OUT = os.path.join(HERE, '..', 'models', 'data', 'bsim1_ngspice.txt')
WORK = tempfile.mkdtemp(prefix='qntr_bsim1_')
# card: (channel, W, L)
DEVICES = {'b1n': ('n', 10e-6, 2e-6), 'b1p': ('p', 20e-6, 3e-6)}


def ngspice_cards():
    """The cards in ngspice's names: the length and width terms of VFB, PHI, K1, K2 lead with L/W."""
    text = open(CARDS).read()
    return re.sub(r'\b(vfb|phi|k1|k2)([lw])=', lambda m: m.group(2) + m.group(1) + '=', text)


def run(card, sweep, fixed):
    t, w, l = DEVICES[card]
    s = 1 if t == 'n' else -1
    out = os.path.join(WORK, 'out.txt')
    lib = os.path.join(WORK, 'cards.lib')
    with open(lib, 'w') as f:
        f.write(ngspice_cards())
    deck = f"""* {card}
.include {lib}
vd d 0 dc {s * fixed.get('vd', 0)}
vg g 0 dc {s * fixed.get('vg', 0)}
vb b 0 dc {s * fixed.get('vb', 0)}
m1 d g 0 b {card} w={w} l={l}
.options gmin=1e-18 reltol=1e-9 abstol=1e-18 vntol=1e-12
.control
{sweep}
wrdata {out} i(vd)
.endc
.end
"""
    path = os.path.join(WORK, 'deck.cir')
    with open(path, 'w') as f:
        f.write(deck)
    if os.path.exists(out):
        os.remove(out)
    subprocess.run(['ngspice', '-b', path], capture_output=True, check=False, cwd=WORK)
    rows = []
    with open(out) as f:
        for line in f:
            p = line.split()
            if len(p) >= 2:
                rows.append((float(p[0]), float(p[1])))
    return rows, s


def main():
    points = []
    for card in DEVICES:
        s = 1 if DEVICES[card][0] == 'n' else -1
        # Output characteristics: the drain from 0 to 5 V at gates of 1 to 5 V, without and with
        # back bias.
        for vb in [0.0, -2.0]:
            for vg in [1.0, 2.0, 3.0, 4.0, 5.0]:
                rows, s = run(card, f"dc vd 0 {5 * s} {0.1 * s}", {'vg': vg, 'vb': vb})
                points += [(card, vg, abs(x), vb, -s * i) for x, i in rows]
        # Transfer characteristics: the gate from 0 to 5 V at low and high drain voltages,
        # without and with back bias.
        for vd in [0.1, 5.0]:
            for vb in [0.0, -2.0]:
                rows, s = run(card, f"dc vg 0 {5 * s} {0.05 * s}", {'vd': vd, 'vb': vb})
                points += [(card, abs(x), vd, vb, -s * i) for x, i in rows]
    with open(OUT, 'w') as f:
        for card, vg, vd, vb, i in points:
            f.write(f"{card} {vg:.6g} {vd:.6g} {vb:g} {i:.10e}\n")
    print(len(points), 'points written to', os.path.normpath(OUT))


if __name__ == '__main__':
    main()
