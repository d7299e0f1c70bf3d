/*
 * Copies the text's missing-font state at construction, clears it in redo and writes it back in
 * undo. The outline is never copied, only its pointer changes hands.
 */
#include "UndoRemoveBackupPath.h"

#include "LaserEvent.h"
#include "PathShape.h"
#include "TextShape.h"

#include <QCoreApplication>

UndoRemoveBackupPath::UndoRemoveBackupPath(TextShape *t)
    : text(t), backup(t->backupOutline), hadBackup(t->fontMissing), fontName(t->missingFontName),
      fontFlags(t->missingFontFlags)
{
    redo();
}

UndoRemoveBackupPath::~UndoRemoveBackupPath()
{
    // If the text points at the outline, the step is undone and the text has it back; otherwise
    // the step deletes it. The text must still exist at this point.
    if (text->backupOutline != backup)
        delete backup;
}

QString UndoRemoveBackupPath::name() const
{
    return QCoreApplication::translate("UndoRemoveBackupPath", "Convert to Text");
}

void UndoRemoveBackupPath::redo()
{
    text->fontMissing = false;
    text->backupOutline = nullptr;
    text->missingFontName.clear();
    text->missingFontFlags = 0;
    text->invalidate();
    text->markModified();
    SendLaserEvent(LE_ShapesModified);
}

void UndoRemoveBackupPath::undo()
{
    text->fontMissing = hadBackup;
    text->backupOutline = backup;
    text->missingFontName = fontName;
    text->missingFontFlags = fontFlags;
    text->invalidate();
    text->markModified();
    SendLaserEvent(LE_ShapesModified);
}
