/*
 * Keeps the palette tool bar in step with the layer lists and counts how many shapes use each
 * layer setting. collectActions has to run before the icon, check mark and tip methods, which work
 * on the actions it stored and do nothing while there are none. The counting methods are static
 * and share one walk over the document, whose result is either written to refCount or compared
 * with it.
 */
#include "LayerPalette.h"

#include "CutSetting.h"
#include "GroupShape.h"
#include "LayerCutSettings.h"
#include "LayerLists.h"
#include "PaletteIcons.h"
#include "ProjectDocument.h"

#include <QAction>
#include <QDebug>
#include <QHash>
#include <QToolBar>
#include <QToolButton>

namespace {

QVector<CutSetting *> allLayerSettings()
{
    return vectorLayers + imageLayers;
}

using Counts = QHash<const CutSetting *, int>;

// Follows the sibling chain in a loop and recurses only into groups, so the depth grows with
// nesting and not with the number of shapes. A group's own setting is not counted, only those of
// its members.
void countInto(Shape *shape, Counts &counts)
{
    for (; shape; shape = shape->nextShape()) {
        if (shape->type() == Shape::Kind_Group)
            countInto(static_cast<GroupShape *>(shape)->firstChild(), counts);
        else if (shape->type() != Shape::Kind_VirtualArray && shape->cutSetting)
            ++counts[shape->cutSetting];
    }
}

// Answers false without a document, so callers leave the stored counts alone instead of taking
// them all for zero.
bool recount(ProjectDocument *document, Counts &counts)
{
    if (!document)
        return false;
    counts.clear();
    counts.reserve(vectorLayers.size() + imageLayers.size());
    countInto(document->firstShape(), counts);
    return true;
}

} // namespace

void LayerPalette::collectActions()
{
    m_actions.clear();
    for (QAction *a : m_bar->actions())
        if (!a->isSeparator())
            m_actions.append(a);
}

void LayerPalette::updateIcons(bool labels, const QFont &font)
{
    const QVector<QImage> large = updatePaletteIconImages(labels, font);
    for (int slot = 0; slot < m_actions.size() && slot < large.size(); ++slot)
        m_actions[slot]->setIcon(QIcon(QPixmap::fromImage(large[slot])));
}

void LayerPalette::setCurrentIndex(int slot)
{
    if (slot < 0 || slot >= m_actions.size())
        return;
    // The undo steps move CurrentPaletteIndex before they call here, so the old slot is not
    // known any more: every other action is unchecked.
    CurrentPaletteIndex = slot;
    for (int k = 0; k < m_actions.size(); ++k) {
        m_actions[k]->setCheckable(true);
        m_actions[k]->setChecked(k == slot);
    }
}

void LayerPalette::refreshActionTip(int slot)
{
    if (slot < 0 || slot >= m_actions.size() || slot >= vectorLayers.size())
        return;
    // The bar may hold a widget of another kind for an action, or none; the cast then gives null
    // and no tip is set.
    if (auto *button = qobject_cast<QToolButton *>(m_bar->widgetForAction(m_actions[slot])))
        button->setToolTip(vectorLayers[slot]->name);
}

void LayerPalette::refreshActionTips()
{
    for (int slot = 0; slot < m_actions.size(); ++slot)
        refreshActionTip(slot);
}

void LayerPalette::resetLayerUseFlags(ProjectDocument *document)
{
    Counts counts;
    if (!recount(document, counts))
        return;
    // A setting the walk never met is missing from the hash, and value() gives 0 for it.
    for (CutSetting *s : allLayerSettings())
        s->refCount = counts.value(s);
    // As when the last shape of a layer leaves: a layer the design does not use is unordered.
    UnorderLayersNotInUse();
}

int LayerPalette::checkLayerRefCounts(ProjectDocument *document)
{
    Counts counts;
    if (!recount(document, counts))
        return 0;
    int mismatches = 0;
    for (CutSetting *s : allLayerSettings()) {
        const int counted = counts.value(s);
        if (s->refCount == counted)
            continue;
        ++mismatches;
        qDebug() << "RefCount mismatch - Calc'd:" << counted << "vs actual:" << s->refCount;
    }
    return mismatches;
}

void LayerPalette::clearLayerUseCounts()
{
    for (CutSetting *s : allLayerSettings())
        s->refCount = 0;
}
