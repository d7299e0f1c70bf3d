#pragma once

// How the window's thread keeps up while a machine is waited for: a 100 ms timer of the window's
// own and how late its timeouts come, and the paints a widget gets.
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <algorithm>

class WindowTimerWatch
{
public:
    static constexpr int IntervalMs = 100;

    WindowTimerWatch()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.elapsed();
            m_worst = std::max(m_worst, now - m_last - IntervalMs);
            m_last = now;
        });
        m_clock.start();
        m_timer.start(IntervalMs);
    }
    // The most a timeout came after its time so far, in ms; one due and not yet come counts too.
    qint64 worstLateMs() const { return std::max(m_worst, m_clock.elapsed() - m_last - IntervalMs); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_worst = 0;
};

// Counts the paint events of a widget for as long as it lives.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// How long a call on the window's thread takes, in ms.
template <class Call>
qint64 msTaken(Call call)
{
    QElapsedTimer taken;
    taken.start();
    call();
    return taken.elapsed();
}
