#pragma once

#include "Point2.h"
#include "Translator.h"
#include "ZTFont.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QVector>

class CutLayer;
class GroupShape;
class PathShape;
class Prefs;
class QTextStream;
class Shape;
class TextShape;

// One record of the LAYER table.
struct DxfLayer
{
    QString handle;
    QString name;
    QColor colour;
    int colourIndex = 0;
    quint32 trueColour = 0;
    int flags = 0;
    bool visible = true;
    bool hasTrueColour = false;
};

// One record of the LTYPE table: positive elements are dashes, negative gaps, zero dots.
struct DxfLineType
{
    QString name;
    float patternLength = 0.0f;
    QVector<float> elements;
};

// One record of the STYLE table.
struct DxfTextStyle
{
    QString name;
    float fixedHeight = 0.0f;
    float widthFactor = 1.0f;
    QString fontFile;
    QString fontFamily;
};

// A named group of entities of the BLOCKS section; owns its group.
struct DxfBlock
{
    QByteArray name;
    GroupShape *group = nullptr;
    // Blocks inserted in this one whose inserts are not resolved yet.
    QSet<QString> pendingNames;
    // Entities of the block that could not be drawn, by type, said when a copy is drawn.
    QMap<QByteArray, int> leftOut;
};

// An INSERT inside a block definition, waiting for the block it names.
struct PendingInsert
{
    QString blockName;
    PathShape *placeholder = nullptr; // empty path standing where the copy goes
    GroupShape *parent = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float rotation = 0.0f;
    bool mirrored = false; // extrusion (0, 0, -1): the copy is seen from below, x mirrored
};

// One VERTEX record of a POLYLINE.
struct PolylineVertex
{
    double x = 0;
    double y = 0;
    double bulge = 0;
    int flags = 0;
    int validMask = 0; // 1 x seen, 2 y seen, 4 bulge seen
    int faceMask = 0;  // bit k: code 71 + k seen
    int faceCount = 0;
    int face[4] = {0, 0, 0, 0};
};

// A layer of the exported LAYER table.
struct DxfExportLayer
{
    QString spareName;
    QString name;
    QColor colour;
    int colourNumber = 7;
    int unused1 = 0;
    int unused2 = 0;
    bool flag1 = true;
    bool flag2 = false;
};

// Reads an ASCII DXF drawing into a group of shapes in millimetres, each colour on a layer.
class DXFTranslator : public Translator
{
public:
    // Why an import gave nothing, or only the part before the file broke off.
    enum NullReason { Null_None, Null_NotDxf, Null_Binary, Null_NoEntities, Null_Empty, Null_Limit, Null_Truncated };

    DXFTranslator();
    ~DXFTranslator() override;

    QString formatName() const override { return QStringLiteral("AutoCAD DXF"); }
    // The drawing as a new group owned by the caller; null when nothing was imported. A file
    // that ends early gives what precedes the break, with nullReason Null_Truncated.
    Shape *importShapes(const char *data, qint64 length) override;

    // An ASCII DXF of release 12 in the "DXFUnits" unit; false for an empty list or when the
    // device failed. Bitmaps are left out.
    bool exportShapes(const QVector<Shape *> &shapes, QIODevice *device) override;

    // Export state, read by the tests.
    float unitDivisor = 1.0f;
    float exportScaleX = 1.0f, exportScaleY = 1.0f;
    float exportOffsetX = 0.0f, exportOffsetY = 0.0f;
    int nextHandle = 144;
    // Layers in the order the shapes first use them.
    QVector<QPair<const CutLayer *, DxfExportLayer>> exportLayers;

    // Millimetres per drawing unit for the "DXFUnits" preference.
    void setUnitScale(unsigned code);
    // The next line into line, without its end (LF, CR or CR LF); false when the data ends
    // before a line end, the bytes read so far left in line.
    bool readLine(QByteArray &line);

    // Bad-input limits; the fuzzer lowers them.
    qint64 maxShapes = 1000000;
    qint64 maxBytes = qint64(256) << 20;

    NullReason nullReason = Null_None;

    // Import state, read by the tests.
    bool autoDetectUnits = true;
    float unitFactor = 1.0f;
    double extMinX = 0, extMinY = 0, extMaxX = 0, extMaxY = 0;
    QMap<QString, DxfLayer> layers;
    QMap<QString, DxfTextStyle> textStyles;
    QMap<QString, DxfLineType> lineTypes;
    QMap<QString, QString> xrecordText;
    QMap<QString, QString> mtextDictionaries;
    QMap<QByteArray, DxfBlock *> blocks;
    QVector<DxfBlock *> retiredBlocks;
    QMap<QByteArray, QVector<PendingInsert>> pendingInserts;
    // Diagnostics shown whatever the debug flag: unresolved inserts, layer colours out of range.
    QStringList messages;

private:
    // Export.
    void collectExportLayers(Shape *shape);
    const DxfExportLayer *exportLayerOf(const Shape *shape) const;
    void writeExportShape(QTextStream &out, Shape *shape);
    void writeExportEllipse(QTextStream &out, Shape *shape, const DxfExportLayer &layer);
    void writeArcPolylines(QTextStream &out, Shape *shape, const DxfExportLayer &layer);
    void writeFlatPolylines(QTextStream &out, Shape *shape, const DxfExportLayer &layer);
    float outX(float x) const { return (x * exportScaleX + exportOffsetX) / unitDivisor; }
    float outY(float y) const { return (y * exportScaleY + exportOffsetY) / unitDivisor; }
    double outXd(double x) const { return (x * exportScaleX + exportOffsetX) / unitDivisor; }
    double outYd(double y) const { return (y * exportScaleY + exportOffsetY) / unitDivisor; }

    // Pairs.
    bool readPair(int &code, QByteArray &value);
    bool peekCode(int &code);
    bool findSection(const char *name);
    // A number of the current entity; a non-finite one marks the entity to be dropped.
    double number(const QByteArray &value);
    int integer(const QByteArray &value);
    double toMmX(double v) const { return unitFactor * (v - extMinX); }
    double toMmY(double v) const { return unitFactor * (v - extMinY); }
    void skipRecord();
    // Calls record() at each record of the section, its name in valueBuffer and its pairs
    // left to read, up to the section's ENDSEC; a section the data ends in is truncated.
    template<typename Record>
    void readRecords(Record record)
    {
        int code = 0;
        while (readPair(code, valueBuffer)) {
            if (code != 0)
                continue;
            if (valueBuffer == "ENDSEC")
                return;
            record();
        }
        noteTruncated();
    }
    // Hands each pair of the current record to field(code), the value in valueBuffer, up to
    // the next code 0 or stopCode, which is left unread; false when a pair could not be read.
    template<typename Field>
    bool readFields(Field field, int stopCode = 0)
    {
        int code = 0;
        while (peekCode(code) && code != 0 && code != stopCode) {
            if (!readPair(code, valueBuffer))
                return false;
            field(code);
        }
        return true;
    }
    // Marks the import as cut short: what was read before the break is kept.
    void noteTruncated();

    // Sections and tables.
    void readHeader();
    void readTables();
    void readLayer();
    void readLineType();
    void readStyle();
    void readObjects();
    void readDictionary();
    void readXRecord();
    void readEntities(bool blockMode);
    void applyCommonCode(int code, const QByteArray &value);
    void autoCloseShapes(GroupShape *root);

    // Shapes.
    // Registers a new shape under the current colour and appends it to the current group;
    // a shape with a non-finite number, or past the shape limit, is deleted instead.
    bool place(Shape *shape);
    bool countShapes(qint64 n);
    void fail(NullReason reason, const QString &message);
    void message(const QString &text);
    // An entity of the type that could not be drawn: counted for the drawing, or for the block
    // being defined.
    void noteLeftOut(const QByteArray &type, int count = 1);
    void noteLeftOut(const QMap<QByteArray, int> &types);
    // An entity type the reader does not draw: its pairs are read for its layer and space, and
    // a visible one in model space is noted.
    void readUnknownEntity(const QByteArray &type);
    DxfBlock *blockOfGroup(const GroupShape *group) const;
    QString leftOutNote() const;
    // The first pairs of a geometry-first entity up to its first code 10; false when the
    // entity ended first.
    bool readToGeometry();

    // Geometric entities.
    void readLineEntity();
    void readCircle();
    void readArc();
    void readEllipse();
    void readLwPolyline();
    void readPolyline();
    // The grid of edges of an M x N polygon mesh (POLYLINE flag 16).
    void placePolygonMesh(const QVector<PolylineVertex> &records, int m, int n, int flags);
    void readSpline();
    void readDimension();
    void appendDashes(PathShape *path, Point2 a, Point2 b, const DxfLineType &type, float scale);

    // Blocks and inserts.
    void readBlock();
    void endBlock();
    void discardBlock(DxfBlock *block);
    void readInsert();
    // One copy of the named block at where, or a placeholder for it inside a block definition.
    void placeInsert(const QByteArray &name, PendingInsert where);
    void resolveBlockInserts();
    // A placed copy of the block, or null past the shape limit.
    Shape *placeCopy(DxfBlock *block, const PendingInsert &where);
    // Registers the copy's leaves under the colours of the block's leaves they copy.
    void registerInsertCopies(const Shape *source, Shape *copy);
    void dropPendingPlaceholders();

    // Text.
    void readText();
    void readAttrib();
    void readMText();
    void readTextEntity(bool attrib);
    // The text's "\\H" height in millimetres, else height.
    float codedHeight(const QString &text, float height) const;
    QString styleFontName(const QString &style, float *widthFactor) const;
    void applyBraceGroups(QString &text, QString &fontName, bool &bold, bool &italic) const;
    // The font for the name and its cap height, ascent and descent at size 100; false when
    // not even the default font has a cap height.
    bool textMetrics(TextShape *text, const QString &fontName, int &capHeight, int &ascent, int &descent);

    const char *content = nullptr;
    qint64 length = 0;
    qint64 position = 0;
    QByteArray lineBuffer;
    QByteArray valueBuffer;

    GroupShape *root = nullptr;
    GroupShape *currentGroup = nullptr;
    bool inBlock = false;
    DxfBlock *currentBlock = nullptr;
    Point2 blockBase;
    QColor currentColour;
    bool visible = true;
    bool paperSpace = false;    // the current entity has group code 67 = 1
    bool badNumber = false;
    bool truncated = false;
    bool stopped = false;
    qint64 shapeTotal = 0;
    // Entity types of the drawing that could not be drawn, with their counts.
    QMap<QByteArray, int> leftOut;
    // The colour every shape was made under, blocks' shapes included, for the copies.
    QHash<const Shape *, QColor> shapeColours;
};

// The DXF colour number 1 to 255 nearest to the colour; the lower number wins a tie.
int nearestAciColor(const QColor &colour);

// Removes every code of backslash and letter up to its ';' (the rest of the text without one).
void stripMTextCode(QChar letter, QString &text);
// The paragraph alignment the MTEXT codes ask for: 0 left, 1 centre, 2 right, -1 none.
int mtextAlignment(const QString &text);
// The program font for a text style's font name, the default font when nothing matches.
ZTFont resolveDxfFont(const QString &name, const Prefs *prefs);
// Files the shape under an already registered colour and out of every other group.
void reassignShapeColor(ImportColorMap &registry, const QColor &colour, Shape *shape);
// The inline font codes of an MTEXT: removed from the text, the first one's font, bold and
// italic given out.
void parseMTextFontCode(QString &text, QString &fontName, bool &bold, bool &italic);
void parseMTextHeightCode(const QString &text, float &height);
void parseMTextColourCode(const QString &text, QColor &colour);
