#pragma once

#include "Point2.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class Protocol;

// The Position Laser tool's targets on their way to the machine. A target the machine refuses
// while it still runs the tool's own move before waits for that move to end and then goes, with
// whatever tool is chosen meanwhile; any other command of the user's to the machine in between
// (a job, a frame, Stop, a jog, Home, the console) drops it, and so does a refusal for anything
// else: the status line then says the head stays. GUI thread only.
class CanvasLaserMoves : public QObject
{
    Q_OBJECT

public:
    struct Context
    {
        std::function<Protocol *()> protocol;
        // Sends the head there; false when the machine did not take the move.
        std::function<bool(Point2)> moveTo;
        std::function<void(const QString &)> setStatusText;
    };

    explicit CanvasLaserMoves(Context context, QObject *parent = nullptr);

    // True when the move went out now; a target waiting from before is replaced.
    bool offer(Point2 target);
    // Another command of the user's goes to the machine (a job, a frame, Stop, a jog, Home, the
    // console), named by what: no waiting target goes after it, and the status line names it.
    void otherWorkStarted(const QString &what);
    // The device is let go: nothing waits to go to the next one.
    void forget();
    bool waiting() const { return m_waiting; }

    static constexpr int RetryEveryMs = 50;
    // A long move across a large bed takes that long at most.
    static constexpr int WaitForMs = 30000;
    // A move the machine was never seen busy with is over by then (a short one ends between
    // two looks).
    static constexpr int UnseenMoveMs = 1000;

private:
    void tick();
    bool send(Point2 target);
    void moveWentOut();
    // The tool's own move may still be what the machine is busy with.
    bool ownMoveRunning();
    void drop(const QString &why);
    // Says why a target the machine refused goes nowhere.
    void dropRefused();
    Protocol *protocol() const { return m_ctx.protocol ? m_ctx.protocol() : nullptr; }

    Context m_ctx;
    QTimer m_timer;
    bool m_ownMove = false;
    bool m_sawBusy = false;
    QElapsedTimer m_ownMoveSince;
    bool m_waiting = false;
    bool m_sending = false;
    Point2 m_target;
    QElapsedTimer m_waitingSince;
};
