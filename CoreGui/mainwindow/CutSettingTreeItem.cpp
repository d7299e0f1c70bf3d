/*
 * Keeps the setting's address as a quint64 in the row's data and casts it back on reading; a null
 * row gives null.
 */
#include "CutSettingTreeItem.h"

CutSettingTreeItem::CutSettingTreeItem(CutSetting *setting) : setting(setting)
{
    setData(0, Qt::UserRole, QVariant::fromValue(quint64(quintptr(setting))));
}

CutSettingTreeItem::~CutSettingTreeItem() = default;

CutSetting *CutSettingTreeItem::settingOf(const QTreeWidgetItem *item)
{
    if (!item)
        return nullptr;
    return reinterpret_cast<CutSetting *>(quintptr(item->data(0, Qt::UserRole).toULongLong()));
}
