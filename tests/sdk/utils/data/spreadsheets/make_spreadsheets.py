#!/usr/bin/python3
"""Writes the spreadsheet fixtures of the reader tests into this folder.

Run from anywhere: /usr/bin/python3 make_spreadsheets.py (Debian's Python). Needs python3-openpyxl (.xlsx) and
python3-xlwt (.xls). The cells each workbook holds are listed in <name>.expected beside it,
one "sheet<TAB>cell<TAB>text" line per cell, written from the same table as the workbook.
The hostile .xlsx files are minimal zipped workbooks built here by hand.
"""
import os
import random
import struct
import zipfile

import openpyxl
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))

# Three sheets; the first has A1 and C1 filled and B1 empty, for the positional rule.
SHEETS = [
    ("First", [("A1", "alpha"), ("C1", 2.5), ("A2", 42), ("B3", "gr\u00fc\u00dfe \u20ac"), ("C3", 0.1)]),
    ("Zweite \u00fc", [("A1", "only")]),
    ("Third", [("B2", 1e20), ("B4", -7)]),
]


def cell_index(ref):
    letters = "".join(ch for ch in ref if ch.isalpha())
    row = int(ref[len(letters):])
    col = 0
    for ch in letters:
        col = col * 26 + (ord(ch) - 64)
    return row - 1, col - 1


def write_expected(name, render):
    with open(os.path.join(HERE, name + ".expected"), "w", encoding="utf-8") as out:
        for title, cells in SHEETS:
            for ref, value in cells:
                out.write("%s\t%s\t%s\n" % (title, ref, render(value)))


def number_text(value):
    # The reader's text for a number: printf's %.15g.
    return "%.15g" % value if not isinstance(value, str) else value


def write_xlsx():
    book = openpyxl.Workbook()
    book.remove(book.active)
    for title, cells in SHEETS:
        sheet = book.create_sheet(title)
        for ref, value in cells:
            sheet[ref] = value
    book.save(os.path.join(HERE, "book.xlsx"))
    book.save(os.path.join(HERE, "UPPER.XLSX"))
    write_expected("book.xlsx", number_text)


def write_xls():
    book = xlwt.Workbook(encoding="utf-8")
    for title, cells in SHEETS:
        sheet = book.add_sheet(title)
        for ref, value in cells:
            row, col = cell_index(ref)
            sheet.write(row, col, value)
    book.save(os.path.join(HERE, "book.xls"))
    write_expected("book.xls", number_text)


MINIMAL_PARTS = {
    "[Content_Types].xml": '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
    "_rels/.rels": '<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" '
    'Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml": '<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
    'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>'
    '<sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>',
    "xl/_rels/workbook.xml.rels": '<?xml version="1.0"?><Relationships '
    'xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" '
    'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" '
    'Target="worksheets/sheet1.xml"/></Relationships>',
}

SHEET_HEAD = '<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'


def write_minimal(name, sheet_xml, extra=None):
    with zipfile.ZipFile(os.path.join(HERE, name), "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for part, text in MINIMAL_PARTS.items():
            if extra and part in extra:
                continue
            z.writestr(part, text)
        z.writestr("xl/worksheets/sheet1.xml", sheet_xml)
        for part, data in (extra or {}).items():
            z.writestr(part, data)


def write_hostile():
    # A well-formed minimal workbook: inline text, a boolean, a number and no shared strings.
    write_minimal("minimal.xlsx", SHEET_HEAD + '<sheetData><row r="2"><c r="B2" t="inlineStr"><is><t>in</t>'
                  '<r><t>line</t></r></is></c><c r="C2" t="b"><v>1</v></c><c r="D2"><v>3.0</v></c></row>'
                  '</sheetData></worksheet>')
    # Shared strings, one of them in rich-text runs with a phonetic run that is no part of it.
    rels = MINIMAL_PARTS["xl/_rels/workbook.xml.rels"].replace(
        "</Relationships>", '<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
        'relationships/sharedStrings" Target="/xl/sharedStrings.xml"/></Relationships>')
    shared = ('<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="2">'
              '<si><t>first</t></si><si><r><t>ri</t></r><r><t xml:space="preserve">ch </t></r><rPh><t>X</t></rPh>'
              '</si></sst>')
    write_minimal("shared.xlsx", SHEET_HEAD + '<sheetData><row r="1"><c r="A1" t="s"><v>1</v></c>'
                  '<c r="B1" t="s"><v>0</v></c><c r="C1" t="s"><v>7</v></c></row></sheetData></worksheet>',
                  {"xl/_rels/workbook.xml.rels": rels, "xl/sharedStrings.xml": shared})
    # 65 MiB of spaces: past the 64 MiB entry bound (and the ratio bound).
    write_minimal("big-entry.xlsx", SHEET_HEAD + " " * (65 << 20) + "</worksheet>")
    # 2 MiB that pack to a few KiB: under 64 MiB but past 100 times the packed size.
    write_minimal("ratio.xlsx", SHEET_HEAD + " " * (2 << 20) + "</worksheet>")
    # Elements nested 300 deep.
    write_minimal("deep.xlsx", SHEET_HEAD + "<x>" * 300 + "</x>" * 300 + "</worksheet>")
    # Row and column one past the largest sheet.
    write_minimal("rows.xlsx", SHEET_HEAD + '<sheetData><row r="1048577"><c r="A1048577"><v>1</v></c></row>'
                  '</sheetData></worksheet>')
    write_minimal("cols.xlsx", SHEET_HEAD + '<sheetData><row r="1"><c r="XFE1"><v>1</v></c></row>'
                  '</sheetData></worksheet>')
    # Nested entities that would expand to 10^9 characters.
    laughs = '<?xml version="1.0"?><!DOCTYPE worksheet [<!ENTITY a0 "ha">'
    for i in range(1, 10):
        laughs += '<!ENTITY a%d "%s">' % (i, ("&a%d;" % (i - 1)) * 10)
    laughs += ']><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>' \
              '<row r="1"><c r="A1" t="inlineStr"><is><t>&a9;</t></is></c></row></sheetData></worksheet>'
    write_minimal("laughs.xlsx", laughs)
    with open(os.path.join(HERE, "notes.csv"), "w") as out:
        out.write("a,b\n1,2\n")


def write_encrypted():
    """An encrypted workbook's container: a compound file holding the streams EncryptionInfo and
    EncryptedPackage (random bytes; nothing decrypts them), as an office suite writes it for a
    password-protected .xlsx."""
    sector = 512
    noise = random.Random(88)
    streams = [("EncryptionInfo", noise.randbytes(4096)), ("EncryptedPackage", noise.randbytes(8192))]
    # Sector 0: FAT, sector 1: directory, then the streams (each at least 4096 bytes, so no
    # mini stream is needed).
    fat = [0xFFFFFFFD, 0xFFFFFFFE]
    starts = []
    next_sector = 2
    for _, data in streams:
        count = len(data) // sector
        starts.append(next_sector)
        for i in range(count):
            fat.append(next_sector + i + 1 if i + 1 < count else 0xFFFFFFFE)
        next_sector += count
    fat += [0xFFFFFFFF] * (128 - len(fat))

    def entry(name, kind, start, size, child=0xFFFFFFFF, right=0xFFFFFFFF):
        encoded = (name + "\0").encode("utf-16-le")
        return (encoded.ljust(64, b"\0") + struct.pack("<HBB", len(encoded), kind, 1)
                + struct.pack("<III", 0xFFFFFFFF, right, child) + b"\0" * 16 + struct.pack("<I", 0) + b"\0" * 16
                + struct.pack("<IQ", start, size))

    directory = entry("Root Entry", 5, 0xFFFFFFFE, 0, child=1)
    directory += entry(streams[0][0], 2, starts[0], len(streams[0][1]), right=2)
    directory += entry(streams[1][0], 2, starts[1], len(streams[1][1]))
    directory += b"\0" * (sector - len(directory))
    header = (bytes.fromhex("D0CF11E0A1B11AE1") + b"\0" * 16 + struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6)
              + b"\0" * 6 + struct.pack("<IIIIIIIII", 0, 1, 1, 0, 4096, 0xFFFFFFFE, 0, 0xFFFFFFFE, 0))
    header += struct.pack("<I", 0) + struct.pack("<I", 0xFFFFFFFF) * 108
    with open(os.path.join(HERE, "encrypted.xlsx"), "wb") as out:
        out.write(header + struct.pack("<128I", *fat) + directory + b"".join(data for _, data in streams))


if __name__ == "__main__":
    write_xlsx()
    write_xls()
    write_hostile()
    write_encrypted()
