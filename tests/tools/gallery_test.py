#!/usr/bin/env python3
"""The README's gallery made again by its own commands, byte for byte.

    gallery_test.py README RENDER

Reads the README's Gallery section: each image it shows from docs/gallery/ is
followed by the commands that make it, as code spans (velkflame-render, then
ImageMagick's convert where the image is reduced). Each image's commands run in
an empty folder, RENDER standing for velkflame-render. A PNG must be the one
file they write and equal the gallery's byte for byte. A JPEG is held to the
PNG its commands render, reduced as they reduce it: its bytes are ImageMagick's
and libjpeg's, which vary by version, while the flame under them is ours (at
quality 90 it scores about 35 dB against those pixels; the same flame with
other noise about 26). Every file in docs/gallery/ must be shown with its
commands. Exit status 0 when all hold, 1 otherwise.
"""
import os
import re
import shlex
import subprocess
import sys
import tempfile

CONVERT = "/usr/bin/convert"
COMPARE = "/usr/bin/compare"
JPEG_LEAST_PSNR = 31.0  # dB: between a quality-90 JPEG of the same pixels and other noise
IMAGE = re.compile(r"\]\(docs/gallery/([^)]+)\)")
COMMAND = re.compile(r"`((?:velkflame-render|convert) [^`]*)`")


def gallery_section(readme):
    """The text from the Gallery heading to the next heading of its level."""
    text = open(readme, encoding="utf-8").read()
    match = re.search(r"^## Gallery\n(.*?)(?=^## |\Z)", text, re.S | re.M)
    if not match:
        raise SystemExit("no '## Gallery' section in " + readme)
    return match.group(1)


def shown_images(section):
    """Each gallery file the section shows, with the commands after it (up to
    the next image); an image shown twice keeps the commands of its first showing."""
    images = {}
    spots = list(IMAGE.finditer(section))
    for spot, following in zip(spots, spots[1:] + [None]):
        end = following.start() if following else len(section)
        commands = COMMAND.findall(section, spot.end(), end)
        if commands and spot.group(1) not in images:
            images[spot.group(1)] = commands
    return images


def run(commands, folder, render):
    for command in commands:
        words = shlex.split(command)
        words[0] = render if words[0] == "velkflame-render" else CONVERT
        done = subprocess.run(words, cwd=folder, capture_output=True, text=True, timeout=600)
        if done.returncode != 0:
            return f"`{command}` failed ({done.returncode}): {done.stderr.strip()[-300:]}"
    return None


def psnr(first, second):
    done = subprocess.run([COMPARE, "-metric", "PSNR", first, second, "null:"], capture_output=True, text=True,
                          timeout=120)
    figure = done.stderr.split()[0] if done.stderr.split() else "?"
    return float("inf") if figure == "inf" else float(figure)


def check_png(name, folder, gallery):
    written = os.listdir(folder)
    if len(written) != 1:
        return f"{name}: its commands wrote {sorted(written)}, not one file"
    with open(os.path.join(folder, written[0]), "rb") as made, open(os.path.join(gallery, name), "rb") as kept:
        return None if made.read() == kept.read() else f"{name}: {written[0]} differs from the gallery's"


def check_jpeg(name, commands, folder, gallery):
    """The gallery's JPEG against the rendered PNG reduced as the convert command reduces it."""
    made = os.path.join(folder, name)
    if not os.path.exists(made):
        return f"{name}: its commands wrote no {name}"
    convert = shlex.split(commands[-1])
    source, resize = convert[1], convert[convert.index("-resize") + 1]
    reduced = os.path.join(folder, "reduced.png")
    subprocess.run([CONVERT, os.path.join(folder, source), "-resize", resize, reduced], check=True, timeout=300)
    figure = psnr(reduced, os.path.join(gallery, name))
    print(f"{name}: {figure:.2f} dB against {source} reduced (the JPEG just made: {psnr(reduced, made):.2f} dB)")
    return None if figure >= JPEG_LEAST_PSNR else f"{name}: {figure:.2f} dB, below {JPEG_LEAST_PSNR}: another image"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    readme, render = sys.argv[1], os.path.abspath(sys.argv[2])
    gallery = os.path.join(os.path.dirname(os.path.abspath(readme)), "docs", "gallery")
    images = shown_images(gallery_section(readme))
    faults = [f"{name}: in docs/gallery/ but not shown with its commands"
              for name in sorted(set(os.listdir(gallery)) - set(images))]
    for name, commands in images.items():
        with tempfile.TemporaryDirectory() as folder:
            fault = run(commands, folder, render) or (
                check_jpeg(name, commands, folder, gallery) if name.endswith(".jpg")
                else check_png(name, folder, gallery))
        print(fault or f"{name}: made again")
        if fault:
            faults.append(fault)
    if not images:
        faults.append("the Gallery section shows no image with its commands")
    for fault in faults:
        print("FAILED: " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
