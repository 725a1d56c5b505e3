#!/usr/bin/env python3
"""The rendered pictures in the program folder: every file the program loads
exists under its exact name, has its control's size in pixels and the format
the program's loaders read (32-bit BI_RGB bottom-up BMP, 8-bit RGBA PNG), and
beside it its "@2x" twin at twice the size for HiDPI screens; and the renderer
turns an SVG into exactly those bytes.

  pictures_test.py --program build/default/program [--rsvg rsvg-convert]
"""
import argparse
import glob
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
RENDER_ART = os.path.join(ROOT, "scripts", "render-art")
PROGRAM = None
RSVG = "rsvg-convert"


def dialog_pixels():
    """Control number -> (w, h) in pixels, from the dialog table, converted
    as the window does: x * 7 / 4 and y * 15 / 8, halves rounded up."""
    text = read_text(os.path.join(ROOT, "src", "ui", "dialog_layout.cpp"))
    sizes = {}
    for m in re.finditer(r"\{(\d+), K::\w+, \{-?\d+, -?\d+, (\d+), (\d+)\}", text):
        cid, w, h = map(int, m.groups())
        sizes[cid] = ((w * 7 + 2) // 4, (h * 15 + 4) // 8)
    return sizes


def size_table():
    """Every picture the window loads, by the name the program uses, with
    the size it must have."""
    px = dialog_pixels()
    slider_w, slider_h = px[1023]
    check_h = px[1036][1]
    table = {}
    for stem, cid in (("Power", 1000), ("Normal", 1001), ("HighP", 1002), ("DVD", 1003), ("CH", 1004)):
        table[f"image/{stem}.png"] = px[cid]
        table[f"image/{stem}-USE.png"] = px[cid]
    table["image/SELECT.png"] = px[1000]
    for name in ("help0", "help1"):
        table[f"image/{name}.png"] = px[1046]
    for name in ("close0", "close"):
        table[f"image/{name}.png"] = px[1005]
    for name, cid in (("Bright", 1054), ("CPU", 1055), ("Display", 1056), ("Disk", 1057), ("Sleep", 1058),
                      ("Hibernate", 1059)):
        table[f"img/{name}.bmp"] = px[cid]
    # The track is stretched onto the slider less 6 + 8 pixels across and 8 + 6 down.
    table["img/SLIDER_background.bmp"] = (slider_w - 14, slider_h - 14)
    for name in ("check_uncheck", "check_checked", "check_disable"):
        table[f"img/{name}.bmp"] = (check_h, check_h)
    for name in ("button_enable", "button_doing", "button_disable"):
        table[f"img/{name}.bmp"] = px[1050]
    for name in ("ACmode", "pure_DC", "pure_DC2", "pure_DC1", "pure_DC0", "Charging", "NonBattery", "Red1", "Red2",
                 "Red3", "Yellow1", "Yellow2", "Yellow3"):
        table[f"img/{name}.bmp"] = px[1047]
    table["img/Power-USE_small.bmp"] = px[1048]
    table["img/HighP-USE_small.bmp"] = px[1053]
    # Icons: the tray's size for Nelvo's, the menu's 20 x 20 for the marks.
    table["icon/128.png"] = (24, 24)
    table["icon/166.png"] = (20, 20)
    table["icon/168.png"] = (20, 20)
    for n in (128, 166, 168):
        for s in (16, 22, 24, 32, 48, 64, 128, 256):
            table[f"icon/{n}-{s}.png"] = (s, s)
    for s in (16, 22, 24, 32, 48, 64, 128, 256):
        table[f"icon/hicolor/{s}x{s}/apps/nelvo.png"] = (s, s)
    return table


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def read_text(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def read_bmp(path):
    data = read_bytes(path)
    fields = {}
    fields["magic"] = data[:2]
    fields["file_size"], fields["offset"] = struct.unpack_from("<I4xI", data, 2)
    (fields["header"], fields["width"], fields["height"], fields["planes"], fields["bits"],
     fields["compression"], fields["image_size"]) = struct.unpack_from("<IiiHHII", data, 14)
    fields["depth_word"] = struct.unpack_from("<I", data, 28)[0]  # what the program's reader tests
    fields["length"] = len(data)
    fields["data"] = data
    return fields


def read_png_header(path):
    data = read_bytes(path)
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    width, height, depth, colour, _c, _f, interlace = struct.unpack_from(">IIBBBBB", data, 16)
    return {"width": width, "height": height, "depth": depth, "colour": colour, "interlace": interlace,
            "data": data}


def png_alphas(data):
    """Alpha bytes of an 8-bit RGBA PNG (the renderer's own row filter aside,
    any filter is undone here)."""
    width, height = struct.unpack_from(">II", data, 16)
    pos, idat = 8, b""
    while pos < len(data):
        length, ctype = struct.unpack_from(">I4s", data, pos)
        if ctype == b"IDAT":
            idat += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    prev = bytearray(stride)
    alphas = bytearray()
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if f == 1:
                line[i] = (line[i] + a) & 0xFF
            elif f == 2:
                line[i] = (line[i] + b) & 0xFF
            elif f == 3:
                line[i] = (line[i] + ((a + b) >> 1)) & 0xFF
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else (b if pb <= pc else c))) & 0xFF
        alphas += line[3::4]
        prev = line
    return alphas


class ProgramFolderPictures(unittest.TestCase):
    """What the build put into the program folder."""

    def path(self, name):
        return os.path.join(PROGRAM, *name.split("/"))

    def assert_exact_name(self, name):
        # The program folder may sit on a case-insensitive file system: compare
        # the directory entry itself, so "image/ch.png" does not pass for CH.png.
        folder, base = os.path.split(self.path(name))
        self.assertTrue(os.path.isdir(folder) and base in os.listdir(folder), f"{name} is missing")

    def check_bmp(self, name, size):
        b = read_bmp(self.path(name))
        self.assertEqual(b["magic"], b"BM", name)
        self.assertEqual(b["file_size"], b["length"], f"{name}: file size field")
        self.assertEqual(b["header"], 40, f"{name}: BITMAPINFOHEADER")
        self.assertEqual((b["width"], b["height"]), size, f"{name}: size (a positive height: bottom-up)")
        self.assertEqual(b["planes"], 1, name)
        self.assertEqual((b["bits"], b["compression"]), (32, 0), f"{name}: 32-bit BI_RGB")
        self.assertEqual(b["depth_word"], 32, f"{name}: the loader reads 32 at byte 28")
        w, h = size
        self.assertGreaterEqual(b["length"], b["offset"] + w * h * 4, f"{name}: pixel data cut short")
        pixels = b["data"][b["offset"]:b["offset"] + w * h * 4]
        alphas = pixels[3::4]
        self.assertTrue(any(alphas), f"{name}: fully transparent")
        return alphas

    def check_png(self, name, size):
        p = read_png_header(self.path(name))
        self.assertIsNotNone(p, f"{name}: not a PNG")
        self.assertEqual((p["width"], p["height"]), size, f"{name}: size")
        self.assertEqual((p["depth"], p["colour"], p["interlace"]), (8, 6, 0),
                         f"{name}: 8-bit RGBA, not interlaced")
        alphas = png_alphas(p["data"])
        self.assertTrue(any(alphas), f"{name}: fully transparent")
        return alphas

    def test_every_picture_the_window_loads_has_its_controls_size_and_format_at_1x_and_2x(self):
        for scale in (1, 2):
            for name, (w, h) in sorted(size_table().items()):
                if scale != 1 and name.startswith("icon/hicolor/"):
                    continue  # one size each (below)
                if scale != 1:
                    stem, ending = os.path.splitext(name)
                    name = f"{stem}@{scale}x{ending}"
                with self.subTest(name=name):
                    self.assert_exact_name(name)
                    if name.endswith(".bmp"):
                        self.check_bmp(name, (w * scale, h * scale))
                    else:
                        self.check_png(name, (w * scale, h * scale))

    def test_the_theme_icons_keep_their_one_size(self):
        # The freedesktop theme has a folder per size: an @2x file there is
        # a picture no one looks up.
        doubled = glob.glob(os.path.join(PROGRAM, "icon", "hicolor", "**", "*@*"), recursive=True)
        self.assertEqual(doubled, [])

    def test_pictures_copied_without_blending_are_opaque(self):
        # The slider parts are stretched onto the window as they are, and the
        # background is the window: a transparent pixel would show garbage.
        for name in ("img/SLIDER_background.bmp", "img/SLIDER_cursor1.bmp", "img/SLIDER_cursor2.bmp",
                     "img/SLIDER_background@2x.bmp", "img/SLIDER_cursor1@2x.bmp", "img/SLIDER_cursor2@2x.bmp"):
            with self.subTest(name=name):
                b = read_bmp(self.path(name))
                pixels = b["data"][b["offset"]:b["offset"] + b["width"] * b["height"] * 4]
                self.assertEqual(set(pixels[3::4]), {255})
        for name in ("image/background.png", "image/background@2x.png"):
            with self.subTest(name=name):
                self.assertEqual(set(png_alphas(read_png_header(self.path(name))["data"])), {255})

    def test_background_is_the_window_and_holds_every_drawn_control(self):
        p = read_png_header(self.path("image/background.png"))
        text = read_text(os.path.join(ROOT, "src", "ui", "dialog_layout.cpp"))
        self.assertEqual(p["width"], (446 * 7 + 2) // 4, "as wide as the dialog")
        # Controls the paint never draws may lie below the picture.
        never_drawn = {1012, 1013, 1018, 1020, 1035, 1049, 1053}
        for m in re.finditer(r"\{(\d+), K::\w+, \{(-?\d+), (-?\d+), (\d+), (\d+)\}", text):
            cid, x, y, w, h = map(int, m.groups())
            if cid in never_drawn:
                continue
            with self.subTest(control=cid):
                self.assertLessEqual((x + w) * 7 // 4, p["width"])
                self.assertLessEqual(((y + h) * 15 + 4) // 8, p["height"])

    def test_names_in_the_program_sources_exist(self):
        # The loaders name their files in the sources; each must be rendered
        # under exactly that name.
        pattern = re.compile(r'"((?:image|img|icon)(?:\\\\|/)[^"\\/<>]+\.(?:png|bmp))"', re.I)
        names = set()
        for source in glob.glob(os.path.join(ROOT, "src", "**", "*.[ch]*"), recursive=True):
            with open(source, encoding="utf-8", errors="replace") as f:
                names.update(m.group(1).replace("\\\\", "/") for m in pattern.finditer(f.read()))
        for name in sorted(names):
            with self.subTest(name=name):
                self.assert_exact_name(name)

    def test_scalable_icons_are_complete_svg(self):
        for name in ("icon/nelvo.svg", "icon/hicolor/scalable/apps/nelvo.svg"):
            with self.subTest(name=name):
                text = read_text(self.path(name))
                self.assertNotRegex(text, r"@[=A-Za-z_]", "a template token was left unfilled")
                root = ET.fromstring(text)
                self.assertEqual(root.tag, "{http://www.w3.org/2000/svg}svg")

    def test_no_svg_source_is_shipped(self):
        self.assertFalse(os.path.exists(os.path.join(PROGRAM, "art")), "data/art was copied into the program")


class Renderer(unittest.TestCase):
    """scripts/render-art on a small set of sources of its own."""

    STYLE = "red = #ff0000\nblue = #0000ff\nstroke = 2\n"
    # Left column red and opaque, right column blue at half opacity; the
    # top row is 1 pixel high, the bottom row green.
    TEMPLATE = ('<svg xmlns="http://www.w3.org/2000/svg" width="2" height="2" viewBox="0 0 2 2">@glyphs@'
                '<rect x="0" y="0" width="1" height="1" fill="@left@"/>'
                '<rect x="1" y="0" width="1" height="1" fill="@blue@" fill-opacity="0.5"/>'
                '<rect x="0" y="1" width="2" height="1" fill="#00ff00"/></svg>')
    OPAQUE = ('<svg xmlns="http://www.w3.org/2000/svg" width="3" height="1" viewBox="0 0 3 1">'
              '<rect width="@=stroke+1@" height="1" fill="@red@"/></svg>')

    def render(self, pictures):
        tmp_dir = tempfile.TemporaryDirectory(prefix="nelvo-art-")
        self.addCleanup(tmp_dir.cleanup)
        tmp = tmp_dir.name
        art = os.path.join(tmp, "art")
        os.mkdir(art)
        for name, text in (("style.txt", self.STYLE), ("glyphs.svg", "<svg><defs></defs></svg>"),
                           ("quad.svg", self.TEMPLATE), ("opaque.svg", self.OPAQUE), ("pictures.txt", pictures)):
            with open(os.path.join(art, name), "w", encoding="utf-8") as f:
                f.write(text)
        out = os.path.join(tmp, "program")
        result = subprocess.run([sys.executable, RENDER_ART, "--art", art, "--output", out, "--rsvg", RSVG],
                                capture_output=True, text=True)
        return result, out

    def test_bmp_is_bottom_up_bgra_with_straight_alpha(self):
        result, out = self.render("img/quad.bmp quad.svg 2 2 left=red\n")
        self.assertEqual(result.returncode, 0, result.stderr)
        b = read_bmp(os.path.join(out, "img", "quad.bmp"))
        self.assertEqual((b["width"], b["height"], b["offset"]), (2, 2, 54))
        px = b["data"][54:54 + 16]
        # File row 0 is the picture's bottom row (green); row 1 its top row.
        self.assertEqual(px[0:4], bytes((0, 255, 0, 255)))
        self.assertEqual(px[8:12], bytes((0, 0, 255, 255)), "top left: red, as blue, green, red, alpha")
        blue, green, red, alpha = px[12:16]
        self.assertEqual((blue, green, red), (255, 0, 0), "top right keeps its full colour (not premultiplied)")
        self.assertIn(alpha, (127, 128))

    def test_each_raster_picture_is_drawn_again_at_twice_its_size(self):
        # Drawn from the SVG at 4 x 4, not doubled from the 2 x 2: the bottom
        # row of the 2 x 2 template is green across, and the @2x picture's
        # two bottom rows are; the SVG output gets no twin.
        result, out = self.render("img/quad.bmp quad.svg 2 2 left=red\nicon/q.svg quad.svg 2 2 left=red\n"
                                  "icon/hicolor/2x2/apps/q.png quad.svg 2 2 left=red\n")
        self.assertEqual(result.returncode, 0, result.stderr)
        made = sorted(os.path.relpath(os.path.join(d, f), out) for d, _s, files in os.walk(out) for f in files)
        self.assertEqual(made, ["icon/hicolor/2x2/apps/q.png", "icon/q.svg", "img/quad.bmp", "img/quad@2x.bmp"])
        b = read_bmp(os.path.join(out, "img", "quad@2x.bmp"))
        self.assertEqual((b["width"], b["height"]), (4, 4))
        px = b["data"][b["offset"]:b["offset"] + 64]
        self.assertEqual(px[0:32], bytes((0, 255, 0, 255)) * 8, "the two bottom rows green")
        self.assertEqual(px[48:56], bytes((0, 0, 255, 255)) * 2, "top left red")
        listed = subprocess.run([sys.executable, RENDER_ART, "--art", os.path.join(os.path.dirname(out), "art"),
                                 "--list"], capture_output=True, text=True)
        self.assertEqual(listed.stdout.split(), ["img/quad.bmp", "img/quad@2x.bmp", "icon/q.svg",
                                                 "icon/hicolor/2x2/apps/q.png"])

    def test_png_is_rgba_even_when_opaque_and_expressions_are_computed(self):
        # rsvg-convert writes an opaque picture as RGB; the program folder
        # always gets RGBA. @=stroke+1@ makes the red bar 3 pixels wide.
        result, out = self.render("image/bar.png opaque.svg 3 1\n")
        self.assertEqual(result.returncode, 0, result.stderr)
        p = read_png_header(os.path.join(out, "image", "bar.png"))
        self.assertEqual((p["depth"], p["colour"]), (8, 6))
        self.assertEqual(set(png_alphas(p["data"])), {255})

    def test_errors_name_the_fault_and_leave_no_picture(self):
        cases = [
            ("img/quad.bmp quad.svg 2 2\n", "@left@"),                       # a token without a value
            ("img/quad.bmp missing.svg 2 2\n", "cannot read template"),
            ("img/quad.gif quad.svg 2 2 left=red\n", "only .png, .bmp and .svg"),
            ("img/quad.bmp quad.svg 2\n", "expected"),
            ("img/a.bmp quad.svg 2 2 left=red\nimg/a.bmp quad.svg 2 2 left=red\n", "listed twice"),
            ("img/a@2x.bmp quad.svg 4 4 left=red\n", "made by the renderer"),
        ]
        for pictures, message in cases:
            with self.subTest(pictures=pictures):
                result, out = self.render(pictures)
                self.assertEqual(result.returncode, 1)
                self.assertIn(message, result.stderr)
                leftovers = [f for _d, _s, files in os.walk(out) for f in files] if os.path.isdir(out) else []
                self.assertEqual(leftovers, [])


def main():
    global PROGRAM, RSVG
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--rsvg", default="rsvg-convert")
    args, rest = ap.parse_known_args()
    PROGRAM, RSVG = os.path.abspath(args.program), args.rsvg
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=1)


if __name__ == "__main__":
    main()
