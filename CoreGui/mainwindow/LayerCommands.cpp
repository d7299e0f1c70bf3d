/*
 * Turns requests from the palette, the layer list and the cut settings editor into undo steps. A
 * command takes its target from the list's selected setting, the selected shapes or a row number,
 * turns away what it cannot handle and hands the change to GlobalUndoManager. A refused palette
 * choice goes through restorePalette, whose paletteRestoring flag keeps assignLayer from acting on
 * the check marks being put back. openEditor gathers layers and shapes, runs the supplied editor
 * and passes its copies to recordEditorChanges, which pairs layers and copies by index.
 */
#include "LayerCommands.h"

#include "BitmapShape.h"
#include "CutLayer.h"
#include "CutLayerList.h"
#include "CutSetting.h"
#include "GroupShape.h"
#include "KeyboardModifiers.h"
#include "LaserEvent.h"
#include "LayerCutSettings.h"
#include "LayerLists.h"
#include "LayerPalette.h"
#include "LayerPanelState.h"
#include "MainWindowTr.h"
#include "MessageBoxes.h"
#include "Prefs.h"
#include "Palette.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Protocol.h"
#include "UndoChangeCutIndex.h"
#include "UndoChangeCutPriority.h"
#include "UndoChangeCutPriority_Bulk.h"
#include "UndoChangeCutSetting.h"
#include "UndoChangeTabType.h"
#include "UndoChangeTabs.h"
#include "UndoManager.h"
#include "UndoReplaceCutSetting.h"

#include <QAction>
#include <QCoreApplication>
#include <QDebug>
#include <QSet>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Needs both the flag and an entry in the first tab list: a shape flagged for manual tabs with an
// empty list has no tabs to lose and raises no question.
bool leafHasManualTabs(const Shape *s)
{
    return s->testUser(Shape::manualTabs) && !s->tabs[0].isEmpty();
}

// Walks nested groups depth first and stops at the first hit; an empty group answers false.
bool hasManualTabs(const Shape *s)
{
    if (s->type() != Shape::Kind_Group)
        return leafHasManualTabs(s);
    for (Shape *c = static_cast<const GroupShape *>(s)->firstChild(); c; c = c->nextShape())
        if (hasManualTabs(c))
            return true;
    return false;
}

bool isToolRow(const CutSetting *s)
{
    return s->mainType() == 5;
}

// Types 1, 2 and 4 share the first place, 0 and 3 the second; 5 and every other value go last.
int sortRank(int type)
{
    switch (type) {
    case 1: case 2: case 4: return 0;
    case 0: case 3: return 1;
    default: return 2;
    }
}

// Passes times power over speed, from the first sub-layer only, which must exist. Two passes at
// power 60 and speed 20 weigh 6; one pass at power 50 and speed 100 weighs 0.5.
float cutWeight(const CutSetting *s)
{
    const SubLayer &sub = s->subLayers.first();
    // With the first laser off the second one's power counts, whether or not that laser is
    // enabled.
    const float power = sub.enableLaser1 ? sub.maxPower : sub.maxPower2;
    // At speed zero the division is left out, so the weight stays a finite number that can be
    // compared.
    return sub.speed > 0.0f ? float(sub.numPasses) * power / sub.speed : float(sub.numPasses) * power;
}

bool inList(int field, const QVector<int> &list)
{
    return list.contains(field);
}

} // namespace

LayerCommands::LayerCommands(Context context) : m_context(std::move(context)) {}

// Puts the check marks back after a refusal: the refused slot loses its mark and the current slot
// gets it again. An index outside the actions is skipped, so -1 is harmless on either side.
void LayerCommands::restorePalette(int refusedSlot)
{
    LayerPanelState &state = *m_context.state;
    const QVector<QAction *> &actions = m_context.palette->actions();
    state.paletteRestoring = true;
    if (refusedSlot >= 0 && refusedSlot < actions.size())
        actions[refusedSlot]->setChecked(false);
    // Comes after the uncheck, so when the refused slot is also the current one it still ends up
    // checked.
    if (CurrentPaletteIndex >= 0 && CurrentPaletteIndex < actions.size())
        actions[CurrentPaletteIndex]->setChecked(true);
    state.paletteRestoring = false;
}

// All refusals come before the first call to the undo manager, so backing out only means restoring
// the palette. An empty selection still records a step from the current slot to the new one.
void LayerCommands::assignLayer(int slot)
{
    // Drops calls that arrive while restorePalette sets check marks; otherwise a refusal could
    // start another assignment.
    if (m_context.state->paletteRestoring)
        return;
    CutLayer *record = paletteEntry(slot);
    CutSetting *vector = layerCutSetting(slot, false);
    if (!record || !vector)
        return;
    QList<Shape *> shapes;
    // Locked shapes stay on their layer, and their tabs raise no question below.
    for (Shape *s : m_context.selection())
        if (!s->testUser(Shape::locked))
            shapes.append(s);
    const bool toTool = record->kind == 2;
    std::vector<std::unique_ptr<UndoNode>> tabSteps;
    if (toTool) {
        for (Shape *s : qAsConst(shapes)) {
            // One selected bitmap refuses the assignment for the whole selection, without asking.
            if (s->type() == Shape::Kind_Bitmap) {
                restorePalette(slot);
                return;
            }
            if (hasManualTabs(s)
                && !ShowWarningMessage(trMain("Switch to Tool layer"),
                                       trMain("You have manually placed tabs on the selected shapes and switching to a "
                                              "Tool layer will cause those tabs to be lost. Are you sure?"),
                                       true)) {
                restorePalette(slot);
                return;
            }
        }
    } else if (!vector->layerTabs.manualTabs) {
        QVector<Shape *> manual;
        for (Shape *s : qAsConst(shapes)) {
            if (s->tabPositions(true, false).isEmpty())
                continue;
            // Nothing is recorded yet: if the user declines, the unique_ptr frees the step, and if
            // not, release() below passes it to the undo manager.
            tabSteps.push_back(std::make_unique<UndoChangeTabs>(s, UndoChangeTabs::Op_BackupState, Point2(), false));
            if (hasManualTabs(s))
                manual.append(s);
        }
        // Only manual tabs raise the question. Shapes with other tab positions already have their
        // backup step and go on silently.
        if (!manual.isEmpty()) {
            QVector<CutSetting *> snapshots;
            // Several shapes can share a setting, so each one is entered once; shapes without a
            // setting are passed over.
            for (Shape *s : qAsConst(manual))
                if (s->cutSetting && !snapshots.contains(s->cutSetting))
                    snapshots.append(s->cutSetting);
            for (CutSetting *c : qAsConst(snapshots))
                c->shapeTabs.copyFromCutSetting(false);
            const bool yes = ShowWarningMessage(
                trMain("Switch to Automatic Tabs"),
                trMain("You already have manually placed tabs in the selected shapes and the new cut layer uses "
                       "automatic tabs. You will lose the manually placed tabs. Are you sure?"),
                true);
            // Runs before the answer is looked at, so shapeTabs is back at its defaults after a No
            // as well as a Yes.
            for (CutSetting *c : qAsConst(snapshots))
                c->shapeTabs.resetToDefaults();
            if (!yes) {
                restorePalette(slot);
                return;
            }
        }
    }
    if (tabSteps.empty()) {
        GlobalUndoManager.addUndo(new UndoChangeCutIndex(CurrentPaletteIndex, slot, shapes, toTool));
    } else {
        GlobalUndoManager.beginGroup();
        // Created first because its name titles the group, but added last, so the tab backups
        // stand ahead of the move to the new slot.
        auto *index = new UndoChangeCutIndex(CurrentPaletteIndex, slot, shapes, toTool);
        GlobalUndoManager.setGroupName(index->name());
        for (auto &step : tabSteps)
            GlobalUndoManager.addUndo(step.release());
        GlobalUndoManager.addUndo(index);
        GlobalUndoManager.endGroup();
    }
    m_context.list->selectLayerOf(m_context.selection());
}

void LayerCommands::decPriority()
{
    CutSetting *s = m_context.list->selectedSetting();
    if (s && s->priority > 0)
        GlobalUndoManager.addUndo(new UndoChangeCutPriority(s, s->priority - 1));
}

void LayerCommands::incPriority()
{
    CutSetting *s = m_context.list->selectedSetting();
    // The highest priority is the row count less one: with 4 rows a setting at 3 stays where it
    // is.
    if (s && s->priority + 1 < m_context.list->rowSettings().size())
        GlobalUndoManager.addUndo(new UndoChangeCutPriority(s, s->priority + 1));
}

QVector<CutSetting *> LayerCommands::sortedForCutsLast(QVector<CutSetting *> layers)
{
    std::stable_sort(layers.begin(), layers.end(), [](const CutSetting *a, const CutSetting *b) {
        const int ta = a->mainType(), tb = b->mainType();
        if (sortRank(ta) != sortRank(tb))
            return sortRank(ta) < sortRank(tb);
        // Tools go by palette position, so this test has to stand before the one for equal types,
        // which would weigh them like cuts.
        if (ta == 5 && tb == 5)
            return paletteIndexOf(a) < paletteIndexOf(b);
        if (ta == tb)
            return cutWeight(a) < cutWeight(b);
        return false;
    });
    return layers;
}

// Numbers the layers in use from 0 in the sorted order; layers without shapes keep their priority
// and take no number.
void LayerCommands::sortCutsLast()
{
    QVector<CutSetting *> used;
    for (QVector<CutSetting *> *list : {&vectorLayers, &imageLayers})
        for (CutSetting *s : qAsConst(*list))
            if (s->refCount > 0)
                used.append(s);
    const QVector<CutSetting *> sorted = sortedForCutsLast(used);
    QList<CutSetting *> changed;
    QVector<int> priorities;
    for (int i = 0; i < sorted.size(); ++i) {
        // Only layers whose number changes enter the step. If the sorted layers hold priorities 0,
        // 2, 1, the last two get 1 and 2 and the first is left out.
        if (sorted[i]->priority == i)
            continue;
        changed.append(sorted[i]);
        priorities.append(i);
    }
    if (!changed.isEmpty())
        GlobalUndoManager.addUndo(new UndoChangeCutPriority_Bulk(changed, priorities));
}

void LayerCommands::switchAll(int field, Switch how)
{
    static const char *const names[3][3] = {
        {QT_TRANSLATE_NOOP("MainWindow", "Enable all cut layers"), QT_TRANSLATE_NOOP("MainWindow", "Disable all cut layers"),
         QT_TRANSLATE_NOOP("MainWindow", "Invert enabled cut layers")},
        {QT_TRANSLATE_NOOP("MainWindow", "Show all cut layers"), QT_TRANSLATE_NOOP("MainWindow", "Hide all cut layers"),
         QT_TRANSLATE_NOOP("MainWindow", "Invert visible cut layers")},
        {QT_TRANSLATE_NOOP("MainWindow", "Enable all air assist"), QT_TRANSLATE_NOOP("MainWindow", "Disable all air assist"),
         QT_TRANSLATE_NOOP("MainWindow", "Invert all air assist")},
    };
    // Fields 17, 18 and 19 become rows 0, 1 and 2 of the table. The columns are indexed by the
    // Switch value, so their order must match the enum.
    const int kind = field - 17;
    if (kind < 0 || kind > 2)
        return;
    GlobalUndoManager.beginGroup();
    GlobalUndoManager.setGroupName(trMain(names[kind][how]));
    for (CutSetting *s : m_context.list->rowSettings()) {
        // Tool layers have no output or air of their own to switch.
        if (field != 18 && isToolRow(s))
            continue;
        const bool current = field == 17 ? s->doOutput : field == 18 ? s->hide : s->subLayers.first().runBlower;
        // "on" means output or air on, and for visibility shown (hide off).
        const bool on = field == 18 ? !current : current;
        bool wantOn = how == Switch_On ? true : how == Switch_Off ? false : !on;
        // A layer already in the wanted state adds no step, while an invert changes every layer
        // that gets here.
        if (how != Switch_Invert && on == wantOn)
            continue;
        // Turns "shown" back into the stored hide flag. Inverting a hidden layer gives on false,
        // wantOn true and so hide false.
        const bool value = field == 18 ? !wantOn : wantOn;
        GlobalUndoManager.addUndo(new UndoChangeCutSetting(s, field, value, 0));
    }
    GlobalUndoManager.endGroup();
}

void LayerCommands::copyCut()
{
    CutSetting *s = m_context.list->selectedSetting();
    if (!s || isToolRow(s))
        return;
    // Vector and image settings have a buffer each. The reference to the pointer lets the
    // allocation below land in the global itself, where pasteCut finds it.
    CutSetting *&buffer = s->isImage() ? DefaultImgSetting : DefaultCutSetting;
    if (!buffer)
        buffer = new CutSetting;
    *buffer = *s;
}

void LayerCommands::pasteCut()
{
    CutSetting *s = m_context.list->selectedSetting();
    if (!s || isToolRow(s))
        return;
    // Reads the buffer of the target's own kind, so a copied image setting is not pasted onto a
    // vector row.
    const CutSetting *buffer = s->isImage() ? DefaultImgSetting : DefaultCutSetting;
    if (buffer)
        GlobalUndoManager.addUndo(new UndoReplaceCutSetting(s, *buffer, true));
}

void LayerCommands::unlinkLayer()
{
    CutSetting *s = m_context.list->selectedSetting();
    if (!s)
        return;
    GlobalUndoManager.addUndo(new UndoChangeCutSetting(s, 54, QString(), 0));
    // Has to be reset before the redraw, because the quick settings show the sub-layer this index
    // names.
    m_context.state->quickTabIndex = 0;
    if (m_context.redrawQuickSettings)
        m_context.redrawQuickSettings();
}

void LayerCommands::deleteLayer()
{
    CutSetting *s = m_context.list->selectedSetting();
    ProjectDocument *document = m_context.document();
    if (!s || !document)
        return;
    // Holding Shift ends the test here, so the question is not shown at all.
    if (!KeyboardModifiers::shiftHeld()
        && !ShowWarningMessage(trMain("Delete Layer"),
                               trMain("Are you sure you want to delete this layer and all its objects?\n"
                                      "(Hold Shift when clicking the delete button to bypass this)"),
                               true))
        return;
    // The vector and the image setting of a colour share the record: both kinds go.
    document->deleteLayerShapes(s->layer);
    SendLaserEvent(LE_SelectionChanged);
}

void LayerCommands::openEditor(int row)
{
    if (!m_context.protocol || !m_context.protocol()) {
        ShowWarningMessage(trMain("No device selected"), trMain("You cannot change layer settings without a device selected"));
        return;
    }
    const QVector<CutSetting *> rows = m_context.list->rowSettings();
    if (row < 0 || row >= rows.size() || !rows[row] || isToolRow(rows[row]))
        return;
    ProjectDocument *document = m_context.document();
    QVector<CutSetting *> layers;
    QSet<const CutLayer *> listed;
    for (CutSetting *s : rows) {
        if (isToolRow(s))
            continue;
        layers.append(s);
        if (s->layer)
            listed.insert(s->layer);
    }
    // One walk over the design with a set of the listed layers: a row's vector and image
    // settings share a layer, and a search of the list per shape grew with the square.
    QVector<Shape *> shapes;
    if (document)
        for (Shape *shape : document->allShapes(false))
            if (shape->toPath() && listed.contains(shape->cutLayer()))
                shapes.append(shape);
    // Tool rows were dropped, so the position is looked up anew: with rows tool, A, B, row 2
    // becomes position 1.
    const int current = layers.indexOf(rows[row]);
    if (!m_context.runEditor)
        return;
    // Missing preferences count as the full mode, with previews.
    const bool previews = !(m_context.prefs && m_context.prefs->simpleMode);
    // The editor's tab previews work on a second tab list, never on the real tabs.
    if (previews)
        for (Shape *s : qAsConst(shapes))
            s->setTabMode(true, true);
    QVector<CutSetting> copies;
    const bool accepted = m_context.runEditor(layers, current, copies);
    // Clears shapeTabs after a cancelled edit as well as an accepted one.
    for (CutSetting *s : qAsConst(layers))
        s->shapeTabs.resetToDefaults();
    if (previews)
        for (Shape *s : qAsConst(shapes))
            s->setTabMode(false, false);
    // Recording waits until the preview tab mode is off again. Copies that do not match the layers
    // in number are dropped, since they could not be paired.
    if (accepted && copies.size() == layers.size())
        recordEditorChanges(layers, copies, document);
}

// Works in two passes: all differences are taken first, while the layers are still unedited, so an
// edit without changes opens no undo group. The second pass records the steps and then overwrites
// each changed layer with its copy.
void LayerCommands::recordEditorChanges(const QVector<CutSetting *> &layers, const QVector<CutSetting> &copies,
                                        ProjectDocument *document)
{
    QVector<QVector<int>> diffs;
    bool any = false;
    for (int k = 0; k < layers.size() && k < copies.size(); ++k) {
        // From the copy: only the edited copy carries the editor's request to clear the tabs.
        diffs.append(copies[k].diff(*layers[k]));
        any = any || !diffs.last().isEmpty();
    }
    if (!any)
        return;
    GlobalUndoManager.beginGroup();
    GlobalUndoManager.setGroupName(QCoreApplication::translate("QObject", "Change cut settings"));
    for (int k = 0; k < diffs.size(); ++k) {
        const QVector<int> &list = diffs[k];
        if (list.isEmpty())
            continue;
        CutSetting *layer = layers[k];
        CutSetting copy = copies[k];
        const QVector<Shape *> onLayer = document ? document->shapesOnLayer(layer->layer) : QVector<Shape *>();
        QVector<Shape *> mine;
        // The record is shared by a colour's vector and image settings, so only the shapes that
        // use this very setting are kept.
        for (Shape *s : onLayer)
            if (s->cutSetting == layer)
                mine.append(s);
        for (Shape *s : qAsConst(mine))
            s->markChanged();
        // Two plain changed fields give two steps; seven fields, or any one of these four, give a
        // single replacing step.
        const bool replace = inList(50, list) || inList(47, list) || inList(48, list) || inList(46, list) || list.size() > 6;
        if (replace) {
            // Adjusts the copy before it goes into the undo step, so the step and the final
            // assignment below hold the same values.
            copy.updateTabsEnabled();
            GlobalUndoManager.addUndo(new UndoReplaceCutSetting(layer, copy, false));
        } else {
            for (int field : list) {
                // Field 49 is the request to clear the tabs; it is carried out per shape below,
                // whichever branch ran here.
                if (field == 49)
                    continue;
                if (UndoChangeCutSetting *step = UndoChangeCutSetting::matching(layer, copy, field))
                    GlobalUndoManager.addUndo(step);
                else
                    qDebug() << "CutSetting undo gen - shouldn't get here : prop:" << field;
            }
        }
        if (inList(49, list))
            for (Shape *s : qAsConst(mine))
                GlobalUndoManager.addUndo(new UndoChangeTabs(s, UndoChangeTabs::Op_RemoveAllTabs, Point2(), false));
        // The new tab type is passed as "automatic", hence the negated manual flag.
        if (inList(47, list))
            GlobalUndoManager.addUndo(new UndoChangeTabType(QList<Shape *>(mine.begin(), mine.end()), !copy.layerTabs.manualTabs));
        else if (inList(48, list))
            for (Shape *s : qAsConst(mine))
                s->markChanged();
        *layer = copy;
        // Field 55 is announced as a change of the layers as a whole, other fields as a change of
        // this one setting.
        if (inList(55, list))
            SendLaserEvent(LE_LayersChanged);
        else
            SendLaserEvent(LE_CutSettingChanged, layer);
    }
    GlobalUndoManager.endGroup();
}
