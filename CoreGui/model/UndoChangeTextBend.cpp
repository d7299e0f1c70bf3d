/*
 * Switches a text's bend and moves its bend point as one pair of values, written by apply() for
 * construction, undo and redo alike.
 */
#include "UndoChangeTextBend.h"

#include "LaserEvent.h"
#include "TextShape.h"

#include <QCoreApplication>

// The text must not be null: its present bend and handle are read right here, before redo()
// overwrites them.
UndoChangeTextBend::UndoChangeTextBend(TextShape *t, bool bend, Point2 point)
    : text(t), oldBend(t->bendEnabled), newBend(bend), oldPoint(t->bendHandle), newPoint(point)
{
    redo();
}

QString UndoChangeTextBend::name() const
{
    return newBend ? QCoreApplication::translate("UndoChangeTextBend", "Set text bend")
                   : QCoreApplication::translate("UndoChangeTextBend", "Clear text bend");
}

void UndoChangeTextBend::apply(bool bend, Point2 point)
{
    text->bendEnabled = bend;
    text->bendInEffect = bend;
    text->bendHandle = point;
    text->invalidate();
    text->markModified();
    SendLaserEvent(LE_ShapesModified);
    SendLaserEvent(LE_SelectionGeometryChanged);
}

void UndoChangeTextBend::redo()
{
    apply(newBend, newPoint);
}

void UndoChangeTextBend::undo()
{
    apply(oldBend, oldPoint);
}

bool UndoChangeTextBend::mergeWith(UndoNode *previous)
{
    // The kind stands for the class, which the static_cast below relies on.
    if (!previous || previous->kind() != Kind_ChangeTextBend)
        return false;
    auto *p = static_cast<UndoChangeTextBend *>(previous);
    if (p->text != text)
        return false;
    // The flag and the point move over together, so undoing a merged drag returns to the state
    // before its first move.
    oldBend = p->oldBend;
    oldPoint = p->oldPoint;
    return true;
}
