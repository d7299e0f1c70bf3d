#pragma once

#include "Point2.h"
#include "Translator.h"

class CutSetting;
class GroupShape;
class PathShape;

// Reads the pen-down strokes of an HPGL plot into one path each, grouped.
class HPGLTranslator : public Translator
{
public:
    enum NullReason { Null_None, Null_Empty, Null_Limit };

    QString formatName() const override { return QStringLiteral("HPGL"); }
    Shape *importShapes(const char *data, qint64 length) override;

    // Bad-input limits; the fuzzer lowers them.
    qint64 maxBytes = qint64(256) << 20;
    qint64 maxVertices = 20000000;

    NullReason nullReason = Null_None;

private:
    void pen(const QByteArray &instruction);
    void arc(const QByteArray &instruction);
    void circle(const QByteArray &instruction);
    void finishPath();
    void startPath(Point2 at);
    void lineTo(Point2 to);
    bool countVertices(qint64 n);

    GroupShape *group = nullptr;
    PathShape *path = nullptr;
    CutSetting *layer = nullptr;
    Point2 penPosition;
    float unit = 25.4f / 1016.0f;
    int lastVertex = -1;
    qint64 vertexTotal = 0;
    bool penDown = false;
    bool relative = false;      // after PR, until PA
    bool stopped = false;
};
