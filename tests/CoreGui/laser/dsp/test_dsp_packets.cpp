#include "DspNumbers.h"
#include "DspTestPlans.h"
#include "RuidaBoardTable.h"
#include "RuidaMagicTable.h"
#include "RuidaScramble.h"

#include <gtest/gtest.h>

#include <cmath>

#include <set>

TEST(RuidaScramble, DescrambleInvertsScrambleForEveryByteAndMagic)
{
    for (int m = 0; m < 256; ++m) {
        std::set<int> images;
        for (int b = 0; b < 256; ++b) {
            const uint8_t s = ruidaScrambleByte(uint8_t(m), uint8_t(b));
            images.insert(s);
            ASSERT_EQ(ruidaDescrambleByte(uint8_t(m), s), b) << "magic " << m << " byte " << b;
        }
        ASSERT_EQ(images.size(), 256u) << "scramble is not a bijection for magic " << m;
    }
}

TEST(RuidaScramble, KnownValues)
{
    // 0x01: bit 0 moves to bit 7 -> 0x80, XOR 0x88 -> 0x08, +1 -> 0x09.
    EXPECT_EQ(ruidaScrambleByte(0x88, 0x01), 0x09);
    // 0xFF stays 0xFF after the swap, XOR 0x88 -> 0x77, +1 -> 0x78.
    EXPECT_EQ(ruidaScrambleByte(0x88, 0xFF), 0x78);
    // Wraps modulo 256: 0x00 XOR 0xFF = 0xFF, +1 -> 0x00.
    EXPECT_EQ(ruidaScrambleByte(0xFF, 0x00), 0x00);
}

TEST(RuidaScramble, DefaultPairIsFirstCandidateWithScrambledAck)
{
    const RuidaMagicPair pair = ruidaDefaultMagic();
    EXPECT_EQ(pair.magic, 0x88);
    EXPECT_EQ(pair.magic, ruidaMagicCandidate(0));
    EXPECT_EQ(pair.ackByte, ruidaScrambleByte(0x88, 0xCC));
    EXPECT_EQ(ruidaDescrambleByte(pair.magic, pair.ackByte), 0xCC);
}

TEST(RuidaScramble, MagicForAckFindsTheMagicOfEveryCandidate)
{
    for (int i = 0; i < kRuidaMagicCount; ++i) {
        const uint8_t m = ruidaMagicCandidate(i);
        EXPECT_EQ(ruidaMagicForAck(ruidaScrambleByte(m, 0xCC)), m);
    }
}

TEST(RuidaMagicTable, HoldsTwelveDistinctCandidatesWithKnownFamiliesFirst)
{
    std::set<int> seen;
    for (int i = 0; i < kRuidaMagicCount; ++i) {
        seen.insert(ruidaMagicCandidate(i));
        EXPECT_EQ(ruidaMagicIndex(ruidaMagicCandidate(i)), i);
    }
    EXPECT_EQ(seen.size(), size_t(kRuidaMagicCount));
    EXPECT_EQ(ruidaMagicCandidate(0), 0x88);
    EXPECT_EQ(ruidaMagicCandidate(1), 0x11);
    EXPECT_EQ(ruidaMagicIndex(0x00), -1);
    EXPECT_GE(ruidaMagicIndex(ruidaVoccellMagic()), 1);
}

TEST(RuidaPacket, ChecksumIsSumOfScrambledPayloadBigEndian)
{
    QByteArray packet = bytes({0, 0, 0xDA, 0x00, 0x05, 0x7E});
    ruidaScramblePacket(packet, packet.size(), 0x88);
    int sum = 0;
    for (int i = 2; i < packet.size(); ++i)
        sum += uint8_t(packet.at(i));
    EXPECT_EQ(uint8_t(packet.at(0)), (sum >> 8) & 0xFF);
    EXPECT_EQ(uint8_t(packet.at(1)), sum & 0xFF);
    EXPECT_EQ(uint8_t(packet.at(2)), ruidaScrambleByte(0x88, 0xDA));
    EXPECT_EQ(uint8_t(packet.at(5)), ruidaScrambleByte(0x88, 0x7E));
}

TEST(RuidaPacket, SameCommandHasDifferentChecksumsUnderDifferentMagics)
{
    QByteArray a = bytes({0, 0, 0xDA, 0x00, 0x05, 0x7E});
    QByteArray b = a;
    ruidaScramblePacket(a, a.size(), 0x88);
    ruidaScramblePacket(b, b.size(), 0x11);
    EXPECT_NE(a.left(2), b.left(2));
}

TEST(RuidaPacket, TwoBytePacketHasZeroChecksum)
{
    QByteArray packet = bytes({0x12, 0x34});
    ruidaScramblePacket(packet, 2, 0x88);
    EXPECT_EQ(packet, bytes({0, 0}));
}

TEST(RuidaPacket, ChecksumWrapsAt16Bits)
{
    QByteArray packet(2 + 300, char(0));
    // Payload that scrambles to 0xFF everywhere: 300 * 255 = 76500 = 0x12AD4 -> 0x2AD4.
    for (int i = 2; i < packet.size(); ++i)
        packet[i] = char(ruidaDescrambleByte(0x88, 0xFF));
    ruidaScramblePacket(packet, packet.size(), 0x88);
    EXPECT_EQ(uint8_t(packet.at(0)), 0x2A);
    EXPECT_EQ(uint8_t(packet.at(1)), 0xD4);
}

struct Number35Case
{
    const char* name;
    qint32 value;
    std::initializer_list<int> plain;
    std::initializer_list<int> signedForm;
};

TEST(DspNumbers, Number35Forms)
{
    const Number35Case cases[] = {
        {"zero", 0, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}},
        {"0x12345678", 0x12345678, {0x01, 0x11, 0x51, 0x2C, 0x78}, {0x01, 0x11, 0x51, 0x2C, 0x78}},
        {"minus one", -1, {0x0F, 0x7F, 0x7F, 0x7F, 0x7F}, {0x7F, 0x7F, 0x7F, 0x7F, 0x7F}},
        {"int max", 0x7FFFFFFF, {0x07, 0x7F, 0x7F, 0x7F, 0x7F}, {0x07, 0x7F, 0x7F, 0x7F, 0x7F}},
        {"int min", qint32(0x80000000), {0x08, 0, 0, 0, 0}, {0x78, 0, 0, 0, 0}},
        {"1000 um", 1000, {0, 0, 0, 0x07, 0x68}, {0, 0, 0, 0x07, 0x68}},
    };
    for (const Number35Case& c : cases) {
        QByteArray plain;
        dspAppendNumber35(plain, c.value);
        EXPECT_EQ(plain, bytes(c.plain)) << c.name;
        QByteArray sform;
        dspAppendNumber35Signed(sform, c.value);
        EXPECT_EQ(sform, bytes(c.signedForm)) << c.name;
        for (char ch : plain + sform)
            EXPECT_EQ(uint8_t(ch) & 0x80, 0) << c.name;
        qint32 back = 0;
        ASSERT_TRUE(dspDecodeNumber35(plain, 0, back)) << c.name;
        EXPECT_EQ(back, c.value) << c.name;
        ASSERT_TRUE(dspDecodeNumber35(sform, 0, back)) << c.name;
        EXPECT_EQ(back, c.value) << c.name;
    }
}

TEST(DspNumbers, DecodeRefusesToReadPastTheEnd)
{
    const QByteArray four = bytes({1, 2, 3, 4});
    qint32 v = 77;
    EXPECT_FALSE(dspDecodeNumber35(four, 0, v));
    EXPECT_FALSE(dspDecodeNumber35(bytes({1, 2, 3, 4, 5}), 1, v));
    EXPECT_FALSE(dspDecodeNumber35(four, -1, v));
    EXPECT_EQ(v, 77);
    int w = 5;
    EXPECT_FALSE(dspDecodeNumber14(bytes({1}), 0, w));
    EXPECT_EQ(w, 5);
}

TEST(DspNumbers, Number14AndAddress)
{
    QByteArray out;
    dspAppendNumber14(out, 0x1FFF);
    dspAppendNumber14(out, -1);
    dspAppendAddress(out, 0x057E);
    EXPECT_EQ(out, bytes({0x3F, 0x7F, 0x7F, 0x7F, 0x05, 0x7E}));
    int v = 0;
    ASSERT_TRUE(dspDecodeNumber14(out, 0, v));
    EXPECT_EQ(v, 0x1FFF);
}

TEST(DspNumbers, PowerValues)
{
    struct Row { double pct; int value; std::initializer_list<int> wire; };
    const Row rows[] = {
        {50.0, 8192, {0x40, 0x00}},
        {100.0, 16383, {0x7F, 0x7F}},
        {0.05, 16, {0x00, 0x10}},
        {0.0, 16, {0x00, 0x10}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(dspPowerValue(r.pct), r.value) << r.pct;
        QByteArray out;
        dspAppendPower(out, dspPowerValue(r.pct));
        EXPECT_EQ(out, bytes(r.wire)) << r.pct;
    }
}

TEST(RuidaBoardTable, CodesMapToBoardTypes)
{
    struct Row { quint16 code; int type; bool known; };
    const Row rows[] = {
        {0x2200, 0, true}, {0xF239, 1, true}, {0x0DC6, 2, true}, {0x6302, 3, true},
        {0x6500, 5, true}, {0x6511, 8, true}, {0x6710, 11, true}, {0x7000, 12, true},
        {0x7205, 18, true}, {0x1234, 5, false},
    };
    for (const Row& r : rows) {
        bool known = !r.known;
        EXPECT_EQ(RuidaBoardTable::boardTypeForCode(r.code, &known), r.type) << std::hex << r.code;
        EXPECT_EQ(known, r.known) << std::hex << r.code;
    }
    EXPECT_EQ(RuidaBoardTable::laserCount(11), 6);
    EXPECT_EQ(RuidaBoardTable::laserCount(12), 1);
    EXPECT_EQ(RuidaBoardTable::laserCount(99), 1);
    EXPECT_STREQ(RuidaBoardTable::info(2)->startMessage, "");
    EXPECT_STREQ(RuidaBoardTable::info(2)->modelName, "unrecognized");
}

TEST(RuidaBoardTable, ControllerModelsSortedAndStable)
{
    const QVector<RuidaControllerModel>& first = RuidaBoardTable::controllerModels();
    const QVector<RuidaControllerModel>& second = RuidaBoardTable::controllerModels();
    ASSERT_EQ(first.size(), 19);
    EXPECT_EQ(&first, &second);
    for (int i = 1; i < first.size(); ++i)
        EXPECT_LT(first[i - 1].name, first[i].name);
    EXPECT_EQ(first.front().name, QStringLiteral("Auto"));
    for (const RuidaControllerModel& m : first)
        EXPECT_GE(ruidaMagicIndex(m.magic), 0) << m.name.toStdString();
}

TEST(DspNumbers, ScaledWordsRoundToNearestAndRefuseWhatDoesNotFit)
{
    struct Row
    {
        double value;
        double scale;
        bool fits;
        qint32 word;
    };
    // 2.55 is just below 2.55 in binary, so x 10 stays 25 though the product rounds to 25.5;
    // an exact half goes away from zero.
    const Row rows[] = {{1.001, 1000, true, 1001},     {2.3, 1000, true, 2300},
                        {2.55, 10, true, 25},          {-2.55, 10, true, -25},
                        {0.5, 1, true, 1},             {-0.5, 1, true, -1},
                        {100.0009, 1000, true, 100001}, {2147483.647, 1000, true, 2147483647},
                        {2147483.648, 1000, false, 0}, {-2147483.648, 1000, true, qint32(0x80000000)},
                        {std::nan(""), 1000, false, 0}, {HUGE_VAL, 1, false, 0}};
    for (const Row &r : rows) {
        qint32 word = 0;
        EXPECT_EQ(dspScaledWord(r.value, r.scale, word), r.fits) << r.value << " x " << r.scale;
        if (r.fits)
            EXPECT_EQ(word, r.word) << r.value << " x " << r.scale;
    }
    qint32 word = 0;
    ASSERT_TRUE(dspScaledUnsignedWord(42.94967295, 1e8, word));
    EXPECT_EQ(quint32(word), 0xFFFFFFFFu);
    EXPECT_FALSE(dspScaledUnsignedWord(42.94967296, 1e8, word));
    EXPECT_FALSE(dspScaledUnsignedWord(-0.01, 1e8, word));
}
