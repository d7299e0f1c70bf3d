/*
 * Turns one shape element of the XML stream, with everything nested in it, into a Shape object,
 * and ties the shapes to each other once all are read. A load begins with startLoad, then
 * readShape runs for each element, and finishLoad comes last because links may name shapes that
 * stand later in the file. Each shape passes through common attributes, attributes of its kind,
 * child elements and a finishing step. Ids, unresolved references and array membership collect in
 * tables of the document as raw pointers, so a shape that is given up has to pass through forget
 * before it is deleted. Bad input is mostly answered with a load message and a skipped or
 * corrected item, so that reading goes on with the next element.
 */
#include "ShapeElementReader.h"

#include "ArrayShape.h"
#include "BarCodeElement.h"
#include "BarCodeShape.h"
#include "BitmapElement.h"
#include "BitmapShape.h"
#include "EllipseShape.h"
#include "GroupShape.h"
#include "CutSetting.h"
#include "LayerLists.h"
#include "ModelElement.h"
#include "ModelShape.h"
#include "PathDataPool.h"
#include "PathGeometryText.h"
#include "PathShape.h"
#include "PolygonShape.h"
#include "Prefs.h"
#include "ProjectDocument.h"
#include "RectShape.h"
#include "TextElement.h"
#include "TextShape.h"
#include "ShapeFileNumbers.h"
#include "XmlValue.h"

#include <QCoreApplication>
#include <QXmlStreamReader>

#include <algorithm>

using ShapeFileNumbers::toInt;
using ShapeFileNumbers::toReal;

namespace {

// Upper limit for the side count read from a file, so that a damaged number cannot ask for an
// outline of arbitrary size.
constexpr int maxPolygonSides = 1000;

// Free functions have no tr of their own, so the translation context is named here. Changing it
// would detach the messages from their translations.
QString readerTr(const char *text)
{
    return QCoreApplication::translate("ShapeElementReader", text);
}

// The line where the reader stands now, not where the element began. Code that reports after
// consuming an element gets the line of its end, unless it saved the number beforehand, as
// readModelList does.
QString lineOf(const QXmlStreamReader &r)
{
    return QString::number(r.lineNumber());
}

// The kind of a Type name; -1 for an unknown name.
int kindOfName(QStringView name)
{
    // An element without a Type counts as a group, so a missing name is no error.
    if (name.isEmpty())
        return Shape::Kind_Group;
    // QrCode is a second name for the bar code kind. It is tested by hand because the loop below
    // compares with the one name typeName gives for each kind.
    if (name == QLatin1String("QrCode"))
        return Shape::Kind_BarCode;
    // Relies on the kind values running without gaps from Kind_Path to Kind_VirtualArray. A new
    // kind outside that range would be reported as unknown.
    for (int k = Shape::Kind_Path; k <= Shape::Kind_VirtualArray; ++k) {
        if (name == Shape::typeName(k))
            return k;
    }
    return -1;
}

// The caller owns the result. A kind that has a name but no case here gives nullptr, which
// readShapeAt reports separately from an unknown name.
Shape *createShape(int kind)
{
    switch (kind) {
    case Shape::Kind_Path:
        return new PathShape;
    case Shape::Kind_Ellipse:
        return new EllipseShape;
    case Shape::Kind_Rect:
        return new RectShape;
    case Shape::Kind_Polygon:
        return new PolygonShape;
    case Shape::Kind_Text:
        return new TextShape;
    case Shape::Kind_Bitmap:
        return new BitmapShape;
    case Shape::Kind_BarCode:
        return new BarCodeShape;
    case Shape::Kind_Model:
        return new ModelShape;
    case Shape::Kind_Group:
        return new GroupShape;
    case Shape::Kind_VirtualArray:
        return new ArrayShape;
    default:
        return nullptr;
    }
}

// Kinds whose outline attributes are read; texts too, unlike the writer.
bool readsOutlineAttributes(int kind)
{
    return kind == Shape::Kind_Path || kind == Shape::Kind_Ellipse || kind == Shape::Kind_Rect
           || kind == Shape::Kind_Text || kind == Shape::Kind_Polygon;
}

// 0 to 30 stay; beyond 31 the parity picks one of the two tool layers.
int clampLayerIndex(int index)
{
    if (index < 0)
        return 0;
    // The two highest layers absorb everything above them: 31 stays 31, 32 becomes 30 and 33
    // becomes 31. Callers compare the result with the input to decide whether to report the
    // change.
    if (index >= 31)
        return (index % 2 == 0) ? 30 : 31;
    return index;
}

// An attribute that is present but empty counts as absent, so the shape keeps its default instead
// of a number converted from empty text.
bool hasValue(const QXmlStreamAttributes &a, const QString &name)
{
    return a.hasAttribute(name) && !a.value(name).isEmpty();
}

// Visits a shape before its members, depth first through nested groups. The next sibling is
// fetched after fn has run on the current one, so fn must not delete or unlink the shape it is
// given.
template<typename Fn>
void forShapeAndMembers(Shape *shape, Fn fn)
{
    fn(shape);
    if (shape->type() != Shape::Kind_Group)
        return;
    for (Shape *c = static_cast<GroupShape *>(shape)->firstChild(); c; c = c->nextShape())
        forShapeAndMembers(c, fn);
}

} // namespace

// Keeps a reference, so the document has to outlive the reader.
ShapeElementReader::ShapeElementReader(ProjectDocument &document) : m_doc(document) {}

// Must run before the first shape of a load. Ids and link numbers are meaningful within one file,
// and entries left in these tables from an earlier load could match shapes of the new one.
void ShapeElementReader::startLoad()
{
    m_doc.shapeIds.clear();
    m_doc.shapesById.clear();
    m_doc.pendingRefs.clear();
    m_doc.arrayIds.clear();
    m_doc.arrayMembers.clear();
    m_pendingLinks.clear();
    m_xmlErrorNoted = false;
}

// Chooses where shared path data lives: in the document's pools when true, in its maps by id when
// false. The code that stores a list and the code that looks it up both ask here, so the answer
// has to stay the same during a load.
bool ShapeElementReader::pathSharing() const
{
    return m_doc.pathSharing;
}

void ShapeElementReader::addMessage(const QString &text)
{
    m_doc.loadMessages.append(text);
}

// Reports one XML error per load. The reader keeps its error state, so each enclosing loop sees
// the same error again while the nested calls return; the flag keeps those from adding further
// messages.
void ShapeElementReader::noteXmlError(QXmlStreamReader &r)
{
    if (!r.hasError() || m_xmlErrorNoted)
        return;
    m_xmlErrorNoted = true;
    addMessage(QStringLiteral("%0 (line %1?)").arg(r.errorString(), lineOf(r)));
}

// Counts the groups around the new shape, so the nesting limit also holds when reading into a
// group that is itself nested. No parent gives depth 0; a parent inside one other group gives 2.
Shape *ShapeElementReader::readShape(QXmlStreamReader &r, GroupShape *parentGroup)
{
    int depth = 0;
    for (GroupShape *g = parentGroup; g; g = g->parent)
        ++depth;
    return readShapeAt(r, parentGroup, depth);
}

// Reads the element the reader stands on and hands the new shape to the caller, who owns it. With
// nullptr the element has still been consumed and no table of the document points to the discarded
// shape, so the caller can simply go on with the next sibling.
Shape *ShapeElementReader::readShapeAt(QXmlStreamReader &r, GroupShape *parentGroup, int depth)
{
    const QString typeName = r.attributes().value(QLatin1String("Type")).toString();
    const int kind = kindOfName(typeName);
    if (kind < 0) {
        addMessage(readerTr("bad shape type %0 in file at line %1").arg(typeName, lineOf(r)));
        // Moves the reader to the matching end tag. Without it the children of the unknown element
        // would be taken for siblings.
        r.skipCurrentElement();
        return nullptr;
    }
    Shape *shape = createShape(kind);
    if (!shape) {
        addMessage(readerTr("shape type %0 at line %1 cannot be read by this version and was left out")
                           .arg(typeName, lineOf(r)));
        r.skipCurrentElement();
        return nullptr;
    }
    // Limits recursion. A group whose depth equals MaxGroupDepth is left out with all its content,
    // while one a level higher is still read. The shape is in no table yet, so a plain delete is
    // enough here.
    if (kind == Shape::Kind_Group && depth >= MaxGroupDepth) {
        addMessage(readerTr("groups nested deeper than %0 levels at line %1 were left out")
                           .arg(MaxGroupDepth)
                           .arg(lineOf(r)));
        delete shape;
        r.skipCurrentElement();
        return nullptr;
    }

    // Numbers shapes in reading order, a group before its members because it is numbered before
    // its children are read. attachArraySources later sorts by this value.
    shape->cutSequence = m_doc.loadSequence++;
    // This call and those up to readOutlineStart need the reader on the start tag, because the
    // attributes are no longer available once readChildren moves it on.
    readCommonAttributes(r, shape, parentGroup);
    readKindAttributes(r, shape);
    // A refused bitmap is not deleted at once: its children are read first, which brings the
    // reader to the end of the element, and the shape is dropped further down.
    const bool rejected = kind == Shape::Kind_Bitmap
            && !BitmapElement::read(r.attributes(), static_cast<BitmapShape *>(shape), m_doc,
                                    r.lineNumber());
    readOutlineStart(r, shape);
    readChildren(r, shape, depth);
    // The finishing steps need the complete element, since they check or complete data that came
    // from its children.
    if (kind == Shape::Kind_Path)
        finishPath(static_cast<PathShape *>(shape));
    else if (kind == Shape::Kind_Model)
        finishModel(r, static_cast<ModelShape *>(shape));
    else if (kind == Shape::Kind_Text)
        TextElement::finish(static_cast<TextShape *>(shape), m_doc,
                            m_doc.formatVersion == 0 || m_doc.formatVersion == 1);

    // The readers write many fields directly, so values cached for the shape while it was being
    // built may not match it. Marking them stale makes them be worked out again from the finished
    // data.
    shape->stateFlags |= Shape::closedStale | Shape::closedLoopStale | Shape::outlineStale
                         | Shape::boundsStale | Shape::controlBoundsStale | Shape::inverseStale;
    shape->markChanged();
    shape->childrenChanged();
    shape->notifyOwnerArray();

    // The common attributes may already have entered the shape in the id, link and array tables.
    // Forgetting it first keeps finishLoad from following a dangling pointer.
    if (rejected) {
        forget(shape);
        delete shape;
        return nullptr;
    }
    // A path needs both vertices and primitives. One that names a shared list not yet seen in the
    // file, or whose primitives were all refused, ends here without a further message.
    if (kind == Shape::Kind_Path) {
        auto *path = static_cast<PathShape *>(shape);
        if (path->prims.isEmpty() || path->verts.isEmpty()) {
            forget(shape);
            delete shape;
            return nullptr;
        }
    }
    return shape;
}

void ShapeElementReader::readCommonAttributes(QXmlStreamReader &r, Shape *s, GroupShape *parent)
{
    const QXmlStreamAttributes a = r.attributes();
    const int kind = s->type();
    if (hasValue(a, QStringLiteral("CutOrder")))
        s->cutOrder = toInt(a.value(QLatin1String("CutOrder")));

    // CutIndex wins when both attributes are present, and a shape with neither goes to layer 0. A
    // child element of the same name can still replace the choice in readOldLayerElement.
    int index = 0;
    if (a.hasAttribute(QLatin1String("CutIndex")))
        index = toInt(a.value(QLatin1String("CutIndex")));
    else if (a.hasAttribute(QLatin1String("LayerIndex")))
        index = toInt(a.value(QLatin1String("LayerIndex")));
    const int layer = clampLayerIndex(index);
    if (layer != index) {
        addMessage(readerTr("layer %0 at line %1 does not exist; the shape was put on layer %2")
                           .arg(index)
                           .arg(lineOf(r))
                           .arg(layer));
    }
    // An array receives no cut setting from its layer index here, although an index out of range
    // is still reported for it.
    if (kind != Shape::Kind_VirtualArray)
        s->cutSetting = layerCutSetting(layer, kind == Shape::Kind_Bitmap);

    // The file holds percent and the shape a factor: 50 becomes 0.5.
    if (hasValue(a, QStringLiteral("PowerScale")))
        s->powerScale = toReal(a.value(QLatin1String("PowerScale"))) / 100.0f;
    // The lock is taken only where no parent group is given; on a member of a group the attribute
    // is ignored.
    if (!parent && hasValue(a, QStringLiteral("Locked")))
        s->setUser(Shape::locked, toInt(a.value(QLatin1String("Locked"))) != 0);

    // Both directions are kept: shapesById finds the target of a reference, and shapeIds tells
    // which shapes have an id at all. A damaged file may use an id twice, so forget compares the
    // pointer before it removes an entry of shapesById.
    if (a.hasAttribute(QLatin1String("ShapeID"))) {
        const int id = toInt(a.value(QLatin1String("ShapeID")));
        m_doc.shapeIds.insert(s, id);
        m_doc.shapesById.insert(id, s);
    }
    // UsedByShape and UsesShape carry a link number, not a ShapeID; the two ends of a link hold
    // the same number. The hasPartner flag set below marks which end is the user, as takeOldLink
    // does not record it.
    if (hasValue(a, QStringLiteral("UsedByShape")))
        takeOldLink(s, toInt(a.value(QLatin1String("UsedByShape"))));
    if (hasValue(a, QStringLiteral("UsesShape"))) {
        const int number = toInt(a.value(QLatin1String("UsesShape")));
        // Only a text follows a path and only a bitmap takes a mask; a link from any other kind
        // could not be written back, so it is not made.
        if (kind == Shape::Kind_Text || kind == Shape::Kind_Bitmap) {
            s->setUser(Shape::hasPartner, true);
            takeOldLink(s, number);
        } else {
            addMessage(readerTr("a shape of type %0 at line %1 cannot use another shape; its link %2 "
                          "was ignored")
                               .arg(s->typeName(), lineOf(r))
                               .arg(number));
        }
    }

    // -1 stands for no array. Sources may come before or after their array in the file, so both
    // sides are only noted under the id here and joined in attachArraySources.
    int arrayId = -1;
    if (a.hasAttribute(QLatin1String("VArrayID")))
        arrayId = toInt(a.value(QLatin1String("VArrayID")));
    if (kind != Shape::Kind_VirtualArray && arrayId >= 0)
        m_doc.arrayMembers[arrayId].append(s);
    else if (kind == Shape::Kind_VirtualArray && arrayId >= 0)
        m_doc.arrayIds.insert(s, arrayId);

}

// Takes the start vertex and direction of an outline. Shapes with neither attribute return before
// toPath, so their outline is not asked for without need, and an attribute that is missing leaves
// its field alone.
void ShapeElementReader::readOutlineStart(QXmlStreamReader &r, Shape *s)
{
    if (!readsOutlineAttributes(s->type()))
        return;
    const QXmlStreamAttributes a = r.attributes();
    const bool hasStart = a.hasAttribute(QLatin1String("StartV"));
    const bool hasDirection = a.hasAttribute(QLatin1String("Direction"));
    if (!hasStart && !hasDirection)
        return;
    if (PathShape *outline = s->toPath()) {
        if (hasStart)
            outline->startV = toInt(a.value(QLatin1String("StartV")));
        if (hasDirection)
            outline->direction = toInt(a.value(QLatin1String("Direction")));
    }
}

// Pairs the two ends of a link by number, whichever comes first. If shape A brings 7, it waits in
// the list; when shape B brings 7 later, A is found and the two are linked. A shape that carries
// the same number as user and as used finds itself and is refused.
void ShapeElementReader::takeOldLink(Shape *shape, int number)
{
    for (int i = 0; i < m_pendingLinks.size(); ++i) {
        if (m_pendingLinks.at(i).first != number)
            continue;
        Shape *other = m_pendingLinks.at(i).second;
        if (other == shape) {
            addMessage(readerTr("a shape is linked to itself (link %0); the link was ignored")
                               .arg(number));
            return;
        }
        m_doc.linkShapes(other, shape);
        return;
    }
    m_pendingLinks.append(qMakePair(number, shape));
}

// Fills in what only one kind has. For a path this covers just the ids and shared vertices; its
// primitives wait for finishPath, because they can be checked only against the final vertices.
void ShapeElementReader::readKindAttributes(QXmlStreamReader &r, Shape *s)
{
    const QXmlStreamAttributes a = r.attributes();
    switch (s->type()) {
    case Shape::Kind_Ellipse: {
        auto *e = static_cast<EllipseShape *>(s);
        e->radiusX = toReal(a.value(QLatin1String("Rx")));
        e->radiusY = toReal(a.value(QLatin1String("Ry")));
        break;
    }
    // The file gives full width and height, the shape keeps halves: W of 40 is stored as 20.
    case Shape::Kind_Rect: {
        auto *rect = static_cast<RectShape *>(s);
        rect->halfWidth = toReal(a.value(QLatin1String("W"))) * 0.5f;
        rect->halfHeight = toReal(a.value(QLatin1String("H"))) * 0.5f;
        rect->setCornerRadius(toReal(a.value(QLatin1String("Cr"))));
        break;
    }
    case Shape::Kind_Polygon: {
        auto *p = static_cast<PolygonShape *>(s);
        p->radiusX = toReal(a.value(QLatin1String("Rx")));
        p->radiusY = toReal(a.value(QLatin1String("Ry")));
        const int sides = toInt(a.value(QLatin1String("N")));
        // Fewer than three sides make no polygon, so 2 becomes 3, and 5000 becomes 1000. The
        // difference from the value read triggers the message.
        p->sides = std::clamp(sides, 3, maxPolygonSides);
        if (p->sides != sides) {
            addMessage(readerTr("a polygon with %0 sides at line %1 was given %2")
                               .arg(sides)
                               .arg(lineOf(r))
                               .arg(p->sides));
        }
        break;
    }
    case Shape::Kind_VirtualArray:
        readArrayAttributes(a, static_cast<ArrayShape *>(s));
        break;
    case Shape::Kind_Text:
        TextElement::read(a, static_cast<TextShape *>(s), m_doc);
        break;
    case Shape::Kind_BarCode:
        BarCodeElement::read(a, static_cast<BarCodeShape *>(s));
        break;
    case Shape::Kind_Model:
        ModelElement::read(a, static_cast<ModelShape *>(s));
        break;
    case Shape::Kind_Path: {
        // Reset for each path, or a path without ids would take over those of the one before. A
        // path element holds no nested shapes, so both members still belong to this path when its
        // lists and finishPath use them.
        m_vertId = -1;
        m_primId = -1;
        auto *path = static_cast<PathShape *>(s);
        if (a.hasAttribute(QLatin1String("VertID")))
            m_vertId = toInt(a.value(QLatin1String("VertID")));
        if (a.hasAttribute(QLatin1String("PrimID")))
            m_primId = toInt(a.value(QLatin1String("PrimID")));
        if (m_vertId < 0)
            break;
        // A path may name vertices that an earlier path of the file brought. The id leads to a key
        // and the key to a block; an unknown id leaves the vertices empty for the path's own
        // elements to fill.
        if (pathSharing()) {
            const QByteArray key = m_doc.vertPool.keyOfId.value(m_vertId);
            PathArrayBlock *block = m_doc.vertPool.keyOfId.contains(m_vertId)
                                            ? m_doc.vertPool.find(key)
                                            : nullptr;
            // The kind has to be checked before the cast, as the cast itself does not verify that
            // the block holds vertices.
            if (block && block->kind == PathArrayBlock::Verts) {
                path->verts.adopt(static_cast<PathVertArray::Block *>(block));
                path->verts.pool = &m_doc.vertPool;
            }
        } else if (m_doc.vertsById.contains(m_vertId)) {
            path->verts = m_doc.vertsById.value(m_vertId);
        }
        break;
    }
    default:
        break;
    }
}

void ShapeElementReader::readArrayAttributes(const QXmlStreamAttributes &a, ArrayShape *array)
{
    // Without its id no shape can name the array, so its layout is not taken either.
    if (a.hasAttribute(QLatin1String("VArrayID")))
        array->params.readXml(a);
    // Uses the axis directions of the file when it states them, otherwise those of the current
    // preferences. Without preferences both directions count as not mirrored.
    if (m_doc.axisDirectionsKnown) {
        array->mirrorXAtSetup = m_doc.mirrorX;
        array->mirrorYAtSetup = m_doc.mirrorY;
    } else {
        array->mirrorXAtSetup = GlobalPrefs && GlobalPrefs->mirrorX;
        array->mirrorYAtSetup = GlobalPrefs && GlobalPrefs->mirrorY;
    }
}

// Handles the child elements until the shape's end tag or an XML error. Each branch must consume
// its element completely, or the elements inside it would be read as children of this shape.
// Format 0 stores path data as single V and P elements and format 1 as VertList and PrimList; in
// any other format all children are skipped.
void ShapeElementReader::readChildren(QXmlStreamReader &r, Shape *s, int depth)
{
    const int kind = s->type();
    const bool v0 = m_doc.formatVersion == 0;
    const bool v1 = m_doc.formatVersion == 1;
    for (;;) {
        // Catches an error that the previous child's reader ran into. The call after the loop
        // catches one that made readNextStartElement return false, which looks the same as a
        // normal end tag.
        noteXmlError(r);
        if (!r.readNextStartElement())
            break;
        const QStringView n = r.name();
        if (!v0 && !v1)
            r.skipCurrentElement();
        else if (n == QLatin1String("XForm"))
            readTransform(r, s);
        else if (n == QLatin1String("Tabs"))
            readTabs(r, s);
        else if (n == QLatin1String("BackupPath") && kind == Shape::Kind_Text)
            readBackupPath(r, static_cast<TextShape *>(s), depth);
        else if (n == QLatin1String("LogoPath") && kind == Shape::Kind_BarCode)
            readLogo(r, static_cast<BarCodeShape *>(s), depth);
        else if (kind == Shape::Kind_Model
                 && (n == QLatin1String("XForm3d") || n == QLatin1String("Vert3List") || n == QLatin1String("FaceList")))
            readModelList(r, static_cast<ModelShape *>(s));
        else if (n == QLatin1String("Children") && kind == Shape::Kind_Group)
            readGroupChildren(r, static_cast<GroupShape *>(s), depth);
        else if (n == QLatin1String("CutIndex") || n == QLatin1String("LayerIndex"))
            readOldLayerElement(r, s);
        else if (kind == Shape::Kind_Path && v0 && n == QLatin1String("V"))
            readVertex(r, static_cast<PathShape *>(s));
        else if (kind == Shape::Kind_Path && v0 && n == QLatin1String("P"))
            readPrim(r, static_cast<PathShape *>(s));
        else if (kind == Shape::Kind_Path && v1 && n == QLatin1String("VertList"))
            readVertList(r, static_cast<PathShape *>(s));
        else if (kind == Shape::Kind_Path && v1 && n == QLatin1String("PrimList"))
            readPrimList(r, static_cast<PathShape *>(s));
        else
            r.skipCurrentElement();
    }
    noteXmlError(r);
}

// The LogoPath element carries shape attributes itself, so it is read as a shape without a parent
// group. Only a path is kept; other kinds are removed from the tables and deleted.
void ShapeElementReader::readLogo(QXmlStreamReader &r, BarCodeShape *barCode, int depth)
{
    Shape *shape = readShapeAt(r, nullptr, depth + 1);
    if (!shape)
        return;
    if (shape->type() != Shape::Kind_Path) {
        forget(shape);
        delete shape;
        return;
    }
    // The logo's cut setting is its own, owned with the logo by the bar code.
    if (shape->cutSetting)
        shape->cutSetting = new CutSetting(*shape->cutSetting);
    // The bar code takes over the logo here, so it must not be deleted afterwards.
    barCode->setLogo(shape);
}

// Reads one of the three text lists of a model. Name and line are copied first, because reading
// the text moves the reader on to the end tag.
void ShapeElementReader::readModelList(QXmlStreamReader &r, ModelShape *model)
{
    const QString name = r.name().toString();
    const int line = int(r.lineNumber());
    const QString text = r.readElementText(QXmlStreamReader::SkipChildElements);
    if (name == QLatin1String("XForm3d")) {
        ModelElement::readTransform3d(text, model);
        return;
    }
    const bool ok = name == QLatin1String("Vert3List") ? ModelElement::readVertices(text, model->vertices)
                                                        : ModelElement::readFaces(text, model->faces);
    if (!ok) {
        addMessage(readerTr("a number longer than %0 characters in the %1 of a model at line %2; the list was left out")
                           .arg(ModelElement::MaxNumberLength)
                           .arg(name)
                           .arg(line));
        // Clears the whole list, so that numbers taken before the overlong one do not remain as
        // half a mesh. Without vertices, faces that name them are then dropped in finishModel.
        if (name == QLatin1String("Vert3List"))
            model->vertices.clear();
        else
            model->faces.clear();
    }
}

// Runs after all children, since the face list may stand before the vertex list and can be checked
// only when both are known. The line reported is that of the element's end.
void ShapeElementReader::finishModel(QXmlStreamReader &r, ModelShape *model)
{
    const int dropped = ModelElement::dropBadFaces(model);
    if (dropped > 0) {
        addMessage(readerTr("%0 faces of a model at line %1 name vertices the model does not have and were left out")
                           .arg(dropped)
                           .arg(lineOf(r)));
    }
    model->meshChanged();
}

// Keeps the outline stored for a text whose font is missing. TextElement::read has to run before,
// as fontMissing decides here. A text with its font available needs no backup, and of several
// backups the first one stays.
void ShapeElementReader::readBackupPath(QXmlStreamReader &r, TextShape *text, int depth)
{
    Shape *shape = readShapeAt(r, nullptr, depth + 1);
    if (!shape)
        return;
    if (shape->type() != Shape::Kind_Path || !text->fontMissing || text->backupOutline) {
        forget(shape);
        delete shape;
        return;
    }
    auto *path = static_cast<PathShape *>(shape);
    // A backup outline is written whole, never as shared data: out of the pools, it cannot
    // make another path's data shared in the next save.
    path->verts = QVector<PathVertex>(path->verts.items());
    path->prims = QVector<PathPrim>(path->prims.items());
    if (m_doc.axisDirectionsKnown) {
        // The points are stored for the file's axis directions. An axis is flipped only when file
        // and preferences differ: with mirrorX set in the file but not in the preferences, an x of
        // 3 becomes -3. Control points are flipped with the positions, or the curves would change
        // shape.
        const bool flipX = m_doc.mirrorX != (GlobalPrefs && GlobalPrefs->mirrorX);
        const bool flipY = m_doc.mirrorY != (GlobalPrefs && GlobalPrefs->mirrorY);
        if (flipX || flipY) {
            // 0 − v, so that a zero stays a zero rather than becoming −0 in the next save.
            for (PathVertex &v : path->verts.edit()) {
                for (Point2 *p : {&v.pos, &v.cp1, &v.cp2}) {
                    if (flipX)
                        p->x = 0.0f - p->x;
                    if (flipY)
                        p->y = 0.0f - p->y;
                }
            }
            // The points were changed in place, so anything derived from them has to be dropped.
            path->invalidate();
        }
    }
    text->backupOutline = path;
}

// Adds the members in file order. Each is complete before it joins the group, and one that gives
// nullptr is left out while its siblings are still read. Elements with another name are skipped.
void ShapeElementReader::readGroupChildren(QXmlStreamReader &r, GroupShape *group, int depth)
{
    for (;;) {
        noteXmlError(r);
        if (!r.readNextStartElement())
            break;
        if (r.name() != QLatin1String("Shape")) {
            r.skipCurrentElement();
            continue;
        }
        if (Shape *child = readShapeAt(r, group, depth + 1))
            group->addChild(child, false);
    }
}

void ShapeElementReader::readTransform(QXmlStreamReader &r, Shape *s)
{
    // Every shape has one: read from the shared buffer, split without a list of parts.
    const QStringView text = elementText(r);
    // Starts from the identity, so a short list keeps the remaining defaults: "2 0 0 2" scales by
    // 2 with offset 0, 0. Numbers after the sixth are ignored. The parts must be separated by
    // single spaces, because a doubled one counts as an empty part and shifts the rest.
    float m[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
    qsizetype from = 0;
    for (int i = 0; i < 6; ++i) {
        const qsizetype space = text.indexOf(QLatin1Char(' '), from);
        m[i] = toReal(space < 0 ? text.mid(from) : text.mid(from, space - from));
        if (space < 0)
            break;
        from = space + 1;
    }
    s->setTransform(Transform2(m[0], m[1], m[2], m[3], m[4], m[5]));
}

// Expects points such as "1,2 3,4", which gives two tabs. A part without exactly two numbers is
// passed over, and the resulting list is set even when it is empty.
void ShapeElementReader::readTabs(QXmlStreamReader &r, Shape *s)
{
    const QString text = r.readElementText(QXmlStreamReader::SkipChildElements);
    QVector<Point2> tabs;
    for (const QStringRef &part : text.splitRef(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QVector<QStringRef> xy = part.split(QLatin1Char(','));
        if (xy.size() == 2)
            tabs.append(Point2(toReal(xy.at(0)), toReal(xy.at(1))));
    }
    s->setTabs(tabs, true);
}

// Takes the layer from a child element, replacing the one chosen from the attributes because
// children are read later. If no number can be read, the earlier choice stays.
void ShapeElementReader::readOldLayerElement(QXmlStreamReader &r, Shape *s)
{
    int index = 0;
    if (readXmlInt(r, index)) {
        const int layer = clampLayerIndex(index);
        if (layer != index) {
            addMessage(readerTr("layer %0 at line %1 does not exist; the shape was put on layer %2")
                               .arg(index)
                               .arg(lineOf(r))
                               .arg(layer));
        }
        s->cutSetting = layerCutSetting(layer, false);
    }
    r.skipCurrentElement();
}

// Builds one vertex of a format 0 path. Attributes that are missing keep the defaults of
// PathVertex and unknown ones are ignored. The order of these elements matters, since primitives
// name vertices by index.
void ShapeElementReader::readVertex(QXmlStreamReader &r, PathShape *path)
{
    // One pass over the attributes: legacy files hold one such element per vertex. The list
    // is read const and let go before the reader moves on, since a copy the reader still
    // shares is deep-copied on every element.
    PathVertex v;
    {
        const QXmlStreamAttributes attrs = r.attributes();
        for (const QXmlStreamAttribute &attr : attrs) {
            const QStringRef name = attr.name();
            const QStringRef value = attr.value();
            if (name == QLatin1String("vx"))
                v.pos.x = toReal(value);
            else if (name == QLatin1String("vy"))
                v.pos.y = toReal(value);
            else if (name == QLatin1String("c0x"))
                v.cp1.x = toReal(value);
            else if (name == QLatin1String("c0y"))
                v.cp1.y = toReal(value);
            else if (name == QLatin1String("c1x"))
                v.cp2.x = toReal(value);
            else if (name == QLatin1String("c1y"))
                v.cp2.y = toReal(value);
            else if (name == QLatin1String("sm"))
                v.smooth = toInt(value) != 0 ? 1 : 0;
        }
    }
    path->verts.edit().append(v);
    r.skipCurrentElement();
}

// Builds one primitive of a format 0 path; a T other than B gives a line. It is checked against
// the vertices read so far, so the V elements it names must come before it. A bad one is reported
// and left out while the others stay.
void ShapeElementReader::readPrim(QXmlStreamReader &r, PathShape *path)
{
    PathPrim p;
    {
        const QXmlStreamAttributes a = r.attributes();
        p.kind = a.value(QLatin1String("T")) == QLatin1String("B") ? PathPrim::Cubic
                                                                    : PathPrim::Line;
        p.start = toInt(a.value(QLatin1String("p0")));
        p.end = toInt(a.value(QLatin1String("p1")));
    }
    if (path->primIsValid(p))
        path->prims.edit().append(p);
    else
        addMessage(readerTr("Error: prim uses bad vert index (line %0)").arg(lineOf(r)));
    r.skipCurrentElement();
}

// The result is a view into m_text and holds until the next call, which overwrites the buffer.
// Callers must finish with it before they read another element's text.
QStringView ShapeElementReader::elementText(QXmlStreamReader &r)
{
    // As the reader's own readElementText with SkipChildElements, into one buffer for the whole
    // load instead of a new string per element.
    if (m_text.capacity() < 4096)
        m_text.reserve(4096);
    // Empties the text but keeps the buffer reserved above, which is what saves the allocation for
    // each element.
    m_text.truncate(0);
    if (!r.isStartElement())
        return QStringView();
    // The text may arrive in several pieces, for example around a comment or an entity, so pieces
    // are joined until the end tag. Nested elements are skipped with their content. On an XML
    // error the part read so far is returned and the calling loop reports the error.
    for (;;) {
        switch (r.readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            m_text.append(r.text());
            break;
        case QXmlStreamReader::EndElement:
            return QStringView(m_text);
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::Comment:
            break;
        case QXmlStreamReader::StartElement:
            r.skipCurrentElement();
            break;
        default:
            if (r.hasError())
                return QStringView(m_text);
            break;
        }
    }
}

// Parses the vertices of a format 1 path and files them under its VertID, so that a later path can
// name the id instead of repeating the list. Without sharing, a path that has no id stores nothing
// in the map.
void ShapeElementReader::readVertList(QXmlStreamReader &r, PathShape *path)
{
    const QStringView text = elementText(r);
    PathGeometryText::parseVertList(text, path->verts.edit());
    if (pathSharing())
        m_doc.vertPool.internVerts(path, m_vertId);
    else if (m_vertId >= 0)
        m_doc.vertsById.insert(m_vertId, path->verts.items());
}

// The parser is given the number of vertices the path has at this moment. The vertices therefore
// have to be there first, from a VertList earlier in the element or from a VertID.
void ShapeElementReader::readPrimList(QXmlStreamReader &r, PathShape *path)
{
    const QStringView text = elementText(r);
    PathGeometryText::parsePrimList(text, path->verts.size(), path->prims.edit());
    if (pathSharing())
        m_doc.primPool.internPrims(path, m_primId);
    else if (m_primId >= 0)
        m_doc.primsById.insert(m_primId, path->prims.items());
}

void ShapeElementReader::finishPath(PathShape *path)
{
    // The shared list is used only when the path's own elements gave no primitives. It is fetched
    // after the children because the vertices it is checked against may come from them.
    if (m_primId >= 0 && path->prims.isEmpty()) {
        if (pathSharing()) {
            PathArrayBlock *block = m_doc.primPool.keyOfId.contains(m_primId)
                                            ? m_doc.primPool.find(m_doc.primPool.keyOfId.value(m_primId))
                                            : nullptr;
            if (block && block->kind == PathArrayBlock::Prims) {
                path->prims.adopt(static_cast<PathPrimArray::Block *>(block));
                path->prims.pool = &m_doc.primPool;
            }
        } else if (m_doc.primsById.contains(m_primId)) {
            path->prims = m_doc.primsById.value(m_primId);
        }
        // Shared primitives may name more vertices than this path has. Those of the path's
        // own elements were checked as they were read, and its vertices only grow after.
        for (const PathPrim &p : path->prims) {
            // One bad index discards the whole list: a path with three vertices that shares
            // primitives naming index 3 loses them all. It is then empty and readShapeAt drops it.
            if (!path->primIsValid(p)) {
                addMessage(readerTr("Error: shared primitives use bad vertex indices (PrimID %0)").arg(m_primId));
                path->prims = QVector<PathPrim>();
                break;
            }
        }
    }
    m_doc.internPathData(path);
}

// Removes a shape and all members of a group from the tables filled while reading. It has to run
// before the delete, as it still walks the members and uses the pointers as keys.
void ShapeElementReader::forget(Shape *shape)
{
    forShapeAndMembers(shape, [this](Shape *s) {
        if (m_doc.shapeIds.contains(s)) {
            const int id = m_doc.shapeIds.take(s);
            // The id may meanwhile belong to another shape that claimed it too; that entry has to
            // stay.
            if (m_doc.shapesById.value(id) == s)
                m_doc.shapesById.remove(id);
        }
        m_doc.pendingRefs.remove(s);
        m_doc.arrayIds.remove(s);
        for (QVector<Shape *> &members : m_doc.arrayMembers)
            members.removeAll(s);
        // Runs backwards, since removing an entry moves the later ones down and a forward loop
        // would skip one.
        for (int i = m_pendingLinks.size() - 1; i >= 0; --i) {
            if (m_pendingLinks.at(i).second == s)
                m_pendingLinks.remove(i);
        }
        // The link is stored in both directions, so the partner's entry goes as well if it still
        // points back here.
        if (Shape *partner = m_doc.linkMap.take(s)) {
            if (m_doc.linkMap.value(partner) == s)
                m_doc.linkMap.remove(partner);
        }
    });
}

// Call after all shapes are read and in the document's list, because the second step walks that
// list from firstShape. References by ShapeID come first; the second step handles the numbered
// links of shapes without an id.
void ShapeElementReader::finishLoad()
{
    resolveShapeReferences();
    resolveLegacyLinks(m_doc.firstShape());
    m_pendingLinks.clear();
    attachArraySources();
}

// Resolves the links that name a ShapeID, which waited because the target may stand later in the
// file. An id without a shape gives a null target. A target already marked linkedPartner is
// refused, so it does not get a second user.
void ShapeElementReader::resolveShapeReferences()
{
    for (auto it = m_doc.pendingRefs.cbegin(); it != m_doc.pendingRefs.cend(); ++it) {
        Shape *shape = it.key();
        shape->setUser(Shape::hasPartner, true);
        Shape *target = m_doc.shapesById.value(it.value(), nullptr);
        if (target == shape) {
            addMessage(readerTr("a shape refers to itself (ShapeID %0); the link was ignored")
                               .arg(it.value()));
        }
        if (shape->type() == Shape::Kind_Text) {
            // Only a path can carry a text; anything else leaves the text straight.
            auto *text = static_cast<TextShape *>(shape);
            if (target && target != shape && target->type() == Shape::Kind_Path
                && !target->testUser(Shape::linkedPartner)) {
                text->setPathLink(static_cast<PathShape *>(target));
                m_doc.linkShapes(text, target);
            } else {
                text->setUser(Shape::hasPartner, false);
            }
        }
        if (shape->type() == Shape::Kind_Bitmap) {
            // A mask that is not in the file, or could not crop, leaves the bitmap unmasked
            // rather than half linked.
            auto *bitmap = static_cast<BitmapShape *>(shape);
            if (bitmap->acceptsMask(target) && !target->testUser(Shape::linkedPartner)) {
                bitmap->setMask(target);
                m_doc.linkShapes(bitmap, target);
            } else {
                bitmap->removeMask();
            }
        }
    }
}

// Completes the links made by takeOldLink, descending into groups. Shapes with a ShapeID are
// passed over. Only the user's side has hasPartner, and from there the partner receives its back
// pointer and flag before the mask or text path is set.
void ShapeElementReader::resolveLegacyLinks(Shape *first)
{
    for (Shape *s = first; s; s = s->nextShape()) {
        if (s->testUser(Shape::hasPartner) && !m_doc.shapeIds.contains(s)) {
            Shape *partner = m_doc.linkMap.value(s, nullptr);
            auto *bitmap = s->type() == Shape::Kind_Bitmap ? static_cast<BitmapShape *>(s)
                                                           : nullptr;
            if (bitmap && !bitmap->acceptsMask(partner)) {
                // No usable mask: the bitmap is written back without a link.
                bitmap->removeMask();
                m_doc.unlinkShape(bitmap);
            } else if (partner) {
                partner->usedBy = s;
                partner->setUser(Shape::linkedPartner, true);
                if (bitmap)
                    bitmap->setMask(partner);
                if (s->type() == Shape::Kind_Text && partner->type() == Shape::Kind_Path)
                    static_cast<TextShape *>(s)->setPathLink(static_cast<PathShape *>(partner));
            }
        }
        if (s->type() == Shape::Kind_Group)
            resolveLegacyLinks(static_cast<GroupShape *>(s)->firstChild());
    }
}

// Joins arrays with the shapes that named their id. The cast below relies on readCommonAttributes
// entering only arrays in arrayIds.
void ShapeElementReader::attachArraySources()
{
    // In reading order, so that of two arrays of a damaged file that claim one id the first
    // takes the sources and both do not list them.
    QVector<Shape *> arrays = m_doc.arrayIds.keys().toVector();
    std::sort(arrays.begin(), arrays.end(),
              [](const Shape *a, const Shape *b) { return a->cutSequence < b->cutSequence; });
    for (Shape *array : qAsConst(arrays)) {
        const int id = m_doc.arrayIds.value(array);
        // take removes the list as it returns it, so a second array with the same id finds nothing
        // and is left without sources.
        const QVector<Shape *> members = m_doc.arrayMembers.take(id);
        if (!members.isEmpty())
            static_cast<ArrayShape *>(array)->addSources(members);
    }
    // Members whose array was not in the file are still listed here. They are not attached to
    // anything, and clearing the tables lets go of the pointers.
    m_doc.arrayMembers.clear();
    m_doc.arrayIds.clear();
}
