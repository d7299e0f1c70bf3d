#pragma once

#include "ShxFont.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <initializer_list>

// Small SHX files made in memory, in the three layouts the reader knows.
namespace ShxFixtures {

struct Def
{
    quint16 code;
    QByteArray bytes; // the definition as stored: name, NUL, program
};

inline QByteArray program(std::initializer_list<int> codes)
{
    QByteArray b;
    for (int c : codes)
        b.append(char(c & 0xff));
    return b;
}

inline Def glyph(quint16 code, std::initializer_list<int> codes, const char *name = "")
{
    QByteArray b(name);
    b.append('\0');
    b.append(program(codes));
    return {code, b};
}

inline void put16(QByteArray &b, int v)
{
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}

inline void put32(QByteArray &b, quint32 v)
{
    put16(b, int(v & 0xffff));
    put16(b, int(v >> 16));
}

inline QByteArray header(const char *text, int length)
{
    QByteArray b(text);
    b.append("\r\n\x1a");
    b = b.left(length);
    while (b.size() < length)
        b.append('\0');
    return b;
}

// A shape font; with a name, the font-information glyph (code 0) comes first.
inline QByteArray shapeFont(const QVector<Def> &defs, const QString &name = QString(),
                            const char *version = "AutoCAD-86 shapes 1.0")
{
    QByteArray b = header(version, 28);
    const bool info = !name.isNull();
    put16(b, defs.size() + (info ? 1 : 0));
    const QByteArray infoBytes = name.toUtf8() + QByteArray("\0", 1) + program({21, 7, 0, 0});
    if (info) {
        put16(b, 0);
        put16(b, infoBytes.size());
    }
    for (const Def &d : defs) {
        put16(b, d.code);
        put16(b, d.bytes.size());
    }
    if (info)
        b.append(infoBytes);
    for (const Def &d : defs)
        b.append(d.bytes);
    return b;
}

// A big font; a def of code 0 after the first is written as an empty slot.
inline QByteArray bigFont(const QVector<Def> &defs)
{
    QByteArray b = header("AutoCAD-86 bigfont 1.0", 29);
    put16(b, 1);          // one escape range, unused
    put16(b, 0x81);
    put16(b, 0xfe);
    const int indexEnd = b.size() + 8 * defs.size();
    int at = indexEnd;
    for (const Def &d : defs) {
        put16(b, d.code);
        put16(b, d.bytes.size());
        put32(b, quint32(at));
        at += d.bytes.size();
    }
    for (const Def &d : defs)
        b.append(d.bytes);
    return b;
}

inline QByteArray unifont(const QVector<Def> &defs, const QByteArray &name)
{
    QByteArray b = header("AutoCAD-86 unifont 1.0", 25);
    put32(b, quint32(defs.size() + 1));
    put16(b, name.size() + 1 + 6);
    b.append(name);
    b.append('\0');
    b.append(program({21, 7, 2, 0, 0, 0}));
    for (const Def &d : defs) {
        put16(b, d.code);
        put16(b, d.bytes.size());
        b.append(d.bytes);
    }
    return b;
}

// "X" 24 wide and 21 high, "j" 4 wide reaching 7 below the baseline, "I" a 21 high stroke 6
// wide, a blank 10 wide: cap height 21, descent 7.
inline QVector<Def> basicGlyphs()
{
    return {
        glyph('X', {8, 20, 21, 2, 8, -20, 0, 1, 8, 20, -21, 2, 8, 4, 0}, "X"),
        glyph('j', {8, 0, -7, 2, 8, 4, 7}, "j"),
        glyph('I', {8, 0, 21, 2, 8, 6, -21}, "I"),
        glyph(' ', {2, 8, 10, 0}, "space"),
    };
}

inline ShxFont basicFont(const QString &name = QStringLiteral("Basic"))
{
    ShxFont f;
    f.checkHeader(shapeFont(basicGlyphs(), name));
    return f;
}

} // namespace ShxFixtures
