/*
 * Turns grid settings into one transform per cell, and those transforms into cloned shapes.
 * computeTransforms reads the sources' boxes and the device's mirror flags and fills transforms.
 * generateInstances runs it first, then clones the sources for each cell but the first and places
 * the clones by that cell's transform. The clones stay owned here until takeInstances hands them
 * over or clearInstances deletes them, while the sources are only borrowed. Computing can also
 * change settings: the half-shift options overwrite the shifts, and a changed device mirroring
 * flips the reverse flags.
 */
#include "ArrayParams.h"

#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "Shape.h"
#include "ShapeCloneMap.h"

#include <QHash>
#include <QRandomGenerator>
#include <QXmlStreamAttributes>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>

namespace {

// The float value of 2 pi, as the angles of existing files were drawn with it.
constexpr double fullTurn = 6.2831854820251465;

// Text that is not a number becomes 0, because toInt returns 0 on failure. For numCols and numRows
// that is harmless, as cellCount raises it to 1.
void readInt(const QXmlStreamAttributes &a, const char *name, qint32 &field)
{
    const QString key = QLatin1String(name);
    if (a.hasAttribute(key))
        field = a.value(key).toInt();
}

void readFloat(const QXmlStreamAttributes &a, const char *name, float &field)
{
    const QString key = QLatin1String(name);
    if (!a.hasAttribute(key))
        return;
    // Like every other number of a shape element, what is not finite reads as zero.
    const float value = a.value(key).toFloat();
    field = std::isfinite(value) ? value : 0.0f;
}

// Judged as a number: "2" turns the flag on, while the word "true" fails to parse and turns it
// off.
void readFlag(const QXmlStreamAttributes &a, const char *name, bool &field)
{
    const QString key = QLatin1String(name);
    if (a.hasAttribute(key))
        field = a.value(key).toInt() != 0;
}

void writeFlag(QXmlStreamWriter &w, const char *name, bool on)
{
    w.writeAttribute(QLatin1String(name), on ? QStringLiteral("1") : QStringLiteral("0"));
}

void writeInt(QXmlStreamWriter &w, const char *name, qint32 value)
{
    w.writeAttribute(QLatin1String(name), QString::number(value));
}

// Six significant digits are kept, so 1234.5678 is written as 1234.57.
void writeFloat(QXmlStreamWriter &w, const char *name, float value)
{
    // A negative zero would read back as a different bit pattern than it was written from.
    w.writeAttribute(QLatin1String(name), QString::number(double(value == 0.0f ? 0.0f : value), 'g', 6));
}

// Without a preferences object the device counts as not mirrored.
bool deviceMirrorX()
{
    return GlobalPrefs && GlobalPrefs->mirrorX;
}

bool deviceMirrorY()
{
    return GlobalPrefs && GlobalPrefs->mirrorY;
}

// Counts below one repeat nothing, they do not remove the sources' own cell.
qint32 cellCount(qint32 n)
{
    return std::max<qint32>(n, 1);
}

} // namespace

ArrayParams::ArrayParams() = default;

ArrayParams::ArrayParams(const ArrayParams &other)
{
    *this = other;
}

ArrayParams &ArrayParams::operator=(const ArrayParams &other)
{
    // Without this test, assigning a record to itself would clear its own instances below and
    // nothing would be left to delete them.
    if (this == &other)
        return *this;
    copyParameters(other);
    sources = other.sources;
    transforms = other.transforms;
    // The instances may already sit in a document as previews: they are let go, not deleted.
    instances.clear();
    return *this;
}

ArrayParams::~ArrayParams()
{
    clearInstances();
}

// A setting added to the class has to be added here too, and to readXml and writeXml if it is to
// be saved. The last mirror flags travel with the reverse flags because they tell whether those
// are already adjusted; without them a copy could be flipped a second time.
void ArrayParams::copyParameters(const ArrayParams &o)
{
    numCols = o.numCols;
    numRows = o.numRows;
    colSpace = o.colSpace;
    rowSpace = o.rowSpace;
    colShift = o.colShift;
    rowShift = o.rowShift;
    colSpaceFromCenter = o.colSpaceFromCenter;
    rowSpaceFromCenter = o.rowSpaceFromCenter;
    colReverseDir = o.colReverseDir;
    rowReverseDir = o.rowReverseDir;
    colXMirror = o.colXMirror;
    rowXMirror = o.rowXMirror;
    colYMirror = o.colYMirror;
    rowYMirror = o.rowYMirror;
    colShiftByHalf = o.colShiftByHalf;
    rowShiftByHalf = o.rowShiftByHalf;
    randomRotation = o.randomRotation;
    incVariableText = o.incVariableText;
    incAmount = o.incAmount;
    randomSeed = o.randomSeed;
    lastMirrorX = o.lastMirrorX;
    lastMirrorY = o.lastMirrorY;
}

ArrayParams ArrayParams::parametersOnly() const
{
    ArrayParams p;
    p.copyParameters(*this);
    return p;
}

// Attributes are looked up by name, so their order in the element does not matter. lastMirrorX and
// lastMirrorY are not read or written.
void ArrayParams::readXml(const QXmlStreamAttributes &a)
{
    readInt(a, "numCols", numCols);
    readInt(a, "numRows", numRows);
    readFloat(a, "colSpace", colSpace);
    readFloat(a, "rowSpace", rowSpace);
    readFloat(a, "colShift", colShift);
    readFloat(a, "rowShift", rowShift);
    readFlag(a, "colSpaceFromCenter", colSpaceFromCenter);
    readFlag(a, "rowSpaceFromCenter", rowSpaceFromCenter);
    readFlag(a, "colReverseDir", colReverseDir);
    readFlag(a, "rowReverseDir", rowReverseDir);
    readFlag(a, "colXMirror", colXMirror);
    readFlag(a, "rowXMirror", rowXMirror);
    readFlag(a, "colYMirror", colYMirror);
    readFlag(a, "rowYMirror", rowYMirror);
    readFlag(a, "colShiftByHalf", colShiftByHalf);
    readFlag(a, "rowShiftByHalf", rowShiftByHalf);
    readFlag(a, "randomRotation", randomRotation);
    readFlag(a, "incVariableText", incVariableText);
    readInt(a, "incAmount", incAmount);
    readInt(a, "randomSeed", randomSeed);
}

void ArrayParams::writeXml(QXmlStreamWriter &w) const
{
    writeInt(w, "numCols", numCols);
    writeInt(w, "numRows", numRows);
    writeFloat(w, "colSpace", colSpace);
    writeFloat(w, "rowSpace", rowSpace);
    writeFloat(w, "colShift", colShift);
    writeFloat(w, "rowShift", rowShift);
    writeFlag(w, "colSpaceFromCenter", colSpaceFromCenter);
    writeFlag(w, "rowSpaceFromCenter", rowSpaceFromCenter);
    writeFlag(w, "colReverseDir", colReverseDir);
    writeFlag(w, "rowReverseDir", rowReverseDir);
    writeFlag(w, "colXMirror", colXMirror);
    writeFlag(w, "rowXMirror", rowXMirror);
    writeFlag(w, "colYMirror", colYMirror);
    writeFlag(w, "rowYMirror", rowYMirror);
    writeFlag(w, "incVariableText", incVariableText);
    writeInt(w, "incAmount", incAmount);
    writeFlag(w, "colShiftByHalf", colShiftByHalf);
    writeFlag(w, "rowShiftByHalf", rowShiftByHalf);
    writeFlag(w, "randomRotation", randomRotation);
    writeInt(w, "randomSeed", randomSeed);
}

// An early return leaves transforms empty but changes no setting: shifts, reverse flags and mirror
// memory are updated only once the grid is known to be valid.
bool ArrayParams::computeTransforms()
{
    transforms.clear();
    const qint32 cols = cellCount(numCols);
    const qint32 rows = cellCount(numRows);
    if ((rows < 2 && cols < 2) || sources.isEmpty())
        return false;
    // Multiplied in 64 bits, since 65536 by 65536 would overflow 32. A grid of 1000 by 1000 just
    // passes.
    if (qint64(rows) * qint64(cols) > MaxCells)
        return false;

    // All sources share one box, so they repeat as a block and keep their places relative to each
    // other.
    Rect2 box = sources.first()->boundingBox();
    for (int i = 1; i < sources.size(); ++i)
        box.include(sources.at(i)->boundingBox());
    const Point2 c = box.center();

    // The pitch is the distance from one cell to the next. With a box 10 wide and colSpace 5 it is
    // 15, so column 2 lies at 30; measured from the centres it is 5 and the copies overlap.
    float colPitch = colSpace + (colSpaceFromCenter ? 0.0f : box.width);
    float rowPitch = rowSpace + (rowSpaceFromCenter ? 0.0f : box.height);
    // Half shifts use the pitch before its sign may change, so they stay the same when a direction
    // is reversed. The result replaces the stored shift: a row pitch of 25 sets colShift to 12.5.
    if (colShiftByHalf)
        colShift = rowPitch / 2.0f;
    if (rowShiftByHalf)
        rowShift = colPitch / 2.0f;

    // Reverse directions are kept relative to the device's axes, so a change of the device's
    // mirroring flips them once and the copies keep running the same way on the design.
    const bool mirrorX = deviceMirrorX();
    const bool mirrorY = deviceMirrorY();
    // If the device turns mirrored while colReverseDir is false, the flag becomes true. Both are
    // then equal in the test below, so the pitch stays positive as before. Storing the new state
    // keeps the next call from flipping again.
    if (mirrorX != lastMirrorX) {
        colReverseDir = !colReverseDir;
        lastMirrorX = mirrorX;
    }
    if (mirrorY != lastMirrorY) {
        rowReverseDir = !rowReverseDir;
        lastMirrorY = mirrorY;
    }
    if (colReverseDir != mirrorX)
        colPitch = -colPitch;
    if (rowReverseDir != mirrorY)
        rowPitch = -rowPitch;

    transforms.fill(QVector<Transform2>(cols), rows);
    for (qint32 j = 0; j < rows; ++j) {
        const bool oddRow = j & 1;
        // Each row has its own generator, so adding rows or columns leaves the angles of the
        // existing cells alone, and the same seed gives the same angles again. The unsigned sum
        // may wrap without harm.
        QRandomGenerator random(quint32(randomSeed) + quint32(j) * 65536u);
        for (qint32 k = 0; k < cols; ++k) {
            if (j == 0 && k == 0)
                continue;
            const bool oddCol = k & 1;
            // Mirroring by row and by column cancel out: with both X flags set, cell (1, 1) gets
            // -1 times -1 and is not mirrored.
            const float sx = ((oddRow && rowXMirror) ? -1.0f : 1.0f) * ((oddCol && colXMirror) ? -1.0f : 1.0f);
            const float sy = ((oddRow && rowYMirror) ? -1.0f : 1.0f) * ((oddCol && colYMirror) ? -1.0f : 1.0f);
            const Point2 offset(float(k) * colPitch + (oddRow ? rowShift : 0.0f),
                                float(j) * rowPitch + (oddCol ? colShift : 0.0f));
            Transform2 &t = transforms[j][k];
            // The block's centre is moved to the origin first, so that scaling and rotating turn
            // it in place; the last translation takes it back and on to its cell.
            t.translate(-c);
            t.scale(sx, sy);
            if (randomRotation)
                t.rotate(float(random.generateDouble() * fullTurn));
            t.translate(c + offset);
        }
    }
    return true;
}

// The cells are laid out from the box of all sources even when only the selected ones are cloned,
// so a partial set lands where it would in the full grid. With nothing selected the result is true
// and no instances.
bool ArrayParams::generateInstances(bool selectedOnly)
{
    if (!computeTransforms())
        return false;
    clearInstances();

    QVector<Shape *> chosen;
    for (Shape *s : qAsConst(sources)) {
        if (!selectedOnly || s->testUser(Shape::selected))
            chosen.append(s);
    }
    if (chosen.isEmpty())
        return true;

    // The step grows cell by cell along the rows. With three columns, two rows and incAmount 2,
    // the first row gets 2 and 4 after the skipped cell, the second 6, 8 and 10.
    qint32 step = incAmount;
    for (int j = 0; j < transforms.size(); ++j) {
        for (int k = 0; k < transforms.at(j).size(); ++k) {
            if (j == 0 && k == 0)
                continue;
            const Transform2 &cell = transforms.at(j).at(k);
            // A new map for each cell, so that its lookups hold this cell's copies alone.
            ShapeCloneMap map;
            map.document = CurrentDocument;
            map.cloneAll(chosen, incVariableText ? step : 0);
            map.relinkReferences();
            // The map leads from a source to an index in allCopies; turned round, it finds the
            // source of a copy. A copy without an entry keeps its own transform below.
            QHash<Shape *, Shape *> sourceOfCopy;
            for (auto it = map.sourceIndex.cbegin(); it != map.sourceIndex.cend(); ++it)
                sourceOfCopy.insert(map.allCopies.value(it.value()), it.key());
            for (Shape *copy : qAsConst(map.copies)) {
                // The cells are placed in world space; a source inside a group brings the
                // group's placement along, as the copy stands on its own.
                const Shape *source = sourceOfCopy.value(copy);
                const Transform2 own = source ? source->worldTransform() : copy->transform;
                copy->setTransform(own * cell);
                instances.append(copy);
            }
            // A step read from a file may be any number; the offset wraps instead of overflowing.
            step = qint32(quint32(step) + quint32(incAmount));
        }
    }
    return true;
}

// Each shape leaves the document's links before it is deleted, while its pointer is still valid.
// The list is emptied last, so a second call, such as the destructor's, does nothing.
void ArrayParams::clearInstances()
{
    for (Shape *s : qAsConst(instances)) {
        if (CurrentDocument)
            CurrentDocument->removeLinkedShape(s);
        delete s;
    }
    instances.clear();
}

// The swap leaves this record with an empty list, so neither clearInstances nor the destructor can
// delete what the caller now owns.
QVector<Shape *> ArrayParams::takeInstances()
{
    QVector<Shape *> out;
    out.swap(instances);
    return out;
}
