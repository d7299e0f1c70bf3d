// The containers records are read from and written into: views into the tree, moves that empty
// the child, deep copies, the header pointer they pass on, and the variant record.
#include "ParamTestSupport.h"
#include "SeriObjectPeer.h"

#include "SeriArray.h"
#include "SeriDocument.h"
#include "SeriObject.h"
#include "Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

class SeriContainers : public CapturedLogTest
{
};

} // namespace

TEST_F(SeriContainers, ViewsWriteIntoTheParentsTree)
{
    // The two views are filled once and then written to; nothing is set back into the parent, yet
    // its text shows the new keys. That holds for an object in an object and for an object in an
    // array.
    SeriObjectPeer parent(R"({"child":{"x":1},"list":[{"y":2}]})");
    SeriObject child(utils::JsonLoad::instance);
    ASSERT_EQ(parent.getSeriObject("child", child), SdkError_Ok);
    child.set("z", 3);
    SeriArray list(utils::JsonLoad::instance);
    ASSERT_EQ(parent.getSeriArray("list", list), SdkError_Ok);
    SeriObject element(utils::JsonLoad::instance);
    ASSERT_EQ(list.getSeriObject(0, element), SdkError_Ok);
    element.set("w", 4);
    EXPECT_EQ(parent.stringfy(), R"({"child":{"x":1,"z":3},"list":[{"y":2,"w":4}]})");
}

TEST_F(SeriContainers, GetsOfTheWrongKindOrPlace)
{
    // The tree has one of each kind that the rows ask for wrongly: a number, an object, and an
    // array whose element 0 is an array and element 1 an object.
    const SeriObjectPeer parent(R"({"n":1,"o":{},"a":[[1],{"k":1}]})");
    struct Case
    {
        const char *name;
        SdkError result;
        // A plain function pointer is enough since the lambdas capture nothing; each gets the
        // parent as its argument.
        SdkError (*get)(const SeriObject &);
    };
    const Case cases[] = {
        {"object: missing key", SdkError_NotFound,
         [](const SeriObject &p) {
             SeriObject out(utils::JsonLoad::instance);
             return p.getSeriObject("none", out);
         }},
        {"object: a number", SdkError_WrongType,
         [](const SeriObject &p) {
             SeriObject out(utils::JsonSave::instance);
             const SdkError code = p.getSeriObject("n", out);
             // After a failed get the output object has no keys, so no part of the number's entry
             // has leaked into it.
             EXPECT_TRUE(out.keys().empty());
             return code;
         }},
        {"array: an object", SdkError_WrongType,
         [](const SeriObject &p) {
             SeriArray out(utils::JsonLoad::instance);
             return p.getSeriArray("o", out);
         }},
        {"array element past the end", SdkError_OutOfRange,
         [](const SeriObject &p) {
             SeriArray a(utils::JsonLoad::instance);
             EXPECT_EQ(p.getSeriArray("a", a), SdkError_Ok);
             SeriObject out(utils::JsonLoad::instance);
             // The array has two elements, so 2 is the first index past the end.
             return a.getSeriObject(2, out);
         }},
        {"array element: an array where an object is asked", SdkError_WrongType,
         [](const SeriObject &p) {
             SeriArray a(utils::JsonLoad::instance);
             EXPECT_EQ(p.getSeriArray("a", a), SdkError_Ok);
             SeriObject out(utils::JsonLoad::instance);
             return a.getSeriObject(0, out);
         }},
        {"array element: an object where an array is asked", SdkError_WrongType,
         [](const SeriObject &p) {
             SeriArray a(utils::JsonLoad::instance);
             EXPECT_EQ(p.getSeriArray("a", a), SdkError_Ok);
             SeriArray out(utils::JsonLoad::instance);
             return a.getSeriArray(1, out);
         }},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.get(parent), c.result) << c.name;
}

TEST_F(SeriContainers, SetAndAddMoveTheChildsContent)
{
    // A child is built on its own and then moved into its parent. The parent takes the content and
    // the child is left empty, so a child that is still needed has to be cloned or read back as a
    // view.
    SeriObject parent(utils::JsonSave::instance);
    SeriObject child(utils::JsonSave::instance);
    child.set("a", 1);
    ASSERT_EQ(parent.setSeriObject("c", std::move(child)), SdkError_Ok);
    EXPECT_TRUE(child.keys().empty()); // NOLINT(bugprone-use-after-move): emptied by the set

    SeriArray list(utils::JsonSave::instance);
    SeriObject element(utils::JsonSave::instance);
    element.set("e", 2);
    ASSERT_EQ(list.addSeriObject(std::move(element)), SdkError_Ok);
    SeriArray inner(utils::JsonSave::instance);
    inner.add(3);
    ASSERT_EQ(list.addSeriArray(std::move(inner)), SdkError_Ok);
    EXPECT_EQ(inner.size(), 0u); // NOLINT(bugprone-use-after-move): emptied by the add
    ASSERT_EQ(parent.setSeriArray("l", std::move(list)), SdkError_Ok);
    // Replaced at its place.
    SeriObject again(utils::JsonSave::instance);
    again.set("b", 4);
    // Setting an existing key swaps the value but not the order: "c" stays before "l" although it
    // was set last, and the old "a" is gone with the old object.
    ASSERT_EQ(parent.setSeriObject("c", std::move(again)), SdkError_Ok);
    EXPECT_EQ(parent.stringfy(), R"({"c":{"b":4},"l":[{"e":2},[3]]})");
}

TEST_F(SeriContainers, ClonesAreDeepAndSwapsExchangeTheHeader)
{
    SeriDocument document(utils::JsonSave::instance, ".d");
    SeriObject record(utils::JsonSave::instance);
    record.set("a", 1);
    document.setSeriObject("r", std::move(record));
    // The record was emptied when it moved into the document, so the content is reached again
    // through a view, which also takes on the document's header.
    SeriObject view(utils::JsonLoad::instance);
    ASSERT_EQ(document.getSeriObject("r", view), SdkError_Ok);

    SeriObject copy = view.clone();
    // The clone has its own content but still points at the same header: the addresses are
    // compared here, not the header's values.
    EXPECT_EQ(copy.info(), document.info());
    copy.set("a", 2);
    int a = 0;
    // The clone's "a" is now 2, and the view must still read 1; a shared tree would show 2 here.
    EXPECT_EQ(view.get("a", a), SdkError_Ok);
    EXPECT_EQ(a, 1);

    SeriObject free(utils::JsonSave::instance);
    free.set("f", 5);
    // An object that was never read from a document has a null header pointer, so a caller must
    // check info() before using it.
    EXPECT_EQ(free.info(), nullptr);
    // Content and header pointer change places together. Were the pointer left behind, copy would
    // hold the free content {"f":5} and still claim the document's header.
    free.swap(copy);
    EXPECT_EQ(free.info(), document.info());
    EXPECT_EQ(copy.info(), nullptr);
    EXPECT_EQ(copy.stringfy(), R"({"f":5})");

    SeriArray list(utils::JsonSave::instance);
    list.add(1);
    SeriArray listCopy = list.clone();
    listCopy.add(2);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(listCopy.size(), 2u);
}

TEST_F(SeriContainers, NestedContainersCarryTheHeaderDownward)
{
    // The containers are nested from the inside out, before the document is involved, so none of
    // them has a header while it is built. The header comes with reading: each view takes it from
    // the container it is read from, down three levels.
    SeriDocument document(utils::JsonSave::instance, ".d");
    SeriArray outer(utils::JsonSave::instance);
    SeriArray inner(utils::JsonSave::instance);
    SeriObject leaf(utils::JsonSave::instance);
    leaf.set("k", 1);
    inner.addSeriObject(std::move(leaf));
    outer.addSeriArray(std::move(inner));
    document.setSeriArray("outer", std::move(outer));

    SeriArray outerView(utils::JsonLoad::instance);
    ASSERT_EQ(document.getSeriArray("outer", outerView), SdkError_Ok);
    SeriArray innerView(utils::JsonLoad::instance);
    ASSERT_EQ(outerView.getSeriArray(0, innerView), SdkError_Ok);
    SeriObject leafView(utils::JsonLoad::instance);
    ASSERT_EQ(innerView.getSeriObject(0, leafView), SdkError_Ok);
    EXPECT_EQ(leafView.info(), document.info());
    EXPECT_EQ(leafView.info()->extension, ".d");
}

TEST_F(SeriContainers, NonFiniteNumbersAreRefused)
{
    // JSON has no way to write NaN or infinity, so a set of such a value must fail at once and not
    // when the text is made. Both double and float are tried.
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    SeriObject object(utils::JsonSave::instance);
    EXPECT_EQ(object.set("d", nan), SdkError_InvalidArgument);
    EXPECT_EQ(object.set("d", -inf), SdkError_InvalidArgument);
    EXPECT_EQ(object.set("f", std::numeric_limits<float>::quiet_NaN()), SdkError_InvalidArgument);
    EXPECT_EQ(object.set("f", std::numeric_limits<float>::infinity()), SdkError_InvalidArgument);
    EXPECT_EQ(object.set("ok", 1.5), SdkError_Ok);
    // The refused sets must not leave a key behind either: "d" and "f" are absent, not present
    // with an empty value.
    EXPECT_EQ(object.keys(), std::vector<std::string>{"ok"});
    // An existing entry is not spoiled either.
    EXPECT_EQ(object.set("ok", nan), SdkError_InvalidArgument);
    double ok = 0;
    EXPECT_EQ(object.get("ok", ok), SdkError_Ok);
    EXPECT_EQ(ok, 1.5);

    SeriArray list(utils::JsonSave::instance);
    EXPECT_EQ(list.add(inf), SdkError_InvalidArgument);
    EXPECT_EQ(list.add(std::numeric_limits<float>::quiet_NaN()), SdkError_InvalidArgument);
    EXPECT_EQ(list.add(2.5f), SdkError_Ok);
    // The two refused adds took no place in the array, so 2.5 is its one element.
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(SeriContainers, VariantHoldsAnObjectUnderItsKey)
{
    Variant variant;
    variant.set("any", std::string("thing"));
    SeriObject saved(utils::JsonSave::instance);
    ASSERT_EQ(variant.save(saved), SdkError_Ok);
    // A variant's content is saved one level down, under the key "variant", while its own text has
    // no such key.
    EXPECT_EQ(saved.stringfy(), R"({"variant":{"any":"thing"}})");
    // The save copied: the variant keeps its own content.
    EXPECT_EQ(variant.stringfy(), R"({"any":"thing"})");

    // Copying by constructor and by assignment both give separate content: the change to copy does
    // not show in variant, and the assignment then replaces that change.
    Variant copy(variant);
    copy.set("any", 1);
    EXPECT_EQ(variant.stringfy(), R"({"any":"thing"})");
    copy = variant;
    EXPECT_EQ(copy.stringfy(), R"({"any":"thing"})");

    Variant loaded;
    // The load looks for the "variant" key, so it takes the object that save filled, not the
    // variant's own text.
    ASSERT_EQ(loaded.load(saved), SdkError_Ok);
    EXPECT_EQ(loaded.stringfy(), R"({"any":"thing"})");
    // The load copied too.
    loaded.set("more", 2);
    EXPECT_EQ(saved.stringfy(), R"({"variant":{"any":"thing"}})");
}

TEST_F(SeriContainers, VariantLoadOfAMissingKeyFollowsTheHandler)
{
    // One source lacks the key and the other has a number where an object belongs, so the two
    // possible failures of the load are tried in turn.
    const SeriObjectPeer empty("{}");
    const SeriObjectPeer wrong(R"({"variant":3})");
    for (const utils::ErrorResponseType answer : {utils::ErrorResponseType_Stop, utils::ErrorResponseType_Skip}) {
        // A new log for each answer keeps the codes of the first round out of the second.
        HandlerLog log;
        answerEveryError(answer, log);
        Variant variant;
        variant.set("kept", 1);
        const bool stops = answer == utils::ErrorResponseType_Stop;
        // Stop makes the load return the code and Skip turns it into Ok. In both cases the handler
        // is told, and the content set before is kept.
        EXPECT_EQ(variant.load(empty), stops ? SdkError_NotFound : SdkError_Ok);
        EXPECT_EQ(variant.load(wrong), stops ? SdkError_WrongType : SdkError_Ok);
        EXPECT_EQ(variant.stringfy(), R"({"kept":1})");
        // The outer parentheses keep the comma between the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(log.codes, (std::vector<SdkError>{SdkError_NotFound, SdkError_WrongType}));
    }
}
