#pragma once

#include <QVector>

class Shape;

// The settings and the generated copies of a circular array: the selection repeated around a
// centre over a full circle or an arc. The dialog puts the copies into the document as a live
// preview and takes them out again on cancel.
class RadialArrayParams
{
public:
    RadialArrayParams() = default;
    RadialArrayParams(const RadialArrayParams &) = delete;
    RadialArrayParams &operator=(const RadialArrayParams &) = delete;
    // Discards the copies still held.
    ~RadialArrayParams();

    // Appends a new set of copies to copies; they are not put into the document.
    void generateCopies();
    // Drops every copy from the current document's links and deletes it. The caller has taken
    // them out of the document's shape list first.
    void discardCopies();

    qint32 numCopies = 12;
    float startAngle = 0.0f;   // degrees
    float endAngle = 360.0f;
    bool rotateCopies = true;
    // The last selected shape marks the centre and is not copied.
    bool useLastAsCenter = false;
    bool incVariableText = true;
    qint32 incAmount = 1;
    float centerX = 0.0f;
    float centerY = 0.0f;

    QVector<Shape *> sources;   // borrowed, in selection order
    QVector<Shape *> copies;    // owned until taken, in generation order
};
