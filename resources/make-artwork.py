#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Makes lreset's artwork, next to this script:

  logo.gif             the "Lyrano" logo at the top of the window, 225 x 49
  wallpaper.jpg        the dark violet texture that tiles the window and the memo, 350 x 350
  lreset.png           the program icon, 256 x 256
  icons/NxN/apps/lreset.png   the same icon from 16 to 256 (hicolor layout, for install)
  lreset.ico           the Windows program icon: 16, 24, 32, 48 and 256 pixels
  lyrano-reg.ico       the command-line tool's icon, a console with a prompt, the same sizes

The outputs are committed, so building lreset never runs this; run it again
(`python3 resources/make-artwork.py`) only to change the artwork. It needs
Python 3 and ImageMagick's `convert`, and the DejaVu Serif Bold Italic font
(Debian: fonts-dejavu-extra). Every run gives the same bytes: the noise has a
fixed seed, ImageMagick runs on one thread and no dates go into the files.

ImageMagick draws the pictures; the two container formats whose layout is
fixed are written here byte by byte, since ImageMagick would choose for us:
- the GIF: a full 256-entry colour table whose entry 30, RGB 40,48,112, is
  the transparent one, then a single still frame and nothing else (no
  looping or comment extension, LZW code size 8);
- the ICOs: 16, 24, 32 and 48 pixels as 32-bit images with alpha (and the
  1-bit mask older code reads), 256 pixels as a PNG inside the file, as
  Windows Vista and later read them. 16, 24 and 32 are drawn for their size,
  not scaled down: flat colours instead of the texture, strokes a whole
  number of pixels wide, every pixel one colour or fully transparent; 48 is
  the large picture scaled down, which still reads at that size.
The JPEG is ImageMagick's progressive 4:4:4 output with its JFIF marker
swapped for an Adobe one (transform 1, YCbCr), so no decoder has to guess
the colour space.
"""

import math
import os
import pathlib
import struct
import subprocess
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
ENV = dict(os.environ, MAGICK_THREAD_LIMIT="1", OMP_NUM_THREADS="1")
FONT_PATTERN = "DejaVu Serif:style=Bold Italic"

# The window's violet-blue, and the logo's colours.
VIOLET_DARK = (26, 17, 81)
VIOLET_LIGHT = (64, 48, 150)
KEY_COLOUR = (40, 48, 112)  # the logo's transparent palette entry
KEY_INDEX = 30
YELLOW = (255, 255, 0)
BLUE = (0, 0, 200)
NAVY = (0, 0, 110)

LOGO_SIZE = (225, 49)
WALL_SIZE = 350
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def convert(*args, data=None):
    """Runs ImageMagick's convert, feeding `data` on stdin; returns stdout."""
    done = subprocess.run(
        ["convert", *map(str, args)], input=data, stdout=subprocess.PIPE, check=True, env=ENV
    )
    return done.stdout


def rgb(c):
    return "rgb(%d,%d,%d)" % c


PNG_OUT = ("-strip", "-define", "png:exclude-chunks=date,time")


# ---------------------------------------------------------------- logo (GIF)


def font_file():
    out = subprocess.run(
        ["fc-match", "-f", "%{file}", FONT_PATTERN], stdout=subprocess.PIPE, check=True
    ).stdout.decode()
    if "DejaVuSerif-BoldItalic" not in out:
        raise SystemExit("DejaVu Serif Bold Italic not found (install fonts-dejavu-extra)")
    return out


def render_logo_rgba():
    """The word drawn with a navy drop shadow, a blue outline and a yellow face."""
    w, h = LOGO_SIZE
    text = "Lyrano"
    common = ("-font", font_file(), "-pointsize", 42, "-kerning", 2, "-gravity", "center")
    return convert(
        "-size", "%dx%d" % (w, h), "xc:none", *common,
        "-fill", rgb(NAVY), "-stroke", rgb(NAVY), "-strokewidth", 4, "-annotate", "+2+2", text,
        # A centred 4-pixel stroke: its outer half is the outline, the face covers the inner half.
        "-fill", rgb(YELLOW), "-stroke", rgb(BLUE), "-strokewidth", 4, "-annotate", "+0+0", text,
        "-stroke", "none", "-fill", rgb(YELLOW), "-annotate", "+0+0", text,
        "-depth", 8, "rgba:-",
    )  # fmt: skip


def logo_indices():
    """Returns (palette, indices). Soft edges are blended toward the key colour,
    which is close to the wallpaper, and faint ones become transparent. The
    255 commonest colours keep their exact values (pure yellow and blue among
    them); rarer edge shades take the nearest of those."""
    w, h = LOGO_SIZE
    rgba = render_logo_rgba()
    assert len(rgba) == w * h * 4
    off_key = (KEY_COLOUR[0] + 1, KEY_COLOUR[1], KEY_COLOUR[2])
    pixels = []
    for i in range(w * h):
        r, g, b, a = rgba[4 * i : 4 * i + 4]
        if a < 96:
            pixels.append(None)
            continue
        px = tuple((v * a + k * (255 - a) + 127) // 255 for v, k in zip((r, g, b), KEY_COLOUR))
        pixels.append(off_key if px == KEY_COLOUR else px)  # the key would vanish
    counts = {}
    for px in pixels:
        if px is not None:
            counts[px] = counts.get(px, 0) + 1
    kept = sorted(counts, key=lambda c: (-counts[c], c))[:255]

    def nearest(c):
        return min(kept, key=lambda k: sum((x - y) ** 2 for x, y in zip(c, k)))

    slot = [i for i in range(256) if i != KEY_INDEX]
    index_of = {c: slot[n] for n, c in enumerate(kept)}
    for c in counts:
        if c not in index_of:
            index_of[c] = index_of[nearest(c)]
    palette = [(0, 0, 0)] * 256
    palette[KEY_INDEX] = KEY_COLOUR
    for c in kept:
        palette[index_of[c]] = c
    indices = bytes(KEY_INDEX if px is None else index_of[px] for px in pixels)
    return palette, indices


def lzw_encode(indices, min_code_size=8):
    """GIF-flavoured LZW: variable code width from min+1 up to 12 bits, codes
    packed least significant bit first, a clear code first and whenever the
    table fills, an end code last."""
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    acc = 0
    nbits = 0

    def emit(code, width):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += width
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    width = min_code_size + 1
    table = {}
    next_code = end + 1
    emit(clear, width)
    prefix = indices[0]
    for k in indices[1:]:
        key = (prefix, k)
        code = table.get(key)
        if code is not None:
            prefix = code
            continue
        emit(prefix, width)
        if next_code < 4096:
            table[key] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear, width)
            table.clear()
            next_code = end + 1
            width = min_code_size + 1
        prefix = k
    emit(prefix, width)
    emit(end, width)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def write_logo(path):
    w, h = LOGO_SIZE
    palette, indices = logo_indices()
    gif = bytearray(b"GIF89a")
    # Logical screen: global table of 2^(7+1) entries, colour resolution 8 bits,
    # not sorted; background index 0; no aspect ratio.
    gif += struct.pack("<HHBBB", w, h, 0xF7, 0, 0)
    for c in palette:
        gif += bytes(c)
    # Graphic control extension: no disposal, no user input, transparent index set, delay 0.
    gif += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, 0x01, 0, KEY_INDEX, 0)
    # One image over the whole screen, no local table, not interlaced.
    gif += struct.pack("<BHHHHB", 0x2C, 0, 0, w, h, 0)
    gif.append(8)
    data = lzw_encode(indices, 8)
    for i in range(0, len(data), 255):
        chunk = data[i : i + 255]
        gif.append(len(chunk))
        gif += chunk
    gif += b"\x00\x3b"
    path.write_bytes(bytes(gif))


# ------------------------------------------------------ wallpaper (JPEG)


def texture_png(path, size):
    """A seamless cloudy texture: blurring with tiled virtual pixels wraps
    across the edges, so copies of it meet without a seam."""
    convert(
        "-size", "%dx%d" % (size, size), "xc:gray50", "-seed", 7,
        "-virtual-pixel", "tile",
        # Broad clouds, and a fine grain blended in lightly.
        "(", "+clone", "+noise", "Random", "-blur", "0x9", "-auto-level", ")",
        "(", "-clone", 0, "+noise", "Random", "-blur", "0x1.6", "-auto-level", ")",
        "-delete", 0, "-colorspace", "gray",
        "-compose", "blend", "-define", "compose:args=22", "-composite",
        "-auto-level", "-sigmoidal-contrast", "3,50%",
        "-colorspace", "sRGB", "-type", "TrueColor",
        "+level-colors", "%s,%s" % (rgb(VIOLET_DARK), rgb(VIOLET_LIGHT)),
        *PNG_OUT, "PNG24:%s" % path,
    )  # fmt: skip


def emblem_png(path, size):
    """A soft ring around a four-pointed star, white on black, to be screened
    faintly over the texture; kept clear of the edges so the tile still wraps."""
    c = size / 2
    star = []
    for k in range(8):
        ang = math.radians(-90 + 45 * k)
        rad = 62 if k % 2 == 0 else 16
        star.append("%.1f,%.1f" % (c + rad * math.cos(ang), c + rad * math.sin(ang)))
    convert(
        "-size", "%dx%d" % (size, size), "xc:black",
        "-fill", "none", "-stroke", "white", "-strokewidth", 9,
        "-draw", "circle %g,%g %g,%g" % (c, c, c + 96, c),
        "-strokewidth", 3, "-draw", "circle %g,%g %g,%g" % (c, c, c + 112, c),
        "-stroke", "none", "-fill", "white", "-draw", "polygon " + " ".join(star),
        "-blur", "0x3", "-evaluate", "multiply", 0.14,
        *PNG_OUT, "PNG24:%s" % path,
    )  # fmt: skip


def swap_jfif_for_adobe(jpeg):
    """Drops APP0 (JFIF) and any other APPn/COM segments, and puts an Adobe
    APP14 marker (version 100, transform 1 = YCbCr) right after SOI."""
    assert jpeg[:2] == b"\xff\xd8"
    adobe = b"Adobe" + struct.pack(">HHHB", 100, 0, 0, 1)
    out = bytearray(b"\xff\xd8\xff\xee" + struct.pack(">H", len(adobe) + 2) + adobe)
    pos = 2
    while True:
        assert jpeg[pos] == 0xFF
        marker = jpeg[pos + 1]
        if marker == 0xDA:  # start of scan: the rest is entropy-coded data and later markers
            out += jpeg[pos:]
            return bytes(out)
        length = struct.unpack(">H", jpeg[pos + 2 : pos + 4])[0]
        if not (0xE0 <= marker <= 0xEF or marker == 0xFE):
            out += jpeg[pos : pos + 2 + length]
        pos += 2 + length


def write_wallpaper(path, tmp):
    texture_png(tmp / "texture.png", WALL_SIZE)
    emblem_png(tmp / "emblem.png", WALL_SIZE)
    jpeg = convert(
        tmp / "texture.png", tmp / "emblem.png", "-compose", "screen", "-composite",
        "-strip", "-sampling-factor", "1x1", "-interlace", "JPEG", "-quality", 45,
        "-define", "jpeg:optimize-coding=true", "JPEG:-",
    )  # fmt: skip
    path.write_bytes(swap_jfif_for_adobe(jpeg))


# ------------------------------------------------------------------- icon


def icon_png(path, tmp):
    """A yellow anticlockwise 'reset' arrow, outlined in blue, on a rounded
    tile of the wallpaper's texture."""
    s = 256
    texture_png(tmp / "icon-texture.png", s)
    c, r = 128.0, 70.0
    a0, a1 = -40.0, 235.0  # the arc runs clockwise from a0 to a1; the head sits at a0

    def at(deg, rad=r):
        t = math.radians(deg)
        return (c + rad * math.cos(t), c + rad * math.sin(t))

    # ImageMagick 6 mis-strokes open polylines, so the arc is drawn as filled
    # shapes: a band between two arcs, and a disc for the round tail.
    def band(half):
        steps = 90
        angles = [a0 + (a1 - a0) * k / steps for k in range(steps + 1)]
        ring = [at(a, r + half) for a in angles] + [at(a, r - half) for a in reversed(angles)]
        return "polygon " + " ".join("%.2f,%.2f" % q for q in ring)

    def tail(half):
        x, y = at(a1)
        return "circle %.2f,%.2f %.2f,%.2f" % (x, y, x + half, y)

    # Arrowhead at the a0 end, pointing anticlockwise (the tangent of decreasing angle).
    p0 = at(a0)
    t = math.radians(a0)
    tangent = (math.sin(t), -math.cos(t))
    radial = (math.cos(t), math.sin(t))
    head_len, head_half = 46.0, 36.0
    base = (p0[0] - tangent[0] * 2, p0[1] - tangent[1] * 2)
    tip = (base[0] + tangent[0] * head_len, base[1] + tangent[1] * head_len)
    b1 = (base[0] + radial[0] * head_half, base[1] + radial[1] * head_half)
    b2 = (base[0] - radial[0] * head_half, base[1] - radial[1] * head_half)
    head = "polygon %.2f,%.2f %.2f,%.2f %.2f,%.2f" % (tip + b1 + b2)
    outline, face = 18, 12
    convert(
        # Tile: texture in a rounded square with a light rim.
        "(", tmp / "icon-texture.png",
        "(", "-size", "%dx%d" % (s, s), "xc:black", "-fill", "white",
        "-draw", "roundrectangle 8,8 247,247 44,44", ")",
        "-alpha", "off", "-compose", "copy_opacity", "-composite", ")",
        "(", "-size", "%dx%d" % (s, s), "xc:none", "-fill", "none",
        "-stroke", rgb((120, 100, 210)), "-strokewidth", 4,
        "-draw", "roundrectangle 10,10 245,245 42,42", ")",
        "-compose", "over", "-composite",
        # Arrow: a blue outline layer, then the yellow face.
        "-stroke", "none", "-fill", rgb(BLUE), "-draw", band(outline), "-draw", tail(outline),
        "-stroke", rgb(BLUE), "-strokewidth", 2 * (outline - face),
        "-draw", "stroke-linejoin round " + head,
        "-stroke", "none", "-fill", rgb(YELLOW), "-draw", band(face), "-draw", tail(face),
        "-draw", head,
        *PNG_OUT, "PNG32:%s" % path,
    )  # fmt: skip


def icon_rgba(src, size):
    return convert(
        src, "-filter", "Lanczos", "-resize", "%dx%d" % (size, size), "-depth", 8, "rgba:-"
    )


# The small sizes, on the pixel grid. A pixel takes the colour that covers
# most of it (4 x 4 samples), so every edge is crisp; 256 and 48 blend the
# samples into alpha-smoothed edges instead.

TILE = (52, 38, 128)  # the texture's average violet, flat
RIM = (120, 100, 210)
CONSOLE = (16, 12, 40)


def inside_polygon(x, y, points):
    inside = False
    for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            inside = not inside
    return inside


def segment_distance(x, y, a, b):
    (ax, ay), (bx, by) = a, b
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def near_polygon(x, y, points, grow):
    if inside_polygon(x, y, points):
        return True
    edges = zip(points, points[1:] + points[:1])
    return grow > 0 and min(segment_distance(x, y, a, b) for a, b in edges) <= grow


def rounded_square(size, inset, radius):
    lo, hi = inset, size - inset

    def inside(x, y):
        cx = min(max(x, lo + radius), hi - radius)
        cy = min(max(y, lo + radius), hi - radius)
        return lo <= x <= hi and lo <= y <= hi and math.hypot(x - cx, y - cy) <= radius

    return inside


def reset_arrow(cx, cy, r, face, edge, head_len, head_half, a0=0.0, a1=245.0):
    """lreset's arrow as two shapes, (outline, face): an arc around (cx, cy)
    from angle a0 clockwise to a1 (degrees, y down) with a round tail at a1,
    and at a0 a head pointing back along the arc, the way a reset turns."""

    def at(deg):
        t = math.radians(deg)
        return (cx + r * math.cos(t), cy + r * math.sin(t))

    t = math.radians(a0)
    forward = (math.sin(t), -math.cos(t))
    across = (math.cos(t), math.sin(t))
    bx, by = at(a0)
    head = [
        (bx + forward[0] * head_len, by + forward[1] * head_len),
        (bx + across[0] * head_half, by + across[1] * head_half),
        (bx - across[0] * head_half, by - across[1] * head_half),
    ]
    tail = at(a1)

    def band(x, y, half):
        angle = math.degrees(math.atan2(y - cy, x - cx))
        while angle < a0:
            angle += 360
        while angle >= a0 + 360:
            angle -= 360
        if angle <= a1 and abs(math.hypot(x - cx, y - cy) - r) <= half:
            return True
        return math.hypot(x - tail[0], y - tail[1]) <= half

    def outline(x, y):
        return band(x, y, face + edge) or near_polygon(x, y, head, edge)

    def inside(x, y):
        return band(x, y, face) or inside_polygon(x, y, head)

    return outline, inside


def rasterise(size, layers, crisp):
    """RGBA bytes of `layers`, (colour, shape) from the bottom up, where a
    shape tells whether a point lies inside it."""
    n = 4
    out = bytearray()
    for y in range(size):
        for x in range(size):
            counts = {}
            for j in range(n):
                for i in range(n):
                    px, py = x + (i + 0.5) / n, y + (j + 0.5) / n
                    colour = None
                    for c, shape in layers:
                        if shape(px, py):
                            colour = c
                    counts[colour] = counts.get(colour, 0) + 1
            if crisp:
                # Ties go to the upper layer, so a thin stroke is not lost.
                order = [None] + [c for c, _ in layers]
                top = max(counts, key=lambda c: (counts[c], order.index(c)))
                out += bytes(top) + b"\xff" if top is not None else b"\0\0\0\0"
                continue
            opaque = n * n - counts.get(None, 0)
            if opaque == 0:
                out += b"\0\0\0\0"
                continue
            mix = [
                round(sum(c[k] * k_n for c, k_n in counts.items() if c is not None) / opaque)
                for k in range(3)
            ]
            out += bytes(mix) + bytes((round(255 * opaque / (n * n)),))
    return bytes(out)


# The two smallest sizes of lreset's icon and the smallest of lyrano-reg's,
# drawn pixel by pixel: at 16 and 24 pixels no outline drawn from shapes
# keeps the arrowhead a head. One letter a pixel: . transparent, r rim,
# v tile, B blue, Y yellow, l title bar, k screen.
GRID_COLOURS = {"r": RIM, "v": TILE, "B": BLUE, "Y": YELLOW, "l": VIOLET_LIGHT, "k": CONSOLE}
GRIDS = {
    ("lreset", 16): """
.vvvvvvvvvvvvvv.
vvvvvvvvvvvvvvvv
vvvvvvvvvvvvvvvv
vvvvBBBvvvvBBvvv
vvvBYYBvvvBYYBvv
vvBYYYBvvBYYYYBv
vBYYYBvvBYYYYYYB
vBYYBvvvBBBYYBBB
vBYYBvvvvvBYYBvv
vBYYBvvvvvBYYBvv
vBYYYBvvvBYYYBvv
vvBYYYBBBYYYBvvv
vvvBYYYYYYYBvvvv
vvvvBBYYYBBvvvvv
vvvvvvBBBvvvvvvv
.vvvvvvvvvvvvvv.
""",
    ("lreset", 24): """
..rrrrrrrrrrrrrrrrrrrr..
.rvvvvvvvvvvvvvvvvvvvvr.
rvvvvvvvvvvvvvvvvvvvvvvr
rvvvvvvvvvvvvvvvvvvvvvvr
rvvvvvvvBBBvvvvvvvvvvvvr
rvvvvvBBYYYBvvvvvvvvvvvr
rvvvvBYYYYYBvvvvvBvvvvvr
rvvvBYYYYYBvvvvvBYBvvvvr
rvvBYYYYBBvvvvvBYYYBvvvr
rvvBYYYBBvvvvvBYYYYYBvvr
rvBYYYYBvvvvvBYYYYYYYBvr
rvBYYYBvvvvvBYYYYYYYYYBr
rvBYYYBvvvvvBBBBYYYBBBBr
rvBYYYBvvvvvvvvBYYYBvvvr
rvBYYYYBvvvvvvBYYYYBvvvr
rvvBYYYBBvvvvBBYYYBvvvvr
rvvBYYYYYBBBBYYYYYBvvvvr
rvvvBYYYYYYYYYYYYBvvvvvr
rvvvvBYYYYYYYYYYBvvvvvvr
rvvvvvBBYYYYYYBBvvvvvvvr
rvvvvvvvBBBBBBvvvvvvvvvr
rvvvvvvvvvvvvvvvvvvvvvvr
.rvvvvvvvvvvvvvvvvvvvvr.
..rrrrrrrrrrrrrrrrrrrr..
""",
    ("lyrano-reg", 16): """
.rrrrrrrrrrrrrr.
rllllllllllllllr
rllllllllrlrlrlr
rllllllllllllllr
rkkkkkkkkkkkkkkr
rkkkkkkkkkkkkkkr
rkYYkkkkkkkkkkkr
rkkYYkkkkkkkkkkr
rkkkYYkkkkkkkkkr
rkkkkYYkkkkkkkkr
rkkkYYkkkkkkkkkr
rkkYYkkkkkkkkkkr
rkYYkkkYYYYYkkkr
rkkkkkkkkkkkkkkr
rkkkkkkkkkkkkkkr
.rrrrrrrrrrrrrr.
""",
}


def grid_rgba(name, size):
    rows = GRIDS[(name, size)].split()
    assert len(rows) == size and all(len(row) == size for row in rows), (name, size)
    return b"".join(
        b"\0\0\0\0" if ch == "." else bytes(GRID_COLOURS[ch]) + b"\xff"
        for row in rows
        for ch in row
    )


# 32 pixels leave room for the arrow drawn from its shapes: the tile's corner
# radius, and the arrow's centre, radius, face and outline half-widths and head.
SMALL_LRESET = {
    32: (4.5, dict(cx=15.0, cy=16.5, r=8.0, face=2.0, edge=1.0, head_len=6.5, head_half=6.0)),
}


def small_lreset_rgba(size):
    radius, arrow = SMALL_LRESET[size]
    outline, face = reset_arrow(**arrow)
    layers = [
        (RIM, rounded_square(size, 0, radius)),
        (TILE, rounded_square(size, 1, radius - 1)),
        (BLUE, outline),
        (YELLOW, face),
    ]
    return rasterise(size, layers, crisp=True)


def console_layers(size):
    """lyrano-reg's icon: a console window (a violet title bar over a dark
    screen) holding a prompt, a yellow chevron outlined in blue, and a
    cursor. Measured in 32nds of the icon, then snapped to whole pixels
    for the small sizes."""
    u = size / 32

    def snap(v):
        return round(v * u) if size <= 32 else v * u

    radius = max(1.5, 3 * u)
    frame = rounded_square(size, 0, radius)
    screen_top = snap(8)
    inset = max(1, snap(2))

    def screen(x, y):
        return inset <= x <= size - inset and screen_top <= y <= size - inset

    def bar_dots(x, y):
        # Three dots at the title bar's right end, the window's buttons.
        dot = max(1, snap(2))
        top = (screen_top - dot) / 2
        if size <= 32:
            top = round(top)
        if not top <= y <= top + dot:
            return False
        right = size - inset - snap(2)
        return any(right - k * 2 * dot - dot <= x <= right - k * 2 * dot for k in range(3))

    # The chevron, >, with its point at mid-height of the screen.
    mid = (screen_top + size - inset) / 2
    half = snap(7)
    left = snap(6)
    depth = snap(7)
    thick = max(1.5, 2.6 * u)
    chevron = [
        (left, mid - half),
        (left + thick, mid - half),
        (left + depth + thick, mid),
        (left + thick, mid + half),
        (left, mid + half),
        (left + depth, mid),
    ]
    edge = max(1.0, 1.2 * u)
    cursor_left = left + depth + thick + snap(3)
    cursor = [
        (cursor_left, mid + half - thick),
        (cursor_left + snap(9), mid + half - thick),
        (cursor_left + snap(9), mid + half),
        (cursor_left, mid + half),
    ]
    return [
        (RIM, frame),
        (VIOLET_LIGHT, rounded_square(size, max(1, snap(1)), radius - 1)),
        (CONSOLE, screen),
        (RIM, bar_dots),
        (BLUE, lambda x, y: near_polygon(x, y, chevron, edge) or near_polygon(x, y, cursor, edge)),
        (YELLOW, lambda x, y: inside_polygon(x, y, chevron) or inside_polygon(x, y, cursor)),
    ]


def lyrano_reg_rgba(size):
    if ("lyrano-reg", size) in GRIDS:
        return grid_rgba("lyrano-reg", size)
    return rasterise(size, console_layers(size), crisp=size <= 32)


def png_of_rgba(rgba, size):
    return convert(
        "-size", "%dx%d" % (size, size), "-depth", 8, "rgba:-", *PNG_OUT, "PNG32:-", data=rgba
    )


def dib_image(rgba, size):
    """A 32-bit icon image: BGRA rows bottom-up, then the 1-bit mask (set
    where the pixel is transparent) that code without alpha reads."""
    and_stride = ((size + 31) // 32) * 4
    xor = bytearray()
    andm = bytearray()
    for y in reversed(range(size)):
        bits = bytearray(and_stride)
        for x in range(size):
            r, g, b, a = rgba[4 * (y * size + x) : 4 * (y * size + x) + 4]
            xor += bytes((b, g, r, a))
            if a < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
        andm += bits
    header = struct.pack(
        "<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, len(xor) + len(andm), 0, 0, 0, 0
    )
    return header + bytes(xor) + bytes(andm)


ICO_SIZES = (16, 24, 32, 48, 256)


def write_ico(path, rgba_of):
    """An ICO of the sizes in ICO_SIZES, smallest first; rgba_of(size) draws
    one. 256 goes in as a PNG, the others as 32-bit images."""
    images = []
    for size in ICO_SIZES:
        rgba = rgba_of(size)
        assert len(rgba) == size * size * 4
        images.append((size, png_of_rgba(rgba, size) if size == 256 else dib_image(rgba, size)))
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in images:
        side = size % 256  # 0 stands for 256
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    path.write_bytes(bytes(out))


def lreset_rgba(size):
    if ("lreset", size) in GRIDS:
        return grid_rgba("lreset", size)
    if size in SMALL_LRESET:
        return small_lreset_rgba(size)
    return icon_rgba(HERE / "lreset.png", size)


# ------------------------------------------------------------------- main


def main():
    with tempfile.TemporaryDirectory() as t:
        tmp = pathlib.Path(t)
        write_logo(HERE / "logo.gif")
        write_wallpaper(HERE / "wallpaper.jpg", tmp)
        icon_png(HERE / "lreset.png", tmp)
        for n in ICON_SIZES:
            out = HERE / "icons" / ("%dx%d" % (n, n)) / "apps" / "lreset.png"
            out.parent.mkdir(parents=True, exist_ok=True)
            convert(
                HERE / "lreset.png", "-filter", "Lanczos", "-resize", "%dx%d" % (n, n),
                *PNG_OUT, "PNG32:%s" % out,
            )  # fmt: skip
        write_ico(HERE / "lreset.ico", lreset_rgba)
        write_ico(HERE / "lyrano-reg.ico", lyrano_reg_rgba)


if __name__ == "__main__":
    main()
