#pragma once

#include <QtGlobal>

#include <functional>

// The position-laser tool returns to the selection tool after a while without use; choosing
// any other tool disarms the return. The clock is injected so the time-out can be tested.
class ToolReturnTimer
{
public:
    static constexpr int positionLaserTool = 7;
    static constexpr int returnAfterMs = 15000;

    using Clock = std::function<qint64()>; // milliseconds, monotonic
    explicit ToolReturnTimer(Clock clock = {});

    void toolChosen(int id);
    // The laser was moved: the tool is in use, its count starts afresh.
    void laserMoved();
    // Tests run the count on a clock of their own.
    void setClock(Clock clock) { m_clock = std::move(clock); }
    // 15000 while the position-laser tool is armed, else 0.
    int timeoutMs() const { return m_timeoutMs; }
    // Whether the periodic check should go back to the selection tool now.
    bool due() const;

private:
    Clock m_clock;
    qint64 m_startMs = 0;
    int m_timeoutMs = 0;
};
