#!/usr/bin/python3
"""Builds the interface fonts from the system's font packages.

    make_fonts.py regular OUT.ttf ARABIC.ttf LATIN.ttf
    make_fonts.py bold    OUT.ttf ARABIC.ttf LATIN.ttf
    make_fonts.py thin    OUT.ttf ROBOTO.ttf

"regular" and "bold" merge an Arabic-script face (Persian, Kurdish and Arabic letters)
with the Latin letters of a matching Latin face and name the result "qzfont". The
Arabic face should be a UI cut (Noto Sans Arabic UI): its line metrics equal Noto Sans's,
so labels keep Latin line heights; the merge keeps them. The bold
face also carries the exam overlay's five rule glyphs at U+E000..U+E004. "thin" keeps
Roboto Thin as it is, only dropping what the program never draws.
"""

import io
import sys

from fontTools import subset
from fontTools.merge import Merger, Options as MergeOptions
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.svgLib.path import parse_path
from fontTools.ttLib import TTFont

FAMILY = "qzfont"

# Latin, Greek-free: the letters, punctuation and symbols that interface texts,
# course titles and numbers use.
LATIN_RANGES = [
    (0x0020, 0x007E), (0x00A0, 0x024F), (0x02B0, 0x02FF), (0x0300, 0x036F),
    (0x1E00, 0x1EFF), (0x2000, 0x206F), (0x2070, 0x209F), (0x20A0, 0x20CF),
    (0x2100, 0x214F), (0x2150, 0x218F), (0x2190, 0x21FF), (0x2200, 0x22FF),
    (0x25A0, 0x25FF), (0xFB00, 0xFB06), (0xFEFF, 0xFEFF), (0xFFFD, 0xFFFD),
]

# Rule glyphs of the exam overlay, drawn on a 24-unit grid (y down, like SVG).
# Strokes are written out as filled outlines; rings are an outer contour and an
# inner one running the other way.
def ring(cx, cy, r_out, r_in):
    def circle(r, sweep):
        return (f"M{cx - r},{cy} A{r},{r} 0 1 {sweep} {cx + r},{cy} "
                f"A{r},{r} 0 1 {sweep} {cx - r},{cy} Z ")
    return circle(r_out, 1) + circle(r_in, 0)


def disc(cx, cy, r):
    return (f"M{cx - r},{cy} A{r},{r} 0 1 1 {cx + r},{cy} "
            f"A{r},{r} 0 1 1 {cx - r},{cy} Z ")


ICONS = {
    # clock: ring with hour and minute hands
    0xE000: ring(12, 12, 10, 8) + "M11,6 H13 V11.2 L16.6,13.3 L15.6,15 L11,12.3 Z",
    # prerequisite: padlock
    0xE001: ("M7,10 V7.5 A5,5 0 0 1 17,7.5 V10 H15 V7.5 A3,3 0 0 0 9,7.5 V10 Z "
             "M5,10 H19 V21 H5 Z "
             "M12,13 A1.6,1.6 0 0 0 11.2,16 V18.5 H12.8 V16 A1.6,1.6 0 0 0 12,13 Z"),
    # pass mark: target
    0xE002: ring(12, 12, 10, 8) + ring(12, 12, 6, 4) + disc(12, 12, 2),
    # retake: circular arrow
    0xE003: ("M12,2 A10,10 0 1 1 2.8,8.1 L4.6,8.9 A8,8 0 1 0 12,4 Z "
             "M12,0 L16.5,3 L12,6 Z"),
    # passed: ring with a check mark
    0xE004: ring(12, 12, 10, 8) + "M7,12.2 L8.4,10.8 L10.8,13.2 L15.6,8.4 L17,9.8 L10.8,16 Z",
}
ICON_SCALE = 37.5          # 24 grid units -> 900 font units
ICON_BOTTOM = -100         # the icons sit slightly below the baseline, like digits with descent
ICON_SIDE = 60             # side bearing on both sides


def subset_font(path, unicodes):
    options = subset.Options()
    options.hinting = False          # the merge cannot combine two hinting programs
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.glyph_names = False
    options.drop_tables += ["DSIG"]
    font = subset.load_font(path, options)
    sub = subset.Subsetter(options)
    sub.populate(unicodes=unicodes)
    sub.subset(font)
    buffer = io.BytesIO()
    font.save(buffer)
    buffer.seek(0)
    return buffer


def merge_faces(arabic_path, latin_path):
    arabic = TTFont(arabic_path)
    arabic_codes = set(arabic.getBestCmap())
    latin = TTFont(latin_path)
    wanted = set()
    for low, high in LATIN_RANGES:
        wanted.update(range(low, high + 1))
    # Shared code points (digits, space, some punctuation) keep the Arabic face's
    # glyphs, which are drawn to sit with the Arabic letters.
    latin_codes = sorted((wanted & set(latin.getBestCmap())) - arabic_codes)
    first = subset_font(arabic_path, sorted(arabic_codes))
    second = subset_font(latin_path, latin_codes)
    merger = Merger(options=MergeOptions(drop_tables=["DSIG", "gasp"]))
    return merger.merge([first, second])


def set_names(font, family, style, weight):
    bold = weight >= 700
    name = font["name"]
    full = f"{family} {style}"
    postscript = f"{family}-{style}"
    version = name.getDebugName(5) or "Version 1.0"
    for record in list(name.names):
        if record.nameID in (1, 2, 3, 4, 6, 16, 17, 21, 22):
            name.removeNames(nameID=record.nameID)
    for name_id, text in ((1, family), (2, style), (3, f"{postscript};{version}"),
                          (4, full), (6, postscript)):
        name.setName(text, name_id, 3, 1, 0x409)
        name.setName(text, name_id, 1, 0, 0)
    os2 = font["OS/2"]
    os2.usWeightClass = weight
    selection = os2.fsSelection & ~((1 << 0) | (1 << 5) | (1 << 6))
    selection |= (1 << 5) if bold else (1 << 6)
    os2.fsSelection = selection
    font["head"].macStyle = (font["head"].macStyle & ~1) | (1 if bold else 0)
    if "post" in font and font["post"].formatType == 2.0:
        font["post"].formatType = 3.0        # glyph names are not needed


def add_icons(font):
    glyf, hmtx = font["glyf"], font["hmtx"]
    order = list(font.getGlyphOrder())
    advance = int(24 * ICON_SCALE + 2 * ICON_SIDE)
    for code, path in ICONS.items():
        glyph_name = f"uni{code:04X}"
        pen = TTGlyphPen(None)
        # SVG y grows downwards; fonts' y grows upwards from the baseline.
        top = ICON_BOTTOM + 24 * ICON_SCALE
        transform = (ICON_SCALE, 0, 0, -ICON_SCALE, ICON_SIDE, top)
        parse_path(path, TransformPen(Cu2QuPen(pen, max_err=1.0, reverse_direction=True),
                                      transform))
        glyph = pen.glyph()
        glyph.recalcBounds(glyf)
        if glyph_name not in order:
            order.append(glyph_name)
        glyf[glyph_name] = glyph
        hmtx[glyph_name] = (advance, glyph.xMin)
        for table in font["cmap"].tables:
            if table.isUnicode():
                table.cmap[code] = glyph_name
    font.setGlyphOrder(order)


def build_qzfont(weight, out_path, arabic_path, latin_path):
    font = merge_faces(arabic_path, latin_path)
    set_names(font, FAMILY, "Bold" if weight >= 700 else "Regular", weight)
    if weight >= 700:
        add_icons(font)
    font.save(out_path)


def build_thin(out_path, roboto_path):
    font = TTFont(roboto_path)
    for tag in ("DSIG",):
        if tag in font:
            del font[tag]
    font.save(out_path)


def main(argv):
    if len(argv) == 5 and argv[1] in ("regular", "bold"):
        build_qzfont(700 if argv[1] == "bold" else 400, argv[2], argv[3], argv[4])
    elif len(argv) == 4 and argv[1] == "thin":
        build_thin(argv[2], argv[3])
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
