/*
 * Edits a list of named positions shown as rows of a tree, with fields for the selected entry. Row
 * n of the tree stands for entry n of m_list, so adding, deleting, sorting and moving must keep
 * both in the same order. selectItem() fills the fields from an entry, and the field slots write
 * each change back through editedEntry() and redraw its row. The profile is read on the first show
 * and written when the dialog is accepted.
 */
#include "StoredCoordinatesEditor.h"
#include "ui_StoredCoordinatesEditor.h"

#include "DisplayUnits.h"
#include "DisplayUnitsSpinBox.h"

#include <QShowEvent>

#include <algorithm>

StoredCoordinatesEditor::StoredCoordinatesEditor(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::StoredCoordinatesEditor>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    for (QDoubleSpinBox *box : {ui->sbXPos, ui->sbYPos, ui->sbZPos})
        SetupDistanceSpinBox(box, 0.0f, 10000.0f, 1.0f, 2);
}

// Defined here, where the generated form class is complete, as unique_ptr needs it to delete the
// form.
StoredCoordinatesEditor::~StoredCoordinatesEditor() = default;

void StoredCoordinatesEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A show without a profile leaves the flag set, so a later show can still load the list. Once
    // loaded, showing again keeps the working copy and its edits.
    if (!m_firstShow || profile == nullptr)
        return;
    m_list = profile->UserCoords;
    ui->cbIncludeZ->setEnabled(zAvailable);
    reloadList();
    m_firstShow = false;
}

// Rebuilds the rows but leaves m_row alone, so a caller that reorders the list must also clear the
// selection.
void StoredCoordinatesEditor::reloadList()
{
    ui->twList->clear();
    for (const UserCoord &c : m_list) {
        auto *item = new QTreeWidgetItem(ui->twList);
        setItemTexts(item, c);
    }
}

void StoredCoordinatesEditor::setItemTexts(QTreeWidgetItem *item, const UserCoord &c) const
{
    // The decimals follow the display unit: index 0 or 1 gives 2, a higher index gives 4.
    const int d = DisplayUnitsIndex > 1 ? 4 : 2;
    auto shown = [d](float mm) { return QString::number(ToDisplayDistance(mm), 'f', d); };
    item->setText(0, c.name);
    if (c.IncludeZ)
        item->setText(1, QStringLiteral("X: %1, Y: %2, Z: %3").arg(shown(c.XPos), shown(c.YPos), shown(c.ZPos)));
    else
        item->setText(1, QStringLiteral("X: %1, Y: %2").arg(shown(c.XPos), shown(c.YPos)));
}

void StoredCoordinatesEditor::selectItem(QTreeWidgetItem *item)
{
    const int row = ui->twList->indexOfTopLevelItem(item);
    if (row < 0 || row >= m_list.size())
        return;
    const UserCoord &c = m_list.at(row);
    // Filling the fields must not write their (possibly clamped) values back.
    m_updating = true;
    // The setters below emit the change signals handled by this class; with m_updating raised,
    // editedEntry() returns null and those slots do nothing. Otherwise they would write to the
    // entry at the old m_row, which still names the previous selection here.
    ui->leName->setText(c.name);
    ui->sbXPos->setValue(ToDisplayDistance(c.XPos));
    ui->sbYPos->setValue(ToDisplayDistance(c.YPos));
    ui->sbZPos->setValue(ToDisplayDistance(c.ZPos));
    ui->cbIncludeZ->setChecked(c.IncludeZ);
    m_updating = false;
    ui->grpEditInfo->setEnabled(true);
    m_row = row;
}

void StoredCoordinatesEditor::clearSelection()
{
    // Reset before the name is cleared: clearing emits textChanged, which would otherwise blank
    // the name of the entry being left.
    m_row = -1;
    ui->leName->clear();
    ui->grpEditInfo->setEnabled(false);
}

void StoredCoordinatesEditor::on_twList_itemClicked(QTreeWidgetItem *item, int)
{
    selectItem(item);
}

UserCoord *StoredCoordinatesEditor::editedEntry()
{
    if (m_updating || m_row < 0 || m_row >= m_list.size())
        return nullptr;
    // The pointer is good only until the list is next changed in size or order, so the slots use
    // it at once and do not keep it.
    return &m_list[m_row];
}

void StoredCoordinatesEditor::refreshEditedItem()
{
    if (QTreeWidgetItem *item = ui->twList->topLevelItem(m_row))
        setItemTexts(item, m_list.at(m_row));
}

void StoredCoordinatesEditor::on_leName_textChanged(const QString &arg1)
{
    if (UserCoord *c = editedEntry()) {
        c->name = arg1;
        refreshEditedItem();
    }
}

// Only the edited coordinate is converted back to millimetres; the others keep their exact stored
// values, whatever their boxes show.
void StoredCoordinatesEditor::on_sbXPos_valueChanged(double value)
{
    if (UserCoord *c = editedEntry()) {
        c->XPos = FromDisplayDistance(float(value));
        refreshEditedItem();
    }
}

void StoredCoordinatesEditor::on_sbYPos_valueChanged(double value)
{
    if (UserCoord *c = editedEntry()) {
        c->YPos = FromDisplayDistance(float(value));
        refreshEditedItem();
    }
}

void StoredCoordinatesEditor::on_sbZPos_valueChanged(double value)
{
    if (UserCoord *c = editedEntry()) {
        c->ZPos = FromDisplayDistance(float(value));
        refreshEditedItem();
    }
}

void StoredCoordinatesEditor::on_cbIncludeZ_stateChanged(int state)
{
    if (UserCoord *c = editedEntry()) {
        c->IncludeZ = state != Qt::Unchecked;
        refreshEditedItem();
    }
}

void StoredCoordinatesEditor::on_pbAddNew_clicked()
{
    UserCoord c;
    c.name = QStringLiteral("<None>");
    c.XPos = headX, c.YPos = headY, c.ZPos = headZ;
    c.IncludeZ = false;
    // The entry goes in before its row is selected, because selectItem() ignores a row that has no
    // entry in the list.
    m_list.append(c);
    auto *item = new QTreeWidgetItem(ui->twList);
    setItemTexts(item, c);
    ui->twList->setCurrentItem(item);
    selectItem(item);
    ui->leName->setFocus();
}

void StoredCoordinatesEditor::on_pbDelete_clicked()
{
    QTreeWidgetItem *item = ui->twList->currentItem();
    if (item == nullptr)
        return;
    const int row = ui->twList->indexOfTopLevelItem(item);
    // The row number is taken while the item still exists, and the entry is removed along with it.
    // With entries A, B and C, deleting B leaves C at row 1 in both.
    if (row >= 0 && row < m_list.size())
        m_list.removeAt(row);
    delete item;
    // Deleting the item may make another row current. It is selected afresh, since m_row still
    // holds the number from before the removal.
    if (QTreeWidgetItem *next = ui->twList->currentItem())
        selectItem(next);
    else
        clearSelection();
}

// "Zed" comes before "apple". Entries with equal names may change places, as std::sort keeps no
// order among them.
void StoredCoordinatesEditor::on_pbSortByName_clicked()
{
    // Plain code-unit order: upper-case letters before lower-case ones.
    std::sort(m_list.begin(), m_list.end(), [](const UserCoord &a, const UserCoord &b) { return a.name < b.name; });
    reloadList();
    clearSelection();
}

void StoredCoordinatesEditor::on_twList_itemMoved(int from, int to)
{
    // The tree has moved its row already; the entry follows.
    if (from < 0 || from >= m_list.size() || to < 0 || to >= m_list.size())
        return;
    // Takes the entry out and puts it back at its final index: moving 0 to 2 turns A, B, C into B,
    // C, A.
    m_list.move(from, to);
    // No row stays current, so Delete cannot take an entry the fields no longer show.
    ui->twList->setCurrentItem(nullptr);
    clearSelection();
}

void StoredCoordinatesEditor::on_buttonBox_accepted()
{
    // The whole list is replaced, so changes made to the profile's list while the dialog was open
    // are overwritten. Without a profile the dialog just closes as accepted.
    if (profile != nullptr)
        profile->UserCoords = m_list;
    accept();
}
