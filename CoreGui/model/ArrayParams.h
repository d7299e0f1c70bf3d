#pragma once

#include "Transform2.h"

#include <QVector>

class QXmlStreamAttributes;
class QXmlStreamWriter;
class Shape;

// The settings of a grid of copies (columns, rows, spacing, shifts, mirroring, random rotation,
// variable-text stepping) with the transform of every cell and the copies made from them.
class ArrayParams
{
public:
    // A grid larger than this is not generated: it would only exhaust memory.
    static constexpr qint64 MaxCells = 1000000;

    ArrayParams();
    // Copies the settings, the sources and the cell transforms. The generated instances are
    // owned by one record only, so they are never copied.
    ArrayParams(const ArrayParams &other);
    ArrayParams &operator=(const ArrayParams &other);
    // Deletes the instances still held.
    ~ArrayParams();

    // The settings alone, mirror memory included, with empty lists.
    ArrayParams parametersOnly() const;
    void copyParameters(const ArrayParams &other);

    // Each attribute present sets its field; absent ones leave it as it is.
    void readXml(const QXmlStreamAttributes &attributes);
    void writeXml(QXmlStreamWriter &writer) const;

    // Fills transforms, one row of numCols per row; cell (0, 0) stays the identity. False,
    // with no transforms, when there is nothing to repeat.
    bool computeTransforms();
    // Replaces the instances by copies of the sources (only the selected ones when asked) in
    // every cell but the first. False, keeping the old instances, when computeTransforms is.
    bool generateInstances(bool selectedOnly);
    // Drops every instance from the current document's links and deletes it.
    void clearInstances();
    // Hands the instances over to the caller, who deletes them.
    QVector<Shape *> takeInstances();

    qint32 numCols = 1;
    qint32 numRows = 1;
    float colSpace = 5.0f;   // mm; the gap between copies unless colSpaceFromCenter
    float rowSpace = 5.0f;
    float colShift = 0.0f;   // y shift of every odd column, mm
    float rowShift = 0.0f;   // x shift of every odd row, mm
    bool colSpaceFromCenter = false;
    bool rowSpaceFromCenter = false;
    bool colReverseDir = false;
    bool rowReverseDir = false;
    bool colXMirror = false;
    bool rowXMirror = false;
    bool colYMirror = false;
    bool rowYMirror = false;
    bool colShiftByHalf = false;
    bool rowShiftByHalf = false;
    bool randomRotation = false;
    bool incVariableText = true;
    qint32 incAmount = 1;
    qint32 randomSeed = 0;
    // The device mirror flags under which the two reverse flags were last adjusted.
    bool lastMirrorX = false;
    bool lastMirrorY = false;

    QVector<Shape *> sources;                 // borrowed
    QVector<QVector<Transform2>> transforms;  // [row][column]
    QVector<Shape *> instances;               // owned until taken
};
