#!/usr/bin/env python3
"""Writes tests/models/data/bsim2_ngspice.txt: ngspice's drain currents of the BSIM2 model cards
of tests/models/data/bsim2_cards.lib that tests/models/bsim12_ngspice_test.cpp checks the program
against (the line format is mos_sweeps.py's).

ngspice names the length and width terms of ETA0 LETA0 and WETA0, and takes its BSIM2 thermal
voltage at its card's TEMP plus 273 K: the cards get TEMP=27.15, the program's 300.15 K at 27
degrees (tests/corpus/DELIBERATE.md).
"""
import re

import mos_sweeps

# card: (channel, W, L)
DEVICES = {'b2n': ('n', 10e-6, 2e-6), 'b2p': ('p', 20e-6, 3e-6)}


def ngspice_cards(text):
    """The cards in ngspice's names, each with its thermal voltage's temperature."""
    text = re.sub(r'\b([lw])eta=', lambda m: m.group(1) + 'eta0=', text)
    return re.sub(r'(level=5)', r'\1 temp=27.15', text)


if __name__ == '__main__':
    # The drain from 0 to 5 V at gates of 1 to 5 V; the gate from 0 to 5 V at drains of 0.1 and
    # 5 V; both without and with 2 V of back bias.
    points = mos_sweeps.characteristics(ngspice_cards(mos_sweeps.read_cards('bsim2_cards.lib')), DEVICES, 5.0,
                                        [1.0, 2.0, 3.0, 4.0, 5.0], 0.1, [0.1, 5.0], 0.05, [0.0, -2.0])
    mos_sweeps.write_points('bsim2_ngspice.txt', points)
