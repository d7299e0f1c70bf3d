/*
 * Replaces the text's whole state from one of two private copies, made once at construction. The
 * target object itself stays the same, so pointers to it remain valid through undo and redo.
 */
#include "UndoEditTextShape.h"

#include "LaserEvent.h"
#include "TextShape.h"

#include <QCoreApplication>

UndoEditTextShape::UndoEditTextShape(TextShape *t, const TextShape *edited)
    : target(t), before(std::make_unique<TextShape>()), after(std::make_unique<TextShape>())
{
    // Must come before the redo below, which overwrites the target.
    before->copyFrom(*target);
    after->copyFrom(*edited);
    redo();
}

UndoEditTextShape::~UndoEditTextShape() = default;

QString UndoEditTextShape::name() const
{
    return QCoreApplication::translate("UndoEditTextShape", "Edit Text Shape");
}

void UndoEditTextShape::apply(const TextShape &state)
{
    target->copyFrom(state);
    target->invalidate();
    target->markModified();
    SendLaserEvent(LE_SelectionChanged);
    SendLaserEvent(LE_DocumentModified);
    SendLaserEvent(LE_Repaint);
}

void UndoEditTextShape::redo()
{
    apply(*after);
}

void UndoEditTextShape::undo()
{
    apply(*before);
}
