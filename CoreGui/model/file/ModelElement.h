#pragma once

#include <QString>
#include <QVector>

#include "ModelFace.h"

class ModelShape;
class QXmlStreamAttributes;
class QXmlStreamWriter;

// The Model shape element of project and shapes files: the wireframe flag and preview
// resolution as attributes, the 3-D transform, vertices and faces as compact texts.
class ModelElement
{
public:
    static void write(const ModelShape *model, QXmlStreamWriter &w);
    static void writeChildren(const ModelShape *model, QXmlStreamWriter &w);
    static void read(const QXmlStreamAttributes &a, ModelShape *model);

    static void readTransform3d(const QString &text, ModelShape *model);
    // False, with what was read before, at a number of more than 31 characters.
    static bool readVertices(const QString &text, QVector<Point3> &out);
    static bool readFaces(const QString &text, QVector<ModelFace> &out);
    // Drops the faces that name a vertex the model does not have; the number dropped.
    static int dropBadFaces(ModelShape *model);

    static constexpr int MaxNumberLength = 31;
};
