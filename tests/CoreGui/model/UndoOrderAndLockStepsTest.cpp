// Drawing order, locks and notification steps: undo gives back exactly the order and flags
// before the step, redo those after it, also when several neighbours move together.
#include "ShapeStepFixture.h"
#include "UndoChangeDrawOrder.h"
#include "UndoChangeShapeLocks.h"
#include "UndoGroup.h"
#include "UndoShapeLEEvents.h"

#include <ostream>

namespace {

// Checks steps that reorder shapes, lock them, or only send notifications. Five shapes named a to
// e are placed in that order, and the tests select them by name and read the drawing order back as
// text. A table drives the reordering cases through construct, undo, redo and undo. The steps act
// when constructed, so the event recorder is emptied at the points where only later notifications
// should count.
class UndoOrderAndLockSteps : public ShapeStepFixture
{
protected:
    void SetUp() override
    {
        for (const char *n : {"a", "b", "c", "d", "e"})
            shapes.insert(QLatin1String(n), place(QLatin1String(n)));
    }
    // Keeps the order in which the names are written, so "d a c" gives d, a, c and a test can hand
    // over a selection that is not in drawing order. A name that is not in the map yields a null
    // pointer.
    QVector<Shape *> pick(const char *list) const
    {
        QVector<Shape *> out;
        for (const QString &n : QString::fromLatin1(list).split(QLatin1Char(' '),
                                                                Qt::SkipEmptyParts))
            out.append(shapes.value(n));
        return out;
    }
    QMap<QString, Shape *> shapes;
};

struct OrderCase
{
    // Also becomes the last part of the test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char *name;
    const char *moved;
    bool forward;
    bool toEnd;
    // The full expected order from back to front: the last name is drawn on top.
    const char *after;
};

// GoogleTest finds this overload through the parameter's namespace and uses it to print a case;
// without it a failure would show the raw bytes of the struct.
void PrintTo(const OrderCase &c, std::ostream *os)
{
    *os << c.name;
}

class UndoChangeDrawOrderCases : public UndoOrderAndLockSteps,
                                 public testing::WithParamInterface<OrderCase> {};

TEST_P(UndoChangeDrawOrderCases, UndoGivesTheOrderBeforeAndRedoTheOrderAfter)
{
    const OrderCase &c = GetParam();
    const QString before = order();
    UndoChangeDrawOrder step(pick(c.moved), c.forward, c.toEnd);
    EXPECT_EQ(order(), QLatin1String(c.after));
    // Drops the notifications of the set-up and of the construction, so the final check counts the
    // three calls below.
    window.take();
    step.undo();
    EXPECT_EQ(order(), before);
    step.redo();
    EXPECT_EQ(order(), QLatin1String(c.after));
    step.undo();
    EXPECT_EQ(order(), before);
    // One notification for each of undo, redo and undo, even in the cases where the order does not
    // change.
    EXPECT_EQ(window.take(), (QVector<int>{LE_ShapesModified, LE_ShapesModified,
                                           LE_ShapesModified}));
}

// Selected neighbours move as one block: with "b c" going forward, d passes both and gives a d b c
// e. A block already at the end stays put instead of swapping its own members. Moving to an end
// keeps the drawing order and not the order of selection, so "d a c" ends as a c d.
const OrderCase orderCases[] = {
    {"OneForward", "b", true, false, "a c b d e"},
    {"OneBack", "c", false, false, "a c b d e"},
    {"SecondBackGoesToTheHead", "b", false, false, "b a c d e"},
    {"LastForwardStays", "e", true, false, "a b c d e"},
    {"FirstBackStays", "a", false, false, "a b c d e"},
    {"NeighboursForwardAsABlock", "b c", true, false, "a d b c e"},
    {"NeighboursBackAsABlock", "c d", false, false, "a c d b e"},
    {"ABlockAtTheFrontStays", "d e", true, false, "a b c d e"},
    {"ToTheFront", "b", true, true, "a c d e b"},
    {"FirstToTheFront", "a", true, true, "b c d e a"},
    {"ToTheBack", "d", false, true, "d a b c e"},
    {"SeveralToTheFrontKeepTheirOrder", "d a c", true, true, "b e a c d"},
    {"SeveralToTheBackKeepTheirOrder", "e b", false, true, "b e a c d"},
};

INSTANTIATE_TEST_SUITE_P(Moves, UndoChangeDrawOrderCases, testing::ValuesIn(orderCases),
                         [](const testing::TestParamInfo<OrderCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(UndoOrderAndLockSteps, NamesFollowTheDirection)
{
    // Both shapes already stand at the end they are sent to, so the name has to follow from the
    // direction and not from an actual change.
    EXPECT_EQ(UndoChangeDrawOrder(pick("e"), true, true).name(),
              QStringLiteral("Move selection forward"));
    EXPECT_EQ(UndoChangeDrawOrder(pick("a"), false, false).name(),
              QStringLiteral("Move selection back"));
}

TEST_F(UndoOrderAndLockSteps, LockingRecordsOnlyTheShapesThatChange)
{
    // Locked before the step exists, so the step must leave this shape out of its record.
    shapes.value("b")->setUser(Shape::locked, true);
    window.take();
    UndoChangeShapeLocks step(pick("a b c"), true);
    EXPECT_EQ(step.shapes, pick("a c"));
    EXPECT_TRUE(shapes.value("a")->testUser(Shape::locked));
    EXPECT_EQ(window.take(), (QVector<int>{LE_ShapePropertiesChanged, LE_DocumentModified}));
    step.undo();
    EXPECT_FALSE(shapes.value("a")->testUser(Shape::locked));
    // Had the step recorded this shape too, undo would have unlocked it, although it was locked
    // beforehand.
    EXPECT_TRUE(shapes.value("b")->testUser(Shape::locked));
    EXPECT_FALSE(shapes.value("c")->testUser(Shape::locked));
    step.redo();
    EXPECT_TRUE(shapes.value("c")->testUser(Shape::locked));
    EXPECT_EQ(step.name(), QStringLiteral("Lock Shapes"));
    // This shape is not locked, so nothing changes, and the name still follows the requested flag.
    EXPECT_EQ(UndoChangeShapeLocks(pick("d"), false).name(), QStringLiteral("Unlock Shapes"));
}

// Records the steps of a group as they run.
class Marker : public UndoNode
{
public:
    // The log is borrowed and has to outlive the marker. Constructing a marker writes nothing.
    explicit Marker(QVector<int> *log) : m_log(log) {}
    QString name() const override { return QStringLiteral("m"); }
    void undo() override { m_log->append(-1); }
    void redo() override { m_log->append(1); }

private:
    QVector<int> *m_log;
};

TEST_F(UndoOrderAndLockSteps, ANotificationStepLastInAGroupTellsFirstOnUndoAndLastOnRedo)
{
    UndoGroup group(QStringLiteral("Edit Shape Properties"));
    // The marker writes into the recorder's own list, so its entries and the notifications appear
    // in one sequence and their relative order can be checked.
    group.children.insertAfter(nullptr, new Marker(&window.types));
    window.take();
    auto *events = new UndoShapeLEEvents();
    // Constructing the step already sends both notifications, as the first run of the edit.
    EXPECT_EQ(window.take(), (QVector<int>{LE_ShapePropertiesChanged, LE_DocumentModified}));
    EXPECT_EQ(events->name(), QString());
    group.children.insertAfter(nullptr, events);   // newest at the head
    // Undo runs from the head, newest first, so the notifications come ahead of the marker's -1.
    // Redo runs from the tail, so they follow its 1 and are sent once the edit is in place again.
    group.undo();
    EXPECT_EQ(window.take(), (QVector<int>{LE_ShapePropertiesChanged, LE_DocumentModified, -1}));
    group.redo();
    EXPECT_EQ(window.take(), (QVector<int>{1, LE_ShapePropertiesChanged, LE_DocumentModified}));
}

} // namespace
