#!/usr/bin/python3
# Writes the two hand-made PDF fixtures of this folder with a correct cross-reference table:
#   pdf-token-per-line.pdf  every object header, dictionary token and content operator on a line
#                           of its own; the page strokes a 72 x 72 pt square corner path
#   pdf-empty-form.pdf      a page that strokes one line and paints a form XObject whose content
#                           paints nothing (it only saves and restores the graphics state)
# Run it in this folder; `qpdf --check` must find no error in either file.
import sys


def write(name, objects):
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
    out += b"trailer\n<<\n/Size\n%d\n/Root\n1\n0\nR\n>>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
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
