"""(b) Every example opened and each analysis it has run from the Analysis menu with no error box,
the numeric output of each run the one a batch run of the same file writes; the plots of a decade
DC sweep and of a 5 V sine looked at as a user sees them.

The examples are shared out over four journeys (examples_1 to examples_4) that run side by side,
each with a program of its own on a display of its own. Each journey starts the program once and
opens its examples in turn; every wait polls for what a user would see (a window, a title, the
numeric output written) instead of sleeping a fixed time."""

import os
import re
import shutil
import subprocess
import time

from desktop import JourneyFailure
from journeys import JOURNEYS, MAIN, LimitsDialog, check, main_title, new_schematic, read_text, start_fresh

SHARDS = 4
# The analysis letters: the Analysis menu's mnemonic, the Limits dialog's title and the numeric output.
KIND_KEYS = {"T": ("t", "Transient", ".TNO"), "A": ("a", "AC", ".ANO"), "D": ("d", "DC", ".DNO")}
# A text circuit of the journeys' own, beside the examples: a 5 V sine, whose plot must show it on
# an automatic Y range that fits it.
SINE_NAME = "sine_5v.ckt"
SINE_CIRCUIT = ("A 5 V sine across a resistor\n"
                "V1 1 0 SIN(0 5 1K)\n"
                "R1 1 0 1K\n"
                ".TRAN 10U 2M\n"
                ".PRINT TRAN V(1)\n"
                ".END\n")

# Faults found here and mended elsewhere: (example, analysis) -> what fails.
EXPECTED_EXAMPLE_FAULTS = {}
# Analyses whose start warns before their Limits dialog opens: the RC filter's source has no AC
# magnitude ("The AC signal magnitudes of all sources in this circuit are zero.").
EXAMPLE_WARNINGS = {("rc_filter.cir", "A")}


def example_names():
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples")
    # The ring oscillators of 101 to 1001 stages are benchmarks: under the test build's
    # sanitizers each would take minutes.
    return sorted(n for n in os.listdir(source)
                  if n.endswith((".cir", ".ckt")) and not re.search(r"_\d+\.ckt$", n))


def example_analyses(path):
    """The analyses a user runs on a file: its saved ones, or for a text circuit the ones its
    statements ask for. A circuit that asks for none (a schematic without saved limits, a text
    circuit with .OP alone) runs its transient, which gives its operating point."""
    text = read_text(path)
    kinds = []
    if path.lower().endswith(".cir"):
        for kind, name in (("T", "Transient"), ("A", "AC"), ("D", "DC")):
            if re.search(rf"^Analysis={name}\s*$", text, re.M | re.I):
                kinds.append(kind)
    else:
        for kind, statement in (("T", ".TRAN"), ("A", ".AC"), ("D", ".DC")):
            if re.search(rf"^\s*\{statement}\b", text, re.M | re.I):
                kinds.append(kind)
    if not kinds:
        kinds.append("T")
    # The RC filter schematic has only transient limits saved; its AC runs on the defaults.
    if os.path.basename(path) == "rc_filter.cir":
        kinds.append("A")
    return kinds


def stem(name):
    return os.path.splitext(name)[0]


def batch_outputs(d, source, files):
    """Runs the files as batches without a display; returns {name: folder of its outputs}. Files
    whose names differ only in their extension (rc_filter.cir, rc_filter.ckt) write the same
    output files, so each batch takes at most one of them, in a copy of the examples of its own."""
    groups = []
    for name, kinds in files:
        group = next((g for g in groups if stem(name).lower() not in g["stems"]), None)
        if group is None:
            group = {"folder": os.path.join(d.work, f"batch{len(groups) + 1}"), "stems": set(), "lines": []}
            shutil.copytree(source, group["folder"])
            groups.append(group)
        group["stems"].add(stem(name).lower())
        group["lines"].append((name, " ".join("/" + k for k in kinds)))
    env = dict(d.env)
    env.pop("DISPLAY")
    folders = {}
    for group in groups:
        batch = os.path.join(group["folder"], "journey.bat")
        with open(batch, "w") as f:
            # Plain names: a batch started in the folder finds its files there.
            f.write("".join(f"{name} {switches}\n" for name, switches in group["lines"]))
        subprocess.run([d.program, "@" + batch], env=env, cwd=group["folder"], capture_output=True, timeout=900)
        folders.update({name: group["folder"] for name, _ in group["lines"]})
    return folders


def text_rows(text):
    """The numeric rows of a numeric output's text (its tables, the operating point's voltages):
    lists of floats."""
    rows = []
    for line in text.splitlines():
        try:
            rows.append([float(f) for f in line.split()])
        except ValueError:
            continue
    return [r for r in rows if r]


def same_tables(gui, batch, values=True):
    """None when two outputs' texts hold the same numeric rows; with `values` false only their
    counts are compared (Monte Carlo runs draw their own random values each time)."""
    a, b = text_rows(gui), text_rows(batch)
    if len(a) != len(b):
        return f"{len(a)} numeric rows in the window's run, {len(b)} in the batch's"
    if not values:
        return None
    for ra, rb in zip(a, b):
        if len(ra) != len(rb) or any(abs(x - y) > 1e-3 * max(1.0, abs(x), abs(y)) for x, y in zip(ra, rb)):
            return f"rows differ: {ra} against {rb}"
    return None


def batch_analysis_text(path):
    """A batch's numeric output as far as the analysis's own: a text circuit's .TF and .SENS
    results, which a batch appends after its transient analysis, are the Transfer Function and
    Sensitivity dialogs' in a window."""
    text = read_text(path)
    end = re.search(r"^(Transfer Function|Sensitivity Analysis)\s*$", text, re.M)
    return text[:end.start()].rstrip("\n") + "\n" if end else text


def wait_for_output(d, output, batch_output, before, values, timeout=300):
    """Polls the numeric output the window's run writes until it is as long as the batch's, holds
    the batch's tables and has stopped growing; returns None then, else what differs at the end
    (or at the first error box, which the caller reports)."""
    batch = batch_analysis_text(batch_output)
    expected = len(batch.splitlines())
    name = os.path.basename(output)
    difference = f"the window's run wrote no {name}"
    last = None
    deadline = time.time() + timeout
    while time.time() < deadline:
        if d.error_boxes():
            return difference
        d.check_alive()
        if os.path.exists(output) and os.path.getmtime(output) > before:
            text = read_text(output)
            lines = len(text.splitlines())
            if lines < expected:
                difference = f"{name} has {lines} lines, the batch's {expected}"
            else:
                difference = same_tables(text, batch, values)
                if difference is None and len(text) == last:
                    return None
            last = len(text)
        time.sleep(0.25)
    return difference


def wait_plot_settled(d, timeout=120):
    """For a run that lists nothing in a numeric output: waits until the plot stops changing
    (two screenshots half a second apart the same, twice over)."""
    deadline = time.time() + timeout
    grabs = [os.path.join(d.root, f"settle{i}.png") for i in range(2)]
    grab = lambda i: subprocess.run(["import", "-window", "root", grabs[i % 2]], env=d.env, capture_output=True,
                                    timeout=30)
    grab(0)
    same, i = 0, 0
    while time.time() < deadline:
        if d.error_boxes():
            return
        time.sleep(0.5)
        i += 1
        grab(i)
        same = same + 1 if d.changed_pixels(grabs[(i - 1) % 2], grabs[i % 2], (0, 90, 1280, 880)) == 0 else 0
        if same >= 2:
            return
    raise JourneyFailure(f"the plot was still changing after {timeout} s")


# ---------------------------------------------------------------------------------------------
# Looking at a plot that fills the main window: its frame is drawn in grey; curves inside it are
# drawn in saturated colours, grids and texts in greys.
FRAME_GREY = b"\x80\x80\x80"


def plot_frame(d, shot):
    """The plot's frame (left, top, right, bottom): the longest grey rows and columns."""
    width, height, data = d.raster(shot)
    grey = lambda x, y: data[3 * (y * width + x):3 * (y * width + x) + 3] == FRAME_GREY
    rows = [y for y in range(90, height - 40) if sum(grey(x, y) for x in range(0, width, 4)) > width // 8 * 0.7 * 2]
    columns = [x for x in range(width) if sum(grey(x, y) for y in range(90, height - 40, 4)) > (height - 130) // 4 * 0.7]
    check(len(rows) >= 2 and len(columns) >= 2, f"no plot frame found in {os.path.basename(shot)}")
    return columns[0], rows[0], columns[-1], rows[-1]


def curve_points(d, shot):
    """{x: [y, ...]} of the pixels of saturated colour inside the plot's frame, and the frame."""
    left, top, right, bottom = plot_frame(d, shot)
    width, _, data = d.raster(shot)
    points = {}
    for y in range(top + 2, bottom - 1):
        for x in range(left + 2, right - 1):
            r, g, b = data[3 * (y * width + x):3 * (y * width + x) + 3]
            if max(r, g, b) - min(r, g, b) > 120:
                points.setdefault(x, []).append(y)
    return points, (left, top, right, bottom)


def check_decade_sweep_axis(d, shot):
    """`.DC DEC I1 1U 10M 5` of the diode curve: on a logarithmic X axis the diode's voltage
    against its current is a straight line (V grows by the same step each decade); on a linear
    axis it would climb at the left edge and then lie nearly flat."""
    points, _ = curve_points(d, shot)
    check(len(points) > 200, f"the DC sweep's curve is not drawn ({len(points)} columns)")
    xs = sorted(points)
    left, right = xs[0], xs[-1]
    at = lambda x: sum(points[x]) / len(points[x])
    middle = min(xs, key=lambda x: abs(x - (left + right) / 2))
    bend = abs(at(middle) - (at(left) + at(right)) / 2)
    rise = abs(at(left) - at(right))
    check(rise > 100 and bend < 0.05 * rise,
          f"the decade sweep's curve is not a straight line on a logarithmic X axis: it rises {rise:.0f} "
          f"pixels and its middle lies {bend:.0f} pixels off the line")


def check_sine_range(d, shot):
    """The automatic Y range of a 5 V sine holds it on five divisions: its step is the first of
    1, 2, 3, 4 and 5 times a power of ten whose five divisions, on multiples of the step, reach
    both peaks. For +-5 V that is 4 V, so the range is -12..8 and the curve spans half the plot's
    height, clear of both edges (a range that clips the curve or squeezes it flat is wrong)."""
    points, frame = curve_points(d, shot)
    ys = [y for column in points.values() for y in column]
    check(ys, "the sine's curve is not drawn")
    top, bottom = min(ys), max(ys)
    y0, h = frame[1], frame[3] - frame[1]
    span = (bottom - top) / h
    upper, lower = (top - y0) / h, (bottom - y0) / h
    check(0.45 < span < 0.55 and 0.1 < upper < 0.2 and 0.6 < lower < 0.7,
          f"the 5 V sine spans {span:.0%} of the plot's height, from {upper:.0%} to {lower:.0%} from the top: "
          f"its automatic Y range is not -12..8")


PLOT_CHECKS = {("diode_curve.ckt", "D"): check_decade_sweep_axis, (SINE_NAME, "T"): check_sine_range}
EXPECTED_PLOT_FAULTS = {}


# ---------------------------------------------------------------------------------------------
def focus(d, wid):
    """Activates a window unless it is the active one already."""
    if d.xdotool("getactivewindow", check=False).strip() != str(wid):
        d.activate(wid)


def open_example(d, path):
    """File Open with the path typed into the dialog; waits for the circuit's window."""
    focus(d, d.wait_window(MAIN))
    d.key("ctrl+o", delay=0.1)
    d.activate(d.wait_window(r"^Open"))
    d.key("ctrl+a", delay=0.05)
    d.xdotool("type", "--delay", "6", path)
    d.key("Return", delay=0.1)
    d.wait_gone(r"^Open", 30)
    d.wait_window(r"\[" + re.escape(path) + r"\*?\]$", 60)
    d.expect_no_error_box(f"opening {os.path.basename(path)}")


def leave_analysis(d, path):
    """F3 when an analysis holds the main window, until the circuit's own window is back."""
    focus(d, d.wait_window(MAIN))
    if re.search(r"Analysis\]$", main_title(d)):
        d.key("F3", delay=0.1)
        d.wait_window(r"\[" + re.escape(path) + r"\*?\]$", 30)
        focus(d, d.wait_window(MAIN))


def close_example(d, path):
    """Leaves the analysis and closes the circuit's window without saving; waits until it is gone."""
    leave_analysis(d, path)
    d.menu("f", "c")
    deadline = time.time() + 30
    while time.time() < deadline:
        windows = d.windows()
        if not any(path in t for _, t in windows):
            return
        main_open = any(t.startswith("Quanterel - ") for _, t in windows)
        for wid, t in windows:
            # Any other window, or a box titled as the program ("Save changes in ...?"): No.
            if (not re.match(MAIN, t) and t != "Analog") or (t == "Quanterel" and main_open):
                d.activate(wid)
                d.key("alt+n", delay=0.1)
        time.sleep(0.2)
    raise JourneyFailure(f"{os.path.basename(path)} did not close; windows: {d.titles()}")


def close_limits(d, limits):
    """Esc on the Limits dialog, the run ended. A note that closes itself (the count of digital
    warnings) may have taken the first Esc: the dialog is pressed again until it is gone."""
    for _ in range(3):
        found = [wid for wid, t in d.windows() if re.search(limits.title, t)]
        if not found:
            return
        focus(d, found[0])
        d.key("Escape", delay=0.1)
        deadline = time.time() + 5
        while time.time() < deadline and any(re.search(limits.title, t) for t in d.titles()):
            time.sleep(0.2)
    d.wait_gone(limits.title, 10)


def run_example_analysis(d, path, kind, batch_folder, expected_fault):
    name = os.path.basename(path)
    letter, title, extension = KIND_KEYS[kind]
    output = stem(path) + extension
    batch_output = os.path.join(batch_folder, stem(name) + extension)
    before = os.path.getmtime(output) if os.path.exists(output) else 0
    leave_analysis(d, path)
    d.menu("a", letter)
    if (name, kind) in EXAMPLE_WARNINGS:
        # The warning the program owes this circuit, answered OK as a user does.
        box = d.wait_window(r"Warning$", timeout=60)
        d.screenshot(f"{stem(name)}-{title}-warning")
        d.activate(box)
        d.key("Return", delay=0.1)
        d.wait_gone(r"Warning$")
    limits = LimitsDialog(d, title, 0)
    limits.click(51, 21)  # Run
    random_runs = re.search(r"^\[Monte Carlo Options\][^\[]*^Status=On", read_text(path), re.M | re.I)
    if os.path.exists(batch_output) or expected_fault:
        difference = (wait_for_output(d, output, batch_output, before, values=not random_runs)
                      if os.path.exists(batch_output) else f"the batch wrote no {os.path.basename(batch_output)}")
    else:
        # The batch lists nothing of this run (a schematic whose rows print nothing and that
        # computes no operating point): the window's run must only end without an error box.
        wait_plot_settled(d)
        difference = None
    d.expect_no_error_box(f"running {name} {title}")
    close_limits(d, limits)
    shot = d.screenshot(f"{stem(name)}-{title}")
    check(difference is None, f"{name} {title}: {difference}")
    look = PLOT_CHECKS.get((name, kind))
    if look and (name, kind) in EXPECTED_PLOT_FAULTS:
        d.expected_to_fail(EXPECTED_PLOT_FAULTS[(name, kind)], lambda: look(d, shot))
    elif look:
        look(d, shot)


def run_examples(d, names):
    source = os.path.join(d.work, "examples")
    shutil.copytree(os.path.join(d.source_dir, "examples"), source)
    with open(os.path.join(source, SINE_NAME), "w") as f:
        f.write(SINE_CIRCUIT)
    files = [(name, example_analyses(os.path.join(source, name))) for name in names]
    batch_folders = batch_outputs(d, source, files)
    gui_dir = os.path.join(d.work, "window")
    shutil.copytree(source, gui_dir)
    start_fresh(d, cwd=gui_dir)
    # A second schematic keeps the document windows maximized: the first one, untouched, gives
    # its place to the first file opened, which then opens in a window of its own size.
    new_schematic(d)
    failures = []
    for name, kinds in files:
        path = os.path.join(gui_dir, name)
        open_example(d, path)
        for kind in kinds:
            fault = EXPECTED_EXAMPLE_FAULTS.get((name, kind))
            one_run = lambda: run_example_analysis(d, path, kind, batch_folders[name], fault)
            try:
                if fault:
                    d.expected_to_fail(fault, one_run)
                else:
                    one_run()
            except JourneyFailure as failure:
                failures.append(str(failure))
            # Whatever a failed run left open goes before the next step.
            for wid, t in d.windows():
                if re.search(r"Error|Warning|Limits", t):
                    d.activate(wid)
                    d.key("Escape", delay=0.1)
        close_example(d, path)
    status = d.quit_program()
    check(status == 0, f"the program ended with status {status}")
    check(not failures, "; ".join(failures))


def examples_shard(index):
    def journey(d):
        names = [n for i, n in enumerate(example_names()) if i % SHARDS == index]
        if index == SHARDS - 1:
            names.append(SINE_NAME)
        run_examples(d, names)
    return journey


for _shard in range(SHARDS):
    JOURNEYS[f"examples_{_shard + 1}"] = examples_shard(_shard)
