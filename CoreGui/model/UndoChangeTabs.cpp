/*
 * Performs one tab operation on a shape and, where asked or needed, adjusts the cut setting of its
 * layer through nested undo steps. The constructor saves the shape's active tab list and its
 * manual flag, then runs redo(). Undo first reverts the layer steps, then restores the saved list
 * and mode. The layer steps are built anew on each redo, from the layer as it is at that moment.
 */
#include "UndoChangeTabs.h"

#include "CutSetting.h"
#include "LaserEvent.h"
#include "Shape.h"
#include "UndoReplaceCutSetting.h"

UndoChangeTabs::UndoChangeTabs(Shape *shape, int operation, Point2 position,
                               bool updateLayerManualTabs)
    : m_shape(shape), m_position(position), m_operation(operation),
      m_updateLayerManualTabs(updateLayerManualTabs)
{
    if (shape) {
        m_savedTabs = shape->tabs[shape->activeTabList()];
        m_wasManual = activeListManual(shape);
    }
    redo();
}

// Defined here because the header only forward-declares the layer step class, and destroying the
// unique_ptr elements needs the complete type.
UndoChangeTabs::~UndoChangeTabs() = default;

QString UndoChangeTabs::name() const
{
    switch (m_operation) {
    case Op_AddTab: return QStringLiteral("Add tab");
    case Op_RemoveTab: return QStringLiteral("Remove tab");
    case Op_RemoveAllTabs: return QStringLiteral("Remove all tabs");
    case Op_SetAutomatic: return QStringLiteral("Set tabs to automatic");
    case Op_SetManual: return QStringLiteral("Set tabs to manual");
    case Op_BackupState: return QStringLiteral("Backup tab state");
    default: return QString();
    }
}

void UndoChangeTabs::makeLayerManual()
{
    CutSetting *layer = m_shape->cutSetting;
    if (!m_updateLayerManualTabs || !layer || layer->layerTabs.manualTabs)
        return;
    // The change is made on a copy and handed to the layer step together with the layer, so that
    // undo can revert it.
    CutSetting edited(*layer);
    edited.layerTabs.manualTabs = true;
    m_layerSteps.push_back(std::make_unique<UndoReplaceCutSetting>(layer, edited, false));
}

void UndoChangeTabs::setLayerTabsEnabled(bool on)
{
    CutSetting *layer = m_shape->cutSetting;
    // A layer already in the wanted state gets no step, so undo leaves it alone.
    if (!layer || layer->anyTabsEnabled() == on)
        return;
    CutSetting edited(*layer);
    if (!on)
        edited.setTabsEnabled(false);
    else if (!edited.anyTabsEnabled())
        edited.setTabsEnabled(true);
    edited.updateTabsEnabled();
    m_layerSteps.push_back(std::make_unique<UndoReplaceCutSetting>(layer, edited, false));
}

void UndoChangeTabs::redo()
{
    if (!m_shape)
        return;
    // The layer steps of an earlier redo were reverted by the undo in between.
    m_layerSteps.clear();
    switch (m_operation) {
    case Op_AddTab:
        m_shape->addTab(m_position, true);
        // The manual flag goes first; setLayerTabsEnabled() then copies the layer afterwards, so
        // its edit builds on that one.
        makeLayerManual();
        setLayerTabsEnabled(true);
        break;
    case Op_RemoveTab:
        m_shape->removeTab(m_position, true);
        makeLayerManual();
        setLayerTabsEnabled(true);
        break;
    case Op_RemoveAllTabs:
        m_shape->clearTabs();
        makeLayerManual();
        setLayerTabsEnabled(false);
        break;
    case Op_SetAutomatic:
        m_shape->setTabsEnabled(true);
        break;
    case Op_SetManual:
        m_shape->setTabsEnabled(false);
        break;
    // Op_BackupState ends up here: redo leaves tabs and layer untouched, while undo still puts
    // back the list saved at construction.
    default:
        break;
    }
    m_shape->markChanged();
    SendLaserEvent(LE_TabsChanged);
}

void UndoChangeTabs::undo()
{
    if (!m_shape)
        return;
    // Newest first, since the second layer step was built on top of the first.
    for (auto it = m_layerSteps.rbegin(); it != m_layerSteps.rend(); ++it)
        (*it)->undo();
    // Automatic tabs are made again anyway; putting the old list back as well keeps a
    // later redo from adding to what the undone edit left behind.
    m_shape->setTabs(m_savedTabs, m_wasManual);
    if (!m_wasManual)
        m_shape->setTabsEnabled(true);
    m_shape->markChanged();
    SendLaserEvent(LE_TabsChanged);
}

bool UndoChangeTabs::activeListManual(const Shape *s)
{
    // Tab list 1 has a manual flag of its own; any other index uses the general one.
    return s->testUser(s->activeTabList() == 1 ? Shape::manualTabsEdit : Shape::manualTabs);
}
