#!/usr/bin/env python3
"""Runs the transmission-line examples (examples/tline_*.ckt) through the program's batch mode
and through ngspice -b, and prints for every printed vector the largest difference: transient
waveforms in percent of the vector's range, AC magnitudes in dB.

    python3 tests/corpus/tline_compare.py [--program build-test/quanterel] [example ...]

ngspice reads the ideal lines (T, Z0 and TD) as they stand; a lossy line, written for the
program as a T part bound to a TRN model with R, L, G, C and LEN, is given to ngspice as an O
element with the same values in an LTRA model.
"""
import argparse
import glob
import math
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
import compare  # noqa: E402  (the corpus runner's deck and output readers)


def ngspice_deck(text):
    """The deck in ngspice's words: lossy TRN models become LTRA models and their T parts O."""
    lossy = set()
    lines = []
    for line in text.splitlines():
        m = re.match(r'^\.MODEL\s+(\S+)\s+TRN\s*\((.*)\)', line, re.I)
        if m and re.search(r'\bLEN\s*=', m.group(2), re.I):
            lossy.add(m.group(1).upper())
            line = '.model %s ltra (%s)' % (m.group(1), m.group(2))
        lines.append(line)
    out = []
    for line in lines:
        words = line.split()
        if words and words[0][0] in 'Tt' and len(words) >= 6 and words[5].upper() in lossy:
            line = 'O' + line[1:]
        out.append(line)
    return '\n'.join(out) + '\n'


def program_tables(deck, program, work, switches):
    batch = os.path.join(work, 'run.bat')
    open(batch, 'w').write(deck + ' ' + switches + '\n')
    env = dict(os.environ)
    for var in ('DISPLAY', 'WAYLAND_DISPLAY', 'QT_QPA_PLATFORM'):
        env.pop(var, None)
    for var, sub in (('QUANTEREL_CONFIG_DIR', 'config'), ('QUANTEREL_CACHE_DIR', 'cache'),
                     ('XDG_RUNTIME_DIR', 'runtime')):
        os.makedirs(os.path.join(work, sub), mode=0o700, exist_ok=True)
        env[var] = os.path.join(work, sub)
    subprocess.run([program, '@' + batch], env=env, capture_output=True, timeout=900)
    base = os.path.splitext(deck)[0]
    result = {}
    for kind, ext in (('tran', 'TNO'), ('ac', 'ANO')):
        _, tables = compare.parse_numeric_output(base + '.' + ext)
        if tables:
            result[kind] = tables[0]
    log = os.path.join(work, 'run.DOC')
    run_time = 0.0
    if os.path.exists(log):
        for line in open(log, errors='replace'):
            m = re.match(r'^\S+\s+/T\s+\d+\s+\d+\s+\d+\s+\d+\s+([\d.]+)', line)
            if m:
                run_time += float(m.group(1))
    return result, run_time


def finer_tran(line):
    """The .TRAN line with a tenth of its maximum step (or of its print step, when it gives none).

    The program lands a time point on every corner of an ideal line's delayed wave; ngspice does not, so
    on a wave of sharp edges its values interpolated onto the print grid stray from the true
    corners by about its step times the edge's slope (2.5 % of the range with a step of a tenth of
    the rise time). A tenth of the step brings that below the comparison's one per cent."""
    words = line.split()
    numbers = [compare.spice_number(w) for w in words[1:]]
    if len(numbers) >= 4 and numbers[3]:
        words[4] = '%.6g' % (numbers[3] / 10.0)
    elif numbers and numbers[0]:
        while len(words) < 4:
            words.append('0')
        words[3:] = [words[3] if len(words) > 3 else '0', '%.6g' % (numbers[0] / 10.0)]
    return ' '.join(words)


def ngspice_tables(text, prints, work):
    deck = os.path.join(work, 'ng.cir')
    body = [l for l in text.splitlines() if not re.match(r'^\s*\.(print|end)\b', l, re.I)]
    control = ['.control', 'set noaskquit']
    files = {}
    for kind, items in prints.items():
        analysis = next(l for l in body if re.match(r'^\s*\.%s\b' % kind, l, re.I))
        if kind == 'tran':
            analysis = finer_tran(analysis)
        control += ['reset', analysis.strip()[1:]]
        files[kind] = os.path.join(work, 'ng_%s.txt' % kind)
        vectors = []
        for item in items:
            m = re.match(r'(\w+)\((\w+)\)', item)
            func, node = m.group(1).upper(), m.group(2)
            vectors.append({'V': 'v(%s)', 'VDB': 'vdb(%s)', 'VP': 'vp(%s)'}[func] % node)
        if kind == 'tran':
            # Both sides on the print grid, each interpolated from its own time points.
            control.append('linearize %s' % ' '.join(vectors))
        control.append('wrdata %s %s' % (files[kind], ' '.join(vectors)))
    control.append('.endc')
    open(deck, 'w').write('\n'.join(body) + '\n' + '\n'.join(control) + '\n.end\n')
    subprocess.run(['ngspice', '-b', deck], capture_output=True, timeout=900, cwd=work)
    data = {}
    for kind, path in files.items():
        rows = []
        for line in open(path):
            words = line.split()
            if words:
                values = [float(w) for w in words]
                rows.append([values[0]] + values[1::2])
        data[kind] = rows
    return data


def compare_example(path, program):
    text = open(path).read()
    prints = {}
    for line in text.splitlines():
        m = re.match(r'^\.PRINT\s+(TRAN|AC)\s+(.*)', line, re.I)
        if m:
            prints[m.group(1).lower()] = m.group(2).split()
    work = tempfile.mkdtemp(prefix='tline_')
    deck = os.path.join(work, os.path.basename(path))
    open(deck, 'w').write(text)
    switches = ' '.join({'tran': '/T', 'ac': '/A'}[k] for k in prints)
    mine, run_time = program_tables(deck, program, work, switches)
    theirs = ngspice_tables(ngspice_deck(text), prints, work)
    results = []
    for kind, items in prints.items():
        if kind not in mine:
            results.append((kind, '*', 'no output from the program'))
            continue
        headings, rows = mine[kind]
        ref = theirs[kind]
        for c, item in enumerate(items, start=1):
            xs = [r[0] for r in ref]
            def at(x, col=c):
                k = min(max(1, next((i for i, v in enumerate(xs) if v >= x), len(xs) - 1)), len(xs) - 1)
                x0, x1 = xs[k - 1], xs[k]
                f = 0.0 if x1 == x0 else (x - x0) / (x1 - x0)
                return ref[k - 1][col] + f * (ref[k][col] - ref[k - 1][col])
            if kind == 'tran':
                values = [r[c] for r in rows]
                span = (max(r[c] for r in ref) - min(r[c] for r in ref)) or 1.0
                worst = max(abs(r[c] - at(r[0])) for r in rows) / span * 100.0
                results.append((kind, item, '%.3f %% of range' % worst, worst <= 1.0))
            else:
                if item.upper().startswith('VP'):
                    continue
                # The frequencies are printed coarsely: the points are paired in sweep order.
                if len(rows) != len(ref):
                    results.append((kind, item, '%d points against %d' % (len(rows), len(ref)), False))
                    continue
                worst = max(abs(r[c] - q[c]) for r, q in zip(rows, ref))
                results.append((kind, item, '%.4f dB' % worst, worst <= 0.1))
    return results, run_time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--program', default=os.path.join(ROOT, 'build-test', 'quanterel'))
    parser.add_argument('examples', nargs='*')
    args = parser.parse_args()
    paths = args.examples or sorted(glob.glob(os.path.join(ROOT, 'examples', 'tline_*.ckt')))
    failed = False
    for path in paths:
        results, run_time = compare_example(path, args.program)
        for kind, item, text, *ok in results:
            good = bool(ok and ok[0])
            failed = failed or not good
            print('%-22s %-5s %-8s %-22s %s' % (os.path.basename(path), kind, item, text, 'ok' if good else 'DIFFERS'))
        print('%-22s transient run %.3f s' % (os.path.basename(path), run_time))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
