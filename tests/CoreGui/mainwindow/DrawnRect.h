#pragma once

#include "LayerLists.h"
#include "RectShape.h"
#include "UndoImportShape.h"
#include "UndoManager.h"

#include <QString>

// A w x h rectangle with its lower-left corner at (x, y) on the vector layer of the palette slot,
// made as one undo step as a drawing tool makes it (so the document is modified).
inline RectShape *drawnRect(float x, float y, float w = 10.0f, float h = 10.0f, int slot = 0)
{
    auto *r = new RectShape(w, h);
    r->cutSetting = layerCutSetting(slot, false);
    GlobalUndoManager.addUndo(new UndoImportShape(r, QStringLiteral("Create Rectangle")));
    const Rect2 b = r->boundingBox();
    r->translate(Point2(x - b.x, y - b.y));
    return r;
}
