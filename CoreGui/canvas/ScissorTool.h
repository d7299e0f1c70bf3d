#pragma once

#include "NodeEditor.h"
#include "UITool.h"

class Shape;

// Tool 18: shows the piece of the shape under the pointer between its two nearest crossings
// with other shapes and cuts it away with a click; a shape nothing crosses goes whole.
class ScissorTool : public UITool
{
public:
    explicit ScissorTool(EditWindow *canvas);

    void mouseDown(Point2 world) override;
    void refresh() override {}
    void mouseMove(Point2 world) override;
    void mouseUp(Point2 world) override;
    void paint(QPainter *painter) override;
    const char *name() const override { return "Scissor"; }

    Shape *indicatedShape() const { return m_shape; }
    bool cutValid() const { return m_cutValid; }

private:
    void clearIndication();
    // The indicated shape when it is still part of the document; null otherwise.
    Shape *liveShape();

    Point2 m_press;
    Point2 m_current;
    bool m_buttonDown = false;
    Shape *m_shape = nullptr;
    bool m_cutValid = false;
    NodeEditor m_editor;
};
