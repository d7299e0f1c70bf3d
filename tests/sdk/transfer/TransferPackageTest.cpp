// The packet frame: padding, the exact search request, validation of received packets, the
// acknowledgement tests and buffer growth.
#include "TransferTestSupport.h"
#include "TransferPackage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A received package: the bytes as they came, the length the count received.
void receive(TransferPackage &package, const Bytes &bytes)
{
    // An empty vector may give a null data pointer, so setData is skipped and just the length 0 is
    // recorded; the "Nothing" row takes this path.
    if (!bytes.empty())
        package.setData(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    package.setPackageLenCore(static_cast<std::uint16_t>(bytes.size()));
}

// packageLen is the whole frame: 8 bytes of framing plus the padded payload. With enlarge set, the
// payload is raised to at least 12 bytes and then to an even count: 5 becomes 12 (frame 20), 13
// becomes 14 (frame 22), 16 stays (frame 24). Without it nothing is added, so 13 gives 21.
struct PaddingCase
{
    const char *name;
    int payload;
    bool enlarge;
    int packageLen;
};

class PackagePadding : public TransferTest, public testing::WithParamInterface<PaddingCase>
{
};

TEST_P(PackagePadding, LengthFollowsThePaddingRule)
{
    const PaddingCase &c = GetParam();
    // A nonzero filler lets the byte loop below tell payload from padding.
    const Bytes data(static_cast<std::size_t>(c.payload), 0x11);
    TransferPackage package;
    ASSERT_TRUE(package.init(data.data(), c.payload, c.enlarge));
    EXPECT_EQ(package.getPackageLen(), c.packageLen);
    const std::uint8_t *bytes = package.getDataPtr();
    // The length field is big-endian and counts the whole frame, its own two bytes included.
    EXPECT_EQ(bytes[2] << 8 | bytes[3], c.packageLen);
    // Padding is zero and the caller's bytes sit from offset 6.
    for (int i = 0; i < c.packageLen - 8; ++i)
        EXPECT_EQ(bytes[6 + i], i < c.payload ? 0x11 : 0) << i;
    EXPECT_TRUE(package.isPackageOK());
}

INSTANTIATE_TEST_SUITE_P(Frame, PackagePadding,
                         testing::Values(PaddingCase{"FiveEnlarged", 5, true, 20}, PaddingCase{"FivePlain", 5, false, 13},
                                         PaddingCase{"ThirteenEnlarged", 13, true, 22},
                                         PaddingCase{"ThirteenPlain", 13, false, 21},
                                         PaddingCase{"SixteenEnlarged", 16, true, 24}),
                         [](const testing::TestParamInfo<PaddingCase> &info) { return std::string(info.param.name); });

TEST_F(TransferTest, SearchRequestIsExactlyTheDocumentedBytes)
{
    const std::uint8_t payload[12] = {0xF0, 0x13};
    TransferPackage package;
    ASSERT_TRUE(package.init(payload, 12, false));
    package.setSeqReCh(1, 0, 0);
    package.setBroadCast();
    // Length 0x0014 is 12 + 8, 0x80 comes from setSeqReCh(1, 0, 0) and 0x10 from setBroadCast. The
    // last byte is the check: 0xF0 + 0x13 + 0 + 0 = 0x103, kept to 8 bits as 0x03.
    const Bytes expected = {0xFE, 0xFF, 0x00, 0x14, 0x80, 0x10, 0xF0, 0x13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x03};
    EXPECT_EQ(Bytes(package.getDataPtr(), package.getDataPtr() + package.getPackageLen()), expected);
}

struct ValidityCase
{
    const char *name;
    Bytes bytes;
    bool ok;
};

Bytes withCheckOffByOne()
{
    // With twelve bytes of 0x21 the check byte is 4 * 0x21 = 0x84; it leaves here as 0x85 with all
    // else intact.
    Bytes b = frameOf(Bytes(12, 0x21));
    ++b.back();
    return b;
}

Bytes withLengthField(int delta)
{
    Bytes b = frameOf(Bytes(12, 0x21));
    // The field goes from 20 to 21 or 19 while 20 bytes still arrive. The check byte does not
    // cover the length, so the mismatch alone has to cause the rejection.
    b[3] = std::uint8_t(b[3] + delta);
    return b;
}

Bytes truncatedBy(int n)
{
    Bytes b = frameOf(Bytes(12, 0x21));
    // The length field goes on saying 20. n must not exceed 20, or the unsigned subtraction wraps.
    b.resize(b.size() - std::size_t(n));
    return b;
}

class PackageValidity : public TransferTest, public testing::WithParamInterface<ValidityCase>
{
};

TEST_P(PackageValidity, ReceivedPackageIsCheckedAsItCame)
{
    TransferPackage package;
    receive(package, GetParam().bytes);
    EXPECT_EQ(package.isPackageOK(), GetParam().ok);
}

// "ShortestValid" frames one payload byte, 9 bytes in all. Its check then reaches outside the
// payload: offsets 6, 7, 5 and 6 hold payload, tail, flag and payload again, so 0x42 + 0 + 0 +
// 0x42 = 0x84. "EightBytes" is framing without a payload and fails although its length field
// agrees with its size.
INSTANTIATE_TEST_SUITE_P(
    Frame, PackageValidity,
    testing::Values(ValidityCase{"Valid", frameOf(Bytes(12, 0x21)), true},
                    ValidityCase{"ShortestValid", frameOf(Bytes{0x42}), true},
                    ValidityCase{"CheckByteOffByOne", withCheckOffByOne(), false},
                    ValidityCase{"LengthFieldOneMore", withLengthField(1), false},
                    ValidityCase{"LengthFieldOneLess", withLengthField(-1), false},
                    ValidityCase{"OneByteMissing", truncatedBy(1), false},
                    ValidityCase{"EightBytes", Bytes{0xFE, 0xFF, 0, 8, 0x80, 0, 0, 0}, false},
                    ValidityCase{"FiveBytes", Bytes{0xFE, 0xFF, 0, 5, 0}, false}, ValidityCase{"Nothing", Bytes{}, false},
                    ValidityCase{"WrongHeader", [] {
                                     Bytes b = frameOf(Bytes(12, 0x21));
                                     // The check byte does not cover the header, so the rest of
                                     // the frame stays valid.
                                     b[1] = 0xFE;
                                     return b;
                                 }(),
                                 false}),
    [](const testing::TestParamInfo<ValidityCase> &info) { return std::string(info.param.name); });

// b6 and b7 are the reply's bytes at frame offsets 6 and 7, retry goes into its sequence byte, and
// first, notFirst and resend are the expected answers.
struct AckCase
{
    const char *name;
    std::uint8_t b6, b7;
    int retry;
    bool enlarge;
    bool first, notFirst, resend;
};

class PackageAcknowledgement : public TransferTest, public testing::WithParamInterface<AckCase>
{
};

TEST_P(PackageAcknowledgement, PatternsAndRetryBitsDecide)
{
    const AckCase &c = GetParam();
    Bytes payload(12, 0);
    payload[0] = c.b6;
    payload[1] = c.b7;
    TransferPackage package;
    // The retry count sits in bits 4 to 6 above a sequence number of 3, so retry 5 gives 0x53.
    // Rows must keep it within 0 to 7 to leave bit 7 clear.
    receive(package, frameOf(payload, std::uint8_t(c.retry << 4 | 3)));
    EXPECT_EQ(package.isMsgReceivedFirst(c.enlarge), c.first);
    EXPECT_EQ(package.isMsgReceivedNotFirst(c.enlarge), c.notFirst);
    EXPECT_EQ(package.isMsgReceived(c.enlarge), c.first || c.notFirst);
    EXPECT_EQ(package.isMsgAskResend(c.enlarge), c.resend);
}

// Pattern and retry count must agree. A first delivery needs retry 0 with FA 01 (enlarged) or FB
// FB (plain); a repeated one needs a nonzero retry with FA 02 or FA FA. The right pattern with the
// wrong kind of retry counts as neither.
INSTANTIATE_TEST_SUITE_P(
    Frame, PackageAcknowledgement,
    testing::Values(AckCase{"FirstEnlarged", 0xFA, 0x01, 0, true, true, false, false},
                    AckCase{"FirstPlain", 0xFB, 0xFB, 0, false, true, false, false},
                    AckCase{"FirstPatternOnResend", 0xFA, 0x01, 1, true, false, false, false},
                    AckCase{"AgainEnlarged", 0xFA, 0x02, 2, true, false, true, false},
                    AckCase{"AgainPlain", 0xFA, 0xFA, 5, false, false, true, false},
                    AckCase{"AgainPatternOnFirstSend", 0xFA, 0x02, 0, true, false, false, false},
                    // A resend request answering a resend is no delivery.
                    AckCase{"ResendRequestOnResend", 0xFA, 0x03, 1, true, false, false, true},
                    AckCase{"ResendRequestPlain", 0xFC, 0xFC, 3, false, false, false, true},
                    AckCase{"OtherBytesOnResend", 0x12, 0x34, 1, true, false, false, false},
                    AckCase{"EnlargedPatternWithPlainRules", 0xFA, 0x01, 0, false, false, false, false}),
    [](const testing::TestParamInfo<AckCase> &info) { return std::string(info.param.name); });

TEST_F(TransferTest, ShortDataReplyFailsTheFirstTimeTestWithItsSize)
{
    // Retry bits 0, L = 19: payload 11 bytes.
    TransferPackage package;
    // Pattern and retry bits are those of an accepted first acknowledgement, which leaves the size
    // as the one reason to fail. The logged size is the payload, 19 - 8 = 11, not the frame
    // length.
    Bytes payload(11, 0);
    payload[0] = 0xFA;
    payload[1] = 0x01;
    receive(package, frameOf(payload, 0x01));
    EXPECT_FALSE(package.isMsgReceivedFirst(true));
    EXPECT_EQ(countMatching(".*isMsgReceivedFirst check package size failed: need size=12 recv size=11.*"), 1);
}

// Capacity starts at 3 * 512 and is rounded up to a multiple of 512; a request below it changes
// nothing. The fresh package shows two steps taken in one call: 2049 needs 5 * 512 = 2560.
TEST_F(TransferTest, CapacityGrowsInSteps512)
{
    TransferPackage package;
    EXPECT_EQ(package.getCapacity(), 1536u);
    package.incCapacity(1000);
    EXPECT_EQ(package.getCapacity(), 1536u);
    package.incCapacity(2000);
    EXPECT_EQ(package.getCapacity(), 2048u);
    TransferPackage other;
    other.incCapacity(2049);
    EXPECT_EQ(other.getCapacity(), 2560u);
}

TEST_F(TransferTest, LargestSendGrowsTheBufferAndKeepsItsBytes)
{
    // 23040 is exactly 45 * 512, so a buffer sized for the payload alone would lack the 8 framing
    // bytes; 23048 rounds up to 46 * 512 = 23552.
    const Bytes data(23040, 0x5A);
    TransferPackage package;
    ASSERT_TRUE(package.init(data.data(), int(data.size()), true));
    EXPECT_EQ(package.getPackageLen(), 23048);
    EXPECT_EQ(package.getCapacity(), 23552u);
    EXPECT_EQ(package.getDataPtr()[6 + 23039], 0x5A);
    EXPECT_TRUE(package.isPackageOK());
}

TEST_F(TransferTest, BuildingRefusesNothingToFrame)
{
    TransferPackage package;
    EXPECT_FALSE(package.init(nullptr, 4, true));
    const std::uint8_t one = 1;
    EXPECT_FALSE(package.init(&one, 0, true));
    EXPECT_FALSE(package.setData(nullptr, 4, 0));
    // A count of one also means that init(nullptr, 4, true) above did not log this line.
    EXPECT_EQ(countMatching(".*TransferPackage setData failed datasize=4.*"), 1);
    // Eight bytes are all framing, so this length would leave no payload; the stored length must
    // survive the refusal.
    EXPECT_FALSE(package.setPackageLen(8));
    EXPECT_EQ(package.getPackageLen(), 2); // the header only, from init
}

TEST_F(TransferTest, HeaderFieldsAreReadAndWrittenInPlace)
{
    TransferPackage package;
    const std::uint8_t payload[4] = {1, 2, 3, 4};
    package.init(payload, 4, false);
    package.setSeqReCh(0, 9, 6);
    // The first argument lands in bit 7, the second in the low four bits and the third in bits 4
    // to 6.
    EXPECT_EQ(package.getSeqReCh().value, 0x69);
    package.incrementRetryNum();
    EXPECT_EQ(package.getSeqReCh().value, 0x79);
    package.incrementRetryNum();
    EXPECT_EQ(package.getSeqReCh().value, 0x09); // retry 7 + 1 wraps to 0
    package.setMsgChannel(1, 2);
    // The channel takes bit 7 and the 2 replaces the retry bits, while sequence 9 stays: 0x80 |
    // 0x20 | 0x09.
    EXPECT_EQ(package.getSeqReCh().value, 0xA9);
    EXPECT_EQ(package.getMsgChannel(), 1);
    // The two parameters are payload bytes 2 and 3, right after the two code bytes.
    EXPECT_EQ(package.getPara0(), 3);
    EXPECT_EQ(package.getPara1(), 4);
    EXPECT_FALSE(package.setHeader(0x1234));
    EXPECT_TRUE(package.setHeader(0xFFFE));
    EXPECT_TRUE(package.isHeaderOK());
}

} // namespace
