#pragma once

#include "Point2.h"
#include "UITool.h"

#include <QPen>
#include <QTransform>

class SlotResizer;

// Tool 21: the canvas side of resizing slots. It takes no pointer input; it shows the
// structure of the selected paths and, for every slot the dialog's resizer found, which
// edges stay (red) and which move (blue) and which way.
class SlotResizerTool : public UITool
{
public:
    explicit SlotResizerTool(EditWindow *canvas);

    void mouseDown(Point2) override {}
    void refresh() override {}
    void mouseMove(Point2) override {}
    void mouseUp(Point2) override {}
    bool isIdle() override { return false; }
    // Nothing is pending, but Esc must not leave while the dialog is open.
    bool finishEdit() override { return true; }
    void paint(QPainter *painter) override;
    const char *name() const override { return "SlotResizer"; }

    // The open dialog's resizer, read only; null paints the path structure alone.
    void setResizer(const SlotResizer *resizer) { m_resizer = resizer; }
    const SlotResizer *resizer() const { return m_resizer; }

    const QPen &fixedEdgePen() const { return m_fixedPen; }
    const QPen &movingEdgePen() const { return m_movingPen; }

private:
    void paintStructure(QPainter *painter);
    void paintSlots(QPainter *painter);
    // Moving edges p-q and r-s, fixed q-r (and s-p when closing), arrows of sense a.
    void paintSides(QPainter *painter, Point2 p, Point2 q, Point2 r, Point2 s, float a,
                    float length, bool closing);
    void paintArrow(QPainter *painter, Point2 from, Point2 normal, float length);
    void worldLine(QPainter *painter, Point2 a, Point2 b);

    const SlotResizer *m_resizer = nullptr;
    QPen m_fixedPen;
    QPen m_movingPen;
    QTransform m_view;
};
