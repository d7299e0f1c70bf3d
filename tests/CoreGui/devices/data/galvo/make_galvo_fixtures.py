#!/usr/bin/env python3
"""Writes the galvo configuration and lens correction fixtures, made by hand from the formats.

Run from the repository root: python3 tests/CoreGui/devices/data/galvo/make_galvo_fixtures.py
Writes the test data beside this script and the fuzzers' starting corpora:
  EZCad/plug/markcfg7, EZCad/PARAM/MarkParam.lib   an EZCad configuration and its pen library
  Tolvex/config/MvkCAD.cfg                         a Tolvex configuration
  lens/format1.cor   68128 bytes: UTF-16LE "LMC1COR_1.0", six factors, both table switches on,
                     field 110 mm, 4225 pairs of doubles from offset 528
  lens/format2.cor   33836 bytes: ASCII "JCZ_COR_2_1", scale 65536 / 175 units per mm at 28,
                     4225 pairs of int32 from offset 36
The markcfg's CORFILE is the placeholder "@COR@": a test puts the path of its own copy there.
Each table's last grid point holds a magnitude beyond 15 bits, which must read as 0x7FFF.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.abspath(os.path.join(HERE, "..", "..", "..", "..", ".."))
CONFIG_CORPUS = os.path.join(ROOT, "fuzz", "CoreGui", "devices", "corpus", "galvo_config")
COR_CORPUS = os.path.join(ROOT, "fuzz", "CoreGui", "laser", "galvo", "corpus", "cor_file")
GRID = 65 * 65

MARKCFG = """; hand-made EZCad device configuration
[LMC_CFG]
LASERTYPE=3
m_nIPGSerialNo=7
FIELDSIZE=110
FIELDANGLE=0.5
GALVOX=0
GALVODISTOR0=1.01
GALVODISTOR1=0.99
GALVOHORVER0=1
GALVOHORVER1=1
GALVOTRAPEDISTOR0=1.002
GALVOTRAPEDISTOR1=0.998
GALVOASPECT0=99.5
GALVOASPECT1=100
GALVONEGATE0=1
GALVONEGATE1=0
ENPWMOUT=1
MAXPWMFREQ=20000
MINPWMFREQ=1000
ENPWMTICK=0
PWMTICKPERIOD=5000
PWMTICKPULSEWIDTH=2
m_bEnableIPGSetPulseWidth=1
m_nIPGOpenMoDelayTimeMs=8
STARTMARKPORT=3
m_nMarkStartPortLowValid=1
m_nLaserReadyOutport=-1
DOORINPORT=-1
m_nDoorInportLowValid=1
MARKFINISHOUTPORT=4
REDLIGHTSPEED=3000
REDALWAYSSHOW=0
REDLIGHTOFFSETX=0.25
REDLIGHTSCALE=1.02
ENABLECORFILE=1
CORFILE=@COR@
UNKNOWNKEY=7

[LMC_CFG_EXTRA]
REDLIGHTOFFSETY=-0.5
"""

MARKPARAM = """[Default]
STARTTC=150
LASEROFFTC=180
ENDTC=250
POLYTC=90
JUMPSPEED=3500
m_nMinJumpDelayTCUs=120
m_nMaxJumpDelayTCUs=260
m_dJumpLengthLimit=12.5
[Pen1]
JUMPSPEED=2000
"""

MVKCAD = """; hand-made Tolvex device configuration
[default]
LASERTYPE=3
FIBERTYPE=0
LEN_WORKSIZE=150
LEN_ROTATEANGLE=0
LEN_XYFLIP=1
LEN_XINVERT=1
LEN_YINVERT=0
LEN_SCALEX=100
LEN_SCALEY=98
LEN_BUCKETX=1.01
LEN_BUCKETY=0.99
LEN_PRRLX=1
LEN_PRRLY=1
LEN_TRAPEX=1.002
LEN_TRAPEY=0.998
OPC_ENPWMOUT=1
MAXPWMFREQ=60000
MINPWMFREQ=20000
OPC_MoDelay=8
DOORINPORT=5
DoorInportLowValid=1
OPENDEPLAY_000=120
SHUTDEPLAY_000=110
ENDDEPLAY_000=130
CORNERDEPLAY_000=90
ADV_JUMPSPEED_000=5000
ADV_JUMPMINDELAY_000=150
ADV_JUMPMAXDELAY_000=300
ADV_JUMPMAXDISTANCE_000=12
"""


def format1():
    b = bytearray(68128)
    magic = "LMC1COR_1.0".encode("utf-16-le")
    b[0:len(magic)] = magic
    struct.pack_into("<6d", b, 40, 1.01, 0.99, 1.0, 1.0, 1.002, 0.998)
    struct.pack_into("<ii", b, 360, 1, 1)
    struct.pack_into("<dd", b, 368, 595.78, 110.0)
    for k in range(GRID):
        g1 = (k % 65 - 32) * 10.7
        g2 = -(k // 65 - 32) * 20.3
        if k == GRID - 1:
            g1, g2 = 40000.0, -50000.5
        struct.pack_into("<dd", b, 528 + 16 * k, g1, g2)
    return bytes(b)


def format2():
    b = bytearray(33836)
    b[0:11] = b"JCZ_COR_2_1"
    struct.pack_into("<d", b, 28, 65536.0 / 175.0)
    for k in range(GRID):
        g1 = (k % 65 - 32) * 100
        g2 = -(k // 65 - 32) * 100
        if k == GRID - 1:
            g1, g2 = 32768, -40000
        struct.pack_into("<ii", b, 36 + 8 * k, g1, g2)
    return bytes(b)


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode("ascii"))


def main():
    files = {
        "EZCad/plug/markcfg7": MARKCFG,
        "EZCad/PARAM/MarkParam.lib": MARKPARAM,
        "Tolvex/config/MvkCAD.cfg": MVKCAD,
        "lens/format1.cor": format1(),
        "lens/format2.cor": format2(),
    }
    for name, data in files.items():
        write(os.path.join(HERE, name), data)
    for name in ("EZCad/plug/markcfg7", "EZCad/PARAM/MarkParam.lib", "Tolvex/config/MvkCAD.cfg"):
        write(os.path.join(CONFIG_CORPUS, os.path.basename(name)), files[name])
    for name in ("lens/format1.cor", "lens/format2.cor"):
        write(os.path.join(COR_CORPUS, os.path.basename(name)), files[name])


if __name__ == "__main__":
    main()
