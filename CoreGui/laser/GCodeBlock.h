#pragma once

#include "GCodePiece.h"

#include <QString>
#include <QVector>

// One named command template, parsed.
struct GCodeBlock
{
    QVector<GCodePiece> pieces;
    QString text;
    QString defaultText;
    bool valid = false;
    QString error;
    // Where the parse failed, 1-based; 0 when valid.
    int errorLine = 0;
    int errorColumn = 0;
};
