#!/usr/bin/python3
# Writes the hand-made PDF fixtures of this folder with a correct cross-reference table:
#   pdf-token-per-line.pdf  every object header, dictionary token and content operator on a line
#                           of its own; the page strokes a 72 x 72 pt square corner path
#   pdf-empty-form.pdf      a page that strokes one line and paints a form XObject whose content
#                           paints nothing (it only saves and restores the graphics state)
#   pdf-comment-after-obj.pdf  a comment after every "obj" and inside dictionaries
#   pdf-hex-blanks.pdf      hexadecimal strings with a blank or a line end between the two digits
#                           of a byte, and one with an odd last digit
#   pdf-comment-glued.pdf   content comments glued to the operators before them
#   pdf-inline-one-line.pdf an inline RGB picture in the middle of a one-line content stream
#   pdf-inline-gray.pdf     an inline grey picture whose colour space is written /G
#   pdf-indexed-string.pdf  an indexed picture whose palette is a hexadecimal string
#   pdf-indexed-stream.pdf  an indexed picture of four bits an index whose palette is a stream
#   pdf-inline-<filter>.pdf the grey picture of pdf-inline-gray.pdf inline under each standard filter
#                           (abbreviated names, /DP for the fax picture), and a JPEG after "ID" CR LF
#   pdf-rotate-*.pdf        an L on a landscape page turned by /Rotate, on the page or inherited
#   pdf-root-page.pdf       a catalog whose page tree is the page itself
#   pdf-contents-array.pdf  a page whose content is two streams, the first ending on an operator
#   pdf-form-matrix.pdf     a form XObject with a /Matrix, painted under a page matrix
#   pdf-decode-*.pdf        pictures whose /Decode array turns their samples round
#   pdf-shading-clip.pdf    an axial shading painted inside a rectangle clip
#   pdf-text-left-out.pdf   a line and a line of text in a standard font
#   pdf-layer-*.pdf         layers that the default view switches off, in marked content and on forms
#                           and pictures
#   pdf-compatibility-section.pdf  content between BX and EX, a line starting with BX
#   pdf-form-resources.pdf  forms without resources, or lacking a name, under a page that inherits its own
#   pdf-type3-text.pdf      a line and text in a Type 3 font
#   pdf-text-glued.pdf      text as pdfTeX writes it, operators glued to the arrays, strings and
#                           names before them ("]TJ"), beside a line
#   pdf-text-only-glued.pdf the same text alone on its page
#   pdf-clip-past.pdf       a plot clipped to a small viewport: shapes that reach past the clip
#   pdf-form-own-resources.pdf  a form whose own resources hold a name that the page's hold too
# Run it in this folder; `qpdf --check` must find no error in any of the files, and poppler_check.py
# must give what README.md lists.
import sys


def write(name, objects, trailer=b""):
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += body
    xref = len(out)
    out += b"xref\n0 %d\n" % (len(objects) + 1)
    out += b"0000000000 65535 f \n"
    for o in offsets:
        out += b"%010d 00000 n \n" % o
    out += b"trailer\n<<\n/Size\n%d\n/Root\n1\n0\nR\n%s>>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, trailer, xref)
    with open(name, "wb") as f:
        f.write(out)


def per_line(number, tokens):
    return b"\n".join([b"%d" % number, b"0", b"obj"] + tokens + [b"endobj", b""])


def stream_per_line(number, extra, content):
    return b"\n".join([b"%d" % number, b"0", b"obj", b"<<", b"/Length", b"%d" % len(content)] + extra
                      + [b">>", b"stream", content, b"endstream", b"endobj", b""])


square = b"\n".join(b"q 1 0 0 1 0 0 cm 72 72 m 144 72 l 144 144 l S Q".split())
write("pdf-token-per-line.pdf", [
    per_line(1, b"<< /Type /Catalog /Pages 2 0 R >>".split()),
    per_line(2, b"<< /Type /Pages /Count 1 /Kids [ 3 0 R ] >>".split()),
    per_line(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [ 0 0 200 200 ] /Contents 4 0 R >>".split()),
    stream_per_line(4, [], square + b"\n"),
])


def obj(number, text):
    return b"%d 0 obj\n%s\nendobj\n" % (number, text)


def stream(number, dictionary, content):
    return b"%d 0 obj\n<< /Length %d %s >>\nstream\n%s\nendstream\nendobj\n" % (number, len(content), dictionary, content)


write("pdf-empty-form.pdf", [
    obj(1, b"<< /Type /Catalog /Pages 2 0 R >>"),
    obj(2, b"<< /Type /Pages /Count 1 /Kids [3 0 R] >>"),
    obj(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Resources << /XObject << /Fm0 5 0 R >> >> "
           b"/Contents 4 0 R >>"),
    stream(4, b"", b"100 150 m 200 150 l S\n/Fm0 Do"),
    stream(5, b"/Type /XObject /Subtype /Form /BBox [0 0 300 300]", b"q Q"),
])


def page(contents_number, resources=b""):
    return b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] %s/Contents %d 0 R >>" % (resources, contents_number)


catalog = obj(1, b"<< /Type /Catalog /Pages 2 0 R >>")
pages = obj(2, b"<< /Type /Pages /Count 1 /Kids [3 0 R] >>")
corner = b"72 72 m 144 72 l 144 144 l S"

# "% Refers" holds an R: a number before it must not be taken for a reference.
write("pdf-comment-after-obj.pdf", [
    b"1 0 obj % the catalog\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n",
    b"2 0 obj %pages\n<< /Type /Pages /Count 1 % Refers to one page\n/Kids [3 0 R %the page\n] >>\nendobj\n",
    b"3 0 obj % page\n<< /Type /Page /Parent 2 0 R % up\n/MediaBox [0 0 200 200] /Contents 4 0 R >>\nendobj\n",
    b"4 0 obj % content\n<< /Length " + b"%d" % len(corner) + b" >>\nstream\n" + corner + b"\nendstream\nendobj\n",
])

# The document information before the content: its strings split a byte's digits by a blank and
# by a line end ("Hello"), and end on an odd digit (<4>: the byte 40).
write("pdf-hex-blanks.pdf", [
    catalog, pages, obj(3, page(5)),
    obj(4, b"<< /Title <4 8 6 5\n6C 6\nC 6F> /Subject <4> /Keywords <6 1> >>"),
    stream(5, b"", corner),
], b"/Info\n4\n0\nR\n")

write("pdf-comment-glued.pdf", [
    catalog, pages, obj(3, page(4)),
    stream(4, b"", b"1 0 0 RG% red\n72 72 72 36 re%c\nS%stroke"),
])

# 4 x 2 RGB pixels, rows red red blue blue and blue blue red red; grey 76 and 28. No byte of it is
# white space, so the picture cannot end early.
rgb = bytes.fromhex("ff0000" "ff0000" "0000ff" "0000ff" "0000ff" "0000ff" "ff0000" "ff0000")
write("pdf-inline-one-line.pdf", [
    catalog, pages, obj(3, page(4)),
    stream(4, b"", b"q 72 0 0 36 72 72 cm BI /W 4 /H 2 /BPC 8 /CS /RGB ID " + rgb + b" EI Q 72 144 m 144 144 l S"),
])

gray = bytes([0x10, 0x40, 0x80, 0xc0, 0xc0, 0x80, 0x40, 0x10])
write("pdf-inline-gray.pdf", [
    catalog, pages, obj(3, page(4)),
    stream(4, b"", b"q\n72 0 0 36 72 72 cm\nBI\n/W 4 /H 2 /CS /G /BPC 8\nID " + gray + b"\nEI\nQ"),
])

image = b"/Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace %s"
paint = b"q 72 0 0 72 72 72 cm /Im0 Do Q"
resources = b"/Resources << /XObject << /Im0 5 0 R >> >> "
# Indices 0 1 / 1 0 into the palette red, blue: a red-blue checker board, grey 76 and 28.
write("pdf-indexed-string.pdf", [
    catalog, pages, obj(3, page(4, resources)), stream(4, b"", paint),
    stream(5, image % b"[/Indexed /DeviceRGB 1 <FF0000 0000FF>]", b"\x00\x01\x01\x00"),
])
# Four bits an index, rows of 3 starting on a byte: 0 1 2 / 2 1 0 into red, blue, white.
write("pdf-indexed-stream.pdf", [
    catalog, pages, obj(3, page(4, resources)), stream(4, b"", paint),
    stream(5, b"/Type /XObject /Subtype /Image /Width 3 /Height 2 /BitsPerComponent 4 "
              b"/ColorSpace [/Indexed /DeviceRGB 2 6 0 R]", b"\x01\x20\x21\x00"),
    stream(6, b"", bytes.fromhex("ff0000" "0000ff" "ffffff")),
])

# --- Inline pictures under each standard filter, page rotation and a page tree that is a page ---
import base64
import zlib


def ascii85(data):
    # Adobe's form without the "<~" head: groups of five, "z" for four zeros, "~>" at the end.
    out = bytearray()
    for k in range(0, len(data), 4):
        chunk = data[k:k + 4]
        value = int.from_bytes(chunk.ljust(4, b"\0"), "big")
        if len(chunk) == 4 and value == 0:
            out += b"z"
            continue
        digits = []
        for _ in range(5):
            digits.append(33 + value % 85)
            value //= 85
        out += bytes(reversed(digits))[:len(chunk) + 1]
    return bytes(out) + b"~>"


def lzw(data):
    # Nine-bit codes only: the table of so small a picture never reaches the 511 entries at which
    # the codes widen. A clear code first, the end code last, most significant bit first.
    table = {bytes([i]): i for i in range(256)}
    codes, word = [256], b""
    for b in data:
        grown = word + bytes([b])
        if grown in table:
            word = grown
            continue
        codes.append(table[word])
        table[grown] = len(table) + 2
        word = bytes([b])
    codes += [table[word], 257]
    assert len(table) + 2 < 511
    bits = "".join(format(c, "09b") for c in codes)
    bits += "0" * (-len(bits) % 8)
    return bytes(int(bits[k:k + 8], 2) for k in range(0, len(bits), 8))


def run_length(data):
    # Runs of two or more equal bytes as 257 - n and the byte; the rest as literals; 128 ends.
    out, k = bytearray(), 0
    while k < len(data):
        n = 1
        while k + n < len(data) and n < 128 and data[k + n] == data[k]:
            n += 1
        if n >= 2:
            out += bytes([257 - n, data[k]])
        else:
            j = k
            while j < len(data) and j - k < 128 and not (j + 1 < len(data) and data[j + 1] == data[j]):
                j += 1
            j = max(j, k + 1)
            out += bytes([j - k - 1]) + data[k:j]
            n = j - k
        k += n
    return bytes(out) + b"\x80"


# The picture at 72-144 x 72-108 pt, as pdf-inline-gray.pdf places it.
def inline_page(name, dictionary, data, separator=b" ", end=b"\nEI"):
    write(name, [
        catalog, pages, obj(3, page(4)),
        stream(4, b"", b"q\n72 0 0 36 72 72 cm\nBI\n" + dictionary + b"\nID" + separator + data + end + b"\nQ"),
    ])


inline_page("pdf-inline-flate.pdf", b"/W 4 /H 2 /CS /G /BPC 8 /F /Fl", zlib.compress(gray))
inline_page("pdf-inline-ahx.pdf", b"/W 4 /H 2 /CS /G /BPC 8 /F /AHx", gray.hex().encode() + b">")
# "EI" right after the filter's own end marker, no white space between.
inline_page("pdf-inline-a85-glued-ei.pdf", b"/W 4 /H 2 /CS /G /BPC 8 /F /A85", ascii85(gray), end=b"EI")
inline_page("pdf-inline-a85-flate.pdf", b"/W 4 /H 2 /CS /G /BPC 8 /F [/A85 /Fl]", ascii85(zlib.compress(gray)))
inline_page("pdf-inline-lzw.pdf", b"/W 4 /H 2 /CS /G /BPC 8 /F /LZW", lzw(gray))
# One bit a pixel, 8 x 2: rows 1100 0011 and 0011 1100 (1 is white in /DeviceGray).
bits = bytes([0b11000011, 0b00111100])
inline_page("pdf-inline-rl.pdf", b"/W 8 /H 2 /CS /G /BPC 1 /F /RL", run_length(bits))
# The Group 4 strip of g4-16x4.bin (see the README beside the folder above), 16 x 4.
with open("../g4-16x4.bin", "rb") as f:
    g4 = f.read()
inline_page("pdf-inline-ccitt.pdf", b"/W 16 /H 4 /CS /G /BPC 1 /F /CCF /DP << /K -1 /Columns 16 /Rows 4 >>", g4)
# A JPEG after "ID" and CR LF: pdf-dct-16x8.jpg, grey 64 on the left half and 192 on the right.
with open("pdf-dct-16x8.jpg", "rb") as f:
    jpeg = f.read()
inline_page("pdf-inline-dct-crlf.pdf", b"/W 16 /H 8 /CS /G /BPC 8 /F /DCT", jpeg, separator=b"\r\n")

# An L of two strokes on a 200 x 100 pt page: (20, 20)-(120, 20), and up from (20, 20) to (20, 60).
ell = b"20 20 m 120 20 l S 20 20 m 20 60 l S"
landscape = b"/MediaBox [0 0 200 100] "
write("pdf-rotate-90-inherited.pdf", [
    catalog,
    obj(2, b"<< /Type /Pages /Count 1 /Rotate 90 /MediaBox [0 0 200 100] /Kids [5 0 R] >>"),
    obj(3, b"<< /Type /Page /Parent 5 0 R /Contents 4 0 R >>"),
    stream(4, b"", ell),
    obj(5, b"<< /Type /Pages /Parent 2 0 R /Count 1 /Kids [3 0 R] >>"),
])
write("pdf-rotate-180.pdf", [
    catalog, pages, obj(3, b"<< /Type /Page /Parent 2 0 R " + landscape + b"/Rotate 180 /Contents 4 0 R >>"),
    stream(4, b"", ell),
])
write("pdf-rotate-270.pdf", [
    catalog, obj(2, b"<< /Type /Pages /Count 1 /Rotate 270 /Kids [3 0 R] >>"),
    obj(3, b"<< /Type /Page /Parent 2 0 R " + landscape + b"/Contents 4 0 R >>"),
    stream(4, b"", ell),
])
# The catalog's page tree is the page itself.
write("pdf-root-page.pdf", [
    obj(1, b"<< /Type /Catalog /Pages 2 0 R >>"),
    obj(2, b"<< /Type /Page /MediaBox [0 0 200 200] /Contents 3 0 R >>"),
    stream(3, b"", corner),
])

# --- Content split over streams, form matrices, /Decode, shadings in clips, text ---
# Two content streams; the first ends on "S" with no line end, the second starts with a number.
write("pdf-contents-array.pdf", [
    catalog, pages,
    obj(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents [4 0 R 5 0 R] >>"),
    stream(4, b"", b"10 10 50 30 re S"),
    stream(5, b"", b"100 50 80 40 re S"),
])
# The form draws a corner from (0, 0) and a trailing matrix of its own that must not leak out;
# its matrix doubles and moves it by (100, 50), the page's matrix then moves it by (10, 10).
# After the form the page draws (0, 0)-(20, 0) under its own matrix alone: (10, 10)-(30, 10).
write("pdf-form-matrix.pdf", [
    catalog, pages,
    obj(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << /XObject << /Fm0 5 0 R >> >> "
           b"/Contents 4 0 R >>"),
    stream(4, b"", b"q 1 0 0 1 10 10 cm /Fm0 Do 0 0 m 20 0 l S Q"),
    stream(5, b"/Type /XObject /Subtype /Form /BBox [-1 -1 51 26] /Matrix [2 0 0 2 100 50]",
           b"0 0 m 50 0 l 50 25 l S 1 0 0 1 500 500 cm"),
])
# One bit a pixel, 8 x 2, /Decode [1 0]: rows 11000011 / 00111100 where 1 is now black.
write("pdf-decode-1bit.pdf", [
    catalog, pages, obj(3, page(4, resources)),
    stream(4, b"", b"q 72 0 0 36 72 72 cm /Im0 Do Q"),
    stream(5, b"/Type /XObject /Subtype /Image /Width 8 /Height 2 /BitsPerComponent 1 /ColorSpace /DeviceGray "
              b"/Decode [1 0]", bytes([0b11000011, 0b00111100])),
])
# The grey 4 x 2 picture of pdf-inline-gray.pdf with /Decode [1 0]: each level v becomes 255 - v.
write("pdf-decode-gray.pdf", [
    catalog, pages, obj(3, page(4, resources)),
    stream(4, b"", b"q 72 0 0 36 72 72 cm /Im0 Do Q"),
    stream(5, b"/Type /XObject /Subtype /Image /Width 4 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray "
              b"/Decode [1 0]", gray),
])
# An inline stencil mask, /D [1 0]: a set bit paints in the fill colour (black), a clear one not.
write("pdf-decode-mask.pdf", [
    catalog, pages, obj(3, page(4)),
    stream(4, b"", b"q\n72 0 0 36 72 72 cm\nBI\n/W 8 /H 2 /IM true /D [1 0]\nID " + bytes([0b11000011, 0b00111100])
              + b"\nEI\nQ"),
])
# An axial shading from red to blue (a type 2 function) inside the clip 72-144 x 72-108 pt.
write("pdf-shading-clip.pdf", [
    catalog, pages,
    obj(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Shading << /Sh0 5 0 R >> >> "
           b"/Contents 4 0 R >>"),
    stream(4, b"", b"q 72 72 72 36 re W n /Sh0 sh Q"),
    obj(5, b"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [72 0 144 0] "
           b"/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> /Extend [true true] >>"),
])
# A line, then "Hi" in Helvetica (not embedded) at (72, 100).
write("pdf-text-left-out.pdf", [
    catalog, pages,
    obj(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] "
           b"/Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>"),
    stream(4, b"", b"72 72 m 144 72 l S\nBT\n/F1 24 Tf\n72 100 Td\n(Hi) Tj\nET"),
    obj(5, b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"),
])

# --- Layers switched off, compatibility sections, forms without resources, Type 3 text ---
# Two layers: 5 "Drawing" stays on, 6 "Construction" the default view switches off. What shows is
# the lines (72, 72)-(144, 72) and (72, 144)-(144, 144); five shapes are on the layer that is off:
# a frame round the page, two short lines in marked content nested in a visible layer (the inner
# BMC's EMC must not end the hidden section), a form whose /OC is the layer, and a picture whose
# /OC is a membership dictionary of both layers with /P /AllOn.
layers = b"/OCProperties << /OCGs [5 0 R 6 0 R] /D << /OFF [6 0 R] >> >>"
write("pdf-layer-off.pdf", [
    obj(1, b"<< /Type /Catalog /Pages 2 0 R " + layers + b" >>"),
    pages,
    obj(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Properties << /MC0 6 0 R "
           b"/MC1 5 0 R >> /XObject << /Fm0 7 0 R /Im0 8 0 R >> >> /Contents 4 0 R >>"),
    stream(4, b"", b"72 72 m 144 72 l S\n"
                   b"/OC /MC0 BDC 0 0 200 200 re S EMC\n"
                   b"/OC /MC1 BDC\n"
                   b"/OC /MC0 BDC /Span BMC 10 10 m 20 10 l S EMC 10 20 m 20 20 l S EMC\n"
                   b"72 144 m 144 144 l S\n"
                   b"EMC\n"
                   b"/Fm0 Do\n"
                   b"q 72 0 0 36 72 72 cm /Im0 Do Q"),
    obj(5, b"<< /Type /OCG /Name (Drawing) >>"),
    obj(6, b"<< /Type /OCG /Name (Construction) >>"),
    stream(7, b"/Type /XObject /Subtype /Form /BBox [0 0 200 200] /OC 6 0 R", b"0 180 m 200 180 l S"),
    stream(8, b"/Type /XObject /Subtype /Image /Width 4 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray "
              b"/OC 9 0 R", gray),
    obj(9, b"<< /Type /OCMD /OCGs [5 0 R 6 0 R] /P /AllOn >>"),
])
# The default view starts from every layer off and switches 5 on. The same two lines show, one in
# layer 5 and one in a membership dictionary of both layers (any one on shows it, the default);
# a frame in layer 6 and a line in a membership dictionary of layer 6 alone stay out.
write("pdf-layer-base-off.pdf", [
    obj(1, b"<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [5 0 R 6 0 R] "
           b"/D << /BaseState /OFF /ON [5 0 R] >> >> >>"),
    pages,
    obj(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Properties << /MC0 5 0 R "
           b"/MC1 6 0 R /MC2 7 0 R /MC3 8 0 R >> >> /Contents 4 0 R >>"),
    stream(4, b"", b"/OC /MC0 BDC 72 72 m 144 72 l S EMC\n"
                   b"/OC /MC1 BDC 0 0 200 200 re S EMC\n"
                   b"/OC /MC2 BDC 72 144 m 144 144 l S EMC\n"
                   b"/OC /MC3 BDC 10 10 m 20 10 l S EMC"),
    obj(5, b"<< /Type /OCG /Name (Drawing) >>"),
    obj(6, b"<< /Type /OCG /Name (Construction) >>"),
    obj(7, b"<< /Type /OCMD /OCGs [5 0 R 6 0 R] >>"),
    obj(8, b"<< /Type /OCMD /OCGs 6 0 R >>"),
])
# A compatibility section at the start of a line, as a page-layout program writes a gradient band:
# the red shading fills the clip 72-144 x 72-108 pt; then a line (72, 144)-(144, 144) and an
# operator no reader knows, each inside BX ... EX.
write("pdf-compatibility-section.pdf", [
    catalog, pages,
    obj(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Shading << /Sh0 5 0 R >> >> "
           b"/Contents 4 0 R >>"),
    stream(4, b"", b"q 72 72 72 36 re W n\nBX /Sh0 sh EX Q\nBX 72 144 m 144 144 l S EX\nBX 1 2 zz EX"),
    obj(5, b"<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [72 0 144 0] "
           b"/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> /Extend [true true] >>"),
])
# A page without resources under a page tree node that holds them (the root holds none). Its form
# Fm0 has no /Resources: it draws (72, 72)-(144, 72) and paints Fm1, found in the page's. Fm1 has
# resources without an XObject and paints Fm2, again the page's, which draws (72, 144)-(144, 144).
# The page then paints /Missing, which no resources hold.
write("pdf-form-resources.pdf", [
    catalog,
    obj(2, b"<< /Type /Pages /Count 1 /Kids [3 0 R] >>"),
    obj(3, b"<< /Type /Pages /Parent 2 0 R /Count 1 /Kids [4 0 R] "
           b"/Resources << /XObject << /Fm0 6 0 R /Fm1 7 0 R /Fm2 8 0 R >> >> >>"),
    obj(4, b"<< /Type /Page /Parent 3 0 R /MediaBox [0 0 200 200] /Contents 5 0 R >>"),
    stream(5, b"", b"/Fm0 Do\n/Missing Do"),
    stream(6, b"/Type /XObject /Subtype /Form /BBox [0 0 200 200]", b"72 72 m 144 72 l S\n/Fm1 Do"),
    stream(7, b"/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << /ProcSet [/PDF] >>", b"/Fm2 Do"),
    stream(8, b"/Type /XObject /Subtype /Form /BBox [0 0 200 200]", b"72 144 m 144 144 l S"),
])
# A line, then "a" in a Type 3 font whose one glyph is a filled square: 24 pt at (72, 100).
write("pdf-type3-text.pdf", [
    catalog, pages,
    obj(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] "
           b"/Resources << /Font << /T3 5 0 R >> >> /Contents 4 0 R >>"),
    stream(4, b"", b"72 72 m 144 72 l S\nBT\n/T3 24 Tf\n72 100 Td\n(a) Tj\nET"),
    obj(5, b"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
           b"/CharProcs << /a 6 0 R >> /Encoding << /Type /Encoding /Differences [97 /a] >> "
           b"/FirstChar 97 /LastChar 97 /Widths [1000] /Resources << >> >>"),
    stream(6, b"", b"1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f"),
])

# --- Text glued to its operands, a clip that shapes reach past, a form's own resources ---
# pdfTeX and Acrobat write an operator right after the array, string or name it takes: "]TJ",
# "(x)Tj", "/F1 24 Tf[". The dash array "[2 1]0 d" before the line is glued the same way.
glued = (b"[2 1]0 d 72 72 m 144 72 l S[]0 d\nBT\n/F1 24 Tf 72 100 Td[(H)20(i)]TJ\n"
         b"0 -30 Td(!)Tj<48>Tj\nET")
write("pdf-text-glued.pdf", [
    catalog, pages,
    obj(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] "
           b"/Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>"),
    stream(4, b"", glued),
    obj(5, b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"),
])
write("pdf-text-only-glued.pdf", [
    catalog, pages,
    obj(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] "
           b"/Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>"),
    stream(4, b"", b"BT\n/F1 24 Tf 72 100 Td[(H)20(i)]TJ\nET"),
    obj(5, b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"),
])
# A CAD plot's viewport: the clip 72-144 x 72-108 pt shows a frame 0-200 pt, a line across the
# page and a form's line that runs past it, and a square inside it; after Q a line the clip no
# longer holds: 3 of the 5 shapes reach past the clip.
write("pdf-clip-past.pdf", [
    catalog, pages,
    obj(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /Fm0 5 0 R >> >> "
           b"/Contents 4 0 R >>"),
    stream(4, b"", b"q 72 72 72 36 re W n\n0 0 200 200 re S\n0 90 m 200 90 l S\n90 80 10 10 re S\n/Fm0 Do\nQ\n"
                   b"72 150 m 144 150 l S"),
    stream(5, b"/Type /XObject /Subtype /Form /BBox [0 0 200 200]", b"100 0 m 100 200 l S"),
])
# The page's Fm1 draws a line at 72 pt; Fm0's own resources name another Fm1, a line at 144 pt,
# which is the one Fm0 paints.
write("pdf-form-own-resources.pdf", [
    catalog, pages,
    obj(3, b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] "
           b"/Resources << /XObject << /Fm0 5 0 R /Fm1 6 0 R >> >> /Contents 4 0 R >>"),
    stream(4, b"", b"/Fm0 Do"),
    stream(5, b"/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources << /XObject << /Fm1 7 0 R >> >>",
           b"/Fm1 Do"),
    stream(6, b"/Type /XObject /Subtype /Form /BBox [0 0 200 200]", b"72 72 m 144 72 l S"),
    stream(7, b"/Type /XObject /Subtype /Form /BBox [0 0 200 200]", b"72 144 m 144 144 l S"),
])
