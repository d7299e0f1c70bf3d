#pragma once

#include "UITool.h"

// Stands for a tool id whose tool is not built yet: it keeps the id's name and does nothing.
class PlaceholderTool : public UITool
{
public:
    PlaceholderTool(EditWindow *canvas, const char *toolName) : UITool(canvas), m_name(toolName) {}

    void mouseDown(Point2) override {}
    void refresh() override {}
    void mouseMove(Point2) override {}
    void mouseUp(Point2) override {}
    void paint(QPainter *) override {}
    const char *name() const override { return m_name; }

private:
    const char *m_name;
};
