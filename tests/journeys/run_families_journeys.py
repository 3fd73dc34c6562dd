"""Journeys through families of runs and through what a schematic shows of its nodes: stepping and
Monte Carlo with a performance and a histogram window; node numbers on a hand-drawn circuit; the
filter designer's circuit built as parts on a new schematic, laid out readably."""

import os
import re
import shutil
import time

from journeys import (JOURNEYS, MAIN, WIRE, LimitsDialog, Schematic, check, draw_rc_circuit, exit_analysis,
                      main_title, new_schematic, read_text, save_as_dialog, start_fresh, table_rows, wait_stable)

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
    d.click(*s.at(30, 20))  # an empty spot: nothing selected, the drawing as it stands
    time.sleep(1)
    plain = d.screenshot("drawn-plain")
    toggle_node_numbers(d)
    numbered = d.screenshot("drawn-node-numbers")
    area = (s.anchor[0] - 60, s.anchor[1] - 60, 26 * Schematic.GRID, 16 * Schematic.GRID)
    changed = d.changed_pixels(plain, numbered, area)
    check(changed > 100, f"View > Node Numbers draws nothing on the drawn circuit ({changed} pixels changed)")
    toggle_node_numbers(d)
    again = d.screenshot("drawn-node-numbers-off")
    check(d.changed_pixels(plain, again, area) < 20, "the node numbers stay after View > Node Numbers is unchecked")
    status = d.quit_program()
    check(status == 0, f"the program ended with status {status}")


JOURNEYS["node_numbers_drawn"] = journey_node_numbers_drawn
