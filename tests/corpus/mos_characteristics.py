#!/usr/bin/env python3
"""Writes tests/models/data/mosfet_level23_ngspice.txt: ngspice's drain currents of the level-2 and
level-3 model cards that tests/models/mosfet_level23_ngspice_test.cpp checks the program against.

Each line: card, gate, drain and bulk voltage in the channel's own sense (a PMOS's signs turned)
and the drain current in that sense. ngspice runs with `.options badmos3`: the published SPICE3
level-3 channel-length modulation, which the program follows (ngspice's default corrects it).
The series resistances are switched off (nrd=0 nrs=0) and GMIN is negligible, so the currents are
the channel's alone.
"""
import os

import mos_sweeps

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'models', 'data', 'mosfet_level23_ngspice.txt')
# name: (channel, W, L, the card as published with its model name written q)
CARDS = {
 'mcnc_m125cn_nenh': ('n', 10e-6, 2e-6, """.model q nmos Level=2 Ld=0.0u Tox=225.000e-10 Nsub=1.066e+16 Vto=0.622490 Kp=6.326640E-05 Gamma=.639243 Phi=.31 Uo=1215.74 Uexp=4.612355e-2 Ucrit=174667 Delta=0.0 Vmax=177269 Xj=.9u Lambda=0.0 Nfs=4.55168e+12 Neff=4.68830 Nss=3.000000E+10 Tpg=1.00000 Rsh=60 Cgso=2.89e-10 Cgdo=2.89e-10 Cj=3.27e-04 Mj=1.067 Cjsw=1.74e-10 Mjsw=.195"""),
 'mcnc_m125cn_penh': ('p', 10e-6, 2e-6, """.model q pmos Level=2 Ld=.03000000u Tox=225.000e-10 Nsub=6.575441e+16 Vto=-0.63025 Kp=2.635440E-05 Gamma=0.618101 Phi=.541111 Uo=361.941 Uexp=8.886957e-02 Ucrit=637449 Delta=0.0 Vmax=63253.3 Xj=0.112799u Lambda=0. Nfs=1.668437e+11 Neff=0.64354 Nss=3.000000E+10 Tpg=-1.00000 Rsh=150 Cgso=3.35e-10 Cgdo=3.35e-10 Cj=4.75e-04 Mj=.341 Cjsw=2.23e-10 Mjsw=.307"""),
 'ngspice_mosamp_m': ('n', 88.9e-6, 25.4e-6, """.model q nmos nsub=2.2e15 uo=575 ucrit=49k uexp=0.1 tox=0.11u xj=2.95u level=2 cgso=1.5n cgdo=1.5n cbd=4.5f cbs=4.5f ld=2.4485u nss=3.2e10 kp=2e-5 phi=0.6"""),
 'cmosedu_nmos4': ('n', 10e-6, 2e-6, """.MODEL q NMOS LEVEL=3 TOX=200E-10 NSUB=1E17 GAMMA=0.5 PHI=0.7 VTO=0.8 DELTA=3.0 UO=650 ETA=3.0E-6 THETA=0.1 KP=120E-6 VMAX=1E5 KAPPA=0.3 RSH=0 NFS=1E12 TPG=1 XJ=500E-9 LD=100E-9 CGDO=200E-12 CGSO=200E-12 CGBO=1E-10 CJ=400E-6 PB=1 MJ=0.5 CJSW=300E-12 MJSW=0.5"""),
 'cmosedu_pmos4': ('p', 10e-6, 2e-6, """.MODEL q PMOS LEVEL=3 TOX=200E-10 NSUB=1E17 GAMMA=0.6 PHI=0.7 VTO=-0.9 DELTA=0.1 UO=250 ETA=0 THETA=0.1 KP=40E-6 VMAX=5E4 KAPPA=1 RSH=0 NFS=1E12 TPG=-1 XJ=500E-9 LD=100E-9 CGDO=200E-12 CGSO=200E-12 CGBO=1E-10 CJ=400E-6 PB=1 MJ=0.5 CJSW=300E-12 MJSW=0.5"""),
 'sandia_nmod': ('n', 9e-6, 2e-6, """.model q nmos( vto = 1.20269e+0 uo = 7.01737e+2 nsub = 1.11136e+17 nfs = 1.81211e+12 kappa = 2.00000e-2 phi = 8.10335e-1 theta = 6.05549e-2 gamma = 1.74402e+0 vmax = 1.87637e+5 eta = 3.99308e-1 tox = 3.15000e-8 xj = 3.00000e-7 tpg = 1.00000e+0 js = 1.00000e-7 cj = 9.77838e-4 pb = 9.71479e-1 rsh = 4.07910e+1 level = 3)"""),
}


def run(card, sweep, fixed):
    """The rows (swept voltage, i(vd)) of one ngspice sweep of the card's transistor."""
    t, w, l, model = CARDS[card]
    rows = mos_sweeps.run(model, 'q', t, w, l, sweep, fixed, instance='nrd=0 nrs=0', options='badmos3')
    return rows, 1 if t == 'n' else -1


def main():
    points = []
    for card, (t, _, _, _) in CARDS.items():
        s = 1 if t == 'n' else -1
        # Output characteristics: the drain from 0 to 6 V in 0.5 V steps at gates of 1 to 5 V.
        for vg in [1, 2, 3, 4, 5]:
            rows, s = run(card, f"dc vd 0 {6 * s} {0.5 * s}", {'vg': vg})
            points += [(card, vg, abs(x), 0.0, -s * i) for x, i in rows]
        # Transfer characteristics: the gate from 0 to 5 V in 0.25 V steps at drains of 0.1 and
        # 5 V, without and with 2 V of back bias.
        for vd in [0.1, 5.0]:
            for vb in [0.0, -2.0]:
                rows, s = run(card, f"dc vg 0 {5 * s} {0.25 * s}", {'vd': vd, 'vb': vb})
                points += [(card, abs(x), vd, vb, -s * i) for x, i in rows]
    with open(OUT, 'w') as f:
        for card, vg, vd, vb, i in points:
            f.write(f"{card} {vg:g} {vd:g} {vb:g} {i:.9e}\n")
    print(len(points), 'points written to', os.path.normpath(OUT))


if __name__ == '__main__':
    main()
