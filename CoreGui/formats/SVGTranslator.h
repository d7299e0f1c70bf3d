#pragma once

#include "Point2.h"
#include "Rect2.h"
#include "SvgTextStyle.h"
#include "Transform2.h"
#include "Translator.h"

#include <QColor>
#include <QDomElement>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <algorithm>

class BitmapShape;
class GroupShape;
class PathShape;
class QXmlStreamWriter;
struct PathTreeNode;

// Units of an SVG length; anything not listed is none.
enum SvgLengthUnit {
    SvgUnit_None = 0,
    SvgUnit_mm = 1,
    SvgUnit_cm = 2,
    SvgUnit_in = 3,
    SvgUnit_px = 4,
    SvgUnit_pt = 5,
    SvgUnit_pc = 6,
    SvgUnit_Percent = 7,
    SvgUnit_em = 8,
    SvgUnit_ex = 9
};

// A shape read from defs or a symbol, kept for the elements that refer to it by id.
struct SvgDefinition
{
    Transform2 transform;
    Shape *shape = nullptr; // owned by the translator
    bool hasColor = true;
    QColor color;
};

// What one element itself says of its stroke or its fill: nothing (not given, or a value no
// reader takes), no paint, or a colour.
struct SvgPaint
{
    enum Kind { Unset, None, Colour };
    Kind kind = Unset;
    QColor colour;
    bool important = false; // declared with "!important"
};

// Reads an SVG document into a group of shapes in millimetres, each colour on a layer.
class SVGTranslator : public Translator
{
public:
    // Why an import gave nothing, for the caller's "Nothing imported".
    enum NullReason { Null_None, Null_NotSvg, Null_Parse, Null_Empty, Null_Limit };

    SVGTranslator();
    ~SVGTranslator() override;

    QString formatName() const override { return QStringLiteral("SVG"); }
    Shape *importShapes(const char *data, qint64 length) override;
    // An SVG 1.1 document in millimetres; false for an empty list or when the device failed.
    bool exportShapes(const QVector<Shape *> &shapes, QIODevice *device) override;
    // Sorts one top-level shape into the direct list or, on a fill layer, into world-space
    // path copies of the fill list (which the caller owns).
    void collectForExport(Shape *shape, QVector<PathShape *> &fillList, QVector<Shape *> &directList);
    void writeElement(QXmlStreamWriter &writer, Shape *shape);
    // Appends to the node's fill-list path those of every nested node, depth first.
    void mergeNestedPaths(const PathTreeNode *node, const QHash<const Shape *, PathShape *> &pieceToFill);

    // Export options: ids on the elements; every shape as it is, without fill treatment.
    bool writeIds = false;
    bool directShapesOnly = false;
    int nextExportId = 1;

    // Millimetres for a value of the unit; none, mm and % unchanged.
    float toMillimetres(float value, SvgLengthUnit unit) const;
    // The viewport of a root, nested svg or symbol element; its size in the user units it
    // sets up goes to viewportSize when asked, for percentages of its content.
    // The viewport's own box, in the units around it, goes to viewportBox when asked.
    void viewportTransform(const QDomElement &element, Transform2 &t, bool nested, Point2 *viewportSize = nullptr,
                           QRectF *viewportBox = nullptr) const;
    // A length attribute in user units, its unit converted as SVG defines it (px per inch from
    // "Svg96dpi", percentages of the current viewport along axis 0 x, 1 y, 2 neither); false
    // when it is missing or does not read.
    bool lengthAttribute(const QDomElement &element, const char *name, int axis, float &out) const;
    float userLength(float value, SvgLengthUnit unit, int axis, const QDomElement &element) const;

    float pointSize = 0.35277778f;
    float pixelSize = 0.26458333f;

    // Bad-input limits; the fuzzer lowers them.
    int maxDepth = 256;
    qint64 maxShapes = 1000000;
    qint64 maxBytes = qint64(256) << 20;

    NullReason nullReason = Null_None;

private:
    void readElements(const QDomElement &element, const Transform2 &t, GroupShape *parent, QColor colour);
    void readDefs(const QDomElement &element, const QColor &colour);
    void readGroup(const QDomElement &element, const Transform2 &t, GroupShape *parent, QColor colour);
    void readSymbol(const QDomElement &element, QColor colour);
    void readUse(const QDomElement &element, const Transform2 &t, GroupShape *parent, QColor colour);
    void readPath(const QDomElement &element, const Transform2 &t, GroupShape *parent, QColor colour);
    void readPoly(const QDomElement &element, const Transform2 &t, GroupShape *parent, QColor colour,
                  bool closed);
    void readRect(const QDomElement &element, const Transform2 &t, GroupShape *parent, QColor colour);
    void readEllipse(const QDomElement &element, const Transform2 &t, GroupShape *parent, QColor colour,
                     bool circle);
    void readLine(const QDomElement &element, const Transform2 &t, GroupShape *parent, QColor colour);
    void readImage(const QDomElement &element, const Transform2 &t, GroupShape *parent, QColor colour);
    // Places a picture over its box in user units; the clip path becomes its mask.
    void placeImage(const QDomElement &element, const Transform2 &t, GroupShape *parent, QColor colour,
                    BitmapShape *bitmap, const QRectF &box);
    // Where a picture of these pixels lies as the image element's preserveAspectRatio says: its
    // box in user units and the pixels shown (all but where slice cuts it); false without a size.
    bool imageFit(const QDomElement &element, QSize pixels, QRectF &box, QRect &shown) const;
    void readText(const QDomElement &element, const Transform2 &t, GroupShape *parent, QColor colour);
    // The runs of a text or span element: each text node becomes a text shape at the position,
    // which then moves on by the run's width; nested spans read a copy of the style.
    void readTextRuns(const QDomElement &element, Point2 &position, SvgTextStyle style, GroupShape *parent);
    bool readTextSpan(const QDomElement &element, Point2 &position, SvgTextStyle &style) const;
    void addTextRun(const QDomNode &node, const QDomElement &element, Point2 &position, const SvgTextStyle &style,
                    GroupShape *parent);
    // A text length in user units; absolute units are turned into the page's pixels.
    bool textLength(const QString &text, float &out) const;
    void readStyleSheet(const QDomElement &element);
    // One element of a content list: shapes, groups, viewports, definitions, uses.
    void readElement(const QDomElement &c, const Transform2 &t, GroupShape *parent, QColor colour);
    void storeDefinition(const QDomElement &element, Shape *shape, const Transform2 &t);

    // Registers a finished path under the element's colour and hands it to the parent, or
    // keeps it as a definition; an unpainted element or a non-finite outline is dropped.
    void placeShape(const QDomElement &element, Shape *shape, GroupShape *parent, QColor colour);
    void place(const QDomElement &element, Shape *shape, GroupShape *parent);
    void forget(Shape *shape);
    bool countShapes(qint64 n);
    QString shapeLimitText() const;
    QString definitionLimitText() const;
    // The definitions of a drawing whose every level uses the one below twice hold just under
    // twice what it draws.
    qint64 definitionLimit() const { return 2 * maxShapes; }
    // How many shapes reading an element's children would draw, before any is made: one for
    // each element that draws (its geometry unchecked), for a use what it shows, nothing for
    // what is not read; just past maxShapes at most. What a viewport's first defs, a symbol
    // or an element read again for its uses would hold goes to countedDefinitions.
    qint64 countContent(const QDomElement &element, bool viewport, int level);
    qint64 countElement(const QDomElement &element, int level);
    // Hidden by its display, or, for what draws, by its visibility.
    bool hiddenElement(const QDomElement &element, const QString &name) const;
    // Counts what a hidden element leaves out of the drawing, for the import's note.
    void leaveOutHidden(const QDomElement &element);
    QString hiddenNote() const;
    // Remembers a linked picture or another file a use names, by its file name, for the note.
    void noteLink(const QString &reference, QStringList &names);
    // The links of what a use shows, once for each id.
    void noteLinksOf(const QString &id, const QDomElement &target);
    QStringList linkNotes() const;
    // Counts the shapes added to the parent from index `from` on that reach past the box.
    void countPastClip(GroupShape *parent, int from, const Rect2 &box);
    // The box in millimetres of the clip path an element names, in its user space mapped by t;
    // false when it names none that the reader knows and can place.
    bool clipPathBox(const QDomElement &element, const Transform2 &t, Rect2 &box);
    // The definition of an id, read on first reference wherever its element stands; null when
    // no element has the id or it draws nothing.
    const SvgDefinition *definitionOf(const QString &id);
    // Remembers the markers and pattern paints of a drawn element, which are not drawn.
    void noteUndrawnPaints(const QDomElement &element, const QString &name);
    // The value of an inherited property at the element: its own or the nearest ancestor's.
    QString inheritedValue(const QDomElement &element, const QString &name) const;
    // The style-sheet rules that are not applied and would style some element of the drawing.
    QStringList unappliedSheetRules() const;
    QStringList undrawnNotes() const;
    // The drawing itself is read, not a definition or a symbol.
    bool drawingPass() const;
    // The element or one inside it says visible of its own.
    bool showsVisible(const QDomElement &target) const;
    void addDefinitions(qint64 n) { countedDefinitions = std::min(countedDefinitions + n, definitionLimit() + 1); }
    static bool insideDefinitions(const QDomElement &element);
    QString useTarget(const QDomElement &element) const;
    // The href of a reference in either of its spellings, as written.
    static QString hrefOf(const QDomElement &element);
    // The element of this document a paint server's href names (the next link of a chain); null
    // for none.
    QDomElement hrefTarget(const QDomElement &server) const;
    static bool useInsideTarget(const QDomElement &element, const QDomElement &target);
    void fail(NullReason reason, const QString &message);
    // One level deeper into the document; false, with the import failed, past maxDepth.
    // Each level entered is left with leaveLevel().
    bool enterLevel();
    void leaveLevel() { --depth; }

public:
    // Colour of the element, its style, its classes or the nearest ancestor with one; a stroke
    // or fill that an element sets to none is no longer taken from further up, and an element
    // whose stroke and fill are both none is unpainted.
    bool resolveColor(const QDomElement &element, QColor &colour, bool &unpainted) const;
    // The stroke and fill a declaration text sets, the last readable declaration of each winning.
    void applyDeclarations(const QString &text, SvgPaint &stroke, SvgPaint &fill, const QDomElement &context) const;
    SvgPaint paintValue(const QString &text, const QDomElement &context) const;
    QString classDeclarations(const QDomElement &element) const;
    // A colour, or a paint server's reference ("url(#id)") read as the colour of its first
    // gradient stop, else the fallback colour written after it.
    // A fill or stroke value as a colour; "currentColor" is resolved from `context` upwards.
    // The alpha of a plain colour or of the current colour goes to alpha when asked (1 for a
    // paint server's).
    bool paintColor(const QString &text, QColor &colour, const QDomElement &context, float *alpha = nullptr) const;
    static Shape *dissolvedGroup(GroupShape *group);
    // The child of a <switch> element that a viewer shows, or a null element.
    QDomElement switchChoice(const QDomElement &element) const;
    QColor currentColor(const QDomElement &context, float *alpha = nullptr) const;
    // The element or an ancestor has an opacity of 0, which hides it with all it holds.
    bool opacityZero(const QDomElement &element) const;
    // The inherited fill-opacity or stroke-opacity of the element is 0.
    bool paintOpacityZero(const QDomElement &element, const QString &name) const;
    // The value an element itself gives a property, as CSS ranks its sources: an important
    // style attribute, important class rules, the style attribute, class rules, the attribute.
    bool specifiedValue(const QDomElement &element, const QString &name, QString &value,
                        bool *important = nullptr) const;
    bool displayNone(const QDomElement &element) const;
    // 1 visible, 0 hidden (or collapse), -1 when the element leaves it to its parent.
    int ownVisibility(const QDomElement &element) const;
    // The inherited visibility of an element is hidden.
    bool visibilityHidden(const QDomElement &element) const;
    QColor stopColor(const QDomElement &stop) const;

    QMap<QString, QString> classStyles;
    QMap<QString, SvgDefinition> definitions;
    Transform2 currentTransform;
    bool inDefinitions = false;
    // The current viewport's width and height in its user units.
    Point2 viewport;

private:
    QHash<QString, QDomElement> elementsById;
    QSet<QString> resolvingIds;
    // Elements that a use read as a definition and found to draw nothing.
    QSet<QString> drawsNothing;
    // What a use of each id shows, counted before the read.
    QHash<QString, qint64> useCounts;
    QHash<Shape *, QColor> shapeColours;
    // The viewport transform each symbol or svg definition was read under, by id.
    QHash<QString, Transform2> definitionViewports;
    // Bitmap and clip-mask pairs, recorded in the document once the import has succeeded.
    QVector<QPair<Shape *, Shape *>> pendingLinks;
    // Shapes made for the drawing and for definitions (in defs, symbols, or read for a use).
    qint64 shapeTotal = 0;
    qint64 definedTotal = 0;
    qint64 countedDefinitions = 0;
    int symbolDepth = 0;
    int depth = 0;
    // What the drawing hides and the import leaves out: shapes, and the labels of hidden layers.
    qint64 hiddenShapes = 0;
    QStringList hiddenLayers;
    // Pictures linked and files that uses name, which are not loaded, by file name.
    QStringList linkedPictures;
    QStringList linkedFiles;
    QSet<QString> linksNoted;
    // Shapes imported whole that a nested viewport would cut.
    QSet<Shape *> pastClip;
    // Markers and pattern paints of drawn shapes, which are not drawn: their ids and the shapes.
    QStringList markersLeftOut;
    qint64 markedShapes = 0;
    QStringList patternsLeftOut;
    qint64 patternShapes = 0;
    // Selectors of style-sheet rules that are not applied but set what the reader takes.
    QStringList unappliedRules;
    QDomElement rootElement;
    // Some element or sheet names display, or visibility: only then are they looked up.
    bool mentionsDisplay = false;
    bool mentionsVisibility = false;
    bool mentionsOpacity = false;
    bool mentionsClipPath = false;
    bool mentionsMarker = false;
    bool hasPatterns = false;
    // Counting what a hidden element holds: what is hidden inside it counts too.
    bool countingHidden = false;
    bool stopped = false;
};

// A preserveAspectRatio value: where the content sits in the free space (0 at the left or top,
// 1 at the right or bottom), stretched to the box (none), or cut to it (slice) rather than fitted.
struct SvgAspect
{
    float alignX = 0.5f;
    float alignY = 0.5f;
    bool none = false;
    bool slice = false;
};
SvgAspect parseSvgAspect(const QString &text);

// Value and unit of an SVG length such as "12.5px"; false for an empty text or NaN.
bool parseSvgLength(const QString &text, float &value, SvgLengthUnit &unit);
// Properties of the "style" attributes of the element and its ancestors, the nearest winning.
QMap<QString, QString> inheritedStyleMap(const QDomElement &element);
// The value of a property in a declaration text such as "font-size: 12px; fill: red": the first
// declaration of the name, or the last one marked "!important" (taken off the value, and said
// in `important`).
bool findDeclaration(const QString &text, const QString &name, QString &value, bool *important = nullptr);
// "#rgb", "#rrggbb", "rgb(…)" and colour names; false for "none" and anything unreadable. The
// colour is opaque; its alpha, 0 to 1 (1 for the forms without one), goes to alpha when asked.
bool parseSvgColor(const QString &text, QColor &colour, float *alpha = nullptr);
// The id of a local reference "url(#id)" (quotes allowed); empty for anything else.
QString svgUrlId(const QString &value);
// Whether an element's conditional attributes hold for a reader of `language` (such as "en").
bool svgConditionsHold(const QDomElement &element, const QString &language);
bool svgColorByName(const QString &name, QColor &colour);
// Appends the outline of path data to a path, every point mapped by t; false when the data
// stopped at an error (what was read before it is kept).
// One new shape for each subpath of the path data, in order; false when the data broke off.
bool readSvgPathData(const QString &data, const Transform2 &t, QVector<PathShape *> &shapes);
// Cubics of an elliptic arc from the current point p0 to p1, in user units: three points per
// cubic (two controls, then the end); the last end is exactly p1.
void appendSvgArc(Point2 p0, float rx, float ry, float angleDegrees, bool largeArc, bool sweep, Point2 p1,
                  QVector<Point2> &out);
