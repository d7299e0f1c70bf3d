/*
 * Reads a shape font from bytes into a table of glyph programs, then interprets those programs as
 * pen moves that build a PathShape. The file signature picks one of three readers, which cut out
 * the definitions, strip their names and fill glyphIndex, the map from a code to a position in
 * glyphs. Cap height and descent are then measured by drawing sample text. Drawing works in font
 * units through shared members such as currentPoint and vectorScale, and scale is applied to the
 * finished path or width. Loading comes before setSize, which derives scale from the measured cap
 * height.
 */
#include "ShxFont.h"

#include "DebugLog.h"
#include "PathShape.h"

#include <QDebug>
#include <QFile>

#include <cmath>

namespace {

constexpr float DegToRad = 3.14159265358979f / 180.0f;

// Indexed by the low four bits of a vector code. The longer axis is 1, not the vector's length, so
// 0x31 moves by (3, 1.5).
const float VectorDirections[16][2] = {
    {1, 0},  {1, 0.5f},   {1, 1},   {0.5f, 1},   {0, 1},  {-0.5f, 1},  {-1, 1}, {-1, 0.5f},
    {-1, 0}, {-1, -0.5f}, {-1, -1}, {-0.5f, -1}, {0, -1}, {0.5f, -1},  {1, -1}, {1, -0.5f},
};

bool isFinite(Point2 p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Little-endian, low byte first. The caller must have checked that both bytes exist.
quint16 u16(const QByteArray &b, int at)
{
    return quint16(quint8(b.at(at)) | (quint8(b.at(at + 1)) << 8));
}

quint32 u32(const QByteArray &b, int at)
{
    return quint32(u16(b, at)) | (quint32(u16(b, at + 2)) << 16);
}

// Lets a command cut off by the end of its glyph read a missing operand as 0.
quint8 byteAt(const QByteArray &b, int at)
{
    return at < b.size() ? quint8(b.at(at)) : 0;
}

// The bytes a command takes, its code included; the same rule serves skipping and running.
int commandLength(const QByteArray &b, int i)
{
    // The result is at least 1, which keeps drawGlyph moving forward. Where a truncated command
    // yields 1, runCommand compares the length with the full one before it touches operands.
    const int n = b.size();
    const int left = n - i;
    switch (quint8(b.at(i))) {
    case 3:
    case 4:
    case 7:
        return 2;
    case 8:
        return 3;
    // Takes pairs up to and including the (0, 0) pair: 9, 1, 2, 0, 0 gives 5. Without that pair it
    // stops when fewer than two bytes remain.
    case 9: {
        int j = i + 1;
        while (j + 2 <= n) {
            const bool end = b.at(j) == 0 && b.at(j + 1) == 0;
            j += 2;
            if (end)
                break;
        }
        return j - i;
    }
    case 10:
        return left < 3 ? 1 : 3;
    case 11:
        return left < 6 ? 1 : 6;
    case 12:
        return left < 4 ? 1 : 4;
    // The terminator is two zero bytes but an arc takes three, so the end test has to come before
    // the three-byte step.
    case 13: {
        if (left < 3)
            return 1;
        int j = i + 1;
        for (;;) {
            if (j + 2 <= n && b.at(j) == 0 && b.at(j + 1) == 0) {
                j += 2;
                break;
            }
            if (j + 3 > n)
                break;
            j += 3;
        }
        return j - i;
    }
    default:
        return 1;
    }
}

} // namespace

bool ShxFont::loadFile(const QString &path)
{
    QFile file(path);
    QByteArray bytes;
    // A file that cannot be opened or is too large leaves bytes empty, and checkHeader then
    // refuses it by its length.
    if (file.open(QIODevice::ReadOnly) && file.size() <= MaxFileSize)
        bytes = file.readAll();
    return checkHeader(bytes);
}

bool ShxFont::checkHeader(const QByteArray &bytes)
{
    if (bytes.size() <= 20 || bytes.size() > MaxFileSize)
        return false;
    m_data = bytes;
    bool ok = false;
    if (bytes.startsWith("AutoCAD-86 shapes 1.0") || bytes.startsWith("AutoCAD-86 shapes 1.1"))
        ok = readShapes();
    else if (bytes.size() <= 21)
        ok = false;
    else if (bytes.startsWith("AutoCAD-86 bigfont 1.0"))
        ok = readBigFont();
    else if (bytes.startsWith("AutoCAD-86 unifont 1.0"))
        ok = readUnifont();
    m_data.clear();
    // Measuring draws through textToPath, so scale, style and letterSpacing should still hold
    // their defaults here for the metrics to come out in font units.
    if (ok)
        computeMetrics();
    return ok;
}

void ShxFont::storeGlyph(quint16 code, const QByteArray &bytes)
{
    ShxGlyph g;
    g.code = code;
    g.length = bytes.size();
    g.bytes = bytes;
    // A repeated code is appended again and the index moves to the newer glyph; the older one
    // stays in glyphs but can no longer be looked up.
    glyphIndex[code] = glyphs.size();
    glyphs.append(g);
}

void ShxFont::reportIncomplete(int character) const
{
    if (DebugLogging())
        qDebug().noquote() << "--Error: Font file corrupt (incomplete data at character"
                           << character << ")";
}

bool ShxFont::readShapes()
{
    glyphs.clear();
    glyphIndex.clear();
    const QByteArray &b = m_data;
    const int size = b.size();
    if (size < 30)
        return false;
    const int count = u16(b, 28);
    int pos = 30;
    QVector<QPair<quint16, int>> entries;
    entries.reserve(count);
    for (int k = 0; k < count; ++k) {
        if (pos + 4 > size)
            return false;
        entries.append(qMakePair(u16(b, pos), int(u16(b, pos + 2))));
        pos += 4;
    }
    // A leading entry with code 0 describes the font itself: a zero-terminated name followed by
    // four bytes. Its length is set to 4 because pos has already passed the name when the
    // definitions are cut out.
    const bool hasInfo = count > 0 && entries.at(0).first == 0;
    if (hasInfo) {
        int end = b.indexOf('\0', pos);
        if (end < 0)
            end = size;
        name = QString::fromUtf8(b.constData() + pos, end - pos);
        pos = qMin(end + 1, size);
        entries[0].second = 4;
    }
    for (int k = 0; k < count; ++k) {
        const int length = entries.at(k).second;
        if (pos + length > size) {
            reportIncomplete(k);
            return false;
        }
        storeGlyph(entries.at(k).first, b.mid(pos, length));
        pos += length;
    }
    // The font record at position 0 carries no glyph name, so it is left whole.
    for (int k = hasInfo ? 1 : 0; k < glyphs.size(); ++k)
        takeGlyphName(glyphs[k]);
    return true;
}

bool ShxFont::readBigFont()
{
    const QByteArray &b = m_data;
    const int size = b.size();
    if (size <= 30)
        return false;
    const int ranges = u16(b, 29);
    int pos = 31;
    for (int k = 0; k < ranges; ++k) {
        if (pos + 4 > size)
            return false;
        pos += 4;
    }
    bool first = true;
    qint64 definitionsAt = 0;
    qint64 referenced = 0;
    for (;;) {
        if (pos + 8 > size)
            return false;
        const quint16 code = u16(b, pos);
        const int length = u16(b, pos + 2);
        const quint32 offset = u32(b, pos + 4);
        pos += 8;
        const bool isFirst = first;
        if (first) {
            definitionsAt = offset;
            first = false;
        }
        // The first entry's offset marks where definitions begin and so where the index ends. With
        // entries from 35 and definitions at 59, three entries end at 43, 51 and 59; the next read
        // moves pos to 67 and stops before anything is stored.
        if (pos > definitionsAt)
            break;
        if (!isFirst && code == 0)
            continue;
        // The sum is taken in 64 bits, since a 32-bit offset plus a length could wrap round and
        // pass the test.
        if (offset >= quint32(size) || qint64(offset) + length > size)
            return false;
        referenced += length;
        if (referenced > MaxDefinitionBytes)
            return false;
        storeGlyph(code, b.mid(int(offset), length));
    }
    for (auto it = glyphIndex.cbegin(); it != glyphIndex.cend(); ++it)
        takeGlyphName(glyphs[it.value()]);
    return true;
}

bool ShxFont::readUnifont()
{
    glyphs.clear();
    glyphIndex.clear();
    const QByteArray &b = m_data;
    const int size = b.size();
    if (size < 29)
        return false;
    const quint32 count = u32(b, 25);
    if (count > 65535)
        return false;
    int pos = 29;
    for (quint32 k = 0; k < count; ++k) {
        // The count includes this leading font record: two bytes that are skipped, a
        // zero-terminated name, then six bytes stored as code 0.
        if (k == 0) {
            if (pos + 2 > size)
                return false;
            pos += 2;
            int end = b.indexOf('\0', pos);
            if (end < 0)
                end = size;
            name = QString::fromLatin1(b.constData() + pos, end - pos);
            pos = qMin(end + 1, size);
            if (pos + 6 > size) {
                reportIncomplete(0);
                return false;
            }
            storeGlyph(0, b.mid(pos, 6));
            pos += 6;
            continue;
        }
        if (pos + 4 > size)
            return false;
        const quint16 code = u16(b, pos);
        const int length = u16(b, pos + 2);
        pos += 4;
        if (pos + length > size) {
            reportIncomplete(int(k));
            return false;
        }
        storeGlyph(code, b.mid(pos, length));
        pos += length;
    }
    for (int k = 1; k < glyphs.size(); ++k)
        takeGlyphName(glyphs[k]);
    return true;
}

// Splits a definition at its first zero byte into name and program. Run it once per glyph: the
// program may hold zeros too, and a second call would cut it there. Without a zero the bytes stay
// whole and the name is empty.
void ShxFont::takeGlyphName(ShxGlyph &glyph)
{
    const int nul = glyph.bytes.indexOf('\0');
    if (nul < 0) {
        glyph.name.clear();
        return;
    }
    glyph.name = QString::fromUtf8(glyph.bytes.constData(), nul);
    glyph.bytes.remove(0, nul + 1);
    glyph.length = glyph.bytes.size();
}

// Descent is what "j" adds to the height of "X": boxes 6 and 8 high give 2. A font without an "X"
// shape ends with both values 0.
void ShxFont::computeMetrics()
{
    PathShape *x = textToPath(QStringLiteral("X"));
    PathShape *xj = textToPath(QStringLiteral("Xj"));
    capHeight = x->prims.isEmpty() ? 0.0f : x->boundingBox().height;
    descent = xj->prims.isEmpty() ? 0.0f : xj->boundingBox().height - capHeight;
    // The negated comparison also catches NaN, which a plain "<= 0" test would let through.
    if (!(capHeight > 0.0f) || !std::isfinite(capHeight) || !std::isfinite(descent)) {
        capHeight = 0.0f;
        descent = 0.0f;
    }
    delete x;
    delete xj;
}

void ShxFont::setSize(int n)
{
    if (n < 1)
        return;
    size = n;
    // The size is the wanted cap height in output units: 100 with a cap height of 8 gives 12.5. An
    // unmeasured font keeps the factor 1.
    const float s = capHeight > 0.0f ? float(n) / capHeight : 1.0f;
    scale = std::isfinite(s) ? s : 1.0f;
}

void ShxFont::drawCharacter(quint16 code, PathShape *path)
{
    const auto it = glyphIndex.constFind(code);
    if (it == glyphIndex.cend())
        return;
    // Each character gets a fresh budget, shared by reference with its sub-shapes.
    int budget = MaxCommandsPerCharacter;
    drawGlyph(it.value(), path, 0, budget);
}

PathShape *ShxFont::textToPath(const QString &text)
{
    // Reset once per text, not per character: each glyph starts where the last one left the pen,
    // and scaling it does not undo carries on.
    vectorScale = 1.0f;
    positionStack.clear();
    currentPoint = Point2();
    penDown = true;
    auto *path = new PathShape;
    for (const QChar c : text) {
        if (!glyphIndex.contains(c.unicode()))
            continue;
        drawCharacter(c.unicode(), path);
        // Spacing is in output units while the pen moves in font units, so it is divided here and
        // multiplied back by the transform. Spacing 5 at scale 12.5 adds 0.4.
        const float advance = letterSpacing / scale;
        if (std::isfinite(currentPoint.x + advance))
            currentPoint.x += advance;
    }
    path->setTransform(Transform2(scale, 0.0f, style != 0 ? 0.3f : 0.0f, scale, 0.0f, 0.0f));
    path->bakeTransform();
    // The drawing steps check font units only, so this has to follow the bake. The loop must stop
    // after clearing, because the list it walks has just been emptied.
    for (const PathVertex &v : path->verts) {
        // Coordinates that only overflow in output units leave nothing to draw.
        if (!isFinite(v.pos) || !isFinite(v.cp1) || !isFinite(v.cp2)) {
            path->prims.edit().clear();
            path->verts.edit().clear();
            path->invalidate();
            break;
        }
    }
    return path;
}

// The width is the pen's travel, not the ink's extent, and includes the spacing after the last
// character. Two glyphs advancing 6 at scale 12.5 with spacing 5 give 160.
float ShxFont::textWidth(const QString &text)
{
    const Point2 start = currentPoint;
    PathShape scratch;
    for (const QChar c : text) {
        if (!glyphIndex.contains(c.unicode()))
            continue;
        drawCharacter(c.unicode(), &scratch);
        const float advance = letterSpacing / scale;
        if (std::isfinite(currentPoint.x + advance))
            currentPoint.x += advance;
    }
    const float width = (currentPoint.x - start.x) * scale;
    currentPoint = start;
    return std::isfinite(width) ? width : 0.0f;
}

// Unlike textWidth it adds no letter spacing; an unknown code gives 0.
float ShxFont::charWidth(quint16 code)
{
    const Point2 start = currentPoint;
    PathShape scratch;
    drawCharacter(code, &scratch);
    const float width = (currentPoint.x - start.x) * scale;
    currentPoint = start;
    return std::isfinite(width) ? width : 0.0f;
}

void ShxFont::drawGlyph(int position, PathShape *path, int depth, int &budget)
{
    // Sub-shapes start with the pen down too, and the caller goes on with whatever pen state they
    // leave.
    penDown = true;
    // A copy: a sub-shape may not change the table, but the bytes must outlive the loop.
    const QByteArray b = glyphs.at(position).bytes;
    bool skip = false;
    int i = 0;
    while (i < b.size() && budget > 0) {
        --budget;
        const quint8 code = quint8(b.at(i));
        const int used = runCommand(b, i, skip, path, depth, budget);
        // A skipped 14 passes skip mode on to the command after it.
        skip = code == 14;
        i += used;
    }
}

int ShxFont::runCommand(const QByteArray &b, int i, bool skip, PathShape *path, int depth,
                        int &budget)
{
    const quint8 code = quint8(b.at(i));
    const int used = commandLength(b, i);
    // Skipping still needs the full length; otherwise the operands would be run as commands.
    if (skip)
        return used;
    switch (code) {
    case 0:
        break;
    case 1:
        penDown = true;
        break;
    case 2:
        penDown = false;
        break;
    case 3: {
        const quint8 n = byteAt(b, i + 1);
        // Division by zero would make every later coordinate infinite.
        if (n != 0)
            vectorScale /= float(n);
        break;
    }
    case 4: {
        const float s = vectorScale * float(byteAt(b, i + 1));
        if (std::isfinite(s))
            vectorScale = s;
        break;
    }
    // Codes 5 and 6 save and restore the position without drawing. A restore with nothing saved is
    // ignored.
    case 5:
        positionStack.append(currentPoint);
        break;
    case 6:
        if (!positionStack.isEmpty())
            currentPoint = positionStack.takeLast();
        break;
    case 7: {
        const auto it = glyphIndex.constFind(byteAt(b, i + 1));
        if (it != glyphIndex.cend() && depth < MaxSubshapeDepth)
            drawGlyph(it.value(), path, depth + 1, budget);
        break;
    }
    case 8:
        if (i + 2 < b.size())
            drawLine(Point2(float(qint8(b.at(i + 1))), float(qint8(b.at(i + 2)))), path);
        break;
    case 9:
        for (int j = i + 1; j + 2 <= i + used; j += 2) {
            if (b.at(j) == 0 && b.at(j + 1) == 0)
                break;
            // Each pair costs budget like a command, so one long list cannot escape the limit.
            if (--budget <= 0)
                break;
            drawLine(Point2(float(qint8(b.at(j))), float(qint8(b.at(j + 1)))), path);
        }
        break;
    case 10:
        if (used == 3)
            drawOctantArc(quint8(b.at(i + 1)), qint8(b.at(i + 2)), path);
        break;
    case 11:
        if (used == 6)
            drawFractionalArc(b, i, path);
        break;
    case 12:
        if (used == 4)
            drawBulge(qint8(b.at(i + 1)), qint8(b.at(i + 2)), qint8(b.at(i + 3)), path);
        break;
    case 13:
        for (int j = i + 1; j + 3 <= i + used; j += 3) {
            if (b.at(j) == 0 && b.at(j + 1) == 0)
                break;
            if (--budget <= 0)
                break;
            drawBulge(qint8(b.at(j)), qint8(b.at(j + 1)), qint8(b.at(j + 2)), path);
        }
        break;
    case 14:
        break;
    default: {
        // The high four bits are the length and the low four the direction: 0x24 moves up by 2.
        const float length = float(code >> 4);
        const float *dir = VectorDirections[code & 15];
        drawLine(Point2(dir[0] * length, dir[1] * length), path);
        break;
    }
    }
    return used;
}

void ShxFont::drawLine(Point2 d, PathShape *path)
{
    const Point2 to = currentPoint + d * vectorScale;
    // Dropping the whole step keeps currentPoint finite for the commands that follow.
    if (!isFinite(to))
        return;
    if (penDown)
        path->addLine(currentPoint, to);
    currentPoint = to;
}

void ShxFont::drawArc(float startDeg, float endDeg, float radius, bool clockwise, bool whole,
                      PathShape *path)
{
    const float a0 = startDeg * DegToRad;
    const float a1 = endDeg * DegToRad;
    // The pen already stands on the arc, so the centre lies one radius back along the start angle.
    // From (0, 0) with radius 2, 0 to 90 degrees gives centre (-2, 0) and end (-2, 2).
    const Point2 centre = currentPoint - Point2(std::cos(a0), std::sin(a0)) * radius;
    const Point2 to = centre + Point2(std::cos(a1), std::sin(a1)) * radius;
    // The cubic handles reach about 1.4 radii from the centre.
    if (!isFinite(to) || !isFinite(centre) || !std::isfinite(radius * 4.0f))
        return;
    if (penDown && radius > 0.0f) {
        path->addArc(currentPoint, to, centre, radius, a0, a1, clockwise, whole);
    }
    currentPoint = to;
}

void ShxFont::drawOctantArc(quint8 radius, qint8 octant, PathShape *path)
{
    // Bit 7 is the direction, bits 4 to 6 the starting octant and the low three the octants
    // spanned, 0 meaning all eight. 0x92 runs clockwise from 45 to -45 degrees.
    const bool clockwise = (quint8(octant) & 0x80) != 0;
    const int s = (quint8(octant) >> 4) & 7;
    int n = quint8(octant) & 7;
    if (n == 0)
        n = 8;
    const float start = 45.0f * s;
    const float end = clockwise ? start - 45.0f * n : start + 45.0f * n;
    drawArc(start, end, float(radius) * vectorScale, clockwise, n == 8, path);
}

void ShxFont::drawFractionalArc(const QByteArray &b, int i, PathShape *path)
{
    const float startOffset = quint8(b.at(i + 1));
    const float endOffset = quint8(b.at(i + 2));
    const float radius = float(quint8(b.at(i + 3)) * 256 + quint8(b.at(i + 4))) * vectorScale;
    const quint8 octant = quint8(b.at(i + 5));
    const bool clockwise = (octant & 0x80) != 0;
    const int s = (octant >> 4) & 7;
    int n = octant & 7;
    if (n == 0)
        n = 8;
    const int k = clockwise ? -1 : 1;
    // Offsets are 256ths of an octant. Counterclockwise from octant 1 over 2 octants with offsets
    // 64 and 128, start is 56.25 and end is 135 - 22.5 = 112.5.
    const float start = 45.0f * s + k * (startOffset * 45.0f / 256.0f);
    // The second "+ 8" and "% 8" are needed because % keeps a negative sign: -2 becomes 6.
    const int e = ((s + k * n) % 8 + 8) % 8;
    float end = 45.0f * e;
    if (endOffset != 0)
        end = 45.0f * e - k * (45.0f - endOffset * 45.0f / 256.0f);
    // Wrapping the octant can put the end on the wrong side of the start; a full turn restores the
    // direction. From 315 to 45 counterclockwise becomes 315 to 405.
    if (!clockwise && start > end)
        end += 360.0f;
    if (clockwise && end > start)
        end -= 360.0f;
    drawArc(start, end, radius, clockwise, false, path);
}

void ShxFont::drawBulge(qint8 dx, qint8 dy, qint8 bulge, PathShape *path)
{
    const Point2 d = Point2(float(dx), float(dy)) * vectorScale;
    const Point2 to = currentPoint + d;
    // The length is checked as well, since squaring finite components can overflow.
    if (!isFinite(to) || !std::isfinite(d.length()))
        return;
    // A bulge of 127 gives half the chord, the height of a semicircle; a chord of 10 gives 5, and
    // 0 gives no height.
    const float h = (d.length() / 2.0f) * float(bulge) / 127.0f;
    if (penDown)
        path->addBulge(currentPoint, to, h);
    currentPoint = to;
}
