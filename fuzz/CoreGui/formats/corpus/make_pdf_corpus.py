#!/usr/bin/env python3
# Writes the hand-made seed files of fuzz_pdf_objects into pdf_objects/ (run from this folder).
import zlib, os
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'pdf_objects')
os.makedirs(out, exist_ok=True)

def obj(n, body):
    return b'%d 0 obj\n' % n + body + b'\nendobj\n'

def stream(n, d, data):
    return obj(n, b'<< ' + d + b' /Length %d >>\nstream\n' % len(data) + data + b'\nendstream')

def write(name, *parts):
    with open(os.path.join(out, name), 'wb') as f:
        f.write(b'%PDF-1.4\n' + b''.join(parts) + b'trailer\n<< /Root 1 0 R >>\n%%EOF\n')

write('kinds.pdf', obj(1, b'<< /Type /Catalog /A 1 /B -2.5 /C (str\\)ing) /D <4142> /E true /F false /G null /H [1 2 3 0 R] >>'),
      obj(3, b'<< /Type /Page >>'), obj(4, b''), b'endobj 5 0 obj\n42\nendobj\n')
ostm_header = b'6 0 7 11 '
ostm_body = b'<< /X 1 >> [1 2 3]'
write('objstm.pdf', obj(1, b'<< /Type /Catalog >>'),
      stream(2, b'/Type /ObjStm /N 2 /First %d' % len(ostm_header), ostm_header + ostm_body))
write('filters.pdf', obj(1, b'<< /Type /Catalog >>'),
      stream(2, b'/Filter /FlateDecode', zlib.compress(b'BT (Hi) Tj ET')),
      stream(3, b'/Filter /ASCIIHexDecode', b'414243 4>'),
      stream(4, b'/Filter /ASCII85Decode', b'87cURD]j7BEbo7~>'),
      stream(5, b'/Filter [/ASCII85Decode /FlateDecode]', b'z~>'),
      stream(6, b'/Filter /LZWDecode', bytes([0x80, 0x10, 0x48, 0x50, 0x40, 0x40])),
      stream(7, b'/Filter /RunLengthDecode', b'abc'),
      stream(8, b'/Filter /FlateDecode /Length 9 0 R', b'corrupt'))
img = b'/Type /XObject /Subtype /Image '
write('images.pdf', obj(1, b'<< /Type /Catalog >>'),
      stream(2, img + b'/Width 9 /Height 1 /BitsPerComponent 1', b'\xa0\x80'),
      stream(3, img + b'/Width 10 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray', bytes(24)),
      stream(4, img + b'/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB /DecodeParms << /Predictor 15 >>',
             bytes([1, 0, 0, 0, 9, 9, 9, 2, 1, 1, 1, 0, 0, 0])),
      stream(5, img + b'/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceCMYK', bytes(4)),
      stream(6, img + b'/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace [/Indexed /DeviceRGB 1 7 0 R]', b'\x00\x05'),
      stream(7, b'', b'\x00\x00\x00\xff\xff\xff'),
      stream(8, img + b'/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray /SMask 9 0 R', b'\x10\x20'),
      stream(9, img + b'/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceGray', b'\x00\xff'),
      stream(10, img + b'/Width 16 /Height 4 /BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 >>',
             bytes.fromhex('93544744744744744744741288c4458c60020020')),
      stream(11, img + b'/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace [/Separation /Black /DeviceCMYK 0]', b'\x00'),
      stream(12, b'', b'BI\n/W 1\n/H 1\n/BPC 8\n/CS /RGB\nID \x00\x00\x00 EI\nQ\n'))
write('nesting.pdf', obj(1, b'[' * 400 + b']' * 400), obj(2, b'<<' * 300 + b'>>' * 300))
def lzw_bomb(size):
    # A clear code, one literal, then each code the next to be defined (so entry k holds k - 256
    # bytes) until the table is full, then its last entry over and over: about 3.8 KB out for
    # every 12 bits in. Widths change one code early, as the decoder reads them.
    bits, width, table = [(256, 9), (97, 9)], 9, 258
    while table < 4096:
        bits.append((table, width))
        table += 1
        width = min((table + 1).bit_length(), 12)
    total = sum(w for _, w in bits)
    repeats = (size * 8 - total) // 12
    bits += [(4095, 12)] * repeats
    out, acc, n = bytearray(), 0, 0
    for code, w in bits:
        acc = (acc << w) | code
        n += w
        while n >= 8:
            n -= 8
            out.append((acc >> n) & 0xFF)
        acc &= (1 << n) - 1
    if n:
        out.append((acc << (8 - n)) & 0xFF)
    return bytes(out)

# 1 MB of LZW codes that ask for about 2.6 GB, packed by Flate into a stream of about 1 KB.
write('lzwbomb.pdf', obj(1, b'<< /Type /Catalog /Pages 2 0 R >>'),
      obj(2, b'<< /Type /Pages /Kids [3 0 R] /Count 1 >>'),
      obj(3, b'<< /Type /Page /Contents 4 0 R >>'),
      stream(4, b'/Filter [/FlateDecode /LZWDecode]', zlib.compress(lzw_bomb((1 << 20) - 64), 9)))
write('flatebomb.pdf', stream(1, b'/Filter /FlateDecode', zlib.compress(bytes(8 << 20), 9)))
full = open(os.path.join(out, 'kinds.pdf'), 'rb').read()
with open(os.path.join(out, 'truncated.pdf'), 'wb') as f:
    f.write(full[:len(full) // 2])
with open(os.path.join(out, 'truncated-stream.pdf'), 'wb') as f:
    f.write(b'%PDF-1.4\n1 0 obj\n<< /Length 100 >>\nstream\nabc')
