#pragma once

#include "Shape.h"
#include "ZTFont.h"

#include <QString>
#include <QVector>

#include <utility>

class PathShape;
class QPainterPath;

// A string of one or more lines in a system or SHX font. It keeps no geometry of its own: its
// outline is laid out on demand into a cached path, on which every geometric operation runs.
class TextShape : public Shape
{
public:
    // Unites overlapping glyph contours: returns a new path or group of paths (the caller's),
    // or null. Set at start-up, since the polygon clipper lives above the model.
    using WeldFunction = Shape *(*)(PathShape *outline);
    static void setWeldFunction(WeldFunction fn);
    static WeldFunction weldFunction();

    using Tick = std::pair<Point2, Point2>;

    TextShape();
    ~TextShape() override;

    int type() const override { return Kind_Text; }
    PathShape *toPath() override;
    bool isClosed() override { return true; }
    Shape *clone() const override;
    void updateBounds() override;
    void unionOutputExtent(const Transform2 &extra, Rect2 *inOut, bool *started,
                           bool includeNonOutput, bool includeNonFrame) override;
    void collectSnapPoints(Point2 point, float radius, QVector<SnapCandidate> *out,
                           int mask) override;
    void childrenChanged() override {}
    void setTransform(const Transform2 &t) override;
    void translate(Point2 offset) override;
    bool isVector() const override { return true; }
    bool isFillable() override { return !font.isShx(); }
    void notifyOwnerArray() override;

    int propertyCount() const override { return 6; }
    bool propertyInfo(int index, ShapePropertyInfo *out) const override;
    bool getFloatProperty(int index, float *out) const override;
    bool getIntProperty(int index, int *out) const override;
    bool setFloatProperty(int index, float value) override;
    bool setIntProperty(int index, int value) override;

    // Tabs become blanks; the line count is one plus the line feeds.
    void setText(const QString &text);
    QString evaluatedText() const;
    void copyFrom(const TextShape &other);

    // The layout.
    void buildPath();
    float squeezeFactor();
    Point2 lineOrigin(const QString &line, int index, int count, float *squeeze);
    void layoutBentLine(const QString &line, Point2 centre, Point2 origin, float squeeze);
    void appendPainterPath(const QPainterPath &path, Point2 scale, const Transform2 &t);
    void bendPainterPath(const QPainterPath &path, Point2 scale, const Transform2 &t, float lineY,
                         Point2 centre);
    void bendPathShape(PathShape *glyphs, Point2 scale, const Transform2 &t, float lineY,
                       Point2 centre);
    void layoutOnPath();
    float characterAdvance(const QString &text, int index);
    int characterIndexAt(Point2 world);
    Point2 caretPosition(int index, bool world);
    int caretLineMove(int index, int lines);
    Tick characterTick(int index) const;

    // Links the text to the path it runs along (null unlinks).
    void setPathLink(PathShape *path);

    ZTFont font;
    float height = 0.0f;
    float letterSpacing = 0.0f;
    float lineSpacing = 0.0f;
    qint32 hAlign = 0;
    qint32 vAlign = 0;
    qint32 evalType = 0;
    bool italic = false;
    bool bold = false;
    bool weld = true;
    bool bendDistort = false;
    bool rightToLeft = false;
    bool oldWidth = false;
    bool forceUpperCase = false;
    float maxWidth = 0.0f;
    bool squeeze = true;
    bool ignoreEmptyVars = false;
    bool bendHandleShown = false;
    bool bendEnabled = false;
    bool bendInEffect = false;
    Point2 bendHandle{100.0f, 0.0f};
    qint32 variableOffset = 0;
    float squeezeFactorCache = 1.0f;
    bool squeezeStale = true;
    PathShape *pathLink = nullptr;      // not owned
    bool fontMissing = false;
    PathShape *backupOutline = nullptr; // owned
    QString missingFontName;
    qint32 missingFontFlags = 0;
    QString text;
    qint32 lineCount = 0;
    QVector<Tick> characterTicks;
    PathShape *outline = nullptr;       // owned

private:
    void prepareFont();
    // Width of a string as the layout measures lines.
    float lineWidth(const QString &t, int count);
    float layoutScale();
    void appendShxGlyphs(PathShape *glyphs, const Transform2 &t);
    void bendPoints(const QVector<QPair<int, QVector<Point2>>> &elements, float lineY, Point2 centre);
    void runWeld();
    void finishOutline();
};

// Maps one layout point onto the bend circle; returns the angle of the mapped point.
float bendPoint(Point2 source, Point2 centre, float radius, Point2 *out);
