#!/usr/bin/env python3
"""Renders a user manual written in Markdown to PDF with groff (ms macros, tbl, gropdf).

    scripts/render-manual.py SOURCE.md OUTPUT.pdf [--keep-ms FILE]

The Markdown is the plain subset the manuals use:
    # Title                 the title block (first line); the next paragraph is its subtitle
    ## Section, ### Sub     numbered headings, also PDF bookmarks
    paragraphs, "- " bullet lists, "1. " numbered lists (two-space continuation lines)
    > text                  a note, set off from the text
    | a | b |               tables: a header row, a |---| rule, then rows
    **bold**, *italic*, `literal`
    ![Caption](file.png)    a picture on a paragraph of its own, from the source's folder;
                            left out (with a note on standard error) while the file is missing
    <!-- comment -->        dropped

Pictures are embedded as they are when they are 8-bit RGB PNG files; other PNG
files are first converted with ImageMagick's convert.
"""
import argparse
import re
import shutil
import struct
import os
import subprocess
import sys
import tempfile
import zlib
from pathlib import Path

LINE_LENGTH_IN = 6.2
PICTURE_WIDTH_IN = 5.8

# ---------------------------------------------------------------------------
# Inline text.


def escape(text):
    """Text safe for troff: backslashes, tildes and carets print as themselves."""
    return text.replace("\\", "\\e").replace("~", "\\(ti").replace("^", "\\(ha")


def inline(text):
    text = escape(text)
    out = []
    # Literal spans first, so that * inside them stays a star.
    for i, part in enumerate(re.split(r"`([^`]*)`", text)):
        if i % 2:
            out.append("\\f(CR" + part.replace("-", "\\-").replace("'", "\\(aq") + "\\fP")
            continue
        part = re.sub(r"\*\*(.+?)\*\*", r"\\fB\1\\fP", part)
        part = re.sub(r"(?<![\w*])\*(?!\s)(.+?)(?<!\s)\*(?![\w*])", r"\\fI\1\\fP", part)
        out.append(part)
    return "".join(out)


def bookmark_text(text):
    """A bookmark title: PDF string escapes for the Latin-1 letters, which cannot pass
    through troff to the PDF as they are."""
    out = []
    for c in text.replace('"', "").replace("*", "").replace("`", ""):
        if ord(c) < 128:
            out.append("\\e" if c == "\\" else c)
        elif ord(c) < 256:
            out.append("\\e\\e%03o" % ord(c))
    return "".join(out)


def text_line(text):
    """One output line of running text."""
    line = inline(text.strip())
    if line[:1] in (".", "'"):
        line = "\\&" + line
    return line


# ---------------------------------------------------------------------------
# Pictures.


def png_chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos = 8
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def rgb_png(path, workdir):
    """(width, height, zlib data of PNG-filtered 8-bit RGB rows) of a PNG picture."""
    data = path.read_bytes()
    header = dict(png_chunks(data))[b"IHDR"]
    width, height, depth, colour, _comp, _filter, interlace = struct.unpack(">IIBBBBB", header)
    if (depth, colour, interlace) != (8, 2, 0):
        convert = shutil.which("convert")
        if not convert:
            raise RuntimeError(f"{path.name} is not 8-bit RGB and ImageMagick's convert is missing")
        flat = workdir / (path.stem + "-rgb.png")
        subprocess.run([convert, str(path), "-background", "white", "-alpha", "remove", "-alpha", "off",
                        "-depth", "8", "-interlace", "none", "PNG24:" + str(flat)], check=True)
        return rgb_png(flat, workdir)
    idat = b"".join(body for kind, body in png_chunks(data) if kind == b"IDAT")
    return width, height, idat


def picture_pdf(path, out, workdir):
    """Writes a one-page PDF holding the picture; returns its (width, height) in pixels."""
    width, height, idat = rgb_png(path, workdir)
    content = f"q {width} 0 0 {height} 0 0 cm /Im0 Do Q".encode()
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 {width} {height}] "
        f"/Resources << /XObject << /Im0 4 0 R >> >> /Contents 5 0 R >>".encode(),
        f"<< /Type /XObject /Subtype /Image /Width {width} /Height {height} /ColorSpace /DeviceRGB "
        f"/BitsPerComponent 8 /Filter /FlateDecode /DecodeParms << /Predictor 15 /Colors 3 "
        f"/BitsPerComponent 8 /Columns {width} >> /Length {len(idat)} >>\nstream\n".encode()
        + idat + b"\nendstream",
        f"<< /Length {len(content)} >>\nstream\n".encode() + content + b"\nendstream",
    ]
    pdf = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(pdf))
        pdf += f"{number} 0 obj\n".encode() + body + b"\nendobj\n"
    xref = len(pdf)
    pdf += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    pdf += b"".join(f"{o:010d} 00000 n \n".encode() for o in offsets)
    pdf += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    out.write_bytes(pdf)
    return width, height


# ---------------------------------------------------------------------------
# Blocks.

PREAMBLE = r""".\" Made by scripts/render-manual.py; edit the Markdown source instead.
.nr PS 10.5
.nr VS 14
.nr LL {line_length}i
.nr PO 1.03i
.nr HM 0.9i
.nr FM 0.9i
.nr PD 0.5v
.nr PI 0
.nr QI 0.3i
.nr GROWPS 2
.nr PSINCR 2p
.fam H
.ds CH
.ds CF \(em\~%\~\(em
.ds LH {header}
.nr HY 0
.nh
.na
"""


def table_block(rows, out):
    cells = [[c.strip() for c in row.strip().strip("|").split("|")] for row in rows]
    header, body = cells[0], [r for r in cells[2:]]
    columns = len(header)
    longest = [max(len(r[i]) if i < len(r) else 0 for r in [header] + body) for i in range(columns)]
    average = [sum(len(r[i]) if i < len(r) else 0 for r in body) / max(1, len(body)) for i in range(columns)]
    # Short columns as wide as their longest entry, text columns by their bulk.
    weights = [max(min(longest[i], 40), average[i], 6) for i in range(columns)]
    # tbl puts about a third of an inch of gap and rule between columns.
    room = LINE_LENGTH_IN - 0.32 * columns
    widths = [room * w / sum(weights) for w in weights]
    # No column narrower than its longest word; the others give up the room.
    word = [max((len(w) for r in [header] + body if i < len(r) for w in r[i].split()), default=1)
            for i in range(columns)]
    least = [0.085 * word[i] + 0.1 for i in range(columns)]
    short = [i for i in range(columns) if widths[i] < least[i]]
    if short:
        taken = sum(least[i] - widths[i] for i in short)
        others = [i for i in range(columns) if i not in short]
        spare = sum(widths[i] for i in others)
        for i in short:
            widths[i] = least[i]
        for i in others:
            widths[i] -= taken * widths[i] / spare
    # A table may run over a page break; its header row is repeated.
    out.append(".TS H")
    out.append("allbox tab(\t);")
    out.append(" ".join(f"lbw({w:.2f}i)" for w in widths))
    out.append(" ".join(f"lw({w:.2f}i)" for w in widths) + ".")
    for n, row in enumerate([header] + body):
        row = row + [""] * (columns - len(row))
        out.append("\t".join("T{\n" + text_line(c) + "\nT}" for c in row))
        if n == 0:
            out.append(".TH")
    out.append(".TE")


def render(source, workdir):
    lines = source.read_text(encoding="utf-8").splitlines()
    # Comments out.
    text = re.sub(r"<!--.*?-->", "", "\n".join(lines), flags=re.S)
    lines = text.splitlines()

    title = lines[0][2:].strip() if lines and lines[0].startswith("# ") else source.stem
    header = title.replace("\\", "")
    out = [PREAMBLE.replace("{line_length}", str(LINE_LENGTH_IN)).replace("{header}", header)]
    out += [".pdfinfo /Title " + header, ".TL", ".ps +8", text_line(title)]

    i = 1
    subtitle_done = False
    sections = [0, 0]

    def paragraph_lines(start):
        block = []
        j = start
        while j < len(lines) and lines[j].strip() and not re.match(r"(#|- |\d+\. |>|\|)", lines[j]):
            block.append(lines[j])
            j += 1
        return block, j

    heading_keep = None  # where the last heading's .ne is, in `out`
    while i < len(lines):
        line = lines[i]
        stripped = line.strip()
        if not stripped:
            i += 1
            continue
        if not subtitle_done:
            block, i = paragraph_lines(i)
            out += [".LP", ".ce 1", ".ps +2", text_line(" ".join(block)), ".ps", ".sp 1.5"]
            subtitle_done = True
            continue
        heading = re.match(r"(#{2,3}) (.*)", line)
        if heading:
            level = len(heading.group(1)) - 1
            sections[level - 1] += 1
            if level == 1:
                sections[1] = 0
            number = f"{sections[0]}." if level == 1 else f"{sections[0]}.{sections[1]}"
            plain = heading.group(2).strip()
            # A heading starts a page when fewer than a few lines of its
            # text would follow it on this one.
            heading_keep = len(out)
            out += [".ne 8v", f".NH {level}", text_line(plain),
                    f".pdfbookmark {level} \"{bookmark_text(number + ' ' + plain)}\"", ".PP"]
            i += 1
            continue
        picture = re.fullmatch(r"!\[(.*)\]\((.*)\)", stripped)
        if picture:
            caption, name = picture.groups()
            path = source.parent / name
            if path.exists():
                pdf = workdir / (path.stem + ".pdf")
                width, height = picture_pdf(path, pdf, workdir)
                # Screen pixels at about 100 per inch, no wider than the text.
                w = min(PICTURE_WIDTH_IN, width / 100)
                h = w * height / width
                if h > 6.0:
                    h, w = 6.0, 6.0 * width / height
                # A picture right under its heading keeps the heading with it.
                if heading_keep is not None and heading_keep == len(out) - 5:
                    out[heading_keep] = f".ne {h:.2f}i+8v"
                out += [".br", f".ne {h:.2f}i+3v", f".nr pic-w (i;{w:.3f})", f".nr pic-h (i;{h:.3f})",
                        "\\h'(\\n[.l]u-\\n[.i]u-\\n[pic-w]u)/2u'\\X'pdf: pdfpic "
                        f"{pdf} -L \\n[pic-w]z \\n[pic-h]z'",
                        ".br", ".sp \\n[pic-h]u", ".sp 0.3v", ".ce 1", "\\fI" + inline(caption) + "\\fP",
                        ".sp 0.5v"]
            else:
                print(f"render-manual: {name} is not there yet; {source.name} is made without it",
                      file=sys.stderr)
            i += 1
            continue
        if stripped.startswith("|"):
            rows = []
            while i < len(lines) and lines[i].strip().startswith("|"):
                rows.append(lines[i])
                i += 1
            out += [".sp 0.3v"]
            table_block(rows, out)
            out += [".sp 0.3v"]
            continue
        if stripped.startswith(">"):
            block = []
            while i < len(lines) and lines[i].strip().startswith(">"):
                block.append(lines[i].strip()[1:].strip())
                i += 1
            out += [".QP", text_line(" ".join(block))]
            continue
        item = re.match(r"(- |(\d+)\. )(.*)", line)
        if item:
            number = 0
            while i < len(lines) and re.match(r"(- |\d+\. )", lines[i]):
                m = re.match(r"(- |(\d+)\. )(.*)", lines[i])
                block = [m.group(3)]
                i += 1
                while i < len(lines) and lines[i].startswith("  ") and lines[i].strip():
                    block.append(lines[i].strip())
                    i += 1
                if m.group(2):
                    number += 1
                    out.append(f'.IP "{number}." 3n')
                else:
                    out.append(".IP \\(bu 2n")
                out.append(text_line(" ".join(block)))
                # A blank line inside a list keeps the list going.
                if i + 1 < len(lines) and not lines[i].strip() and re.match(r"(- |\d+\. )", lines[i + 1]):
                    i += 1
            out.append(".LP")
            continue
        block, i = paragraph_lines(i)
        if all(re.fullmatch(r"`[^`]*`", b.strip()) for b in block):
            # Commands to type: one line each, never broken or filled.
            out += [".DS I 0.3i", ".ps -0.5"] + [text_line(b) for b in block] + [".ps", ".DE"]
            continue
        out += [".PP"] + [text_line(b) for b in block]
    return "\n".join(out) + "\n"


# The fonts the manual uses, and the URW files (fonts-urw-base35) that are
# metrically the same, for gropdf to embed.
URW_FONTS = Path("/usr/share/fonts/type1/urw-base35")
EMBEDDED_FONTS = {
    "Helvetica": "NimbusSans-Regular", "Helvetica-Bold": "NimbusSans-Bold",
    "Helvetica-Oblique": "NimbusSans-Italic", "Helvetica-BoldOblique": "NimbusSans-BoldItalic",
    "Courier": "NimbusMonoPS-Regular", "Courier-Bold": "NimbusMonoPS-Bold",
    "Courier-Oblique": "NimbusMonoPS-Italic", "Courier-BoldOblique": "NimbusMonoPS-BoldItalic",
    "Symbol": "StandardSymbolsPS", "ZapfDingbats": "D050000L",
}


def embed_fonts(workdir):
    """Writes a gropdf download file naming the URW fonts under `workdir`/font;
    False (the fonts are then only named, not embedded) when they are missing."""
    files = {name: URW_FONTS / f"{urw}.t1" for name, urw in EMBEDDED_FONTS.items()}
    if not all(f.is_file() for f in files.values()):
        sys.stderr.write(f"render-manual: no URW fonts in {URW_FONTS}; the fonts are not embedded\n")
        return False
    folder = workdir / "font" / "devpdf"
    folder.mkdir(parents=True)
    (folder / "download").write_text("".join(f"\t{name}\t{path}\n" for name, path in files.items()))
    return True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source", type=Path)
    parser.add_argument("output", type=Path)
    parser.add_argument("--keep-ms", type=Path, help="also write the groff source here")
    args = parser.parse_args()

    groff = shutil.which("groff")
    if not groff:
        sys.exit("render-manual: groff is missing (scripts/install-deps installs it)")
    with tempfile.TemporaryDirectory(prefix="nelvo-manual-") as tmp:
        workdir = Path(tmp)
        ms = render(args.source, workdir)
        if args.keep_ms:
            args.keep_ms.write_text(ms, encoding="utf-8")
        command = [groff, "-Kutf8", "-t", "-ms", "-mpdfmark", "-Tpdf", "-dpaper=a4", "-P-pa4", "-ww"]
        env = dict(os.environ)
        if embed_fonts(workdir):
            # Every font in the file, so each viewer shows the manual alike.
            command.append("-P-e")
            env["GROFF_FONT_PATH"] = str(workdir / "font")
        result = subprocess.run(command, input=ms.encode("utf-8"), capture_output=True, env=env)
        if result.returncode != 0 or not result.stdout.startswith(b"%PDF"):
            sys.stderr.write(result.stderr.decode("utf-8", "replace"))
            sys.exit(f"render-manual: groff failed on {args.source}")
        # groff's own warnings are worth seeing but do not stop the build.
        sys.stderr.write(result.stderr.decode("utf-8", "replace"))
        partial = args.output.with_name(args.output.name + ".part")
        partial.write_bytes(result.stdout)
        partial.replace(args.output)


if __name__ == "__main__":
    main()
