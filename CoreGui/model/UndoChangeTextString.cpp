/*
 * Switches a text between its old and new string: the constructor stores both and performs the
 * change at once, and undo and redo run the same update with one or the other.
 */
#include "UndoChangeTextString.h"

#include "LaserEvent.h"
#include "TextShape.h"

#include <QCoreApplication>

UndoChangeTextString::UndoChangeTextString(TextShape *t, const QString &s) : text(t), oldText(t->text), newText(s)
{
    redo();
}

QString UndoChangeTextString::name() const
{
    return QCoreApplication::translate("UndoChangeTextString", "Edit Text");
}

void UndoChangeTextString::apply(const QString &s)
{
    text->setText(s);
    text->squeezeStale = true;
    text->invalidate();
    text->markModified();
    SendLaserEvent(LE_ShapesModified);
}

void UndoChangeTextString::redo()
{
    apply(newText);
}

void UndoChangeTextString::undo()
{
    apply(oldText);
}
