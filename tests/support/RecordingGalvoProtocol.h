/*
 * Answers the Protocol interface from public fields, so a test sets the fields, runs the code
 * under test and then reads back the log and the captured shapes. Job, pause, stop, frame and
 * red-light calls add a line to `calls`, while queries just return field values. GenerateCuts
 * loads a countdown that IsBusy uses up, so a job's length is measured in polls, not in time.
 * Pause, Resume and Stop write the fields that later queries read. The fields are plain and
 * unlocked, so the calls and the checks belong on one thread.
 */
#pragma once

#include "Point2.h"
#include "Protocol.h"
#include "Rect2.h"
#include "RotarySettings.h"

#include <QQueue>
#include <QStringList>
#include <QVector>

// A galvo device for tests: records every operation the window layer calls, with its
// arguments, and answers from a script (connected, busy polls after a job, paused, the start,
// stop-mark and frame inputs, the door, head positions, rotary and cylinder correction).
class RecordingGalvoProtocol : public Protocol
{
public:
    // What the device answers.
    bool connected = true;
    // Works together with `connected`: CanSend is true while both are set.
    bool canSend = true;
    // Both a script value and live state: an accepted Pause sets it, Resume clears it, and
    // MachineState returns it.
    bool paused = false;
    bool door = false;
    bool startInput = false;
    bool stopMarkInput = false;
    bool frameInput = false;
    bool acceptsPause = true;
    bool acceptsStop = true;
    // The result of the rotary getters. They fill their outputs even when this is false, so a
    // caller that ignores the result still sees the scripted values.
    bool rotaryRead = true;
    bool rotaryOn = false;
    int rotaryAxis = 1;
    float rotarySteps = 360.0f;
    float rotaryDiameter = 50.0f;
    float rotaryOutputCenter = -1.0f;
    bool cylinderOn = false;
    int cylinderAxis = 0;
    float cylinderDiameter = 50.0f;
    float cylinderFocus = 100.0f;
    bool cylinderConvex = true;
    bool sendsFiles = false;
    bool savesFiles = true;
    bool continuousFrame = true;
    bool galvo = true;
    // IsBusy answers true this many times after each job start, then false.
    int busyPollsPerJob = 3;
    // Polls left in the current job. A test can set it directly to make the device look busy
    // without a job.
    int busyPolls = 0;
    // While set, IsBusy stays true whatever the polls (a job that never ends).
    bool stuckBusy = false;
    // What LastJobFailed answers.
    bool lastJobFailed = false;
    // GetPositionXY answers from here in order, then fails; failing ones are NaN.
    QQueue<Point2> positions;
    // The start input clears itself after one read, as a latched edge does.
    bool startInputLatched = true;

    // What was called, one line each: "Name(arg, arg)".
    QStringList calls;
    int jobsStarted = 0;
    QVector<QVector<QVector<Point2>>> redLightShapes;
    QVector<QVector<Point2>> tightFrames;

    // Takes the bare name or the name followed by "(", so "ShowFrame" counts "ShowFrame(0, 0,
    // ...)" but "Stop" does not count "StopRedLightLoop".
    int count(const QString &name) const
    {
        int n = 0;
        for (const QString &c : calls)
            if (c == name || c.startsWith(name + QLatin1Char('(')))
                ++n;
        return n;
    }

    // Protocol's required operations.
    void SetConnection(Connection *c) override { connection = c; }
    bool Start() override { return true; }
    QString DeviceTypeName() override { return QStringLiteral("Recording galvo"); }
    // Uses up one entry of the queue that GetPositionXY reads. On failure z and u are still
    // zeroed, while x and y keep the caller's values.
    bool GetPosition(float &x, float &y, float &z, float &u) override
    {
        z = u = 0.0f;
        return GetPositionXY(x, y);
    }
    bool MoveX(float, float, float, bool) override { return true; }
    bool MoveY(float, float, float, bool) override { return true; }
    bool MoveZ(float, float, float, bool) override { return true; }
    bool Home(float) override { return true; }
    QString JobFileType() override { return QStringLiteral("Galvo job"); }
    QStringList JobFileFilters() override { return {QStringLiteral("Galvo job (*.gjob)")}; }
    // Reports a finished transfer without a log line, and leaves jobsStarted and the busy
    // countdown alone.
    int SendJob(const QByteArray &, int, bool) override { return TransferDone; }
    // The countdown is assigned, not added to, so a start during a running job begins it afresh.
    // With busyPollsPerJob at 3, the next IsBusy calls give true, true, true, false. The output
    // byte array is left as it came.
    bool GenerateCuts(CutBuilder *, const JobParameters &, QByteArray &, bool) override
    {
        calls << QStringLiteral("GenerateCuts");
        ++jobsStarted;
        busyPolls = busyPollsPerJob;
        return true;
    }

    bool IsGalvo() override { return galvo; }
    bool IsConnected() override { return connected; }
    bool CanSend() override { return connected && canSend; }
    bool IsBusy() override
    {
        // Tested before the countdown, which therefore stands still while this is set and goes on
        // from the same number once it is cleared.
        if (stuckBusy)
            return true;
        if (busyPolls > 0) {
            --busyPolls;
            return true;
        }
        return false;
    }
    bool MachineState() override { return paused; }
    bool LastJobFailed() override { return lastJobFailed; }
    bool Pause() override
    {
        // Logged before the answer is chosen, so a refused Pause is counted too.
        calls << QStringLiteral("Pause");
        if (acceptsPause)
            paused = true;
        return acceptsPause;
    }
    bool Resume() override
    {
        calls << QStringLiteral("Resume");
        paused = false;
        return true;
    }
    bool Stop() override
    {
        calls << QStringLiteral("Stop");
        // An accepted Stop drops the remaining polls, so the next IsBusy is false unless stuckBusy
        // is set. `paused` stays as it was.
        if (acceptsStop)
            busyPolls = 0;
        return acceptsStop;
    }
    bool DoorOpen() override { return door; }
    bool ExternalStartActive() override
    {
        // Copied before the latch clears it, so one press reads true once and then false. Without
        // the latch it stays on until the test clears it.
        const bool on = startInput;
        if (startInputLatched)
            startInput = false;
        return on;
    }
    bool ExternalFrameActive() override { return frameInput; }
    bool IsStopMarkInputActive() override { return stopMarkInput; }
    bool GetRotaryEnabled(bool &enabled) override
    {
        enabled = rotaryOn;
        return rotaryRead;
    }
    bool GetRotarySettings(bool &enabled, int &axis, float &steps, float &diameter) override
    {
        enabled = rotaryOn;
        axis = rotaryAxis;
        steps = rotarySteps;
        diameter = rotaryDiameter;
        return rotaryRead;
    }
    // Writes these three members only; rotaryOn is not passed on here.
    bool GetGalvoRotarySettings(RotarySettings &settings) override
    {
        settings.axis = rotaryAxis;
        settings.stepsPerRotation = rotarySteps;
        settings.outputCenter = rotaryOutputCenter;
        return rotaryRead;
    }
    bool GetCylinderCorrection(bool &enabled, int &axis, float &diameter, float &focus, bool &convex) override
    {
        enabled = cylinderOn;
        axis = cylinderAxis;
        diameter = cylinderDiameter;
        focus = cylinderFocus;
        convex = cylinderConvex;
        // Succeeds whatever rotaryRead says, which governs the rotary getters alone.
        return true;
    }
    bool CanSendFile() override { return sendsFiles; }
    bool CanSaveJobFile() override { return savesFiles; }
    bool SupportsContinuousFrame() override { return continuousFrame; }
    bool GetPositionXY(float &x, float &y) override
    {
        if (positions.isEmpty())
            return false;
        // Taken from the queue before the check, so a failing entry is used up as well: a point, a
        // NaN and a point give true, false, true, and then false for the empty queue.
        const Point2 p = positions.dequeue();
        // NaN is the one value that differs from itself. Only x is tested, so a failing entry
        // needs its NaN there.
        if (p.x != p.x)
            return false;
        x = p.x;
        y = p.y;
        return true;
    }
    bool ShowTightFrame(const QVector<Point2> &outline, const JobParameters &, float speed, float powerPct,
                        bool keepLaserOn, bool wait) override
    {
        // The line holds the settings but not the points, for example "ShowTightFrame(100, 5, on,
        // nowait)". The outline of the nth such line is the nth entry of tightFrames.
        calls << QStringLiteral("ShowTightFrame(%1, %2, %3, %4)")
                     .arg(speed)
                     .arg(powerPct)
                     .arg(keepLaserOn ? "on" : "off")
                     .arg(wait ? "wait" : "nowait");
        tightFrames << outline;
        return true;
    }
    bool ShowFrame(const Rect2 &r, const JobParameters &, float speed, float powerPct, bool keepLaserOn,
                   bool wait) override
    {
        calls << QStringLiteral("ShowFrame(%1, %2, %3, %4, %5, %6, %7, %8)")
                     .arg(r.x)
                     .arg(r.y)
                     .arg(r.width)
                     .arg(r.height)
                     .arg(speed)
                     .arg(powerPct)
                     .arg(keepLaserOn ? "on" : "off")
                     .arg(wait ? "wait" : "nowait");
        return true;
    }
    void BeginRedLightPreview() override { calls << QStringLiteral("BeginRedLightPreview"); }
    float SetRedLightShapes(const QVector<QVector<Point2>> &outlines, float speed, float powerPct,
                            bool restart) override
    {
        // Logs just the number of outlines; their points go to redLightShapes, one entry per call,
        // in the same order.
        calls << QStringLiteral("SetRedLightShapes(%1, %2, %3, %4)")
                     .arg(outlines.size())
                     .arg(speed)
                     .arg(powerPct)
                     .arg(restart ? "restart" : "keep");
        redLightShapes << outlines;
        return 1.0f;
    }
    void StartRedLightLoop() override { calls << QStringLiteral("StartRedLightLoop"); }
    void StopRedLightLoop() override { calls << QStringLiteral("StopRedLightLoop"); }
};
