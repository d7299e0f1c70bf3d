/*
 * Collects imported shapes by colour and then gives each colour group a layer. addShape finds or
 * makes the group, and file records the shape both in the group's list and in shapeGroup, which
 * must agree on its index. Removal leaves a null in the list, and compact closes such gaps later.
 * assignLayers comes last, since it clears the marks that addCopy needs.
 */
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
    // rgb() leaves out alpha, so colours that differ just in transparency share a group.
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
    file(index, shape);
}

void ImportColorMap::file(int group, Shape *shape)
{
    // A shape is listed once: filing it again moves it.
    auto it = shapeGroup.find(shape);
    if (it != shapeGroup.end()) {
        // Nulled, not taken out, so the indexes stored for the shapes behind it stay right.
        groups[it->group].shapes[it->index] = nullptr;
        holes = true;
    }
    shapeGroup.insert(shape, Place{group, int(groups[group].shapes.size())});
    groups[group].shapes.append(shape);
    // The group number plus one, so that 0 can mean "no group".
    shape->importColorMark = group + 1;
}

// Finds the shape by its pointer alone: the colour is ignored and the shape itself is not read.
void ImportColorMap::removeShape(const QColor &, Shape *shape)
{
    auto it = shapeGroup.find(shape);
    if (it == shapeGroup.end())
        return;
    groups[it->group].shapes[it->index] = nullptr;
    shapeGroup.erase(it);
    holes = true;
}

void ImportColorMap::removeShapes(const QSet<Shape *> &gone)
{
    for (Shape *s : gone)
        removeShape(QColor(), s);
}

// Keeps the order and updates the stored places: a, null, c becomes a, c, with c now at index 1.
void ImportColorMap::compact() const
{
    if (!holes)
        return;
    holes = false;
    for (int g = 0; g < groups.size(); ++g) {
        QVector<Shape *> &shapes = groups[g].shapes;
        int kept = 0;
        for (int i = 0; i < shapes.size(); ++i) {
            Shape *s = shapes.at(i);
            if (!s)
                continue;
            shapeGroup[s].index = kept;
            shapes[kept++] = s;
        }
        shapes.resize(kept);
    }
}

void ImportColorMap::addCopy(Shape *source, Shape *copy)
{
    const int index = source ? source->importColorMark - 1 : -1;
    if (index < 0 || index >= groups.size())
        return;
    file(index, copy);
}

void ImportColorMap::assignLayers()
{
    // Needed first, because giveLayer reads through each pointer in the lists.
    compact();
    bool used[32] = {};
    int limit = 32;
    quint64 mask = 0;
    // Bits 30 and 31 mark those two slots as taken.
    if (prefs && !prefs->matchToolLayerColors) {
        mask |= quint64(3) << 30;
        limit = 30;
    }
    for (ImportColorGroup &g : groups) {
        // The first group to claim a slot keeps it; a later one with the same index becomes -1 and
        // is served in the second pass.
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
        // Once the slots run out, the remaining groups join the last one given here, or slot 29 if
        // the first pass used them all.
        for (Shape *s : g.shapes)
            giveLayer(s, lastSlot);
    }
}
