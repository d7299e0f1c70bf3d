// Board commands as bytes and the queue that sends them in chunks.
#include "QrxCmd.h"
#include "QrxCmdList.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytesOf(const QrxCmd &cmd)
{
    return Bytes(cmd.data(), cmd.data() + cmd.size());
}

} // namespace

TEST(QrxCmd, Forms)
{
    QrxCmd data(0x0241, true);
    EXPECT_EQ(bytesOf(data), (Bytes{0x02, 0x41, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    QrxCmd shortForm(0x0A00, false);
    EXPECT_EQ(bytesOf(shortForm), (Bytes{0x0A, 0x00, 0x04, 0x00}));
    QrxCmd resized(0x0A00, false);
    resized.resize(4, true);
    EXPECT_EQ(bytesOf(resized), (Bytes{0x0A, 0x00, 0x08, 0x00, 0, 0, 0, 0}));
    QrxCmd tagged(0x0A00, false);
    tagged.setTag(1);
    tagged.resize(2, true);
    EXPECT_EQ(bytesOf(tagged), (Bytes{0x0A, 0x00, 0x06, 0x01, 0, 0}));
    QrxCmd plain(0x0113, true);
    plain.resize(8, false);
    EXPECT_EQ(bytesOf(plain), (Bytes{0x01, 0x13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(QrxCmd, SettersWriteBigEndianInsideTheBuffer)
{
    struct Case
    {
        const char *name;
        void (*set)(QrxCmd &);
        Bytes expected;
    };
    const Case cases[] = {
        {"word1", [](QrxCmd &c) { c.setWord1(0x1234); }, {0x01, 0x02, 0x12, 0x34, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"word5", [](QrxCmd &c) { c.setWord5(0xABCD); }, {0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0xAB, 0xCD}},
        {"word6 past 12 bytes", [](QrxCmd &c) { c.setWord6(0xABCD); }, {0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"u32 at 4", [](QrxCmd &c) { c.setU32(4, 0x01020304); }, {0x01, 0x02, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}},
        {"u32 one past", [](QrxCmd &c) { c.setU32(5, 0x01020304); }, {0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"u24 at 5", [](QrxCmd &c) { c.setU24(5, 0xAA010203); }, {0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}},
        {"byte 7", [](QrxCmd &c) { c.setByte(7, 0x5A); }, {0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x5A}},
        {"byte past", [](QrxCmd &c) { c.setByte(8, 0x5A); }, {0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"negative byte", [](QrxCmd &c) { c.setByte(-1, 0x5A); }, {0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"negative u32", [](QrxCmd &c) { c.setU32(-2, 0xFFFFFFFF); }, {0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"bits", [](QrxCmd &c) { c.setBit(0, 0, true); c.setBit(0, 7, true); c.setBit(0, 0, false); },
         {0x01, 0x02, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0}},
        {"bit past", [](QrxCmd &c) { c.setBit(8, 0, true); }, {0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"value bytes reversed", [](QrxCmd &c) {
             const std::uint32_t v = 0x0A0B0C0D;
             c.setBytes(0, reinterpret_cast<const std::uint8_t *>(&v), 4, false);
         }, {0x01, 0x02, 0, 0, 0x0A, 0x0B, 0x0C, 0x0D, 0, 0, 0, 0}},
        {"raw bytes in order", [](QrxCmd &c) {
             const std::uint8_t raw[] = {1, 2, 3};
             c.setBytes(5, raw, 3, true);
         }, {0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}},
        {"bytes past", [](QrxCmd &c) {
             const std::uint8_t raw[] = {1, 2, 3};
             c.setBytes(6, raw, 3, true);
         }, {0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"field at 2", [](QrxCmd &c) { c.setField(2, 0xA5, 1); c.setField(10, 0x0102, 2); },
         {0x01, 0x02, 0xA5, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x02}},
        {"field past", [](QrxCmd &c) { c.setField(11, 0x0102, 2); c.setField(-1, 1, 1); },
         {0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QrxCmd cmd(0x0102, true);
        c.set(cmd);
        EXPECT_EQ(bytesOf(cmd), c.expected);
    }
}

TEST(QrxCmd, ReplyAccess)
{
    const std::uint8_t reply[] = {0x01, 0x01, 0x28, 0x00, 0x12, 0x34};
    EXPECT_EQ(QrxCmd::replyByte(reply, 0), 0x28);
    EXPECT_EQ(QrxCmd::replyWord(reply, 2), 0x1234);
    EXPECT_EQ(QrxCmd::readWord(reply), 0x0101);
}

TEST(QrxCmdList, TakesWholeCommandsThatFit)
{
    QrxCmdList list;
    for (std::uint16_t code : {0x0241, 0x0242, 0x0243})
        EXPECT_EQ(list.append(new QrxCmd(code, true)), 12u * (code - 0x0240u));
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.at(1)->code(), 0x0242);
    EXPECT_THROW(list.at(3), std::out_of_range);

    std::uint32_t len = 0;
    std::unique_ptr<std::uint8_t[]> chunk(list.take(len, 24));
    ASSERT_TRUE(chunk);
    EXPECT_EQ(len, 24u);
    EXPECT_EQ(chunk[0], 0x02);
    EXPECT_EQ(chunk[1], 0x41);
    EXPECT_EQ(chunk[12], 0x02);
    EXPECT_EQ(chunk[13], 0x42);
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.totalBytes(), 12u);

    chunk.reset(list.take(len, 24));
    EXPECT_EQ(len, 12u);
    EXPECT_EQ(list.totalBytes(), 0u);
    len = 77;
    EXPECT_EQ(list.take(len, 24), nullptr);
    EXPECT_EQ(len, 77u);
}

TEST(QrxCmdList, ShortChunkIsPaddedToTwelveBytes)
{
    QrxCmdList list;
    list.append(new QrxCmd(0x0A00, false));
    std::uint32_t len = 0;
    std::unique_ptr<std::uint8_t[]> chunk(list.take(len, 500));
    ASSERT_TRUE(chunk);
    EXPECT_EQ(len, 12u);
    EXPECT_EQ(Bytes(chunk.get(), chunk.get() + 12), (Bytes{0x0A, 0x00, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(QrxCmdList, OldestLongerThanTheLimitIsNotTaken)
{
    QrxCmdList list;
    auto *big = new QrxCmd(0x0113, true);
    big->resize(600, false);
    list.append(big);
    list.append(new QrxCmd(0x0241, true));
    std::uint32_t len = 5;
    // An empty chunk would look like nothing queued while the queue never drains.
    EXPECT_EQ(list.take(len, 500), nullptr);
    EXPECT_EQ(len, 5u);
    EXPECT_EQ(list.count(), 2);
    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.totalBytes(), 0u);
}
