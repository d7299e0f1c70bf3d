// Arrange commands from the window's menus and keys: grouping, draw order and moving the
// selection to the bed's corners, edges and centre, each one undo entry.
#include "WindowStepsFixture.h"

// Auto Group makes one group per outer shape with shapes nested in it, all in one undo entry;
// with a selection only the selected outer shapes make groups, and the groups made take the
// selection's place. With nothing selected nothing is selected afterwards.
TEST_F(WindowStepsTest, AutoGroupOfSeveralOuterShapesIsOneEntry)
{
    const struct
    {
        const char *what;
        QStringList selected;
        QStringList after;
        QStringList selectedAfter; // the outer shapes whose new groups are the selection
        const char *undoName;
    } rows[] = {
        {"nothing selected", {}, {"(O1 I1)", "(O2 I2)", "L"}, {}, ""},
        {"one outer shape selected", {"O2"}, {"O1", "I1", "(O2 I2)", "L"}, {"O2"}, "Group shapes"},
        {"both outer shapes selected", {"O1", "O2"}, {"(O1 I1)", "(O2 I2)", "L"}, {"O1", "O2"}, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        names.clear();
        QHash<QString, Shape *> byName;
        byName["O1"] = rect("O1", 0, 0, 100, 100);
        byName["I1"] = rect("I1", 10, 10, 10, 10);
        byName["O2"] = rect("O2", 200, 0, 100, 100);
        byName["I2"] = rect("I2", 210, 10, 10, 10);
        byName["L"] = rect("L", 400, 0);
        QVector<Shape *> chosen;
        for (const QString &n : row.selected)
            chosen << byName.value(n);
        select(chosen);
        GlobalUndoManager.clear();
        action("actionAuto_Group")->trigger();
        ASSERT_EQ(undoCount(), 1);
        QStringList got = topLevel(), want = row.after;
        got.sort(), want.sort(); // a new group goes to the end of the document
        EXPECT_EQ(got, want);
        if (*row.undoName)
            EXPECT_EQ(GlobalUndoManager.undoText(), QLatin1String(row.undoName));
        QVector<Shape *> groups;
        for (const QString &n : row.selectedAfter) {
            ASSERT_NE(byName[n]->parent, nullptr) << n.toStdString();
            groups << byName[n]->parent;
        }
        EXPECT_EQ(CurrentSelection->shapes, groups);
        action("actionUndo")->trigger();
        EXPECT_EQ(topLevel(), (QStringList{"O1", "I1", "O2", "I2", "L"}));
        EXPECT_EQ(CurrentSelection->shapes, chosen) << "undo gives the selection back";
        CurrentSelection->clear();
        while (Shape *s = CurrentDocument->firstShape()) {
            CurrentDocument->removeShape(s, true);
            delete s;
        }
        GlobalUndoManager.clear();
    }
}

// The four draw-order commands from their menu entries and from their keys (PgDown and PgUp on
// the canvas, with Ctrl all the way), each one entry that undoes: of A B C D drawn in that
// order, C goes one place back or to the back, B one place forward or to the front.
TEST_F(WindowStepsTest, DrawOrderCommandsMoveTheSelectionOnePlaceOrAllTheWay)
{
    window->resize(1200, 800);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Shape *a = rect("A", 0, 0);
    Shape *b = rect("B", 20, 0);
    Shape *c = rect("C", 40, 0);
    rect("D", 60, 0);
    const QStringList before{"A", "B", "C", "D"};
    const struct
    {
        const char *action;
        Qt::Key key;
        Qt::KeyboardModifiers held;
        const char *moved;
        QStringList after;
    } rows[] = {
        {"actionPush_backward_in_draw_order", Qt::Key_PageDown, Qt::NoModifier, "C", {"A", "C", "B", "D"}},
        {"actionPush_forward_in_draw_order", Qt::Key_PageUp, Qt::NoModifier, "B", {"A", "C", "B", "D"}},
        {"actionPush_to_back", Qt::Key_PageDown, Qt::ControlModifier, "C", {"C", "A", "B", "D"}},
        {"actionPush_to_front", Qt::Key_PageUp, Qt::ControlModifier, "B", {"A", "C", "D", "B"}},
    };
    auto *canvas = child<EditWindow>("ewEdit");
    for (const auto &row : rows) {
        for (bool byKey : {false, true}) {
            SCOPED_TRACE(std::string(row.action) + (byKey ? " by its key" : " from the menu"));
            ASSERT_EQ(topLevel(), before);
            select({QLatin1String(row.moved) == QLatin1String("C") ? c : b});
            QCoreApplication::processEvents();
            const int steps = undoCount();
            if (byKey) {
                canvas->setFocus(Qt::MouseFocusReason);
                QTest::keyClick(canvas, row.key, row.held);
            } else {
                action(row.action)->trigger();
            }
            EXPECT_EQ(topLevel(), row.after);
            EXPECT_EQ(undoCount(), steps + 1);
            action("actionUndo")->trigger();
            EXPECT_EQ(topLevel(), before);
        }
    }
    // A shape already at the front stays there.
    select({CurrentDocument->lastShape()});
    QCoreApplication::processEvents();
    action("actionPush_forward_in_draw_order")->trigger();
    EXPECT_EQ(topLevel(), before);
    select({a});
    QCoreApplication::processEvents();
    action("actionPush_backward_in_draw_order")->trigger();
    EXPECT_EQ(topLevel(), before);
}

// The nine Move to commands put the 40 x 20 mm selection at (100, 50) on the corners, edges and
// centre of the 600 x 400 mm bed; the edge commands move along one axis only. Each is one entry
// that undoes.
TEST_F(WindowStepsTest, MoveToCommandsPutTheSelectionOnTheBedsCornersEdgesAndCentre)
{
    ASSERT_NE(connectMachine(), nullptr);
    ASSERT_FLOAT_EQ(WorkArea::instance().areaWidth, 600.0f);
    ASSERT_FLOAT_EQ(WorkArea::instance().areaHeight, 400.0f);
    Shape *s = rect("S", 100, 50, 40, 20);
    const struct
    {
        const char *action;
        float x, y; // the lower-left corner after the command
    } rows[] = {
        {"actionMove_to_Page_Center", 280, 190}, {"actionMove_to_Upper_Left", 0, 380},
        {"actionMove_to_Upper_Right", 560, 380}, {"actionMove_to_Lower_Left", 0, 0},
        {"actionMove_to_Lower_Right", 560, 0},   {"actionMove_to_Left", 0, 50},
        {"actionMove_to_Right", 560, 50},        {"actionMove_to_Top", 100, 380},
        {"actionMove_to_Bottom", 100, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.action);
        select({s});
        QCoreApplication::processEvents();
        const int steps = undoCount();
        action(row.action)->trigger();
        EXPECT_NEAR(s->boundingBox().x, row.x, 1e-3f);
        EXPECT_NEAR(s->boundingBox().y, row.y, 1e-3f);
        EXPECT_NEAR(s->boundingBox().width, 40.0f, 1e-3f);
        EXPECT_EQ(undoCount(), steps + 1);
        action("actionUndo")->trigger();
        EXPECT_NEAR(s->boundingBox().x, 100.0f, 1e-3f);
        EXPECT_NEAR(s->boundingBox().y, 50.0f, 1e-3f);
    }
}
