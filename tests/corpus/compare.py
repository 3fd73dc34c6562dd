#!/usr/bin/env python3
"""Runs every deck of tests/corpus/decks through the program's batch mode and through ngspice -b,
and prints per circuit: read, ran, operating point and waveform agreement, and the time ratio.

    python3 tests/corpus/compare.py [--program build-test/quanterel] [--jobs 2] [deck ...]

Agreement:
  operating point  every node both simulators name agrees within 1e-3 relative or 1 uV, judged
                   at the precision the program prints (a printed value is only as exact as its
                   last digit);
  waveforms        every printed transient, DC-sweep and AC vector within 1 % of its range
                   (oscillators may be shifted in time by up to 0.5 % of the span; AC magnitudes
                   within 1 % of the value or 0.1 dB).
Decks whose analyses have no .PRINT get one of up to four of their top-level nodes, in both
simulators. The time ratio is the program's analysis run time (its batch log) over ngspice's
process time; it depends on how the program was built (the test build is unoptimised and
sanitised).
"""
import argparse
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

# Circuits that oscillate on their own: their waveforms may be shifted in time.
OSCILLATORS = {'ahkab_colpitts', 'ahkab_ring3', 'bench_ring', 'bench_astabl'}

SUFFIX = {'t': 1e12, 'g': 1e9, 'meg': 1e6, 'k': 1e3, 'm': 1e-3, 'u': 1e-6, 'n': 1e-9, 'p': 1e-12, 'f': 1e-15}


def spice_number(text):
    """A SPICE number with its scale suffix ('2.5u', '10MEG', '1e-3'); None when not a number."""
    m = re.match(r'^([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)([a-zA-Z]*)', text.strip())
    if not m:
        return None
    value = float(m.group(1))
    rest = m.group(2).lower()
    if rest.startswith('meg'):
        return value * 1e6
    if rest and rest[0] in SUFFIX:
        return value * SUFFIX[rest[0]]
    return value


def logical_lines(text):
    """The deck's statements: the title dropped, continuation lines joined, comments removed."""
    lines = []
    for raw in text.splitlines()[1:]:
        line = raw.rstrip()
        if not line.strip() or line.lstrip().startswith('*'):
            continue
        if line.lstrip().startswith('+') and lines:
            lines[-1] += ' ' + line.lstrip()[1:]
        else:
            lines.append(line.strip())
    return lines


def analyses_of(lines):
    found = {}
    for line in lines:
        word = line.split()[0].lower()
        if word in ('.tran', '.ac', '.dc', '.op'):
            found.setdefault(word[1:], line)
    return found


def prints_of(lines):
    prints = {}
    for line in lines:
        words = re.split(r'[\s,]+', line.strip())
        if words[0].lower() == '.print' and len(words) > 2:
            kind = words[1].lower()
            prints.setdefault(kind, [])
            prints[kind] += [w for w in words[2:] if w]
    return prints


NODE_COUNTS = {'r': 2, 'c': 2, 'l': 2, 'v': 2, 'i': 2, 'd': 2, 'j': 3, 'm': 4, 'e': 4, 'g': 4, 'f': 2,
               'h': 2, 'q': 3, 't': 4, 'o': 4, 'z': 3}


def top_nodes(lines):
    """Up to four top-level node names in the order the element lines name them."""
    nodes = []
    depth = 0
    for line in lines:
        words = line.split()
        word = words[0].lower()
        if word.startswith('.subckt'):
            depth += 1
        elif word.startswith('.ends'):
            depth -= 1
        if depth or word.startswith('.'):
            continue
        count = NODE_COUNTS.get(word[0], 0)
        for node in words[1:1 + count]:
            node = node.split('(')[0]
            if node and node != '0' and node.lower() != 'gnd' and node not in nodes and '=' not in node:
                nodes.append(node)
    return nodes[:4]


def print_items(items, kind):
    """Print items the two simulators both read: V(n), V(a,b), VM, VDB and I(Vname)."""
    kept = []
    for item in items:
        m = re.match(r'^(v|vm|vdb|i|vr|vi|vp)\(([^()]+)\)$', item.strip(), re.I)
        if not m:
            continue
        func = m.group(1).lower()
        if kind != 'ac' and func not in ('v', 'i'):
            continue
        kept.append((func, m.group(2)))
    return kept


def ngspice_vector(func, arg, kind):
    inner = 'i(%s)' % arg if func == 'i' else 'v(%s)' % arg
    if kind == 'ac':
        if func in ('v', 'vm', 'i'):
            return 'mag(%s)' % inner
        if func == 'vdb':
            return 'db(%s)' % inner
        if func == 'vp':
            return '(180/pi)*ph(%s)' % inner
        if func == 'vr':
            return 'real(%s)' % inner
        if func == 'vi':
            return 'imag(%s)' % inner
    return inner


def program_item(func, arg, kind):
    if kind == 'ac' and func == 'v':
        func = 'vm'
    return '%s(%s)' % (func.upper(), arg)


# The program's deliberate rules where they differ from ngspice's (DELIBERATE.md), each as the
# edit that makes the netlist say the same to both simulators: (name, applies to ngspice only,
# edit of the deck's logical lines).
def equal_junction_density(lines, analyses):
    """MOSFET JS: the program's default is 1e-8 A/m2, ngspice's 0 (with AD, AS given the bulk
    junctions then take JS x area, not IS). Written JS=0 where a MOS model does not give JS."""
    out = []
    for line in lines:
        if re.match(r'^\.model\s+\S+\s+[np]mos\b', line, re.I) and not re.search(r'\bjs\s*=', line, re.I):
            line = line.rstrip()
            line = line[:-1] + ' js=0)' if line.endswith(')') else line + ' js=0'
        out.append(line)
    return out


def equal_pulse_edges(lines, analyses):
    """PULSE sources: a rise or fall time that is 0 or not given is the transient step in ngspice,
    0.001 of the period in the program; a missing delay, width or period is 0, TSTOP, TSTOP in
    ngspice. Written out in full with ngspice's values."""
    if 'tran' not in analyses:
        return lines
    words = analyses['tran'].split()
    tstep, tstop = spice_number(words[1]), spice_number(words[2])
    out = []
    for line in lines:
        m = re.search(r'pulse\s*\(([^()]*)\)', line, re.I) or re.search(r'\bpulse\s+([^()]*)$', line, re.I)
        if m and not line.startswith('.'):
            values = [w for w in re.split(r'[\s,]+', m.group(1).strip()) if w]
            nums = [spice_number(w) for w in values]
            if len(nums) >= 2 and None not in nums:
                defaults = [None, None, 0.0, tstep, tstep, tstop, tstop]
                full = nums + defaults[len(nums):]
                for k in (3, 4):
                    if full[k] == 0.0:
                        full[k] = tstep
                line = line[:m.start()] + 'pulse(' + ' '.join('%.12g' % x for x in full) + ')' + line[m.end():]
        out.append(line)
    return out


def equal_max_step(lines, analyses):
    """The transient's largest step when .TRAN gives none: ngspice takes the smaller of TSTEP and
    the span / 50; written out as TMAX = TSTEP."""
    out = []
    for line in lines:
        words = line.split()
        if words[0].lower() == '.tran':
            numbers = [w for w in words[1:] if spice_number(w) is not None]
            flags = [w for w in words[1:] if spice_number(w) is None]
            if len(numbers) == 2:
                numbers += ['0', numbers[0]]
            elif len(numbers) == 3:
                numbers += [numbers[0]]
            line = ' '.join(['.tran'] + numbers + flags)
        out.append(line)
    return out


def equal_ac_lin_points(lines, analyses):
    """'.AC LIN n' sweeps n intervals (n + 1 points) in the program, n points in ngspice; ngspice is
    given n + 1."""
    out = []
    for line in lines:
        words = line.split()
        if words[0].lower() == '.ac' and len(words) > 2 and words[1].lower() == 'lin':
            words[2] = str(int(spice_number(words[2])) + 1)
            line = ' '.join(words)
        out.append(line)
    return out


RULES = [
    ('ac-lin-points', True, equal_ac_lin_points),
    ('mos-js', False, equal_junction_density),
    ('pulse-edges', False, equal_pulse_edges),
    ('tran-max-step', False, equal_max_step),
]
# ngspice's own correction of the published level-3 channel-length modulation, switched off.
NGSPICE_EQUAL_OPTIONS = '.options badmos3'


DROP = ('.print', '.plot', '.probe', '.save', '.width', '.meas', '.measure', '.four', '.end', '.tf',
        '.sens', '.pz', '.disto', '.noise')


def body_without(text, drop_analyses):
    """The deck's text without its output statements (and, for ngspice, its analyses)."""
    out = []
    skipping_control = False
    lines = text.splitlines()
    out.append(lines[0])
    drop = DROP + (('.tran', '.ac', '.dc', '.op') if drop_analyses else ())
    previous_dropped = False
    for raw in lines[1:]:
        word = raw.strip().split()[0].lower() if raw.strip() else ''
        if word == '.control':
            skipping_control = True
        if skipping_control:
            if word == '.endc':
                skipping_control = False
            continue
        if word.startswith('+') and previous_dropped:
            continue
        previous_dropped = word in drop
        if previous_dropped:
            continue
        out.append(raw)
    return '\n'.join(out) + '\n'


class Case:
    def __init__(self, name, path, equal=False):
        self.name = name
        self.path = path
        self.equal = equal
        self.text = open(path, errors='replace').read()
        self.lines = logical_lines(self.text)
        self.ngspice_text = self.text
        if equal:
            analyses = analyses_of(self.lines)
            title = self.text.splitlines()[0] if self.text else ''
            both = self.lines
            for _, ngspice_only, edit in RULES:
                if not ngspice_only:
                    both = edit(both, analyses)
            ngspice = both
            for _, ngspice_only, edit in RULES:
                if ngspice_only:
                    ngspice = edit(ngspice, analyses)
            self.text = title + '\n' + '\n'.join(both) + '\n'
            self.ngspice_text = title + '\n' + '\n'.join(ngspice) + '\n'
            self.lines = logical_lines(self.text)
            self.ngspice_analyses = analyses_of(logical_lines(self.ngspice_text))
        self.analyses = analyses_of(self.lines)
        declared = prints_of(self.lines)
        self.vectors = {}
        for kind in ('tran', 'ac', 'dc'):
            if kind not in self.analyses:
                continue
            items = print_items(declared.get(kind, []), kind)
            if not items:
                items = [('v', n) for n in top_nodes(self.lines)]
            self.vectors[kind] = items[:6]


# ---------------------------------------------------------------- the program's side

def parse_scaled(text):
    text = text.strip()
    m = re.match(r'^([-+]?\d*\.?\d+(?:[eE][-+]?\d+)?)([a-zA-Z]*)$', text)
    if not m:
        return None
    value = float(m.group(1))
    unit = m.group(2)
    scale = {'T': 1e12, 'G': 1e9, 'M': 1e6, 'MEG': 1e6, 'K': 1e3, 'k': 1e3, 'm': 1e-3, 'u': 1e-6,
             'n': 1e-9, 'p': 1e-12, 'f': 1e-15, 'a': 1e-18}
    return value * scale.get(unit, 1.0)


def op_digits(text):
    """Half a unit of the last printed digit of a printed value."""
    m = re.match(r'^[-+]?\d*\.?(\d*)([a-zA-Z]*)$', text.strip())
    if not m:
        return 0.0
    one = parse_scaled('1' + m.group(2)) or 1.0
    return 0.5 * 10 ** (-len(m.group(1))) * one


UNIT_PREFIXES = {'T': 1e12, 'G': 1e9, 'MEG': 1e6, 'K': 1e3, 'k': 1e3, 'm': 1e-3, 'u': 1e-6, 'n': 1e-9,
                 'p': 1e-12, 'f': 1e-15}
UNIT_NAMES = ('V', 'A', 'C', 'F', 'W', 'H', 'Ohms', 'Degrees', 'Radians', 'Sec', 'Hz', '%', '')


def unit_scale(unit):
    """The factor of a printed column's unit ('mV' 1e-3, 'MEGHz' 1e6, 'm' 1e-3, 'V' 1)."""
    if unit in UNIT_NAMES:
        return 1.0
    for prefix in ('MEG', 'T', 'G', 'K', 'k', 'm', 'u', 'n', 'p', 'f'):
        if unit.startswith(prefix) and unit[len(prefix):] in UNIT_NAMES:
            return UNIT_PREFIXES[prefix]
    return 1.0


class TableRow(list):
    """A printed row: its values and half a unit of each value's last printed digit."""
    half_digit = ()


def half_digit(word):
    m = re.match(r'^[-+]?\d*\.?(\d*)(?:[eE]([-+]?\d+))?$', word)
    if not m:
        return 0.0
    return 0.5 * 10 ** (-len(m.group(1)) + (int(m.group(2)) if m.group(2) else 0))


def parse_numeric_output(path):
    """The operating-point node voltages (value, half unit of the last digit) and the tables of a
    numeric output file."""
    op = {}
    tables = []
    if not os.path.exists(path):
        return op, tables
    lines = open(path, errors='replace').read().splitlines()
    i = 0
    while i < len(lines):
        line = lines[i]
        if 'DC Operating Point Voltages' in line and not op:
            i += 2
            while i < len(lines) and lines[i].strip():
                words = lines[i].split()
                for k in range(0, len(words) - 1, 2):
                    value = parse_scaled(words[k + 1])
                    if value is not None:
                        op[words[k].lower()] = (value, op_digits(words[k + 1]))
                i += 1
            continue
        # A table: a heading line, a units line in parentheses, then rows of numbers.
        if i + 1 < len(lines) and re.match(r'^\s*(\([^)]*\)\s*)+$', lines[i + 1]) and line.strip():
            headings = line.split()
            heading_ends = [m.end() for m in re.finditer(r'\S+', line)]
            scales = [1.0] * len(headings)
            for m in re.finditer(r'\(([^)]*)\)', lines[i + 1]):
                unit = m.group(1)
                column = min(range(len(heading_ends)), key=lambda k: abs(heading_ends[k] - m.end()))
                scales[column] = unit_scale(unit)
            rows = []
            i += 2
            while i < len(lines):
                words = lines[i].split()
                try:
                    values = [float(w) for w in words]
                except ValueError:
                    break
                if not values:
                    break
                row = TableRow(v * (scales[k] if k < len(scales) else 1.0) for k, v in enumerate(values))
                row.half_digit = [half_digit(w) * (scales[k] if k < len(scales) else 1.0) for k, w in enumerate(words)]
                rows.append(row)
                i += 1
            tables.append((headings, rows))
            continue
        i += 1
    return op, tables


def run_program(case, program, work):
    deck = os.path.join(work, case.name + '.ckt')
    text = body_without(case.text, False)
    extra = []
    for kind, items in case.vectors.items():
        extra.append('.PRINT %s %s' % (kind.upper(), ' '.join(program_item(f, a, kind) for f, a in items)))
    open(deck, 'w').write(text + '\n'.join(extra) + '\n.END\n')
    switches = ''.join({'tran': ' /T', 'ac': ' /A', 'dc': ' /D'}[k] for k in ('tran', 'ac', 'dc')
                       if k in case.analyses) or ' /T'
    batch = os.path.join(work, 'run.bat')
    open(batch, 'w').write(deck + switches + '\n')
    env = dict(os.environ)
    env.pop('DISPLAY', None)
    env.pop('WAYLAND_DISPLAY', None)
    env.pop('QT_QPA_PLATFORM', None)
    for var, sub in (('QUANTEREL_CONFIG_DIR', 'config'), ('QUANTEREL_CACHE_DIR', 'cache'),
                     ('XDG_RUNTIME_DIR', 'runtime')):
        os.makedirs(os.path.join(work, sub), mode=0o700, exist_ok=True)
        env[var] = os.path.join(work, sub)
    start = time.time()
    try:
        subprocess.run([program, '@' + batch], env=env, capture_output=True, timeout=900)
    except subprocess.TimeoutExpired:
        return {'read': False, 'ran': False, 'note': 'timed out'}
    wall = time.time() - start
    log = open(os.path.join(work, 'run.DOC'), errors='replace').read() if os.path.exists(
        os.path.join(work, 'run.DOC')) else ''
    errors = [l.strip() for l in log.splitlines() if l.startswith('\t')]
    run_time = 0.0
    for line in log.splitlines():
        m = re.match(r'^\S+\s+/[TAD]\s+\d+\s+\d+\s+\d+\s+\d+\s+([\d.]+)', line)
        if m:
            run_time += float(m.group(1))
    result = {'errors': errors, 'time': run_time or wall, 'tables': {}, 'op': {}}
    for kind, ext in (('tran', 'TNO'), ('ac', 'ANO'), ('dc', 'DNO')):
        op, tables = parse_numeric_output(os.path.join(work, case.name + '.' + ext))
        if op and not result['op']:
            result['op'] = op
        if tables:
            result['tables'][kind] = tables
    result['read'] = not any('Error' in l for l in log.splitlines() if 'QX6' in l) or bool(result['op'])
    result['ran'] = bool(result['op']) or bool(result['tables'])
    if errors and not result['ran']:
        result['note'] = errors[0][:70]
    return result


# ---------------------------------------------------------------- ngspice's side

def run_ngspice(case, work, finer=1):
    """ngspice's operating point and waveforms; with `finer` > 1 the transient's largest step is
    TSTEP / finer (a reference for how much the waveforms depend on the steps)."""
    deck = os.path.join(work, case.name + '_ng%s.cir' % ('' if finer == 1 else finer))
    body = body_without(case.ngspice_text, True)
    if case.equal:
        body += NGSPICE_EQUAL_OPTIONS + '\n'
    control = ['.control', 'set noaskquit', 'op', 'print all']
    files = {}
    # Each analysis starts from a reset circuit: a DC sweep run after a transient would start
    # from the transient's last state.
    for kind in ('dc', 'ac', 'tran'):
        if kind not in case.analyses:
            continue
        words = getattr(case, 'ngspice_analyses', case.analyses)[kind].split()
        if kind == 'tran' and finer > 1:
            numbers = [w for w in words[1:] if spice_number(w) is not None]
            flags = [w for w in words[1:] if spice_number(w) is None]
            numbers = (numbers + ['0'])[:3] + ['%.6g' % (spice_number(numbers[0]) / finer)]
            words = ['.tran'] + numbers + flags
        control.append('reset')
        control.append(kind + ' ' + ' '.join(words[1:]))
        out = os.path.join(work, 'ng_%s%s.txt' % (kind, '' if finer == 1 else finer))
        files[kind] = out
        vectors = ' '.join(ngspice_vector(f, a, kind) for f, a in case.vectors[kind])
        control.append('wrdata %s %s' % (out, vectors))
    control.append('.endc')
    open(deck, 'w').write(body + '\n'.join(control) + '\n.end\n')
    start = time.time()
    try:
        proc = subprocess.run(['ngspice', '-b', deck], capture_output=True, timeout=900, text=True,
                              errors='replace')
    except subprocess.TimeoutExpired:
        return {'ran': False}
    wall = time.time() - start
    op = {}
    for line in proc.stdout.splitlines():
        m = re.match(r'^(\S+) = ([-+0-9.eE]+)$', line.strip())
        if m and '#' not in m.group(1):
            name = m.group(1).lower()
            name = re.sub(r'^v\((.*)\)$', r'\1', name)
            op[name] = float(m.group(2))
    waves = {}
    for kind, path in files.items():
        rows = []
        if os.path.exists(path):
            for line in open(path):
                try:
                    values = [float(w) for w in line.split()]
                except ValueError:
                    continue
                if values:
                    rows.append([values[0]] + values[1::2])
        waves[kind] = rows
    return {'ran': bool(op) or any(waves.values()), 'op': op, 'waves': waves, 'time': wall}


# ---------------------------------------------------------------- comparing

def compare_op(mine, theirs):
    """(agrees, worst node text) over the nodes both name."""
    worst = None
    common = 0
    for name, (value, half_digit) in mine.items():
        key = name.lower()
        if key not in theirs:
            continue
        common += 1
        ref = theirs[key]
        tolerance = max(1e-3 * abs(ref), 1e-6) + half_digit
        error = abs(value - ref)
        if error > tolerance and (worst is None or error / tolerance > worst[0]):
            worst = (error / tolerance, '%s %.6g vs %.6g' % (name, value, ref))
    if common == 0:
        return None, 'no common nodes'
    return worst is None, (worst[1] if worst else '')


def interpolate(rows, column, x):
    lo, hi = 0, len(rows) - 1
    if x <= rows[0][0]:
        return rows[0][column]
    if x >= rows[-1][0]:
        return rows[-1][column]
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if rows[mid][0] <= x:
            lo = mid
        else:
            hi = mid
    x0, x1 = rows[lo][0], rows[hi][0]
    if x1 == x0:
        return rows[hi][column]
    f = (x - x0) / (x1 - x0)
    return rows[lo][column] + f * (rows[hi][column] - rows[lo][column])


def compare_waves(case, kind, mine_tables, theirs):
    """(agrees, note) for one analysis: the first table of the program's output against ngspice."""
    if not mine_tables or not theirs:
        return None, 'no %s output' % kind
    headings, rows = mine_tables[0]
    if not rows:
        return None, 'empty %s table' % kind
    columns = min(len(rows[0]), len(theirs[0])) - 1
    if kind == 'dc':
        # A nested sweep prints its curves one after another: compare curve by curve.
        # The program prints each curve of a nested sweep as a table of its own.
        mine_curves = [sorted(t[1], key=lambda r: r[0]) for t in mine_tables if t[1]] if len(mine_tables) > 1 else split_curves(rows)
        their_curves = split_curves(theirs)
        if len(mine_curves) != len(their_curves):
            return None, 'dc curves %d vs %d' % (len(mine_curves), len(their_curves))
        results = [compare_curve(case, kind, headings, m, t, columns) for m, t in zip(mine_curves, their_curves)]
        bad = [note for ok, note in results if not ok]
        return not bad, (bad[0] if bad else '')
    return compare_curve(case, kind, headings, rows, theirs, columns)


def split_curves(rows):
    curves = [[rows[0]]]
    for r in rows[1:]:
        if r[0] < curves[-1][-1][0] - 1e-12 * abs(curves[-1][-1][0]) and len(curves[-1]) > 1 and \
                curves[-1][-1][0] > curves[-1][0][0]:
            curves.append([r])
        elif r[0] > curves[-1][-1][0] + 1e-12 * abs(curves[-1][-1][0]) and len(curves[-1]) > 1 and \
                curves[-1][-1][0] < curves[-1][0][0]:
            curves.append([r])
        else:
            curves[-1].append(r)
    # A falling sweep is turned to rise, so interpolation reads it in order.
    return [sorted(c, key=lambda r: r[0]) for c in curves]


def compare_curve(case, kind, headings, rows, theirs, columns):
    span = rows[-1][0] - rows[0][0]
    same_points = kind != 'tran' and len(rows) == len(theirs)
    shifts = [0.0]
    if case.name in OSCILLATORS and kind == 'tran':
        shifts = [span * s / 1000.0 for s in range(-5, 6)]
    worst_text = ''
    agrees = True
    for c in range(1, columns + 1):
        values = [r[c] for r in theirs]
        if not values:
            return None, 'empty'
        value_range = max(values) - min(values)
        best = None
        for shift in shifts:
            error = 0.0
            for i, r in enumerate(rows):
                # The program prints its sweep variable with few digits: where both list the
                # same points (AC and DC sweeps), they are matched in order.
                if same_points:
                    ref = theirs[i][c]
                else:
                    ref = interpolate(theirs, c, r[0] + shift)
                if kind == 'ac':
                    tolerance = max(0.01 * abs(ref), 1e-12)
                    if 'DB' in headings[c].upper() if c < len(headings) else False:
                        tolerance = 0.1
                else:
                    tolerance = max(0.01 * value_range, 1e-6)
                if c < len(getattr(r, 'half_digit', ())):
                    tolerance += r.half_digit[c]
                error = max(error, abs(r[c] - ref) / tolerance)
            best = error if best is None else min(best, error)
        if best > 1.0:
            agrees = False
            name = headings[c] if c < len(headings) else 'column %d' % c
            worst_text = '%s off %.1fx' % (name, best)
            if kind == 'tran' and len(shifts) == 1:
                # How far in time the two waveforms are apart where they differ: the smallest
                # shift (up to 3 % of the span) under which they agree.
                for per_mille in range(1, 31):
                    if shifted_error(rows, theirs, c, value_range, span * per_mille / 1000.0) <= 1.0:
                        worst_text += ' (agrees shifted %.1f %% of the span)' % (per_mille / 10.0)
                        break
    return agrees, worst_text


def step_sensitivity(coarse, fine):
    """How far ngspice's own waveforms move when its steps are cut: the worst difference in
    percent of each vector's range."""
    worst = 0.0
    for c in range(1, min(len(coarse[0]), len(fine[0]))):
        values = [r[c] for r in fine]
        value_range = max(values) - min(values) or 1.0
        diff = max(abs(r[c] - interpolate(fine, c, r[0])) for r in coarse)
        worst = max(worst, 100.0 * diff / value_range)
    return '%.1f %%' % worst


def shifted_error(rows, theirs, c, value_range, shift):
    """The worst error in units of the tolerance with the reference shifted either way."""
    worst = 0.0
    for r in rows:
        tolerance = max(0.01 * value_range, 1e-6)
        if c < len(getattr(r, 'half_digit', ())):
            tolerance += r.half_digit[c]
        error = min(abs(r[c] - interpolate(theirs, c, r[0] + s)) for s in (-shift, 0.0, shift))
        worst = max(worst, error / tolerance)
    return worst


def run_case(case, program, keep):
    work = tempfile.mkdtemp(prefix='qntr_corpus_')
    try:
        mine = run_program(case, program, work)
        theirs = run_ngspice(case, work)
        finer = run_ngspice(case, work, 10) if 'tran' in case.vectors else {}
    finally:
        if not keep:
            shutil.rmtree(work, ignore_errors=True)
    row = {'name': case.name, 'read': mine.get('read', False), 'ran': mine.get('ran', False),
           'op': None, 'wave': None, 'ratio': None, 'note': mine.get('note', '')}
    if not theirs.get('ran'):
        row['note'] = (row['note'] + '; ngspice did not run').strip('; ')
        return row
    if mine.get('ran'):
        row['op'], op_note = compare_op(mine['op'], theirs['op'])
        notes = [op_note] if op_note and row['op'] is False else []
        wave_results = []
        for kind in case.vectors:
            ok, note = compare_waves(case, kind, mine['tables'].get(kind), theirs['waves'].get(kind))
            if kind == 'tran' and ok is False and finer.get('waves', {}).get('tran'):
                note += '; ngspice itself moves %s with a tenth of the step' % step_sensitivity(
                    theirs['waves']['tran'], finer['waves']['tran'])
            wave_results.append(ok)
            if note and ok is not True:
                notes.append(note)
        known = [w for w in wave_results if w is not None]
        row['wave'] = (all(known) if known else None)
        if theirs.get('time'):
            row['ratio'] = mine['time'] / max(theirs['time'], 1e-3)
        row['note'] = '; '.join(n for n in [row['note']] + notes if n)
    return row


def mark(value):
    return {True: 'yes', False: 'NO', None: '-'}[value]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--program', default=os.path.join(ROOT, 'build-test', 'quanterel'))
    parser.add_argument('--jobs', type=int, default=2)
    parser.add_argument('--keep', action='store_true', help='keep the working folders')
    parser.add_argument('decks', nargs='*')
    args = parser.parse_args()
    if shutil.which('ngspice') is None:
        sys.exit('ngspice is not installed')
    deck_dir = os.path.join(HERE, 'decks')
    names = args.decks or sorted(os.path.splitext(f)[0] for f in os.listdir(deck_dir) if f.endswith('.cir'))
    for equal in (False, True):
        cases = [Case(n, os.path.join(deck_dir, n + '.cir'), equal) for n in names]
        with ThreadPoolExecutor(max_workers=args.jobs) as pool:
            rows = list(pool.map(lambda c: run_case(c, args.program, args.keep), cases))
        print('\n' + ('With the deliberate rules made equal (%s; ngspice %s)' % (
            ', '.join(r[0] for r in RULES), NGSPICE_EQUAL_OPTIONS) if equal else 'As published'))
        summarise(rows)


def summarise(rows):
    print('%-34s %-4s %-4s %-4s %-5s %7s  %s' % ('circuit', 'read', 'ran', 'op', 'waves', 'time x', 'note'))
    for r in rows:
        ratio = '%7.2f' % r['ratio'] if r['ratio'] is not None else '      -'
        print('%-34s %-4s %-4s %-4s %-5s %s  %s' % (r['name'], mark(r['read']), mark(r['ran']), mark(r['op']),
                                                   mark(r['wave']), ratio, r['note'][:110]))
    total = len(rows)
    read = sum(1 for r in rows if r['read'])
    ran = sum(1 for r in rows if r['ran'])
    op_ok = sum(1 for r in rows if r['op'] is True)
    wave_ok = sum(1 for r in rows if r['wave'] is True)
    agree = sum(1 for r in rows if r['ran'] and r['op'] is not False and r['wave'] is not False
                and (r['op'] or r['wave']))
    print('%d circuits: %d read, %d ran, %d operating points agree, %d with waveforms agree, '
          '%d agree in everything compared' % (total, read, ran, op_ok, wave_ok, agree))


if __name__ == '__main__':
    main()
