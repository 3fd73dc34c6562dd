#!/usr/bin/env python3
"""Writes tests/models/data/bsim3_ngspice.txt: ngspice's drain currents of the BSIM3 model cards
of tests/models/data/bsim3_cards.lib that tests/models/bsim3_ngspice_test.cpp checks the program
against (the line format is mos_sweeps.py's).
"""
import mos_sweeps

# card: (channel, W, L)
DEVICES = {'b3n': ('n', 10e-6, 0.5e-6), 'b3p': ('p', 20e-6, 0.6e-6)}

if __name__ == '__main__':
    # The drain from 0 to 3.3 V at gates of 0.5 to 3.3 V; the gate from 0 to 3.3 V at drains of
    # 0.05 and 3.3 V; both without and with 1.5 V of back bias.
    points = mos_sweeps.characteristics(mos_sweeps.read_cards('bsim3_cards.lib'), DEVICES, 3.3,
                                        [0.5, 1.0, 1.5, 2.0, 2.5, 3.3], 0.15, [0.05, 3.3], 0.05, [0.0, -1.5])
    mos_sweeps.write_points('bsim3_ngspice.txt', points)
