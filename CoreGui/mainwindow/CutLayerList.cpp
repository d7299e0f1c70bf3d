/*
 * Keeps the tree of cut layers in step with the settings in use. Ordering the layers renumbers
 * their priorities from 0 without gaps, so a priority is also a row number: a rebuild creates the
 * rows in that order, a refresh finds its row by it, and a moved row takes its new position as
 * priority. Widgets in the cells are blocked while the program fills them, so that only the user's
 * changes become undo steps. The panel state is shared with the quick settings and tells the
 * handlers when to stay quiet.
 */
#include "CutLayerList.h"

#include "CutCheckBox.h"
#include "CutComboBox.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "CutSettingTreeItem.h"
#include "DisplayUnits.h"
#include "GroupShape.h"
#include "LaserEvent.h"
#include "LayerLists.h"
#include "LayerPanelState.h"
#include "MainWindowTr.h"
#include "Palette.h"
#include "PaletteIcons.h"
#include "ProgramPointers.h"
#include "Protocol.h"
#include "UndoChangeCutPriority.h"
#include "UndoManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QHeaderView>
#include <QMenu>
#include <QTreeWidget>

#include <algorithm>

namespace {

QString slotTip(const CutSetting *setting)
{
    const int slot = paletteIndexOf(setting);
    if (setting->mainType() == 5)
        return CutLayer::toolName(slot);
    // Two digits with a leading zero: slot 7 reads C07.
    return QStringLiteral("C%1").arg(slot, 2, 10, QChar('0'));
}

QString valueText(bool usesDefault, bool deviceDefaults, float value)
{
    // The dashes need both the setting's flag and a device with defaults of its own. Otherwise the
    // stored number is shown with one decimal, 20 as 20.0.
    return usesDefault && deviceDefaults ? QStringLiteral("---") : QString::number(double(value), 'f', 1);
}

QWidget *cellWidget(QTreeWidget *tree, QTreeWidgetItem *item, int column)
{
    return tree->itemWidget(item, column);
}

} // namespace

CutLayerList::CutLayerList(Context context) : m_context(std::move(context)) {}

QStringList CutLayerList::columnTitles()
{
    return {QStringLiteral(" # "),
            QCoreApplication::translate("QObject", "Layer", "cut layer"),
            QCoreApplication::translate("QObject", "Mode", "cut type"),
            QCoreApplication::translate("QObject", "Spd/Pwr", "speed/power"),
            QCoreApplication::translate("QObject", "Output", "enable layer output?"),
            QCoreApplication::translate("QObject", "Show", "show layer?"),
            QCoreApplication::translate("QObject", "Air", "air assist?")};
}

void CutLayerList::setupColumns()
{
    QTreeWidget *tree = m_context.tree;
    const QStringList titles = columnTitles();
    tree->setColumnCount(titles.size());
    tree->setHeaderLabels(titles);
    // One width for each title, in the same order. A new column needs an entry here as well,
    // because the loop runs to the number of titles.
    const int widths[] = {30, 50, 56, 66, 50, 50, 50};
    for (int c = 0; c < titles.size(); ++c)
        tree->setColumnWidth(c, widths[c]);
    tree->header()->setContextMenuPolicy(Qt::CustomContextMenu);
    tree->setIconSize(QSize(30, 20));
}

void CutLayerList::fitToDevice()
{
    m_context.tree->setColumnHidden(6, !m_context.state->airColumnShown);
}

QString CutLayerList::speedPowerText(const CutSetting *setting, Protocol *protocol)
{
    // An image layer, type 4, shows the values of its first sub-layer however many it has.
    if (setting->subLayers.size() >= 2 && setting->mainType() != 4)
        return QCoreApplication::translate("QObject", "Multi");
    // Relies on the setting having at least one sub-layer, as first() must not be called on an
    // empty vector.
    const SubLayer &sub = setting->subLayers.first();
    const bool defaultSpeeds = protocol && protocol->SupportsDefaultSpeed();
    const bool defaultPowers = protocol && protocol->SupportsDefaultPower();
    const QString speed = valueText(sub.defaultSpeed, defaultSpeeds, sub.speed * SpeedScale);
    QString power;
    // The second laser's power is shown only when that laser alone is enabled and the device has
    // more than one. With both enabled, or neither, the first laser's power is shown.
    if (!sub.enableLaser1 && sub.enableLaser2 && protocol && protocol->LaserCount() > 1)
        power = valueText(sub.defaultPower2, defaultPowers, sub.maxPower2);
    else
        power = valueText(sub.defaultPower1, defaultPowers, sub.maxPower);
    return QStringLiteral("%1 / %2").arg(speed, power);
}

bool CutLayerList::highLowAir(Protocol *protocol)
{
    return protocol && protocol->HasHighLowAir();
}

QVector<CutSetting *> CutLayerList::orderLayersInUse()
{
    QVector<CutSetting *> used;
    for (QVector<CutSetting *> *list : {&vectorLayers, &imageLayers})
        for (CutSetting *s : qAsConst(*list))
            if (s->refCount > 0)
                used.append(s);
    int top = -1;
    for (CutSetting *s : qAsConst(used))
        top = qMax(top, s->priority);
    // Layers without a priority go behind the others in list order: 0, -1, 3, -1 becomes 0, 4, 3,
    // 5. If none has a priority yet, the count starts at 0.
    for (CutSetting *s : qAsConst(used))
        if (s->priority == -1)
            s->priority = ++top;
    for (int k = 0; k + 1 < used.size(); ++k) {
        for (int j = k + 1; j < used.size(); ++j) {
            if (used[k]->priority != used[j]->priority)
                continue;
            // The later of two equal layers moves to the end: 2, 2, 3 becomes 2, 4, 3. Since top
            // grows each time, the new number cannot meet another one in the list.
            used[j]->priority = ++top;
            qDebug() << "Found two cut settings with same priority";
        }
    }
    std::stable_sort(used.begin(), used.end(), [](const CutSetting *a, const CutSetting *b) {
        if (a->priority != b->priority)
            return a->priority < b->priority;
        return a->mainType() < b->mainType();
    });
    // Closes the gaps, so that 2, 3, 4 becomes 0, 1, 2. refreshRow depends on this, because it
    // uses the priority as a row number.
    for (int i = 0; i < used.size(); ++i)
        used[i]->priority = i;
    return used;
}

void CutLayerList::addCheckBox(QTreeWidgetItem *item, int column, bool checked, const QString &text,
                               const QString &tip)
{
    auto *box = new CutCheckBox(item, column);
    box->setText(text);
    box->setToolTip(tip);
    // setChecked emits the change signal, so the box has to be unblocked after this and not
    // before; otherwise each filled row would add undo steps.
    box->setChecked(checked);
    m_context.tree->setItemWidget(item, column, box->makeContainer());
    box->blocked = false;
}

// A linked layer shows the library entry's mode, speed, power and air, here and on refresh
// alike, so its look does not change with the kind of update.
void CutLayerList::fillRow(QTreeWidgetItem *item, CutSetting *setting, bool highLow)
{
    QTreeWidget *tree = m_context.tree;
    // The link is resolved before the effective setting is read. Name, frame, output and show
    // still come from the row's own setting, also when it is linked.
    const bool linked = setting->resolveLibraryLink();
    const CutSetting *eff = setting->effectiveSetting();
    const int effType = eff->mainType();
    const int slot = setting->layer ? setting->layer->index : -1;
    if (slot >= 0 && slot < paletteIcons.size())
        item->setIcon(1, paletteIcons[slot]);
    if (effType == 5) {
        item->setText(2, trMain("Tool"));
    } else if (effType == 4) {
        item->setText(2, trMain("Image"));
    } else if (eff->subLayers.size() >= 2 && setting->mainType() != 4) {
        item->setText(2, trMain("Multi"));
    } else {
        item->setText(2, QString());
        auto *box = new CutComboBox(item, 2);
        box->setCurrentIndex(effType);
        // A linked layer takes its mode from the library entry, so the mode cannot be changed in
        // this row. The air box below follows the same rule.
        box->setEnabled(!linked);
        tree->setItemWidget(item, 2, box);
        box->blocked = false;
    }
    item->setText(0, setting->name);
    item->setToolTip(0, slotTip(setting));
    if (effType == 5)
        addCheckBox(item, 3, setting->frame, trMain("Frame"),
                    trMain("Enable/Disable including this layer when computing the\norigin location for framing operations"));
    else
        item->setText(3, speedPowerText(eff, protocol()));
    addCheckBox(item, 4, setting->doOutput, QString(), trMain("Enable/Disable sending this layer to the laser"));
    // The view shows its cell widgets itself: the box inside is what a tool row hides.
    if (setting->mainType() == 5)
        CutCheckBox::inCell(cellWidget(tree, item, 4))->hide();
    addCheckBox(item, 5, !setting->hide, QString(), trMain("Enable/Disable showing this layer in the edit window"));
    addCheckBox(item, 6, eff->subLayers.first().runBlower, QString(),
                highLow ? trMain("Set high/low air assist for this layer") : trMain("Enable/Disable air assist for this layer"));
    // The air box is created for a tool row too and then hidden, so a refresh finds a box in the
    // cell of every row.
    CutCheckBox *air = CutCheckBox::inCell(cellWidget(tree, item, 6));
    if (setting->mainType() == 5)
        air->hide();
    air->setEnabled(!linked);
}

Protocol *CutLayerList::protocol() const
{
    return m_context.protocol ? m_context.protocol() : nullptr;
}

void CutLayerList::rebuild()
{
    QTreeWidget *tree = m_context.tree;
    LayerPanelState *state = m_context.state;
    const QVector<CutSetting *> layers = orderLayersInUse();
    // Has to be read before the tree is cleared, since clearing removes the selected row.
    CutSetting *remembered = selectedSetting();
    // Clearing the tree and selecting a row again both emit selection signals. While the flag is
    // set, selectionChanged ignores them, and the quick settings are redrawn once at the end.
    state->cutListRebuilding = true;
    tree->clear();
    tree->setIconSize(QSize(30, 20));
    const bool highLow = highLowAir(protocol());
    bool anySelected = false;
    for (CutSetting *setting : layers) {
        auto *item = new CutSettingTreeItem(setting);
        // The row joins the tree before it is filled, because a widget can only be placed in a
        // cell of an item that the tree already holds.
        tree->addTopLevelItem(item);
        fillRow(item, setting, highLow);
        if (setting == remembered) {
            item->setSelected(true);
            anySelected = true;
        }
    }
    state->cutListRebuilding = false;
    // The columns up to Show are fitted to their contents; the air column, 6, keeps its width.
    for (int c = 0; c <= 5; ++c)
        tree->resizeColumnToContents(c);
    state->quickTabIndex = 0;
    if (m_context.redrawQuickSettings)
        m_context.redrawQuickSettings();
    // The event is sent only when no row could be selected again, either because nothing was
    // selected before or because the remembered layer is no longer in use.
    if (!anySelected)
        SendLaserEvent(LE_LayerListRefreshed);
}

// Brings one row up to date in place, without losing the selection or the other rows. Nothing
// happens while a quick tab is being moved or when the setting is null.
void CutLayerList::refreshRow(CutSetting *setting)
{
    QTreeWidget *tree = m_context.tree;
    if (m_context.state->quickTabMoving || !setting)
        return;
    // The priority serves as the row number, which holds as long as the list was built after the
    // last renumbering. A negative number, one past the end or a row that belongs to another
    // setting ends the refresh with the row unchanged.
    const int p = setting->priority;
    if (p < 0) {
        qDebug() << "Found negative indexed cut item!";
        return;
    }
    if (p >= tree->topLevelItemCount())
        return;
    QTreeWidgetItem *item = tree->topLevelItem(p);
    if (CutSettingTreeItem::settingOf(item) != setting) {
        qDebug() << "Found incorrectly indexed cut item!";
        return;
    }
    const bool linked = setting->resolveLibraryLink();
    const CutSetting *eff = setting->effectiveSetting();
    const int type = setting->mainType();
    const int effType = eff->mainType();
    const int slot = paletteIndexOf(setting);
    auto removeBox = [&](const QString &text) {
        if (QWidget *w = tree->itemWidget(item, 2)) {
            tree->removeItemWidget(item, 2);
            // Deletion waits for the event loop, so a box whose own signal is still being handled
            // is not destroyed under its handler.
            w->deleteLater();
        }
        item->setText(2, text);
    };
    if (effType == 4) {
        removeBox(trMain("Image", "type of cut"));
    } else if (effType == 5) {
        removeBox(trMain("Tool", "type of cut"));
    } else {
        if (eff->subLayers.size() > 1) {
            removeBox(trMain("Multi"));
        } else {
            item->setText(2, QString());
            auto *box = qobject_cast<CutComboBox *>(tree->itemWidget(item, 2));
            // The row has no box if it showed a plain text until now, for example after a layer
            // went from several sub-layers to one.
            if (!box) {
                box = new CutComboBox(item, 2);
                tree->setItemWidget(item, 2, box);
            }
            // A box already in the row is unblocked, and setting its index would otherwise record
            // the program's own update as a user's change.
            box->blocked = true;
            box->setCurrentIndex(effType);
            box->blocked = false;
            box->setEnabled(!linked);
        }
        if (m_context.refreshPaletteTip)
            m_context.refreshPaletteTip(slot);
    }
    item->setToolTip(0, slotTip(setting));
    item->setText(0, setting->name);
    auto setBox = [&](int column, bool checked) {
        // A cell without a check box is left alone.
        if (CutCheckBox *box = CutCheckBox::inCell(tree->itemWidget(item, column))) {
            box->blocked = true;
            box->setChecked(checked);
            box->blocked = false;
        }
    };
    if (type == 5)
        setBox(3, setting->frame);
    else
        item->setText(3, speedPowerText(eff, protocol()));
    setBox(4, setting->doOutput);
    setBox(5, !setting->hide);
    setBox(6, eff->subLayers.first().runBlower);
    if (CutCheckBox *air = CutCheckBox::inCell(tree->itemWidget(item, 6)))
        air->setEnabled(!linked);
    // Only the mode and speed/power columns are fitted again.
    tree->resizeColumnToContents(2);
    tree->resizeColumnToContents(3);
    if (m_context.redrawQuickSettings)
        m_context.redrawQuickSettings();
    SendLaserEvent(LE_LayerListRefreshed);
}

CutSetting *CutLayerList::selectedSetting() const
{
    const QList<QTreeWidgetItem *> selected = m_context.tree->selectedItems();
    return selected.isEmpty() ? nullptr : CutSettingTreeItem::settingOf(selected.first());
}

QVector<CutSetting *> CutLayerList::rowSettings() const
{
    QVector<CutSetting *> rows;
    for (int r = 0; r < m_context.tree->topLevelItemCount(); ++r)
        rows.append(CutSettingTreeItem::settingOf(m_context.tree->topLevelItem(r)));
    return rows;
}

void CutLayerList::selectFirstRow()
{
    if (QTreeWidgetItem *first = m_context.tree->topLevelItem(0))
        first->setSelected(true);
}

namespace {

// The layer all shapes share; false when two differ or a shape without one follows one with.
bool commonSetting(const QVector<Shape *> &shapes, CutSetting *&common, bool &seen);

// Compares the layers of a group's members, going down into nested groups. common and seen are
// carried through the recursion, so members are also measured against shapes met before the group.
// Members without a layer are passed over here, unlike at the top level.
bool commonOfGroup(GroupShape *group, CutSetting *&common, bool &seen)
{
    for (Shape *s = group->firstChild(); s; s = s->nextShape()) {
        if (s->type() == Shape::Kind_Group) {
            if (!commonOfGroup(static_cast<GroupShape *>(s), common, seen))
                return false;
        } else if (s->cutSetting) {
            if (seen && common != s->cutSetting)
                return false;
            common = s->cutSetting;
            seen = true;
        }
    }
    return true;
}

bool commonSetting(const QVector<Shape *> &shapes, CutSetting *&common, bool &seen)
{
    for (Shape *s : shapes) {
        if (s->type() == Shape::Kind_Group) {
            if (!commonOfGroup(static_cast<GroupShape *>(s), common, seen))
                return false;
            continue;
        }
        if (!s->cutSetting) {
            // The order counts: a shape without a layer followed by one on layer A gives A, while
            // the reverse order fails.
            if (seen)
                return false;
            continue;
        }
        if (seen && common != s->cutSetting)
            return false;
        common = s->cutSetting;
        seen = true;
    }
    // False as well when no shape had a layer at all, so the caller does not take the null as a
    // common layer.
    return seen;
}

} // namespace

void CutLayerList::selectLayerOf(const QVector<Shape *> &shapes)
{
    if (shapes.isEmpty())
        return;
    CutSetting *common = nullptr;
    bool seen = false;
    if (!commonSetting(shapes, common, seen) || !common)
        return;
    QTreeWidget *tree = m_context.tree;
    for (int r = 0; r < tree->topLevelItemCount(); ++r) {
        QTreeWidgetItem *item = tree->topLevelItem(r);
        // Each row is set one way or the other, so that the rows of other layers lose their
        // selection. If the common layer has no row, none stays selected.
        item->setSelected(CutSettingTreeItem::settingOf(item) == common);
    }
}

void CutLayerList::selectionChanged()
{
    // A rebuild changes the selection while the rows are incomplete and does its own redraw
    // afterwards.
    if (m_context.state->cutListRebuilding)
        return;
    m_context.state->quickTabIndex = 0;
    if (m_context.redrawQuickSettings)
        m_context.redrawQuickSettings();
    SendLaserEvent(LE_LayerListRefreshed);
}

void CutLayerList::itemMoved(int from, int to)
{
    Q_UNUSED(from);
    // The setting is read from the target position, so this has to be called after the row has
    // moved. The target row is also the layer's new priority.
    CutSetting *moved = CutSettingTreeItem::settingOf(m_context.tree->topLevelItem(to));
    if (moved)
        GlobalUndoManager.addUndo(new UndoChangeCutPriority(moved, to));
}

void CutLayerList::contextMenuRequested()
{
    if (m_context.flashLayer)
        m_context.flashLayer(selectedSetting());
}

// Collects the actions that fit the header column under pos. The answer is null when the list has
// no rows, so the caller has to test it; the menu is a child of the tree.
QMenu *CutLayerList::buildHeaderMenu(const QPoint &pos)
{
    QTreeWidget *tree = m_context.tree;
    if (tree->topLevelItemCount() == 0)
        return nullptr;
    static const char *const columnActions[3][3] = {
        {"actionEnable_all_cut_layers", "actionDisable_all_cut_layers", "actionInvert_enabled_cut_layers"},
        {"actionShow_all_cut_layers", "actionHide_all_cut_layers", "actionInvert_visible_cut_layers"},
        {"actionEnable_all_air", "actionDisable_all_air", "actionInvert_all_air"},
    };
    auto find = [this](const char *name) {
        // Actions are looked up by object name, and one that is not found is left out of the menu.
        return m_context.actionOwner ? m_context.actionOwner->findChild<QAction *>(QLatin1String(name)) : nullptr;
    };
    auto *menu = new QMenu(tree);
    // The logical index stays the same when header sections change places, so it still matches the
    // table above. A position outside the sections gives -1, and then only the sort action can
    // appear.
    const int column = tree->header()->logicalIndexAt(pos);
    if (column >= 4 && column <= 6)
        for (const char *name : columnActions[column - 4])
            if (QAction *a = find(name))
                menu->addAction(a);
    if (QAction *sort = find("actionSort_Cuts_Last"))
        menu->addAction(sort);
    return menu;
}
