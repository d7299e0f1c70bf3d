#include "algorithm/Random.h"
#include "algorithm/Uuid.h"

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <set>
#include <string>
#include <utility>

namespace {

// Opens the parser that derived classes use.
class AssignableUuid : public utils::Uuid
{
public:
    using utils::Uuid::assignUUID;
};

bool isVersion4Text(const std::string &text)
{
    if (text.size() != 36 || text[14] != '4' || std::string("89ab").find(text[19]) == std::string::npos)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !(std::isdigit(static_cast<unsigned char>(text[i])) || (text[i] >= 'a' && text[i] <= 'f')))
            return false;
    }
    return true;
}

} // namespace

TEST(UuidTest, ANewIdentifierIsVersion4TextAndStays)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        utils::Uuid id;
        const std::string text = id.uuid();
        EXPECT_TRUE(isVersion4Text(text)) << text;
        EXPECT_EQ(id.uuid(), text);
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(UuidTest, CopiesDrawTheirOwnAndMovesCarryIt)
{
    utils::Uuid source;
    const std::string text = source.uuid();

    utils::Uuid copy(source);
    EXPECT_NE(copy.uuid(), text);
    utils::Uuid assigned;
    const std::string assignedText = assigned.uuid();
    assigned = source;
    EXPECT_EQ(assigned.uuid(), assignedText) << "copy assignment changes nothing";
    EXPECT_EQ(source.uuid(), text);

    utils::Uuid moved(std::move(source));
    EXPECT_EQ(moved.uuid(), text);
    const std::string fresh = source.uuid();
    EXPECT_NE(fresh, text);
    EXPECT_TRUE(isVersion4Text(fresh));

    utils::Uuid target;
    target.uuid();
    target = std::move(moved);
    EXPECT_EQ(target.uuid(), text);
    EXPECT_NE(moved.uuid(), text);
}

TEST(UuidTest, SwapExchangesEvenAnEmptyOne)
{
    utils::Uuid drawn;
    const std::string text = drawn.uuid();
    utils::Uuid empty;
    empty.swap(drawn);
    EXPECT_EQ(empty.uuid(), text);
    EXPECT_NE(drawn.uuid(), text);
}

TEST(UuidTest, AssignTakesTheExactTextFormInEitherCase)
{
    AssignableUuid id;
    id.assignUUID("0123ABCD-EF01-2345-6789-ABCDEFABCDEF");
    EXPECT_EQ(id.uuid(), "0123abcd-ef01-2345-6789-abcdefabcdef");
    // Version and variant are taken as written.
    id.assignUUID("00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(id.uuid(), "00000000-0000-0000-0000-000000000000");
}

TEST(UuidTest, AssignRefusesAnyOtherFormAndKeepsTheIdentifier)
{
    const char *const bad[] = {
        "0123abcd-ef01-2345-6789-abcdefabcdef ",
        " 0123abcd-ef01-2345-6789-abcdefabcdef",
        "{0123abcd-ef01-2345-6789-abcdefabcdef}",
        "0123abcdef01-2345-6789-abcdefabcdef",
        "0123abcdef0123456789abcdefabcdef",
        "0123abcd-ef01-2345-6789-abcdefabcde",
        "0123abcd-ef01-2345-6789-abcdefabcdeg",
        "0123abc-def01-2345-6789-abcdefabcdef",
        "",
    };
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        AssignableUuid id;
        const std::string before = id.uuid();
        EXPECT_THROW(id.assignUUID(text), boost::bad_lexical_cast);
        EXPECT_EQ(id.uuid(), before);

        AssignableUuid none;
        EXPECT_THROW(none.assignUUID(text), boost::bad_lexical_cast);
        EXPECT_TRUE(isVersion4Text(none.uuid())) << "a fresh identifier is drawn first";
    }
}

namespace {

template <typename T>
std::pair<T, T> drawnRange(T a, T b, int draws)
{
    T low = utils::random::rand(a, b);
    T high = low;
    for (int i = 1; i < draws; ++i) {
        const T value = utils::random::rand(a, b);
        low = std::min(low, value);
        high = std::max(high, value);
    }
    return {low, high};
}

} // namespace

TEST(RandomTest, AOnePointRangeGivesThatPoint)
{
    EXPECT_EQ(utils::random::rand(short(5), short(5)), 5);
    EXPECT_EQ(utils::random::rand(static_cast<unsigned short>(5), static_cast<unsigned short>(5)), 5);
    EXPECT_EQ(utils::random::rand(5, 5), 5);
    EXPECT_EQ(utils::random::rand(5u, 5u), 5u);
    EXPECT_EQ(utils::random::rand(5ll, 5ll), 5ll);
    EXPECT_EQ(utils::random::rand(5ull, 5ull), 5ull);
    EXPECT_EQ(utils::random::rand(1.0, 1.0), 1.0);
    EXPECT_EQ(utils::random::rand(1.0f, 1.0f), 1.0f);
}

TEST(RandomTest, BothEndsOfTheRangeAreDrawn)
{
    EXPECT_EQ(drawnRange(0, 1, 200), std::make_pair(0, 1));
    EXPECT_EQ(drawnRange(-3ll, 3ll, 500), std::make_pair(-3ll, 3ll));
    EXPECT_EQ(drawnRange(7ull, 9ull, 200), std::make_pair(7ull, 9ull));
    // Bounds given the wrong way round are swapped.
    EXPECT_EQ(drawnRange(10u, 1u, 1000), std::make_pair(1u, 10u));
    EXPECT_EQ(drawnRange(short(2), short(-2), 500), std::make_pair(short(-2), short(2)));
}

TEST(RandomTest, AWholeTypeRangeReachesBothHalves)
{
    const auto us = drawnRange(static_cast<unsigned short>(0), static_cast<unsigned short>(65535), 20000);
    EXPECT_LT(us.first, 200);
    EXPECT_GT(us.second, 65335);
    const auto s = drawnRange(short(-32768), short(32767), 20000);
    EXPECT_LT(s.first, -32568);
    EXPECT_GT(s.second, 32567);
    const auto i = drawnRange(INT_MIN, INT_MAX, 2000);
    EXPECT_LT(i.first, INT_MIN / 2);
    EXPECT_GT(i.second, INT_MAX / 2);
    const auto u = drawnRange(0ull, ULLONG_MAX, 2000);
    EXPECT_GT(u.second, ULLONG_MAX / 2);
}

TEST(RandomTest, FloatingPointStaysInsideTheRange)
{
    const auto d = drawnRange(-2.0, 3.0, 5000);
    EXPECT_GE(d.first, -2.0);
    EXPECT_LE(d.second, 3.0);
    EXPECT_LT(d.first, -1.9);
    EXPECT_GT(d.second, 2.9);
    const auto f = drawnRange(4.0f, 1.0f, 5000);
    EXPECT_GE(f.first, 1.0f);
    EXPECT_LE(f.second, 4.0f);
}
