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
# Run it in this folder; `qpdf --check` must find no error in any of the files.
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
