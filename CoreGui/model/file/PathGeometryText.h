#pragma once

#include "PathPrim.h"
#include "PathVertex.h"

#include <QString>
#include <QStringView>
#include <QVector>

// The compact texts that hold a path's vertex and primitive arrays in one element each.
namespace PathGeometryText {

QString vertList(const QVector<PathVertex> &verts);
// "LineClosed", "LineOpen" or the explicit list, whichever describes the primitives.
QString primList(const QVector<PathPrim> &prims, int vertexCount);

// Appends the vertices the text describes. One pass over the characters; a number token of
// more than 31 characters reads as 0.
void parseVertList(QStringView text, QVector<PathVertex> &out);
// Appends the primitives of the text whose indices name one of vertexCount vertices; others are
// dropped.
void parsePrimList(QStringView text, int vertexCount, QVector<PathPrim> &out);

} // namespace PathGeometryText
