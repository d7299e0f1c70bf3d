#pragma once

#include <QByteArray>
#include <QString>

// One shape definition of an SHX font: the pen program that draws the character.
struct ShxGlyph
{
    quint16 code = 0;   // for text the UTF-16 code unit it draws
    qint32 length = 0;  // definition bytes, name removed
    QString name;
    QByteArray bytes;
};
