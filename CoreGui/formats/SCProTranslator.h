#pragma once

#include "Translator.h"

#include <QString>
#include <QtGlobal>

class GroupShape;
class PathShape;
class QIODevice;
class QXmlStreamReader;

// Reads SignCut Pro documents (XML): every path of the drawing becomes a path shape of one
// group, scaled by the document's scale and the device's mirror flags.
class SCProTranslator : public Translator
{
public:
    enum NullReason { Null_None, Null_Empty, Null_NotSignCut, Null_Damaged, Null_NoPaths, Null_Limit };

    static Translator *create();

    QString formatName() const override { return QStringLiteral("SignCut Pro"); }
    Shape *importShapes(const char *data, qint64 length) override;
    Shape *import(const char *bytes, qint64 size);

    // True when the root element is "SignCut"; the paths go to group. An XML error after the
    // root (a cut-off or damaged file) is kept in readError.
    bool readDocument(QIODevice *device);
    bool readPaths(QXmlStreamReader &reader);
    bool readNode(QXmlStreamReader &reader, PathShape *path);

    float version = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    GroupShape *group = nullptr;
    QString readError;

    // Bad-input limits; the fuzzer lowers them.
    qint64 maxBytes = qint64(256) << 20;
    qint64 maxVertices = 20000000;

    NullReason nullReason = Null_None;

private:
    void readImage(QXmlStreamReader &reader);
    void readPath(QXmlStreamReader &reader);

    qint64 vertexTotal = 0;
    bool stopped = false;
};
