#include "ImportColorMap.h"

#include "BitmapShape.h"
#include "LayerLists.h"
#include "Palette.h"
#include "Prefs.h"
#include "Shape.h"

#include <algorithm>

namespace {

bool matchToolLayers(const Prefs *prefs)
{
    return prefs && prefs->matchToolLayerColors;
}

void giveLayer(Shape *shape, int slot)
{
    shape->cutSetting = layerCutSetting(slot, shape->type() == Shape::Kind_Bitmap);
    shape->importColorMark = 0;
}

} // namespace

void ImportColorMap::addShape(const QColor &colour, Shape *shape)
{
    const QRgb key = colour.rgb();
    auto it = colorIndex.constFind(key);
    int index;
    if (it == colorIndex.constEnd()) {
        ImportColorGroup group;
        group.red = quint8(colour.red());
        group.green = quint8(colour.green());
        group.blue = quint8(colour.blue());
        group.paletteIndex = nearestPaletteIndex(colour, matchToolLayers(prefs));
        index = groups.size();
        groups.append(group);
        colorIndex.insert(key, index);
    } else {
        index = it.value();
    }
    shapeGroup.insert(shape, index);
    groups[index].shapes.append(shape);
    shape->importColorMark = index + 1;
}

void ImportColorMap::removeShape(const QColor &colour, Shape *shape)
{
    auto it = colorIndex.constFind(colour.rgb());
    if (it != colorIndex.constEnd())
        groups[it.value()].shapes.removeAll(shape);
    shapeGroup.remove(shape);
}

void ImportColorMap::removeShapes(const QSet<Shape *> &gone)
{
    if (gone.isEmpty())
        return;
    for (ImportColorGroup &g : groups) {
        auto end = std::remove_if(g.shapes.begin(), g.shapes.end(),
                                  [&gone](Shape *s) { return gone.contains(s); });
        g.shapes.erase(end, g.shapes.end());
    }
    for (Shape *s : gone)
        shapeGroup.remove(s);
}

void ImportColorMap::addCopy(Shape *source, Shape *copy)
{
    const int index = source ? source->importColorMark - 1 : -1;
    if (index < 0 || index >= groups.size())
        return;
    shapeGroup.insert(copy, index);
    groups[index].shapes.append(copy);
    copy->importColorMark = index + 1;
}

void ImportColorMap::assignLayers()
{
    bool used[32] = {};
    int limit = 32;
    quint64 mask = 0;
    if (prefs && !prefs->matchToolLayerColors) {
        mask |= quint64(3) << 30;
        limit = 30;
    }
    for (ImportColorGroup &g : groups) {
        if (g.paletteIndex < 0 || g.paletteIndex >= limit || used[g.paletteIndex]) {
            g.paletteIndex = -1;
            continue;
        }
        used[g.paletteIndex] = true;
        mask |= quint64(1) << g.paletteIndex;
    }
    QVector<int> freeSlots;
    for (int slot = 0; slot < limit; ++slot)
        if (!used[slot])
            freeSlots.append(slot);
    int n = freeSlots.size();
    for (ImportColorGroup &g : groups)
        if (g.paletteIndex != -1)
            for (Shape *s : g.shapes)
                giveLayer(s, g.paletteIndex);
    int lastSlot = 29;
    for (ImportColorGroup &g : groups) {
        if (g.paletteIndex != -1)
            continue;
        if (n > 0) {
            int q = nearestFreePaletteIndex(QColor(g.red, g.green, g.blue), mask);
            if (q == -1)
                q = freeSlots.takeFirst();
            else
                freeSlots.removeOne(q);
            // A slot given here is taken: distinct colours share a layer only once none is free.
            mask |= quint64(1) << q;
            g.paletteIndex = q;
            lastSlot = q;
            --n;
        }
        for (Shape *s : g.shapes)
            giveLayer(s, lastSlot);
    }
}
