#pragma once

#include "Point2.h"
#include "ShxGlyph.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

class PathShape;

// A single-stroke SHX shape font (shape, big and Unicode files) and the interpreter that runs
// its glyph programs into paths. Copies share the glyph table until one of them changes it; the
// drawing state makes one object unfit for two callers at once, so measurers work on copies.
class ShxFont
{
public:
    // Larger files are refused before they are parsed.
    static constexpr int MaxFileSize = 16 * 1024 * 1024;
    // Nesting of sub-shape calls (code 7) followed; deeper calls are ignored.
    static constexpr int MaxSubshapeDepth = 16;
    // Commands one character may run, its sub-shapes included: a glyph that calls others many
    // times on each level would otherwise multiply the work without bound.
    static constexpr int MaxCommandsPerCharacter = 20000;
    // Bytes of definitions a big font may reference in all; its index may point many entries
    // at the same bytes.
    static constexpr qint64 MaxDefinitionBytes = 64 * 1024 * 1024;

    ShxFont() = default;

    bool loadFile(const QString &path);
    bool checkHeader(const QByteArray &bytes);

    // A new path owned by the caller: the text in output units, y up, baseline at y = 0.
    PathShape *textToPath(const QString &text);
    float textWidth(const QString &text);
    float charWidth(quint16 code);

    void setSize(int n);
    void setStyle(int s) { style = quint8(s & 0xff); }
    void setLetterSpacing(float v) { letterSpacing = v; }

    bool hasGlyph(quint16 code) const { return glyphIndex.contains(code); }

    QString name;
    QVector<ShxGlyph> glyphs;
    QMap<quint16, int> glyphIndex;
    float vectorScale = 1.0f;
    QVector<Point2> positionStack;
    Point2 currentPoint;
    bool penDown = true;
    float capHeight = 0.0f;
    float descent = 0.0f;
    float letterSpacing = 0.0f;
    qint32 size = 100;
    float scale = 1.0f;
    quint8 style = 0;

private:
    bool readShapes();
    bool readBigFont();
    bool readUnifont();
    void storeGlyph(quint16 code, const QByteArray &bytes);
    static void takeGlyphName(ShxGlyph &glyph);
    void computeMetrics();
    void reportIncomplete(int character) const;

    // Runs the program of glyphs[position] at the current point; budget counts the commands
    // left to the character being drawn.
    void drawGlyph(int position, PathShape *path, int depth, int &budget);
    int runCommand(const QByteArray &b, int i, bool skip, PathShape *path, int depth, int &budget);
    void drawLine(Point2 d, PathShape *path);
    void drawOctantArc(quint8 radius, qint8 octant, PathShape *path);
    void drawFractionalArc(const QByteArray &b, int i, PathShape *path);
    void drawArc(float startDeg, float endDeg, float radius, bool clockwise, bool whole,
                 PathShape *path);
    void drawBulge(qint8 dx, qint8 dy, qint8 bulge, PathShape *path);
    void drawCharacter(quint16 code, PathShape *path);

    // Parse state of the file being read.
    QByteArray m_data;
};
