/*
 * Turns a click in a switch cell into an undo step on the row's setting, with the column choosing
 * the field. A box starts blocked; its owner sets the state first and then unblocks it, so that
 * filling a row records nothing.
 */
#include "CutCheckBox.h"

#include "CutSettingTreeItem.h"
#include "UndoChangeCutSetting.h"
#include "UndoManager.h"

#include <QHBoxLayout>

CutCheckBox::CutCheckBox(QTreeWidgetItem *item, int column, QWidget *parent)
    : QCheckBox(parent), item(item), column(column)
{
    connect(this, &QCheckBox::stateChanged, this, &CutCheckBox::checkChanged);
}

QWidget *CutCheckBox::makeContainer()
{
    auto *container = new QWidget;
    auto *layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setParent(container);
    layout->addWidget(this);
    return container;
}

CutCheckBox *CutCheckBox::inCell(QWidget *container)
{
    return container ? container->findChild<CutCheckBox *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void CutCheckBox::checkChanged(int state)
{
    CutSetting *setting = CutSettingTreeItem::settingOf(item);
    if (blocked || !setting)
        return;
    int field = -1;
    bool value = state != 0;
    switch (column) {
    case 3: field = 16; break;
    case 4: field = 17; break;
    // This column stores the opposite of the box: checked, state 2, gives false, to match the
    // list, which fills the box from the negated hide flag.
    case 5: field = 18; value = state == 0; break;
    case 6: field = 19; break;
    default: return;
    }
    GlobalUndoManager.addUndo(new UndoChangeCutSetting(setting, field, value, 0));
}
