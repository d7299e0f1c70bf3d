#include "ShapeElementWriter.h"

#include "ArrayShape.h"
#include "BarCodeElement.h"
#include "BarCodeShape.h"
#include "BitmapElement.h"
#include "BitmapShape.h"
#include "CutLayer.h"
#include "EllipseShape.h"
#include "GroupShape.h"
#include "ModelElement.h"
#include "ModelShape.h"
#include "PathDataPool.h"
#include "PathGeometryText.h"
#include "PathShape.h"
#include "PolygonShape.h"
#include "ProjectDocument.h"
#include "RectShape.h"
#include "ShapeFileNumbers.h"
#include "TextElement.h"
#include "TextShape.h"

#include <QXmlStreamWriter>

using ShapeFileNumbers::g6;
using ShapeFileNumbers::g8;

namespace {

bool writesOutlineAttributes(int kind)
{
    return kind == Shape::Kind_Path || kind == Shape::Kind_Ellipse || kind == Shape::Kind_Rect
           || kind == Shape::Kind_Polygon;
}

bool isEmptyPath(const Shape *s)
{
    return s->type() == Shape::Kind_Path && static_cast<const PathShape *>(s)->prims.isEmpty();
}

// The array that lists the shape among its sources; an owner that no longer does (a step
// keeps it to put the shape back) must not make it a source again on reading.
const ArrayShape *sourceArrayOf(const Shape *s)
{
    if (!s->ownerArray || s->ownerArray->type() != Shape::Kind_VirtualArray)
        return nullptr;
    const auto *array = static_cast<const ArrayShape *>(s->ownerArray);
    return array->hasSource(s) ? array : nullptr;
}

// A group is written only when some member would be: one whose members are all skipped would
// come back as an empty group, which the next save drops, so two saves would differ.
bool hasWrittenMember(const GroupShape *group)
{
    return ShapeElementWriter::writesAnyOf(group->firstChild());
}

// The same for an array: only a written shape that names it comes back as its source, and an
// array cannot name another one.
bool hasWrittenSource(const ArrayShape *array)
{
    for (const Shape *s : array->sources()) {
        if (s->type() != Shape::Kind_VirtualArray && sourceArrayOf(s) == array
            && ShapeElementWriter::writesShape(s))
            return true;
    }
    return false;
}

} // namespace

bool ShapeElementWriter::writesShape(const Shape *s)
{
    switch (s->type()) {
    case Shape::Kind_Path:
        return !isEmptyPath(s);
    case Shape::Kind_Text:
        return !static_cast<const TextShape *>(s)->text.isEmpty();
    case Shape::Kind_Group:
        return hasWrittenMember(static_cast<const GroupShape *>(s));
    case Shape::Kind_VirtualArray:
        return hasWrittenSource(static_cast<const ArrayShape *>(s));
    default:
        return true;
    }
}

bool ShapeElementWriter::writesAnyOf(const Shape *first)
{
    for (const Shape *s = first; s; s = s->nextShape()) {
        if (writesShape(s))
            return true;
    }
    return false;
}

ShapeElementWriter::ShapeElementWriter(ProjectDocument &document, int formatVersion)
    : m_doc(document), m_formatVersion(formatVersion)
{
}

void ShapeElementWriter::prepareIds()
{
    m_doc.internAllPathData();
    for (PathDataPool *pool : {&m_doc.vertPool, &m_doc.primPool}) {
        pool->writtenIds.clear();
        pool->assignIds();
    }
    assignShapeIds();
    assignArrayIds();
    BitmapElement::prepareSave(m_doc);
}

void ShapeElementWriter::assignShapeIds()
{
    m_doc.shapeIds.clear();
    m_doc.shapesById.clear();
    m_doc.pendingRefs.clear();
    int next = 0;
    for (Shape *s : m_doc.allShapes(true)) {
        if (!s->testUser(Shape::hasPartner) && !s->testUser(Shape::linkedPartner))
            continue;
        // A link to a shape that is not written (a text without characters) would be dropped
        // on the next load, so two saves would differ: neither end takes a number.
        Shape *partner = m_doc.linkedShape(s);
        if (!writesShape(s) || (partner && !writesShape(partner)))
            continue;
        m_doc.shapeIds.insert(s, next++);
    }
}

void ShapeElementWriter::assignArrayIds()
{
    m_doc.arrayIds.clear();
    int next = 0;
    // Arrays that are not written take no number, so the numbers of a file read back and saved
    // again stay the same.
    for (Shape *s : m_doc.allShapes(false)) {
        if (s->type() == Shape::Kind_VirtualArray && writesShape(s))
            m_doc.arrayIds.insert(s, next++);
    }
}

void ShapeElementWriter::clearShapeIdTables()
{
    m_doc.shapeIds.clear();
    m_doc.shapesById.clear();
    m_doc.pendingRefs.clear();
}

int ShapeElementWriter::sharedId(const PathDataPool &pool, const QByteArray &key)
{
    const PathArrayBlock *block = pool.find(key);
    if (!block || block->holders() < 2)
        return -1;
    return pool.idOf(block);
}

void ShapeElementWriter::writeShapeList(Shape *first, QXmlStreamWriter &w)
{
    for (Shape *s = first; s; s = s->nextShape()) {
        if (writesShape(s))
            writeShape(s, w, QStringLiteral("Shape"));
    }
}

void ShapeElementWriter::writeShape(Shape *shape, QXmlStreamWriter &w, const QString &elementName)
{
    const int kind = shape->type();
    if ((kind == Shape::Kind_Group || kind == Shape::Kind_VirtualArray || kind == Shape::Kind_Text)
        && !writesShape(shape))
        return;

    w.writeStartElement(elementName);
    writeCommonAttributes(shape, w);
    writeKindAttributes(shape, w);
    if (kind == Shape::Kind_Text)
        TextElement::writeBackupPath(static_cast<TextShape *>(shape), w, *this);
    else if (kind == Shape::Kind_BarCode)
        BarCodeElement::writeLogo(static_cast<BarCodeShape *>(shape), w, *this);
    writeTransform(shape, w);
    writeTabs(shape, w);
    if (kind == Shape::Kind_Model)
        ModelElement::writeChildren(static_cast<ModelShape *>(shape), w);
    if (kind == Shape::Kind_Group) {
        w.writeStartElement(QStringLiteral("Children"));
        writeShapeList(static_cast<GroupShape *>(shape)->firstChild(), w);
        w.writeEndElement();
    } else if (kind == Shape::Kind_Path)
        writePathGeometry(static_cast<PathShape *>(shape), w);
    w.writeEndElement();
}

void ShapeElementWriter::writeCommonAttributes(Shape *s, QXmlStreamWriter &w)
{
    const int kind = s->type();
    w.writeAttribute(QStringLiteral("Type"), s->typeName());
    if (CutLayer *layer = s->cutLayer(); layer && kind != Shape::Kind_VirtualArray)
        w.writeAttribute(QStringLiteral("CutIndex"), QString::number(layer->index));
    if (s->cutOrder != 0)
        w.writeAttribute(QStringLiteral("CutOrder"), QString::number(s->cutOrder));
    if (s->powerScale != 1.0f)
        w.writeAttribute(QStringLiteral("PowerScale"), g6(s->powerScale * 100.0f));
    if (!s->parent && s->testUser(Shape::locked))
        w.writeAttribute(QStringLiteral("Locked"), QStringLiteral("1"));
    const int id = m_doc.shapeIds.value(s, -1);
    if (id >= 0)
        w.writeAttribute(QStringLiteral("ShapeID"), QString::number(id));
    if (s->testUser(Shape::linkedPartner) && s->usedBy) {
        const int userId = m_doc.shapeIds.value(s->usedBy, -1);
        if (userId >= 0)
            w.writeAttribute(QStringLiteral("UsedByID"), QString::number(userId));
    }
    // An array writes its own id in that attribute, so it cannot name an array it is a source of.
    const ArrayShape *owner = kind == Shape::Kind_VirtualArray ? nullptr : sourceArrayOf(s);
    if (owner) {
        const int arrayId = m_doc.arrayIds.value(const_cast<ArrayShape *>(owner), -1);
        if (arrayId >= 0)
            w.writeAttribute(QStringLiteral("VArrayID"), QString::number(arrayId));
    }
    if (writesOutlineAttributes(kind)) {
        if (PathShape *outline = s->toPath()) {
            if (outline->startV != -1)
                w.writeAttribute(QStringLiteral("StartV"), QString::number(outline->startV));
            if (outline->direction != 0)
                w.writeAttribute(QStringLiteral("Direction"), QString::number(outline->direction));
        }
    }
}

void ShapeElementWriter::writeKindAttributes(Shape *s, QXmlStreamWriter &w)
{
    switch (s->type()) {
    case Shape::Kind_Ellipse: {
        const auto *e = static_cast<const EllipseShape *>(s);
        w.writeAttribute(QStringLiteral("Rx"), g8(e->radiusX));
        w.writeAttribute(QStringLiteral("Ry"), g8(e->radiusY));
        break;
    }
    case Shape::Kind_Rect: {
        const auto *r = static_cast<const RectShape *>(s);
        w.writeAttribute(QStringLiteral("W"), g8(r->halfWidth * 2.0f));
        w.writeAttribute(QStringLiteral("H"), g8(r->halfHeight * 2.0f));
        w.writeAttribute(QStringLiteral("Cr"), g8(r->cornerRadius));
        break;
    }
    case Shape::Kind_Polygon: {
        const auto *p = static_cast<const PolygonShape *>(s);
        w.writeAttribute(QStringLiteral("Rx"), g8(p->radiusX));
        w.writeAttribute(QStringLiteral("Ry"), g8(p->radiusY));
        w.writeAttribute(QStringLiteral("N"), QString::number(p->sides));
        break;
    }
    case Shape::Kind_Path:
        writePathAttributes(static_cast<const PathShape *>(s), w);
        break;
    case Shape::Kind_Bitmap:
        BitmapElement::write(static_cast<BitmapShape *>(s), w, m_doc, m_formatVersion);
        break;
    case Shape::Kind_Text:
        TextElement::write(static_cast<TextShape *>(s), w, m_doc);
        break;
    case Shape::Kind_BarCode:
        BarCodeElement::write(static_cast<BarCodeShape *>(s), w);
        break;
    case Shape::Kind_Model:
        ModelElement::write(static_cast<ModelShape *>(s), w);
        break;
    case Shape::Kind_VirtualArray: {
        const int id = m_doc.arrayIds.value(s, -1);
        if (id >= 0)
            w.writeAttribute(QStringLiteral("VArrayID"), QString::number(id));
        static_cast<const ArrayShape *>(s)->params.writeXml(w);
        break;
    }
    default:
        break;
    }
}

void ShapeElementWriter::writeTransform(const Shape *s, QXmlStreamWriter &w)
{
    const Transform2 &t = s->transform;
    const QString text = g8(t.m11) + QLatin1Char(' ') + g8(t.m12) + QLatin1Char(' ') + g8(t.m21)
                         + QLatin1Char(' ') + g8(t.m22) + QLatin1Char(' ') + g8(t.dx)
                         + QLatin1Char(' ') + g8(t.dy);
    w.writeTextElement(QStringLiteral("XForm"), text);
}

void ShapeElementWriter::writeTabs(const Shape *s, QXmlStreamWriter &w)
{
    if (!s->testUser(Shape::manualTabs) || s->tabs[0].isEmpty())
        return;
    QString text;
    for (const Point2 &p : s->tabs[0])
        text += g8(p.x) + QLatin1Char(',') + g8(p.y) + QLatin1Char(' ');
    w.writeTextElement(QStringLiteral("Tabs"), text);
}

void ShapeElementWriter::writeUnsharedShape(Shape *shape, QXmlStreamWriter &w,
                                            const QString &elementName)
{
    const bool was = m_unshared;
    m_unshared = true;
    writeShape(shape, w, elementName);
    m_unshared = was;
}

void ShapeElementWriter::writePathAttributes(const PathShape *path, QXmlStreamWriter &w)
{
    m_vertId = -1;
    m_primId = -1;
    if (m_formatVersion != 1 || m_unshared)
        return;
    m_vertId = sharedId(m_doc.vertPool, PathShape::hashVerts(path->verts.items()));
    m_primId = sharedId(m_doc.primPool, PathShape::hashPrims(path->prims.items()));
    if (m_vertId >= 0)
        w.writeAttribute(QStringLiteral("VertID"), QString::number(m_vertId));
    if (m_primId >= 0)
        w.writeAttribute(QStringLiteral("PrimID"), QString::number(m_primId));
}

void ShapeElementWriter::writePathGeometry(const PathShape *path, QXmlStreamWriter &w)
{
    if (m_formatVersion == 0) {
        for (const PathVertex &v : path->verts) {
            w.writeEmptyElement(QStringLiteral("V"));
            w.writeAttribute(QStringLiteral("vx"), g8(v.pos.x));
            w.writeAttribute(QStringLiteral("vy"), g8(v.pos.y));
            // Both handles default to (1, 0), the filler of a vertex only lines use.
            if (v.cp1.x != 1.0f)
                w.writeAttribute(QStringLiteral("c0x"), g8(v.cp1.x));
            if (v.cp1.y != 0.0f)
                w.writeAttribute(QStringLiteral("c0y"), g8(v.cp1.y));
            if (v.cp2.x != 1.0f)
                w.writeAttribute(QStringLiteral("c1x"), g8(v.cp2.x));
            if (v.cp2.y != 0.0f)
                w.writeAttribute(QStringLiteral("c1y"), g8(v.cp2.y));
            if (v.smooth)
                w.writeAttribute(QStringLiteral("sm"), QString::number(int(v.smooth)));
        }
        for (const PathPrim &p : path->prims) {
            w.writeEmptyElement(QStringLiteral("P"));
            if (p.kind == PathPrim::Line)
                w.writeAttribute(QStringLiteral("T"), QStringLiteral("L"));
            else if (p.kind == PathPrim::Cubic)
                w.writeAttribute(QStringLiteral("T"), QStringLiteral("B"));
            w.writeAttribute(QStringLiteral("p0"), QString::number(p.start));
            w.writeAttribute(QStringLiteral("p1"), QString::number(p.end));
        }
        return;
    }
    if (m_formatVersion != 1)
        return;
    if (m_vertId < 0 || !m_doc.vertPool.writtenIds.contains(m_vertId)) {
        w.writeTextElement(QStringLiteral("VertList"),
                           PathGeometryText::vertList(path->verts.items()));
        if (m_vertId >= 0)
            m_doc.vertPool.writtenIds.insert(m_vertId);
    }
    if (m_primId < 0 || !m_doc.primPool.writtenIds.contains(m_primId)) {
        w.writeTextElement(QStringLiteral("PrimList"),
                           PathGeometryText::primList(path->prims.items(), path->verts.size()));
        if (m_primId >= 0)
            m_doc.primPool.writtenIds.insert(m_primId);
    }
}
