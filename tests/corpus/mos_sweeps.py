"""ngspice's drain currents of MOSFET model cards over DC sweeps, for the scripts that write the
reference data of tests/models (mos_characteristics.py, bsim1_characteristics.py,
bsim2_characteristics.py, bsim3_characteristics.py).

Each point: card, gate, drain and bulk voltage in the channel's own sense (a PMOS's signs
turned) and the drain current in that sense. The devices have no drain or source areas and GMIN
is negligible: the currents are the channel's and the reverse-biased drain junction's leakage.
"""
import os
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, '..', 'models', 'data')
WORK = tempfile.mkdtemp(prefix='qntr_mos_')


def read_cards(name):
    """The text of a card file of tests/models/data."""
    with open(os.path.join(DATA, name)) as f:
        return f.read()


def run(cards, card, channel, w, l, sweep, fixed, instance='', options=''):
    """The rows (swept voltage, i(vd)) of one ngspice sweep of the card's transistor; `instance`
    and `options` are added to the transistor's line and to the options."""
    s = 1 if channel == 'n' else -1
    out = os.path.join(WORK, 'out.txt')
    lib = os.path.join(WORK, 'cards.lib')
    with open(lib, 'w') as f:
        f.write(cards)
    deck = f"""* {card}
.include {lib}
vd d 0 dc {s * fixed.get('vd', 0)}
vg g 0 dc {s * fixed.get('vg', 0)}
vb b 0 dc {s * fixed.get('vb', 0)}
m1 d g 0 b {card} w={w} l={l}{' ' + instance if instance else ''}
.options gmin=1e-18 reltol=1e-9 abstol=1e-18 vntol=1e-12{' ' + options if options else ''}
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
    return rows


def characteristics(cards, devices, vmax, gates, vd_step, drains, vg_step, bulks):
    """Output characteristics (the drain from 0 to vmax at each gate voltage) and transfer
    characteristics (the gate from 0 to vmax at each drain voltage), each at every bulk voltage.
    devices: card -> (channel, W, L)."""
    points = []
    for card, (channel, w, l) in devices.items():
        s = 1 if channel == 'n' else -1
        for vb in bulks:
            for vg in gates:
                rows = run(cards, card, channel, w, l, f"dc vd 0 {vmax * s} {vd_step * s}", {'vg': vg, 'vb': vb})
                points += [(card, vg, abs(x), vb, -s * i) for x, i in rows]
        for vd in drains:
            for vb in bulks:
                rows = run(cards, card, channel, w, l, f"dc vg 0 {vmax * s} {vg_step * s}", {'vd': vd, 'vb': vb})
                points += [(card, abs(x), vd, vb, -s * i) for x, i in rows]
    return points


def write_points(name, points):
    """Writes the points to a file of tests/models/data, one a line."""
    path = os.path.join(DATA, name)
    with open(path, 'w') as f:
        for card, vg, vd, vb, i in points:
            f.write(f"{card} {vg:.6g} {vd:.6g} {vb:g} {i:.10e}\n")
    print(len(points), 'points written to', os.path.normpath(path))
