/*
 * A fake laser device that touches no hardware: a test sets its public fields, lets the program
 * drive it through the Protocol interface, then reads back what was asked. Position reads, homing,
 * pauses, frames, raw commands and transfers are logged in order as text in calls, while plain
 * status questions and axis moves leave no entry. Several answers are worked out from the type
 * name, so changing type switches a whole set of traits at once. The log has no lock, so it must
 * not be read while another thread is driving the device.
 */
#pragma once

#include "CutBuilder.h"
#include "DeviceProfile.h"
#include "JobParameters.h"
#include "Protocol.h"
#include "RotarySettings.h"

#include <QStringList>

#include <atomic>
#include <functional>

#include <utility>

// A device for the job road: records what the road asks of it, answers as set.
class FakeJobProtocol : public Protocol
{
public:
    // The base class is pointed at a member of this object, so the profile lives as long as the
    // fake, and a test changes it through device.
    FakeJobProtocol() { profile = &device; }

    void SetConnection(Connection *c) override { connection = c; }
    bool Start() override { return true; }
    QString DeviceTypeName() override { return type; }
    bool GetPosition(float &x, float &y, float &z, float &u) override
    {
        calls << QStringLiteral("GetPosition");
        // The outputs are filled in even when the position is unknown, so a caller has to go by
        // the return value.
        x = position.x, y = position.y, z = zHeight, u = 0;
        return positionKnown;
    }
    bool GetPositionXY(float &x, float &y) override
    {
        calls << QStringLiteral("GetPositionXY");
        // The hook runs before the coordinates are copied: if it moves position from (0, 0) to (5,
        // 0), this same read already reports 5. GetPosition() does not run it.
        if (onPositionRead)
            onPositionRead();
        x = position.x, y = position.y;
        return positionKnown;
    }
    bool GetUserOrigin(float &x, float &y) override
    {
        calls << QStringLiteral("GetUserOrigin");
        x = userOrigin.x, y = userOrigin.y;
        return userOriginKnown;
    }
    bool SupportsUserOrigin() override { return true; }
    // The three axis moves succeed without a log entry and without changing position, so a test
    // cannot see them in calls.
    bool MoveX(float, float, float, bool) override { return true; }
    bool MoveY(float, float, float, bool) override { return true; }
    bool MoveZ(float, float, float, bool) override { return true; }
    bool Home(float) override
    {
        calls << QStringLiteral("Home");
        return true;
    }
    QString JobFileType() override { return QStringLiteral("GCode"); }
    QStringList JobFileFilters() override { return {QStringLiteral("gc"), QStringLiteral("nc")}; }
    bool CanSend() override { return canSend; }
    bool SupportsContinuousFrame() override { return continuousFrame; }
    bool IsGalvo() override { return galvo; }
    bool SupportsFeeder() override { return true; }
    bool SupportsMaterialHeight() override { return true; }
    bool DefaultRelativeZOnly() override { return relativeZ; }
    // The Kivlaser kinds' answers, by their names as the real protocols give them.
    bool NegatesQueriedZ() override { return type.startsWith(QLatin1String("Kivlaser")); }
    // Needs one of two exact names, while NegatesQueriedZ() accepts any name with the shared
    // prefix. A type with the prefix and some other ending therefore negates Z but stores no
    // offset.
    bool StoresFocusOffset() override
    {
        return type == QLatin1String("Kivlaser 2 / Core") || type == QLatin1String("Kivlaser Pro");
    }
    bool QueuesJobFiles() override { return type == QLatin1String("Kivlaser Pro"); }
    MakerHead MakerHeadCommands() override
    {
        if (type == QLatin1String("Kivlaser 2 / Core"))
            return MakerHead::Kivlaser2;
        return type == QLatin1String("Kivlaser Pro") ? MakerHead::KivlaserPro : MakerHead::None;
    }
    bool OffersMakerHelpLinks() override { return type.startsWith(QLatin1String("Kivlaser")); }
    bool HidesOriginWhenSimple() override { return type.startsWith(QLatin1String("Kivlaser")); }
    // Tied to StoresFocusOffset(), so the two answers cannot drift apart.
    bool FocusesBelowBedZero() override { return StoresFocusOffset(); }
    bool OffersFocusButton() override { return type == QLatin1String("Tivane"); }
    bool GetRotaryEnabled(bool &enabled) override
    {
        enabled = rotary;
        return true;
    }
    // A galvo head's rotary axis, as set; -2 leaves the settings unreadable.
    bool GetGalvoRotarySettings(RotarySettings &s) override
    {
        // On failure the caller's settings are left untouched. Otherwise they are reset to
        // defaults first, so only the axis differs from a fresh record.
        if (galvoRotaryAxis == -2)
            return false;
        s = RotarySettings();
        s.axis = galvoRotaryAxis;
        return true;
    }
    bool IsDeviceReady() override { return true; }
    bool IsGCodeBased() override { return textMode; }
    bool HasConsole() override { return console; }
    bool IsBusy() override { return busy; }
    bool IsConnected() override { return connected; }
    bool DoorOpen() override { return door; }
    bool MachineState() override { return paused; }
    bool LastJobFailed() override { return lastJobFailed; }
    float JobProgress() override { return progress; }
    float JobElapsedTime() override { return elapsed; }
    float JobRemainingTime() override { return remaining; }
    bool SupportsRotary() override { return true; }
    bool RotaryNeedsConnection() override { return rotaryNeedsConnection; }
    bool OverridesAvailable() override { return liveAdjust; }
    bool IsQuietError(const QString &line) override { return line.startsWith(QLatin1String("error:15")); }
    // The latched inputs of a galvo head: reading takes them.
    bool ExternalStartActive() override { return std::exchange(startInput, false); }
    bool ExternalFrameActive() override { return std::exchange(frameInput, false); }
    bool Pause() override
    {
        calls << QStringLiteral("Pause");
        // With pauseConfirms off the state stays as it was although the call still returns true,
        // like a device that takes the command but does not report a pause.
        paused = paused || pauseConfirms;
        return true;
    }
    bool Resume() override
    {
        calls << QStringLiteral("Resume");
        // The mirror of Pause(): a paused device stays paused only when resumeConfirms is off, and
        // one that was not paused stays so.
        paused = paused && !resumeConfirms;
        return true;
    }
    bool Stop() override
    {
        calls << QStringLiteral("Stop");
        return true;
    }
    bool ShowFrame(const Rect2 &bounds, const JobParameters &params, float speed, float powerPct, bool keepLaserOn,
                   bool) override
    {
        // Bounds at 10,20 of 40 by 20, speed 100, power 5 and the laser kept on are logged as
        // "ShowFrame 10,20 40x20 speed=100 power=5 keep=1". The last argument is not recorded.
        calls << QStringLiteral("ShowFrame %1,%2 %3x%4 speed=%5 power=%6 keep=%7")
                     .arg(double(bounds.x)).arg(double(bounds.y)).arg(double(bounds.width)).arg(double(bounds.height))
                     .arg(double(speed)).arg(double(powerPct)).arg(keepLaserOn);
        lastParams = params;
        return true;
    }
    bool ShowTightFrame(const QVector<Point2> &outline, const JobParameters &params, float speed, float powerPct,
                        bool keepLaserOn, bool) override
    {
        calls << QStringLiteral("ShowTightFrame %1 points speed=%2 power=%3 keep=%4")
                     .arg(outline.size()).arg(double(speed)).arg(double(powerPct)).arg(keepLaserOn);
        // The log holds only the number of points; the outline itself is kept here, and the next
        // frame replaces it.
        lastOutline = outline;
        lastParams = params;
        // Raised last, so a thread that sees the new count also sees this frame's outline and
        // parameters, provided no further frame has begun.
        ++tightFrames;
        return true;
    }
    // Builds the text without logging it. A power of 5 gives "FIRE 5", which appears in calls as
    // "Raw FIRE 5" once it is sent.
    QByteArray FireCommand(float powerPct) override { return "FIRE " + QByteArray::number(double(powerPct)); }
    bool SendRawCommand(const QByteArray &command, bool) override
    {
        calls << QStringLiteral("Raw %1").arg(QString::fromLatin1(command));
        return true;
    }
    int SendJob(const QByteArray &job, int option, bool) override
    {
        // The job's text goes into the entry as it is, line ends included, so an expected string
        // must contain them too.
        calls << QStringLiteral("SendJob %1 %2").arg(QString::fromLatin1(job)).arg(option);
        // Copied at the moment of the transfer, so a later change of the target name does not
        // alter what was seen.
        targetSeen = jobTargetName;
        return sendResult;
    }
    // Stores the job under the name it was handed, as a controller that asks nothing does.
    int UploadFile(const QByteArray &data, bool, bool runAfter) override
    {
        calls << QStringLiteral("UploadFile %1 run=%2").arg(QString::fromLatin1(data)).arg(runAfter);
        targetSeen = jobTargetName;
        // Only a finished transfer stores the name; after any other result the previously stored
        // name remains. SendJob() does not store one at all.
        if (sendResult == TransferDone)
            storedJobName = jobTargetName;
        return sendResult;
    }
    // The target name the last transfer was handed.
    QByteArray targetSeen;
    bool GenerateCuts(CutBuilder *plan, const JobParameters &params, QByteArray &out, bool) override
    {
        calls << QStringLiteral("GenerateCuts");
        // The plan is read only for its options, and must not be null. The output is the preset
        // job whatever the design holds, so a test can recognise it in the transfer's log entry.
        options = plan->options;
        lastParams = params;
        out = job;
        return true;
    }

    DeviceProfile device;
    QString type = QStringLiteral("Test");
    QStringList calls;
    // The outline frames traced; safe to read while a poller thread frames (calls is not).
    std::atomic<int> tightFrames{0};
    JobParameters lastParams;
    quint32 options = 0;
    QByteArray job = "G1 X10\n";
    Point2 position;
    Point2 userOrigin;
    float zHeight = 0.0f;
    bool positionKnown = true;
    bool userOriginKnown = true;
    // Empty by default, and tested before it is called.
    std::function<void()> onPositionRead; // runs before each XY read answers
    bool canSend = true;
    bool continuousFrame = false;
    bool galvo = false;
    bool rotary = false;
    int galvoRotaryAxis = 0;
    bool relativeZ = false;
    int sendResult = TransferDone;
    QVector<Point2> lastOutline;
    bool textMode = true;
    bool console = false;
    bool busy = false;
    bool connected = true;
    bool door = false;
    // Both a setting and a state: a test may preset it, and Pause() and Resume() change it.
    bool paused = false;
    bool lastJobFailed = false;
    bool pauseConfirms = true;
    bool resumeConfirms = true;
    bool startInput = false;
    bool frameInput = false;
    bool rotaryNeedsConnection = false;
    bool liveAdjust = false;
    float progress = -1.0f;
    float elapsed = -1.0f;
    float remaining = -1.0f;
};
