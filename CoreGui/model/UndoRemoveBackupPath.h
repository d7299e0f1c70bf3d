#pragma once

#include "UndoNode.h"

#include <QString>

class PathShape;
class TextShape;

// Drops the stored outline that a text loaded without its font keeps, so that the text is
// laid out in its live font again. The step holds the outline while it is done.
class UndoRemoveBackupPath : public UndoNode
{
public:
    explicit UndoRemoveBackupPath(TextShape *text);
    ~UndoRemoveBackupPath() override;

    QString name() const override;
    void undo() override;
    void redo() override;

    TextShape *text = nullptr;
    PathShape *backup = nullptr;
    bool hadBackup = false;
    QString fontName;
    qint32 fontFlags = 0;
};
