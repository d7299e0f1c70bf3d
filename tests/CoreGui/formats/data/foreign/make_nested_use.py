#!/usr/bin/python3
"""Writes the nested-use fixtures: each level uses the level below twice, the second copy moved.

svg-nested-use.svg: 4 levels, 16 squares of 2 x 2 at x 10 + 4i, y 10 + 4j (i, j 0..3).
svg-nested-use-limit.svg: 20 levels, 2^20 = 1,048,576 copies of one square, past the
importer's 1,000,000 shapes.
"""
import os
import sys

def nested(levels, square):
    lines = ['<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="100mm" viewBox="0 0 100 100">',
             '  <defs>',
             '    <rect id="u0" width="%g" height="%g" fill="#0000ff"/>' % (square, square)]
    for k in range(1, levels + 1):
        # Odd levels move right, even levels down, each by twice the step of the level before.
        step = 2 * square * (1 << ((k - 1) // 2))
        dx, dy = (step, 0) if k % 2 else (0, step)
        lines.append('    <g id="u%d"><use href="#u%d"/><use href="#u%d" x="%g" y="%g"/></g>' % (k, k - 1, k - 1, dx, dy))
    lines.append('  </defs>')
    lines.append('  <use href="#u%d" x="10" y="10"/>' % levels)
    lines.append('</svg>')
    return '\n'.join(lines) + '\n'

here = os.path.dirname(os.path.abspath(sys.argv[0]))
with open(os.path.join(here, 'svg-nested-use.svg'), 'w') as f:
    f.write(nested(4, 2))
with open(os.path.join(here, 'svg-nested-use-limit.svg'), 'w') as f:
    f.write(nested(20, 0.01))
