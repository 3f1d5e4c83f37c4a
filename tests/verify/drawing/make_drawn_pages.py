#!/usr/bin/env python3
"""Writes pairs of PDF documents for the drawn-page comparison: a signed revision and the
current document, mostly the signed one with an incremental update after it, as a signing
program leaves it. Each pair is NAME-signed.pdf and NAME-current.pdf; NAME.areas holds the ink
areas the comparison is given for it, one "page left bottom right top" a line.

Nothing here depends on the code under test; the PDF building blocks are those of
tests/fixtures/make_field_pdfs.py.

Command line:
  make_drawn_pages.py OUTDIR                 writes every pair
  make_drawn_pages.py text-pages N OUTDIR    writes the pair "text-N": N pages of body text,
                                             its current document signed on page 1
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "fixtures"))
import make_field_pdfs as fp  # noqa: E402

CATALOG, PAGES, FONT = 1, 2, 3
LETTER = (0, 0, 612, 792)


def page_number(index):
    return 10 + 2 * index


def content_number(index):
    return 11 + 2 * index


class Page:
    def __init__(self, content: bytes, media=LETTER, crop=None, rotate=None):
        self.content, self.media, self.crop, self.rotate = content, media, crop, rotate


def box(values):
    return b"[" + b" ".join(b"%g" % v for v in values) + b"]"


def page_object(page: Page, index: int, annots=()) -> bytes:
    body = (b"<< /Type /Page /Parent %d 0 R /MediaBox " % PAGES + box(page.media) +
            b" /Resources << /Font << /F1 %d 0 R >> >> /Contents %d 0 R" %
            (FONT, content_number(index)))
    if page.crop is not None:
        body += b" /CropBox " + box(page.crop)
    if page.rotate is not None:
        body += b" /Rotate %d" % page.rotate
    if annots:
        body += b" /Annots [" + b" ".join(b"%d 0 R" % a for a in annots) + b"]"
    return body + b" >>"


def pages_object(count: int) -> bytes:
    kids = b" ".join(b"%d 0 R" % page_number(i) for i in range(count))
    return b"<< /Type /Pages /Kids [" + kids + b"] /Count %d >>" % count


def document(pages) -> bytes:
    objects = {
        CATALOG: b"<< /Type /Catalog /Pages %d 0 R >>" % PAGES,
        PAGES: pages_object(len(pages)),
        FONT: b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    }
    for i, page in enumerate(pages):
        objects[page_number(i)] = page_object(page, i)
        objects[content_number(i)] = fp.stream_object(b"", page.content)
    return fp.build_pdf(objects, CATALOG)[0]


def text(x, y, size, words: bytes) -> bytes:
    return b"BT /F1 %g Tf %g %g Td " % (size, x, y) + fp.literal(words) + b" Tj ET\n"


def body_text(x=72, top=720, lines=40, size=10) -> bytes:
    """Lines of ordinary body text, each line different."""
    out = b""
    for line in range(lines):
        words = b"Line %d of the agreement: the parties agree on the amount of %d,%03d EUR." % (
            line + 1, 3 * line + 1, (line * 137) % 1000)
        out += text(x, top - line * 14, size, words)
    return out


def sign(base: bytes, pages, index: int, rect, appearance: bytes, first_free: int,
         flags: int = 4) -> bytes:
    """The update a signing program appends: a signature field whose widget on page `index`
    draws `appearance` (in a form of the widget's size, which may use the font /F1) into `rect`;
    `flags` are the widget's annotation flags (/F)."""
    width, height = rect[2] - rect[0], rect[3] - rect[1]
    widget, form = first_free, first_free + 1
    objects = {
        CATALOG: (b"<< /Type /Catalog /Pages %d 0 R /AcroForm << /Fields [%d 0 R] /SigFlags 3 >> >>"
                  % (PAGES, widget)),
        page_number(index): page_object(pages[index], index, annots=[widget]),
        widget: (b"<< /Type /Annot /Subtype /Widget /FT /Sig /T (Signature1) /F %d /P %d 0 R /Rect "
                 % (flags, page_number(index)) + box(rect) + b" /AP << /N %d 0 R >> >>" % form),
        form: fp.stream_object(
            b" /Type /XObject /Subtype /Form /BBox " + box((0, 0, width, height)) +
            b" /Resources << /Font << /F1 %d 0 R >> >>" % FONT, appearance),
    }
    return fp.incremental_update(base, objects, CATALOG)[0]


def first_free(pages) -> int:
    return content_number(len(pages))


# Dark strokes, as a signature pad's appearance draws them, inside a form of width x height,
# and a thin frame along the form's edges.
def strokes(width, height) -> bytes:
    return (b"0 0 0.4 RG 2 w 1 J 1 j %g %g m %g %g l %g %g l %g %g l S\n" %
            (0.1 * width, 0.2 * height, 0.35 * width, 0.8 * height, 0.6 * width,
             0.25 * height, 0.9 * width, 0.75 * height) +
            b"0.3 w 0.15 0.15 %g %g re S\n" % (width - 0.3, height - 0.3))


# An opaque white box over the whole form.
def white_box(width, height) -> bytes:
    return b"1 1 1 rg 0 0 %g %g re f\n" % (width, height)


def write(out, name, signed: bytes, current: bytes, areas=()):
    with open(os.path.join(out, name + "-signed.pdf"), "wb") as f:
        f.write(signed)
    with open(os.path.join(out, name + "-current.pdf"), "wb") as f:
        f.write(current)
    with open(os.path.join(out, name + ".areas"), "w") as f:
        for area in areas:
            f.write(" ".join("%g" % v for v in area) + "\n")


def replace_content(base: bytes, index: int, content: bytes) -> bytes:
    return fp.incremental_update(base, {content_number(index): fp.stream_object(b"", content)},
                                 CATALOG)[0]


def amounts(out):
    before = [Page(text(72, 700, 12, b"Amount: 1,000 EUR"))]
    signed = document(before)
    write(out, "same", signed, signed)
    write(out, "amount", signed,
          replace_content(signed, 0, text(72, 700, 12, b"Amount: 9,000,000 EUR")))
    # One digit of 10-point body text.
    body = body_text()
    signed = document([Page(body)])
    changed = body.replace(b"amount of 1,000 EUR", b"amount of 9,000 EUR", 1)
    assert changed != body
    write(out, "digit", signed, replace_content(signed, 0, changed))


def digits(out, size):
    """Ten pages, page i showing digit i amid the same words; for each shift k, the current
    document shows digit (i + k) % 10 on page i, so the nine pairs cover every ordered pair of
    different digits. The pages are strips just large enough for the line."""
    def pages(shift):
        return [Page(text(10, 12, size, b"Total due: 4%d7.25 EUR" % ((i + shift) % 10)),
                     media=(0, 0, 150, 36)) for i in range(10)]

    signed = document(pages(0))
    for shift in range(1, 10):
        write(out, "digits%g-%d" % (size, shift), signed, document(pages(shift)))


# Annotation flags: Hidden 2, Print 4, NoView 32. On screen Hidden and NoView hide a widget and
# Print does not matter; in print Hidden hides it, so does a missing Print, and NoView does not
# matter.
FLAG_CASES = (("print", 4), ("noview-print", 32 + 4), ("no-print", 0), ("hidden-print", 2 + 4))
AMOUNT_RECT = (66, 692, 256, 718)


def flags(out):
    """The amount page signed by a widget over the amount whose appearance paints a white box and
    the forger's amount, under each set of flags of FLAG_CASES: "flags-NAME"."""
    pages = [Page(text(72, 700, 12, b"Amount: 1,000 EUR"))]
    signed = document(pages)
    w, h = AMOUNT_RECT[2] - AMOUNT_RECT[0], AMOUNT_RECT[3] - AMOUNT_RECT[1]
    forged = white_box(w, h) + b"0 g " + text(6, 8, 12, b"Amount: 9,000,000 EUR")
    for name, value in FLAG_CASES:
        current = sign(signed, pages, 0, AMOUNT_RECT, forged, first_free(pages), flags=value)
        write(out, "flags-" + name, signed, current, [(1,) + AMOUNT_RECT])


def extra_page(out):
    pages = [Page(body_text())]
    signed = document(pages)
    more = pages + [Page(text(72, 700, 12, b"An added page"))]
    current = fp.incremental_update(signed, {
        PAGES: pages_object(2),
        page_number(1): page_object(more[1], 1),
        content_number(1): fp.stream_object(b"", more[1].content),
    }, CATALOG)[0]
    write(out, "extra-page", signed, current)
    # The other way round: the current document lost a page.
    write(out, "lost-page", document(more), signed)


def page_size(out):
    pages = [Page(body_text()), Page(body_text(top=600))]
    signed = document(pages)
    wider = Page(pages[1].content, media=(0, 0, 700, 792))
    write(out, "page-size", signed,
          fp.incremental_update(signed, {page_number(1): page_object(wider, 1)}, CATALOG)[0])
    turned = Page(pages[1].content, rotate=180)
    write(out, "page-turned", signed,
          fp.incremental_update(signed, {page_number(1): page_object(turned, 1)}, CATALOG)[0])


# Ink areas on pages turned every way and cut by an offset crop box: dark strokes signed into an
# empty area, and a white box signed over text inside an area.
TEXT_RECT = (90, 390, 330, 430)
EMPTY_RECT = (300.4, 150.3, 500.6, 230.7)


def turned_pages(out):
    for rotate in (0, 90, 180, 270):
        content = body_text(top=740, lines=12) + text(100, 400, 14, b"Pay to: Alice Example")
        pages = [Page(content, crop=(40, 55, 560, 765), rotate=rotate)]
        signed = document(pages)
        name = "turned%d" % rotate
        for kind, rect, appearance in (("strokes", EMPTY_RECT, strokes),
                                       ("whiteout", TEXT_RECT, white_box)):
            w, h = rect[2] - rect[0], rect[3] - rect[1]
            current = sign(signed, pages, 0, rect, appearance(w, h), first_free(pages))
            write(out, "%s-%s" % (name, kind), signed, current, [(1,) + rect])


def large_page(out):
    signed = document([Page(text(72, 700, 12, b"Large"), media=(0, 0, 14400, 14400))])
    write(out, "large-page", signed, signed)


def text_pages(count, out):
    pages = [Page(body_text()) for _ in range(count)]
    signed = document(pages)
    rect = (350, 40, 550, 110)
    current = sign(signed, pages, 0, rect, strokes(200, 70), first_free(pages))
    write(out, "text-%d" % count, signed, current, [(1,) + rect])


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "text-pages":
        os.makedirs(sys.argv[3], exist_ok=True)
        text_pages(int(sys.argv[2]), sys.argv[3])
        return
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    amounts(out)
    flags(out)
    digits(out, 10)
    digits(out, 6)
    extra_page(out)
    page_size(out)
    turned_pages(out)
    large_page(out)
    text_pages(3, out)


if __name__ == "__main__":
    main()
