#pragma once

#include <QTreeWidgetItem>

class CutSetting;

// One row of the cut-layer list. The layer lists own the setting; the row also keeps the
// pointer under column 0, Qt::UserRole, where the cell editors read it.
class CutSettingTreeItem : public QTreeWidgetItem
{
public:
    explicit CutSettingTreeItem(CutSetting *setting);
    ~CutSettingTreeItem() override;

    // The setting of any row of the list, read from its data.
    static CutSetting *settingOf(const QTreeWidgetItem *item);

    CutSetting *setting;
};
