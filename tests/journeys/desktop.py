"""A user's desktop for one journey: a virtual X server with a window manager, a fresh home folder
and the program started in it as its own process, driven with real input events (xdotool) and
looked at through screenshots (import), the files it writes and its exit status."""

import os
import re
import shutil
import signal
import subprocess
import tempfile
import time


class JourneyFailure(AssertionError):
    pass


# Titles of the program's message boxes and of the windows a journey never expects to see.
ERROR_TITLE = re.compile(r"\b(Error|Warning)$")


class Desktop:
    def __init__(self, program, source_dir, screenshot_dir, name):
        self.program = program
        self.source_dir = source_dir
        self.name = name
        self.screenshot_dir = screenshot_dir
        os.makedirs(screenshot_dir, exist_ok=True)
        self.root = tempfile.mkdtemp(prefix=f"journey-{name}-")
        self.home = os.path.join(self.root, "home")
        self.work = os.path.join(self.root, "work")
        for folder in (self.home, self.work, os.path.join(self.home, "run")):
            os.makedirs(folder)
        os.chmod(os.path.join(self.home, "run"), 0o700)
        self.xvfb = None
        self.wm = None
        self.process = None
        self.shots = 0
        self.log_path = os.path.join(self.root, "program.log")
        self.expected_failures = []

    # ---------------------------------------------------------------------------------------
    # The display and the program
    def start_display(self):
        read_fd, write_fd = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
             "-noreset"], pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        deadline = time.time() + 30
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n") and time.time() < deadline:
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            raise JourneyFailure("the virtual X server did not start")
        self.display = ":" + number.decode().strip()
        self.env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "DISPLAY": self.display,
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.home, "run"),
            "LANG": "C.UTF-8",
            "ASAN_OPTIONS": "detect_leaks=0",
            "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
        }
        self.wm = subprocess.Popen(["openbox", "--sm-disable"], env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        time.sleep(0.5)

    def start_program(self, *arguments, cwd=None):
        self.log = open(self.log_path, "ab")
        self.process = subprocess.Popen([self.program, *arguments], env=self.env, cwd=cwd or self.work,
                                        stdout=self.log, stderr=subprocess.STDOUT)

    def stop(self):
        for proc in (self.process, self.wm, self.xvfb):
            if proc is not None and proc.poll() is None:
                proc.send_signal(signal.SIGTERM)
                try:
                    proc.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    proc.kill()
        shutil.rmtree(self.root, ignore_errors=True)

    def program_output(self):
        try:
            with open(self.log_path, "rb") as f:
                return f.read().decode(errors="replace")
        except OSError:
            return ""

    # ---------------------------------------------------------------------------------------
    # Windows
    def xdotool(self, *arguments, check=True, timeout=30):
        result = subprocess.run(["xdotool", *map(str, arguments)], env=self.env, capture_output=True,
                                text=True, timeout=timeout)
        if check and result.returncode != 0:
            raise JourneyFailure(f"xdotool {' '.join(map(str, arguments))}: {result.stderr.strip()}")
        return result.stdout

    def windows(self):
        """The visible top-level windows: (id, title) pairs."""
        out = self.xdotool("search", "--onlyvisible", "--name", ".", check=False)
        found = []
        for line in out.split():
            title = self.xdotool("getwindowname", line, check=False).strip()
            if title:
                found.append((line, title))
        return found

    def titles(self):
        return [title for _, title in self.windows()]

    def wait_window(self, pattern, timeout=60):
        """The id of the first visible window whose title matches the pattern, waited for."""
        regex = re.compile(pattern)
        deadline = time.time() + timeout
        while time.time() < deadline:
            self.check_alive()
            for wid, title in self.windows():
                if regex.search(title):
                    return wid
            time.sleep(0.25)
        self.screenshot("timeout")
        raise JourneyFailure(f"no window titled /{pattern}/ within {timeout} s; windows: {self.titles()}")

    def wait_gone(self, pattern, timeout=60):
        regex = re.compile(pattern)
        deadline = time.time() + timeout
        while time.time() < deadline:
            if not any(regex.search(t) for t in self.titles()):
                return
            time.sleep(0.25)
        self.screenshot("timeout")
        raise JourneyFailure(f"window /{pattern}/ still open after {timeout} s")

    def check_alive(self):
        if self.process is not None and self.process.poll() is not None:
            raise JourneyFailure(f"the program ended with status {self.process.returncode}:\n"
                                 + self.program_output()[-3000:])

    def activate(self, wid):
        self.xdotool("windowactivate", "--sync", wid, check=False)
        time.sleep(0.2)

    def geometry(self, wid):
        """A window's client area on the screen: x, y, width, height (xwininfo's absolute place;
        xdotool's counts the frame's title bar twice under some window managers)."""
        out = subprocess.run(["xwininfo", "-id", str(wid)], env=self.env, capture_output=True, text=True,
                             timeout=30).stdout
        values = {}
        for key, name in (("Absolute upper-left X", "x"), ("Absolute upper-left Y", "y"), ("Width", "w"),
                          ("Height", "h")):
            m = re.search(key + r":\s+(-?\d+)", out)
            if not m:
                raise JourneyFailure(f"no geometry for window {wid}")
            values[name] = int(m.group(1))
        return values["x"], values["y"], values["w"], values["h"]

    def error_boxes(self):
        return [t for t in self.titles() if ERROR_TITLE.search(t) and not t.startswith("Quanterel -")]

    def expect_no_error_box(self, when):
        boxes = self.error_boxes()
        if boxes:
            self.screenshot("error-box")
            raise JourneyFailure(f"{when}: an error box is open: {boxes}")

    # ---------------------------------------------------------------------------------------
    # Input
    def key(self, *keys, delay=0.3):
        for k in keys:
            self.xdotool("key", "--clearmodifiers", k)
            time.sleep(delay)

    def type(self, text):
        self.xdotool("type", "--delay", "20", text)
        time.sleep(0.2)

    def move_pointer(self, x, y):
        """Moves the pointer and waits until it is there. xdotool's --sync waits for the pointer
        to move, for seconds when it is already at the place: that case needs no move."""
        here = re.search(r"x:(-?\d+) y:(-?\d+)", self.xdotool("getmouselocation", check=False))
        if here and (int(here.group(1)), int(here.group(2))) == (int(x), int(y)):
            return
        self.xdotool("mousemove", "--sync", int(x), int(y))

    def click(self, x, y, button=1, double=False):
        self.move_pointer(x, y)
        if double:
            self.xdotool("click", "--repeat", "2", "--delay", "80", button)
        else:
            self.xdotool("click", button)
        time.sleep(0.3)

    def drag(self, x1, y1, x2, y2):
        self.move_pointer(x1, y1)
        self.xdotool("mousedown", 1)
        steps = 6
        for i in range(1, steps + 1):
            self.xdotool("mousemove", int(x1 + (x2 - x1) * i / steps), int(y1 + (y2 - y1) * i / steps))
            time.sleep(0.05)
        self.xdotool("mouseup", 1)
        time.sleep(0.3)

    def menu(self, *mnemonics):
        """A menu command by its mnemonics: Alt and the menu's letter, then the entries' letters."""
        self.key("alt+" + mnemonics[0])
        for letter in mnemonics[1:]:
            self.key(letter)

    # ---------------------------------------------------------------------------------------
    # What the user sees
    def screenshot(self, label):
        self.shots += 1
        path = os.path.join(self.screenshot_dir, f"{self.name}-{self.shots:02d}-{label}.png")
        subprocess.run(["import", "-window", "root", path], env=self.env, capture_output=True, timeout=30)
        return path

    def pixels(self, path, box):
        """The distinct colours in a box (x, y, w, h) of a screenshot, with their counts."""
        x, y, w, h = box
        out = subprocess.run(["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-format", "%c",
                              "histogram:info:-"], capture_output=True, text=True, timeout=30).stdout
        colours = {}
        for line in out.splitlines():
            m = re.match(r"\s*(\d+):.*(#[0-9A-Fa-f]{6})", line)
            if m:
                colours[m.group(2).upper()] = int(m.group(1))
        return colours

    def raster(self, path):
        """A screenshot's pixels: (width, height, rgb bytes, 3 a pixel, row by row)."""
        size = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True,
                              timeout=30).stdout.split()
        data = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, timeout=60).stdout
        return int(size[0]), int(size[1]), data

    def runs(self, path, colour, box=None, vertical=False):
        """The straight runs of one colour ("#RRGGBB") in a box of a screenshot, longest first:
        (length, x, y) with (x, y) the run's middle."""
        width, height, data = self.raster(path)
        x0, y0, w, h = box or (0, 0, width, height)
        rgb = bytes(int(colour[i:i + 2], 16) for i in (1, 3, 5))
        hit = lambda x, y: data[3 * (y * width + x):3 * (y * width + x) + 3] == rgb
        found = []
        outer, inner = (range(x0, x0 + w), range(y0, y0 + h)) if vertical else (range(y0, y0 + h), range(x0, x0 + w))
        for a in outer:
            start = None
            for b in list(inner) + [None]:
                on = b is not None and (hit(a, b) if vertical else hit(b, a))
                if on and start is None:
                    start = b
                elif not on and start is not None:
                    end = (b if b is not None else inner[-1] + 1)
                    middle = (start + end) // 2
                    found.append((end - start, a, middle) if vertical else (end - start, middle, a))
                    start = None
        return sorted(found, reverse=True)

    def changed_pixels(self, first, second, box):
        """How many pixels of a box differ between two screenshots."""
        x, y, w, h = box
        crops = []
        for i, path in enumerate((first, second)):
            crop = f"{path}.crop{i}.png"
            subprocess.run(["convert", path, "-crop", f"{w}x{h}+{x}+{y}", "+repage", crop], check=True, timeout=30)
            crops.append(crop)
        out = subprocess.run(["compare", "-metric", "AE", *crops, "null:"], capture_output=True, text=True,
                             timeout=30).stderr
        for crop in crops:
            os.remove(crop)
        return int(float(out.split()[0]))

    def non_background(self, path, box, background="#FFFFFF"):
        colours = self.pixels(path, box)
        return sum(n for c, n in colours.items() if c != background)

    # ---------------------------------------------------------------------------------------
    # Ending
    def quit_program(self, timeout=240):
        """File > Exit, answering Yes to its question (and to any question to save); the exit status."""
        main = self.wait_window(r"^Quanterel")
        self.activate(main)
        self.key("alt+f", "x")
        deadline = time.time() + timeout
        while time.time() < deadline and self.process.poll() is None:
            for wid, title in self.windows():
                if wid != main and title == "Quanterel":
                    # "Quit Quanterel?" and any question to save: Yes (its mnemonic).
                    self.activate(wid)
                    self.key("alt+y")
                elif title.startswith("Save As"):
                    # A circuit never saved goes into the journey's work folder.
                    self.activate(wid)
                    self.key("ctrl+a")
                    self.type(os.path.join(self.work, f"unsaved-{wid}.cir"))
                    self.key("Return")
            time.sleep(0.5)
        if self.process.poll() is None:
            raise JourneyFailure(f"the program did not end; windows: {self.titles()}")
        return self.process.returncode

    def expected_to_fail(self, fault, check):
        """Runs a check that shows a fault mended elsewhere: a failure is recorded and reported,
        not counted; a pass is reported so the mark can go."""
        try:
            check()
        except (JourneyFailure, AssertionError, OSError, subprocess.SubprocessError) as failure:
            self.expected_failures.append(f"{fault}: {failure}")
            print(f"EXPECTED FAILURE ({fault}): {failure}")
            return False
        print(f"UNEXPECTED PASS ({fault}): the check passes now; its mark can go")
        return True
