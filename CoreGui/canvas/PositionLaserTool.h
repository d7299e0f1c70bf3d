#pragma once

#include "UITool.h"

#include <QElapsedTimer>
#include <QTimer>

// Tool 7: moves the laser head to the point pressed and dragged to.
class PositionLaserTool : public UITool
{
public:
    explicit PositionLaserTool(EditWindow *canvas);

    void mouseDown(Point2 world) override;
    void refresh() override;
    void mouseMove(Point2 world) override;
    void mouseUp(Point2 world) override;
    void paint(QPainter *) override {}
    const char *name() const override { return "PositionLaser"; }

    bool buttonDown = false;
    Point2 target;
    // Far off, so that the first target always differs.
    Point2 lastSent{-1e20f, -1e20f};

    // How long a target left when the button went up is offered again to a machine still busy
    // with the move before it (a long move across a large bed takes that long at most).
    static constexpr int RetryForMs = 30000;
    static constexpr int RetryEveryMs = 50;

private:
    // Offers the target; true once the machine took it (or it was sent already).
    bool offerTarget();
    void retryPending();

    QTimer m_retry;
    QElapsedTimer m_releasedAt;
};
