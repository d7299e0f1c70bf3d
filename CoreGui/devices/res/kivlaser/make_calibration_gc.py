# Writes kivlaser2-calibration.gc: 420 CR LF lines. Run in this folder: python3 make_calibration_gc.py
SEG = {  # seven segments a b c d e f g
    '0': 'abcdef', '1': 'bc', '2': 'abged', '3': 'abgcd', '4': 'fgbc',
    '5': 'afgcd', '6': 'afedcg', '7': 'abc', '8': 'abcdefg', '9': 'abcdfg'}
W = 1.6
def segs(x0, y0, h):
    m = y0 + h / 2
    t = y0 + h
    return {'a': ((x0, t), (x0 + W, t)), 'b': ((x0 + W, t), (x0 + W, m)), 'c': ((x0 + W, m), (x0 + W, y0)),
            'd': ((x0 + W, y0), (x0, y0)), 'e': ((x0, y0), (x0, m)), 'f': ((x0, m), (x0, t)),
            'g': ((x0, m), (x0 + W, m))}
def n(v):
    s = ('%.2f' % v).rstrip('0').rstrip('.')
    return s
body = []
body += ['G00 G17 G40 G21 G54', 'G90', 'G4 P1', 'M3']
body += ['; ramp: Z climbs from 0 to 16 along 64 mm', 'G0 X218 Y136 Z0', 'G1 X282 Z16 F1000 S.80']
for k in range(17):
    x = 218 + 4 * k
    up = k % 2 == 0
    y0, y1 = (140, 157 if k == 10 else 155) if up else (155, 140)
    body += ['; line %d at Z%d' % (k, k), 'G0 X%d Y%d Z%d' % (x, y0, k), 'G1 Y%d F1000 S.80' % y1]
for k in range(17):
    x = 218 + 4 * k
    text = str(k)
    if k % 2:
        y0, h = 159.3, 3.6
    else:
        y0, h = 166.4, 3.5
    left = x - (W / 2 if len(text) == 1 else W + 0.3)
    body.append('; number %d at Z%d' % (k, k))
    for i, ch in enumerate(text):
        s = segs(left + i * (W + 0.6), y0, h)
        for name in SEG[ch]:
            (ax, ay), (bx, by) = s[name]
            mx, my = (ax + bx) / 2, (ay + by) / 2
            body += ['G0 X%s Y%s Z%d' % (n(ax), n(ay), k), 'G1 X%s Y%s F1000 S.80' % (n(mx), n(my)),
                     'G1 X%s Y%s' % (n(bx), n(by))]
end = ['G1 S0', 'M5', 'M2', 'G21', 'G0 Z50', 'G0 X0 Y300',
       'M911', 'G4 P0.5', 'M912', 'G4 P0.1', 'M911', 'G4 P0.1', 'M912', 'G4 P0.05', 'M911', 'G4 P0.1', 'M912', 'M2']
header = ['; Kivlaser focus calibration card',
          '; Seventeen vertical lines 4 mm apart, line k burned with the head at height k mm,',
          '; each numbered with its height; one ramp line along which the height climbs from 0 to 16.',
          '; The thinnest vertical line and the thinnest part of the ramp give the focus offset.',
          '; Millimetres, absolute coordinates, power as a fraction of full power.']
total = 420
pad = total - len(header) - len(body) - len(end) - 1
assert pad >= 0, pad
table = ['; line %2d: x %d mm, burned %2d mm above the base height' % (k, 218 + 4 * k, k) for k in range(17)]
notes = ['; Odd numbers stand in the lower row, even numbers in the upper one.',
         '; Line 10 is 2 mm longer than the others, to find the middle quickly.',
         '; The numbers are burned at the height of their own line.',
         '; Read the number of the thinnest, sharpest vertical line,',
         '; then the number beside the thinnest part of the ramp.',
         '; Their mean is the focus offset in millimetres.']
fill = pad - len(table) - len(notes)
assert fill >= 1
lines = header + [';'] + table + [';'] + notes + [';'] * (fill - 1) + body + end
assert len(lines) == total, len(lines)
open('kivlaser2-calibration.gc', 'wb').write(''.join(l + '\r\n' for l in lines).encode('ascii'))
print(len(body), pad)
