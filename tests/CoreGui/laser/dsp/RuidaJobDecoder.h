#pragma once

// A decoder of our own for the Ruida cut stream: moves, cuts, speeds, powers, dwells and layers
// as a controller runs them, so a test reads a job's geometry back from its bytes.

#include <QByteArray>

#include <cstdio>
#include <string>
#include <vector>

namespace RuidaJobDecoder {

// One stretch of the job as a controller runs it.
struct Step
{
    bool cut = false;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0; // mm
    double speed = 0;                      // mm/s
    double minPower = 0, maxPower = 0;     // percent, laser 1
    int layer = -1;
    double immediatePower = -1; // percent of the last C7 record, -1 before any
};

struct Decoded
{
    std::vector<Step> steps;
    std::vector<double> dwellsS;
    bool complete = false; // every byte was part of a known command
    std::string error;
};

// Big-endian groups of 7 bits.
inline qint64 groups(const QByteArray &b, int at, int count)
{
    qint64 v = 0;
    for (int i = 0; i < count; ++i)
        v = (v << 7) | (uint8_t(b.at(at + i)) & 0x7F);
    return v;
}

// A 5-group position in um, two's complement in 32 bits.
inline double absMm(const QByteArray &b, int at)
{
    return double(qint32(quint32(groups(b, at, 5) & 0xFFFFFFFF))) / 1000.0;
}

// A 2-group step in um, two's complement in 14 bits.
inline double relMm(const QByteArray &b, int at)
{
    qint64 v = groups(b, at, 2);
    if (v >= 8192)
        v -= 16384;
    return double(v) / 1000.0;
}

// Powers count 0 .. 16383 for 0 .. 100 %.
inline double powerPct(const QByteArray &b, int at)
{
    return double(groups(b, at, 2)) * 100.0 / 16383.0;
}

// The Ruida commands a cut job holds, by their first bytes; -1 for an unknown command.
inline int ruidaLength(const QByteArray &job, int at)
{
    const int b0 = uint8_t(job.at(at));
    const int b1 = at + 1 < job.size() ? uint8_t(job.at(at + 1)) : -1;
    switch (b0) {
    case 0x88: case 0xA8: return 11;
    case 0x89: case 0xA9: return 5;
    case 0x8A: case 0x8B: case 0xAA: case 0xAB: return 3;
    case 0x80: return 7;
    case 0xC0: case 0xC2: case 0xC3: case 0xC7: return 3;
    case 0xC6:
        switch (b1) {
        case 0x11: case 0x10: case 0x12: case 0x13: return 7;
        case 0x31: case 0x32: case 0x41: case 0x42: return 5;
        case 0x60: return 9;
        default: return 4;
        }
    case 0xC9: return b1 == 0x04 || b1 == 0x06 ? 8 : 7;
    case 0xCA:
        switch (b1) {
        case 0x06: return 8;
        case 0x41: case 0x30: return 4;
        default: return 3;
        }
    case 0xD7: case 0xEB: case 0xF0: return 1;
    case 0xD8: case 0xE6: case 0xEA: return 2;
    case 0xDA: return 14;
    case 0xE5: return 7;
    case 0xE7:
        switch (b1) {
        case 0x00: return 2;
        case 0x05: case 0x24: case 0x38: case 0x60: return 3;
        case 0x09: return 7;
        case 0x04: case 0x08: return 16;
        case 0x52: case 0x53: case 0x61: case 0x62: return 13;
        case 0x54: case 0x55: return 8;
        default: return 12;
        }
    case 0xF1: return b1 == 0x03 ? 12 : 3;
    case 0xF2:
        switch (b1) {
        case 0x00: case 0x01: case 0x07: return 3;
        case 0x05: return 16;
        default: return 12;
        }
    default: return -1;
    }
}

inline Decoded decodeRuida(const QByteArray &job)
{
    Decoded d;
    double x = 0, y = 0, speed = 0, minPower = 0, maxPower = 0, immediate = -1;
    int layer = -1;
    auto go = [&](bool cut, double nx, double ny) {
        d.steps.push_back({cut, x, y, nx, ny, speed, minPower, maxPower, layer, immediate});
        x = nx;
        y = ny;
    };
    int at = 0;
    while (at < job.size()) {
        const int n = ruidaLength(job, at);
        if (n < 0 || at + n > job.size()) {
            char text[64];
            std::snprintf(text, sizeof text, "unknown command %02x at %d", uint8_t(job.at(at)), at);
            d.error = text;
            return d;
        }
        const int b0 = uint8_t(job.at(at));
        const int b1 = n > 1 ? uint8_t(job.at(at + 1)) : -1;
        const bool cut = (b0 & 0xF0) == 0xA0;
        switch (b0) {
        case 0x88: case 0xA8: go(cut, absMm(job, at + 1), absMm(job, at + 6)); break;
        case 0x89: case 0xA9: go(cut, x + relMm(job, at + 1), y + relMm(job, at + 3)); break;
        case 0x8A: case 0xAA: go(cut, x + relMm(job, at + 1), y); break;
        case 0x8B: case 0xAB: go(cut, x, y + relMm(job, at + 1)); break;
        case 0xC9:
            if (b1 == 0x02)
                speed = absMm(job, at + 2); // um/s read as mm/s x 1000
            break;
        case 0xC6:
            if (b1 == 0x01)
                minPower = powerPct(job, at + 2);
            else if (b1 == 0x02)
                maxPower = powerPct(job, at + 2);
            else if (b1 == 0x11)
                d.dwellsS.push_back(double(groups(job, at + 2, 5)) / 1e6);
            break;
        case 0xC7: immediate = powerPct(job, at + 1); break;
        case 0xCA:
            if (b1 == 0x02)
                layer = uint8_t(job.at(at + 2));
            break;
        default: break;
        }
        at += n;
    }
    d.complete = true;
    return d;
}

} // namespace RuidaJobDecoder
