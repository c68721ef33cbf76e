#!/usr/bin/env python3
"""The velkflame program end to end, each case on an Xvfb server of its own.

    e2e.py CASE PROGRAM PRINT_PALETTE MESSAGE_BOX_PROBE

Cases: runs, key, click, sigterm, depth16, nodisplay. Exits 0 when the case
holds, 1 when it does not, 77 when Xvfb or the X tools are missing (1 under CI,
where they must be installed).
"""
import os
import select
import shutil
import signal
import subprocess
import sys
import time

WIDTH, HEIGHT = 640, 480
TITLE = "Velk Flame ScreenSaver"
TOOLS = ["Xvfb", "xdotool", "xwininfo", "xprop", "xwd", "/usr/bin/convert"]
SKIP = 77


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

    def __init__(self, depth):
        reader, writer = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(writer), "-noreset", "-nolisten", "tcp",
             "-screen", "0", f"{WIDTH}x{HEIGHT}x{depth}"],
            pass_fds=(writer,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(writer)
        number = read_line(reader, 20)
        os.close(reader)
        check(number.isdigit(), "Xvfb did not start")
        self.name = ":" + number
        self.env = program_env()
        self.env["DISPLAY"] = self.name

    def close(self):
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

    def stop(self):
        if self.running():
            self.proc.kill()
            self.proc.wait()


def palette0(print_palette):
    lines = subprocess.run([print_palette], capture_output=True, text=True, check=True).stdout.split()
    return {bytes.fromhex(line) for line in lines}


def wait_for_flame(display, palette, program):
    """The window covers the screen and shows the first image's pixels."""
    def window_shown():
        program.check_running()
        return display.window_id(TITLE)

    wait_for(window_shown, "the window appears", 10)
    info = display.tool("xwininfo", "-name", TITLE)
    for field in (f"Absolute upper-left X:  0", f"Absolute upper-left Y:  0",
                  f"Width: {WIDTH}", f"Height: {HEIGHT}", "Map State: IsViewable"):
        check(field in info, f"full-screen window: {field}")

    def flame_shown():
        program.check_running()
        width, height, pixels = display.screenshot()
        return pixels if lit_pixels(pixels) >= 100 else None

    pixels = wait_for(flame_shown, "flame pixels on the screen", 3)
    strangers = colours(pixels) - palette - {b"\0\0\0"}
    check(not strangers, f"colours outside palette 0: {sorted(s.hex() for s in strangers)[:5]}")


def wait_until_still(display, seconds):
    """Until the screen has not changed for this long: the image's hold."""
    last, since = display.screenshot(), time.monotonic()
    deadline = since + 15
    while time.monotonic() - since < seconds:
        check(time.monotonic() < deadline, "the screen never stopped changing")
        time.sleep(0.1)
        now = display.screenshot()
        if now != last:
            last, since = now, time.monotonic()
    return last


def still_running_after(display, program, send_input):
    """Input sent during the hold is handled before the next idle step, so once
    the screen changes again the program has seen it; it must still run."""
    held = wait_until_still(display, 0.7)
    send_input()
    wait_for(lambda: not program.running() or display.screenshot() != held,
             "the next image starts", 12)
    time.sleep(0.3)
    check(program.running(), "the program ended")


def case_runs(args):
    display = Display(24)
    program = Program(args.program, display.env)
    try:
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
    finally:
        program.stop()
        display.close()


def ends_on(args, program_args, send_input):
    display = Display(24)
    program = Program(args.program, display.env, *program_args)
    try:
        wait_for_flame(display, palette0(args.print_palette), program)
        send_input(display, program)
        check(program.exit_code(15) == 0, "exit code 0")
    finally:
        program.stop()
        display.close()


def case_key(args):
    ends_on(args, ["/s"], lambda display, program: display.tool("xdotool", "key", "a"))


def case_click(args):
    ends_on(args, ["-window-id", "0x1"], lambda display, program: display.tool("xdotool", "click", "1"))


def case_sigterm(args):
    ends_on(args, [], lambda display, program: program.proc.send_signal(signal.SIGTERM))


def box_picture(display, what):
    box = wait_for(lambda: display.window_id("Error"), f"{what}: a box captioned Error", 10)
    time.sleep(0.3)
    picture = display.screenshot(box)
    display.tool("xdotool", "key", "--window", box, "Return")
    return picture


def case_depth16(args):
    """The box's picture matches a reference box with the expected text."""
    display = Display(16)
    program = Program(args.program, display.env)
    try:
        shown = box_picture(display, "the program")
        check(program.exit_code(10) == 0, "exit code 0 after the box")
        reference = Program(args.probe, display.env, "Error", "Couldn't initialize graphics.")
        expected = box_picture(display, "the reference")
        check(reference.exit_code(10) == 0, "reference box dismissed")
        check(shown == expected, "the box says \"Couldn't initialize graphics.\"")
    finally:
        program.stop()
        display.close()


def case_nodisplay(args):
    program = Program(args.program, program_env())
    check(program.exit_code(20) == 0, "exit code 0 without a display")
    stderr = program.proc.stderr.read()
    check("Couldn't register main window class." in stderr, f"the text on standard error: {stderr!r}")


CASES = {"runs": case_runs, "key": case_key, "click": case_click, "sigterm": case_sigterm,
         "depth16": case_depth16, "nodisplay": case_nodisplay}


class Args:
    def __init__(self, argv):
        if len(argv) != 5 or argv[1] not in CASES:
            sys.exit(__doc__)
        self.case, self.program, self.print_palette, self.probe = argv[1:]


def main():
    args = Args(sys.argv)
    if args.case != "nodisplay" and not all(shutil.which(tool) for tool in TOOLS):
        print("missing: " + ", ".join(tool for tool in TOOLS if not shutil.which(tool)))
        return 1 if os.environ.get("CI") else SKIP
    try:
        CASES[args.case](args)
    except Failure as failure:
        print(f"{args.case}: FAILED: {failure}")
        return 1
    print(f"{args.case}: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
