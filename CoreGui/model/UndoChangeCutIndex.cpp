/*
 * Moves shapes to the layer of another palette index and back, with pass running both directions
 * over the same list. Redo records the former layer index of each leaf it handles, in visiting
 * order, and undo reads the records back by the same running counter. Null and locked shapes and
 * virtual arrays on the list are skipped.
 */
#include "UndoChangeCutIndex.h"

#include "CutLayer.h"
#include "CutSetting.h"
#include "GroupShape.h"
#include "LaserEvent.h"
#include "LayerLists.h"
#include "PathShape.h"

namespace {

bool onToolLayer(const Shape *s)
{
    return s->cutSetting && s->cutSetting->isTool();
}

} // namespace

UndoChangeCutIndex::UndoChangeCutIndex(int previousPaletteIndex, int newPaletteIndex,
                                       QList<Shape *> shapes, bool toToolLayer)
    : m_previousIndex(previousPaletteIndex), m_newIndex(newPaletteIndex),
      m_shapes(std::move(shapes)), m_toToolLayer(toToolLayer)
{
    redo();
}

QString UndoChangeCutIndex::name() const
{
    return QStringLiteral("Select new cut index");
}

void UndoChangeCutIndex::pass(bool redoing)
{
    SetCurrentPaletteIndex(redoing ? m_newIndex : m_previousIndex);
    m_toolStateChanged = false;
    int counter = 0;
    for (Shape *s : qAsConst(m_shapes)) {
        if (!s || s->testUser(Shape::locked) || s->type() == Shape::Kind_VirtualArray)
            continue;
        // The use counts move with the shape from the old layer to the new one.
        s->adjustRefCounts(-1);
        handle(s, redoing, &counter);
        s->adjustRefCounts(+1);
    }
    SendLaserEvent(LE_LayerIndexChanged);
    if (m_toolStateChanged)
        SendLaserEvent(LE_SelectionChanged);
    if (!m_shapes.isEmpty()) {
        SendLaserEvent(LE_DocumentModified);
        SendLaserEvent(LE_LayersChanged);
    }
}

void UndoChangeCutIndex::handle(Shape *shape, bool redoing, int *counter)
{
    const bool wasTool = onToolLayer(shape);
    shape->markChanged();
    if (shape->type() == Shape::Kind_Group) {
        auto *group = static_cast<GroupShape *>(shape);
        for (Shape *c = group->firstChild(); c; c = c->nextShape())
            handle(c, redoing, counter);
    } else {
        // Leaves are numbered across groups: a group of two followed by a single shape uses slots
        // 0, 1 and 2.
        const int n = *counter;
        if (m_savedIndices.size() < n + 1)
            m_savedIndices.resize(n + 1);
        int target;
        if (redoing) {
            CutLayer *layer = shape->cutLayer();
            m_savedIndices[n] = layer ? layer->index : 0;
            target = m_newIndex;
        } else {
            target = m_savedIndices.at(n);
        }
        const bool bitmap = shape->type() == Shape::Kind_Bitmap;
        // Bitmaps stay where they are when the target is a tool layer, yet still use up a slot,
        // which keeps later leaves aligned.
        if (!(m_toToolLayer && bitmap)) {
            shape->cutSetting = layerCutSetting(target, bitmap);
            if (PathShape *path = shape->toPath())
                path->cutSetting = shape->cutSetting;
        }
        ++*counter;
    }
    // Compared with the state on entry, so that the selection event goes out only if a shape
    // joined or left a tool layer.
    if (onToolLayer(shape) != wasTool) {
        m_toolStateChanged = true;
        shape->markChanged();
    }
}
