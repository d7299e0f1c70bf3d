/*
 * Turns ASCII DXF text held in memory into a tree of shapes under one group. importShapes rewinds
 * and searches the buffer anew for header, tables, objects, blocks and entities, in that order, so
 * units, layers, styles and blocks are known before the entities that use them. readPair supplies
 * a group code with its value, and the entity loop resets visible, paperSpace and badNumber for
 * each record. place then either moves a shape into the current group or deletes it. Failures are
 * kept as a reason and a text, and passing a limit sets stopped, which ends the entity loop.
 */
#include "DXFTranslator.h"

#include "AciColorTable.h"
#include "DebugLog.h"
#include "EllipseShape.h"
#include "GroupShape.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ShapeJoiner.h"
#include "TextShape.h"

#include <QCoreApplication>
#include <QtDebug>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The array also holds a terminating zero, so comparisons use sizeof - 1, which is 18 characters.
const char BinarySentinel[] = "AutoCAD Binary DXF";

bool finitePoint(Point2 p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Checks the transform for every kind, and the coordinates or sizes only for paths, ellipses and
// texts. A group passes on its transform alone; its children are not visited.
bool finiteShape(Shape *s)
{
    const Transform2 &t = s->transform;
    if (!finitePoint(Point2(t.m11, t.m12)) || !finitePoint(Point2(t.m21, t.m22)) || !finitePoint(Point2(t.dx, t.dy)))
        return false;
    switch (s->type()) {
    case Shape::Kind_Path:
        for (const PathVertex &v : static_cast<PathShape *>(s)->verts)
            if (!finitePoint(v.pos) || !finitePoint(v.cp1) || !finitePoint(v.cp2))
                return false;
        return true;
    case Shape::Kind_Ellipse: {
        auto *e = static_cast<EllipseShape *>(s);
        return std::isfinite(e->radiusX) && std::isfinite(e->radiusY);
    }
    case Shape::Kind_Text:
        return std::isfinite(static_cast<TextShape *>(s)->height);
    default:
        return true;
    }
}

// Whether the content holds the pair 0 / EOF; whatever a writer put after it is not read.
bool hasEofPair(const char *data, qint64 length)
{
    auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    bool previousWasZero = false;
    qint64 at = 0;
    while (at < length) {
        qint64 end = at;
        while (end < length && data[end] != '\n' && data[end] != '\r')
            ++end;
        qint64 b = at, e = end;
        while (b < e && isSpace(data[b]))
            ++b;
        while (e > b && isSpace(data[e - 1]))
            --e;
        const qint64 n = e - b;
        if (previousWasZero && n == 3 && std::memcmp(data + b, "EOF", 3) == 0)
            return true;
        // Only the line directly before EOF counts: "0", "EOF" matches, while "0", "", "EOF" does
        // not, because the empty line clears the flag.
        previousWasZero = n == 1 && data[b] == '0';
        at = end + 1;
        // CR LF is one line end. Taken as two, it would put an empty line between 0 and EOF and
        // hide the pair.
        if (end < length && data[end] == '\r' && at < length && data[at] == '\n')
            ++at;
    }
    return false;
}

} // namespace

DXFTranslator::DXFTranslator()
{
    currentColour = QColor(0, 0, 0);
}

DXFTranslator::~DXFTranslator()
{
    for (DxfBlock *b : qAsConst(blocks)) {
        delete b->group;
        delete b;
    }
    for (DxfBlock *b : qAsConst(retiredBlocks)) {
        delete b->group;
        delete b;
    }
    // A block still being read is deleted here, so it must not also sit in blocks or
    // retiredBlocks, or it would be deleted twice.
    if (currentBlock) {
        delete currentBlock->group;
        delete currentBlock;
    }
}

// Sets the millimetres per drawing unit from the preference's own numbering, which differs from
// $INSUNITS: inches are 4 here but 1 in readHeader. An unknown code counts as millimetres.
void DXFTranslator::setUnitScale(unsigned code)
{
    switch (code) {
    case 0: unitFactor = 1.0f; break;
    case 1: unitFactor = 10.0f; break;
    case 2: unitFactor = 1000.0f; break;
    case 3: unitFactor = 0.0254f; break;
    case 4: unitFactor = 25.4f; break;
    case 5: unitFactor = 304.8f; break;
    case 6: unitFactor = 1000000.0f; break;
    default: unitFactor = 1.0f; break;
    }
}

// False means the data ran out before a line end, but line may still hold the last text. Callers
// therefore also test whether it is empty before they treat the result as the end.
bool DXFTranslator::readLine(QByteArray &line)
{
    line.clear();
    qint64 end = position;
    while (end < length && content[end] != '\n' && content[end] != '\r')
        ++end;
    line.append(content + position, int(end - position));
    if (end >= length) {
        position = length;
        return false;
    }
    position = end + 1;
    if (content[end] == '\r' && position < length && content[position] == '\n')
        ++position;
    return true;
}

bool DXFTranslator::readPair(int &code, QByteArray &value)
{
    // A last line without its line end still counts.
    if (!readLine(lineBuffer) && lineBuffer.isEmpty())
        return false;
    bool ok = false;
    code = lineBuffer.trimmed().toInt(&ok, 10);
    // A code line that is no integer ends the caller's loop just as the end of the data does.
    if (!ok)
        return false;
    // An empty value is valid as long as its line exists. "0" and "EOF" with no final line end
    // still form a pair; a code with nothing after it does not.
    if (!readLine(value) && value.isEmpty() && position >= length)
        return false;
    value = value.trimmed();
    return true;
}

bool DXFTranslator::peekCode(int &code)
{
    const qint64 at = position;
    const bool read = readLine(lineBuffer) || !lineBuffer.isEmpty();
    // Going back makes the next readPair see the same code line. Only lineBuffer is overwritten,
    // so the value in valueBuffer survives a peek.
    position = at;
    if (!read)
        return false;
    bool ok = false;
    code = lineBuffer.trimmed().toInt(&ok, 10);
    return ok;
}

// Searches forward from the current position, so the caller rewinds first if the section may lie
// earlier. On success the position is just past the name pair, at the section's first record.
bool DXFTranslator::findSection(const char *name)
{
    int code = 0;
    while (readPair(code, valueBuffer)) {
        if (code != 0 || valueBuffer != "SECTION")
            continue;
        // The name must be the pair right after 0 / SECTION and match exactly, including case.
        // Otherwise the search goes on with the next pair.
        if (!readPair(code, valueBuffer))
            return false;
        if (code == 2 && valueBuffer == name)
            return true;
    }
    return false;
}

double DXFTranslator::number(const QByteArray &value)
{
    // strtod reads "nan", "inf" and overflows such as 1e400 as non-finite values; those drop
    // the entity. Text that is no number reads as 0.
    const QByteArray z = value + '\0';
    char *end = nullptr;
    const double v = std::strtod(z.constData(), &end);
    if (end == z.constData())
        return 0.0;
    if (!std::isfinite(v)) {
        // The flag outlives this call: reading continues with 0, and place later deletes the
        // shape. readEntities clears it before the next entity.
        badNumber = true;
        return 0.0;
    }
    return v;
}

int DXFTranslator::integer(const QByteArray &value)
{
    bool ok = false;
    const int v = value.toInt(&ok, 10);
    if (ok)
        return v;
    // Some writers put "1.0" where an integer belongs.
    const double d = value.toDouble(&ok);
    // The bound keeps the cast within the range of int, and the cast cuts off the fraction: "2.7"
    // gives 2, "3e9" gives 0.
    return ok && std::isfinite(d) && std::fabs(d) < 2e9 ? int(d) : 0;
}

void DXFTranslator::skipRecord()
{
    readFields([](int) {});
}

// Reading does not stop here. importShapes reports the early end after the tree is built, and
// still returns the tree.
void DXFTranslator::noteTruncated()
{
    truncated = true;
}

void DXFTranslator::fail(NullReason reason, const QString &text)
{
    if (reason == Null_Limit)
        stopped = true;
    // The first reason is kept, since later ones tend to follow from it. A limit replaces any
    // earlier reason because it is what ends the import.
    if (nullReason == Null_None || reason == Null_Limit) {
        nullReason = reason;
        nullMessage = text;
    }
    if (DebugLogging() || reason == Null_Limit)
        qDebug().noquote() << "DXF import:" << text;
}

void DXFTranslator::message(const QString &text)
{
    messages << text;
    qWarning().noquote() << text;
}

// Adds before it tests: with a limit of 100 and 98 shapes so far, 2 more pass and 3 more fail.
// After a stop it returns false without counting.
bool DXFTranslator::countShapes(qint64 n)
{
    if (stopped)
        return false;
    shapeTotal += n;
    if (shapeTotal > maxShapes)
        fail(Null_Limit, QCoreApplication::translate("DXFTranslator", "The drawing has more than %1 shapes.")
                             .arg(maxShapes));
    return !stopped;
}

// Takes ownership in either case. On false the shape has been deleted or was null, so the caller
// must not use it again. countShapes is tested last so that shapes refused for another reason do
// not use up the limit.
bool DXFTranslator::place(Shape *shape)
{
    if (!shape)
        return false;
    // Paper space holds the sheet (title block, viewports), not the part.
    if (stopped || !currentGroup || badNumber || (paperSpace && !inBlock) || !finiteShape(shape)
        || !countShapes(1)) {
        delete shape;
        return false;
    }
    // Remembers the colour under which the shape was filed, because taking it out of colorMap
    // needs that colour again.
    shapeColours.insert(shape, currentColour);
    // Shapes of a block definition are not themselves part of the drawing, so they stay out of the
    // colour map.
    if (!inBlock)
        colorMap.addShape(currentColour, shape);
    currentGroup->addChild(shape, false);
    return true;
}

// Returns a group that the caller owns, or null with the reason set. A reason can accompany a
// result too: a drawing that ends early yields both its shapes and Null_Truncated.
Shape *DXFTranslator::importShapes(const char *data, qint64 size)
{
    nullReason = Null_None;
    nullMessage.clear();
    importNotes.clear();
    leftOut.clear();
    if (!data || size <= 0) {
        fail(Null_NotDxf, QCoreApplication::translate("DXFTranslator", "The file is empty."));
        return nullptr;
    }
    if (size > maxBytes) {
        fail(Null_Limit, QCoreApplication::translate("DXFTranslator", "The file is larger than %1 bytes.").arg(maxBytes));
        return nullptr;
    }
    if (size >= qint64(sizeof(BinarySentinel) - 1)
        && std::memcmp(data, BinarySentinel, sizeof(BinarySentinel) - 1) == 0) {
        fail(Null_Binary, QCoreApplication::translate("DXFTranslator",
                                                      "Binary DXF files are not supported; save the drawing as ASCII DXF."));
        return nullptr;
    }
    content = data;
    length = size;
    position = 0;
    int code = 0;
    // A trial read: content whose first line is no integer is refused here. The position is
    // rewound before the real passes.
    if (!readPair(code, valueBuffer)) {
        fail(Null_NotDxf, QCoreApplication::translate("DXFTranslator", "The file is not a DXF drawing."));
        return nullptr;
    }

    // The preference must be applied before readHeader, which replaces the factor only when
    // detection is on and $INSUNITS holds a unit it knows.
    setUnitScale(prefs() ? unsigned(prefs()->dxfUnits) : 0u);
    autoDetectUnits = prefs() ? prefs()->dxfAutoDetectUnits : true;
    position = 0;
    if (findSection("HEADER"))
        readHeader();
    // Each search starts again at the beginning, so the sections may come in any order in the
    // file, and a missing one is simply passed over.
    position = 0;
    if (findSection("TABLES"))
        readTables();
    position = 0;
    if (findSection("OBJECTS"))
        readObjects();
    position = 0;
    if (findSection("BLOCKS"))
        readEntities(true);
    // Runs when all block definitions have been read and before the first entity of the drawing.
    resolveBlockInserts();
    position = 0;
    if (stopped || !findSection("ENTITIES")) {
        if (!stopped)
            fail(Null_NoEntities, QCoreApplication::translate("DXFTranslator", "The drawing has no ENTITIES section."));
        return nullptr;
    }
    root = new GroupShape;
    // Must be set before readEntities, since place deletes every shape while there is no current
    // group.
    currentGroup = root;
    inBlock = false;
    readEntities(false);
    currentGroup = nullptr;
    dropPendingPlaceholders();
    GroupShape *result = root;
    root = nullptr;
    if (stopped || result->childCount() == 0) {
        // No partial tree: the colour map forgets every shape that goes with the group.
        for (Shape *s : result->leafShapes())
            colorMap.removeShape(shapeColours.value(s), s);
        delete result;
        if (!stopped) {
            QString text = QCoreApplication::translate("DXFTranslator", "The drawing holds nothing that can be imported.");
            // A drawing of nothing but entities the reader cannot draw names them.
            if (!leftOut.isEmpty())
                text += QLatin1Char(' ') + leftOutNote();
            fail(Null_Empty, text);
        }
        return nullptr;
    }
    if (!leftOut.isEmpty())
        importNotes << leftOutNote();
    const Point2 mirror = prefs() ? prefs()->applyMirror(Point2(1, 1)) : Point2(1, 1);
    colorMap.assignLayers();
    // Joining comes before the mirror is set on the group, so the tolerance applies to coordinates
    // as they were read.
    if (prefs() && prefs()->dxfAutoClose > 0)
        autoCloseShapes(result);
    Transform2 t = result->transform;
    // The mirrored point (1, 1) serves as a pair of scale factors: (-1, 1) would flip x. Only the
    // group's transform changes, not the shapes inside.
    t.scale(mirror);
    result->setTransform(t);
    result->invalidate();
    // Two signs of an early end: a section that ran out before its ENDSEC, or no 0 / EOF pair
    // anywhere in the content.
    if (truncated || !hasEofPair(content, length))
        fail(Null_Truncated, QCoreApplication::translate("DXFTranslator",
                                                         "The DXF file ends early; only what precedes the break was read."));
    return result;
}

void DXFTranslator::readHeader()
{
    int code = 0;
    QByteArray variable;
    while (readPair(code, valueBuffer)) {
        if (code == 0 && valueBuffer == "ENDSEC")
            break;
        if (code == 9) {
            // The name stays in force for the pairs that follow, so a 10 or 20 is credited to the
            // variable named last.
            variable = valueBuffer;
        } else if (code == 10 || code == 20) {
            bool ok = false;
            const double v = valueBuffer.toDouble(&ok);
            // Non-finite extents count as none.
            const double value = ok && std::isfinite(v) ? v : std::nan("");
            if (variable == "$EXTMIN")
                (code == 10 ? extMinX : extMinY) = value;
            else if (variable == "$EXTMAX")
                (code == 10 ? extMaxX : extMaxY) = value;
        } else if (code == 70 && variable == "$INSUNITS" && autoDetectUnits) {
            switch (integer(valueBuffer)) {
            case 1: unitFactor = 25.4f; break;
            case 2: unitFactor = 304.8f; break;
            case 4: unitFactor = 1.0f; break;
            case 5: unitFactor = 10.0f; break;
            case 6: unitFactor = 1000.0f; break;
            case 7: unitFactor = 1000000.0f; break;
            case 8: unitFactor = 0.0000254f; break; // microinches
            case 9: unitFactor = 0.0254f; break;    // mils
            case 10: unitFactor = 914.4f; break;    // yards
            case 13: unitFactor = 0.001f; break;    // microns
            case 14: unitFactor = 100.0f; break;    // decimetres
            // Any other unit code leaves the factor that the preference set.
            default: break;
            }
        }
    }
    if (!(code == 0 && valueBuffer == "ENDSEC"))
        noteTruncated();
    const bool finite = std::isfinite(extMinX) && std::isfinite(extMinY) && std::isfinite(extMaxX)
                        && std::isfinite(extMaxY);
    // Extents are kept or dropped as a whole. A minimum of 1e20 with a maximum of -1e20 is
    // reversed, so all four become 0, as they do when a side exceeds 1e8.
    if (!finite || extMinX > extMaxX || extMinY > extMaxY || extMaxX - extMinX > 1e8 || extMaxY - extMinY > 1e8)
        extMinX = extMinY = extMaxX = extMaxY = 0;
}

void DXFTranslator::readTables()
{
    readRecords([this] {
        if (valueBuffer == "LAYER") {
            readLayer();
        } else if (valueBuffer == "STYLE") {
            readStyle();
        } else if (valueBuffer == "LTYPE") {
            readLineType();
        } else if (DebugLogging()) {
            qDebug() << "Unhandled entity:" << valueBuffer;
        }
    });
}

// Collects the fields first and settles the colour afterwards, because the index and the true
// colour can come in either order.
void DXFTranslator::readLayer()
{
    DxfLayer layer;
    int number = 0;
    readFields([&](int code) {
        switch (code) {
        case 2: layer.name = QString::fromUtf8(valueBuffer); break;
        case 5: layer.handle = QString::fromUtf8(valueBuffer); break;
        case 62: number = integer(valueBuffer); break;
        case 70: layer.flags = integer(valueBuffer); break;
        case 420:
            layer.trueColour = valueBuffer.toUInt();
            layer.hasTrueColour = true;
            break;
        default: break;
        }
    });
    if (number < 256) {
        // A negative number marks a layer that is switched off: -7 gives a hidden layer with
        // colour 7.
        if (number < 0) {
            layer.visible = false;
            number = -number;
        }
        // A true colour wins over the index. It packs red, green and blue into 24 bits: 16744448
        // is 0xFF8000, which gives 255, 128, 0.
        if (layer.hasTrueColour)
            layer.colour = QColor((layer.trueColour >> 16) & 255, (layer.trueColour >> 8) & 255, layer.trueColour & 255);
        else
            layer.colour = aciColor(number);
        if (DebugLogging())
            qDebug() << "Layer:" << layer.name << "idx:" << number << "RGB:" << layer.colour.red()
                     << layer.colour.green() << layer.colour.blue();
    } else {
        // The layer is still stored, with the colour a new DxfLayer starts with, so entities on it
        // are found and keep their layer's visibility.
        message(QStringLiteral("layer color > 255"));
    }
    layer.colourIndex = number;
    layers.insert(layer.name, layer);
}

void DXFTranslator::readLineType()
{
    DxfLineType type;
    int declared = 0;
    bool bad = false;
    readFields([&](int code) {
        bool ok = false;
        switch (code) {
        case 2: type.name = QString::fromUtf8(valueBuffer); break;
        case 40: {
            const double v = valueBuffer.toDouble(&ok);
            bad = bad || !std::isfinite(v);
            type.patternLength = float(v);
            break;
        }
        case 49: {
            const double v = valueBuffer.toDouble(&ok);
            bad = bad || !std::isfinite(v);
            type.elements.append(float(v));
            break;
        }
        case 73: declared = integer(valueBuffer); break;
        default: break;
        }
    });
    // Keeps only patterns that can repeat: at least two declared elements and a positive length.
    // The length is tested again as a float, since a finite double can be too large for one. Names
    // are stored in upper case, so a lookup must convert its name too.
    if (!bad && !type.name.isEmpty() && declared > 1 && type.patternLength > 0 && std::isfinite(type.patternLength))
        lineTypes.insert(type.name.toUpper(), type);
}

void DXFTranslator::readStyle()
{
    DxfTextStyle style;
    readFields([&](int code) {
        switch (code) {
        case 2: style.name = QString::fromUtf8(valueBuffer); break;
        case 3: style.fontFile = QString::fromUtf8(valueBuffer); break;
        case 40: style.fixedHeight = valueBuffer.toFloat(); break;
        case 41: {
            const float w = valueBuffer.toFloat();
            // A width that reads as infinite or NaN falls back to 1, leaving the text unstretched.
            style.widthFactor = std::isfinite(w) ? w : 1.0f;
            break;
        }
        case 1000: style.fontFamily = QString::fromUtf8(valueBuffer); break;
        default: break;
        }
    });
    if (!style.name.isEmpty())
        textStyles.insert(style.name.toUpper(), style);
}

// Fills two maps that can be chained: from a dictionary's handle to the handle it points to, and
// from an XRECORD's handle to its text.
void DXFTranslator::readObjects()
{
    readRecords([this] {
        if (valueBuffer == "DICTIONARY")
            readDictionary();
        else if (valueBuffer == "XRECORD")
            readXRecord();
    });
}

void DXFTranslator::readDictionary()
{
    // Only the first entry named ACAD_MTEXT_2008_RT counts, and only when the pair right
    // after its name is the handle it points to.
    QString handle;
    bool afterName = false, found = false;
    readFields([&](int code) {
        // Returning early, rather than leaving the loop, lets readFields go on through the rest of
        // the record.
        if (found)
            return;
        if (afterName) {
            // Cleared before the code is tested, so only the very next pair can supply the handle.
            afterName = false;
            if (code == 360 && !handle.isEmpty()) {
                mtextDictionaries.insert(handle, QString::fromUtf8(valueBuffer));
                found = true;
            }
        } else if (code == 5) {
            handle = QString::fromUtf8(valueBuffer);
        } else if (code == 3 && valueBuffer == "ACAD_MTEXT_2008_RT") {
            afterName = true;
        }
    });
}

void DXFTranslator::readXRecord()
{
    // The first text of the record counts.
    QString handle;
    bool found = false;
    readFields([&](int code) {
        if (found)
            return;
        if (code == 5) {
            handle = QString::fromUtf8(valueBuffer);
        } else if (code == 1) {
            if (!handle.isEmpty())
                xrecordText.insert(handle, QString::fromUtf8(valueBuffer));
            // Set even when no handle came before the text, so a later text is never taken in
            // place of the first.
            found = true;
        }
    });
}

void DXFTranslator::readEntities(bool blockMode)
{
    int code = 0;
    QByteArray type;
    bool ended = false;
    // The type has its own buffer because the entity readers overwrite valueBuffer, and
    // readUnknownEntity still needs the type after reading the fields.
    while (!stopped && readPair(code, type)) {
        if (code != 0)
            continue;
        if (type == "ENDSEC") {
            ended = true;
            break;
        }
        if (DebugLogging())
            qDebug() << type;
        visible = true;
        paperSpace = false;
        badNumber = false;
        // BLOCK and ENDBLK count only in the BLOCKS pass. Among the entities they fall through to
        // readUnknownEntity, which skips them without a note.
        if (blockMode && type == "BLOCK")
            readBlock();
        else if (blockMode && type == "ENDBLK")
            endBlock();
        else if (type == "LWPOLYLINE")
            readLwPolyline();
        else if (type == "POLYLINE")
            readPolyline();
        else if (type == "LINE")
            readLineEntity();
        else if (type == "CIRCLE")
            readCircle();
        else if (type == "ELLIPSE")
            readEllipse();
        else if (type == "ARC")
            readArc();
        else if (type == "MTEXT")
            readMText();
        else if (type == "TEXT")
            readText();
        else if (type == "ATTRIB")
            readAttrib();
        else if (type == "DIMENSION")
            readDimension();
        else if (type == "SPLINE")
            readSpline();
        else if (type == "INSERT")
            readInsert();
        else
            readUnknownEntity(type);
    }
    // Without ENDSEC the data ran out or a pair could not be read. A stop at the limit is not an
    // early end of the file.
    if (!ended && !stopped)
        noteTruncated();
    if (blockMode && currentBlock) {
        // A BLOCK left open at the end of the section defines nothing.
        discardBlock(currentBlock);
        // Cleared so that the destructor does not delete the block again and place accepts nothing
        // until a new group is set.
        currentBlock = nullptr;
        currentGroup = nullptr;
        inBlock = false;
    }
}

void DXFTranslator::readUnknownEntity(const QByteArray &type)
{
    if (DebugLogging())
        qDebug() << "Unhandled entity:" << type;
    // The common codes are read even though nothing is drawn, because they decide whether the
    // entity would have been seen at all.
    readFields([this](int code) { applyCommonCode(code, valueBuffer); });
    // Records that draw nothing of their own in model space.
    static const QSet<QByteArray> silent{"VIEWPORT", "ATTDEF", "SEQEND", "VERTEX", "BLOCK", "ENDBLK"};
    // Hidden entities and those in paper space are not reported as missing. Within a block the
    // paper space flag is ignored, as in place.
    if (visible && !(paperSpace && !inBlock) && !silent.contains(type))
        noteLeftOut(type);
}

// Lists each type with its count: two HATCH and one SOLID give "HATCH (2), SOLID (1)" in the order
// of the map.
QString DXFTranslator::leftOutNote() const
{
    QStringList kinds;
    for (auto it = leftOut.constBegin(); it != leftOut.constEnd(); ++it)
        kinds << QStringLiteral("%1 (%2)").arg(QString::fromUtf8(it.key())).arg(it.value());
    return QCoreApplication::translate("DXFTranslator", "Entities that could not be drawn were left out: %1.")
        .arg(kinds.join(QLatin1String(", ")));
}

// Finds a block by the identity of its group. Retired blocks are searched too, as their groups
// live until the destructor runs.
DxfBlock *DXFTranslator::blockOfGroup(const GroupShape *group) const
{
    for (DxfBlock *b : qAsConst(blocks))
        if (b->group == group)
            return b;
    for (DxfBlock *b : qAsConst(retiredBlocks))
        if (b->group == group)
            return b;
    return nullptr;
}

void DXFTranslator::noteLeftOut(const QByteArray &type, int count)
{
    // Inside a definition the count goes to the block, so a block that is never inserted does not
    // by itself add to the drawing's note.
    if (inBlock) {
        if (currentBlock)
            currentBlock->leftOut[type] += count;
        return;
    }
    leftOut[type] += count;
}

// Goes through the single-type overload, so the counts land with the current block or the drawing
// by the same rule.
void DXFTranslator::noteLeftOut(const QMap<QByteArray, int> &types)
{
    for (auto it = types.constBegin(); it != types.constEnd(); ++it)
        noteLeftOut(it.key(), it.value());
}

void DXFTranslator::applyCommonCode(int code, const QByteArray &value)
{
    switch (code) {
    case 5:
        if (DebugLogging())
            qDebug() << "  ID:" << value;
        break;
    case 8: {
        const auto it = layers.constFind(QString::fromUtf8(value));
        if (it != layers.constEnd()) {
            // Codes take effect in file order: a 62 that follows the layer replaces its colour. An
            // unknown layer changes neither colour nor visibility.
            currentColour = it->colour;
            visible = it->visible;
        }
        break;
    }
    case 60: visible = integer(value) == 0; break;
    case 67: paperSpace = integer(value) == 1; break;
    case 62: {
        const int n = integer(value);
        // 256 means "by layer", so the colour set by code 8 stays. A negative number is read as 0,
        // which is black in the table.
        if (n != 256)
            currentColour = aciColor(n < 0 ? 0 : n);
        break;
    }
    default: break;
    }
}

// Walks the groups with a work list instead of recursion. Paths are joined only with paths of the
// same group and the same cut setting.
void DXFTranslator::autoCloseShapes(GroupShape *top)
{
    const float tolerance = prefs() ? prefs()->dxfAutoClose : 0.0f;
    QVector<GroupShape *> work{top};
    while (!work.isEmpty()) {
        GroupShape *group = work.takeFirst();
        QVector<Shape *> paths;
        for (Shape *c = group->firstChild(); c;) {
            // Fetched before the child is removed, since removal can unlink it from its
            // neighbours.
            Shape *next = c->nextShape();
            if (c->type() == Shape::Kind_Path) {
                // Paths leave the group while they are joined and are appended again at the end,
                // so they come after the group's other children, sorted by cut setting.
                group->removeChild(c, false);
                paths.append(c);
            } else if (c->type() == Shape::Kind_Group) {
                work.append(static_cast<GroupShape *>(c));
            }
            c = next;
        }
        // One list per cut setting, in the order the settings first appear.
        QVector<QVector<Shape *>> lists;
        QHash<CutSetting *, int> listOf;
        for (Shape *s : qAsConst(paths)) {
            auto it = listOf.constFind(s->cutSetting);
            if (it == listOf.constEnd()) {
                // The size before the append is the index of the new list. Paths with settings A,
                // B, A give two lists: the first and third path, then the second.
                it = listOf.insert(s->cutSetting, lists.size());
                lists.append(QVector<Shape *>());
            }
            lists[*it].append(s);
        }
        for (QVector<Shape *> &joinList : lists) {
            ShapeJoiner joiner;
            joiner.tolerance = tolerance;
            joiner.undoable = false;
            // The import runs off the GUI thread and reports its own progress.
            joiner.showProgress = false;
            joiner.setShapes(joinList);
            // When join returns false, the list is left as it was and its paths go back into the
            // group below.
            if (joiner.join()) {
                QVector<Shape *> joined;
                for (Shape *s : qAsConst(joiner.result))
                    if (s)
                        joined.append(s);
                // The inputs joined away are gone; the colour map must not keep them.
                const QSet<Shape *> kept(joined.begin(), joined.end());
                // From here on the inputs that were joined away are used only as keys; they must
                // not be dereferenced.
                QSet<Shape *> gone;
                for (Shape *s : qAsConst(joinList))
                    if (!kept.contains(s)) {
                        gone.insert(s);
                        shapeColours.remove(s);
                    }
                colorMap.removeShapes(gone);
                // Swapped in only after the loop above, which needs the old list to find what has
                // gone.
                joinList = joined;
            }
            for (Shape *s : qAsConst(joinList))
                group->addChild(s, false);
        }
        // Comes after the paths are back, when the group's contents have changed.
        group->invalidate();
    }
}
