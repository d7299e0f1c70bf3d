/*
 * Counts the time since the last tool choice or laser move and reports when an armed time-out has
 * passed.
 */
#include "ToolReturnTimer.h"

#include <QElapsedTimer>

#include <memory>

ToolReturnTimer::ToolReturnTimer(Clock clock) : m_clock(std::move(clock))
{
    if (!m_clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        // The shared pointer keeps the timer alive in every copy of the clock.
        m_clock = [timer] { return timer->elapsed(); };
    }
}

void ToolReturnTimer::toolChosen(int id)
{
    m_timeoutMs = id == positionLaserTool ? returnAfterMs : 0;
    m_startMs = m_clock();
}

void ToolReturnTimer::laserMoved()
{
    m_startMs = m_clock();
}

bool ToolReturnTimer::due() const
{
    return m_timeoutMs > 0 && m_clock() - m_startMs >= m_timeoutMs;
}
