"""The user journeys: each starts the program from a fresh account and does what a new user does in
the first hour, checking what the user sees and gets."""

import glob
import os
import re
import shutil
import subprocess
import time

from desktop import JourneyFailure

MAIN = r"^Quanterel( - |$)"
# The colour of wires and of the parts' texts on a new schematic.
WIRE = "#008000"

# The Analog palette's rows (Ctrl+1), in the order the program's component library lists them.
ANALOG_ROWS = ["Resistor", "Capacitor", "Inductor", "Transformer", "Diode", "NPN", "PNP", "NMOS", "PMOS",
               "Opamp", "Battery", "Pulse Source", "Sine Source", "Isource", "Switch", "Ground", "Tie"]


def check(condition, message):
    if not condition:
        raise JourneyFailure(message)


# ---------------------------------------------------------------------------------------------
# Steps shared by the journeys
def start_fresh(d, *arguments, cwd=None):
    """Starts the program as a new user does and closes the Tip of the Day it opens with."""
    d.start_program(*arguments, cwd=cwd)
    tip = d.wait_window(r"^Tip of the Day$", timeout=120)
    d.screenshot("started")
    d.activate(tip)
    d.key("Escape")
    d.wait_gone(r"^Tip of the Day$")
    main = d.wait_window(MAIN)
    d.expect_no_error_box("at start")
    return main


def main_title(d):
    """The main window's title; a box titled "Quanterel" is not taken for it while the main
    window names its document."""
    titles = [t for _, t in d.windows() if re.match(MAIN, t)]
    named = [t for t in titles if t.startswith("Quanterel - ")]
    return (named or titles or [""])[0]


def new_schematic(d):
    d.activate(d.wait_window(MAIN))
    d.menu("f", "n")
    d.wait_window(r"^New$")
    d.key("Return")
    d.wait_gone(r"^New$")
    d.wait_window(r"circuit\d+\.cir")
    return main_title(d)


class Schematic:
    """Places parts from the Analog palette and draws wires on the active schematic, on its grid:
    `anchor` is a screen point of the view taken as grid point (0, 0); a new window shows the
    grid at 6 pixels a step, and two zoom steps in make it 12."""

    GRID = 12

    def __init__(self, d, anchor=(420, 400)):
        self.d = d
        self.anchor = anchor

    def zoom_in_twice(self):
        self.d.move_pointer(*self.anchor)
        self.d.key("ctrl+KP_Add", "ctrl+KP_Add")

    def at(self, gx, gy):
        return self.anchor[0] + gx * self.GRID, self.anchor[1] + gy * self.GRID

    def open_palette(self):
        self.d.key("ctrl+1")
        self.palette = self.d.wait_window(r"^Analog$")
        return self.d.geometry(self.palette)

    def choose(self, name):
        x, y, w, h = self.d.geometry(self.palette)
        row = ANALOG_ROWS.index(name)
        self.d.click(x + 40, y + 30 + 14 * row)

    def place(self, name, gx, gy, value=None):
        self.choose(name)
        self.d.click(*self.at(gx, gy))
        if value is None:
            return
        dialog = self.d.wait_window("^" + re.escape(name) + ":")
        self.d.activate(dialog)
        self.d.type(value)
        self.d.key("Return")
        self.d.wait_gone("^" + re.escape(name) + ":")

    def wires(self, *segments):
        self.d.key("ctrl+w")
        for (x1, y1, x2, y2) in segments:
            self.d.drag(*self.at(x1, y1), *self.at(x2, y2))
        self.d.key("ctrl+e")


def draw_rc_circuit(d):
    """A pulse source driving a resistor and a capacitor to ground, drawn from the palette."""
    s = Schematic(d)
    s.zoom_in_twice()
    s.open_palette()
    d.screenshot("palette")
    # A part's texts stand right of or under it: the parts are placed with room for them.
    s.place("Pulse Source", 0, 0, "PULSE1")
    s.place("Resistor", 10, 0, "1K")
    s.place("Capacitor", 18, 0, "1U")
    s.place("Ground", 0, 8)
    d.expect_no_error_box("placing the parts")
    d.key("ctrl+e")
    s.wires((0, 0, 10, 0), (14, 0, 18, 0), (0, 4, 0, 8), (22, 0, 22, 8), (22, 8, 0, 8))
    d.screenshot("drawn")
    return s


class LimitsDialog:
    """An analysis's Limits dialog, worked by its place on the screen: the Run button and the
    first row of its waveform grid (plot group, X and Y expressions, numeric output)."""

    ROW_X = {"numeric": 68, "group": 91, "x": 169, "y": 352}

    def __init__(self, d, kind, row_y):
        self.d = d
        self.title = f"^{kind} Analysis Limits$"
        self.wid = d.wait_window(self.title)
        self.left, self.top, _, _ = d.geometry(self.wid)
        self.row_y = row_y

    def click(self, dx, dy):
        self.d.click(self.left + dx, self.top + dy)

    def first_row(self, x, y):
        # A new circuit's first row comes filled in: each field is typed over, as a user
        # selects what a field holds (End, Shift+Home) and types.
        for field, text in (("group", "1"), ("x", x), ("y", y)):
            self.click(self.ROW_X[field], self.row_y)
            self.d.key("End", "shift+Home")
            self.d.type(text)
        self.click(self.ROW_X["numeric"], self.row_y)

    def run(self, output, timeout=120, required=True):
        """Run, then waits for the numeric output file and checks that no error box opened (a
        run that lists nothing in a numeric output is waited for `timeout` seconds at most)."""
        before = os.path.getmtime(output) if os.path.exists(output) else 0
        self.click(51, 21)
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.d.error_boxes():
                break
            if os.path.exists(output) and os.path.getmtime(output) > before and "\n" in read_text(output):
                time.sleep(1)
                break
            time.sleep(0.3)
        self.d.expect_no_error_box(f"running {self.title}")
        check(os.path.exists(output) or not required, f"the run wrote no {output}")


def read_text(path):
    with open(path, encoding="latin-1") as f:
        return f.read()


def table_rows(path):
    """The numeric rows of a numeric output file's tables: lists of floats."""
    rows = []
    for line in read_text(path).splitlines():
        fields = line.split()
        try:
            rows.append([float(f) for f in fields])
        except ValueError:
            continue
    return [r for r in rows if r]


def exit_analysis(d):
    d.activate(d.wait_window(MAIN))
    d.key("F3")
    d.wait_window(r"^Quanterel - \[.*\.cir")


def run_transient(d, output, first=True):
    d.activate(d.wait_window(MAIN))
    d.menu("a", "t")
    limits = LimitsDialog(d, "Transient", 234)
    if first:
        d.type("2m")
        limits.first_row("T", "V(C1)")
    limits.run(output)
    return limits


def journey_first_circuit(d):
    main = start_fresh(d)
    # The first empty schematic goes (File Close); File New makes the user's circuit.
    d.activate(main)
    d.menu("f", "c")
    d.wait_gone(r"circuit1\.cir")
    title = new_schematic(d)
    data = os.path.join(d.home, ".local", "share", "quanterel")
    name = re.search(r"(circuit\d+)\.cir", title).group(1)
    s = draw_rc_circuit(d)
    # The new parts' names and values stand beside their symbols: none of the texts' green lies
    # on the bodies of the resistor (grid 10 to 14) and the capacitor (18 to 22), above or below
    # the line of their pins (where the wires run).
    shot = d.screenshot("labels")
    for part, gx in (("R1", 10), ("C1", 18)):
        x, y = s.at(gx, 0)
        on_body = sum(d.pixels(shot, (x + 6, top, 4 * Schematic.GRID - 12, 7)).get(WIRE, 0) for top in (y - 9, y + 3))
        check(on_body == 0, f"{part}'s texts lie on its symbol ({on_body} text pixels on its body)")
    # The pulse source's model goes into the circuit's text area (its Text page).
    d.activate(d.wait_window(MAIN))
    d.click(71, 996)
    d.type(".MODEL PULSE1 PUL (VZERO=0 VONE=1 P1=0.1M P2=0.11M P3=0.6M P4=0.61M P5=1M)")
    d.key("Return")
    d.click(100, 996)
    # Transient from the Analysis menu: the new circuit runs although it was never saved.
    limits = run_transient(d, os.path.join(data, name + ".TNO"))
    d.key("Escape")
    d.wait_gone(limits.title)
    shot = d.screenshot("transient")
    check(d.non_background(shot, (100, 150, 1000, 700)) > 500, "the transient plot shows no curve")
    tno = table_rows(os.path.join(data, name + ".TNO"))
    check(tno and abs(tno[0][0]) < 1e-9 and abs(tno[0][1]) < 1e-6, f"V(C1) does not start at 0: {tno[:2]}")
    # The cursors (F8) read the curve: their yellow value tags show on the plot.
    d.activate(d.wait_window(MAIN))
    d.key("F8")
    time.sleep(1)
    shot = d.screenshot("cursors")
    tags = d.pixels(shot, (0, 90, 1280, 880)).get("#FFFF00", 0)
    check(tags > 200, f"no cursor tags on the plot ({tags} yellow pixels)")
    exit_analysis(d)
    # AC from the Analysis menu: the RC low pass is 3 dB down near 159 Hz.
    d.menu("a", "a")
    limits = LimitsDialog(d, "AC", 234)
    d.type("1Meg,10")
    limits.first_row("F", "DB(V(C1))")
    limits.run(os.path.join(data, name + ".ANO"))
    d.key("Escape")
    ano = table_rows(os.path.join(data, name + ".ANO"))
    low = [r for r in ano if len(r) == 2 and abs(r[0] - 0.010) < 1e-6]
    check(low and abs(low[0][1] + 0.017) < 0.005, f"DB(V(C1)) at 10 Hz is not -0.017: {low}")
    d.screenshot("ac")
    exit_analysis(d)
    # DC from the Analysis menu: V1 swept from 0 to 10 V; no current flows, V(C1) follows.
    d.menu("a", "d")
    limits = LimitsDialog(d, "DC", 275)
    limits.click(226, 99)
    d.type("V1")
    limits.first_row("DCINPUT1", "V(C1)")
    limits.run(os.path.join(data, name + ".DNO"))
    d.key("Escape")
    dno = [r for r in table_rows(os.path.join(data, name + ".DNO")) if len(r) == 2]
    check(len(dno) > 10 and all(abs(a - b) < 1e-3 for a, b in dno), f"V(C1) does not follow V1: {dno[:5]}")
    d.screenshot("dc")
    exit_analysis(d)
    # Save As into the user's own folder, close, open again and run: the output lands beside it.
    saved = os.path.join(d.work, "first.cir")
    d.menu("f", "a")
    save_as_dialog(d, saved)
    check(os.path.exists(saved), "Save As wrote no file")
    text = read_text(saved)
    for part in ("PART,V1", "PART,R1", "PART,C1", "PULSE1"):
        check(part in text, f"the saved circuit lacks {part}")
    d.screenshot("saved")
    # Ctrl+F4 closes it, as the File menu's Close says.
    d.activate(d.wait_window(MAIN))
    d.click(640, 700)
    d.key("ctrl+F4")
    d.wait_gone(r"first\.cir", 20)
    d.key("ctrl+o")
    save_as_dialog(d, saved, title=r"^Open")
    d.wait_window(r"first\.cir")
    run_transient(d, os.path.join(d.work, "first.TNO"), first=False)
    d.key("Escape")
    d.screenshot("reopened-run")
    exit_analysis(d)
    status = d.quit_program()
    check(status == 0, f"the program ended with status {status}")


def save_as_dialog(d, path, title=r"^Save"):
    """A file dialog answered by typing the full path into its name field."""
    dialog = d.wait_window(title)
    d.activate(dialog)
    d.key("ctrl+a")
    d.type(path)
    d.key("Return")
    time.sleep(1)
    for wid, t in d.windows():
        if re.search(r"already exists|Confirm", t):
            d.activate(wid)
            d.key("alt+y")
    d.wait_gone(title)


JOURNEYS = {
    "first_circuit": journey_first_circuit,
}


def wait_stable(path, quiet=1.5, timeout=300):
    deadline = time.time() + timeout
    last = None
    since = time.time()
    while time.time() < deadline:
        now = os.path.getsize(path), os.path.getmtime(path)
        if now != last:
            last, since = now, time.time()
        elif time.time() - since >= quiet:
            return
        time.sleep(0.3)


# ---------------------------------------------------------------------------------------------
# (c) A schematic, a plot and a text circuit printed: with no printer each goes to a PDF file.
def print_to_pdf(d, label):
    """File > Print as a user answers it without a printer: the print dialog's OK, the box
    that says the pages go to a PDF file, and the proposed file name taken as it is. Returns the
    PDF written."""
    before = set(glob.glob(os.path.join(d.root, "**", "*.pdf"), recursive=True))
    d.activate(d.wait_window(MAIN))
    d.menu("f", "p")
    deadline = time.time() + 90
    saw_file_dialog = False
    while time.time() < deadline:
        d.check_alive()
        after = set(glob.glob(os.path.join(d.root, "**", "*.pdf"), recursive=True)) - before
        if after and saw_file_dialog:
            path = after.pop()
            wait_stable(path, quiet=1.0)
            d.screenshot(label)
            return path
        for wid, title in d.windows():
            if re.match(MAIN, title) or title == "Analog":
                continue
            d.activate(wid)
            if title.startswith("Print to PDF"):
                saw_file_dialog = True
            d.key("Return")
            break
        time.sleep(0.5)
    d.screenshot(label + "-timeout")
    raise JourneyFailure(f"printing the {label} wrote no PDF file; windows: {d.titles()}")


def pdf_checks(d, pdf, words, label, fault_blank=None, fault_text=None):
    name = os.path.basename(pdf)
    check("[*]" not in name, f"the proposed PDF name holds Qt's placeholder: {name}")
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True).stdout
    missing = [w for w in words if w.upper() not in text.upper()]

    def text_inside():
        check(not missing, f"the {label} PDF's text lacks {missing}; its text: {' '.join(text.split())[:300]!r}")

    raster = os.path.join(d.work, label + "-page")
    subprocess.run(["pdftoppm", "-r", "30", "-f", "1", "-l", "1", "-png", pdf, raster], check=True)
    page = sorted(glob.glob(raster + "*.png"))[0]
    shutil.copy(page, os.path.join(d.screenshot_dir, f"{d.name}-{label}-page.png"))
    _, _, w, h = page_size(page)
    inked = d.non_background(page, (0, 0, w, h))

    def not_blank():
        check(inked > 50, f"the {label} PDF's first page is blank ({inked} inked pixels)")

    for check_fn, fault in ((text_inside, fault_text or fault_blank), (not_blank, fault_blank)):
        if fault:
            d.expected_to_fail(fault, check_fn)
        else:
            check_fn()


def page_size(png):
    out = subprocess.run(["identify", "-format", "%w %h", png], capture_output=True, text=True).stdout.split()
    return 0, 0, int(out[0]), int(out[1])


def journey_print_pdf(d):
    work = os.path.join(d.work, "examples")
    shutil.copytree(os.path.join(d.source_dir, "examples"), work)
    start_fresh(d, cwd=work)
    new_schematic(d)
    d.key("ctrl+o")
    save_as_dialog(d, os.path.join(work, "rc_filter.cir"), title=r"^Open")
    d.wait_window(r"rc_filter\.cir")
    pdf = print_to_pdf(d, "schematic")
    pdf_checks(d, pdf, ["R1", "C1", "V1"], "schematic")
    # The plot of its transient run.
    d.menu("a", "t")
    limits = LimitsDialog(d, "Transient", 0)
    limits.run(os.path.join(work, "rc_filter.TNO"))
    wait_stable(os.path.join(work, "rc_filter.TNO"))
    d.key("Escape")
    pdf = print_to_pdf(d, "plot")
    pdf_checks(d, pdf, ["V(IN)", "V(OUT)", "Temperature"], "plot")
    exit_analysis(d)
    # A text circuit.
    d.key("ctrl+o")
    save_as_dialog(d, os.path.join(work, "rc_filter.ckt"), title=r"^Open")
    d.wait_window(r"rc_filter\.ckt")
    pdf = print_to_pdf(d, "text")
    pdf_checks(d, pdf, ["R1", "C1", "V1"], "text")
    # The Windows menu names the open windows without Qt's "[*]" placeholder.
    d.menu("w")
    time.sleep(1)
    d.screenshot("windows-menu")
    d.key("Escape")
    status = d.quit_program()
    check(status == 0, f"the program ended with status {status}")


JOURNEYS["print_pdf"] = journey_print_pdf


# ---------------------------------------------------------------------------------------------
# (f) The filter designer's circuit built as a new schematic and run.
def journey_filter_designer(d):
    start_fresh(d)
    d.menu("d", "a")
    designer = d.wait_window(r"^Active Filter Designer$")
    d.screenshot("designer")
    d.activate(designer)
    d.key("Return")
    d.wait_gone(r"^Active Filter Designer$")
    # A new schematic beside the first empty one.
    d.wait_window(r"circuit2\.cir")
    d.screenshot("built")
    check_default_filter_response(d, "response")
    exit_analysis(d)
    status = d.quit_program()
    check(status == 0, f"the program ended with status {status}")


def check_default_filter_response(d, screenshot):
    """AC from the Analysis menu on the designer's new circuit2: the default design is a
    fourth-order Butterworth low pass, 3 dB down at 1 kHz, 20 dB down by 2 kHz."""
    d.menu("a", "a")
    limits = LimitsDialog(d, "AC", 234)
    limits.click(LimitsDialog.ROW_X["numeric"], 234)
    output = os.path.join(d.home, ".local", "share", "quanterel", "circuit2.ANO")
    limits.run(output)
    wait_stable(output)
    d.key("Escape")
    d.screenshot(screenshot)
    rows = [r for r in table_rows(output) if len(r) >= 2]
    passband = [r[1] for r in rows if r[0] <= 0.2]
    stopband = [r[1] for r in rows if 2.0 <= r[0] <= 10.0]
    check(passband and all(abs(g) < 0.5 for g in passband), f"the pass band is not flat: {passband[:5]}")
    check(stopband and all(g < -20 for g in stopband), f"the stop band is not 20 dB down: {stopband[:5]}")


JOURNEYS["filter_designer"] = journey_filter_designer


# ---------------------------------------------------------------------------------------------
# (h) The Shape Editor saves the user's copy of the shape library; with that copy gone, the
# program starts on its own library again.
def journey_shape_library(d):
    main = start_fresh(d)
    d.activate(main)
    d.menu("w", "s")
    editor = d.wait_window(r"^Shape Editor$")
    left, top, _, _ = d.geometry(editor)
    d.click(left + 65, top + 15)  # the Save button of its tool bar
    d.wait_window(r"^Save Shape as$")
    d.key("Return")
    d.wait_gone(r"^Save Shape as$")
    copy = os.path.join(d.home, ".local", "share", "quanterel", "Standard.shp")
    check(os.path.exists(copy), "the Shape Editor saved no copy of Standard.shp in the data folder")
    d.screenshot("shape-editor")
    d.activate(d.wait_window(r"^Shape Editor$"))
    d.key("alt+c")
    d.wait_gone(r"^Shape Editor$")
    status = d.quit_program()
    check(status == 0, f"the program ended with status {status}")
    # The copy goes; the next start reports it at most once and draws the parts' symbols.
    os.remove(copy)
    d.start_program()
    boxes = []
    deadline = time.time() + 180
    while time.time() < deadline:
        d.check_alive()
        titles = d.titles()
        if "Tip of the Day" in titles:
            break
        for wid, title in d.windows():
            if re.search(r"Error|Warning", title):
                if not boxes:
                    d.screenshot("start-error-box")
                boxes.append(title)
                d.activate(wid)
                d.key("Return")
        time.sleep(0.3)
    check(len(boxes) <= 1, f"{len(boxes)} error boxes at the start without the user's shape library")
    tip = d.wait_window(r"^Tip of the Day$")
    d.activate(tip)
    d.key("Escape")
    d.wait_gone(r"^Tip of the Day$")
    s = Schematic(d)
    s.zoom_in_twice()
    s.open_palette()

    # The Resistor is the palette's highlighted entry already: a click on it chooses it all the same.
    s.place("Resistor", 0, 0, "1K")
    d.expect_no_error_box("placing a resistor")
    shot = d.screenshot("resistor")
    # The resistor's zigzag: ink along its body between its pins, not a box with a message.
    x, y = s.at(0, 0)
    inked = d.non_background(shot, (x + 8, y - 6, 4 * Schematic.GRID - 16, 12))
    check(inked > 20, f"the resistor's symbol is not drawn ({inked} inked pixels)")
    status = d.quit_program()
    check(status == 0, f"the program ended with status {status}")


JOURNEYS["shape_library"] = journey_shape_library


# ---------------------------------------------------------------------------------------------
# (e) An example opened as it is shown, its node numbers, Probe on a named and an unnamed node,
# and a part's name in V() of the Limits dialog.
SCHEMATIC_AREA = (0, 100, 1250, 860)  # below the tool bars, left of the scroll bar, above the page tabs


def ink_box(d, shot, box=SCHEMATIC_AREA):
    """The bounding box (left, top, right, bottom) of everything drawn in a box of a screenshot."""
    width, _, data = d.raster(shot)
    x0, y0, w, h = box
    left, top, right, bottom = None, None, None, None
    for y in range(y0, y0 + h, 2):
        row = data[3 * (y * width + x0):3 * (y * width + x0 + w)]
        inked = [i // 3 for i in range(0, len(row), 3) if row[i:i + 3] != b"\xff\xff\xff"]
        if inked:
            left = min(left if left is not None else 99999, inked[0] + x0)
            right = max(right if right is not None else -1, inked[-1] + x0)
            top = y if top is None else top
            bottom = y
    return left, top, right, bottom


def journey_probe(d):
    work = os.path.join(d.work, "examples")
    shutil.copytree(os.path.join(d.source_dir, "examples"), work)
    # The RC filter with its input node left unnamed.
    text = read_text(os.path.join(work, "rc_filter.cir"))
    text, removed = re.subn(r"\[Grid Text\]\r?\nText=IN\r?\nGrid=\d+,\d+\r?\n\r?\n", "", text)
    check(removed == 1, "rc_filter.cir names no node IN")
    with open(os.path.join(work, "probe.cir"), "w", encoding="latin-1", newline="") as f:
        f.write(text)
    start_fresh(d, cwd=work)
    d.key("ctrl+o")
    save_as_dialog(d, os.path.join(work, "probe.cir"), title=r"^Open")
    d.wait_window(r"probe\.cir")
    time.sleep(1)
    shot = d.screenshot("opened")
    # The example opens at a zoom where it fills the window, not small in its top-left corner.
    left, top, right, bottom = ink_box(d, shot)
    check(left is not None and (right - left > 0.45 * SCHEMATIC_AREA[2] or bottom - top > 0.45 * SCHEMATIC_AREA[3]),
          f"the opened example covers only ({left}, {top})-({right}, {bottom}) of the window")
    # View > Node Numbers draws the numbered boxes on the nodes.
    d.menu("o", "v")
    d.key("Down", "Down", "Down", "Return")
    time.sleep(1)
    numbered = d.screenshot("node-numbers")
    check(d.changed_pixels(shot, numbered, SCHEMATIC_AREA) > 30, "View > Node Numbers draws no node numbers")
    d.menu("o", "v")
    d.key("Down", "Down", "Down", "Return")
    # Probe Transient, the circuit and the plot side by side (Windows > Tile Vertical).
    d.key("ctrl+alt+1")
    d.wait_window(r"Transient Analysis")
    time.sleep(2)
    d.expect_no_error_box("starting Probe Transient")
    d.key("shift+F4")
    time.sleep(2)
    shot = d.screenshot("probe-tiled")
    # The unnamed input node: the one upright wire, from the source up to R1; the named node
    # OUT: the longest level wire, from C1 to R2.
    upright = d.runs(shot, WIRE, SCHEMATIC_AREA, vertical=True)
    level = d.runs(shot, WIRE, SCHEMATIC_AREA)
    check(upright and level, "the tiled circuit window shows no wires")
    curves_before = d.non_background(shot, SCHEMATIC_AREA)
    for label, (_, x, y) in (("unnamed", upright[0]), ("named", level[0])):
        d.click(x, y)
        time.sleep(3)
        d.expect_no_error_box(f"probing the {label} node")
        shot = d.screenshot(f"probed-{label}")
        now = d.non_background(shot, SCHEMATIC_AREA)
        check(now > curves_before + 100, f"probing the {label} node plotted nothing")
        curves_before = now
    d.key("F3")
    time.sleep(2)
    # A part's name in V(): the voltage across the source.
    d.activate(d.wait_window(MAIN))
    d.menu("a", "t")
    limits = LimitsDialog(d, "Transient", 234)
    limits.first_row("T", "V(V1)")
    output = os.path.join(work, "probe.TNO")
    limits.run(output)
    wait_stable(output)
    d.key("Escape")
    d.screenshot("v-of-v1")
    rows = [r for r in table_rows(output) if len(r) >= 2]
    # PULSE(1 2 0.1M ...): 1 V at the start, 2 V once the edge at 0.1 ms has passed.
    check(rows and abs(rows[0][1] - 1.0) < 1e-3 and abs(rows[-1][1] - 2.0) < 1e-3,
          f"V(V1) is not the pulse across the source: {rows[:2]} ... {rows[-1:]}")
    exit_analysis(d)
    status = d.quit_program()
    check(status == 0, f"the program ended with status {status}")


JOURNEYS["probe"] = journey_probe


# The probe menu's choices outlive the program: One Trace chosen while probing a transient is in
# the settings the program writes at its end; after a new start the Probe menu shows it ticked,
# and the program writes it back at its second end.
def probe_settings_text(d):
    """The settings file's text that holds the probe menus' choices, or ""."""
    for folder, _, files in os.walk(d.home):
        for name in files:
            try:
                with open(os.path.join(folder, name), "rb") as f:
                    text = f.read().decode("latin-1")
            except OSError:
                continue
            if "[Probe]" in text:
                return text.replace("\r\n", "\n")
    return ""


def probe_transient_choice(text):
    """The Trace choice of the transient's [Probe] section."""
    m = re.search(r"\[Probe\]\nAnalysis=Transient\n(?:[^\[]*?\n)?Trace=(\w+)", text)
    return m.group(1) if m else None


def start_with_example(d, folder, name):
    """A fresh start in a work folder holding a copy of an example; the copy's path."""
    work = os.path.join(d.work, folder)
    os.makedirs(work)
    circuit = os.path.join(work, name)
    shutil.copy(os.path.join(d.source_dir, "examples", name), circuit)
    start_fresh(d, cwd=work)
    return circuit


def open_circuit(d, circuit):
    """File Open (Ctrl+O) with the path typed; waits for the circuit's window."""
    d.activate(d.wait_window(MAIN))
    d.key("ctrl+o")
    save_as_dialog(d, circuit, title=r"^Open")
    d.wait_window(re.escape(os.path.basename(circuit)))


def probe_rc_filter(d, circuit):
    open_circuit(d, circuit)
    d.key("ctrl+alt+1")
    d.wait_window(r"Transient Analysis")
    time.sleep(2)
    d.expect_no_error_box("starting Probe Transient")


def journey_probe_settings(d):
    circuit = start_with_example(d, "probe", "rc_filter.cir")
    work = os.path.dirname(circuit)
    probe_rc_filter(d, circuit)
    # Probe > One Trace, six entries up from the first (the menu wraps round to Exit Probe, Graph
    # Group, Save V and I Only, Save All, Many Traces), past no entry that may be greyed.
    d.key("alt+p")
    time.sleep(0.5)
    first_menu = d.screenshot("probe-menu")
    d.key("Up", "Up", "Up", "Up", "Up", "Up", "Return")
    time.sleep(1)
    d.key("F3")
    time.sleep(1)
    status = d.quit_program()
    check(status == 0, f"the program ended with status {status}")
    check(probe_transient_choice(probe_settings_text(d)) == "One",
          f"One Trace is not in the settings after the first run: {probe_settings_text(d)[:600]!r}")
    # A new start with the same settings: probing the transient again, the menu shows the choice.
    start_fresh(d, cwd=work)
    probe_rc_filter(d, circuit)
    d.key("alt+p")
    time.sleep(0.5)
    restarted_menu = d.screenshot("probe-menu-after-restart")
    # The same menu over the same window: only the ticks moved, from Many Traces to One Trace.
    check(d.changed_pixels(first_menu, restarted_menu, (0, 0, 1280, 1024)) > 20,
          "the probe menu after the new start looks as it did before One Trace was chosen")
    d.key("Escape")
    d.key("F3")
    time.sleep(1)
    status = d.quit_program()
    check(status == 0, f"the program ended with status {status}")
    check(probe_transient_choice(probe_settings_text(d)) == "One",
          f"the new start did not keep One Trace: {probe_settings_text(d)[:600]!r}")


JOURNEYS["probe_settings"] = journey_probe_settings


# ---------------------------------------------------------------------------------------------
# A PCB netlist from the File menu's Translate popup
LOWPASS_WITH_PACKAGES = (
    "[Main]\nFileType=CIR\nVersion=6.00\nProgram=Quanterel\nScreen=1280,1024\n"
    "\n[Comp]\nName=V\nGrid=4,10\n\n[Attr]\nONV=8,0,PART,V1\nStyle=8192\n"
    "\n[Attr]\nONV=8,12,VALUE,DC 1\nStyle=8192\n"
    "\n[Comp]\nName=Ground\nGrid=4,14\n"
    "\n[Wire]\nGrids=4,10,10,10\n"
    "\n[Comp]\nName=Resistor\nGrid=10,10\n\n[Attr]\nONV=0,-12,PART,R7\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,VALUE,1K\nStyle=8192\n\n[Attr]\nONV=0,24,PACKAGE,AXIAL-0.4\nStyle=0\n"
    "\n[Comp]\nName=Capacitor\nGrid=14,10\n\n[Attr]\nONV=0,-12,PART,C9\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,VALUE,1U\nStyle=8192\n\n[Attr]\nONV=0,24,PACKAGE,RADIAL-0.1\nStyle=0\n"
    "\n[Comp]\nName=Ground\nGrid=18,10\n"
    "\n[Wire]\nGrids=14,10,14,18\n"
    "\n[Comp]\nName=Resistor\nGrid=14,18\n\n[Attr]\nONV=0,-12,PART,R3\nStyle=8192\n"
    "\n[Attr]\nONV=0,12,VALUE,10K\nStyle=8192\n\n[Attr]\nONV=0,24,PACKAGE,0805\nStyle=0\n"
    "\n[Comp]\nName=Ground\nGrid=18,18\n"
    "\n[Grid Text]\nText=OUT\nGrid=14,18\n")


def journey_pcb_netlist(d):
    """A schematic whose parts carry packages written as an Accel netlist from File > Translate:
    the netlist and its error listing open in text windows, the netlist names the parts in the
    order of their places, and the schematic keeps its own names."""
    work = os.path.join(d.work, "board")
    os.makedirs(work)
    circuit = os.path.join(work, "lowpass.cir")
    with open(circuit, "w") as f:
        f.write(LOWPASS_WITH_PACKAGES)
    start_fresh(d, cwd=work)
    d.activate(d.wait_window(MAIN))
    d.key("ctrl+o")
    save_as_dialog(d, circuit, title=r"^Open")
    d.wait_window(r"lowpass\.cir")
    d.screenshot("schematic")
    netlist = os.path.join(work, "lowpass.NET")
    d.menu("f", "t", "a")
    save_as_dialog(d, netlist)
    # The netlist's window comes in front; its error listing's window stands behind it.
    d.wait_window(r"lowpass\.NET", 60)
    d.expect_no_error_box("after the export")
    d.screenshot("netlist")
    text = read_text(netlist)
    check(text.startswith("ACCEL_ASCII"), f"the netlist is not Accel ASCII: {text[:40]!r}")
    for name in ("R1", "R2", "C1", "AX400", "RAD100"):
        check(name in text, f"the netlist lacks {name}")
    for name in ("R7", "R3", "C9"):
        check(name not in text, f"the netlist keeps the schematic's name {name}")
    listing = read_text(os.path.join(work, "lowpass.ERR"))
    check("Warning 'V1' has no Package" in listing, f"the error listing lacks the source's warning: {listing!r}")
    # The schematic keeps its names: the text windows closed (Ctrl+F4) until the schematic is in
    # front, then saved under a new name, its file names R7, R3 and C9.
    for _ in range(3):
        if re.search(r"lowpass\.cir", main_title(d)):
            break
        d.activate(d.wait_window(MAIN))
        d.click(640, 600)
        d.key("ctrl+F4")
        time.sleep(1)
    d.wait_window(r"lowpass\.cir", 20)
    check(not any(re.search(r"lowpass\.(NET|ERR)", t) for _, t in d.windows()), "a text window is still in front")
    copy = os.path.join(work, "kept.cir")
    d.menu("f", "a")
    save_as_dialog(d, copy)
    kept = read_text(copy)
    for name in ("PART,R7", "PART,R3", "PART,C9"):
        check(name in kept, f"the schematic lost {name} after the export")
    d.screenshot("schematic-kept")


# The schematic written as a SPICE netlist from File > Translate: the Translate to SPICE dialog
# proposes a file beside the circuit, OK writes it (in the dialect chosen last, PSpice at first)
# and shows it in a text window; the netlist holds the schematic's parts and its transient.
def journey_spice_netlist(d):
    circuit = start_with_example(d, "export", "rc_filter.cir")
    work = os.path.dirname(circuit)
    open_circuit(d, circuit)
    d.menu("f", "t", "n")
    dialog = d.wait_window(r"^Translate to SPICE$")
    d.activate(dialog)
    d.screenshot("dialog")
    d.key("Return")
    d.wait_gone(r"^Translate to SPICE$")
    d.wait_window(r"(?i)rc_filter\.ckt", 60)
    d.expect_no_error_box("after the export")
    d.screenshot("netlist")
    written = [f for f in os.listdir(work) if f.lower() == "rc_filter.ckt"]
    check(written, f"no netlist beside the circuit: {sorted(os.listdir(work))}")
    netlist = os.path.join(work, written[0])
    text = read_text(netlist)
    for statement in (".TRAN", ".END"):
        check(re.search(r"^" + re.escape(statement) + r"\b", text, re.I | re.M), f"the netlist lacks {statement}: {text!r}")
    for part in ("V1", "R1", "C1"):
        check(re.search(r"^" + part + r"\s", text, re.I | re.M), f"the netlist lacks the part {part}: {text!r}")


# (d) The values of a run on the schematic: an example runs its transient analysis; back in the
# circuit window, View > Current, Power and Condition show them beside the parts; a value's box
# dragged with the mouse keeps its place in the saved circuit.
def first_changed_pixel(d, first, second, box=SCHEMATIC_AREA):
    """The top-left-most pixel of a box that differs between two screenshots, or None."""
    width, _, a = d.raster(first)
    _, _, b = d.raster(second)
    x0, y0, w, h = box
    for y in range(y0, y0 + h):
        start, end = 3 * (y * width + x0), 3 * (y * width + x0 + w)
        if a[start:end] != b[start:end]:
            for x in range(w):
                if a[start + 3 * x:start + 3 * x + 3] != b[start + 3 * x:start + 3 * x + 3]:
                    return x0 + x, y
    return None


def view_menu_item(d, downs):
    """Options > View and the entry that many steps below its first."""
    d.activate(d.wait_window(MAIN))
    d.menu("o", "v")
    d.key(*(["Down"] * downs), "Return")
    time.sleep(1)


def journey_analysis_values(d):
    work = os.path.join(d.work, "values")
    os.makedirs(work)
    path = os.path.join(work, "diode_bridge.cir")
    shutil.copy(os.path.join(d.source_dir, "examples", "diode_bridge.cir"), path)
    start_fresh(d, cwd=work)
    d.key("ctrl+o")
    save_as_dialog(d, path, title=r"^Open")
    d.wait_window(r"diode_bridge\.cir")
    time.sleep(1)
    d.activate(d.wait_window(MAIN))
    d.menu("a", "t")
    limits = LimitsDialog(d, "Transient", 234)
    limits.run(os.path.join(work, "diode_bridge.TNO"))
    d.key("Escape")
    d.wait_gone(limits.title)
    exit_analysis(d)
    time.sleep(1)
    before = d.screenshot("after-run")
    # View: Current, Power and Condition (below Node Voltages / States).
    for downs in (5, 6, 7):
        view_menu_item(d, downs)
    d.expect_no_error_box("showing the values")
    shown = d.screenshot("values-shown")
    changed = d.changed_pixels(before, shown, SCHEMATIC_AREA)
    check(changed > 200, f"View > Current, Power and Condition draw no values ({changed} pixels changed)")
    corner = first_changed_pixel(d, before, shown)
    check(corner is not None, "no value box found on the schematic")
    # The topmost box, taken inside its top-left corner and dragged right and down.
    x, y = corner[0] + 4, corner[1] + 4
    d.drag(x, y, x + 48, y + 24)
    time.sleep(1)
    dragged = d.screenshot("value-dragged")
    check(d.changed_pixels(shown, dragged, SCHEMATIC_AREA) > 50, "the dragged value box did not move")
    moved = first_changed_pixel(d, shown, dragged)
    check(moved is not None, "dragging the value box changed nothing")
    d.activate(d.wait_window(MAIN))
    d.key("ctrl+s")
    time.sleep(2)
    d.expect_no_error_box("saving the circuit")
    text = read_text(path)
    section = text.find("[Condition Offsets]")
    check(section >= 0, "the saved circuit has no [Condition Offsets] section")
    offsets = re.findall(r"Offset=([^,\r\n]+),(\d+),(-?\d+),(-?\d+),(-?\d+),(-?\d+)", text[section:].split("\n[")[0])
    check(any(int(dx) > 0 and int(dy) > 0 for _, _, _, _, dx, dy in offsets),
          f"the saved circuit keeps no moved value box: {offsets}")
    # Border and Title frame the printed sheet on the screen (below Pin Connections).
    view_menu_item(d, 9)
    view_menu_item(d, 10)
    framed = d.screenshot("sheet-border-title")
    check(d.changed_pixels(dragged, framed, SCHEMATIC_AREA) > 100, "View > Border and Title draw no sheet frame")
    status = d.quit_program()
    check(status == 0, f"the program ended with status {status}")


JOURNEYS["pcb_netlist"] = journey_pcb_netlist
JOURNEYS["spice_netlist"] = journey_spice_netlist
JOURNEYS["analysis_values"] = journey_analysis_values
# (d) stepping and Monte Carlo, node numbers on a drawn circuit: journeys of their own file.
import run_families_journeys  # noqa: E402,F401  (adds its journeys to JOURNEYS)
# (b) every example opened and run: journeys of their own file.
import examples_journeys  # noqa: E402,F401  (adds its journeys to JOURNEYS)
