#include "Protocol_GCode_Base.h"

#include "Connection_Serial.h"
#include "DebugLog.h"
#include "DeviceProfile.h"
#include "DisplayUnits.h"
#include "GCodeValue.h"
#include "GrblJobCheck.h"
#include "JobParameters.h"
#include "ProtocolMsgCallback.h"
#include "Protocol_GCode_Thread.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QJsonValue>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <cmath>

Protocol_GCode_Base::Protocol_GCode_Base() = default;

Protocol_GCode_Base::~Protocol_GCode_Base()
{
    StopThread();
}

void Protocol_GCode_Base::StopThread()
{
    if (streamThread == nullptr)
        return;
    streamThread->stopRequested = true;
    if (!streamThread->wait(1000)) {
        streamThread->terminate();
        streamThread->wait();
    }
    delete streamThread;
    streamThread = nullptr;
}

bool Protocol_GCode_Base::GetTCPPort(quint16 &port)
{
    port = 23;
    if (profile != nullptr) {
        int configured = 0;
        if (profile->GetInt("NetworkPort", configured) && configured > 0 && configured < 65536)
            port = quint16(configured);
    }
    return true;
}

bool Protocol_GCode_Base::IsGCodeBased()
{
    return true;
}

bool Protocol_GCode_Base::StreamsGCode()
{
    return true;
}

void Protocol_GCode_Base::SetAxisMapping(bool swap, bool negative)
{
    swapXY = swap;
    negativeWorkspace = negative;
    xLetter = swap ? 'Y' : 'X';
    yLetter = swap ? 'X' : 'Y';
    signFactor = negative ? -1.0f : 1.0f;
}

bool Protocol_GCode_Base::UsesDTR()
{
    return true;
}

bool Protocol_GCode_Base::FindsPortItself()
{
    return false;
}

bool Protocol_GCode_Base::SupportsUserOrigin()
{
    return true;
}

bool Protocol_GCode_Base::SupportsGoToOrigin()
{
    return true;
}

bool Protocol_GCode_Base::ClearUserOrigin()
{
    if (profile == nullptr)
        return false;
    userOriginX = 0.0f;
    userOriginY = 0.0f;
    profile->SetFloat("UserOriginX", 0.0f);
    profile->SetFloat("UserOriginY", 0.0f);
    return true;
}

void Protocol_GCode_Base::SetRotaryState(const JobParameters &params)
{
    if (!params.rotaryMode) {
        ResetRotaryState();
        return;
    }
    rotaryOn = true;
    const int axis = params.rotaryAxis;
    rotaryLetter = axis >= 0 && axis < axisLetters.size() ? axisLetters.at(axis) : 'Y';
    rotaryCircumference = params.rotaryDiameter * 3.1415927f;
    rotaryScale = rotaryCircumference > 0.0f ? params.rotarySteps / rotaryCircumference : 1.0f;
}

void Protocol_GCode_Base::ResetRotaryState()
{
    rotaryOn = false;
    rotaryLetter = 'Y';
    rotaryScale = 1.0f;
}

float Protocol_GCode_Base::RotaryFeed(float u, float r) const
{
    if (r == 0.0f || currentSpeed <= 0.0f)
        return currentSpeed;
    const float s = r * rotaryCircumference / 360.0f;
    const float t = std::max(1e-6f, std::sqrt(s * s + u * u) / currentSpeed);
    return u != 0.0f ? std::fabs(u) / t : std::fabs(r) / t;
}

bool Protocol_GCode_Base::StoreUserOrigin(const QByteArray &query)
{
    if (!CanSendMove() || query.isEmpty())
        return false;
    QByteArray command = query;
    if (!command.endsWith('\n'))
        command += '\n';
    if (!QueryFreshPosition(command))
        return false;
    userOriginX = position[0];
    userOriginY = position[1];
    if (profile != nullptr) {
        profile->SetFloat("UserOriginX", userOriginX);
        profile->SetFloat("UserOriginY", userOriginY);
    }
    return true;
}

bool Protocol_GCode_Base::SetUserFinish()
{
    if (!CanSendMove())
        return false;
    if (!QueryFreshPosition("?\n"))
        return false;
    const float x = position[0];
    const float y = position[1];
    const float width = profile != nullptr ? profile->Width : 0.0f;
    const float height = profile != nullptr ? profile->Height : 0.0f;
    if (x < 0.0f || x > width || y < 0.0f || y > height) {
        const char *context = "CoreGui/laser/Protocol_GCode_Base.cpp";
        const QString text =
            QCoreApplication::translate(
                context, "The current position (%1 x, %2 y) is outside the workspace.  Are you sure?")
                .arg(QString::number(double(x), 'g', 6), QString::number(double(y), 'g', 6));
        if (!ShowMessage(QCoreApplication::translate(context, "Coordinate out of bounds"), text,
                         true, false))
            return false;
    }
    userFinishX = x;
    userFinishY = y;
    enableUserFinish = true;
    if (profile != nullptr) {
        profile->SetBool("EnableUserFinish", true);
        profile->SetFloat("UserFinishX", x);
        profile->SetFloat("UserFinishY", y);
    }
    return true;
}

bool Protocol_GCode_Base::GetRotarySettings(bool &enabled, int &axis, float &steps,
                                            float &diameter)
{
    return readProfileRotary(enabled, axis, steps, diameter);
}

bool Protocol_GCode_Base::SetRotarySettings(bool enabled, int axis, float steps, float diameter)
{
    return writeProfileRotary(enabled, axis, steps, diameter);
}

bool Protocol_GCode_Base::GetRotaryEnabled(bool &enabled)
{
    return readProfileRotaryEnabled(enabled);
}

bool Protocol_GCode_Base::SetRotaryEnabled(bool enabled)
{
    return writeProfileRotaryEnabled(enabled);
}

bool Protocol_GCode_Base::GetUserOrigin(float &x, float &y)
{
    x = userOriginX;
    y = userOriginY;
    return true;
}

bool Protocol_GCode_Base::SupportsFinishPosition()
{
    return true;
}

bool Protocol_GCode_Base::SupportsZ()
{
    return true;
}

bool Protocol_GCode_Base::CanJogAAxis()
{
    return true;
}

bool Protocol_GCode_Base::SupportsMaterialHeight()
{
    return true;
}

bool Protocol_GCode_Base::SupportsSkipWhite()
{
    return true;
}

bool Protocol_GCode_Base::HasConsole()
{
    return true;
}

bool Protocol_GCode_Base::SupportsStartEndDelays()
{
    return true;
}

bool Protocol_GCode_Base::SupportsOverscan()
{
    return true;
}

bool Protocol_GCode_Base::SupportsG0Overscan()
{
    return true;
}

bool Protocol_GCode_Base::SupportsOutlineFrame()
{
    return true;
}

bool Protocol_GCode_Base::IsConnected()
{
    return streamThread != nullptr && streamThread->connected;
}

bool Protocol_GCode_Base::IsBusy()
{
    return streamThread != nullptr && (streamThread->busy || streamThread->resetRequired || streamThread->stopping);
}

bool Protocol_GCode_Base::ReportsMotion()
{
    return reportedMotion;
}

float Protocol_GCode_Base::JobProgress()
{
    return streamThread != nullptr ? streamThread->progress.load() : -1.0f;
}

float Protocol_GCode_Base::JobElapsedTime()
{
    return streamThread != nullptr ? streamThread->elapsedSeconds.load() : -1.0f;
}

float Protocol_GCode_Base::JobRemainingTime()
{
    return streamThread != nullptr ? streamThread->remainingSeconds.load() : -1.0f;
}

bool Protocol_GCode_Base::MachineState()
{
    return streamThread != nullptr && streamThread->pauseRequested;
}

bool Protocol_GCode_Base::HasWorkOffset()
{
    return hasWorkOffset;
}

std::array<float, 12> Protocol_GCode_Base::StatusPositions()
{
    std::array<float, 12> out{};
    for (int i = 0; i < 12; ++i)
        out[size_t(i)] = statusPositions[i];
    return out;
}

bool Protocol_GCode_Base::Pause()
{
    if (streamThread == nullptr)
        return true;
    if (!streamThread->busy)
        return false;
    streamThread->pauseRequested = true;
    return true;
}

bool Protocol_GCode_Base::Resume()
{
    if (streamThread != nullptr)
        streamThread->pauseRequested = false;
    return true;
}

bool Protocol_GCode_Base::Stop()
{
    if (streamThread == nullptr)
        return true;
    const QByteArray abort = AbortCommand();
    if (streamThread->busy) {
        const bool streaming = streamThread->state == Protocol_GCode_Thread::Streaming
            || (sendRequested && isStream);
        if (streaming) {
            streamThread->abortRequested = true;
        } else if (abort.size() == 1 && abort.at(0) == '\x18') {
            // A command still waiting for its answer: an abort flag would only end the next
            // job at once. The soft reset is a real-time byte and may go out any time.
            streamThread->QueueRealtime('\x18');
        }
        return true;
    }
    if (!abort.isEmpty()) {
        QByteArray command = abort;
        if (command.at(0) != '\x18')
            command.append('\n');
        SendCommand(command, true);
    }
    return true;
}

// Both waits look at the answer every millisecond: a command's answer arrives within a
// millisecond or two, and a rest of 100 ms per look held every command (and the settings query
// before a first job) for that long.
bool Protocol_GCode_Base::WaitForPrevious(bool whileConnected)
{
    if (transferDone)
        return true;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 1000) {
        QThread::msleep(1);
        if (transferDone)
            return true;
        if (whileConnected && !IsConnected())
            return true;
    }
    return false;
}

bool Protocol_GCode_Base::SendCommand(const QByteArray &command, bool wait)
{
    if (IsBusy() || !IsConnected())
        return false;
    if (!WaitForPrevious(true))
        return false;
    SetPendingData(command);
    jobStream = false;
    isStream = false;
    transferDone = false;
    sendRequested = true;
    if (!wait)
        return true;
    if (DebugLogging())
        qDebug() << "Command sending with timeout";
    if (transferDone)
        return transferOk;
    // Given up after ten pauses of 100 ms without progress in which the stream thread read the
    // replies and the answer was not among them. A pause in which that thread did not run does
    // not count: on a loaded machine the answer may be waiting for it.
    float lastProgress = -1.0f;
    unsigned lastLooks = streamThread->replyLooks;
    int quiet = 0;
    QElapsedTimer sample;
    sample.start();
    while (IsConnected()) {
        QThread::msleep(1);
        if (transferDone)
            return transferOk;
        if (sample.elapsed() < 100)
            continue;
        sample.restart();
        const float now = streamThread->progress;
        const unsigned looks = streamThread->replyLooks;
        if (now != lastProgress)
            quiet = 0;
        else if (looks != lastLooks)
            ++quiet;
        lastProgress = now;
        lastLooks = looks;
        if (quiet >= 10)
            return transferDone ? bool(transferOk) : false;
    }
    return transferOk;
}

bool Protocol_GCode_Base::QueryFreshPosition(const QByteArray &query)
{
    const unsigned before = positionReports;
    if (!SendCommand(query, true))
        return false;
    // GRBL answers its real-time "?" apart from the line's "ok", so the report may come just
    // after it. A controller that does not know the query answers "ok" alone: the position kept
    // from before is no answer. Given up after five pauses of 100 ms in which the stream thread
    // read the replies and none had a position.
    unsigned lastLooks = streamThread ? streamThread->replyLooks.load() : 0;
    int quiet = 0;
    QElapsedTimer sample;
    sample.start();
    while (positionReports == before && IsConnected() && quiet < 5) {
        QThread::msleep(1);
        if (sample.elapsed() < 100)
            continue;
        sample.restart();
        const unsigned looks = streamThread ? streamThread->replyLooks.load() : 0;
        if (looks != lastLooks)
            ++quiet;
        lastLooks = looks;
    }
    return positionReports != before;
}

bool Protocol_GCode_Base::SendRawCommand(const QByteArray &command, bool waitForReply)
{
    if (IsBusy() || !IsConnected())
        return false;
    return SendCommand(command, waitForReply);
}

bool Protocol_GCode_Base::QueueCommand(const QByteArray &lines)
{
    if (IsBusy() || !IsConnected())
        return false;
    if (!WaitForPrevious(true))
        return false;
    const int savedMode = transferMode;
    transferMode = 1;
    SetPendingData(lines);
    streamEstimate = 0.0f;
    jobStream = false;
    isStream = true;
    transferDone = false;
    sendRequested = true;
    int pauses = 0;
    while (sendRequested && pauses < 10 && IsConnected()) {
        QThread::msleep(100);
        ++pauses;
    }
    transferMode = savedMode;
    return pauses < 10;
}

bool Protocol_GCode_Base::FocusZ(float)
{
    if (IsBusy() || !IsConnected())
        return false;
    const QByteArray command = FocusCommand();
    if (command.isEmpty())
        return false;
    return SendCommand(command, false);
}

QByteArray Protocol_GCode_Base::HomeCommand()
{
    return {};
}

QByteArray Protocol_GCode_Base::AbortCommand()
{
    return {};
}

QByteArray Protocol_GCode_Base::ToolCommand(bool, bool)
{
    return {};
}

QByteArray Protocol_GCode_Base::PowerModeCommand()
{
    return {};
}

QByteArray Protocol_GCode_Base::AirAssistCommand(bool, const CutSetting *)
{
    return {};
}

QByteArray Protocol_GCode_Base::FocusCommand()
{
    return {};
}

QByteArray Protocol_GCode_Base::PauseCommand()
{
    return {};
}

QByteArray Protocol_GCode_Base::ResumeCommand()
{
    return {};
}

QByteArray Protocol_GCode_Base::JobEndCommand(int)
{
    return {};
}

bool Protocol_GCode_Base::SupportsJogCommand()
{
    return false;
}

void Protocol_GCode_Base::OnConnect()
{
}

float Protocol_GCode_Base::PowerWordValue(float powerPct, float fullScale)
{
    if (!(powerPct > 0.0f))
        return 0.0f;
    return std::min(powerPct, 100.0f) / 100.0f * fullScale;
}

float Protocol_GCode_Base::FeedWordMmS(float speedMmS)
{
    constexpr float slowest = 0.02f;
    constexpr float fastest = 20000.0f;
    if (!(speedMmS > slowest))
        return slowest;
    return std::min(speedMmS, fastest);
}

float Protocol_GCode_Base::DwellWordValue(float milliseconds, bool inMilliseconds)
{
    if (!std::isfinite(milliseconds) || milliseconds <= 0.0f)
        return 0.0f;
    return inMilliseconds ? milliseconds : milliseconds / 1000.0f;
}

float Protocol_GCode_Base::FormatNumber(float value, int decimals, QByteArray &out) const
{
    static const double powers[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    decimals = qBound(0, decimals, 9);
    if (!std::isfinite(value))
        value = 0.0f;
    const double m = powers[decimals];
    const double v = double(value);
    const double whole = std::trunc(v);
    double magnitude = std::fabs(whole);
    double fraction = std::round(m * std::fabs(v - whole));
    if (fraction >= m) {
        magnitude += 1.0;
        fraction = 0.0;
    }
    // Digits are written backwards into a small buffer, then appended once.
    char text[64];
    int n = 0;
    if (decimals > 0 && fraction != 0.0) {
        qint64 f = qint64(fraction);
        int digits = decimals;
        while (digits > 0 && f % 10 == 0) { // trailing zeros are never written
            f /= 10;
            --digits;
        }
        for (int i = 0; i < digits; ++i) {
            text[n++] = char('0' + f % 10);
            f /= 10;
        }
        text[n++] = '.';
    }
    if (magnitude >= 1e15) {
        // Beyond any machine's travel; written plainly rather than digit by digit.
        QByteArray big = QByteArray::number(magnitude, 'f', 0);
        std::reverse(big.begin(), big.end());
        for (char c : big)
            text[n++] = c;
    } else {
        qint64 w = qint64(magnitude);
        do {
            text[n++] = char('0' + w % 10);
            w /= 10;
        } while (w > 0);
    }
    if (v < 0.0)
        text[n++] = '-';
    std::reverse(text, text + n);
    int start = 0;
    if (dropLeadingZeros) {
        if (n >= 4 && text[0] == '-' && text[1] == '0' && text[2] == '.') {
            text[1] = '-';
            start = 1;
        } else if (n >= 2 && text[0] == '0' && text[1] == '.') {
            start = 1;
        }
    }
    out.append(text + start, n - start);
    return float(std::round(v * m) / m);
}

bool Protocol_GCode_Base::SupportsContinuousFrame()
{
    return true;
}

bool Protocol_GCode_Base::GetPosition(float &, float &, float &, float &)
{
    return false;
}

bool Protocol_GCode_Base::MoveX(float x, float speed, float powerPct, bool absolute)
{
    return MoveAxes(true, x, false, 0.0f, speed, powerPct, absolute);
}

bool Protocol_GCode_Base::MoveY(float y, float speed, float powerPct, bool absolute)
{
    return MoveAxes(false, 0.0f, true, y, speed, powerPct, absolute);
}

bool Protocol_GCode_Base::MoveTo(float x, float y, float speed, float powerPct, bool absolute)
{
    return MoveAxes(true, x, true, y, speed, powerPct, absolute);
}

bool Protocol_GCode_Base::MoveAxes(bool, float, bool, float, float, float, bool)
{
    return false;
}

bool Protocol_GCode_Base::CanSendMove()
{
    return !IsBusy() && IsConnected();
}

float Protocol_GCode_Base::MovePower(float powerPct)
{
    if (!std::isfinite(powerPct) || powerPct <= 0.0f)
        return 0.0f;
    return std::min(powerPct, 100.0f);
}

float Protocol_GCode_Base::MoveSScale()
{
    return UsesSValue() ? PowerScale() : sScale;
}

void Protocol_GCode_Base::AppendUnitWord(QByteArray &out)
{
    const bool inches = DisplayUnitsIndex > 1;
    out += inches ? "G20 " : "G21 ";
    coordinateDecimals = inches ? 4 : 3;
}

void Protocol_GCode_Base::LogCommand(const QByteArray &command)
{
    if (DebugLogging())
        qDebug().noquote() << QString::fromLatin1(command);
}

bool Protocol_GCode_Base::UsesJogMoves()
{
    return SupportsJogCommand() && enableGrblJCommand;
}

bool Protocol_GCode_Base::Jog(char axis, float direction, float speed)
{
    if (axis != 'X' && axis != 'Y')
        return false;
    const bool inches = DisplayUnitsIndex > 1;
    const int decimals = inches ? 4 : 2;
    const float ls = DistanceScale;
    QByteArray line("$J=");
    line += inches ? "G20 " : "G21 ";
    line += "G90 ";
    line += axis == 'X' ? xLetter : yLetter;
    if (direction >= 0.0f) {
        float end = 0.0f;
        if (profile != nullptr)
            end = axis == 'X' ? profile->Width : profile->Height;
        FormatNumber(end * ls * signFactor, decimals, line);
    } else {
        line += '0';
    }
    line += " F";
    FormatNumber(std::fabs(speed) * 60.0f * ls, decimals - 1, line);
    line += '\n';
    if (DebugLogging())
        qDebug().noquote() << QString::fromLatin1(line).trimmed();
    jogActive = true;
    SendCommand(line, true);
    return true;
}

bool Protocol_GCode_Base::StopJog(char, float)
{
    if (!jogActive)
        return true;
    // The cancel is a real-time byte: it goes out at once, even while the jog line still waits
    // for its answer, and jogActive stays set until it is on its way.
    if (streamThread != nullptr)
        streamThread->QueueRealtime('\x85');
    jogActive = false;
    return true;
}

bool Protocol_GCode_Base::SendJogMoveXY(bool withX, float x, bool withY, float y, float speed,
                                        bool absolute)
{
    if (!CanSendMove())
        return false;
    const float width = profile != nullptr ? profile->Width : 0.0f;
    const float height = profile != nullptr ? profile->Height : 0.0f;
    if (absolute) {
        if (width > 0.0f)
            x = qBound(0.0f, x, width);
        if (height > 0.0f)
            y = qBound(0.0f, y, height);
    } else {
        float px = 0.0f;
        float py = 0.0f;
        float pz = 0.0f;
        float pu = 0.0f;
        if (!GetPosition(px, py, pz, pu)) {
            px = 0.0f;
            py = 0.0f;
        }
        if (width > 0.0f)
            x = x > 0.0f ? std::min(x, width - px) : std::max(x, -px);
        if (height > 0.0f)
            y = y > 0.0f ? std::min(y, height - py) : std::max(y, -py);
    }
    const float ls = DistanceScale;
    QByteArray command("$J=");
    AppendUnitWord(command);
    command += absolute ? "G90" : "G91";
    if (withX) {
        command += ' ';
        command += xLetter;
        FormatNumber(x * ls * signFactor, coordinateDecimals, command);
    }
    if (withY) {
        command += ' ';
        command += yLetter;
        FormatNumber(y * ls * signFactor, coordinateDecimals, command);
    }
    if (speed > 0.0f) {
        command += " F";
        FormatNumber(speed * 60.0f * ls, coordinateDecimals - 1, command);
    }
    LogCommand(command);
    return SendJob(command, 0, true) == TransferDone;
}

bool Protocol_GCode_Base::SendJogMoveZA(bool withZ, float z, bool withA, float a, float speed,
                                        bool absolute)
{
    if (!CanSendMove())
        return false;
    const float ls = DistanceScale;
    QByteArray command("$J=");
    AppendUnitWord(command);
    command += absolute ? "G90" : "G91";
    if (withZ) {
        command += " Z";
        FormatNumber(z * ls, coordinateDecimals, command);
    }
    if (withA) {
        command += " A";
        FormatNumber(a * ls, coordinateDecimals, command);
    }
    if (speed > 0.0f) {
        command += " F";
        FormatNumber(speed * 60.0f * ls, coordinateDecimals - 1, command);
    }
    LogCommand(command);
    return SendJob(command, 0, true) == TransferDone;
}

bool Protocol_GCode_Base::MoveZ(float, float, float, bool)
{
    return false;
}

bool Protocol_GCode_Base::Home(float)
{
    return false;
}

QString Protocol_GCode_Base::JobFileType()
{
    return QStringLiteral("GCode");
}

QStringList Protocol_GCode_Base::JobFileFilters()
{
    return {QStringLiteral("gc"), QStringLiteral("g"), QStringLiteral("gcode"),
            QStringLiteral("txt"), QStringLiteral("nc"), QStringLiteral("ngc")};
}

void Protocol_GCode_Base::SetEstimatedJobTime(float seconds)
{
    estimatedJobTime = seconds;
}

bool Protocol_GCode_Base::ConfirmGrblJob()
{
    // A job the machine cannot take now is refused as busy alone; nothing is asked or read.
    if (streamThread == nullptr || IsBusy() || !IsConnected())
        return true;
    // The connect probe reads no settings: a controller whose laser mode this connection
    // has not seen is asked first (the wait is bounded), so a factory $32=0 is caught.
    QMap<int, float> settings = streamThread->GrblSettings();
    if (!settings.contains(32)) {
        SendCommand("$$\n", true);
        settings = streamThread->GrblSettings();
    }
    const QStringList warnings = GrblJobCheck::Warnings(settings, sScale);
    if (warnings.isEmpty())
        return true;
    for (const QString &w : warnings)
        PostMessage(w, ProtocolMsgCallback::MsgError);
    return ShowMessage(QCoreApplication::translate("Protocol_GRBL", "Check the controller settings"),
                       warnings.join(QStringLiteral("\n\n"))
                           + QCoreApplication::translate("Protocol_GRBL", "\n\nSend the job anyway?"),
                       true, false);
}

int Protocol_GCode_Base::SendJob(const QByteArray &job, int, bool asCommands)
{
    if (IsBusy() || !IsConnected())
        return TransferFailed;
    if (!WaitForPrevious(false))
        return TransferFailed;
    // A frame no longer wanted once the link was free is left unwritten.
    if (!frameStillWanted())
        return TransferFailed;
    SetPendingData(job);
    streamEstimate = estimatedJobTime;
    estimatedJobTime = 0.0f;
    jobStream = !asCommands;
    isStream = true;
    transferDone = false;
    sendRequested = true;
    return TransferDone;
}

bool Protocol_GCode_Base::GenerateCuts(CutBuilder *, const JobParameters &, QByteArray &, bool)
{
    return false;
}

float Protocol_GCode_Base::SpeedValue(const QVector<GCodeValue> &values)
{
    if (values.size() <= GCodeVar::Speed)
        return 0.0f;
    const GCodeValue &v = values.at(GCodeVar::Speed);
    return v.set ? v.value : 0.0f;
}

float Protocol_GCode_Base::YValue(const QVector<GCodeValue> &values, bool forced)
{
    if (values.size() <= GCodeVar::Y)
        return 0.0f;
    const GCodeValue &v = values.at(GCodeVar::Y);
    if (forced)
        return v.forced ? v.forcedValue : 0.0f;
    return v.set ? v.value : 0.0f;
}

float Protocol_GCode_Base::ZValue(const QVector<GCodeValue> &values, bool forced)
{
    if (values.size() <= GCodeVar::Z)
        return 0.0f;
    const GCodeValue &v = values.at(GCodeVar::Z);
    if (forced)
        return v.forced ? v.forcedValue : 0.0f;
    return v.set ? v.value : 0.0f;
}

void Protocol_GCode_Base::LoadClassicSettings()
{
    if (profile == nullptr)
        return;
    profile->GetFloat("UserOriginX", userOriginX);
    profile->GetFloat("UserOriginY", userOriginY);
    profile->GetBool("EnableUserFinish", enableUserFinish);
    profile->GetFloat("UserFinishX", userFinishX);
    profile->GetFloat("UserFinishY", userFinishY);
    if (UsesSValue())
        profile->GetFloat("S_Scale", sScale);

    // These reset when the key is missing or not of the exact type.
    skipWhite = ProfileBoolSetting("SkipWhiteFlag");
    const QJsonValue skipSpeed = profile->Settings.value(QStringLiteral("SkipWhiteSpeed"));
    skipWhiteSpeed = skipSpeed.isDouble() ? float(skipSpeed.toDouble()) : 0.0f;
    skipWhiteNoSpeed = skipWhite && skipWhiteSpeed == 0.0f;
    useG0ForOverscan = ProfileBoolSetting("UseG0ForOverscan");

    profile->GetBool("EnableGrblJCommand", enableGrblJCommand);
    profile->GetBool("SmoothieClustering", clustering);
    profile->GetBool("GCodeClustering", clustering);
    profile->GetBool("ForceSValueOutput", forceSValueOutput);
    optimizeZ = false;
    profile->GetBool("OptimizeZ", optimizeZ);

    homeOnConnect = profile->HomeOnStartup;

    const QJsonValue mode = profile->Settings.value(QStringLiteral("TransferMode"));
    const int modeNumber = mode.isDouble() ? int(mode.toDouble()) : 0;
    transferMode = modeNumber != 0 ? 1 : 0;
}

float Protocol_GCode_Base::ProfilePowerScale()
{
    if (profile != nullptr)
        profile->GetFloat("S_Scale", sScale);
    return sScale;
}

void Protocol_GCode_Base::StoreProfilePowerScale(float sValueFor100Pct)
{
    sScale = sValueFor100Pct;
    if (profile != nullptr)
        profile->SetFloat("S_Scale", sValueFor100Pct);
}

bool Protocol_GCode_Base::StartStreaming(const std::function<Protocol_GCode_Thread *()> &create)
{
    LoadDeviceSettings();
    if (connection == nullptr)
        return false;
    if (streamThread == nullptr)
        streamThread = create();
    if (streamThread == nullptr)
        return false;
    if (!streamThread->isRunning())
        streamThread->start(QThread::HighPriority);
    return true;
}

void Protocol_GCode_Base::AttachTextTransport(Connection *newConnection, bool withDTR)
{
    connection = newConnection;
    if (connection == nullptr)
        return;
    if (profile != nullptr) {
        profile->GetInt("BaudRate", baudRate);
        if (withDTR)
            profile->GetBool("EnableDTR", enableDTR);
    }
    if (auto *serial = qobject_cast<Connection_Serial *>(connection)) {
        serial->BaudRate = baudRate;
        if (withDTR)
            serial->EnableDTR = enableDTR;
        serial->SetTextBased(true);
    }
    connection->OpenPort();
}

void Protocol_GCode_Base::OpenTransport(Connection *newConnection)
{
    connection = newConnection;
    if (connection != nullptr)
        connection->OpenPort();
}

int Protocol_GCode_Base::ProfileBaudRate()
{
    if (profile != nullptr)
        profile->GetInt("BaudRate", baudRate);
    return baudRate;
}

void Protocol_GCode_Base::StoreProfileBaudRate(int baud)
{
    baudRate = baud;
    if (profile != nullptr)
        profile->SetInt("BaudRate", baud);
}

namespace {

// The whole-number ratio of two segment lengths that agree in both axes, or 0.
float segmentRatio(const float num[2], const float den[2])
{
    constexpr float tol = 0.002f;
    float g = 0.0f;
    if (std::fabs(den[0]) > 1e-9f)
        g = num[0] / den[0];
    else if (std::fabs(den[1]) > 1e-9f)
        g = num[1] / den[1];
    else
        return 0.0f;
    if (std::fabs(den[0] * g - num[0]) > tol || std::fabs(den[1] * g - num[1]) > tol)
        return 0.0f;
    return g;
}

int wholeRatio(float g)
{
    for (int k = 1; k <= 4; ++k) {
        if (std::fabs(g - float(k)) < 0.002f)
            return k;
    }
    return 0;
}

} // namespace

bool Protocol_GCode_Base::AddToCluster(int &count, float values[], float step[2],
                                       const float target[2], const float last[2],
                                       float power) const
{
    const float d[2] = {target[0] - last[0], target[1] - last[1]};
    if (d[0] * d[0] + d[1] * d[1] < 1e-7f)
        return true;
    if (count == 0) {
        values[0] = power;
        count = 1;
        step[0] = d[0];
        step[1] = d[1];
        return true;
    }
    const int size = qBound(1, outputClusterSize, 16);
    if (count >= size)
        return false;
    if (std::fabs(step[0]) > std::fabs(d[0]) + 0.002f || std::fabs(step[1]) > std::fabs(d[1]) + 0.002f) {
        // The new segment is a fraction of the step: refine the cluster.
        const int k = wholeRatio(segmentRatio(step, d));
        if (k == 0)
            return false;
        if (k == 1) {
            values[count++] = power;
            return true;
        }
        if (count * k > size - 1)
            return false;
        for (int i = count - 1; i >= 0; --i) {
            for (int j = 0; j < k; ++j)
                values[i * k + j] = values[i];
        }
        count *= k;
        values[count++] = power;
        step[0] = d[0];
        step[1] = d[1];
        return true;
    }
    const int k = wholeRatio(segmentRatio(d, step));
    if (k == 0 || count + k > size)
        return false;
    for (int j = 0; j < k; ++j)
        values[count++] = power;
    return true;
}

void Protocol_GCode_Base::WriteCluster(int kind, const float end[2], int count,
                                       const float values[], QByteArray &out, bool rapidForBlank)
{
    const double dx = double(end[0] - originX) - currentX;
    const double dy = double(end[1] - originY) - currentY;
    constexpr double tol = 0.0025;
    if (count <= 0 || (std::fabs(dx) < tol && std::fabs(dy) < tol))
        return;
    if (powerMode == 1)
        WriteMotionWord(kind == 1 || !rapidForBlank ? 1 : 0, out);
    const float ds = DistanceScale;
    if (std::fabs(dx) >= tol) {
        out += xLetter;
        const float written = FormatNumber(float(dx) * ds * signFactor, coordinateDecimals, out);
        currentX += double(written / (ds * signFactor));
    }
    if (std::fabs(dy) >= tol) {
        const char letter = rotaryLetter == 'Y' ? yLetter : rotaryLetter;
        out += letter;
        if (letter == 'A') {
            const float written = FormatNumber(float(dy) * rotaryScale, 3, out);
            currentY += double(written / rotaryScale);
        } else {
            const float written =
                FormatNumber(float(dy) * rotaryScale * ds * signFactor, coordinateDecimals, out);
            currentY += double(written / (ds * signFactor) / rotaryScale);
        }
    }
    if (motionState == 1) {
        if (std::fabs(currentSpeed - lastFeed) >= 0.0025f) {
            out += 'F';
            FormatNumber(currentSpeed * 60.0f * ds, coordinateDecimals - 1, out);
            lastFeed = currentSpeed;
        }
        if (kind == 1) {
            out += 'S';
            for (int i = 0; i < count; ++i) {
                if (i > 0)
                    out += ':';
                FormatNumber(SWordValue(values[i]), powerDecimals, out);
            }
            lastPower = values[0];
        }
    }
    out += '\n';
}

void Protocol_GCode_Base::WriteMotionWord(int motion, QByteArray &out, bool compact)
{
    if (!modalMotion || motionState != motion) {
        out += motion == 1 ? "G1" : "G0";
        if (!compact)
            out += ' ';
    }
    motionState = motion;
}

bool Protocol_GCode_Base::ProfileBoolSetting(const char *key) const
{
    if (profile == nullptr)
        return false;
    const QJsonValue v = profile->Settings.value(QLatin1String(key));
    return v.isBool() && v.toBool();
}

QByteArray Protocol_GCode_Base::Number(float value, int decimals) const
{
    QByteArray text;
    FormatNumber(value, decimals, text);
    return text;
}

void Protocol_GCode_Base::SetPendingData(const QByteArray &data)
{
    QMutexLocker locker(&pendingMutex);
    pendingData = data;
}

QByteArray Protocol_GCode_Base::PendingData() const
{
    QMutexLocker locker(&pendingMutex);
    return pendingData;
}
