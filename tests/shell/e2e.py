#!/usr/bin/env python3
"""The velkflame program end to end, each case on an Xvfb server of its own.

    e2e.py CASE PROGRAM PRINT_PALETTE MESSAGE_BOX_PROBE X_FIXTURE

Cases: see CASES at the end. The hosted_* cases run the program as a
screen-saver host does, with XSCREENSAVER_WINDOW naming a window. Exits 0 when
the case holds, 1 when it does not or when Xvfb or an X tool is missing
(scripts/deps.sh installs them). Its runner, the X server, the program and the
host's window serve smooth_e2e.py too; each of them is a context manager that
stops or closes what it started.
"""
import contextlib
import ctypes
import os
import select
import shutil
import signal
import subprocess
import sys
import time
import types

WIDTH, HEIGHT = 640, 480
TITLE = "Velk Flame ScreenSaver"
TOOLS = ["Xvfb", "xdotool", "xwininfo", "xprop", "xwd", "xrandr", "/usr/bin/convert", "unshare"]
HOST_VARIABLE = "XSCREENSAVER_WINDOW"
HOLD_CUT = 2.5  # seconds: well inside the 5 s hold, well beyond one pass
# Seconds from a signal to the end when the X server does not answer: the
# watchdog's half second, with room for a loaded machine.
WATCHDOG_LIMIT = 2.0
# Seconds from input during a hold that takes input to the end: within a
# second, with room for a loaded machine.
INPUT_LIMIT = 2.0


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


def wait_for(condition, what, timeout):
    """Polls condition until it returns something true; its value."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise Failure(f"{what} (waited {timeout} s)")


class Display:
    """An Xvfb server on a free display number, and the X tools run on it."""

    def __init__(self, depth, width=WIDTH, height=HEIGHT):
        reader, writer = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(writer), "-noreset", "-nolisten", "tcp",
             "-screen", "0", f"{width}x{height}x{depth}"],
            pass_fds=(writer,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(writer)
        number = read_line(reader, 20)
        os.close(reader)
        check(number.isdigit(), "Xvfb did not start")
        self.name = ":" + number
        self.env = program_env()
        self.env["DISPLAY"] = self.name

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def close(self):
        if self.server.poll() is None:
            self.server.send_signal(signal.SIGCONT)  # a stopped server would hold its SIGTERM
            self.server.terminate()
            self.server.wait()

    def tool(self, *args, check_rc=True):
        done = subprocess.run(list(args), env=self.env, capture_output=True, text=True, timeout=30)
        if check_rc and done.returncode != 0:
            raise Failure(f"{args[0]} failed: {done.stderr.strip()}")
        return done.stdout

    def screenshot(self, window="-root"):
        """The screen (or one window) as (width, height, RGB bytes)."""
        target = ["-root"] if window == "-root" else ["-id", window]
        xwd = subprocess.run(["xwd", "-silent", *target], env=self.env, capture_output=True, timeout=30)
        ppm = subprocess.run(["/usr/bin/convert", "xwd:-", "ppm:-"], input=xwd.stdout,
                             capture_output=True, timeout=30).stdout
        return parse_ppm(ppm)

    def root_id(self):
        for line in self.tool("xwininfo", "-root").splitlines():
            if "Window id:" in line:
                return line.split()[3]
        raise Failure("no root window id")

    def class_windows(self, name):
        return self.tool("xdotool", "search", "--class", name, check_rc=False).split()

    def window_id(self, name):
        done = subprocess.run(["xwininfo", "-name", name], env=self.env, capture_output=True, text=True)
        for line in done.stdout.splitlines():
            if "Window id:" in line:
                return line.split()[3]
        return None


def read_line(fd, timeout):
    """Reads up to a newline: Xvfb ends if it cannot write the whole line."""
    line, deadline = b"", time.monotonic() + timeout
    while not line.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], max(deadline - time.monotonic(), 0))
        chunk = os.read(fd, 16) if ready else b""
        if not chunk:
            break
        line += chunk
    return line.decode().strip()


def program_env():
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "XAUTHORITY")}
    return env


def parse_ppm(data):
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    check(fields[0] == b"P6" and fields[3] == b"255", "screenshot is not an 8-bit PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[at + 1:at + 1 + 3 * width * height]


def colours(pixels):
    return {pixels[i:i + 3] for i in range(0, len(pixels), 3)}


def lit_pixels(pixels):
    black = b"\0\0\0"
    return sum(1 for i in range(0, len(pixels), 3) if pixels[i:i + 3] != black)


class Program:
    def __init__(self, path, env, *args):
        self.proc = subprocess.Popen([path, *args], env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)

    def running(self):
        return self.proc.poll() is None

    def check_running(self):
        if not self.running():
            raise Failure(f"the program ended early with {self.proc.returncode}: {self.proc.stderr.read()!r}")

    def exit_code(self, timeout):
        try:
            self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program did not end within {timeout} s")
        return self.proc.returncode

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.stop()

    def stop(self):
        if self.running():
            self.proc.kill()
            self.proc.wait()


def palette0(print_palette):
    lines = subprocess.run([print_palette], capture_output=True, text=True, check=True).stdout.split()
    return {bytes.fromhex(line) for line in lines}


def wait_for_flame(display, palette, program, origin=(0, 0)):
    """The window covers the primary screen and shows the first image's pixels."""
    def window_shown():
        program.check_running()
        return display.window_id(TITLE)

    wait_for(window_shown, "the window appears", 30)
    info = display.tool("xwininfo", "-name", TITLE)
    for field in (f"Absolute upper-left X:  {origin[0]}", f"Absolute upper-left Y:  {origin[1]}",
                  f"Width: {WIDTH}", f"Height: {HEIGHT}", "Map State: IsViewable"):
        check(field in info, f"full-screen window: {field}")
    wait_for_palette0(display, palette, program)


def wait_for_palette0(display, palette, program, window="-root"):
    """Flame pixels of the first image, palette 0, on the screen or in window."""
    def flame_shown():
        program.check_running()
        width, height, pixels = display.screenshot(window)
        return pixels if lit_pixels(pixels) >= 100 else None

    pixels = wait_for(flame_shown, "flame pixels on the screen", 30)
    strangers = colours(pixels) - palette - {b"\0\0\0"}
    check(not strangers, f"colours outside palette 0: {sorted(s.hex() for s in strangers)[:5]}")


def wait_until_still(display, seconds):
    """Until the screen has not changed for this long: the image's hold."""
    last, since = display.screenshot(), time.monotonic()
    deadline = since + 60
    while time.monotonic() - since < seconds:
        check(time.monotonic() < deadline, "the screen never stopped changing")
        time.sleep(0.1)
        now = display.screenshot()
        if now != last:
            last, since = now, time.monotonic()
    return last


def still_running_after(display, program, send_input):
    """Input sent during the hold is handled before the next idle step, so once
    the screen changes again the program has seen it; had it asked to close, it
    would end before drawing on, so it must still run once the next image is
    drawn and held."""
    held = wait_until_still(display, 0.7)
    send_input()
    wait_for(lambda: not program.running() or display.screenshot() != held,
             "the next image starts", 30)
    wait_until_still(display, 0.7)
    check(program.running(), "the program ended")


def case_runs(args):
    with Display(24) as display, Program(args.program, display.env) as program:
        wait_for_flame(display, palette0(args.print_palette), program)
        check("x:10 y:10 " in display.tool("xdotool", "getmouselocation"), "pointer parked at (10, 10)")
        check('"VelkWindow", "VelkWindow"' in display.tool("xprop", "-name", TITLE, "WM_CLASS"), "X11 class")

        def harmless():
            for key in ("Return", "KP_Enter", "alt", "F10", "alt+a"):
                display.tool("xdotool", "key", key)
            display.tool("xdotool", "mousemove", "15", "15")
        still_running_after(display, program, harmless)

        display.tool("xdotool", "mousemove", "16", "10")
        check(program.exit_code(15) == 0, "exit code 0 after a move to (16, 10)")


def ends_on(args, program_args, send_input):
    with Display(24) as display, Program(args.program, display.env, *program_args) as program:
        wait_for_flame(display, palette0(args.print_palette), program)
        send_input(display, program)
        check(program.exit_code(15) == 0, "exit code 0")


def ends_during_hold(display, program, signal_number):
    """A signal during the hold ends the program long before the hold would,
    with exit code 0 and nothing printed."""
    wait_until_still(display, 0.7)
    program.proc.send_signal(signal_number)
    code = program.exit_code(HOLD_CUT)
    check(code == 0, f"exit code 0 after {signal_number.name} during the hold, not {code}: {program.proc.stderr.read()[-800:]!r}")
    output = program.proc.stdout.read() + program.proc.stderr.read()
    check(output == "", f"nothing printed after {signal_number.name}: {output!r}")


def signals_end_the_hold(args, signals, start, wait_shown):
    """Each signal in turn, to a program started afresh and shown."""
    with Display(24) as display:
        for signal_number in signals:
            with start(display) as program:
                wait_shown(display, palette0(args.print_palette), program)
                ends_during_hold(display, program, signal_number)


def case_signals(args):
    """Standalone: SIGTERM and SIGINT during the hold."""
    signals_end_the_hold(args, (signal.SIGTERM, signal.SIGINT),
                         lambda display: Program(args.program, display.env), wait_for_flame)


def case_offset(args):
    """The primary screen at (200, 100) of a larger desktop: the window covers
    it, the cursor is parked at (10, 10) of the window and moves are judged
    from there."""
    with Display(24, 1024, 768) as display:
        display.tool("xrandr", "--newmode", "velk", "0", str(WIDTH), str(WIDTH), str(WIDTH), str(WIDTH),
                     str(HEIGHT), str(HEIGHT), str(HEIGHT), str(HEIGHT))
        display.tool("xrandr", "--addmode", "screen", "velk")
        display.tool("xrandr", "--output", "screen", "--mode", "velk")
        display.tool("xrandr", "--fb", "1024x768")
        display.tool(args.fixture, "move-screen", "200", "100")
        check(f"{WIDTH}x{HEIGHT}+200+100" in display.tool("xrandr"), "screen moved to (200, 100)")
        with Program(args.program, display.env) as program:
            wait_for_flame(display, palette0(args.print_palette), program, origin=(200, 100))
            check("x:210 y:110 " in display.tool("xdotool", "getmouselocation"),
                  "pointer parked at (10, 10) of the window")
            still_running_after(display, program, lambda: display.tool("xdotool", "mousemove", "215", "115"))
            display.tool("xdotool", "mousemove", "216", "110")
            check(program.exit_code(15) == 0, "exit code 0 after a move to (16, 10) of the window")


def case_key(args):
    ends_on(args, ["/s"], lambda display, program: display.tool("xdotool", "key", "a"))


def case_click(args):
    ends_on(args, ["-window-id", "0x1"], lambda display, program: display.tool("xdotool", "click", "1"))


def case_sigterm(args):
    ends_on(args, [], lambda display, program: program.proc.send_signal(signal.SIGTERM))


def box_picture(display, what):
    """The box once drawn: two screenshots alike, with more than one colour."""
    box = wait_for(lambda: display.window_id("Error"), f"{what}: a box captioned Error", 30)
    shots = [None]

    def drawn():
        shot = display.screenshot(box)
        same, shots[0] = shot == shots[0], shot
        return same and len(colours(shot[2])) > 1

    wait_for(drawn, f"{what}: the box drawn", 30)
    picture = shots[0]
    display.tool("xdotool", "key", "--window", box, "Return")
    return picture


def case_depth16(args):
    """The box's picture matches a reference box with the expected text."""
    with Display(16) as display, Program(args.program, display.env) as program:
        shown = box_picture(display, "the program")
        check(program.exit_code(10) == 0, "exit code 0 after the box")
        reference = Program(args.probe, display.env, "Error", "Couldn't initialize graphics.")
        expected = box_picture(display, "the reference")
        check(reference.exit_code(10) == 0, "reference box dismissed")
        check(shown == expected, "the box says \"Couldn't initialize graphics.\"")


def case_box_signal(args):
    """SIGTERM while the start-up box is up: the box goes away, exit code 0."""
    with Display(16) as display, Program(args.program, display.env) as program:
        wait_for(lambda: display.window_id("Error"), "a box captioned Error", 30)
        program.proc.send_signal(signal.SIGTERM)
        check(program.exit_code(HOLD_CUT) == 0, "exit code 0 after SIGTERM with the box up")
        wait_for(lambda: display.window_id("Error") is None, "the box goes away", HOLD_CUT)


def box_button_colours(picture):
    """The colours inside the box's button: the box of everything in its lower
    half that is not the box's background."""
    width, height, pixels = picture
    background = pixels[0:3]
    inside = [(x, y) for y in range(height // 2, height) for x in range(width)
              if pixels[3 * (y * width + x):3 * (y * width + x) + 3] != background]
    check(inside, "a button in the box")
    left, right = min(x for x, _ in inside), max(x for x, _ in inside)
    top, bottom = min(y for _, y in inside), max(y for _, y in inside)
    return {pixels[3 * (y * width + x):3 * (y * width + x) + 3]
            for y in range(top, bottom + 1) for x in range(left, right + 1)}


def case_depth8(args):
    """On an 8-bit screen the box's button shows a label: more than one colour."""
    with Display(8) as display, Program(args.program, display.env) as program:
        picture = box_picture(display, "the program")
        check(program.exit_code(10) == 0, "exit code 0 after the box")
        check(len(box_button_colours(picture)) >= 2, "the button has a visible label")


# Mode, DISPLAY (None: unset) and the line naming the cause.
NO_DISPLAY = [
    ("standalone", None, "velkflame: no X display: DISPLAY is not set"),
    ("hosted", None, "velkflame: no X display: DISPLAY is not set"),
    ("standalone", "", "velkflame: no X display: DISPLAY is not set"),
    ("hosted", "", "velkflame: no X display: DISPLAY is not set"),
    ("standalone", ":65000", 'velkflame: cannot open the X display ":65000"'),
    ("hosted", "\x1b:65000", 'velkflame: cannot open the X display "\\x1b:65000"'),
]


def case_nodisplay(args):
    """Without a display: one line naming the cause, then the saver's own
    text, and exit code 0."""
    for mode, name, cause in NO_DISPLAY:
        env = {k: v for k, v in program_env().items() if k != "XDG_RUNTIME_DIR"}
        if name is not None:
            env["DISPLAY"] = name
        if mode == "hosted":
            env[HOST_VARIABLE] = "0x200001"
        program = Program(args.program, env)
        what = f"{mode}, DISPLAY={name!r}"
        check(program.exit_code(20) == 0, f"{what}: exit code 0 without a display")
        lines = program.proc.stderr.read().splitlines()
        check(len(lines) == 2 and lines[0].startswith(cause)
              and lines[1] == "Error: Couldn't register main window class.",
              f"{what}: the cause, then our text on standard error: {lines!r}")


class HostWindow:
    """A window made as a screen-saver host makes one, kept until closed."""

    def __init__(self, display, fixture, width, height, *kind):
        self.proc = subprocess.Popen([fixture, "window", str(width), str(height), *kind], env=display.env,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.id = self.proc.stdout.readline().strip()
        check(self.id.startswith("0x"), "the host window is made")

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def hosted(args, display, window_id, *program_args):
    env = dict(display.env)
    env[HOST_VARIABLE] = window_id
    return Program(args.program, env, *program_args)


def case_hosted(args):
    """In the host's window: palette 0 there, no window of our own, the pointer
    left alone, input ignored; SIGTERM during the hold ends it."""
    with Display(24) as display, HostWindow(display, args.fixture, 400, 300) as host:
        display.tool("xdotool", "mousemove", "300", "200")
        with hosted(args, display, host.id, "--root") as program:
            wait_for_palette0(display, palette0(args.print_palette), program, host.id)
            check(not display.class_windows("VelkWindow"), "no window of class VelkWindow")
            check("x:300 y:200 " in display.tool("xdotool", "getmouselocation"), "the pointer is not moved")

            def host_input():
                for key in ("a", "Escape", "space"):
                    display.tool("xdotool", "key", key)
                display.tool("xdotool", "click", "1")
                display.tool("xdotool", "mousemove", "10", "10")
            still_running_after(display, program, host_input)
            ends_during_hold(display, program, signal.SIGTERM)


def case_hosted_signals(args):
    """SIGINT and SIGHUP during the hold, on the root window, -root given."""
    signals_end_the_hold(args, (signal.SIGINT, signal.SIGHUP),
                         lambda display: hosted(args, display, display.root_id(), "-root"), wait_for_palette0)


def case_hosted_depth16(args):
    with Display(16) as display, hosted(args, display, display.root_id()) as program:
        check(program.exit_code(10) == 0, "exit code 0 on a 16-bit window")
        stderr = program.proc.stderr.read()
        check("Couldn't initialize graphics." in stderr, f"the text on standard error: {stderr!r}")
        check(display.window_id("Error") is None, "no box")


NOT_AN_ID, NO_WINDOW = "is not a window id", "names no window"
BAD_IDS = [  # (value, as the line shows it, what the line says)
    ("abc", "abc", NOT_AN_ID), ("", "", NOT_AN_ID), ("0x", "0x", NOT_AN_ID), ("12z", "12z", NOT_AN_ID),
    ("-5", "-5", NOT_AN_ID), (" 5", " 5", NOT_AN_ID), ("99999999999", "99999999999", NOT_AN_ID),
    ("0x100000000", "0x100000000", NOT_AN_ID), ("1\n2", "1\\n2", NOT_AN_ID),
    ("0x3fffff0", "0x3fffff0", NO_WINDOW), ("4294967295", "4294967295", NO_WINDOW),
]


def case_hosted_bad_id(args):
    with Display(24) as display:
        for value, shown, says in BAD_IDS:
            with hosted(args, display, value) as program:
                check(program.exit_code(10) == 1, f"exit code 1 for {value!r}")
                lines = program.proc.stderr.read().splitlines()
                check(len(lines) == 1, f"one line for {value!r}: {lines!r}")
                check(f'{HOST_VARIABLE}="{shown}" {says}' in lines[0],
                      f"the variable, its value and '{says}' in {lines[0]!r}")


def lit_outside(picture, width, height):
    """Lit pixels outside the top-left width × height of a picture."""
    full_width, full_height, pixels = picture
    black = b"\0\0\0"
    return any(pixels[3 * (y * full_width + x):3 * (y * full_width + x) + 3] != black
               for y in range(full_height) for x in range(full_width) if x >= width or y >= height)


def case_hosted_resize(args):
    """The host's window grows: the next image is drawn at the new size."""
    with Display(24) as display, HostWindow(display, args.fixture, 320, 240) as host, \
            hosted(args, display, host.id) as program:
        wait_for_palette0(display, palette0(args.print_palette), program, host.id)
        display.tool("xdotool", "windowsize", host.id, "600", "440")

        def grown():
            program.check_running()
            picture = display.screenshot(host.id)
            return picture[0] == 600 and lit_outside(picture, 320, 240)
        wait_for(grown, "flame pixels beyond the old size", 25)


def case_hosted_gone(args):
    """The host's window destroyed, then the X server gone: the program ends."""
    with Display(24) as display:
        with HostWindow(display, args.fixture, 320, 240) as host, hosted(args, display, host.id) as program:
            wait_for_palette0(display, palette0(args.print_palette), program, host.id)
            host.close()
            check(program.exit_code(HOLD_CUT) == 0, "exit code 0 once the window is destroyed")
        with hosted(args, display, display.root_id()) as program:
            wait_for_palette0(display, palette0(args.print_palette), program)
            display.close()
            check(program.exit_code(HOLD_CUT) == 1, "exit code 1 once the X server is gone")
            check(len(program.proc.stderr.read().splitlines()) == 1, "one line about the lost display")


def has_x_connection(program):
    """The program holds a socket: it has caught its signals (before it opens
    the display) and is talking to the server."""
    program.check_running()
    fds = f"/proc/{program.proc.pid}/fd"
    for fd in os.listdir(fds):
        try:
            if os.readlink(os.path.join(fds, fd)).startswith("socket:"):
                return True
        except OSError:  # closed meanwhile
            pass
    return False


# Mode, when the server stops (before the start, or once the flame is shown),
# and the signal sent.
STOPPED_SERVER = [
    ("standalone", "before", signal.SIGTERM), ("standalone", "shown", signal.SIGINT),
    ("hosted", "before", signal.SIGHUP), ("hosted", "shown", signal.SIGTERM),
]


def case_stopped_server(args):
    """An X server that does not answer (stopped): a signal still ends the
    program, with exit code 0."""
    for mode, when, signal_number in STOPPED_SERVER:
        with Display(24) as display:
            root = display.root_id()
            what = f"{mode}, server stopped {when}, {signal_number.name}"
            if when == "before":
                display.server.send_signal(signal.SIGSTOP)
            with hosted(args, display, root) if mode == "hosted" else Program(args.program, display.env) as program:
                if when == "before":
                    wait_for(lambda: has_x_connection(program), f"{what}: the program connects", 10)
                else:
                    wait_for_palette0(display, palette0(args.print_palette), program)
                    display.server.send_signal(signal.SIGSTOP)
                program.proc.send_signal(signal_number)
                code = program.exit_code(WATCHDOG_LIMIT)
                check(code == 0, f"{what}: exit code 0, not {code}")


# Mode, screen depth, the host's window (None: the root) and what shows: the
# first image in palette 0, or the saver's text after a line naming the cause.
DEPTHS = [
    ("hosted", 16, None, "bits deep; the flames need at least 24"),
    ("hosted", 24, None, "palette 0"),
    ("hosted", 30, None, "palette 0"),
    ("hosted", 24, "input-only", "is input-only: nothing can be drawn in it"),
    ("standalone", 16, None, "the screen has 16 bits per pixel; the flames need at least 24"),
    ("standalone", 24, None, "palette 0"),
    ("standalone", 30, None, "palette 0"),
]


def shows_at_depth(args, display, mode, kind, expected):
    with contextlib.ExitStack() as stack:
        host = stack.enter_context(HostWindow(display, args.fixture, WIDTH, HEIGHT, kind)) if kind else None
        program = stack.enter_context(hosted(args, display, host.id if host else display.root_id())
                                      if mode == "hosted" else Program(args.program, display.env))
        if expected == "palette 0":
            wait_for_palette0(display, palette0(args.print_palette), program)
            return
        if mode == "standalone":
            box = wait_for(lambda: display.window_id("Error"), "a box captioned Error", 10)
            display.tool("xdotool", "key", "--window", box, "Return")
        check(program.exit_code(10) == 0, "exit code 0")
        lines = program.proc.stderr.read().splitlines()
        text = [] if mode == "standalone" else ["Error: Couldn't initialize graphics."]
        check(len(lines) == 1 + len(text) and expected in lines[0] and lines[1:] == text,
              f"the cause, then our text: {lines!r}")


def case_depths(args):
    """Every depth the check takes shows palette 0's colours; below it, or in
    a window that cannot be drawn in, the saver says why."""
    for mode, depth, kind, expected in DEPTHS:
        with Display(depth) as display:
            try:
                shows_at_depth(args, display, mode, kind, expected)
            except Failure as failure:
                raise Failure(f"{mode} at depth {depth}{', ' + kind if kind else ''}: {failure}")


def case_alpha(args):
    """A window with alpha gets opaque pixels: in the host's 32-bit window, and
    in our own window on a 32-bit visual."""
    with Display(24) as display:
        for mode in ("hosted", "standalone"):
            with contextlib.ExitStack() as stack:
                host = stack.enter_context(HostWindow(display, args.fixture, WIDTH, HEIGHT, "argb")) \
                    if mode == "hosted" else None
                env = dict(display.env)
                env["SDL_VIDEO_X11_VISUALID"] = display.tool(args.fixture, "argb-visual").strip()
                program = stack.enter_context(hosted(args, display, host.id) if host else Program(args.program, env))

                def counts():
                    program.check_running()
                    window = host.id if host else display.window_id(TITLE)
                    lit, not_opaque = (display.tool(args.fixture, "alpha", window).split() if window else (0, 0))
                    return (int(lit), int(not_opaque)) if int(lit) >= 100 else None
                lit, not_opaque = wait_for(counts, f"{mode}: flame pixels in the window", 10)
                check(not_opaque == 0, f"{mode}: every pixel opaque, not {not_opaque} of them")


class ForeignSegment:
    """A shared-memory segment of the test's, grey, in the X server's IPC
    namespace: a client in another namespace whose segment gets the same id
    names this one to the server."""

    def __init__(self, size):
        self.libc = ctypes.CDLL(None, use_errno=True)
        self.libc.shmat.restype = ctypes.c_void_p
        self.id = self.libc.shmget(0, size, 0o1000 | 0o600)  # IPC_PRIVATE, IPC_CREAT
        check(self.id >= 0, f"a shared-memory segment: errno {ctypes.get_errno()}")
        address = self.libc.shmat(self.id, None, 0)
        ctypes.memset(address, 0x80, size)
        self.libc.shmdt(ctypes.c_void_p(address))

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def close(self):
        self.libc.shmctl(self.id, 0, None)  # IPC_RMID


def in_other_ipc_namespace(program_args, segment_id):
    """The program in an IPC namespace of its own whose next segment id is
    segment_id."""
    user = [] if os.geteuid() == 0 else ["--user", "--map-root-user"]
    script = f'echo {segment_id} > /proc/sys/kernel/shm_next_id && exec "$@"'
    return ["unshare", *user, "--ipc", "sh", "-c", script, "sh", *program_args]


def case_foreign_segment(args):
    """The saver in another IPC namespace than the server, its segment's id
    naming the test's grey segment there: the flame shows, not the grey."""
    with Display(24) as display, ForeignSegment(WIDTH * HEIGHT * 4) as segment:
        for mode in ("hosted", "standalone"):
            env = dict(display.env)
            if mode == "hosted":
                env[HOST_VARIABLE] = display.root_id()
            command = in_other_ipc_namespace([args.program], segment.id)
            with Program(command[0], env, *command[1:]) as program:
                try:
                    wait_for_palette0(display, palette0(args.print_palette), program)
                except Failure as failure:
                    raise Failure(f"{mode}: {failure}")


# Mode and how the picture is hidden during the hold.
HOLD_REPAINT = [("standalone", "cover"), ("hosted", "cover"), ("hosted", "unmap")]


def case_hold_repaint(args):
    """The picture hidden during the hold and uncovered again: the same
    picture is back before the hold ends (after it, the screen goes black and
    the next image differs)."""
    with Display(24) as display:
        for mode, hide in HOLD_REPAINT:
            with contextlib.ExitStack() as stack:
                host = stack.enter_context(HostWindow(display, args.fixture, 400, 300)) if mode == "hosted" else None
                program = stack.enter_context(hosted(args, display, host.id) if host
                                              else Program(args.program, display.env))
                what = f"{mode}, {hide}"
                wait_for_palette0(display, palette0(args.print_palette), program)
                held = wait_until_still(display, 0.7)
                if hide == "cover":
                    cover = HostWindow(display, args.fixture, WIDTH, HEIGHT)
                    wait_for(lambda: display.screenshot() != held, f"{what}: the picture is covered", 2)
                    cover.close()
                else:
                    display.tool("xdotool", "windowunmap", "--sync", host.id)
                    wait_for(lambda: display.screenshot() != held, f"{what}: the picture is gone", 2)
                    display.tool("xdotool", "windowmap", "--sync", host.id)
                wait_for(lambda: display.screenshot() == held, f"{what}: the held picture is back", 10)
                program.check_running()


def first_still(display, program, seconds):
    """Until a lit picture has stayed on the screen for this long: the picture
    and when it was first seen."""
    last, since = display.screenshot(), time.monotonic()
    deadline = since + 60
    while time.monotonic() - since < seconds or lit_pixels(last[2]) < 100:
        check(time.monotonic() < deadline, "the screen never held a picture")
        program.check_running()
        time.sleep(0.05)
        now = display.screenshot()
        if now != last:
            last, since = now, time.monotonic()
    return last, since


# The smooth saver with few enough samples per pixel to finish an image of this screen in a moment.
SMOOTH = ["--smooth", "--density", "40"]

# The saver's options, the input sent once the hold has begun, and whether it
# ends the hold: in the smooth mode and for any hold but the standard 5 s.
HOLD_INPUT = [
    (["--hold", "3600"], ("key", "a"), True),
    ([*SMOOTH, "--hold", "3600"], ("click", "1"), True),
    (SMOOTH, ("key", "Escape"), True),
    ([], ("key", "a"), False),
]


def case_hold_input(args):
    """Input during a hold that takes it ends the program within a second;
    during the plain saver's standard hold it waits until the hold is out."""
    with Display(24) as display:
        for options, sent, ends_hold in HOLD_INPUT:
            what = f"{' '.join(options) or 'no options'}, {' '.join(sent)}"
            with Program(args.program, display.env, *options) as program:
                try:
                    _, held_since = first_still(display, program, 1.0)
                    display.tool("xdotool", *sent)
                    code = program.exit_code(INPUT_LIMIT if ends_hold else 15)
                    check(code == 0, f"exit code 0, not {code}")
                    held = time.monotonic() - held_since
                    check(ends_hold or held > 5 - 1.5, f"the end waits for the 5 s hold, not {held:.1f} s")
                except Failure as failure:
                    raise Failure(f"{what}: {failure}")


# The saver's options and the hold asked for, in seconds.
HOLD_LENGTH = [(["--hold", "4"], 4), ([*SMOOTH, "--hold", "4"], 4)]


def case_hold_length(args):
    """The finished image stays for the hold asked for (from its first sight
    to the next image's, within a second below and three above: the smooth
    saver chooses the next flame before its hold)."""
    with Display(24) as display:
        for options, hold in HOLD_LENGTH:
            what = " ".join(options)
            with Program(args.program, display.env, *options) as program:
                picture, held_since = first_still(display, program, 1.5)
                wait_for(lambda: program.check_running() or display.screenshot() != picture,
                         f"{what}: the next image", hold + 30)
                held = time.monotonic() - held_since
                check(hold - 1 < held < hold + 3, f"{what}: held {held:.1f} s, not {hold} s")


CASES = {"runs": case_runs, "key": case_key, "click": case_click, "sigterm": case_sigterm,
         "signals": case_signals, "offset": case_offset, "depth16": case_depth16, "depth8": case_depth8,
         "box_signal": case_box_signal, "nodisplay": case_nodisplay,
         "hosted": case_hosted, "hosted_signals": case_hosted_signals, "hosted_depth16": case_hosted_depth16,
         "hosted_bad_id": case_hosted_bad_id, "hosted_resize": case_hosted_resize, "hosted_gone": case_hosted_gone,
         "stopped_server": case_stopped_server, "depths": case_depths, "alpha": case_alpha,
         "foreign_segment": case_foreign_segment, "hold_repaint": case_hold_repaint,
         "hold_input": case_hold_input, "hold_length": case_hold_length}


def run(cases, parameters, doc, without_x=()):
    """Runs the case the command line names, given the parameters that follow
    it as attributes (args.case and one per name in parameters); prints whether
    it held. Exit status 0 when it did; 1 when it did not, or when Xvfb or an X
    tool is missing for a case not in without_x."""
    if len(sys.argv) != 2 + len(parameters) or sys.argv[1] not in cases:
        sys.exit(doc)
    args = types.SimpleNamespace(case=sys.argv[1], **dict(zip(parameters, sys.argv[2:])))
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    if missing and args.case not in without_x:
        print("missing: " + ", ".join(missing) + " (bash scripts/deps.sh installs them)")
        return 1
    try:
        cases[args.case](args)
    except Failure as failure:
        print(f"{args.case}: FAILED: {failure}")
        return 1
    print(f"{args.case}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(run(CASES, ["program", "print_palette", "probe", "fixture"], __doc__, without_x=["nodisplay"]))
