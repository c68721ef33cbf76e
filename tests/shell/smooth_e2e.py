#!/usr/bin/env python3
"""velkflame --smooth end to end, each case on an Xvfb server of its own.

    smooth_e2e.py CASE PROGRAM RENDER PRINT_PALETTE X_FIXTURE

RENDER is velkflame-render, whose --quality images the held images must equal.
Exits 0 when the case holds, 1 when it does not or when Xvfb or an X tool is
missing (scripts/deps.sh installs them).
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import e2e
from e2e import Display, HostWindow, Program, check, wait_for

SEED = "11"
DENSITY = "40"  # samples per pixel: a few chunks at 640x480, so the image grows in steps
# The growth watched by screenshots: enough chunks at 640x480 that the image takes
# many steps, however fast the walkers are, while the screenshots come slowly.
GROWTH_DENSITY = "400"
# Set to 1, the smooth renderer runs its SSE2 walkers whatever the processor has.
NARROW_LANES = "VELK_NARROW_LANES"


def distinct_shades(pixels):
    return len(e2e.colours(pixels) - {b"\0\0\0"})


def watch_growth(display, program, window="-root", still=1.0):
    """From the first lit picture until the screen has not changed for `still`
    seconds (longer than any growth step, shorter than the hold): the pictures
    seen on the way, the last one held."""
    def lit():
        program.check_running()
        picture = display.screenshot(window)
        return picture if e2e.lit_pixels(picture[2]) >= 100 else None

    seen = [wait_for(lit, "flame pixels on the screen", 15)]
    since, deadline = time.monotonic(), time.monotonic() + 60
    while time.monotonic() - since < still:
        check(time.monotonic() < deadline, "the image never stopped growing")
        program.check_running()
        picture = display.screenshot(window)
        if picture != seen[-1]:
            seen.append(picture)
            since = time.monotonic()
        time.sleep(0.05)
    return seen


def case_standalone(args):
    """The preset smooth: far more shades of palette 0 than the palette has
    entries, shown in several growing pictures, held, then the next image; a
    key ends it."""
    with Display(24) as display, Program(args.program, display.env, "--smooth", "--seed", SEED,
                                         "--density", GROWTH_DENSITY, "--hold", "8") as program:
        seen = watch_growth(display, program, still=4.0)
        check(len(seen) >= 3, f"the image grows in steps: {len(seen)} pictures")
        held = seen[-1][2]
        strangers = e2e.colours(held) - e2e.palette0(args.print_palette) - {b"\0\0\0"}
        check(len(strangers) > 1000, f"smooth shades, not palette entries: {len(strangers)} outside palette 0")
        check(e2e.lit_pixels(held) > e2e.lit_pixels(seen[0][2]), "the image fills in as it grows")
        wait_for(lambda: display.screenshot()[2] != held, "the next image begins after the hold", 20)
        display.tool("xdotool", "key", "a")
        check(program.exit_code(15) == 0, "exit code 0 after a key")


def render_quality(args, width, height, images, *options):
    """velkflame-render's --quality images of the same seed and samples per pixel, and
    options, as PPM pixels, on the widest walkers the processor has."""
    out = tempfile.mkdtemp()
    env = {k: v for k, v in os.environ.items() if k != NARROW_LANES}
    try:
        subprocess.run([args.render, "--seed", SEED, "--size", f"{width}x{height}", "--images", str(images),
                        "--quality", DENSITY, *options, "--out", out], check=True, capture_output=True, timeout=300,
                       env=env)
        pictures = []
        for i in range(images):
            ppm = subprocess.run(["/usr/bin/convert", os.path.join(out, f"flame-{i:03d}.png"), "ppm:-"],
                                 check=True, capture_output=True, timeout=30).stdout
            pictures.append(e2e.parse_ppm(ppm))
        return pictures
    finally:
        shutil.rmtree(out)


def case_held_bytes(args, narrow=False):
    """Hosted: images 0 and 1 come to be, pixel for pixel, what
    velkflame-render --quality writes for the same seed, size, samples per pixel and
    view (the fitted one, and the saver's), and stay so until the next image begins.
    narrow: the saver on its SSE2 walkers, which every x86-64 has."""
    for options in ([], ["--view", "saver"]):
        expected = render_quality(args, 320, 240, 2, *options)
        with Display(24) as display, HostWindow(display, args.fixture, 320, 240) as host:
            env = dict(display.env)
            env[e2e.HOST_VARIABLE] = host.id
            env.pop(NARROW_LANES, None)
            if narrow:
                env[NARROW_LANES] = "1"
            with Program(args.program, env, "--smooth", "--seed", SEED, "--density", DENSITY, "--hold", "3",
                         *options) as program:
                for image in range(2):
                    def shown():
                        program.check_running()
                        return display.screenshot(host.id) == expected[image]
                    wait_for(shown, f"the window shows velkflame-render's image {image} {options}", 90)
                    wait_for(lambda: display.screenshot(host.id) != expected[image], "the next image begins", 20)


def case_held_bytes_narrow(args):
    """held_bytes with the saver's walkers the narrowest (SSE2) and the
    renderer's the widest the processor has."""
    case_held_bytes(args, narrow=True)


def case_hosted_signals(args):
    """Hosted on the root window: SIGTERM while the image grows, and during the
    hold, ends it at once (exit 0, nothing printed)."""
    with Display(24) as display:
        for during in ("growth", "hold"):
            env = dict(display.env)
            env[e2e.HOST_VARIABLE] = display.root_id()
            density = "100000" if during == "growth" else DENSITY
            with Program(args.program, env, "--smooth", "--seed", SEED, "--density", density) as program:
                if during == "growth":
                    wait_for(lambda: e2e.lit_pixels(display.screenshot()[2]) >= 100, "a first shape", 15)
                    program.proc.send_signal(signal.SIGTERM)
                    code = program.exit_code(e2e.HOLD_CUT)
                else:
                    watch_growth(display, program)
                    program.proc.send_signal(signal.SIGTERM)
                    code = program.exit_code(e2e.HOLD_CUT)
                check(code == 0, f"exit code 0 after SIGTERM during the {during}, not {code}")
                output = program.proc.stdout.read() + program.proc.stderr.read()
                check(output == "", f"nothing printed: {output!r}")


BAD_OPTIONS = [
    (["--seed", "x"], "--seed"), (["--seed"], "--seed"), (["--hold", "-1"], "--hold"),
    (["--hold", "3601"], "--hold"), (["--density", "0"], "--density"), (["--smooth", "--density", "1e3"], "--density"),
    (["--smooth", "--view", "plain"], "--view"), (["--view"], "--view"),
]


def case_options(args):
    """A known option with a bad value: one line naming it and exit 1, standalone
    and hosted alike, before anything is opened. Unknown arguments: a warning
    line each, the program otherwise as without them."""
    env = e2e.program_env()
    hosted_env = dict(env)
    hosted_env[e2e.HOST_VARIABLE] = "0x1"
    for options, name in BAD_OPTIONS:
        for environment in (env, hosted_env):
            program = Program(args.program, environment, *options)
            check(program.exit_code(10) == 1, f"exit code 1 for {options}")
            lines = program.proc.stderr.read().splitlines()
            check(len(lines) == 1 and lines[0].startswith(f"velkflame: {name} "), f"one line for {options}: {lines!r}")
    hosted_env[e2e.HOST_VARIABLE] = "abc"
    program = Program(args.program, hosted_env, "--smoth", "-root", "--root", "/s")
    check(program.exit_code(10) == 1, "exit code 1 for the bad window id")
    lines = program.proc.stderr.read().splitlines()
    check(lines[:2] == ['velkflame: ignoring the unknown argument "--smoth"',
                        'velkflame: ignoring the unknown argument "/s"'] and len(lines) == 3,
          f"a warning for each unknown argument, then the window id's line: {lines!r}")


def case_texts(args):
    """--help prints the usage and --version the version, exit 0, before any
    window opens: standalone and hosted, whatever else the line holds."""
    with Display(24) as display:
        hosted_env = dict(display.env)
        hosted_env[e2e.HOST_VARIABLE] = display.root_id()
        for environment in (display.env, hosted_env):
            for options, first in ((["--help"], "Usage: velkflame [OPTION]..."),
                                   (["--smooth", "--seed", "x", "--help"], "Usage: velkflame [OPTION]..."),
                                   (["--version"], "velkflame "), (["--root", "--version"], "velkflame ")):
                with Program(args.program, environment, *options) as program:
                    check(program.exit_code(10) == 0, f"exit code 0 for {options}")
                    out, err = program.proc.stdout.read(), program.proc.stderr.read()
                    check(out.startswith(first), f"{first!r} first for {options}: {out[:80]!r}")
                    check(err == "", f"nothing on standard error for {options}: {err!r}")
                check(e2e.lit_pixels(display.screenshot()[2]) == 0, f"nothing drawn for {options}")
        usage = subprocess.run([args.program, "--help"], capture_output=True, text=True, timeout=10).stdout
        for part in ("--smooth", "--density", "--view", "--max-memory", "--hold", "--seed", "--version",
                     "XSCREENSAVER_WINDOW", "Exit status"):
            check(part in usage, f"the usage names {part}")


# The smooth saver hosted on a 1920x1080 screen, its memory limited three ways
# (the prlimit of a process's address space, or --max-memory); the line it
# must print, in a pattern. What fits in 244 or 100 MiB depends on the cores
# (each thread has buffers of its own): fewer cells a pixel on a few, the
# plain flames on many.
FALLBACK = r"(drawing them with [41] histogram cells? a pixel instead of 9|drawing the plain flames instead)$"
MEMORY_LIMITS = [
    (["prlimit", f"--as={250000 * 1024}"], [], FALLBACK),
    ([], ["--max-memory", "100"], FALLBACK),
    ([], ["--max-memory", "1"], r"drawing the plain flames instead$"),
]


def case_memory(args):
    """With less memory than its histogram needs, the smooth saver says so in
    one line and draws with fewer cells a pixel, or the plain flames; it does
    not abort, and SIGTERM ends it as usual."""
    for prefix, options, says in MEMORY_LIMITS:
        limit = " ".join(prefix + options)
        with Display(24, 1920, 1080) as display:
            env = dict(display.env)
            env[e2e.HOST_VARIABLE] = display.root_id()
            command = prefix + [args.program, "--smooth", "--seed", "7", "--density", "5", *options]
            with Program(command[0], env, *command[1:]) as program:
                def drawn():
                    program.check_running()
                    return e2e.lit_pixels(display.screenshot()[2]) >= 100
                wait_for(drawn, f"flames drawn under {limit}", 30)
                program.proc.send_signal(signal.SIGTERM)
                code = program.exit_code(e2e.HOLD_CUT)
                check(code == 0, f"exit code 0 after SIGTERM under {limit}, not {code}")
                lines = program.proc.stderr.read().splitlines()
                check(len(lines) == 1 and lines[0].startswith("velkflame: smooth flames at 1920x1080 need ")
                      and re.search(says, lines[0]), f"one line saying {says!r} under {limit}: {lines!r}")


CASES = {"standalone": case_standalone, "held_bytes": case_held_bytes, "held_bytes_narrow": case_held_bytes_narrow,
         "hosted_signals": case_hosted_signals, "options": case_options, "texts": case_texts, "memory": case_memory}


if __name__ == "__main__":
    sys.exit(e2e.run(CASES, ["program", "render", "print_palette", "fixture"], __doc__))
