#pragma once

#include "Point2.h"

#include <QDialog>
#include <QVector>

#include <memory>

class Protocol;
class ProtocolPrompter_Session;
struct JobParameters;

// "Framing": traces the job's outline with the head again each time the head has come to rest,
// until the user presses OK or the device can no longer take commands.
class FrameContinuous : public QDialog
{
    Q_OBJECT

public:
    // Two readings closer than this (mm) mean the head is at rest.
    static constexpr float RestDistanceMm = 0.1f;
    // The longest a tick spends on the user's input before a pass (ms).
    static constexpr int InputFlushMs = 20;

    explicit FrameContinuous(QWidget *parent = nullptr);
    ~FrameContinuous() override;

    // One poll of the head, as the timer runs it.
    void tick();

    Protocol *protocol = nullptr;               // not owned
    QVector<Point2> framePoints;
    const JobParameters *frameSettings = nullptr; // not owned; the main window's
    float speed = 0.0f;                         // mm/s
    float power = 0.0f;                         // percent
    bool laserOn = false;

    // OK ends the re-tracing at once, though the dialog lives on until its opener frees it.
    void done(int result) override;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void endPasses();
    // Takes the input that waited while the head was read (or the link settled for the pass);
    // false once OK (or a close) ended the framing.
    bool stillFramingAfterInput();

    // A protocol's question (a frame beyond the bed) is asked once while the dialog runs, not at
    // every pass: a declined pass would be asked again at once.
    std::unique_ptr<ProtocolPrompter_Session> m_prompter;
    int m_timerId = 0;
    bool m_inTick = false;
    bool m_havePosition = false;
    Point2 m_previous;
};
