// DXF block definitions and the inserts that place copies of them.
#include "DXFTranslator.h"

#include "DebugLog.h"
#include "GroupShape.h"
#include "PathShape.h"

#include <QCoreApplication>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace {

// Groups count for nothing themselves, so a group holding one line and a subgroup of two gives 3,
// and an empty group gives 0.
int leafCount(const Shape *s)
{
    if (s->type() != Shape::Kind_Group)
        return 1;
    int n = 0;
    for (Shape *c = static_cast<const GroupShape *>(s)->firstChild(); c; c = c->nextShape())
        n += leafCount(c);
    return n;
}

} // namespace

void DXFTranslator::readBlock()
{
    blockBase = Point2(0, 0);
    readFields([&](int code) {
        if (code == 2) {
            if (currentBlock)
                discardBlock(currentBlock); // a BLOCK inside a BLOCK: the open one is unfinished
            currentBlock = new DxfBlock;
            currentBlock->name = valueBuffer;
            currentBlock->group = new GroupShape;
            currentGroup = currentBlock->group;
            inBlock = true;
            if (DebugLogging())
                qDebug() << "  " << valueBuffer;
        } else if (code == 10) {
            // toMmX subtracts the drawing's minimum, which cancels against any coordinate
            // converted the same way. With unitFactor 25.4 and extMinX 10, a base at 12 becomes
            // 50.8 and a point at 13 becomes 76.2, which leaves 25.4 after endBlock's shift.
            blockBase.x = float(toMmX(number(valueBuffer)));
        } else if (code == 20) {
            blockBase.y = float(toMmY(number(valueBuffer)));
        }
    });
    if (!currentBlock) {
        // A BLOCK without a name: its entities have nowhere to go and are dropped.
        currentGroup = nullptr;
        inBlock = false;
    }
    // One bad coordinate resets both, so endBlock then shifts the group by nothing.
    if (!std::isfinite(blockBase.x) || !std::isfinite(blockBase.y) || badNumber)
        blockBase = Point2(0, 0);
}

// Deletes a block together with whatever still refers to it: inserts elsewhere that wait for its
// name, inserts waiting inside it, and the recorded colours of its shapes. The pointer is dead
// afterwards.
void DXFTranslator::discardBlock(DxfBlock *block)
{
    const QByteArray &name = block->name;
    for (const PendingInsert &p : pendingInserts.value(name)) {
        p.parent->removeChild(p.placeholder, true);
        delete p.placeholder;
    }
    pendingInserts.remove(name);
    // Inserts waiting inside this group hold pointers into it. They have to leave the list before
    // the group is deleted, or resolveBlockInserts would write through them.
    for (auto it = pendingInserts.begin(); it != pendingInserts.end();) {
        QVector<PendingInsert> &list = it.value();
        for (int i = 0; i < list.size();) {
            if (list.at(i).parent == block->group)
                list.removeAt(i);
            else
                ++i;
        }
        if (list.isEmpty())
            it = pendingInserts.erase(it);
        else
            ++it;
    }
    // The colours are keyed by address, so a stale entry could pass its colour to a later shape
    // allocated at the same place.
    for (Shape *s : block->group->leafShapes())
        shapeColours.remove(s);
    delete block->group;
    if (currentBlock == block)
        currentBlock = nullptr;
    delete block;
}

void DXFTranslator::endBlock()
{
    skipRecord();
    DxfBlock *block = currentBlock;
    // The block state is cleared before the early returns, so that entities read after this block
    // cannot land in it.
    currentBlock = nullptr;
    currentGroup = nullptr;
    inBlock = false;
    if (!block)
        return;
    // Placeholders are children too, so a block made of nothing but inserts is kept.
    if (block->name.isEmpty() || block->group->childCount() == 0) {
        discardBlock(block);
        return;
    }
    // A later definition of a name replaces the earlier one, kept until the end for the
    // inserts that already wait inside it.
    if (DxfBlock *old = blocks.value(block->name))
        retiredBlocks.append(old);
    blocks.insert(block->name, block);
    // Moves the base point to the origin, so the translation in placeCopy puts that point exactly
    // at the insertion point.
    block->group->translate(Point2(-blockBase.x, -blockBase.y));
}

void DXFTranslator::readInsert()
{
    PendingInsert where;
    QByteArray name;
    // A multiple insert (MINSERT) places columns × rows copies, spaced along the rotated axes.
    int columns = 1, rows = 1;
    double columnSpacing = 0, rowSpacing = 0;
    bool onPaper = false;
    // Kept in drawing units until the whole record is read, because the sign must change before
    // the minimum is subtracted. With unitFactor 1, extMinX 10 and x 30, a mirrored insert stands
    // at -40, not at -20.
    double x = 0;
    readFields([&](int code) {
        switch (code) {
        case 2: name = valueBuffer; break;
        case 10: x = number(valueBuffer); break;
        case 20: where.y = float(toMmY(number(valueBuffer))); break;
        case 41: where.scaleX = float(number(valueBuffer)); break;
        case 42: where.scaleY = float(number(valueBuffer)); break;
        // Spacings are distances, so they are scaled but not shifted by the drawing's minimum.
        case 44: columnSpacing = number(valueBuffer) * unitFactor; break;
        case 45: rowSpacing = number(valueBuffer) * unitFactor; break;
        case 50: where.rotation = float(number(valueBuffer)); break;
        case 67: onPaper = integer(valueBuffer) == 1; break;
        case 70: columns = std::max(1, integer(valueBuffer)); break;
        case 71: rows = std::max(1, integer(valueBuffer)); break;
        // Seen from below the drawing plane, as the other entities are: x mirrored.
        case 230: where.mirrored = number(valueBuffer) < 0; break;
        default: break;
        }
    });
    where.x = float(toMmX(where.mirrored ? -x : x));
    // The paper space test applies to inserts of the drawing itself; inside a block definition the
    // insert is kept.
    if (name.isEmpty() || badNumber || stopped || (onPaper && !inBlock))
        return;
    // The copies of a multiple insert count as shapes before any is made, placeholders in a
    // block definition too.
    if (qint64(columns) * rows > 1 && !countShapes(qint64(columns) * rows))
        return;
    if (DebugLogging())
        qDebug() << "  " << name;
    where.blockName = QString::fromUtf8(name);
    const double angle = where.rotation * M_PI / 180.0;
    const double c = std::cos(angle), s = std::sin(angle);
    const float baseX = where.x, baseY = where.y;
    for (int row = 0; row < rows && !stopped; ++row) {
        for (int column = 0; column < columns && !stopped; ++column) {
            // The grid offset turns with the insert. At 90 degrees and a column spacing of 10,
            // column 1 lies 10 higher in y with x unchanged; when mirrored, the x part is
            // subtracted instead.
            const double dx = column * columnSpacing, dy = row * rowSpacing;
            const double along = dx * c - dy * s;
            where.x = float(where.mirrored ? baseX - along : baseX + along);
            where.y = float(baseY + dx * s + dy * c);
            placeInsert(name, where);
        }
    }
}

// Inside a definition the insert always waits, even if its block is already known, and a
// placeholder holds its position among the siblings. In the drawing the copy is made at once, and
// a name without a block is passed over.
void DXFTranslator::placeInsert(const QByteArray &name, PendingInsert where)
{
    if (inBlock) {
        if (!currentBlock || !currentGroup)
            return;
        currentBlock->pendingNames.insert(where.blockName);
        where.placeholder = new PathShape;
        where.parent = currentGroup;
        currentGroup->addChild(where.placeholder, false);
        pendingInserts[name].append(where);
        return;
    }
    DxfBlock *block = blocks.value(name);
    if (!block || !currentGroup)
        return;
    Shape *copy = placeCopy(block, where);
    if (!copy)
        return;
    currentGroup->addChild(copy, false);
    registerInsertCopies(block->group, copy);
    noteLeftOut(block->leftOut);
}

// The caller owns the returned copy and has to add it to a group. The shapes are counted before
// cloning, so a refused copy costs no memory.
Shape *DXFTranslator::placeCopy(DxfBlock *block, const PendingInsert &where)
{
    // Copies count with their every shape, so blocks nested in blocks cannot multiply
    // without end.
    if (!countShapes(leafCount(block->group)))
        return nullptr;
    Shape *copy = block->group->clone();
    // The order matters: scale along the block's own axes, then rotate, then mirror, then move.
    // The mirror comes before the move because where.x is already mirrored: with scaleX 2 and no
    // rotation, block point x 1 goes to 2, to -2, and at where.x -40 to -42.
    Transform2 t = copy->transform;
    t.scale(where.scaleX, where.scaleY);
    t.rotate(float(-where.rotation * M_PI / 180.0));
    if (where.mirrored)
        t.scale(-1.0f, 1.0f);
    t.translate(Point2(where.x, where.y));
    // A value that is finite as a double, such as 1e39, can still overflow a float, and so can the
    // products of nested scales.
    if (!std::isfinite(t.m11) || !std::isfinite(t.m12) || !std::isfinite(t.m21) || !std::isfinite(t.m22)
        || !std::isfinite(t.dx) || !std::isfinite(t.dy)) {
        delete copy;
        return nullptr;
    }
    copy->setTransform(t);
    return copy;
}

void DXFTranslator::registerInsertCopies(const Shape *source, Shape *copy)
{
    // A clone keeps the order of its source's children, so the two trees walk together.
    if (source->type() == Shape::Kind_Group && copy->type() == Shape::Kind_Group) {
        Shape *c = static_cast<GroupShape *>(copy)->firstChild();
        for (Shape *s = static_cast<const GroupShape *>(source)->firstChild(); s && c; s = s->nextShape()) {
            registerInsertCopies(s, c);
            c = c->nextShape();
        }
        return;
    }
    const auto it = shapeColours.constFind(source);
    if (it == shapeColours.constEnd())
        return;
    // Recorded for copies inside blocks as well, since a later copy of the enclosing block looks
    // its colours up here. The colour map takes just the shapes that reach the drawing.
    shapeColours.insert(copy, it.value());
    if (!inBlock && currentGroup)
        colorMap.addShape(it.value(), copy);
}

// Fills in the inserts waiting inside block definitions, innermost blocks first. If A inserts B
// and B inserts C, C is ready at once, B once C is in place, and then A is complete. This has to
// precede inserts into the drawing, because placeCopy clones a group as it stands, placeholders
// included.
void DXFTranslator::resolveBlockInserts()
{
    const bool wasInBlock = inBlock;
    // Copies made here go into block definitions, not into the drawing.
    inBlock = true;
    while (!pendingInserts.isEmpty() && !stopped) {
        QByteArray name;
        for (auto it = pendingInserts.constBegin(); it != pendingInserts.constEnd(); ++it) {
            DxfBlock *b = blocks.value(it.key());
            if (b && b->pendingNames.isEmpty()) {
                name = it.key();
                break;
            }
        }
        // No block is ready: what remains names an undefined block or is part of, or depends on, a
        // cycle. A block that inserts itself never loses its own pending name.
        if (name.isEmpty())
            break;
        DxfBlock *block = blocks.value(name);
        // Taking the list out removes one name per round, which guarantees that the loop ends.
        const QVector<PendingInsert> list = pendingInserts.take(name);
        for (const PendingInsert &p : list) {
            Shape *copy = placeCopy(block, p);
            if (!copy) {
                p.parent->removeChild(p.placeholder, true);
                delete p.placeholder;
                continue;
            }
            // The placeholder marks the position, so it may go only after the copy is in.
            p.parent->insertChild(copy, p.placeholder, false);
            p.parent->removeChild(p.placeholder, true);
            delete p.placeholder;
            registerInsertCopies(block->group, copy);
            // Left-out counts add up through the nesting: a block missing 2 entities and inserted
            // 3 times adds 6 to its owner. The inner counts are final by then, as inner blocks are
            // resolved first.
            if (DxfBlock *owner = blockOfGroup(p.parent))
                for (auto it = block->leftOut.constBegin(); it != block->leftOut.constEnd(); ++it)
                    owner->leftOut[it.key()] += it.value();
        }
        const QString text = QString::fromUtf8(name);
        for (DxfBlock *b : qAsConst(blocks))
            b->pendingNames.remove(text);
    }
    inBlock = wasInBlock;
    // After a stop at the shape limit, leftover inserts say nothing about cycles, so no message is
    // given.
    if (!pendingInserts.isEmpty() && !stopped) {
        message(QStringLiteral("Not all block insert references could be fixed - possible circular?"));
        for (auto it = pendingInserts.constBegin(); it != pendingInserts.constEnd(); ++it)
            for (const PendingInsert &p : it.value())
                message(QStringLiteral("=> ") + p.blockName);
    }
    dropPendingPlaceholders();
}

// The parent groups must still be alive here, including those of replaced definitions, which is
// why endBlock retires them instead of deleting them.
void DXFTranslator::dropPendingPlaceholders()
{
    for (auto it = pendingInserts.begin(); it != pendingInserts.end(); ++it)
        for (const PendingInsert &p : qAsConst(it.value())) {
            p.parent->removeChild(p.placeholder, true);
            delete p.placeholder;
        }
    pendingInserts.clear();
}
