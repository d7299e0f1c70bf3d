#pragma once

class QXYControl;

// Receiver of finished edits of a QXYControl; values are in millimetres.
class QXYControlChange
{
public:
    virtual ~QXYControlChange() = default;
    virtual void xyControlChanged(QXYControl *control, bool isX, float valueMm) = 0;
};
