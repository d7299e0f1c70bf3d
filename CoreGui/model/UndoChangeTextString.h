#pragma once

#include "UndoNode.h"

#include <QString>

class TextShape;

// A text's string replaced. It does not merge itself, but a deletion of the text right after
// it emptied the text absorbs it.
class UndoChangeTextString : public UndoNode
{
public:
    UndoChangeTextString(TextShape *text, const QString &newText);

    QString name() const override;
    void undo() override;
    void redo() override;
    int kind() const override { return Kind_ChangeTextString; }

    TextShape *text = nullptr;
    QString oldText;
    QString newText;

private:
    void apply(const QString &s);
};
