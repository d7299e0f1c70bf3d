#pragma once

#include "Point2.h"

#include <QDialog>
#include <QVector>

#include <atomic>
#include <memory>

class Protocol;
class QThread;
class ProtocolPrompter;
class ProtocolPrompter_Session;
struct JobParameters;

// "Framing": traces the job's outline with the head again each time the head has come to rest,
// until the user presses OK or the device can no longer take commands. The head is polled off
// the window's thread, so an OK is read at once however late the controller answers.
class FrameContinuous : public QDialog
{
    Q_OBJECT

public:
    // Two readings closer than this (mm) mean the head is at rest.
    static constexpr float RestDistanceMm = 0.1f;
    // The rest between two polls of the head (ms): a controller that cannot take a reading
    // (busy with a pass) is asked again this soon.
    static constexpr int PollRestMs = 2;

    explicit FrameContinuous(QWidget *parent = nullptr);
    ~FrameContinuous() override;

    // One poll of the head, as the poller runs it; closes the dialog when the device can no
    // longer take commands.
    void tick();

    Protocol *protocol = nullptr;               // not owned
    QVector<Point2> framePoints;
    const JobParameters *frameSettings = nullptr; // not owned; the main window's
    float speed = 0.0f;                         // mm/s
    float power = 0.0f;                         // percent
    bool laserOn = false;

    // OK ends the re-tracing at once: no new pass goes out after it, though one under way runs
    // to its end. Returns once the poller has put the device down.
    void done(int result) override;

signals:
    void pollerEnded();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    // false once the device can no longer take commands.
    bool poll();
    void endPasses();
    // Keeps the window painted while the poller's call to the device ends.
    void awaitPoller();
    bool framing() const { return !m_ended.load(); }
    // Asked before a pass goes out, off the window's thread.
    bool passWanted();

    // A protocol's question (a frame beyond the bed) is asked once while the dialog runs, not at
    // every pass: a declined pass would be asked again at once.
    std::unique_ptr<ProtocolPrompter_Session> m_prompter;
    // Puts the poller's questions to the user on the window's thread.
    std::unique_ptr<ProtocolPrompter> m_pollerPrompter;
    int m_timerId = 0;
    std::atomic<bool> m_ended{false};
    std::atomic<bool> m_pollerRunning{false};
    // A QThread: a link's socket made there gets the event dispatcher it asks for.
    std::unique_ptr<QThread> m_poller;
    bool m_havePosition = false;
    Point2 m_previous;
};
