#pragma once

#include "UndoNode.h"

#include <memory>

class TextShape;

// A text replaced as a whole by the result of the text edit dialog; the step keeps a copy of
// the text before and after.
class UndoEditTextShape : public UndoNode
{
public:
    // The caller keeps edited.
    UndoEditTextShape(TextShape *target, const TextShape *edited);
    ~UndoEditTextShape() override;

    QString name() const override;
    void undo() override;
    void redo() override;

    TextShape *target = nullptr;
    std::unique_ptr<TextShape> before;
    std::unique_ptr<TextShape> after;

private:
    void apply(const TextShape &state);
};
