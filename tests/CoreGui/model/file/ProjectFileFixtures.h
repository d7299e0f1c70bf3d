/*
 * Sets up the layer lists that saving and loading work on, and turns ProjectFile's device calls
 * into calls on byte arrays. TestLayers fills the global paletteLayers, vectorLayers and
 * imageLayers, so it must exist before a shape or a file refers to a layer, and two instances must
 * not overlap. newPath makes shapes for a document, and the byte helpers carry that document out
 * to memory and back in.
 */
#pragma once

#include "CutLayer.h"
#include "CutSetting.h"
#include "LayerLists.h"
#include "PathShape.h"
#include "ProjectDocument.h"
#include "ProjectFile.h"

#include <QBuffer>
#include <QColor>
#include <QXmlStreamReader>

#include <initializer_list>
#include <ostream>

// Readable failure output for texts.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

// The program-wide palette of 32 layers with a vector setting each (30 and 31 tool layers) and
// image settings for the 30 colour layers, as the main window builds it.
class TestLayers
{
public:
    TestLayers()
    {
        // The hue step of 11 ends at 31 * 11 = 341, still within the 0 to 359 that fromHsv
        // accepts, so the 32 hues all differ.
        for (int i = 0; i < 32; ++i)
            paletteLayers.append(new CutLayer(i, QColor::fromHsv(i * 11, 255, 255),
                                              i < 30 ? 1 : 2, false));
        for (int i = 0; i < 32; ++i) {
            auto *s = new CutSetting;
            s->setLayer(paletteLayers[i]);
            s->name = QStringLiteral("L%1").arg(i);
            if (i >= 30) {
                s->subLayers.first().type = 5;
                s->name = QStringLiteral("T%1").arg(i - 29);
                s->doOutput = false;
            }
            vectorLayers.append(s);
        }
        for (int i = 0; i < 30; ++i) {
            auto *s = new CutSetting;
            s->setLayer(paletteLayers[i]);
            s->name = QStringLiteral("L%1").arg(i);
            s->subLayers.first().type = 4;
            imageLayers.append(s);
        }
    }
    // The settings go before the palette layers they were given in setLayer. Clearing the global
    // lists lets the next instance append from index 0 again; otherwise vectorLayers[3] would no
    // longer be layer 3.
    ~TestLayers()
    {
        qDeleteAll(vectorLayers);
        vectorLayers.clear();
        qDeleteAll(imageLayers);
        imageLayers.clear();
        qDeleteAll(paletteLayers);
        paletteLayers.clear();
    }
    // A copy would delete the contents of the global lists a second time.
    TestLayers(const TestLayers &) = delete;
    TestLayers &operator=(const TestLayers &) = delete;
};

// Joins neighbouring points with straight lines: three points give 0-1 and 1-2, and closing adds
// 2-0. The path has no cut setting yet, so the caller sets one where the layer matters.
inline PathShape *newPath(std::initializer_list<Point2> points, bool closed)
{
    auto *path = new PathShape;
    QVector<PathVertex> &v = path->verts.edit();
    for (Point2 p : points)
        v.append(PathVertex(p));
    QVector<PathPrim> &p = path->prims.edit();
    const int n = v.size();
    for (int i = 0; i + 1 < n; ++i)
        p.append(PathPrim{PathPrim::Line, i, i + 1});
    // A single point gets no closing line, which would run from vertex 0 to itself.
    if (closed && n > 1)
        p.append(PathPrim{PathPrim::Line, n - 1, 0});
    path->invalidate();
    return path;
}

// The result of saveProject is dropped, so a failed save shows only in the bytes. The document is
// not const because saving records the format version in it.
inline QByteArray saveToBytes(ProjectDocument &doc, int formatVersion)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ProjectFile::saveProject(doc, &buffer, formatVersion, QStringLiteral("Test laser"));
    return buffer.data();
}

inline bool readFromBytes(ProjectDocument &doc, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ProjectFile::readProject(doc, &buffer);
}

inline QByteArray shapesToBytes(ProjectDocument &doc, const QVector<Shape *> &shapes)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ProjectFile::writeShapes(doc, &buffer, shapes);
    return buffer.data();
}

inline bool readShapesFromBytes(ProjectDocument &doc, const QByteArray &bytes, bool take = false)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ProjectFile::ReadShapes(doc, &buffer, take);
}

// A shapes file around the given Shape elements.
inline QByteArray shapesFile(const QString &body, int formatVersion = 1)
{
    // The body is filled in last, so a percent sign followed by a digit inside it stays as
    // written.
    return QStringLiteral("<?xml version=\"1.0\"?>\n<ZentrelShapes FormatVersion=\"%1\">%2"
                          "</ZentrelShapes>\n")
            .arg(formatVersion)
            .arg(body)
            .toUtf8();
}
