#!/usr/bin/env python3
"""Checks the asset set against the game's code and the generated files.

    check_assets.py MANIFEST [--sources DIR ...] [--assets DIR]

--sources: every asset path that a source file names ("images/....png",
"sounds/...", "fonts/...") must be in the manifest. A path with printf
placeholders ("images/stage/stage_btn%d_n.png") must match at least one entry.
--assets: every manifest entry must exist there, decode, and (for pictures)
have the manifest's pixel size.
--regenerate GENERATOR: one entry of each kind is generated again into a
scratch folder and must come out byte for byte as in --assets: the set is
deterministic and the build's copy is current.
Exits non-zero and names every problem found.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import wave

SOURCE_EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".inl")
ASSET_LITERAL = re.compile(r'"((?:images|sounds|fonts)/[^"\\\n]*)"')
PLACEHOLDER = re.compile(r"%[-+ #0]*\d*(?:\.\d+)?[a-zA-Z]")


def named_paths(directories):
    """(path, where) for every asset literal in the sources."""
    found = []
    for directory in directories:
        for root, _, files in os.walk(directory):
            for name in sorted(files):
                if not name.endswith(SOURCE_EXTENSIONS):
                    continue
                full = os.path.join(root, name)
                with open(full, encoding="utf-8", errors="replace") as source:
                    for number, line in enumerate(source, 1):
                        for match in ASSET_LITERAL.finditer(line):
                            found.append((match.group(1), "%s:%d" % (os.path.relpath(full, directory), number)))
    return found


def missing_from_manifest(named, manifest_paths):
    problems = []
    for path, where in named:
        if path in manifest_paths:
            continue
        if PLACEHOLDER.search(path):
            # re.escape leaves "%" alone, so the placeholders survive it.
            pattern = re.compile("^" + PLACEHOLDER.sub(lambda _: ".+", re.escape(path)) + "$")
            if any(pattern.match(candidate) for candidate in manifest_paths):
                continue
        problems.append("%s names %s, which the asset manifest lacks" % (where, path))
    return problems


def check_picture(entry, full):
    from PIL import Image
    with Image.open(full) as image:
        image.verify()
    with Image.open(full) as image:
        image.load()
        if image.format != "PNG":
            return "is %s, not PNG" % image.format
        if list(image.size) != list(entry["size"]):
            return "is %dx%d, the manifest says %dx%d" % (image.size + tuple(entry["size"]))
    return None


def check_sound(entry, full):
    extension = os.path.splitext(full)[1].lower()
    if extension == ".wav":
        with wave.open(full, "rb") as sound:
            if sound.getnframes() == 0:
                return "holds no samples"
        return None
    if extension == ".mp3":
        with tempfile.TemporaryDirectory() as scratch:
            decoded = os.path.join(scratch, "decoded.wav")
            result = subprocess.run(["lame", "--quiet", "--decode", full, decoded], capture_output=True)
            if result.returncode != 0 or not os.path.exists(decoded):
                return "does not decode as MP3"
            with wave.open(decoded, "rb") as sound:
                if sound.getnframes() == 0:
                    return "decodes to no samples"
        return None
    return "has an extension this check cannot decode"


def check_font(entry, full):
    from PIL import ImageFont
    face = ImageFont.truetype(full, 32)
    left, top, right, bottom = face.getbbox("가나다")
    if right - left <= 0 or bottom - top <= 0:
        return "draws no Hangul"
    return None


def check_files(entries, asset_dir):
    problems = []
    for entry in entries:
        full = os.path.join(asset_dir, entry["path"])
        if not os.path.isfile(full):
            problems.append("%s was not generated" % entry["path"])
            continue
        kind = entry["kind"]
        try:
            if kind == "sound":
                problem = check_sound(entry, full)
            elif kind == "font":
                problem = check_font(entry, full)
            elif kind == "license":
                problem = None if os.path.getsize(full) > 1000 else "is too short to be the licence"
            else:
                problem = check_picture(entry, full)
        except Exception as error:  # a file that does not even open is the finding
            problem = "does not decode (%s)" % error
        if problem:
            problems.append("%s %s" % (entry["path"], problem))
    return problems


def check_regenerated(generator, manifest, entries, asset_dir):
    sample = {}
    for entry in entries:
        key = (entry["kind"], os.path.splitext(entry["path"])[1])
        sample.setdefault(key, entry["path"])
    problems = []
    with tempfile.TemporaryDirectory() as scratch:
        result = subprocess.run([sys.executable, generator, manifest, scratch, "--only"] + sorted(sample.values()),
                                capture_output=True, text=True)
        if result.returncode != 0:
            return ["the generator failed: " + result.stderr.strip()]
        for path in sorted(sample.values()):
            with open(os.path.join(scratch, path), "rb") as fresh, open(os.path.join(asset_dir, path), "rb") as built:
                if fresh.read() != built.read():
                    problems.append("%s comes out different when generated again" % path)
    return problems


def check_manifest(entries):
    problems = []
    seen = set()
    for entry in entries:
        path = entry.get("path", "")
        if path in seen:
            problems.append("%s is listed twice" % path)
        seen.add(path)
        if not re.match(r"^(images|sounds|fonts)/[A-Za-z0-9_.\-/]+$", path) or ".." in path.split("/"):
            problems.append("%r is not a plain asset path" % path)
        if entry.get("kind") not in ("sound", "font", "license"):
            size = entry.get("size")
            if not (isinstance(size, list) and len(size) == 2 and all(isinstance(v, int) and v > 0 for v in size)):
                problems.append("%s has no pixel size" % path)
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("manifest")
    parser.add_argument("--sources", nargs="*", default=[])
    parser.add_argument("--assets")
    parser.add_argument("--regenerate", metavar="GENERATOR")
    args = parser.parse_args()

    with open(args.manifest, encoding="utf-8") as source:
        entries = json.load(source)["assets"]
    manifest_paths = {entry["path"] for entry in entries}

    problems = check_manifest(entries)
    problems += missing_from_manifest(named_paths(args.sources), manifest_paths)
    if args.assets:
        problems += check_files(entries, args.assets)
        if args.regenerate and not problems:
            problems += check_regenerated(args.regenerate, args.manifest, entries, args.assets)
    for problem in problems:
        print(problem)
    if problems:
        sys.exit(1)
    print("%d assets checked" % len(entries))


if __name__ == "__main__":
    main()
