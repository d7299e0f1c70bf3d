// The saved positions editor: a working copy of the profile's list, written back only on OK.
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "QDragTreeWidget.h"
#include "StoredCoordinatesEditor.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

UserCoord coord(const char *name, float x, float y, float z = 0.0f, bool includeZ = false)
{
    UserCoord c;
    c.name = QString::fromUtf8(name);
    c.XPos = x, c.YPos = y, c.ZPos = z;
    c.IncludeZ = includeZ;
    return c;
}

QStringList names(const QVector<UserCoord> &list)
{
    QStringList out;
    for (const UserCoord &c : list)
        out << c.name;
    return out;
}

class SavedPositions : public ::testing::Test
{
protected:
    void TearDown() override { SetDisplayUnits(0); }

    // Opens the editor on the profile as the Move dock does.
    void open(bool zAvailable = false)
    {
        editor = std::make_unique<StoredCoordinatesEditor>();
        editor->profile = &profile;
        editor->headX = 12.5f, editor->headY = 7.25f, editor->headZ = 3.0f;
        editor->zAvailable = zAvailable;
        editor->show();
        tree = w<QDragTreeWidget>("twList");
    }
    template <typename T>
    T *w(const char *name) { return editor->findChild<T *>(QLatin1String(name)); }
    QTreeWidgetItem *row(int k) { return tree->topLevelItem(k); }
    void clickRow(int k) { tree->setCurrentItem(row(k)), editor->on_twList_itemClicked(row(k), 0); }
    QStringList shownNames()
    {
        QStringList out;
        for (int k = 0; k < tree->topLevelItemCount(); ++k)
            out << row(k)->text(0);
        return out;
    }
    void press(QDialogButtonBox::StandardButton b) { w<QDialogButtonBox>("buttonBox")->button(b)->click(); }
    bool editable() { return w<QGroupBox>("grpEditInfo")->isEnabled(); }
    // Whether the check box itself is on, whatever its group shows.
    bool zEnabled() { return w<QCheckBox>("cbIncludeZ")->isEnabledTo(w<QGroupBox>("grpEditInfo")); }

    DeviceProfile profile;
    std::unique_ptr<StoredCoordinatesEditor> editor;
    QDragTreeWidget *tree = nullptr;
};

TEST_F(SavedPositions, FormAndEmptyListAddsAtTheHead)
{
    open();
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Saved Positions"));
    EXPECT_EQ(editor->size(), QSize(483, 300));
    EXPECT_FALSE(editor->windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(tree->headerItem()->text(0), QStringLiteral("Name"));
    EXPECT_EQ(tree->headerItem()->text(1), QStringLiteral("Position"));
    EXPECT_EQ(tree->dragDropMode(), QAbstractItemView::InternalMove);
    EXPECT_EQ(w<QDoubleSpinBox>("sbXPos")->maximum(), 10000.0);
    EXPECT_EQ(w<QDoubleSpinBox>("sbXPos")->decimals(), 2);
    EXPECT_FALSE(zEnabled()); // no Z axis
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_FALSE(editable());

    w<QPushButton>("pbAddNew")->click();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(row(0)->text(0), QStringLiteral("<None>"));
    EXPECT_EQ(row(0)->text(1), QStringLiteral("X: 12.50, Y: 7.25"));
    EXPECT_EQ(tree->currentItem(), row(0));
    EXPECT_TRUE(editable());
    EXPECT_EQ(editor->selectedRow(), 0);
    EXPECT_EQ(editor->focusWidget(), w<QLineEdit>("leName"));
    ASSERT_EQ(editor->workingList().size(), 1);
    EXPECT_FALSE(editor->workingList().at(0).IncludeZ);
    EXPECT_FLOAT_EQ(editor->workingList().at(0).ZPos, 3.0f);

    w<QLineEdit>("leName")->setText(QStringLiteral("Corner"));
    EXPECT_EQ(row(0)->text(0), QStringLiteral("Corner"));
    EXPECT_TRUE(profile.UserCoords.isEmpty()); // not before OK
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(editor->result(), QDialog::Accepted);
    ASSERT_EQ(profile.UserCoords.size(), 1);
    EXPECT_EQ(profile.UserCoords.at(0).name, QStringLiteral("Corner"));
    EXPECT_FLOAT_EQ(profile.UserCoords.at(0).XPos, 12.5f);
}

TEST_F(SavedPositions, WithoutAProfileNothingIsLoadedOrStored)
{
    editor = std::make_unique<StoredCoordinatesEditor>();
    editor->show();
    w<QPushButton>("pbAddNew")->click();
    EXPECT_EQ(w<QDragTreeWidget>("twList")->topLevelItemCount(), 1);
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(editor->result(), QDialog::Accepted);
}

TEST_F(SavedPositions, InchFieldsConvertBothWays)
{
    SetDisplayUnits(2);
    profile.UserCoords = {coord("Inch", 25.4f, 50.8f)};
    open();
    EXPECT_EQ(w<QDoubleSpinBox>("sbXPos")->decimals(), 4);
    EXPECT_EQ(row(0)->text(1), QStringLiteral("X: 1.0000, Y: 2.0000"));
    clickRow(0);
    EXPECT_NEAR(w<QDoubleSpinBox>("sbXPos")->value(), 1.0, 1e-4);
    EXPECT_NEAR(w<QDoubleSpinBox>("sbYPos")->value(), 2.0, 1e-4);
    w<QDoubleSpinBox>("sbXPos")->setValue(2.0);
    EXPECT_EQ(row(0)->text(1), QStringLiteral("X: 2.0000, Y: 2.0000"));
    press(QDialogButtonBox::Ok);
    EXPECT_NEAR(profile.UserCoords.at(0).XPos, 50.8f, 1e-3);
    EXPECT_NEAR(profile.UserCoords.at(0).YPos, 50.8f, 1e-3);
}

TEST_F(SavedPositions, ClampedFieldKeepsTheEntryUntilEdited)
{
    profile.UserCoords = {coord("Far", 20000.0f, 5.0f)};
    open();
    clickRow(0);
    EXPECT_EQ(w<QDoubleSpinBox>("sbXPos")->value(), 10000.0);
    w<QDoubleSpinBox>("sbYPos")->setValue(6.0);
    press(QDialogButtonBox::Ok);
    EXPECT_FLOAT_EQ(profile.UserCoords.at(0).XPos, 20000.0f);
    EXPECT_FLOAT_EQ(profile.UserCoords.at(0).YPos, 6.0f);
}

TEST_F(SavedPositions, IncludeZShowsAndDropsTheThirdNumber)
{
    profile.UserCoords = {coord("Focus", 10.0f, 20.0f, 1.5f, true)};
    open(true);
    auto *includeZ = w<QCheckBox>("cbIncludeZ");
    EXPECT_TRUE(zEnabled());
    EXPECT_EQ(row(0)->text(1), QStringLiteral("X: 10.00, Y: 20.00, Z: 1.50"));
    clickRow(0);
    EXPECT_TRUE(includeZ->isChecked());
    includeZ->click();
    EXPECT_EQ(row(0)->text(1), QStringLiteral("X: 10.00, Y: 20.00"));
    EXPECT_FALSE(editor->workingList().at(0).IncludeZ);
    w<QDoubleSpinBox>("sbZPos")->setValue(4.0);
    includeZ->click();
    EXPECT_EQ(row(0)->text(1), QStringLiteral("X: 10.00, Y: 20.00, Z: 4.00"));
}

TEST_F(SavedPositions, DeleteSelectsTheNextOrEmptiesTheFields)
{
    profile.UserCoords = {coord("A", 1, 1), coord("B", 2, 2)};
    open();
    clickRow(0);
    w<QPushButton>("pbDelete")->click();
    EXPECT_EQ(names(editor->workingList()), QStringList{QStringLiteral("B")});
    EXPECT_TRUE(editable());
    EXPECT_EQ(w<QLineEdit>("leName")->text(), QStringLiteral("B"));

    w<QPushButton>("pbDelete")->click();
    EXPECT_TRUE(editor->workingList().isEmpty());
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_FALSE(editable());
    EXPECT_TRUE(w<QLineEdit>("leName")->text().isEmpty());
    EXPECT_EQ(editor->selectedRow(), -1);
    w<QPushButton>("pbDelete")->click(); // nothing current: nothing happens
    press(QDialogButtonBox::Ok);
    EXPECT_TRUE(profile.UserCoords.isEmpty());
}

TEST_F(SavedPositions, SortPutsUpperCaseFirstAndClearsTheSelection)
{
    profile.UserCoords = {coord("Zeta", 1, 1), coord("alpha", 2, 2), coord("Beta", 3, 3)};
    open();
    clickRow(1);
    w<QPushButton>("pbSortByName")->click();
    const QStringList sorted = {QStringLiteral("Beta"), QStringLiteral("Zeta"), QStringLiteral("alpha")};
    EXPECT_EQ(names(editor->workingList()), sorted);
    EXPECT_EQ(shownNames(), sorted);
    EXPECT_FALSE(editable());
    EXPECT_EQ(editor->selectedRow(), -1);
    // The entries keep their coordinates through the sort.
    EXPECT_FLOAT_EQ(editor->workingList().at(0).XPos, 3.0f);
}

TEST_F(SavedPositions, DraggedRowIsStoredInItsNewPlace)
{
    profile.UserCoords = {coord("One", 1, 1), coord("Two", 2, 2), coord("Three", 3, 3)};
    open();
    clickRow(2);
    // As the tree does on a drop: the row moves, then the move is announced.
    QTreeWidgetItem *item = tree->takeTopLevelItem(2);
    tree->insertTopLevelItem(0, item);
    emit tree->itemMoved(2, 0);
    EXPECT_FALSE(editable());
    // Typing now must not rename whichever entry took the old row.
    w<QLineEdit>("leName")->setText(QStringLiteral("x"));
    press(QDialogButtonBox::Ok);
    EXPECT_EQ(names(profile.UserCoords),
              (QStringList{QStringLiteral("Three"), QStringLiteral("One"), QStringLiteral("Two")}));
    EXPECT_FLOAT_EQ(profile.UserCoords.at(0).XPos, 3.0f);
}

TEST_F(SavedPositions, CancelLeavesTheProfileAsItWas)
{
    profile.UserCoords = {coord("Keep", 5, 6, 7, true), coord("Also", 8, 9)};
    open(true);
    clickRow(0);
    w<QLineEdit>("leName")->setText(QStringLiteral("Changed"));
    w<QDoubleSpinBox>("sbXPos")->setValue(50.0);
    w<QPushButton>("pbAddNew")->click();
    clickRow(1);
    w<QPushButton>("pbDelete")->click();
    w<QPushButton>("pbSortByName")->click();
    press(QDialogButtonBox::Cancel);
    EXPECT_EQ(editor->result(), QDialog::Rejected);
    ASSERT_EQ(profile.UserCoords.size(), 2);
    EXPECT_EQ(names(profile.UserCoords), (QStringList{QStringLiteral("Keep"), QStringLiteral("Also")}));
    EXPECT_FLOAT_EQ(profile.UserCoords.at(0).XPos, 5.0f);
    EXPECT_TRUE(profile.UserCoords.at(0).IncludeZ);
}

} // namespace
