/*
 * Records a mode chosen by the user as an undo step on the row's setting. While blocked is set,
 * index changes made by the program pass without a step.
 */
#include "CutComboBox.h"

#include "CutSetting.h"
#include "CutSettingTreeItem.h"
#include "UndoChangeCutSetting.h"
#include "UndoManager.h"

#include <QWheelEvent>

CutComboBox::CutComboBox(QTreeWidgetItem *item, int column, QWidget *parent)
    : QComboBox(parent), item(item), column(column)
{
    for (int type = 0; type < 3; ++type)
        addItem(cutTypeName(type));
    setToolTip(QObject::tr("Choose whether shapes on this layer are traced along the line, filled in, or both"));
    setMinimumWidth(56);
    // Connected after the items are in, because adding the first one already changes the current
    // index.
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CutComboBox::changeItem);
}

void CutComboBox::changeItem(int index)
{
    if (blocked || index < 0)
        return;
    item->setText(column, currentText());
    CutSetting *setting = CutSettingTreeItem::settingOf(item);
    // The index is stored as the mode, so the items must stay in the order of the types.
    if (setting && column == 2)
        GlobalUndoManager.addUndo(new UndoChangeCutSetting(setting, 0, index, 0));
}

void CutComboBox::wheelEvent(QWheelEvent *event)
{
    // The plain widget's handling: the event goes on to the list, which scrolls.
    QWidget::wheelEvent(event);
}
