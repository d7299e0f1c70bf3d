/*
 * Checks that ExtParamProxy owns at most one polymorphic record and looks after its lifetime
 * through copies, moves, replacement and clearing. CountedExt stands in as the held kind: its
 * constructors and destructor keep a shared count of live objects, which the fixture expects to be
 * zero after each test. Loading and saving pass through the holder to the held record, and an
 * empty holder succeeds without touching the object.
 */
#include "ParamTestSupport.h"
#include "SeriObjectPeer.h"

#include "pen/ExtParam.h"
#include "pen/ExtParamProxy.h"
#include "SeriObject.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// A test-local extension kind with one stored value; counts the live instances so that a
// leak or a double destruction shows.
struct CountedExt : ExtParam
{
    static int live;
    int value = 0;

    explicit CountedExt(int v = 0) : value(v) { ++live; }
    // The copy must be counted as well, since clone creates its objects through this constructor
    // while the destructor lowers the count for them all.
    CountedExt(const CountedExt &other) : ExtParam(other), value(other.value) { ++live; }
    ~CountedExt() override { --live; }

    ExtParam *clone() const override { return new CountedExt(*this); }
    SdkError load(const SeriObject &obj) override { return obj.get("value", value); }
    SdkError save(SeriObject &obj) const override { return obj.set("value", value); }
};

int CountedExt::live = 0;

// Returns -1 for an empty holder or a record of another kind, so tests should store other values.
int heldValue(const ExtParamProxy &proxy)
{
    const auto *ext = dynamic_cast<const CountedExt *>(proxy.ext);
    return ext ? ext->value : -1;
}

class ExtParamProxyTest : public CapturedLogTest
{
protected:
    // The locals of the test body are gone by now, so a count above zero is a leak and one below
    // zero a double destruction.
    void TearDown() override
    {
        EXPECT_EQ(CountedExt::live, 0);
        CapturedLogTest::TearDown();
    }
};

TEST_F(ExtParamProxyTest, AnEmptyHolderCopiesEmptyAndLeavesObjectsAlone)
{
    const ExtParamProxy empty;
    const ExtParamProxy copy(empty);
    EXPECT_EQ(copy.ext, nullptr);
    ExtParamProxy assigned(CountedExt(1));
    // Assigning an empty holder must also destroy the record held so far, or the count would stay
    // at 1.
    assigned = empty;
    EXPECT_EQ(assigned.ext, nullptr);

    SeriObjectPeer obj(R"({"value": 5})");
    ExtParamProxy loading;
    EXPECT_EQ(loading.load(obj), SdkError_Ok);
    EXPECT_EQ(loading.ext, nullptr);
    SeriObject out(utils::JsonSave{});
    EXPECT_EQ(empty.save(out), SdkError_Ok);
    EXPECT_EQ(out.stringfy(), "{}");
}

TEST_F(ExtParamProxyTest, CopiesAreIndependent)
{
    ExtParamProxy first(CountedExt(3));
    // The temporary is already destroyed; the one live object is the holder's own clone.
    EXPECT_EQ(CountedExt::live, 1);
    {
        ExtParamProxy second(first);
        ASSERT_NE(second.ext, first.ext);
        static_cast<CountedExt *>(second.ext)->value = 4;
        EXPECT_EQ(heldValue(first), 3);
        ExtParamProxy third;
        third = second;
        EXPECT_EQ(heldValue(third), 4);
        EXPECT_EQ(CountedExt::live, 3);
    }
    EXPECT_EQ(CountedExt::live, 1);
    EXPECT_EQ(heldValue(first), 3);
    ExtParamProxy &alias = first;
    // Self-assignment must not destroy the record before it has been copied.
    first = alias;
    EXPECT_EQ(heldValue(first), 3);
}

TEST_F(ExtParamProxyTest, AMovedFromHolderIsEmpty)
{
    ExtParamProxy source(CountedExt(8));
    const ExtParam *held = source.ext;
    ExtParamProxy target(std::move(source));
    EXPECT_EQ(source.ext, nullptr);
    // The same address and a count of 1 show that the move hands the pointer over and does not
    // clone.
    EXPECT_EQ(target.ext, held);
    EXPECT_EQ(CountedExt::live, 1);
}

TEST_F(ExtParamProxyTest, SetExtParamWithTheHeldRecordItself)
{
    ExtParamProxy proxy(CountedExt(6));
    // The argument refers to the very object the holder is about to replace. Destroying it before
    // cloning would read a dead record.
    proxy.setExtParam(*proxy.ext);
    EXPECT_EQ(heldValue(proxy), 6);
    EXPECT_EQ(CountedExt::live, 1);
    proxy.setExtParam(CountedExt(2));
    EXPECT_EQ(heldValue(proxy), 2);
    proxy.clear();
    EXPECT_EQ(proxy.ext, nullptr);
    proxy.clear();
    EXPECT_EQ(CountedExt::live, 0);
}

TEST_F(ExtParamProxyTest, LoadAndSaveGoToTheHeldRecord)
{
    ExtParamProxy proxy(CountedExt(1));
    SeriObjectPeer obj(R"({"value": 42})");
    EXPECT_EQ(proxy.load(obj), SdkError_Ok);
    EXPECT_EQ(heldValue(proxy), 42);
    SeriObjectPeer bad(R"({"value": "many"})");
    EXPECT_EQ(proxy.load(bad), SdkError_WrongType);
    EXPECT_EQ(heldValue(proxy), 42);
    SeriObject out(utils::JsonSave{});
    EXPECT_EQ(proxy.save(out), SdkError_Ok);
    EXPECT_EQ(out.stringfy(), R"({"value":42})");
}

TEST(ExtParamBase, ReadsAndWritesNothing)
{
    const CountedExt ext(5);
    SeriObject out(utils::JsonSave{});
    // The qualified name bypasses the override in CountedExt and runs the base version, which
    // would otherwise not be reached.
    EXPECT_EQ(ext.ExtParam::save(out), SdkError_Ok);
    EXPECT_EQ(out.stringfy(), "{}");
    CountedExt target(7);
    EXPECT_EQ(target.ExtParam::load(out), SdkError_Ok);
    EXPECT_EQ(target.value, 7);
}

} // namespace
