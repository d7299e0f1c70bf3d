#pragma once

#include <QString>

// One parsed word of a command template.
struct GCodePiece
{
    bool optional = false;    // written only when its value changed
    bool hasVariable = false;
    bool isMode = false;      // a distance-mode marker
    bool changedOnly = false; // the line is dropped unless such a variable changed
    bool isLineBreak = false;
    bool isComment = false;
    bool isHexByte = false;   // a hex escape: hexByte is sent as one raw byte
    int line = -1;
    int modeKind = 0; // 0 relative, 1 absolute, 2 restore
    int modeWord = 0; // 1 G90, 2 G91, 3 G21, 4 G20
    QString variableName;
    int variableId = 15;
    int hexByte = 0;
    QString text; // "%1" stands for the value or the mode word
};
