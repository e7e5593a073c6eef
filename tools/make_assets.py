#!/usr/bin/env python3
"""Builds the game's asset set (pictures, sounds, fonts) from Resources/assets.json.

    make_assets.py MANIFEST OUTPUT_DIR [--stamp FILE] [--only PATH ...]

Everything is drawn or synthesised here, deterministically: the same manifest
gives the same files. Pictures are flat game art drawn with PIL; coordinates in
the manifest's "decor" lists have their origin at the bottom left, like the
game's own layout. Sounds are synthesised tones, written as WAV or encoded to
MP3 with lame. Fonts are copied from the system's Nanum family together with
their licence.
"""

import argparse
import colorsys
import io
import json
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave
from concurrent.futures import ProcessPoolExecutor

from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/nanum"
FONT_LICENSE = "/usr/share/doc/fonts-nanum/copyright"
CAPTION_FONT = "NanumSquareRoundB.ttf"
SAMPLE_RATE = 22050


# ---------------------------------------------------------------- colours

def rgb(value):
    """'#rrggbb' or '#rrggbbaa' to a tuple of four."""
    value = value.lstrip("#")
    channels = [int(value[i:i + 2], 16) for i in range(0, len(value), 2)]
    if len(channels) == 3:
        channels.append(255)
    return tuple(channels)


def shade(color, factor):
    """Lighter above 1, darker below, in HLS so hues stay clean."""
    r, g, b, a = color
    h, l, s = colorsys.rgb_to_hls(r / 255, g / 255, b / 255)
    l = max(0.0, min(1.0, l * factor if factor < 1 else l + (1 - l) * (factor - 1)))
    r, g, b = colorsys.hls_to_rgb(h, l, s)
    return (round(r * 255), round(g * 255), round(b * 255), a)


def greyed(color):
    r, g, b, a = color
    grey = round(0.3 * r + 0.59 * g + 0.11 * b)
    grey = round(grey * 0.55 + 170 * 0.45)
    return (grey, grey, grey, a)


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(4))


# ---------------------------------------------------------------- drawing helpers

_fonts = {}


def font(size, name=CAPTION_FONT):
    key = (name, size)
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(os.path.join(FONT_DIR, name), size)
    return _fonts[key]


def vertical_gradient(size, top, bottom):
    w, h = size
    column = Image.new("RGBA", (1, h))
    for y in range(h):
        column.putpixel((0, y), mix(top, bottom, y / max(1, h - 1)))
    return column.resize((w, h), Image.NEAREST)


def rounded_mask(size, radius, scale):
    w, h = size
    big = Image.new("L", (w * scale, h * scale), 0)
    ImageDraw.Draw(big).rounded_rectangle((0, 0, w * scale - 1, h * scale - 1), radius=radius * scale, fill=255)
    return big.resize((w, h), Image.LANCZOS)


def fill_rounded(image, box, radius, top, bottom=None, scale=3):
    """Pastes a gradient rounded rectangle into `image` at box (x, y, w, h), top-left origin."""
    x, y, w, h = [int(round(v)) for v in box]
    if w <= 0 or h <= 0:
        return
    radius = max(0, min(radius, w // 2, h // 2))
    fill = vertical_gradient((w, h), top, bottom or top)
    mask = rounded_mask((w, h), radius, scale)
    # Pasting through the shape mask carries the fill's own alpha over as it is.
    layer = Image.new("RGBA", image.size, (0, 0, 0, 0))
    layer.paste(fill, (x, y), mask)
    image.alpha_composite(layer)


def text_size(draw, text, face, stroke=0):
    left, top, right, bottom = draw.multiline_textbbox((0, 0), text, font=face, align="center", stroke_width=stroke, spacing=4)
    return right - left, bottom - top, left, top


def fitted_font(text, max_w, max_h, start):
    probe = ImageDraw.Draw(Image.new("RGBA", (4, 4)))
    size = max(8, int(start))
    while size > 8:
        face = font(size)
        w, h, _, _ = text_size(probe, text, face, max(1, size // 14))
        if w <= max_w and h <= max_h:
            return face
        size -= 1
    return font(8)


def draw_caption(image, text, center, max_w, max_h, color, size, outline=None):
    """Centred caption, shrunk until it fits max_w x max_h."""
    draw = ImageDraw.Draw(image)
    face = fitted_font(text, max_w, max_h, size)
    stroke = max(1, face.size // 14) if outline else 0
    w, h, left, top = text_size(draw, text, face, stroke)
    x = center[0] - w / 2 - left
    y = center[1] - h / 2 - top
    if outline:
        draw.multiline_text((x, y + max(1, face.size // 16)), text, font=face, fill=shade(outline, 0.8)[:3] + (110,),
                            align="center", spacing=4, stroke_width=stroke, stroke_fill=shade(outline, 0.8)[:3] + (110,))
    draw.multiline_text((x, y), text, font=face, fill=color, align="center", spacing=4,
                        stroke_width=stroke, stroke_fill=outline if outline else None)


# ---------------------------------------------------------------- icons

def draw_icon(image, name, box, color):
    """Simple glyphs drawn in box (x, y, w, h), top-left origin, supersampled."""
    x, y, w, h = [int(round(v)) for v in box]
    if w <= 0 or h <= 0:
        return
    s = 4
    layer = Image.new("RGBA", (w * s, h * s), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    W, H = w * s, h * s
    m = min(W, H)
    cx, cy = W / 2, H / 2
    line = max(s, int(m * 0.12))
    if name == "coin":
        r = m * 0.46
        d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=(196, 134, 16, 255))
        r2 = r * 0.86
        d.ellipse((cx - r2, cy - r2 - r * 0.06, cx + r2, cy + r2 - r * 0.06), fill=(255, 205, 52, 255))
        r3 = r * 0.55
        d.ellipse((cx - r3, cy - r3 - r * 0.06, cx + r3, cy + r3 - r * 0.06), outline=(214, 150, 20, 255), width=max(s, int(r * 0.12)))
        face = ImageFont.truetype(os.path.join(FONT_DIR, CAPTION_FONT), max(8, int(r * 0.9)))
        tw, th, left, top = text_size(d, "C", face)
        d.text((cx - tw / 2 - left, cy - th / 2 - top - r * 0.06), "C", font=face, fill=(196, 120, 10, 255))
    elif name == "close":
        r = m * 0.46
        d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=color)
        k = r * 0.42
        light = 0.3 * color[0] + 0.59 * color[1] + 0.11 * color[2] > 170
        cross = (60, 60, 60, 255) if light else (255, 255, 255, 255)
        d.line((cx - k, cy - k, cx + k, cy + k), fill=cross, width=line)
        d.line((cx - k, cy + k, cx + k, cy - k), fill=cross, width=line)
    elif name == "cross":
        k = m * 0.36
        d.line((cx - k, cy - k, cx + k, cy + k), fill=color, width=int(line * 1.4))
        d.line((cx - k, cy + k, cx + k, cy - k), fill=color, width=int(line * 1.4))
    elif name == "check":
        pts = [(cx - m * 0.34, cy), (cx - m * 0.1, cy + m * 0.26), (cx + m * 0.36, cy - m * 0.26)]
        d.line(pts, fill=color, width=int(line * 1.4), joint="curve")
    elif name == "refresh":
        r = m * 0.36
        d.arc((cx - r, cy - r, cx + r, cy + r), start=40, end=330, fill=color, width=line)
        tip = (cx + r * math.cos(math.radians(40)), cy + r * math.sin(math.radians(40)))
        a = m * 0.2
        d.polygon([(tip[0] + a * 0.9, tip[1] - a * 0.1), (tip[0] - a * 0.6, tip[1] - a * 0.7), (tip[0] - a * 0.2, tip[1] + a * 0.8)], fill=color)
    elif name == "spinner":
        dots = 12
        for i in range(dots):
            angle = 2 * math.pi * i / dots
            alpha = int(255 * (0.18 + 0.82 * i / (dots - 1)))
            r = m * 0.36
            dr = m * 0.075 * (0.7 + 0.3 * i / (dots - 1))
            px, py = cx + r * math.sin(angle), cy - r * math.cos(angle)
            d.ellipse((px - dr, py - dr, px + dr, py + dr), fill=color[:3] + (alpha,))
    elif name == "wheel":
        r = m * 0.40
        d.ellipse((cx - r, cy - r, cx + r, cy + r), outline=color[:3] + (70,), width=line)
        d.arc((cx - r, cy - r, cx + r, cy + r), start=-90, end=60, fill=color, width=line)
    elif name == "lock":
        bw, bh = m * 0.62, m * 0.44
        d.rounded_rectangle((cx - bw / 2, cy - bh * 0.1, cx + bw / 2, cy + bh * 0.9), radius=int(m * 0.07), fill=color)
        r = bw * 0.32
        d.arc((cx - r, cy - bh * 0.1 - r * 1.7, cx + r, cy - bh * 0.1 + r * 0.3), start=180, end=360, fill=color, width=int(line * 1.1))
        d.line((cx - r, cy - bh * 0.1 - r * 0.7, cx - r, cy - bh * 0.05), fill=color, width=int(line * 1.1))
        d.line((cx + r, cy - bh * 0.1 - r * 0.7, cx + r, cy - bh * 0.05), fill=color, width=int(line * 1.1))
        kr = m * 0.06
        d.ellipse((cx - kr, cy + bh * 0.3 - kr, cx + kr, cy + bh * 0.3 + kr), fill=(255, 255, 255, 200))
    elif name == "download":
        r = m * 0.46
        d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=color)
        white = (255, 255, 255, 255)
        d.line((cx, cy - r * 0.5, cx, cy + r * 0.3), fill=white, width=line)
        a = r * 0.38
        d.polygon([(cx - a, cy + r * 0.05), (cx + a, cy + r * 0.05), (cx, cy + r * 0.55)], fill=white)
    elif name == "video":
        bw, bh = m * 0.56, m * 0.44
        d.rounded_rectangle((cx - bw / 2 - m * 0.08, cy - bh / 2, cx + bw / 2 - m * 0.08, cy + bh / 2), radius=int(m * 0.06), fill=color)
        d.polygon([(cx + bw / 2 - m * 0.06, cy), (cx + bw / 2 + m * 0.16, cy - bh * 0.4), (cx + bw / 2 + m * 0.16, cy + bh * 0.4)], fill=color)
    elif name == "gift":
        bw = m * 0.6
        d.rectangle((cx - bw / 2, cy - bw * 0.2, cx + bw / 2, cy + bw * 0.5), fill=color)
        d.rectangle((cx - bw * 0.56, cy - bw * 0.42, cx + bw * 0.56, cy - bw * 0.16), fill=shade(color, 0.8))
        d.rectangle((cx - bw * 0.09, cy - bw * 0.42, cx + bw * 0.09, cy + bw * 0.5), fill=(255, 255, 255, 230))
    elif name == "megaphone":
        d.polygon([(cx - m * 0.3, cy - m * 0.1), (cx + m * 0.25, cy - m * 0.32), (cx + m * 0.25, cy + m * 0.32), (cx - m * 0.3, cy + m * 0.1)], fill=color)
        d.rectangle((cx - m * 0.38, cy - m * 0.12, cx - m * 0.26, cy + m * 0.12), fill=color)
    elif name == "star":
        pts = []
        for i in range(10):
            r = m * (0.46 if i % 2 == 0 else 0.2)
            angle = math.pi * i / 5 - math.pi / 2
            pts.append((cx + r * math.cos(angle), cy + r * math.sin(angle)))
        d.polygon(pts, fill=color)
    elif name == "person":
        r = m * 0.17
        d.ellipse((cx - r, cy - m * 0.36, cx + r, cy - m * 0.36 + 2 * r), fill=color)
        d.pieslice((cx - m * 0.32, cy - m * 0.02, cx + m * 0.32, cy + m * 0.62), start=180, end=360, fill=color)
    elif name == "send":
        d.polygon([(cx - m * 0.36, cy - m * 0.3), (cx + m * 0.38, cy), (cx - m * 0.36, cy + m * 0.3), (cx - m * 0.2, cy)], fill=color)
    elif name == "cart":
        d.line([(cx - m * 0.4, cy - m * 0.3), (cx - m * 0.26, cy - m * 0.3), (cx - m * 0.14, cy + m * 0.18), (cx + m * 0.3, cy + m * 0.18), (cx + m * 0.38, cy - m * 0.16), (cx - m * 0.2, cy - m * 0.16)], fill=color, width=line, joint="curve")
        for px in (cx - m * 0.08, cx + m * 0.24):
            d.ellipse((px - m * 0.07, cy + m * 0.26, px + m * 0.07, cy + m * 0.4), fill=color)
    elif name == "bulb":
        r = m * 0.3
        d.ellipse((cx - r, cy - m * 0.42, cx + r, cy - m * 0.42 + 2 * r), fill=color)
        d.rectangle((cx - r * 0.5, cy + m * 0.08, cx + r * 0.5, cy + m * 0.34), fill=shade(color, 0.7))
    elif name == "eye":
        d.ellipse((cx - m * 0.42, cy - m * 0.24, cx + m * 0.42, cy + m * 0.24), fill=color)
        r = m * 0.15
        d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=(255, 255, 255, 255))
        r = m * 0.07
        d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=shade(color, 0.5))
    else:
        raise ValueError("unknown icon " + name)
    layer = layer.resize((w, h), Image.LANCZOS)
    image.alpha_composite(layer, (x, y))


# ---------------------------------------------------------------- decor (shared by every kind)

def to_top_left(image, rect):
    """[x, y, w, h] with the origin at the bottom left to (x, y, w, h) from the top left."""
    x, y, w, h = rect
    return (x, image.height - y - h, w, h)


def draw_decor(image, items):
    for item in items:
        kind = item["type"]
        if kind == "rect":
            box = to_top_left(image, item["rect"])
            fill_rounded(image, box, item.get("radius", 0), rgb(item["color"]), rgb(item.get("color2", item["color"])), scale=2)
            if "border" in item:
                x, y, w, h = box
                layer = Image.new("RGBA", image.size, (0, 0, 0, 0))
                ImageDraw.Draw(layer).rounded_rectangle((x, y, x + w - 1, y + h - 1), radius=item.get("radius", 0),
                                                        outline=rgb(item["border"]), width=item.get("borderWidth", 3))
                image.alpha_composite(layer)
        elif kind == "text":
            x, y = item["at"]
            size = item.get("size", 32)
            face = font(size, item.get("font", CAPTION_FONT))
            draw = ImageDraw.Draw(image)
            w, h, left, top = text_size(draw, item["text"], face)
            anchor = item.get("anchor", [0.5, 0.5])
            px = x - w * anchor[0] - left
            py = image.height - y - h * (1 - anchor[1]) - top
            outline = rgb(item["outline"]) if "outline" in item else None
            draw.multiline_text((px, py), item["text"], font=face, fill=rgb(item.get("color", "#ffffff")), align="center",
                                spacing=4, stroke_width=max(1, size // 12) if outline else 0, stroke_fill=outline)
        elif kind == "icon":
            draw_icon(image, item["icon"], to_top_left(image, item["rect"]), rgb(item.get("color", "#ffffff")))
        elif kind == "bubbles":
            rng = random.Random(item.get("seed", 1))
            layer = Image.new("RGBA", image.size, (0, 0, 0, 0))
            d = ImageDraw.Draw(layer)
            color = rgb(item["color"])
            for _ in range(item.get("count", 12)):
                r = rng.uniform(item.get("min", 30), item.get("max", 140))
                cx, cy = rng.uniform(0, image.width), rng.uniform(0, image.height)
                d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=color[:3] + (rng.randint(color[3] // 3, color[3]),))
            image.alpha_composite(layer.filter(ImageFilter.GaussianBlur(item.get("blur", 6))))
        elif kind == "stripes":
            layer = Image.new("RGBA", image.size, (0, 0, 0, 0))
            d = ImageDraw.Draw(layer)
            step = item.get("step", 80)
            color = rgb(item["color"])
            for offset in range(-image.height, image.width, step):
                d.polygon([(offset, image.height), (offset + step // 2, image.height), (offset + step // 2 + image.height, 0), (offset + image.height, 0)], fill=color)
            image.alpha_composite(layer)
        else:
            raise ValueError("unknown decor " + kind)


# ---------------------------------------------------------------- kinds of picture

def make_background(entry):
    w, h = entry["size"]
    top, bottom = rgb(entry["colors"][0]), rgb(entry["colors"][1])
    image = vertical_gradient((w, h), top, bottom)
    draw_decor(image, entry.get("decor", []))
    return image


STATE_LOOKS = {
    # colour factor, vertical shift of the face, depth of the lower edge
    "normal": (1.0, 0, 1.0),
    "pressed": (0.82, 1, 0.35),
    "disabled": (1.0, 0, 0.6),
}


def make_button(entry):
    w, h = entry["size"]
    state = entry.get("state", "normal")
    factor, shift, depth_scale = STATE_LOOKS[state]
    base = rgb(entry["color"])
    if state == "disabled":
        base = greyed(base)
    base = shade(base, factor)
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    shape = entry.get("shape", "rounded")
    radius = {"rounded": min(w, h) // 5, "pill": min(w, h) // 2, "square": min(w, h) // 10, "flat": 0}.get(shape, min(w, h) // 5)
    radius = entry.get("radius", radius)
    depth = max(2, round(h * 0.07 * depth_scale)) if shape != "flat" else 0
    off = round(depth * (1 - depth_scale)) if state == "pressed" else 0
    if depth:
        fill_rounded(image, (0, depth, w, h - depth), radius, shade(base, 0.62))
    face_h = h - depth
    fill_rounded(image, (0, off * shift, w, face_h), radius, shade(base, 1.18), base)
    if entry.get("border"):
        layer = Image.new("RGBA", image.size, (0, 0, 0, 0))
        ImageDraw.Draw(layer).rounded_rectangle((1, 1 + off * shift, w - 2, face_h - 2 + off * shift), radius=radius,
                                                outline=rgb(entry["border"]), width=max(2, min(w, h) // 40))
        image.alpha_composite(layer)
    if shape != "flat":
        # A soft highlight on the upper half gives the face a little volume.
        gloss = Image.new("RGBA", image.size, (0, 0, 0, 0))
        fill_rounded(gloss, (max(2, radius // 3), 2 + off * shift, w - 2 * max(2, radius // 3), face_h * 0.45),
                     max(1, radius - 2), (255, 255, 255, 70), (255, 255, 255, 8))
        image.alpha_composite(gloss)
    draw_decor(image, entry.get("decor", []))
    caption_color = rgb(entry.get("captionColor", "#ffffff"))
    if state == "disabled":
        caption_color = (240, 240, 240, 255)
    icon = entry.get("icon")
    icon_color = rgb(entry.get("iconColor", "#ffffff"))
    if state == "disabled" and icon:
        icon_color = greyed(icon_color)
    left = 0
    caption_start = None
    caption_box = (w * 0.9, face_h * 0.7)
    caption_center = (w / 2, face_h / 2 + off * shift)
    place = entry.get("iconAt", "left" if entry.get("caption") else "centre")
    if icon and place == "top":
        size = min(face_h * 0.42, w * 0.5)
        draw_icon(image, icon, ((w - size) / 2, face_h * 0.08 + off * shift, size, size), icon_color)
        caption_box = (w * 0.86, face_h * 0.36)
        caption_center = (w / 2, face_h * 0.74 + off * shift)
        caption_start = caption_box[1] * 0.95
    elif icon:
        size = min(face_h * 0.62, w * 0.4)
        if place == "left":
            ix = max(radius * 0.4, w * 0.06)
            left = ix + size
        else:
            ix = (w - size) / 2
        draw_icon(image, icon, (ix, (face_h - size) / 2 + off * shift, size, size), icon_color)
        if entry.get("caption"):
            caption_box = (w - left - w * 0.08, face_h * 0.7)
            caption_center = (left + (w - left) / 2, face_h / 2 + off * shift)
    if entry.get("caption"):
        outline = shade(base, 0.55) if entry.get("outline", True) else None
        draw_caption(image, entry["caption"], caption_center, caption_box[0], caption_box[1], caption_color,
                     entry.get("captionSize", caption_start or caption_box[1] * 0.6), outline)
    return image


def make_sheet_button(entry):
    """The flat, caption-less buttons along the bottom of the popup panel: white
    with hairline separators, rounded only at the panel's own corners. The
    game draws their captions."""
    w, h = entry["size"]
    state = entry.get("state", "normal")
    color = {"normal": rgb("#ffffff"), "pressed": rgb("#e3e3e8"), "disabled": rgb("#f2f2f2")}[state]
    radius = entry.get("radius", 24)
    corners = entry.get("corners", [])
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    s = 3
    big = Image.new("L", (w * s, h * s), 0)
    d = ImageDraw.Draw(big)
    d.rounded_rectangle((0, 0, w * s - 1, h * s - 1), radius=radius * s, fill=255)
    # Square off every corner that is not one of the panel's own.
    d.rectangle((0, 0, w * s - 1, h * s // 2), fill=255)
    if "bl" not in corners:
        d.rectangle((0, h * s // 2, w * s // 2, h * s - 1), fill=255)
    if "br" not in corners:
        d.rectangle((w * s // 2, h * s // 2, w * s - 1, h * s - 1), fill=255)
    image.paste(color, (0, 0), big.resize((w, h), Image.LANCZOS))
    draw = ImageDraw.Draw(image)
    separator = rgb("#c8c8cc")
    draw.line((0, 0, w, 0), fill=separator, width=2)
    for side in entry.get("separators", []):
        x = 0 if side == "left" else w - 1
        draw.line((x, 0, x, h), fill=separator, width=2)
    return image


def make_panel(entry):
    w, h = entry["size"]
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    color = rgb(entry["color"])
    color2 = rgb(entry.get("color2", entry["color"]))
    radius = entry.get("radius", 28)
    shadow = entry.get("shadow", 6)
    if shadow:
        fill_rounded(image, (0, shadow, w, h - shadow), radius, (0, 0, 0, 70))
    fill_rounded(image, (0, 0, w, h - shadow), radius, color, color2)
    if "border" in entry:
        layer = Image.new("RGBA", image.size, (0, 0, 0, 0))
        bw = entry.get("borderWidth", 4)
        ImageDraw.Draw(layer).rounded_rectangle((bw // 2, bw // 2, w - 1 - bw // 2, h - shadow - 1 - bw // 2), radius=radius,
                                                outline=rgb(entry["border"]), width=bw)
        image.alpha_composite(layer)
    draw_decor(image, entry.get("decor", []))
    return image


def make_icon(entry):
    """A glyph alone; as a menu item its pressed look is darker and its disabled look grey."""
    w, h = entry["size"]
    state = entry.get("state", "normal")

    def look(color):
        if state == "pressed":
            return shade(color, 0.75)
        if state == "disabled":
            return greyed(color)
        return color

    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    if "background" in entry:
        fill_rounded(image, (0, 0, w, h), entry.get("radius", min(w, h) // 2), look(rgb(entry["background"])))
    inset = entry.get("inset", 0)
    draw_icon(image, entry["icon"], (inset, inset, w - 2 * inset, h - 2 * inset), look(rgb(entry.get("color", "#ffffff"))))
    return image


def make_badge(entry):
    """A small rounded label: captions on flat colour (marks, number badges, titles)."""
    w, h = entry["size"]
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    color = rgb(entry["color"])
    radius = entry.get("radius", min(w, h) // 2)
    fill_rounded(image, (0, 0, w, h), radius, shade(color, 1.12), color)
    if "border" in entry:
        layer = Image.new("RGBA", image.size, (0, 0, 0, 0))
        bw = entry.get("borderWidth", max(2, min(w, h) // 16))
        ImageDraw.Draw(layer).rounded_rectangle((bw // 2, bw // 2, w - 1 - bw // 2, h - 1 - bw // 2), radius=radius,
                                                outline=rgb(entry["border"]), width=bw)
        image.alpha_composite(layer)
    draw_decor(image, entry.get("decor", []))
    if entry.get("icon"):
        size = min(w, h) * 0.6
        has_caption = bool(entry.get("caption"))
        ix = h * 0.25 if has_caption else (w - size) / 2
        draw_icon(image, entry["icon"], (ix, (h - size) / 2, size, size), rgb(entry.get("iconColor", "#ffffff")))
    if entry.get("caption"):
        left = h * 0.25 + min(w, h) * 0.6 if entry.get("icon") else 0
        draw_caption(image, entry["caption"], (left + (w - left) / 2, h / 2), (w - left) * 0.86, h * 0.72,
                     rgb(entry.get("captionColor", "#ffffff")), entry.get("captionSize", h * 0.5),
                     shade(color, 0.55) if entry.get("outline", True) else None)
    return image


def make_cell(entry):
    """A stage cell: a square tile in its family's colour; cleared cells carry a star and a check."""
    w, h = entry["size"]
    state = entry.get("state", "normal")
    entry = dict(entry)
    entry.setdefault("shape", "square")
    entry["radius"] = entry.get("radius", 30)
    if not entry.get("cleared"):
        # A pale plate behind the "Stage N" label that the game writes in black.
        entry["decor"] = [{"type": "rect", "rect": [w * 0.12, h * 0.26, w * 0.76, h * 0.56], "radius": 22,
                          "color": "#ffffff8c", "color2": "#ffffff59"}] + entry.get("decor", [])
    image = make_button(entry)
    if entry.get("cleared"):
        factor = STATE_LOOKS[state][0]
        draw_icon(image, "star", (w * 0.2, h * 0.12, w * 0.6, h * 0.6), shade(rgb("#ffd740"), factor))
        draw_icon(image, "check", (w * 0.3, h * 0.24, w * 0.4, h * 0.36), shade(rgb("#ffffff"), factor))
        draw_caption(image, "CLEAR", (w / 2, h * 0.82), w * 0.7, h * 0.16, (255, 255, 255, 255), h * 0.13,
                     shade(rgb(entry["color"]), 0.5))
    return image


def make_veil(entry):
    """A see-through cover laid over a whole tile, with a small glyph in its top right corner:
    what lies under it (a locked stage's label) stays readable."""
    w, h = entry["size"]
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    fill_rounded(image, (0, 0, w, h * entry.get("faceShare", 1.0)), entry.get("radius", 30), rgb(entry["veil"]))
    glyph = entry.get("glyphSize", min(w, h) // 4)
    margin = entry.get("margin", min(w, h) // 14)
    if "badge" in entry:
        fill_rounded(image, (w - glyph - 2 * margin, margin / 2, glyph + margin * 1.5, glyph + margin * 1.5),
                     (glyph + margin) // 2, rgb(entry["badge"]))
    draw_icon(image, entry["icon"], (w - glyph - margin * 1.25, margin * 1.25, glyph, glyph), rgb(entry["color"]))
    return image


def make_strip(entry):
    w, h = entry["size"]
    colors = entry.get("colors", [entry.get("color", "#ffffff")] * 2)
    image = vertical_gradient((w, h), rgb(colors[0]), rgb(colors[1]))
    if entry.get("radius"):
        mask = rounded_mask((w, h), entry["radius"], 3)
        out = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        out.paste(image, (0, 0), mask)
        image = out
    draw_decor(image, entry.get("decor", []))
    return image


def make_editbox(entry):
    w, h = entry["size"]
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    radius = entry.get("radius", h // 4)
    fill_rounded(image, (0, 0, w, h), radius, rgb(entry.get("border", "#9e9e9e")))
    fill_rounded(image, (3, 3, w - 6, h - 6), max(1, radius - 3), rgb(entry["color"]), rgb(entry.get("color2", entry["color"])))
    return image


PICTURE_KINDS = {
    "background": make_background,
    "button": make_button,
    "sheetbutton": make_sheet_button,
    "panel": make_panel,
    "icon": make_icon,
    "badge": make_badge,
    "cell": make_cell,
    "strip": make_strip,
    "veil": make_veil,
    "editbox": make_editbox,
}


def make_picture(entry, path):
    image = PICTURE_KINDS[entry["kind"]](entry)
    if list(image.size) != list(entry["size"]):
        raise ValueError("%s drawn at %s, manifest says %s" % (entry["path"], image.size, entry["size"]))
    if entry.get("opaque"):
        image = image.convert("RGB")
    buffer = io.BytesIO()
    image.save(buffer, "PNG", optimize=False, compress_level=6)
    write_if_changed(path, buffer.getvalue())


# ---------------------------------------------------------------- sounds

def envelope(t, length, attack, release):
    if t < attack:
        return t / attack
    if t > length - release:
        return max(0.0, (length - t) / release)
    return 1.0


def synthesize(entry):
    """Samples in -1..1 for one of the game's tones."""
    tone = entry["tone"]
    seconds = entry["seconds"]
    n = int(SAMPLE_RATE * seconds)
    rng = random.Random(entry["path"])
    samples = []
    notes = entry.get("notes", [])
    for i in range(n):
        t = i / SAMPLE_RATE
        value = 0.0
        if tone == "click":
            # A short woody tick: a falling sine burst with a little noise.
            f = entry.get("frequency", 1800) * (1 - 0.5 * t / seconds)
            value = math.sin(2 * math.pi * f * t) * math.exp(-t * 60) + rng.uniform(-1, 1) * 0.25 * math.exp(-t * 200)
        elif tone == "buzz":
            f = entry.get("frequency", 140)
            square = 1.0 if math.sin(2 * math.pi * f * t) >= 0 else -1.0
            value = 0.5 * square * envelope(t, seconds, 0.01, 0.08) + 0.3 * math.sin(2 * math.pi * f * 1.5 * t) * envelope(t, seconds, 0.01, 0.08)
        elif tone in ("chime", "melody"):
            # Notes as [start, length, frequency]; bell-like partials decaying.
            for start, length, f in notes:
                if start <= t < start + length + 0.4:
                    local = t - start
                    decay = math.exp(-local * (3.5 if tone == "chime" else 5.0))
                    value += decay * (math.sin(2 * math.pi * f * local) + 0.35 * math.sin(2 * math.pi * f * 2 * local)
                                      + 0.12 * math.sin(2 * math.pi * f * 3 * local)) * min(1.0, local / 0.005)
            value *= 0.45 * envelope(t, seconds, 0.002, 0.05)
        elif tone == "loop":
            # A light looping groove: bass on the beat, a chord pad and a hat.
            beat = entry.get("beat", 0.25)
            bar = notes[int(t / (beat * 4)) % len(notes)]
            local = t % beat
            value = 0.4 * math.sin(2 * math.pi * bar[0] / 2 * t) * math.exp(-local * 8)
            for f in bar:
                value += 0.12 * math.sin(2 * math.pi * f * t)
            value += rng.uniform(-1, 1) * 0.08 * math.exp(-((t + beat / 2) % beat) * 80)
            value *= 0.7
        else:
            raise ValueError("unknown tone " + tone)
        samples.append(max(-1.0, min(1.0, value)))
    return samples


def wav_bytes(samples):
    buffer = io.BytesIO()
    with wave.open(buffer, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(SAMPLE_RATE)
        out.writeframes(b"".join(struct.pack("<h", int(s * 30000)) for s in samples))
    return buffer.getvalue()


def make_sound(entry, path):
    data = wav_bytes(synthesize(entry))
    extension = os.path.splitext(path)[1].lower()
    if extension == ".wav":
        write_if_changed(path, data)
    elif extension == ".mp3":
        with tempfile.TemporaryDirectory() as scratch:
            source = os.path.join(scratch, "tone.wav")
            target = os.path.join(scratch, "tone.mp3")
            with open(source, "wb") as out:
                out.write(data)
            subprocess.run(["lame", "--quiet", "-m", "m", "-b", "64", "--resample", "22.05", source, target], check=True)
            with open(target, "rb") as encoded:
                write_if_changed(path, encoded.read())
    else:
        raise ValueError("no encoder for " + path)


# ---------------------------------------------------------------- fonts

def make_font(entry, path):
    with open(os.path.join(FONT_DIR, entry["source"]), "rb") as source:
        write_if_changed(path, source.read())


def make_license(entry, path):
    """The OFL text from the font package's copyright file, unindented."""
    lines = []
    inside = False
    with open(FONT_LICENSE, encoding="utf-8") as source:
        for line in source:
            if line.startswith("License: OFL"):
                inside = True
                continue
            if inside:
                if not line.startswith(" "):
                    break
                text = line[1:].rstrip("\n")
                lines.append("" if text == "." else text)
    if not lines:
        raise ValueError("no licence text in " + FONT_LICENSE)
    header = "The fonts in this folder are the Nanum fonts, copied unchanged under the game's font file names:\n"
    header += "".join("  %s  <-  %s\n" % (name, source) for name, source in entry["fonts"]) + "\n"
    write_if_changed(path, (header + "\n".join(lines) + "\n").encode("utf-8"))


# ---------------------------------------------------------------- driver

def write_if_changed(path, data):
    """Keeps a file's time stamp when its content is the same, so rebuilds stay quiet."""
    if os.path.exists(path):
        with open(path, "rb") as old:
            if old.read() == data:
                return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    temporary = path + ".tmp"
    with open(temporary, "wb") as out:
        out.write(data)
    os.replace(temporary, path)


def safe_output_path(output, relative):
    target = os.path.normpath(os.path.join(output, relative))
    if os.path.isabs(relative) or not target.startswith(os.path.normpath(output) + os.sep):
        raise ValueError("asset path leaves the output folder: " + relative)
    return target


def build(entry, output):
    path = safe_output_path(output, entry["path"])
    kind = entry["kind"]
    if kind == "sound":
        make_sound(entry, path)
    elif kind == "font":
        make_font(entry, path)
    elif kind == "license":
        make_license(entry, path)
    else:
        make_picture(entry, path)
    return entry["path"]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("manifest")
    parser.add_argument("output")
    parser.add_argument("--stamp", help="file touched when every asset was built")
    parser.add_argument("--only", nargs="*", help="build only these asset paths")
    args = parser.parse_args()

    with open(args.manifest, encoding="utf-8") as source:
        manifest = json.load(source)
    assets = manifest["assets"]
    if args.only:
        assets = [a for a in assets if a["path"] in set(args.only)]
    seen = set()
    for entry in assets:
        if entry["path"] in seen:
            sys.exit("make_assets: %s is listed twice" % entry["path"])
        seen.add(entry["path"])

    os.makedirs(args.output, exist_ok=True)
    failures = []
    with ProcessPoolExecutor(max_workers=min(4, os.cpu_count() or 1)) as pool:
        futures = {pool.submit(build, entry, args.output): entry["path"] for entry in assets}
        for future, path in futures.items():
            try:
                future.result()
            except Exception as error:  # report every broken entry, not only the first
                failures.append("%s: %s" % (path, error))
    if failures:
        sys.exit("make_assets: failed:\n  " + "\n  ".join(failures))
    if args.stamp:
        with open(args.stamp, "w", encoding="utf-8") as stamp:
            stamp.write("%d assets\n" % len(assets))


if __name__ == "__main__":
    main()
