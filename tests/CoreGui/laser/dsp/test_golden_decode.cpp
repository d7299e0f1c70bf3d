// The golden job files read back by a decoder of our own, so a golden file that encodes a wrong
// value fails even though the writer reproduces it byte for byte.

#include "DspTestPlans.h"
#include "RuidaJobDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace RuidaJobDecoder;

namespace {

// The Trocen and TopWisdom cut streams share their move and cut records; speeds, powers and
// layers have codes of each format's own. Commands start at a byte with bit 7 set, operands
// never have it.
struct StreamCodes
{
    int speed[2];    // record, then a 5-group um/s
    int minPower[2]; // record, then a 2-group power
    int maxPower[2];
    bool signedNumbers;
};

Decoded decodeStream(const QByteArray &job, const StreamCodes &codes)
{
    Decoded d;
    double x = 0, y = 0, speed = 0, minPower = 0, maxPower = 0;
    auto number = [&](int at) {
        qint64 v = groups(job, at, 5);
        if (codes.signedNumbers && (v & (qint64(1) << 34)))
            v -= qint64(1) << 35;
        else
            v = qint32(quint32(v & 0xFFFFFFFF));
        return double(v) / 1000.0;
    };
    auto go = [&](bool cut, double nx, double ny) {
        d.steps.push_back({cut, x, y, nx, ny, speed, minPower, maxPower, -1});
        x = nx;
        y = ny;
    };
    int at = 0;
    while (at < job.size()) {
        int end = at + 1;
        while (end < job.size() && !(uint8_t(job.at(end)) & 0x80))
            ++end;
        const int n = end - at;
        const int b0 = uint8_t(job.at(at));
        const int b1 = n > 1 ? uint8_t(job.at(at + 1)) : -1;
        auto is = [&](const int code[2], int length) {
            return b0 == code[0] && b1 == code[1] && n == length;
        };
        if (b0 == 0x80 && n == 11)
            go(false, number(at + 1), number(at + 6));
        else if (b0 == 0xA0 && n == 11)
            go(true, number(at + 1), number(at + 6));
        else if (b0 == 0xA1 && n == 5)
            go(true, x + relMm(job, at + 1), y + relMm(job, at + 3));
        else if (b0 == 0xA2 && n == 3)
            go(true, x + relMm(job, at + 1), y);
        else if (b0 == 0xA3 && n == 3)
            go(true, x, y + relMm(job, at + 1));
        else if (is(codes.speed, 7))
            speed = number(at + 2);
        else if (is(codes.minPower, 4))
            minPower = powerPct(job, at + 2);
        else if (is(codes.maxPower, 4))
            maxPower = powerPct(job, at + 2);
        at = end;
    }
    d.complete = true;
    return d;
}

// What the two-layer design asks: a 20 mm square cut at 20 mm/s with 10-60 %, and five scan
// lines 2.5 mm apart over x 30..40 at 200 mm/s with 5-30 %.
struct Expected
{
    double x0, y0, x1, y1, speed, minPower, maxPower;
};

const Expected kDesign[] = {
    {30, 30, 40, 30, 200, 5, 30},   {40, 32.5, 30, 32.5, 200, 5, 30},
    {30, 35, 40, 35, 200, 5, 30},   {40, 37.5, 30, 37.5, 200, 5, 30},
    {30, 40, 40, 40, 200, 5, 30},   {10, 10, 30, 10, 20, 10, 60},
    {30, 10, 30, 30, 20, 10, 60},   {30, 30, 10, 30, 20, 10, 60},
    {10, 30, 10, 10, 20, 10, 60},
};

void expectDesign(const Decoded &d)
{
    ASSERT_TRUE(d.complete) << d.error;
    std::vector<Step> cuts;
    for (const Step &s : d.steps)
        if (s.cut && (s.x0 != s.x1 || s.y0 != s.y1))
            cuts.push_back(s);
    ASSERT_EQ(cuts.size(), std::size(kDesign));
    for (size_t i = 0; i < cuts.size(); ++i) {
        SCOPED_TRACE(i);
        const Step &c = cuts[i];
        const Expected &e = kDesign[i];
        EXPECT_NEAR(c.x0, e.x0, 0.001);
        EXPECT_NEAR(c.y0, e.y0, 0.001);
        EXPECT_NEAR(c.x1, e.x1, 0.001);
        EXPECT_NEAR(c.y1, e.y1, 0.001);
        EXPECT_NEAR(c.speed, e.speed, 0.001);
        // A power count is 1/16383 of full power.
        EXPECT_NEAR(c.minPower, e.minPower, 0.01);
        EXPECT_NEAR(c.maxPower, e.maxPower, 0.01);
    }
    EXPECT_TRUE(d.dwellsS.empty()) << "the design has no delays";
}

} // namespace

TEST(GoldenDecode, RuidaJobHoldsTheDesign)
{
    const QByteArray job = dspTestData("ruida_two_layer.bin");
    ASSERT_FALSE(job.isEmpty());
    const Decoded d = decodeRuida(job);
    expectDesign(d);
}

TEST(GoldenDecode, TrocenJobHoldsTheDesign)
{
    const QByteArray job = dspTestData("trocen_two_layer.bin");
    ASSERT_FALSE(job.isEmpty());
    const Decoded d = decodeStream(job, {{0xC8, 0x02}, {0xC9, 0x01}, {0xC9, 0x02}, false});
    expectDesign(d);
}

TEST(GoldenDecode, TopwisdomJobHoldsTheDesign)
{
    const QByteArray job = dspTestData("topwisdom_two_layer.bin");
    ASSERT_FALSE(job.isEmpty());
    const Decoded d = decodeStream(job, {{0xC5, 0x02}, {0xC0, 0x01}, {0xC0, 0x02}, true});
    expectDesign(d);
}

TEST(GoldenDecode, AWrongValueInAJobIsSeen)
{
    // The first speed record of the Ruida job, changed from 200 to 100 mm/s (100000 um/s =
    // 6 * 16384 + 13 * 128 + 32).
    QByteArray job = dspTestData("ruida_two_layer.bin");
    const int at = job.indexOf(QByteArray("\xC9\x02", 2));
    ASSERT_GE(at, 0);
    job.replace(at + 2, 5, QByteArray("\x00\x00\x06\x0D\x20", 5));
    const Decoded d = decodeRuida(job);
    ASSERT_TRUE(d.complete) << d.error;
    const auto firstCut = std::find_if(d.steps.begin(), d.steps.end(),
                                       [](const Step &s) { return s.cut; });
    ASSERT_NE(firstCut, d.steps.end());
    EXPECT_NEAR(firstCut->speed, 100.0, 0.001);
}
