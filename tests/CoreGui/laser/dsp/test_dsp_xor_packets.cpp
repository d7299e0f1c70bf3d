/*
 * Checks the helpers shared by the packet-based DSP formats: scrambling with a one-byte XOR key,
 * matching acknowledgements, 35-bit numbers, register replies, key lists and file names. Packets
 * are built as plain bytes and scrambled in place, and the word an acknowledgement must answer is
 * then read back from the scrambled bytes. The register tests feed hand-made replies to the
 * scanners, including cut-short ones, to pin what happens to the caller's value on failure. The
 * key lists are shared state, so the test that overrides them also puts them back.
 */
#include "DspKeyTable.h"
#include "DspNumbers.h"
#include "DspTargetName.h"
#include "DspTestPlans.h"
#include "DspXorPackets.h"

#include <gtest/gtest.h>

namespace {

} // namespace

TEST(DspXorPackets, HeaderBytesBecomeTheKeyAndXorIsItsOwnInverse)
{
    // The two leading bytes 0x12 and 0x34 are lost: scrambling overwrites them with the key, which
    // after a plain XOR reads as 0, 0. The rest is XORed, so 0x01 becomes 0x5B.
    QByteArray packet = bytes({0x12, 0x34, 0x00, 0x01, 0xD8, 0x45});
    dspXorScramblePacket(packet, packet.size(), 0x5A);
    EXPECT_EQ(packet, bytes({0x5A, 0x5A, 0x5A, 0x5B, 0xD8 ^ 0x5A, 0x45 ^ 0x5A}));
    dspXorBytes(packet, 0x5A);
    EXPECT_EQ(packet, bytes({0, 0, 0x00, 0x01, 0xD8, 0x45}));
}

TEST(DspXorPackets, CommandWordAndAcknowledgement)
{
    QByteArray packet = bytes({0, 0, 0x00, 0x01, 0xD8, 0x45});
    dspXorScramblePacket(packet, packet.size(), 0x3C);
    // The word comes from bytes 2 and 3 of the scrambled packet, and the acknowledgement must
    // carry that word plus one: 0x0001 is answered by 0x0002. Bytes after the fourth are reply
    // data and do not matter.
    const quint16 word = dspCommandWord(packet, packet.size(), 0x3C);
    EXPECT_EQ(word, 0x0001);
    EXPECT_TRUE(dspIsAckFor(bytes({0, 0, 0x00, 0x02}), word));
    EXPECT_TRUE(dspIsAckFor(bytes({0, 0, 0x00, 0x02, 0xD7, 0x01}), word));
    EXPECT_FALSE(dspIsAckFor(bytes({0, 1, 0x00, 0x02}), word)) << "first two bytes must be zero";
    EXPECT_FALSE(dspIsAckFor(bytes({0, 0, 0x00, 0x01}), word));
    EXPECT_FALSE(dspIsAckFor(bytes({0, 0, 0x00}), word));

    // A one-byte TopWisdom command: byte 3 missing counts as 0.
    QByteArray shortPacket = bytes({0, 0, 0xCE});
    dspXorScramblePacket(shortPacket, 3, 0x6B);
    // The missing byte is taken as 0 and still XORed with the key, so the low half of the word is
    // the key itself.
    EXPECT_EQ(dspCommandWord(shortPacket, 3, 0x6B), quint16((0xCE << 8) ^ 0x6B));
    // Word 0xFFFF wraps to 0x0000.
    EXPECT_TRUE(dspIsAckFor(bytes({0, 0, 0, 0}), 0xFFFF));
}

TEST(DspXorPackets, MinusOneInBothNumberForms)
{
    QByteArray trocen, topwisdom;
    dspAppendNumber35(trocen, -1);
    dspAppendNumber35Signed(topwisdom, -1);
    // Five 7-bit groups hold 35 bits. The first form keeps 32 bits of two's complement, leaving
    // four ones in the top group (0x0F); the signed form fills all 35.
    EXPECT_EQ(trocen, bytes({0x0F, 0x7F, 0x7F, 0x7F, 0x7F}));
    EXPECT_EQ(topwisdom, bytes({0x7F, 0x7F, 0x7F, 0x7F, 0x7F}));
}

TEST(TrocenRegisterScan, FindsRegisterAtStepsOfFourFromOffset)
{
    QByteArray reply = bytes({0, 0, 0, 2}); // UDP acknowledgement in front
    reply += bytes({0xD7, 0x01, 0x06, 0x51});
    dspAppendNumber35(reply, 0x1234);
    qint32 value = 0;
    EXPECT_TRUE(trocenScanRegister(reply, 4, 0x0651, value));
    EXPECT_EQ(value, 0x1234);
    // Starting at 0 also works because the acknowledgement is four bytes long, so one step lands
    // on the register header.
    EXPECT_TRUE(trocenScanRegister(reply, 0, 0x0651, value));
    EXPECT_FALSE(trocenScanRegister(reply, 4, 0x0579, value));
}

TEST(TrocenRegisterScan, CutShortReplyIsNotReadPastItsEnd)
{
    const QByteArray reply = bytes({0xD7, 0x01, 0x07, 0x6D, 0x00, 0x01});
    qint32 value = 42;
    // The header matches but two of the five value bytes are there, so the scan fails and leaves
    // 42 in place.
    EXPECT_FALSE(trocenScanRegister(reply, 0, 0x076D, value));
    EXPECT_EQ(value, 42);
    EXPECT_FALSE(trocenScanRegister(QByteArray(), 0, 0x076D, value));
    EXPECT_FALSE(trocenScanRegister(reply, 100, 0x076D, value));
}

TEST(TrocenOriginMode, FifthValueByteGivesTheMode)
{
    struct Row { int bits; bool ok; int mode; };
    // The mode bits sit one place up in the fifth byte: 1 gives mode 1, 2 gives 0 and 0 gives 2.
    // The combination 3 is refused and the caller's mode stays -5.
    const Row rows[] = {{1, true, 1}, {2, true, 0}, {0, true, 2}, {3, false, -5}};
    for (const Row& r : rows) {
        QByteArray reply = bytes({0xD7, 0x01, 0x05, 0x79, 0, 0, 0, 0, r.bits << 1});
        int mode = -5;
        EXPECT_EQ(trocenScanOriginMode(reply, 0, mode), r.ok) << r.bits;
        EXPECT_EQ(mode, r.mode) << r.bits;
    }
    int mode = 7;
    EXPECT_TRUE(trocenScanOriginMode(bytes({1, 2, 3, 4}), 0, mode));
    EXPECT_EQ(mode, 7) << "no header leaves the mode unchanged";
    EXPECT_TRUE(trocenScanOriginMode(bytes({0xD7, 0x01, 0x05, 0x79, 0, 0}), 0, mode));
    EXPECT_EQ(mode, 7) << "a cut-short answer is ignored";
}

TEST(DspKeyTable, OverridesAndRestores)
{
    const QVector<uint8_t> builtIn = trocenKeyCandidates();
    ASSERT_EQ(builtIn.size(), 2);
    ASSERT_EQ(topwisdomKeyCandidates().size(), 1);
    setTrocenKeyCandidates({0x01, 0x02});
    EXPECT_EQ(trocenKeyCandidates(), (QVector<uint8_t>{0x01, 0x02}));
    // An empty list brings back the built-in keys; without this the override would stay for later
    // tests in the same process.
    setTrocenKeyCandidates({});
    EXPECT_EQ(trocenKeyCandidates(), builtIn);
}

TEST(DspTargetName, ProposedNames)
{
    struct Row { const char *remembered; const char *path; int max; bool upper; const char *untitled; const char *name; };
    // A remembered name wins unless it equals the untitled placeholder. Next comes the file's base
    // name, cut to the limit with a trailing space kept, and last the fixed default.
    const Row rows[] = {
        {"", "", 8, true, "<UNTITLED>", "ZENTRELX"},
        {"<UNTITLED>", "", 8, true, "<UNTITLED>", "ZENTRELX"},
        {"", "/home/u/my long design.ztrl2", 8, true, "<UNTITLED>", "MY LONG "},
        {"", "/home/u/my long design.ztrl2", 12, true, "<UNTITLED>", "MY LONG DESI"},
        {"", "/home/u/Small.ztrl", 8, false, "<untitled>", "Small"},
        {"KEEP", "/home/u/other.ztrl", 8, true, "<UNTITLED>", "KEEP"},
        {"<untitled>", "", 8, false, "<untitled>", "ZENTRELX"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(dspProposedTargetName(r.remembered, QString::fromUtf8(r.path), r.max, r.upper,
                                        r.untitled),
                  QByteArray(r.name))
            << r.path << " " << r.remembered;
}

TEST(DspTargetName, NamesNeverCarryCommandBytes)
{
    EXPECT_EQ(dspSafeTargetName(QByteArray("CAF\xC9 1", 6)), QByteArray("CAF_ 1"));
    // The length is given because the name holds a zero byte, which would otherwise end it after
    // "A".
    EXPECT_EQ(dspSafeTargetName(QByteArray("A\0B\nC", 5)), QByteArray("A_B_C"));
    EXPECT_EQ(dspSafeTargetName("PLAIN-NAME_1"), QByteArray("PLAIN-NAME_1"));
}

TEST(DspXorPackets, LengthsTakenOnlyFromRegistersThatAnswered)
{
    float x = -1.0f, y = -1.0f;
    QMap<quint16, qint32> found;
    found.insert(0x0026, 12345);
    // Registers hold thousandths, so 12345 becomes 12.345. Values found are stored even when the
    // call fails for a missing one.
    EXPECT_FALSE(dspTakeLengths(found, {{0x0026, &x}, {0x0036, &y}})) << "the last one is missing";
    EXPECT_FLOAT_EQ(x, 12.345f);
    EXPECT_FLOAT_EQ(y, -1.0f) << "a missing register keeps the value";
    found.insert(0x0036, -500);
    EXPECT_TRUE(dspTakeLengths(found, {{0x0026, &x}, {0x0036, &y}}));
    EXPECT_FLOAT_EQ(y, -0.5f);
    EXPECT_FALSE(dspTakeLengths(found, {}));
}
