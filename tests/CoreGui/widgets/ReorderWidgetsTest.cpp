#include "QDragTreeWidget.h"
#include "QDynamicComboBox.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Reaches the drag handlers directly: outside a real drag, Qt delivers a drop only to a widget
// that accepted the drag's entry, which an internal-move view does only for its own drags.
class TestTree : public QDragTreeWidget
{
public:
    using QDragTreeWidget::dragEnterEvent;
    using QDragTreeWidget::dropEvent;
};

// A list of rows "0" … "n-1", shown so that rows have places to drop on.
struct DragTree
{
    explicit DragTree(int rows)
    {
        tree.setDragDropMode(QAbstractItemView::InternalMove);
        for (int i = 0; i < rows; ++i)
            tree.addTopLevelItem(new QTreeWidgetItem(QStringList{QString::number(i)}));
        tree.resize(200, 300);
        tree.show();
        // Rows have their places once the view was laid out on screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }
    // Drags the current row to `at` (viewport coordinates), events sent directly.
    void drag(int fromRow, const QPoint &at)
    {
        tree.setCurrentItem(tree.topLevelItem(fromRow));
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        tree.dragEnterEvent(&enter);
        QDropEvent drop(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        tree.dropEvent(&drop);
        dropAccepted = drop.isAccepted();
        dropAction = drop.dropAction();
    }
    QPoint rowCentre(int row) const { return tree.visualItemRect(tree.topLevelItem(row)).center(); }
    QStringList order() const
    {
        QStringList out;
        for (int i = 0; i < tree.topLevelItemCount(); ++i)
            out << tree.topLevelItem(i)->text(0);
        return out;
    }
    TestTree tree;
    QMimeData mime;
    bool dropAccepted = false;
    Qt::DropAction dropAction = Qt::IgnoreAction;
};

} // namespace

TEST(QDragTreeWidget, DropMovesTheRowAndReportsIt)
{
    struct Case
    {
        int rows, from, onto;
        QStringList order;
        int to; // -1: nothing is reported
    };
    const Case cases[] = {
        {4, 3, 0, {"3", "0", "1", "2"}, 0},
        {3, 0, 2, {"1", "2", "0"}, 2},
        {3, 2, 0, {"2", "0", "1"}, 0},
        {3, 1, 1, {"0", "1", "2"}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from * 10 + c.onto);
        DragTree t(c.rows);
        QSignalSpy moved(&t.tree, &QDragTreeWidget::itemMoved);
        t.drag(c.from, t.rowCentre(c.onto));
        EXPECT_EQ(t.order(), c.order);
        if (c.to < 0) {
            EXPECT_EQ(moved.count(), 0);
            EXPECT_FALSE(t.dropAccepted);
        } else {
            // Not reported back as a move: the drag's source would then remove the selected rows.
            EXPECT_TRUE(t.dropAccepted);
            EXPECT_EQ(t.dropAction, Qt::IgnoreAction);
            ASSERT_EQ(moved.count(), 1);
            EXPECT_EQ(moved.at(0).at(0).toInt(), c.from);
            EXPECT_EQ(moved.at(0).at(1).toInt(), c.to);
        }
    }
}

TEST(QDragTreeWidget, DropBelowTheLastRowOrOfAChildDoesNothing)
{
    DragTree t(3);
    QSignalSpy moved(&t.tree, &QDragTreeWidget::itemMoved);
    t.drag(0, QPoint(10, t.tree.viewport()->height() - 2));
    EXPECT_EQ(t.order(), QStringList({"0", "1", "2"}));

    auto *child = new QTreeWidgetItem(QStringList{QStringLiteral("child")});
    t.tree.topLevelItem(2)->addChild(child);
    t.tree.expandAll();
    QDragEnterEvent enter(t.rowCentre(0), Qt::MoveAction, &t.mime, Qt::LeftButton, Qt::NoModifier);
    t.tree.setCurrentItem(child);
    t.tree.dragEnterEvent(&enter);
    QDropEvent drop(t.rowCentre(0), Qt::MoveAction, &t.mime, Qt::LeftButton, Qt::NoModifier);
    t.tree.dropEvent(&drop);
    EXPECT_EQ(t.order(), QStringList({"0", "1", "2"}));
    EXPECT_EQ(child->parent(), t.tree.topLevelItem(2));
    EXPECT_EQ(moved.count(), 0);
    EXPECT_FALSE(drop.isAccepted());
}

TEST(QDynamicComboBox, OwnerRefillsTheListBeforeItOpens)
{
    QDynamicComboBox box;
    box.addItem(QStringLiteral("stale"));
    QStringList seenAtOpen;
    QObject::connect(&box, &QDynamicComboBox::popupShown, &box, [&] {
        box.clear();
        box.addItems({QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyACM0")});
    });
    QSignalSpy shown(&box, &QDynamicComboBox::popupShown);
    box.show();
    QTest::mouseClick(&box, Qt::LeftButton);
    EXPECT_EQ(shown.count(), 1);
    ASSERT_NE(box.view(), nullptr);
    EXPECT_EQ(box.view()->model()->rowCount(), 2);
    EXPECT_EQ(box.itemText(1), QStringLiteral("/dev/ttyACM0"));
    box.hidePopup();
}
