"""Journeys through families of runs and through what a schematic shows of its nodes: stepping and
Monte Carlo with a performance and a histogram window; node numbers on a hand-drawn circuit; the
filter designer's circuit built as parts on a new schematic, laid out readably."""

import os
import re
import shutil
import time

from journeys import (JOURNEYS, MAIN, WIRE, LimitsDialog, Schematic, check, check_default_filter_response,
                      draw_rc_circuit, exit_analysis, main_title, new_schematic, read_text, save_as_dialog,
                      start_fresh, wait_stable)

# Inside the frame of a plot window that fills the main window: below its title line, above its
# axis labels, right of the Y labels.
PLOT_INSIDE = (60, 130, 1180, 800)
# Colours that are no curve: the background and the greys of grids.
NOT_CURVES = {"#FFFFFF", "#C0C0C0", "#808080", "#A0A0A4", "#F0F0F0"}


def curve_colours(d, shot, least=150):
    """The colours drawn inside the plot's frame by at least `least` pixels each."""
    return {c: n for c, n in d.pixels(shot, PLOT_INSIDE).items() if c not in NOT_CURVES and n >= least}


def open_example(d, work, name):
    d.activate(d.wait_window(MAIN))
    d.key("ctrl+o")
    save_as_dialog(d, os.path.join(work, name), title=r"^Open")
    d.wait_window(re.escape(name))
    time.sleep(1)
    d.expect_no_error_box(f"opening {name}")


def run_saved_transient(d, output):
    """Analysis > Transient of the active circuit with its saved limits, run to its end."""
    d.activate(d.wait_window(MAIN))
    d.menu("a", "t")
    limits = LimitsDialog(d, "Transient", 0)
    limits.run(output, timeout=300)
    wait_stable(output)
    d.key("Escape")
    d.wait_gone(limits.title)
    time.sleep(1)


def rise_time_sheet(d, low_field, high_field, ok_button):
    """The Properties sheet a new performance or histogram window opens with: Rise_Time of V(OUT)
    from 10 % to 90 % (its Low and High fields typed over), then OK."""
    sheet = d.wait_window(r"^Properties$")
    d.activate(sheet)
    left, top, _, _ = d.geometry(sheet)
    for (dx, dy), value in ((low_field, "0.1"), (high_field, "0.9")):
        d.click(left + dx, top + dy)
        d.key("ctrl+a")
        d.type(value)
    d.screenshot("rise-time-sheet")
    d.click(left + ok_button[0], top + ok_button[1])
    d.wait_gone(r"^Properties$")
    time.sleep(2)


def journey_stepping_monte_carlo(d):
    work = os.path.join(d.work, "examples")
    shutil.copytree(os.path.join(d.source_dir, "examples"), work)
    start_fresh(d, cwd=work)
    # R1 stepped from 1K to 2K in five steps: five curves, each in a colour of its own.
    open_example(d, work, "rc_step_rise.cir")
    output = os.path.join(work, "rc_step_rise.TNO")
    run_saved_transient(d, output)
    shot = d.screenshot("stepped")
    colours = curve_colours(d, shot)
    check(len(colours) >= 5, f"the five stepped runs are not told apart by colour: {colours}")
    # Transient > Performance Windows > Add: the rise time against R1, RC ln 9 = 2.2 ms at 1K
    # growing in proportion to R1.
    d.menu("t", "p", "a")
    rise_time_sheet(d, (575, 251), (706, 251), (494, 363))
    title = main_title(d)
    check(re.search(r"Performance:Rise_Time\(V\(OUT\),1,1,0\.1,0\.9\) vs R1", title),
          f"no performance window of the rise time: {title}")
    shot = d.screenshot("performance")
    runs = d.runs(shot, "#0000FF", PLOT_INSIDE, vertical=True)
    check(len(runs) > 100, f"the performance window draws no curve ({len(runs)} blue columns)")
    # The curve rises from left to right: R1 = 2K charges twice as slowly as 1K.
    columns = sorted((x, y) for _, x, y in runs)
    (x_left, y_left), (x_right, y_right) = columns[0], columns[-1]
    check(x_right - x_left > 800 and y_right < y_left - 300,
          f"the rise time does not grow with R1: ({x_left}, {y_left}) to ({x_right}, {y_right})")
    exit_analysis(d)
    # Twenty Monte Carlo runs with R1's 10 % lot tolerance: the curves apart in colours, then
    # Monte Carlo > Add Histogram of their rise times.
    open_example(d, work, "rc_monte_carlo.cir")
    output = os.path.join(work, "rc_monte_carlo.TNO")
    run_saved_transient(d, output)
    shot = d.screenshot("monte-carlo")
    colours = curve_colours(d, shot, least=60)
    check(len(colours) >= 5, f"the Monte Carlo runs are not told apart by colour: {colours}")
    d.menu("m", "a")
    rise_time_sheet(d, (347, 181), (558, 181), (386, 308))
    title = main_title(d)
    check(re.search(r"Monte Carlo:Rise_Time\(V\(OUT\),1,1,0\.1,0\.9\)", title), f"no histogram window: {title}")
    shot = d.screenshot("histogram")
    bars = d.pixels(shot, (20, 200, 1100, 560))
    check(bars.get("#0000FF", 0) > 5000 and bars.get("#FF0000", 0) > 2000,
          f"the histogram shows no bars: {sorted(bars.items(), key=lambda c: -c[1])[:5]}")
    exit_analysis(d)
    status = d.quit_program()
    check(status == 0, f"the program ended with status {status}")


JOURNEYS["stepping_monte_carlo"] = journey_stepping_monte_carlo


# ---------------------------------------------------------------------------------------------
def toggle_node_numbers(d):
    """Options > View > Node Numbers (the fourth entry of the View submenu)."""
    d.activate(d.wait_window(MAIN))
    d.menu("o", "v")
    d.key("Down", "Down", "Down", "Return")
    time.sleep(1.5)


def journey_node_numbers_drawn(d):
    """View > Node Numbers on a circuit drawn by hand on a fresh account: the numbered boxes
    appear on the wires' nodes and go again."""
    start_fresh(d)
    new_schematic(d)
    s = draw_rc_circuit(d)
    d.activate(d.wait_window(MAIN))
    d.click(*s.at(34, 20))  # an empty spot: nothing selected, the drawing as it stands
    time.sleep(1)
    plain = d.screenshot("drawn-plain")
    toggle_node_numbers(d)
    numbered = d.screenshot("drawn-node-numbers")
    area = (s.anchor[0] - 60, s.anchor[1] - 60, 32 * Schematic.GRID, 16 * Schematic.GRID)
    changed = d.changed_pixels(plain, numbered, area)
    check(changed > 100, f"View > Node Numbers draws nothing on the drawn circuit ({changed} pixels changed)")
    toggle_node_numbers(d)
    again = d.screenshot("drawn-node-numbers-off")
    check(d.changed_pixels(plain, again, area) < 20, "the node numbers stay after View > Node Numbers is unchecked")
    status = d.quit_program()
    check(status == 0, f"the program ended with status {status}")


JOURNEYS["node_numbers_drawn"] = journey_node_numbers_drawn


# ---------------------------------------------------------------------------------------------
# (f) The filter designer's circuit built as parts on a new schematic: laid out readably, and run.
SCHEMATIC_VIEW = (0, 100, 1250, 860)  # below the tool bars, left of the scroll bar, above the page tabs


def toggle_view_entry(d, downs):
    """An entry of Options > View, `downs` entries below its first (Attribute Text)."""
    d.activate(d.wait_window(MAIN))
    d.menu("o", "v")
    d.key(*(["Down"] * downs), "Return")
    time.sleep(1.5)


def drawn_mask(d, shot, box=SCHEMATIC_VIEW):
    """The set of non-white pixels (x, y) in a box of a screenshot."""
    width, _, data = d.raster(shot)
    x0, y0, w, h = box
    inked = set()
    for y in range(y0, y0 + h):
        row = data[3 * (y * width + x0):3 * (y * width + x0 + w)]
        for i in range(0, len(row), 3):
            if row[i:i + 3] != b"\xff\xff\xff":
                inked.add((x0 + i // 3, y))
    return inked


def text_lines(pixels, gap=3):
    """The boxes (left, top, right, bottom) of the lines of text a set of pixels makes: pixels a
    few columns apart on a row are one run, runs that touch on neighbouring rows one line."""
    rows = {}
    for x, y in pixels:
        rows.setdefault(y, []).append(x)
    boxes = []
    previous = []
    for y in sorted(rows):
        xs = sorted(rows[y])
        runs = []
        start = last = xs[0]
        for x in xs[1:]:
            if x - last > gap:
                runs.append((start, last))
                start = x
            last = x
        runs.append((start, last))
        current = []
        for a, b in runs:
            joined = [box for (pa, pb, box) in previous if pa <= b + 1 and a <= pb + 1 and box[3] == y - 1]
            if joined:
                box = joined[0]
                for other in joined[1:]:
                    if other is not box:
                        box[0], box[1] = min(box[0], other[0]), min(box[1], other[1])
                        box[2], box[3] = max(box[2], other[2]), max(box[3], other[3])
                        other[:] = box
                box[0], box[2], box[3] = min(box[0], a), max(box[2], b), y
            else:
                box = [a, y, b, y]
                boxes.append(box)
            current.append((a, b, box))
        previous = current
    unique = []
    for box in boxes:
        if box not in unique:
            unique.append(box)
    return unique


def journey_filter_designer_circuit(d):
    start_fresh(d)
    d.menu("d", "a")
    designer = d.wait_window(r"^Active Filter Designer$")
    d.activate(designer)
    left, top, _, _ = d.geometry(designer)
    # Options page: Create Circuit, not a macro.
    d.click(left + 231, top + 24)
    time.sleep(0.5)
    d.click(left + 338, top + 367)
    d.screenshot("options-circuit")
    d.key("Return")
    d.wait_gone(r"^Active Filter Designer$")
    d.wait_window(r"circuit2\.cir")
    time.sleep(2)
    d.expect_no_error_box("building the filter's circuit")
    shown = d.screenshot("built-circuit")
    # The title box stands whole inside the window: its grey fill has the box's edge above it.
    width, _, data = d.raster(shown)
    fill = bytes((0xC0, 0xC0, 0xC0))
    rows = [y for y in range(SCHEMATIC_VIEW[1], SCHEMATIC_VIEW[1] + SCHEMATIC_VIEW[3])
            if data[3 * (y * width + 300):3 * (y * width + 300) + 3] == fill]
    check(rows, "no title box on the built circuit")
    check(rows[0] > SCHEMATIC_VIEW[1] + 2, f"the title box is cut off at the top of the window (its fill from y {rows[0]})")
    edge = data[3 * ((rows[0] - 1) * width + 300):3 * ((rows[0] - 1) * width + 300) + 3]
    check(edge != fill and edge != b"\xff\xff\xff", "the title box has no edge above its fill")
    # The parts' names and values stand clear of the drawing and of each other: with the grid
    # texts hidden, the drawing alone, then the parts' texts over it.
    toggle_view_entry(d, 2)  # Grid Text off
    texts_shot = d.screenshot("attribute-texts")
    toggle_view_entry(d, 0)  # Attribute Text off
    drawing_shot = d.screenshot("drawing-alone")
    toggle_view_entry(d, 0)
    toggle_view_entry(d, 2)
    drawing = drawn_mask(d, drawing_shot)
    texts = drawn_mask(d, texts_shot) - drawing
    near = {(x + dx, y + dy) for (x, y) in drawing for dx in (-1, 0, 1) for dy in (-1, 0, 1)}
    on_drawing = texts & near
    check(len(texts) > 500, f"the parts' texts do not show ({len(texts)} pixels)")
    check(len(on_drawing) < 40, f"{len(on_drawing)} pixels of the parts' texts lie on the drawing, e.g. "
                                f"{sorted(on_drawing)[:5]}")
    # No line of text runs into another: each is as wide as one name or one value at most.
    lines = text_lines(texts)
    widest = max(lines, key=lambda b: b[2] - b[0])
    check(widest[2] - widest[0] < 90, f"texts run into each other at {widest}")
    check_default_filter_response(d, "circuit-response")
    exit_analysis(d)
    status = d.quit_program()
    check(status == 0, f"the program ended with status {status}")


JOURNEYS["filter_designer_circuit"] = journey_filter_designer_circuit


# ---------------------------------------------------------------------------------------------
# Where the first windows stand and what the main tool bar's part buttons do.
RESISTOR_BUTTON = (389, 53)  # the zigzag on the main tool bar, right of the ground button


def journey_bars_palette_preview(d):
    main = start_fresh(d)
    _, bars_top, _, _ = d.geometry(main)
    s = Schematic(d)
    s.zoom_in_twice()
    # The Analog palette opens over the schematic, below the menu and tool bars.
    _, palette_top, _, _ = s.open_palette()
    d.screenshot("palette")
    check(palette_top > bars_top + 60, f"the palette opens over the bars (its top at y {palette_top})")
    d.key("Escape")
    # The main tool bar's resistor button places a resistor, as the palette does.
    d.activate(d.wait_window(MAIN))
    d.click(*RESISTOR_BUTTON)
    d.click(*s.at(10, 0))
    dialog = d.wait_window(r"^Resistor:", timeout=30)
    d.activate(dialog)
    d.type("2K")
    d.key("Return")
    d.wait_gone(r"^Resistor:")
    d.key("ctrl+e")
    shot = d.screenshot("resistor-from-bar")
    x, y = s.at(10, 0)
    inked = d.non_background(shot, (x + 8, y - 6, 4 * Schematic.GRID - 16, 12))
    check(inked > 20, f"the resistor placed from the tool bar is not drawn ({inked} inked pixels)")
    # A text circuit's print preview fills the window with its pages, to the bottom.
    work = os.path.join(d.work, "examples")
    shutil.copytree(os.path.join(d.source_dir, "examples"), work)
    open_example(d, work, "rc_filter.ckt")
    before = {wid for wid, _ in d.windows()}
    d.menu("f", "v")
    time.sleep(3)
    new = [(wid, t) for wid, t in d.windows() if wid not in before]
    check(new, f"File > Print Preview opened no window; windows: {d.titles()}")
    wid, title = new[0]
    _, top, _, height = d.geometry(wid)
    shot = d.screenshot("text-preview")
    check(top + height >= 1000, f"the print preview {title!r} ends at y {top + height}, above the screen's bottom")
    # The whole page shows: below its bottom edge the window's own background, not more page.
    below_page = d.pixels(shot, (620, top + height - 6, 40, 4))
    check("#FFFFFF" not in below_page, f"the page runs on below the preview's bottom: {below_page}")
    d.activate(wid)
    d.key("Escape")
    time.sleep(1)
    for w, t in d.windows():
        if w == wid:
            d.activate(w)
            d.key("alt+F4")
    status = d.quit_program()
    check(status == 0, f"the program ended with status {status}")


JOURNEYS["bars_palette_preview"] = journey_bars_palette_preview
