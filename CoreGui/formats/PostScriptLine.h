#pragma once

#include <QByteArray>
#include <QList>

// Tokens of one PostScript or PDF content line: blanks separate, "/" starts a name, "(" a
// string up to its closing ")", "<" a hexadecimal string up to ">", "<<" a dictionary up to ">"
// (and a second ">"); a "%" outside a string starts a comment that ends the line.
void splitPostScriptLine(const QByteArray &line, QList<QByteArray> &tokens);
// The index at which the token equal to word starts in the line, or -1 (comments hold none).
int findPostScriptWord(const QByteArray &line, const QByteArray &word);
// Removes trailing NUL, tab, LF, CR and blanks and leading NUL, blanks and tabs.
void trimLine(QByteArray &line);
// Grey levels of the importers: 0.59 G + 0.3 R, then 0.11 B, truncated to 0..255.
int rgbToGray(const quint8 *rgb);
int rgbToGray(quint8 r, quint8 g, quint8 b);
int cmykToGray(quint8 c, quint8 m, quint8 y, quint8 k);
