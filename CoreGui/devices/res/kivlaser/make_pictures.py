# Draws the plain line pictures of the Kivlaser wizards. Run in this folder: python3 make_pictures.py
# The lens cleaning pictures named .jpg are written here as <name>.png; convert each to JPEG with
# any image tool (for example a QImage loaded from the PNG and saved with the format "JPG") and
# delete the PNG.
import struct
import zlib


def png(path, w, h, pixel):
    rows = b''.join(b'\x00' + b''.join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))
    def chunk(kind, data):
        c = struct.pack('>I', len(data)) + kind + data
        return c + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))


def line_art(step):
    # A machine seen from the front: body, lid, the head on its rail; squares count the step.
    w, h = 372, 183
    ink, paper = (60, 60, 70), (246, 246, 248)
    def pixel(x, y):
        body = 60 <= x <= 312 and 60 <= y <= 160
        edge = body and (x in (60, 61, 311, 312) or y in (60, 61, 159, 160))
        lid = 70 <= x <= 302 and y in (40, 41) or (x in (70, 71, 301, 302) and 40 <= y <= 60)
        rail = 80 <= x <= 292 and y in (90, 91)
        head = 150 + step * 10 <= x <= 170 + step * 10 and 84 <= y <= 110
        marks = y in range(12, 22) and any(16 + 16 * i <= x <= 26 + 16 * i for i in range(step))
        return ink if edge or lid or rail or head or marks else paper
    return w, h, pixel


for step in range(1, 7):
    png('Calibration_Lineart_%02d.png' % step, *line_art(step))


def bulb(x, y):
    # A soft light spot on a dark ground.
    d = ((x - 200) ** 2 + (y - 150) ** 2) ** 0.5
    v = max(0, 255 - int(d * 1.4))
    return (20 + v // 3, 24 + v // 3, 40 + v // 2)


png('umbrix_bulb_blur.png', 400, 300, bulb)


def lens_art(step, generation):
    # A lens seen from the side (an outline of two arcs) above a housing; squares count the step.
    w, h = 320, 200
    ink, paper = (50, 60, 80), (250, 250, 246)
    def pixel(x, y):
        cx, cy = 160, 80
        dx, dy = (x - cx) / 70.0, (y - cy) / 22.0
        r = dx * dx + dy * dy
        lens = 0.85 <= r <= 1.0
        housing = 110 <= x <= 210 and y in (120, 121, 180, 181) or (x in (110, 111, 209, 210) and 120 <= y <= 181)
        marks = 188 <= y <= 194 and any(10 + 12 * i <= x <= 18 + 12 * i for i in range(step))
        tag = generation == 2 and 290 <= x <= 306 and 10 <= y <= 26
        return ink if lens or housing or marks or tag else paper
    return w, h, pixel


png('000_Title.png', *lens_art(0, 1))
for step in range(2, 12):
    png('%03d_Step_%02d.png' % (step, step), *lens_art(step, 1))
for step in (1, 2, 3, 5):
    png('k2_cleanG2_%d.png' % step, *lens_art(step, 2))
