#!/usr/bin/env python3
"""Writes tests/models/data/bsim1_ngspice.txt: ngspice's drain currents of the BSIM1 model cards
of tests/models/data/bsim1_cards.lib that tests/models/bsim12_ngspice_test.cpp checks the program
against (the line format is mos_sweeps.py's).
"""
import mos_sweeps

# card: (channel, W, L)
DEVICES = {'b1n': ('n', 10e-6, 2e-6), 'b1p': ('p', 20e-6, 3e-6)}

if __name__ == '__main__':
    # The drain from 0 to 5 V at gates of 1 to 5 V; the gate from 0 to 5 V at drains of 0.1 and
    # 5 V; both without and with 2 V of back bias.
    points = mos_sweeps.characteristics(mos_sweeps.read_cards('bsim1_cards.lib'), DEVICES, 5.0,
                                        [1.0, 2.0, 3.0, 4.0, 5.0], 0.1, [0.1, 5.0], 0.05, [0.0, -2.0])
    mos_sweeps.write_points('bsim1_ngspice.txt', points)
