#pragma once

#include "UIToolWithGuides.h"

#include <memory>

class QTextOptions;
class TextShape;

// Tool 6: a click on empty canvas starts a new text there, a click on a text puts the caret in
// it, and the keys type; the next click, Escape or a tool change ends the edit. A new text
// becomes one undo entry, or none when empty; an existing one changes through string steps.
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
    void beginEdit();
    void finish();
    TextShape *textAt(Point2 p) const;
    void setString(const QString &s);
    void changed();

    std::unique_ptr<QTextOptions> m_ownOptions;
};
