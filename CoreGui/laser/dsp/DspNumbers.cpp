/*
 * Converts between plain numbers and the 7-bit byte groups of the controller formats, and turns
 * physical values into controller words. The append functions add to the end of the caller's
 * buffer, while the decoders and checked conversions return false and leave their output untouched
 * when the input does not fit.
 */
#include "DspNumbers.h"

#include <cmath>
#include <cstdio>

// 100000 is written as 00 00 06 0D 20 in hex, since 6 x 16384 + 13 x 128 + 32 = 100000.
void dspAppendNumber35(QByteArray& out, qint32 value)
{
    // The narrower mask drops the copies of the sign bit, so -1 starts with 0F here and with 7F in
    // the signed form.
    out.append(char((value >> 28) & 0x0F));
    out.append(char((value >> 21) & 0x7F));
    out.append(char((value >> 14) & 0x7F));
    out.append(char((value >> 7) & 0x7F));
    out.append(char(value & 0x7F));
}

void dspAppendNumber35Signed(QByteArray& out, qint32 value)
{
    // An arithmetic shift of the 32-bit value already sign-extends bits 32-34.
    out.append(char((value >> 28) & 0x7F));
    out.append(char((value >> 21) & 0x7F));
    out.append(char((value >> 14) & 0x7F));
    out.append(char((value >> 7) & 0x7F));
    out.append(char(value & 0x7F));
}

// Holds -8192 to 8191; higher bits are lost. The limit in dspCutForm keeps relative offsets inside
// that range.
void dspAppendNumber14(QByteArray& out, int value)
{
    out.append(char((value >> 7) & 0x7F));
    out.append(char(value & 0x7F));
}

void dspAppendAddress(QByteArray& out, quint16 address)
{
    out.append(char(address >> 8));
    out.append(char(address & 0xFF));
}

bool dspDecodeNumber35(const QByteArray& bytes, int offset, qint32& value)
{
    // Taking 5 from the size, rather than adding it to the offset, cannot overflow for a huge
    // offset.
    if (offset < 0 || offset > bytes.size() - 5)
        return false;
    quint64 v = 0;
    for (int i = 0; i < 5; ++i)
        v = (v << 7) | (uint8_t(bytes.at(offset + i)) & 0x7F);
    // Dropping bits 32-34 makes both five-byte forms of -1 decode to -1.
    value = qint32(quint32(v & 0xFFFFFFFFu));
    return true;
}

bool dspDecodeNumber14(const QByteArray& bytes, int offset, int& value)
{
    if (offset < 0 || offset > bytes.size() - 2)
        return false;
    // The sign is not restored: 7F 7F, written for -1, reads back as 16383.
    value = ((uint8_t(bytes.at(offset)) & 0x7F) << 7) | (uint8_t(bytes.at(offset + 1)) & 0x7F);
    return true;
}

int dspPowerValue(double percent)
{
    const int v = int(std::lround(percent * 163.83)) & 0xFFFF;
    // 0 percent therefore gives 16, and 10 percent gives 1638.
    return v < 16 ? 16 : v;
}

void dspAppendPower(QByteArray& out, int value)
{
    out.append(char((value >> 7) & 0x7F));
    out.append(char(value & 0x7F));
}

bool dspMicrometres(float mm, qint32& um)
{
    if (!std::isfinite(mm))
        return false;
    const double value = std::round(double(mm) * 1000.0);
    // Checked after rounding and before the cast, which would be undefined for a value outside the
    // range.
    if (value > 2147483647.0 || value < -2147483648.0)
        return false;
    um = qint32(value);
    return true;
}

// 65004 ms gives 1:05.004 and 3725004 ms gives 1:02:05.004; the leading field is not padded.
QByteArray dspRunTimeText(qint64 ms)
{
    const qint64 hours = ms / 3600000;
    const qint64 minutes = (ms / 60000) % 60;
    const qint64 seconds = (ms / 1000) % 60;
    char text[64];
    if (hours == 0)
        std::snprintf(text, sizeof text, "%lld:%02lld.%03lld", minutes, seconds, ms % 1000);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%03lld", hours, minutes, seconds,
                      ms % 1000);
    return QByteArray(text);
}

namespace {

// value x scale rounded to nearest as the exact product would be; NaN when it is not a number.
double roundedProduct(double value, double scale)
{
    if (!std::isfinite(value) || !std::isfinite(scale))
        return std::nan("");
    const double product = value * scale;
    if (!std::isfinite(product))
        return std::nan("");
    // What the multiplication rounded away decides a product that landed on a half.
    const double error = std::fma(value, scale, -product);
    if (std::fabs(product - std::trunc(product)) == 0.5 && error != 0.0)
        return error < 0.0 ? std::floor(product) : std::ceil(product);
    // A true half, with no rounding error, goes away from zero: 2.5 x 1 gives 3.
    return std::round(product);
}

} // namespace

bool dspScaledWord(double value, double scale, qint32& word)
{
    const double r = roundedProduct(value, scale);
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    if (!(r <= 2147483647.0 && r >= -2147483648.0))
        return false;
    word = qint32(r);
    return true;
}

bool dspScaledUnsignedWord(double value, double scale, qint32& word)
{
    const double r = roundedProduct(value, scale);
    if (!(r <= 4294967295.0 && r >= 0.0))
        return false;
    // The word carries the unsigned bit pattern, so 4294967295 is stored as -1.
    word = qint32(quint32(r));
    return true;
}
