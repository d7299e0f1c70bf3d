/*
 * Replaces variable text and bar code content by their evaluated values and clears the mode that
 * made them variable. The constructor evaluates once, stores old and new values per shape, then
 * calls redo. Later redo calls write the stored values again, so they give the same result even if
 * evaluation would by then differ.
 */
#include "UndoBakeVariableText.h"

#include "BarCodeShape.h"
#include "LaserEvent.h"
#include "TextShape.h"
#include "VariableTextFormat.h"

#include <QCoreApplication>

UndoBakeVariableText::UndoBakeVariableText(const QList<Shape *> &shapes)
{
    // Evaluated as for output, whatever the canvas shows.
    const bool was = ShowEvaluatedVariableText;
    // The flag is global, so its former value is put back below, before redo changes a shape and
    // sends its event.
    ShowEvaluatedVariableText = true;
    for (Shape *s : shapes) {
        if (!s)
            continue;
        if (s->type() == Shape::Kind_Text) {
            auto *t = static_cast<TextShape *>(s);
            // A shape with mode 0 is already fixed and gets no entry, so undo leaves it untouched
            // as well.
            if (t->evalType != 0)
                texts.append({t, t->text, t->evaluatedText(), t->evalType});
        } else if (s->type() == Shape::Kind_BarCode) {
            auto *b = static_cast<BarCodeShape *>(s);
            if (b->contentMode != 0)
                barCodes.append({b, b->content, b->evaluatedContent(), b->contentMode});
        }
    }
    ShowEvaluatedVariableText = was;
    redo();
}

QString UndoBakeVariableText::name() const
{
    return QCoreApplication::translate("UndoBakeVariableText", "Bake Variable Text");
}

void UndoBakeVariableText::redo()
{
    for (const TextEntry &e : qAsConst(texts)) {
        e.text->setText(e.evaluated);
        e.text->evalType = 0;
        e.text->invalidate();
        e.text->markModified();
    }
    for (const BarCodeEntry &e : qAsConst(barCodes)) {
        e.barCode->setContent(e.evaluated);
        e.barCode->setContentMode(0);
    }
    SendLaserEvent(LE_ShapesModified);
}

void UndoBakeVariableText::undo()
{
    for (const TextEntry &e : qAsConst(texts)) {
        e.text->setText(e.oldText);
        e.text->evalType = e.oldEvalType;
        e.text->invalidate();
        e.text->markModified();
    }
    for (const BarCodeEntry &e : qAsConst(barCodes)) {
        e.barCode->setContent(e.oldContent);
        e.barCode->setContentMode(e.oldMode);
    }
    SendLaserEvent(LE_ShapesModified);
}
