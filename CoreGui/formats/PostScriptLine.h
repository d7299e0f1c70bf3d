#pragma once

#include <QByteArray>
#include <QList>

// Tokens of one PostScript or PDF content line: blanks separate, "/" starts a name, "(" a
// string up to its unescaped ")", "<<" a dictionary up to ">" (and a second ">").
void splitPostScriptLine(const QByteArray &line, QList<QByteArray> &tokens);
// Removes trailing NUL, tab, LF, CR and blanks and leading NUL, blanks and tabs.
void trimLine(QByteArray &line);
// Grey levels of the importers: 0.59 G + 0.3 R, then 0.11 B, truncated to 0..255.
int rgbToGray(const quint8 *rgb);
int rgbToGray(quint8 r, quint8 g, quint8 b);
int cmykToGray(quint8 c, quint8 m, quint8 y, quint8 k);
