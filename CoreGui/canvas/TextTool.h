#pragma once

#include "UIToolWithGuides.h"

#include <memory>

class QTextOptions;
class TextShape;

// Tool 6: a click on empty canvas starts a new text there and the keys type into it; the next
// click, Escape or a tool change ends the edit, as one undo entry or, when empty, none.
class TextTool : public UIToolWithGuides
{
public:
    explicit TextTool(EditWindow *canvas);
    ~TextTool() override;

    void mouseDown(Point2 world) override;
    void refresh() override {}
    void mouseMove(Point2 world) override;
    void mouseUp(Point2 world) override;
    bool finishEdit() override;
    bool keyPress(QKeyEvent *event) override;
    bool inputText(const QString &text) override;
    void paint(QPainter *painter) override;
    const char *name() const override { return "Text"; }

    QTextOptions *options();

    TextShape *edited = nullptr;
    bool existing = false;
    bool committing = false;
    bool buttonDown = false;
    int caret = 0;
    Point2 anchor;

private:
    void finish();
    TextShape *textAt(Point2 p) const;
    void setString(const QString &s);
    void changed();

    std::unique_ptr<QTextOptions> m_ownOptions;
};
