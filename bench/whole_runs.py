#!/usr/bin/env python3
"""Times whole runs of the program's batch beside `ngspice -b` on the same decks, start-up
included: each deck as its own process, the two programs in turn (A B A B ...), so that a drift
of the machine's speed reaches both alike. Prints per deck the median wall-clock seconds of
each and the median of the pairwise ratios (program / ngspice), and the same for the CPU seconds
(user and system), which a busy machine disturbs less than the wall clock, with the ratio of
the summed CPU seconds.

    python3 bench/whole_runs.py [--program build-rel/quanterel] [--runs 5] [deck-name ...]

The decks are the example circuits and the benchmarks' generated circuits (RC and AC ladders,
inverter chains, a thousand function sources), written into a private temporary folder; the batch runs headless there (no
display is passed on).

A ring oscillator started from zero volts by a current kick is chaotic in its start-up: a change of
the kick in the eighth digit, or a different rounding of the same sums, moves either program between
runs of about 330 and about 490 rejected steps (6,100 and 7,600 Newton iterations at 401 stages).
One deck would time whichever branch each program happens to take, so each paired run of a ring
gives both programs the same deck with its kick scaled by 1 + k x 1e-7, k cycling over -2 .. 2; the
last column, the ratio of the summed CPU seconds, weighs the branches as they came (a median of
ratios from two branches jumps between them). Build the program optimised and without sanitizers first:

    cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQNTR_TESTS=OFF
    cmake --build build-rel -t quanterel quanterel_data

The window_* rows time a run started from the plot window (the real main window with its status
bar, offscreen unless QT_QPA_PLATFORM names another platform) beside the same circuit run as the
batch runs it, in one process: bench/plot_window_run_ui_bench, built in the same folder
(`-t plot_window_run_ui_bench`), runs each case and reports the median seconds of both and the
median ratio window / batch (of the wall clock and of the CPU seconds), which should stay
near 1. With --x-display the window rows run a second time on a real X server: a virtual one
(Xvfb, with openbox as its window manager when it is installed) that the script starts and ends.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

MODELS = (".MODEL NM NMOS (LEVEL=1 VTO=0.8 KP=100U GAMMA=0.4 PHI=0.65 LAMBDA=0.02 TOX=20N)\n"
          ".MODEL PM PMOS (LEVEL=1 VTO=-0.8 KP=40U GAMMA=0.5 PHI=0.65 LAMBDA=0.03 TOX=20N)\n")


def example(name):
    with open(os.path.join(ROOT, 'examples', name)) as f:
        return f.read()


def rc_ladder(sections):
    text = f"RC ladder of {sections} sections\nV1 N0 0 PULSE(0 1 0 1N 1N 1 2)\n"
    for k in range(1, sections + 1):
        text += f"R{k} N{k - 1} N{k} 1K\nC{k} N{k} 0 1P\n"
    return text + f".TRAN 20N 20U\n.PRINT TRAN V(N{sections})\n.END\n"


def ac_ladder(sections):
    text = f"RC ladder of {sections} sections\nV1 N0 0 DC 0 AC 1\n"
    for k in range(1, sections + 1):
        text += f"R{k} N{k - 1} N{k} 1K\nC{k} N{k} 0 1P\n"
    return text + f".AC DEC 20 1 1G\n.PRINT AC VDB(N{sections})\n.END\n"


def inverter_chain(stages):
    text = f"CMOS inverter chain of {stages} stages\nVDD VDD 0 DC 5\nVIN N0 0 DC 0\n"
    for k in range(1, stages + 1):
        text += f"MP{k} N{k} N{k - 1} VDD VDD PM L=1U W=5U\nMN{k} N{k} N{k - 1} 0 0 NM L=1U W=2U\n"
    return text + MODELS + f".DC VIN 0 5 0.005\n.PRINT DC V(N{stages})\n.END\n"


def function_sources(count):
    text = f"{count} function sources\nV1 1 0 SIN(0 1 1K)\nR1 1 0 1K\n"
    for k in range(1, count + 1):
        text += f"B{k} N{k} 0 V = 0.5*V(1)*V(1)+{k}M*V(1)\nR{k + 1} N{k} 0 1K\n"
    return text + f".TRAN 10U 2M 0 10U\n.PRINT TRAN V(N{count})\n.END\n"


def kicked(text, run):
    """The ring deck with its kick scaled by 1 + k x 1e-7, k = -2 .. 2 by run (the warm-up: 0)."""
    k = (run % 5) - 2 if run >= 0 else 0
    return text.replace('PULSE(0 100U', f"PULSE(0 {100 * (1 + k * 1e-7):.9g}U")


RINGS = ('ring_101', 'ring_401', 'ring_1001')

RESISTOR = "One resistor\nV1 1 0 DC 1\nR1 1 0 1K\n.TRAN 1N 10N\n.PRINT TRAN V(1)\n.END\n"

# name: (deck text, batch switch)
DECKS = {
    'resistor': (lambda: RESISTOR, '/T'),
    'rc_filter': (lambda: example('rc_filter.ckt'), '/T'),
    'diode_bridge': (lambda: example('diode_bridge.ckt'), '/T'),
    'bjt_amplifier': (lambda: example('bjt_amplifier.ckt'), '/T'),
    'rlc_coupled': (lambda: example('rlc_coupled.ckt'), '/T'),
    'rc_ladder_1k': (lambda: rc_ladder(1000), '/T'),
    'rc_ladder_10k': (lambda: rc_ladder(10000), '/T'),
    'ring_101': (lambda: example('cmos_ring_oscillator_101.ckt'), '/T'),
    'ring_401': (lambda: example('cmos_ring_oscillator_401.ckt'), '/T'),
    'ring_1001': (lambda: example('cmos_ring_oscillator_1001.ckt'), '/T'),
    'ac_ladder_1k': (lambda: ac_ladder(1000), '/A'),
    'ac_ladder_10k': (lambda: ac_ladder(10000), '/A'),
    'dc_inverter': (lambda: example('cmos_inverter_dc.ckt').replace('.DC VIN 0 5 0.05', '.DC VIN 0 5 0.005'), '/D'),
    'dc_chain_50': (lambda: inverter_chain(50), '/D'),
    'function_1k': (lambda: function_sources(1000), '/T'),
}


# ---- Large circuits' peak memory, and mixed circuits by their number of A/D interfaces ----------
# The peak decks print the peak resident memory of each program (the largest of the paired runs'
# medians) beside the times. The 300 x 300 mesh takes ngspice many minutes (its ordering fills the
# mesh in), and the inverter chain of 100,000 stages (a DC sweep of 1,001 points, as the chains of
# 1,000 and 10,000 stages beside it, whose times show how the cost grows) about four, so they get
# one paired run after no warm-up unless --runs asks for more explicitly.
# The mixed decks drive one A/D interface from a sine and hold the others on a DC node, so that
# only one switches: the program's time should stay flat from 10 to 300 interfaces. ngspice gets
# the same circuit with XSPICE bridges (adc_bridge into d_buffer).


def resistor_mesh(side):
    node = lambda row, column: f"N{row}_{column}"
    lines = [f"Resistor mesh of {side} x {side} nodes", f"V1 {node(0, 0)} 0 PULSE(0 1 0 1N 1N 1 2)"]
    count = 0
    for row in range(side):
        for column in range(side):
            if column + 1 < side:
                count += 1
                lines.append(f"R{count} {node(row, column)} {node(row, column + 1)} 1K")
            if row + 1 < side:
                count += 1
                lines.append(f"R{count} {node(row, column)} {node(row + 1, column)} 1K")
    lines.append(f"R{count + 1} {node(side - 1, side - 1)} 0 1K")
    lines += [".TRAN 1N 10N", f".PRINT TRAN V({node(side - 1, side - 1)})", ".END"]
    return "\n".join(lines) + "\n"


def mixed_interfaces(count):
    lines = [f"Mixed circuit with {count} A/D interfaces, one switching", ".OPTIONS DIGINITSTATE=0",
             "VIN IN 0 SIN(2.5 2.5 1MEG)", "RIN IN 0 1K", "UB0 BUF $G_DPWR $G_DGND IN Q0 NODELAY IO_STD",
             "VB B 0 DC 5", "RB B H 1K", "RH H 0 1MEG"]
    lines += [f"UB{k} BUF $G_DPWR $G_DGND H Q{k} NODELAY IO_STD" for k in range(1, count)]
    lines += [".MODEL NODELAY UGATE ()", ".MODEL IO_STD UIO (DRVH=96.4 DRVL=104)",
              ".TRAN 1NS 200US 0 10NS", ".PRINT TRAN V(IN) D(Q0)", ".END"]
    return "\n".join(lines) + "\n"


def mixed_interfaces_ngspice(count):
    lines = [f"Mixed circuit with {count} A/D interfaces, one switching", "VIN in 0 SIN(2.5 2.5 1MEG)",
             "RIN in 0 1k", "A0 [in] [d0] adc1", "AB0 d0 q0 buf1", "VB b 0 DC 5", "RB b h 1k", "RH h 0 1meg"]
    for k in range(1, count):
        lines += [f"A{k} [h] [d{k}] adc1", f"AB{k} d{k} q{k} buf1"]
    lines += [".model adc1 adc_bridge(in_low=1.2 in_high=1.6 rise_delay=1p fall_delay=1p)",
              ".model buf1 d_buffer(rise_delay=1p fall_delay=1p)", ".tran 1n 200u 0 10n", ".print tran v(in)", ".end"]
    return "\n".join(lines) + "\n"


PEAK_DECKS = {
    'ladder_100k': (lambda: rc_ladder(100000), '/T'),
    'mesh_300': (lambda: resistor_mesh(300), '/T'),
    'chain_1k': (lambda: inverter_chain(1000), '/D'),
    'chain_10k': (lambda: inverter_chain(10000), '/D'),
    'chain_100k': (lambda: inverter_chain(100000), '/D'),
}
# Decks that get one paired run after no warm-up unless --runs is given.
SINGLE_RUN_DECKS = ('mesh_300', 'chain_100k')
MIXED_DECKS = {f'mixed_{count}': (lambda count=count: mixed_interfaces(count), '/T') for count in (10, 100, 300)}
# name: the deck ngspice runs instead of the program's
# name: what makes ngspice's deck of the program's text (the decks not named run as they stand)
NGSPICE_DECKS = {f'mixed_{count}': (lambda text, count=count: mixed_interfaces_ngspice(count)) for count in (10, 100, 300)}
DECKS.update(PEAK_DECKS)
DECKS.update(MIXED_DECKS)
# ---- end of the peak memory and mixed decks ---------------------------------------------------
# ---- Lossy transmission line and BSIM3 ring ---------------------------------------------------
# The lossy line (tline_rlc.ckt, its pulse repeated every 20 ns) run to 20, 40, 80 and 160 ns at
# its 5 ps maximum step: about 4,000, 8,000, 16,000 and 32,000 time points, so that the ratios show
# how the cost grows with the points. ngspice gets the line as its O element with an LTRA model of
# the same values. The RC line (tline_rc.ckt) likewise at 4,000 to 32,000 points. And the 21-stage BSIM3 ring of bench/bsim3_bench.cpp's cards, 30 ns at 5 ps
# from zero volts (UIC): about 6,000 time points in both programs.

def lossy_line(stop_ns):
    text = example('tline_rlc.ckt').replace('PULSE(0 1 1N 0.2N 0.2N 4N 80N)', 'PULSE(0 1 1N 0.2N 0.2N 4N 20N)')
    text = text.replace('.TRAN 0.05N 40N 0 0.005N', f'.TRAN 0.05N {stop_ns}N 0 0.005N')
    return ''.join(line + '\n' for line in text.splitlines()
                   if not line.upper().startswith(('.AC', '.PRINT AC')))


def rc_line(stop_ns):
    """The RC line (tline_rc.ckt, its pulse every 60 ns) at its 10 ps maximum step: 40, 80, 160 and
    320 ns give about 4,000 to 32,000 time points."""
    text = example('tline_rc.ckt').replace('.TRAN 0.05N 20N 0 0.01N', f'.TRAN 0.05N {stop_ns}N 0 0.01N')
    return ''.join(line + '\n' for line in text.splitlines()
                   if not line.upper().startswith(('.AC', '.PRINT AC')))


def ngspice_lossy_line(text):
    """The deck in ngspice's words: the TRN model with LEN becomes an LTRA model, its T part O."""
    out = []
    for line in text.splitlines():
        upper = line.upper()
        if upper.startswith(('.MODEL RLCLINE TRN', '.MODEL RCLINE TRN')):
            name = line.split()[1]
            line = f'.model {name} ltra' + line[upper.index(' TRN') + len(' TRN'):]
        elif line.upper().startswith('T1 '):
            line = 'O1 ' + line[3:]
        out.append(line)
    return '\n'.join(out) + '\n'


def bsim3_ring(stages):
    with open(os.path.join(ROOT, 'tests', 'models', 'data', 'bsim3_cards.lib')) as f:
        cards = f.read()
    text = (f"BSIM3 ring oscillator of {stages} stages\nVDD vdd 0 DC 3.3\n"
            "IKICK 0 1 PULSE(0 200U 0 0.1N 0.1N 0.3N 1)\n")
    for k in range(1, stages + 1):
        out = k % stages + 1
        text += (f"MP{k} {out} {k} vdd vdd b3p W=4U L=0.6U AD=4P AS=4P PD=10U PS=10U\n"
                 f"MN{k} {out} {k} 0 0 b3n W=2U L=0.5U AD=2P AS=2P PD=6U PS=6U\n")
    return text + cards + ".TRAN 5P 30N 0 5P UIC\n.PRINT TRAN V(1)\n.END\n"


LINE_AND_BSIM3_DECKS = {
    'tline_rlc_4k': (lambda: lossy_line(20), '/T'),
    'tline_rlc_8k': (lambda: lossy_line(40), '/T'),
    'tline_rlc_16k': (lambda: lossy_line(80), '/T'),
    'tline_rlc_32k': (lambda: lossy_line(160), '/T'),
    'tline_rc_4k': (lambda: rc_line(40), '/T'),
    'tline_rc_8k': (lambda: rc_line(80), '/T'),
    'tline_rc_16k': (lambda: rc_line(160), '/T'),
    'tline_rc_32k': (lambda: rc_line(320), '/T'),
    'bsim3_ring_21': (lambda: bsim3_ring(21), '/T'),
}
DECKS.update(LINE_AND_BSIM3_DECKS)
NGSPICE_DECKS.update({name: ngspice_lossy_line for name in LINE_AND_BSIM3_DECKS if name.startswith('tline_')})
# ---- end of the lossy transmission line and BSIM3 ring --------------------------------------------


# name: the case of bench/plot_window_run_ui_bench (a run from the plot window beside the batch)
WINDOW_RUNS = {
    'window_tran_10k': 'tran_10k',
    'window_tran_1m': 'tran_1m',
    'window_ac_10k': 'ac_10k',
    'window_stepped': 'stepped_10x5k',
    'window_monte_carlo': 'monte_carlo_20',
}


def window_run(bench, case, env):
    """The bench's counters of one case (window_ms, batch_ms, ratio), or None when it failed."""
    result = subprocess.run([bench, f'--benchmark_filter=^{case}/', '--benchmark_format=json'],
                            env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        rows = json.loads(result.stdout)['benchmarks']
    except (ValueError, KeyError):
        return None
    if not rows or rows[0].get('error_occurred'):
        return None
    return rows[0]


def start_x_display():
    """A virtual X server (and its window manager when there is one): (display, processes), or
    None when Xvfb does not start."""
    if shutil.which('Xvfb') is None:
        return None
    read_fd, write_fd = os.pipe()
    xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write_fd), '-screen', '0', '1920x1200x24', '-nolisten', 'tcp',
                             '-noreset'], pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b''
    with os.fdopen(read_fd, 'rb') as pipe:
        while not number.endswith(b'\n'):
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        xvfb.kill()
        xvfb.wait()
        return None
    display = ':' + number.decode().strip()
    processes = [xvfb]
    if shutil.which('openbox') is not None:
        processes.append(subprocess.Popen(['openbox', '--sm-disable'], env=dict(os.environ, DISPLAY=display),
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        time.sleep(0.5)
    return display, processes


def timed(command, cwd, env):
    """Wall-clock and CPU seconds (user + system) of one process, its exit status and its peak
    resident memory in MB."""
    start = time.monotonic()
    process = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.monotonic() - start
    return wall, usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status), usage.ru_maxrss / 1024


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--program', default=os.path.join(ROOT, 'build-rel', 'quanterel'))
    parser.add_argument('--ngspice', default='ngspice')
    parser.add_argument('--runs', type=int, default=None, help='paired runs per deck (default 5)')
    parser.add_argument('--window-bench', default=None,
                        help='the plot window benchmark (default: plot_window_run_ui_bench in the bench folder '
                             'beside the program)')
    parser.add_argument('--x-display', action='store_true',
                        help='run the window rows on a virtual X server too (Xvfb), beside offscreen')
    parser.add_argument('decks', nargs='*', help='deck names (all when none): ' + ' '.join(list(DECKS) + list(WINDOW_RUNS)))
    args = parser.parse_args()
    names = args.decks or list(DECKS) + list(WINDOW_RUNS)
    unknown = [name for name in names if name not in DECKS and name not in WINDOW_RUNS]
    if unknown:
        parser.error('unknown deck: ' + ' '.join(unknown))
    program = os.path.abspath(args.program)
    window_names = [name for name in names if name in WINDOW_RUNS]
    names = [name for name in names if name in DECKS]
    if names and (not os.access(program, os.X_OK) or shutil.which(args.ngspice) is None):
        parser.error('both the program and ngspice must be there to run')
    window_bench = args.window_bench or os.path.join(os.path.dirname(program), 'bench', 'plot_window_run_ui_bench')
    if window_names and not os.access(window_bench, os.X_OK):
        parser.error(f'the plot window benchmark is not built: {window_bench}')

    # The batch runs headless: no display reaches it, and its settings go to a folder of its own.
    env = {key: value for key, value in os.environ.items()
           if key not in ('DISPLAY', 'WAYLAND_DISPLAY', 'QT_QPA_PLATFORM')}
    with tempfile.TemporaryDirectory(prefix='qntr_whole_runs_') as folder:
        env['QUANTEREL_CONFIG_DIR'] = os.path.join(folder, 'config')
        env['QUANTEREL_DATA_DIR'] = os.path.join(folder, 'data')
        print(f"load average {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f} {os.getloadavg()[2]:.2f}, "
              f"{args.runs or 5} paired runs after one warm-up each")
        print(f"{'deck':<15} {'program s':>10} {'ngspice s':>10} {'ratio':>7} {'cpu program':>12} {'cpu ngspice':>12} "
              f"{'cpu ratio':>10} {'cpu sums':>9}")
        for name in names:
            text, switch = DECKS[name]
            deck = os.path.join(folder, name + '.ckt')
            with open(deck, 'w') as f:
                f.write(text())
            batch = os.path.join(folder, name + '.bat')
            with open(batch, 'w') as f:
                f.write(f"{deck} {switch}\n")
            ours = [program, '@' + batch]
            theirs = [args.ngspice, '-b', deck]
            if name in NGSPICE_DECKS:
                ngspice_deck = os.path.join(folder, name + '.cir')
                with open(ngspice_deck, 'w') as f:
                    f.write(NGSPICE_DECKS[name](text()))
                theirs = [args.ngspice, '-b', ngspice_deck]
            runs = args.runs or (1 if name in SINGLE_RUN_DECKS else 5)
            if args.runs is not None or name not in SINGLE_RUN_DECKS:
                timed(ours, folder, env)
                timed(theirs, folder, env)
            rows = []
            for run in range(runs):
                if name in RINGS:
                    with open(deck, 'w') as f:
                        f.write(kicked(text(), run))
                a = timed(ours, folder, env)
                b = timed(theirs, folder, env)
                if a[2] != 0 or b[2] != 0:
                    print(f"{name:<15} failed (exit {a[2]} and {b[2]})")
                    break
                rows.append((a, b))
            if not rows or len(rows) < runs:
                continue
            # The batch ends well even when a circuit failed: its log tells.
            with open(os.path.join(folder, name + '.DOC'), errors='replace') as f:
                log = f.read()
            if 'Error' in log:
                print(f"{name:<15} the batch log reports an error: " + ' '.join(log.split('Error', 1)[1].split()[:12]))
                continue
            med = statistics.median
            print(f"{name:<15} {med(a[0] for a, _ in rows):>10.3f} {med(b[0] for _, b in rows):>10.3f} "
                  f"{med(a[0] / b[0] for a, b in rows):>7.2f} {med(a[1] for a, _ in rows):>12.3f} "
                  f"{med(b[1] for _, b in rows):>12.3f} {med(a[1] / b[1] for a, b in rows):>10.2f} "
                  f"{sum(a[1] for a, _ in rows) / sum(b[1] for _, b in rows):>9.2f}")
            if name in PEAK_DECKS:
                print(f"{'':<15} peak MB: program {med(a[3] for a, _ in rows):.0f}, ngspice {med(b[3] for _, b in rows):.0f}, "
                      f"ratio {med(a[3] / b[3] for a, b in rows):.2f}")
            sys.stdout.flush()

    if window_names:
        # The window benchmark makes its own program home; it gets the display (or offscreen),
        # and with --x-display a virtual X server of its own as well.
        platforms = [('', dict(os.environ))]
        x_server = None
        if args.x_display:
            x_server = start_x_display()
            if x_server is None:
                print("the virtual X server (Xvfb) did not start: the X rows are left out")
            else:
                platforms.append((' (X)', dict(os.environ, DISPLAY=x_server[0], QT_QPA_PLATFORM='xcb')))
        try:
            print(f"\n{'run':<24} {'window s':>10} {'batch s':>10} {'ratio':>7} {'cpu ratio':>10}")
            for suffix, window_env in platforms:
                for name in window_names:
                    row = window_run(window_bench, WINDOW_RUNS[name], window_env)
                    if row is None:
                        print(f"{name + suffix:<24} failed")
                        continue
                    print(f"{name + suffix:<24} {row['window_ms'] / 1e3:>10.3f} {row['batch_ms'] / 1e3:>10.3f} "
                          f"{row['ratio']:>7.2f} {row['cpu_ratio']:>10.2f}")
                    sys.stdout.flush()
        finally:
            if x_server is not None:
                for process in reversed(x_server[1]):
                    process.terminate()
                    process.wait()


if __name__ == '__main__':
    main()
