#!/usr/bin/env python3
"""Generates the screen kit's font tables from Debian's font packages.

  screenkit/fonts/font8x8.cpp      code page 437, 8 x 8, from console-setup's Uni2-VGA8
  screenkit/fonts/font8x14.cpp     code page 437, 8 x 14, from console-setup's Uni2-VGA14
  screenkit/fonts/stroked_font.cpp ASCII 32-126 strokes, from hershey-fonts-data's rowmans.jhf

The bitmap glyphs are chosen through the PSF Unicode table: every code page 437 position is
looked up by its Unicode character. The few characters the Uni2 fonts lack are taken from a
close substitute or from the small hand-drawn set below.

Usage: tools/convert_fonts.py [REPO_ROOT]   (needs console-setup-linux and hershey-fonts-data)
The generated files are committed (laid out by clang-format when it is installed); the build
does not run this script.
"""

import gzip
import os
import shutil
import struct
import subprocess
import sys

CONSOLE_FONTS = "/usr/share/consolefonts"
HERSHEY = "/usr/share/hershey-fonts/rowmans.jhf"

# Unicode of code page 437, positions 0-255, with the graphic characters for 1-31 and 127.
CP437_LOW = [
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
]
CP437 = (CP437_LOW + list(range(0x20, 0x7F)) + [0x2302] +
         [ord(bytes([b]).decode("cp437")) for b in range(0x80, 0x100)])

# Characters whose own glyph a font may lack, with stand-ins of the same look.
SUBSTITUTES = {
    0x25BA: [0x25B6, 0x25B8],  # black right-pointing pointer -> triangle
    0x25C4: [0x25C0, 0x25C2],  # black left-pointing pointer -> triangle
}

# Drawn by hand for the characters no VGA console font carries; 8 rows, '#' = set.
HAND_DRAWN = {
    0x20A7: ["###.....", "#..#....", "#..#.#..", "###.###.",
             "#....#..", "#....#.#", "#.....#.", "........"],  # peseta sign
    0x2310: ["........", "........", "........", "######..",
             "##......", "##......", "........", "........"],  # reversed not sign
    0x221E: ["........", "........", ".##.##..", "#..#..#.",
             "#..#..#.", ".##.##..", "........", "........"],  # infinity
    0x2229: [".####...", "##..##..", "##..##..", "##..##..",
             "##..##..", "##..##..", "##..##..", "........"],  # intersection
    0x2261: ["........", "######..", "........", "######..",
             "........", "######..", "........", "........"],  # identical to
    0x207F: ["##.##...", ".##.##..", ".##.##..", ".##.##..",
             "........", "........", "........", "........"],  # superscript n
}


def load_psf(path):
    """Returns (height, glyphs, {unicode: glyph index}) of a PSF1 or PSF2 font of width 8."""
    data = gzip.open(path).read()
    table = {}
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count = 512 if mode & 1 else 256
        glyphs = [data[4 + i * height:4 + (i + 1) * height] for i in range(count)]
        if mode & 2:
            pos, glyph = 4 + count * height, 0
            while glyph < count:
                (u,) = struct.unpack_from("<H", data, pos)
                pos += 2
                if u == 0xFFFF:
                    glyph += 1
                elif u != 0xFFFE:
                    table.setdefault(u, glyph)
        return height, glyphs, table
    magic, _, header, flags, count, size, height, width = struct.unpack_from("<8I", data)
    if magic != 0x864AB572 or width != 8:
        raise ValueError(f"{path}: not an 8-pixel-wide PSF font")
    glyphs = [data[header + i * size:header + (i + 1) * size] for i in range(count)]
    if flags & 1:
        pos, glyph = header + count * size, 0
        while glyph < count:
            b = data[pos]
            if b == 0xFF:
                glyph += 1
                pos += 1
            elif b == 0xFE:
                pos += 1
            else:
                n = 1 if b < 0x80 else 2 if b < 0xE0 else 3 if b < 0xF0 else 4
                table.setdefault(ord(data[pos:pos + n].decode("utf-8")), glyph)
                pos += n
    return height, glyphs, table


def hand_drawn(u, height):
    rows = [int(r.replace("#", "1").replace(".", "0"), 2) for r in HAND_DRAWN[u]]
    top = min(2, height - 8) if u == 0x207F else (height - 8) // 2  # superscript sits high
    return [0] * top + rows + [0] * (height - 8 - top)


def bitmap_font(height):
    h, glyphs, table = load_psf(os.path.join(CONSOLE_FONTS, f"Uni2-VGA{height}.psf.gz"))
    if h != height:
        raise ValueError(f"Uni2-VGA{height} is {h} rows high")
    result, sources = [], {}
    for code, u in enumerate(CP437):
        rows = None
        if code == 0:
            rows = [0] * height
        for candidate in [u] + SUBSTITUTES.get(u, []):
            if rows is None and candidate in table:
                rows = list(glyphs[table[candidate]])
                if candidate != u:
                    sources[code] = f"U+{candidate:04X}"
        if rows is None:
            rows = hand_drawn(u, height)
            sources[code] = "hand-drawn"
        result.append(rows)
    return result, sources


def char_comment(code):
    u = CP437[code]
    if 0x20 < u < 0x7F and chr(u) not in "\\":
        return chr(u)
    return f"U+{u:04X}"


HEADER = "// Generated by tools/convert_fonts.py from {source}.\n// See README.md. Do not edit.\n"


def write_bitmap(path, height, name):
    glyphs, sources = bitmap_font(height)
    out = [HEADER.format(source=f"console-setup's Uni2-VGA{height}"),
           '#include "screenkit/fonts/fonts.h"\n\n',
           "namespace pw::screenkit::fonts {\n\n",
           "// One byte a row, top row first, bit 7 the leftmost pixel; indexed by code page 437.\n",
           f"const uint8_t {name}[256][{height}] = {{\n"]
    for code, rows in enumerate(glyphs):
        note = f" ({sources[code]})" if code in sources else ""
        entry = "    {" + ", ".join(f"0x{r:02X}" for r in rows) + "},"
        comment = f"// {code:3d} {char_comment(code)}{note}"
        if len(entry) + 2 + len(comment) <= 100:
            out.append(f"{entry}  {comment}\n")
        else:
            out.append(f"    {comment}\n{entry}\n")
    out.append("};\n\n")
    out.append("}  // namespace pw::screenkit::fonts\n")
    with open(path, "w") as f:
        f.write("".join(out))


def read_hershey(path):
    """Returns {ASCII code: (left, right, [strokes of (x, y)])} for 32-126 in file order."""
    text = open(path).read().replace("\n", "")
    glyphs, pos, code = {}, 0, 32
    while pos < len(text) and code <= 126:
        count = int(text[pos + 5:pos + 8])
        body = text[pos + 8:pos + 8 + 2 * count]
        pos += 8 + 2 * count
        left, right = ord(body[0]) - ord("R"), ord(body[1]) - ord("R")
        strokes, current = [], []
        for i in range(2, len(body), 2):
            pair = body[i:i + 2]
            if pair == " R":
                strokes.append(current)
                current = []
            else:
                current.append((ord(pair[0]) - ord("R"), ord(pair[1]) - ord("R")))
        strokes.append(current)
        glyphs[code] = (left, right, [s for s in strokes if s])
        code += 1
    return glyphs


CAP_TOP = -12  # the top of the capitals in Hershey units; text boxes start there


def write_stroked(path):
    glyphs = read_hershey(HERSHEY)
    points, table = [], []
    for code in range(32, 127):
        left, right, strokes = glyphs[code]
        first = len(points)
        for n, stroke in enumerate(strokes):
            if n:
                points.append(None)
            points.extend((x - left, y - CAP_TOP) for x, y in stroke)
        table.append((right - left, first, len(points) - first, code))
    out = [HEADER.format(source="hershey-fonts-data's rowmans.jhf"),
           '#include "screenkit/fonts/fonts.h"\n\n',
           "namespace pw::screenkit::fonts {\n\n",
           "// Points of all glyphs: x from the glyph's left edge, y down from the top of the\n",
           "// capitals; consecutive points are joined unless a pen-up point lies between them.\n",
           f"const StrokePoint kStrokePoints[{len(points)}] = {{\n"]
    line = "   "
    for p in points:
        item = " {kPenUp, kPenUp}," if p is None else f" {{{p[0]}, {p[1]}}},"
        if len(line) + len(item) > 98:
            out.append(line + "\n")
            line = "   "
        line += item
    out.append(line + "\n};\n\n")
    out.append("// ASCII 32 to 126: advance width, first point and point count.\n")
    out.append("const StrokeGlyph kStrokeGlyphs[kStrokeLast - kStrokeFirst + 1] = {\n")
    for width, first, count, code in table:
        shown = "space" if code == 32 else "backslash" if code == 92 else chr(code)
        out.append(f"    {{{width}, {first}, {count}}},  // {shown}\n")
    out.append("};\n\n")
    out.append(f"const int kStrokePointCount = {len(points)};\n\n")
    out.append("}  // namespace pw::screenkit::fonts\n")
    with open(path, "w") as f:
        f.write("".join(out))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    fonts = os.path.join(root, "screenkit", "fonts")
    write_bitmap(os.path.join(fonts, "font8x8.cpp"), 8, "kFont8x8")
    write_bitmap(os.path.join(fonts, "font8x14.cpp"), 14, "kFont8x14")
    write_stroked(os.path.join(fonts, "stroked_font.cpp"))
    # Lay the tables out as the rest of the code is, so that regenerating changes nothing.
    if shutil.which("clang-format"):
        subprocess.run(["clang-format", "-i"] + [os.path.join(fonts, name) for name in (
            "font8x8.cpp", "font8x14.cpp", "stroked_font.cpp")], check=True, cwd=root)


if __name__ == "__main__":
    main()
