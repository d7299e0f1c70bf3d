#include "Protocol_MvkFiber.h"

#include "CutBuilder.h"
#include "CutSetting.h"
#include "DebugLog.h"
#include "DeviceProfile.h"
#include "JobParameters.h"
#include "PathShape.h"
#include "PathWalker.h"
#include "ProgressReporter.h"
#include "Protocol_MvkFiber_Thread.h"
#include "ProtocolMsgCallback.h"
#include "Rect2.h"
#include "SubLayer.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace {

using uchar8 = unsigned char;

constexpr int kAlreadyInitialised = 0x240000;
// execute_list's answer while the board is not ready.
constexpr int kBoardNotReady = 0x220007;

// A list time in microseconds from milliseconds, never negative.
int delayUs(float ms)
{
    return int(std::max(0.0f, ms) * 1000.0f);
}

// The clock of the board's pulse period and width fields.
constexpr double BoardClockHz = 48.0e6;

// A pulse time in whole nanoseconds, nearest first, held to what the library's int takes.
unsigned nanoseconds(double ns)
{
    if (!(ns > 0.0))
        return 0;
    return unsigned(std::min(std::round(ns), double(std::numeric_limits<int>::max())));
}

// A dot's laser-on time: the field is milliseconds, the list word microseconds; never shorter
// than one.
int dotDwellUs(float ms)
{
    const double us = std::round(double(ms) * 1000.0);
    if (!(us > 1.0))
        return 1;
    return int(std::min(us, double(std::numeric_limits<int>::max())));
}

} // namespace

Protocol_MvkFiber::Protocol_MvkFiber() = default;

Protocol_MvkFiber::~Protocol_MvkFiber()
{
    {
        // A stop still queued runs: the board would trace on after the program.
        std::lock_guard<std::mutex> lock(lightMutex);
        lightQuit = true;
    }
    lightWake.notify_all();
    if (lightThread.joinable())
        lightThread.join();
    if (thread) {
        // Joined, never terminated: a killed thread could die holding the library lock.
        thread->stopRequest = true;
        thread->wait();
        thread.reset();
    }
    if (cardAcquired) {
        sdk(&QrxApi::release_card, 0);
        cardAcquired = false;
    }
    if (sdkInitialised) {
        sdk(&QrxApi::free_dll);
        sdkInitialised = false;
    }
    if (libraryLoaded) {
        unloadQrxLibrary();
        libraryLoaded = false;
    }
}

QString Protocol_MvkFiber::DeviceTypeName()
{
    return QStringLiteral("MvkFiber");
}

bool Protocol_MvkFiber::isCardLost(int result)
{
    switch (result) {
    case 1:
    case 0x200001:
    case 0x220003:
    case 0x220004:
    case 0x220008:
    case 0x230004: return true;
    default: return false;
    }
}

QString Protocol_MvkFiber::jobCompletedText(qint64 elapsedMs)
{
    const qint64 s = qint64(std::lround(double(elapsedMs) / 1000.0));
    const qint64 h = s / 3600;
    const qint64 m = s / 60 - 60 * h;
    const qint64 sec = s % 60;
    if (h > 0)
        return QCoreApplication::translate("jcz_thread", "Job completed in %1:%2:%3")
            .arg(h)
            .arg(m, 2, 10, QLatin1Char('0'))
            .arg(sec, 2, 10, QLatin1Char('0'));
    return QCoreApplication::translate("jcz_thread", "Job completed in %1:%2")
        .arg(m)
        .arg(sec, 2, 10, QLatin1Char('0'));
}

QString Protocol_MvkFiber::jobFailedText()
{
    return QCoreApplication::translate("jcz_thread", "Job stopped: the laser board did not take the job's commands "
                                                     "(its memory stayed full or it stopped answering). The job "
                                                     "was not marked to its end.");
}

void Protocol_MvkFiber::LoadDeviceSettings()
{
    if (profile == nullptr)
        return;
    DeviceProfile &p = *profile;
    p.GetFloat("FrameSpeed", FrameSpeed);
    p.GetFloat("MaxSpeed", MaxSpeed);
    p.GetInt("Default_LaserOn_TC", Default_LaserOn_TC);
    p.GetInt("Default_LaserOff_TC", Default_LaserOff_TC);
    p.GetInt("Default_End_TC", Default_End_TC);
    p.GetInt("Default_Polygon_TC", Default_Polygon_TC);
    p.GetFloat("Default_JumpSpeed", Default_JumpSpeed);
    p.GetInt("Default_MinJumpDelay", Default_MinJumpDelay);
    p.GetInt("Default_MaxJumpDelay", Default_MaxJumpDelay);
    p.GetFloat("Default_MaxJumpDistance", Default_MaxJumpDistance);
    p.GetInt("Laser_Type", Laser_Type);
    p.GetInt("Laser_FiberType", Laser_FiberType);
    p.GetFloat("Laser_OpenMODelay", Laser_OpenMODelay);
    p.GetBool("Laser_QPulseWidthEnabled", Laser_QPulseWidthEnabled);
    p.GetInt("ReadyPortBit", ReadyPortBit);
    p.GetBool("ReadyBitHigh", ReadyBitHigh);
    p.GetInt("BusyPortBit", BusyPortBit);
    p.GetBool("BusyBitHigh", BusyBitHigh);
    p.GetInt("RedLightPortBit", RedLightPortBit);
    p.GetBool("RedLightBitHigh", RedLightBitHigh);
    p.GetInt("StartFramePortBit", StartFramePortBit);
    p.GetBool("StartFrameBitHigh", StartFrameBitHigh);
    p.GetInt("StartMarkPortBit", StartMarkPortBit);
    p.GetBool("StartMarkBitHigh", StartMarkBitHigh);
    p.GetInt("StopMarkPortBit", StopMarkPortBit);
    p.GetBool("StopMarkBitHigh", StopMarkBitHigh);
    p.GetInt("DoorProtectPortBit", DoorProtectPortBit);
    p.GetBool("DoorProtectBitHigh", DoorProtectBitHigh);
    p.GetBool("RedLightAlways", RedLightAlways);
    p.GetBool("RedLightBlanking", RedLightBlanking);
    p.GetInt("RedLightJumpDelay", RedLightJumpDelay);
    p.GetFloat("RedDotOffsetX", RedDotOffsetX);
    p.GetFloat("RedDotOffsetY", RedDotOffsetY);
    p.GetFloat("RedDotScaleX", RedDotScaleX);
    p.GetFloat("RedDotScaleY", RedDotScaleY);
    p.GetFloat("RedDotRestX", RedDotRestX);
    p.GetFloat("RedDotRestY", RedDotRestY);
    p.GetInt("ChooseLaser2PortBit", ChooseLaser2PortBit);
    p.GetBool("ChooseLaser2BitHigh", ChooseLaser2BitHigh);
    loadFieldSettings();
    resetLensMm = 0.0f;
}

bool Protocol_MvkFiber::Start()
{
    if (DebugLogging())
        qDebug() << "Mvk Fiber Init";
    // The first job after start-up must see the profile's field and timings, as every later one.
    LoadDeviceSettings();
    if (loadQrxLibrary() != 0)
        return false;
    libraryLoaded = true;
    if (DebugLogging())
        qDebug() << "Mvk Fiber library loaded!";
    thread = std::make_unique<Protocol_MvkFiber_Thread>(this);
    thread->sequenceActive = [] { return JobSequenceActive.load(); };
    thread->start(QThread::InheritPriority);
    return ensureConnected();
}

bool Protocol_MvkFiber::IsConnected()
{
    // While the red light runs or its thread works the board, the window does not read the board:
    // the library holds each read for up to a tenth of a second while its worker has the board.
    if ((previewRunning || redLightWorkPending()) && sdkInitialised && cardAcquired)
        return true;
    return ensureConnected();
}

int Protocol_MvkFiber::SendJob(const QByteArray &, int, bool)
{
    return thread ? TransferDone : TransferFailed;
}

bool Protocol_MvkFiber::GetUSBIds(QVector<int> &)
{
    return false;
}

bool Protocol_MvkFiber::GetPosition(float &, float &, float &, float &)
{
    return false;
}

bool Protocol_MvkFiber::MoveX(float, float, float, bool)
{
    return false;
}

bool Protocol_MvkFiber::MoveY(float, float, float, bool)
{
    return false;
}

bool Protocol_MvkFiber::MoveZ(float, float, float, bool)
{
    return false;
}

bool Protocol_MvkFiber::MoveTo(float, float, float, float, bool)
{
    return false;
}

bool Protocol_MvkFiber::SupportsPulseWidth()
{
    if (Laser_Type == 2)
        return true;
    return Laser_Type == 1 && (Laser_FiberType == 1 || Laser_FiberType == 3) && Laser_QPulseWidthEnabled;
}

bool Protocol_MvkFiber::SupportsSecondLaserOption()
{
    return true;
}

bool Protocol_MvkFiber::HasSecondLaser()
{
    return ChooseLaser2PortBit != -1;
}

// Connection.

bool Protocol_MvkFiber::connectCard()
{
    if (!libraryLoaded)
        return false;
    if (!sdkInitialised) {
        const int r = sdk(&QrxApi::init_dll);
        if (DebugLogging())
            qDebug() << "qrx_init_dll: " << r;
        if (r != 0 && r != kAlreadyInitialised)
            return false;
        sdkInitialised = true;
        cardAcquired = false;
    }
    if (!cardAcquired) {
        if (sdk(&QrxApi::count_cards) == 0) {
            const int n = sdk(&QrxApi::search_cards);
            for (int i = 0; i < n; ++i)
                sdk(&QrxApi::assign_card, i, i);
        }
        if (sdk(&QrxApi::count_cards) <= 0)
            return false;
        if (sdk(&QrxApi::acquire_card, 0) != 0)
            return false;
        sdk(&QrxApi::select_card, 0);
        cardAcquired = true;
        sdk(&QrxApi::goto_xy, RedDotRestX * fieldPerLensMm(), RedDotRestY * fieldPerLensMm());
    }
    return sdkInitialised && cardAcquired;
}

bool Protocol_MvkFiber::ensureConnected()
{
    if (!connectCard())
        return false;
    int state = 0, executed = 0;
    const int r = sdk(&QrxApi::get_status, &state, &executed);
    if (r == 0) {
        if (cacheBaseline == 0)
            cacheBaseline = int((unsigned(state) >> 24) & 0xFF) * 4096;
        return sdkInitialised && cardAcquired;
    }
    if (isCardLost(r))
        disconnectCards();
    return false;
}

void Protocol_MvkFiber::disconnectCards()
{
    sdk(&QrxApi::release_card, 0);
    const int n = sdk(&QrxApi::count_cards);
    for (int i = 0; i < n; ++i)
        sdk(&QrxApi::remove_card, i);
    cardAcquired = false;
}

bool Protocol_MvkFiber::readListStatus(int &list)
{
    const int r = sdk(&QrxApi::read_status, &list);
    if (r == 0)
        return true;
    if (isCardLost(r))
        disconnectCards();
    return false;
}

bool Protocol_MvkFiber::readCardState(bool &idle, bool &paused)
{
    if (!ensureConnected()) {
        idle = false;
        paused = false;
        return false;
    }
    int list = 0;
    if (!readListStatus(list))
        return false;
    paused = (list & 0x10) != 0;
    int state = 0, executed = 0;
    const int r = sdk(&QrxApi::get_status, &state, &executed);
    if (r != 0) {
        if (isCardLost(r)) {
            sdkInitialised = false;
            cardAcquired = false;
        }
        return false;
    }
    if ((state & 0x2) == 0) {
        disconnectCards();
        return false;
    }
    idle = (list & 0x1) == 0 && (state & 0x1) != 0 && !jobActive();
    return true;
}

bool Protocol_MvkFiber::jobActive() const
{
    return thread && thread->jobActive();
}

void Protocol_MvkFiber::applyDeviceSettings(bool laserOn, bool redLight)
{
    if (jobActive() || !ensureConnected())
        return;
    sendBoardSetup(boardSetup(laserOn, redLight));
}

Protocol_MvkFiber::BoardSetup Protocol_MvkFiber::boardSetup(bool laserOn, bool redLight)
{
    BoardSetup s;
    // The field the jobs are centred in: the profile's Width once loaded, 100 while the lens
    // correction is reset, so a pattern drawn in the reset field spans the same lens range.
    s.width = double(fieldSize);
    s.xyFlip = uchar8(!Galvo_1_is_X);
    s.xInvert = uchar8(Galvo_1_Sign == -1.0f);
    s.yInvert = uchar8(Galvo_2_Sign == -1.0f);
    s.angle = double(FieldAngle);
    s.offsetX = double(FieldOffsetX);
    s.offsetY = double(FieldOffsetY);
    const bool xIs1 = Galvo_1_is_X;
    const double c[8] = {double(xIs1 ? Galvo_1_Scale : Galvo_2_Scale) * 100.0,
                         double(xIs1 ? Galvo_2_Scale : Galvo_1_Scale) * 100.0,
                         double(xIs1 ? Galvo_1_Bulge : Galvo_2_Bulge),
                         double(xIs1 ? Galvo_2_Bulge : Galvo_1_Bulge),
                         double(xIs1 ? Galvo_1_Skew : Galvo_2_Skew),
                         double(xIs1 ? Galvo_2_Skew : Galvo_1_Skew),
                         double(xIs1 ? Galvo_1_Trapezoid : Galvo_2_Trapezoid),
                         double(xIs1 ? Galvo_2_Trapezoid : Galvo_1_Trapezoid)};
    std::copy(std::begin(c), std::end(c), std::begin(s.correction));
    s.laserOn = laserOn;
    s.redLight = redLight;
    int type = 1;
    if (profile) {
        profile->GetInt("Laser_Type", type);
        profile->GetInt("Laser_FiberType", Laser_FiberType);
    }
    Laser_Type = type;
    switch (Laser_Type) {
    case 0: s.laserMode = 0; break;
    case 1:
        if (Laser_FiberType == 1 || Laser_FiberType == 3) {
            s.laserMode = 3;
            s.qswitchDelay = int(std::lround(Laser_OpenMODelay));
        } else {
            s.laserMode = 2;
        }
        break;
    case 2: s.laserMode = 4; break;
    default: s.laserMode = 2; break;
    }
    s.speed = Default_JumpSpeed * fieldPerLensMm();
    return s;
}

void Protocol_MvkFiber::sendFieldGeometry(const BoardSetup &s)
{
    sdk(&QrxApi::set_scanahead_params, s.width, s.xyFlip, s.xInvert, s.yInvert, s.angle, s.offsetX, s.offsetY);
    const double *c = s.correction;
    sdk(&QrxApi::set_manual_correction_params, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
}

void Protocol_MvkFiber::sendBoardSetup(const BoardSetup &s)
{
    sendFieldGeometry(s);
    sdk(&QrxApi::set_laser_control, uchar8(s.laserOn));
    sdk(&QrxApi::set_laser_mode, s.laserMode, uchar8(s.redLight));
    if (s.qswitchDelay >= 0)
        sdk(&QrxApi::set_qswitch_delay, s.qswitchDelay);
    sdk(&QrxApi::set_jump_speed, s.speed);
    sdk(&QrxApi::set_mark_speed, s.speed);
    sdk(&QrxApi::home_position, 0.0, 0.0);
}

void Protocol_MvkFiber::sendJobSetup(const BoardSetup &s)
{
    writeOutputs(true, BusyPortBit, BusyBitHigh);
    writeOutputs(false, ReadyPortBit, ReadyBitHigh);
    sendBoardSetup(s);
}

void Protocol_MvkFiber::sendDeferredJobSetup()
{
    std::unique_ptr<BoardSetup> s;
    {
        std::lock_guard<std::mutex> lock(setupMutex);
        s = std::move(deferredSetup);
    }
    if (s)
        sendJobSetup(*s);
}

Protocol_MvkFiber::Room Protocol_MvkFiber::boardRoom(int bytes)
{
    int state = 0, executed = 0;
    const int r = sdk(&QrxApi::get_status, &state, &executed);
    if (r != 0)
        return isCardLost(r) ? Room::CardLost : Room::No;
    const bool ready = (state & 0x3) == 0x3;
    const int free = int((unsigned(state) >> 24) & 0xFF) * 4096;
    return ready && free >= std::max(bytes, 1) ? Room::Yes : Room::No;
}

void Protocol_MvkFiber::writeOutputs(bool on, int bit, bool activeHigh)
{
    if (bit < 0 || bit > 15)
        return;
    const int mask = 1 << bit;
    const int value = int(activeHigh ? on : !on) << bit;
    sdk(&QrxApi::write_io_port_mask, value, mask);
}

void Protocol_MvkFiber::writeOutputsList(bool on, int bit, bool activeHigh)
{
    if (bit < 0 || bit > 15)
        return;
    const int mask = 1 << bit;
    const int value = int(activeHigh ? on : !on) << bit;
    sdk(&QrxApi::write_io_port_mask_list, value, mask);
}

bool Protocol_MvkFiber::readInputBit(int bit, bool activeHigh)
{
    if (!sdkInitialised || !cardAcquired || bit < 0 || bit > 15)
        return false;
    const bool v = ((sdk(&QrxApi::read_io_port) >> bit) & 1) != 0;
    return activeHigh ? v : !v;
}

// Jobs.

namespace {

// A value held to its field; not a number is the field's low end (a clamp lets it through).
double heldValue(double value, double low, double high)
{
    return std::isnan(value) ? low : std::clamp(value, low, high);
}

} // namespace

void Protocol_MvkFiber::sendLayerSettings(const SubLayer &l)
{
    // The layer's values are in the job's field, as its mark speed is; the device's are mm on the
    // lens and go out in the field of the moment.
    const bool own = l.OverrideGalvoTimings;
    const double k = fieldPerLensMm();
    sdk(&QrxApi::set_jump_speed, heldValue(own ? double(l.JumpSpeed) : Default_JumpSpeed * k, double(0.02f), 1.0e6));
    // In the list, so each layer's jumps wait its own delays; the immediate form would give every
    // jump of the job the last layer's.
    sdk(&QrxApi::set_delay_mode_list, uchar8(1), own ? l.MinJumpDelay : Default_MinJumpDelay,
        own ? l.MaxJumpDelay : Default_MaxJumpDelay, own ? double(l.JumpDistLimit) : Default_MaxJumpDistance * k);
    sdk(&QrxApi::set_scanner_delays, own ? l.End_TC : Default_End_TC, own ? l.Polygon_TC : Default_Polygon_TC);
    sdk(&QrxApi::set_laser_delays, own ? l.LaserOn_TC : Default_LaserOn_TC, own ? l.LaserOff_TC : Default_LaserOff_TC);
    sdk(&QrxApi::set_mark_speed, heldValue(double(l.speed), double(0.02f), std::max(double(0.02f), MaxSpeed * k)));
    sendPower(l, float(heldValue(double(l.maxPower), 0.0, 100.0)));
    if (ChooseLaser2PortBit != -1)
        writeOutputsList(l.useAltSource, ChooseLaser2PortBit, ChooseLaser2BitHigh);
}

void Protocol_MvkFiber::sendPower(const SubLayer &l, float power)
{
    // Power is a percentage on the wire; the pulse period needs a frequency above 0.
    power = float(heldValue(double(power), 0.0, 100.0));
    const int powerRounded = int(std::lround(power));
    if (l.frequency > 0) {
        // The board counts the period in ticks of its 48 MHz clock: the nearest tick count goes to
        // the library in nanoseconds, which it rounds back to the same ticks. Whole microseconds
        // put 60 kHz at 62.5 and 400 kHz at 500.
        const double ticks = std::max(1.0, std::round(BoardClockHz / double(l.frequency)));
        const double periodNs = ticks * 1.0e9 / BoardClockHz;
        const unsigned period = std::max(1u, nanoseconds(periodNs));
        const unsigned on = nanoseconds(double(power) * periodNs / 100.0);
        const auto qpw = static_cast<unsigned short>(heldValue(double(l.QPulseWidth), 0.0, 65535.0));
        switch (Laser_Type) {
        case 1:
            sdk(&QrxApi::set_laser_power, uchar8(int(power)));
            sdk(&QrxApi::set_laser_pulses, period, int(on), qpw);
            break;
        case 0:
            sdk(&QrxApi::write_da_x_list, 1, powerRounded);
            sdk(&QrxApi::set_laser_pulses, period, int(on), static_cast<unsigned short>(0));
            break;
        case 2:
            // The UV pulse length has always gone out as microseconds; now its decimals too.
            sdk(&QrxApi::set_laser_pulses, period, int(nanoseconds(heldValue(double(l.QPulseWidth), 0.0, 1.0e6) * 1000.0)),
                static_cast<unsigned short>(0));
            break;
        default: break;
        }
    } else if (DebugLogging()) {
        qDebug() << "Mvk layer without a pulse frequency: pulses unchanged";
    }
    if (ChooseLaser2PortBit != -1 && Laser_Type != 0)
        sdk(&QrxApi::write_da_x_list, 1, l.useAltSource ? powerRounded : 0);
}

namespace {

// The progress dialog of one build: refreshed at most every 500 ms.
class BuildProgress
{
public:
    explicit BuildProgress(qint64 total) : total(total)
    {
        ProgressReporter::Options o;
        o.label = QCoreApplication::translate("RuidaProtocol", "Building job...");
        o.minimum = 0;
        o.maximum = kMaximum;
        o.minimumDurationMs = 100;
        o.minimumWidth = 300;
        o.cancellable = false;
        reporter = ProgressReporter::create(o);
        if (reporter)
            reporter->setValue(0);
        timer.start();
    }
    void step()
    {
        ++emitted;
        if (!reporter || timer.elapsed() <= 500)
            return;
        if (total > 0) {
            const qint64 v = emitted * kMaximum / total;
            if (v <= kMaximum)
                reporter->setValue(int(v));
        }
        timer.restart();
    }
    void finish()
    {
        if (reporter)
            reporter->setValue(kMaximum);
        reporter.reset();
    }

private:
    static constexpr int kMaximum = 10000;
    std::unique_ptr<ProgressReporter> reporter;
    QElapsedTimer timer;
    qint64 total;
    qint64 emitted = 0;
};

} // namespace

bool Protocol_MvkFiber::BuildJob(CutBuilder *plan, const JobParameters &params, QByteArray &, bool,
                                 const Point2 &c)
{
    if (!ensureConnected())
        return false;
    const QVector<Shape *> shapes = plan ? plan->output : QVector<Shape *>();
    const bool from = params.resume;
    auto startPrim = [&](int i, int pass) { return from && i == params.resumeShape && pass == params.resumePass ? params.resumePrim : 0; };

    qint64 total = 0;
    for (int i = from ? params.resumeShape : 0; i < shapes.size(); ++i) {
        Shape *s = shapes.at(i);
        if (!s || s->type() != Shape::Kind_Path || !s->cutSetting)
            continue;
        const int passes = s->cutSetting->mainSubLayer().numPasses;
        for (int j = 0; j < passes; ++j)
            total += s->toPath()->prims.size() - 1 - startPrim(i, j);
    }
    BuildProgress progress(total);

    // On a board without room the settings would wait in the library (for minutes) on this, the
    // window's, thread: they go with the start instead, once the board has room. The board takes
    // nothing while the list loads, so either way it sees them in the same order.
    const BoardSetup setup = boardSetup(true, false);
    bool deferred = false;
    if (jobActive()) {
        // No settings while a job is pending or running.
        writeOutputs(true, BusyPortBit, BusyBitHigh);
        writeOutputs(false, ReadyPortBit, ReadyBitHigh);
    } else if (!redLightWorkPending() && boardRoom(kSendRoomBytes) == Room::Yes) {
        // A red-light stop still under way ends with the laser control off: then the job's
        // thread sends the settings, after it.
        sendJobSetup(setup);
    } else {
        deferred = true;
    }
    {
        std::lock_guard<std::mutex> lock(setupMutex);
        deferredSetup = deferred ? std::make_unique<BoardSetup>(setup) : nullptr;
    }
    sdk(&QrxApi::set_start_list, 1);
    sdk(&QrxApi::jump_abs, 0.0, 0.0);
    sdk(&QrxApi::enable_laser);

    // Where the beam stands, from the field centre: a mark that ends there would burn a spot for
    // its delays, and goes nowhere.
    double beamX = 0.0, beamY = 0.0;
    auto jumpTo = [&](double x, double y) {
        sdk(&QrxApi::jump_abs, x, y);
        beamX = x;
        beamY = y;
    };
    auto markTo = [&](double x, double y) {
        if (x == beamX && y == beamY)
            return;
        sdk(&QrxApi::mark_abs, x, y);
        beamX = x;
        beamY = y;
    };
    auto jump = [&](Point2 p) { jumpTo(double(p.x - c.x), double(p.y - c.y)); };
    auto mark = [&](Point2 p) { markTo(double(p.x - c.x), double(p.y - c.y)); };

    const CutSetting *previous = nullptr;
    float powerSent = 0.0f; // the power of the board's pen
    for (int i = from ? params.resumeShape : 0; i < shapes.size(); ++i) {
        Shape *shape = shapes.at(i);
        if (!shape)
            continue;
        if (shape->type() != Shape::Kind_Path) {
            if (DebugLogging())
                qDebug() << "hit a non-path shape during output";
            continue;
        }
        PathShape *path = shape->toPath();
        if (path->prims.size() == 0 || path->verts.size() == 0 || !shape->cutSetting)
            continue;
        const SubLayer layer = shape->cutSetting->mainSubLayer();
        if (shape->cutSetting != previous) {
            sendLayerSettings(layer);
            previous = shape->cutSetting;
            powerSent = float(heldValue(double(layer.maxPower), 0.0, 100.0));
        }
        // An image in Dot Mode, which the image dialog offers on galvo devices, fires one dot a
        // pixel as on JCZ boards: its dwell runs from the start to the end delay and its power
        // from the Min to the Max Power by the pixel's shade. As lines its dots are marks of no
        // length, which burn nothing.
        const bool imageDots = layer.type == 4 && shape->cutSetting->ditherMode == 11;
        const bool dots = (layer.dotMode && shape->cutSetting->hasLine()) || imageDots;
        const int dotUs = dotDwellUs(layer.dotTime);
        const double shortestUs = double(layer.startDelay) * 1000.0;
        const double longestUs = double(layer.endDelay) * 1000.0;
        const int count = path->prims.size();
        const int nVerts = path->verts.size();
        auto vertex = [&](int index) { return path->verts.at(std::clamp(index, 0, nVerts - 1)).pos; };
        int last = -1;
        for (int pass = 0; pass < layer.numPasses; ++pass) {
            if (from && i == params.resumeShape && pass < params.resumePass)
                continue;
            const int s = std::max(0, startPrim(i, pass));
            if (layer.startDelay > 0.0f)
                sdk(&QrxApi::long_delay, delayUs(layer.startDelay));
            if (dots) {
                for (int k = s; k < count; ++k) {
                    const PathPrim &prim = path->prims.at(k);
                    if (prim.start != last)
                        jump(vertex(prim.start));
                    if (imageDots) {
                        const float f = path->verts.at(std::clamp(prim.start, 0, nVerts - 1)).cp1.x;
                        const double shade = std::isfinite(f) ? std::clamp(double(f), 0.0, 1.0) : 0.0;
                        const double us = std::trunc(shortestUs + (longestUs - shortestUs) * shade);
                        const float power = float(heldValue(
                            double(layer.minPower) + (double(layer.maxPower) - double(layer.minPower)) * shade, 0.0,
                            100.0));
                        // The UV source's pulses do not follow the power.
                        if (Laser_Type != 2 && power != powerSent) {
                            sendPower(layer, power);
                            powerSent = power;
                        }
                        if (us >= 1.0)
                            sdk(&QrxApi::laser_on_list, int(std::min(us, 1e9)));
                    } else {
                        sdk(&QrxApi::laser_on_list, dotUs);
                    }
                    last = prim.start;
                    progress.step();
                }
            } else if (layer.wobbleEnable && layer.wobbleStep > 0.0f) {
                const double r = double(layer.wobbleSize) / 2.0;
                int m = 4;
                if (r > 0.025) {
                    const double a = std::acos((r - 0.025) / r);
                    m = std::max(4, int(std::ceil(2.0 * M_PI / (2.0 * a))));
                }
                const int n = 4 * (m / 4) + 4;
                PathWalker walker;
                walker.start(shape);
                do {
                    const Point2 p = walker.point();
                    for (int j = 0; j <= n; ++j) {
                        const double t = j * 2.0 * M_PI / n;
                        const double qx = p.x + r * std::sin(t) - c.x;
                        const double qy = p.y + r * std::cos(t) - c.y;
                        if (j == 0 && walker.newSubpath)
                            jumpTo(qx, qy);
                        else
                            markTo(qx, qy);
                    }
                } while (walker.advanceBy(layer.wobbleStep));
            } else {
                for (int k = s; k < count; ++k) {
                    const PathPrim &prim = path->prims.at(k);
                    if (prim.start != last)
                        jump(vertex(prim.start));
                    mark(vertex(prim.end));
                    last = prim.end;
                    progress.step();
                }
            }
            if (layer.endDelay > 0.0f)
                sdk(&QrxApi::long_delay, delayUs(layer.endDelay));
        }
    }
    if (ChooseLaser2PortBit != -1 || Laser_Type == 0) {
        sdk(&QrxApi::write_da_x_list, 1, 0);
        writeOutputsList(false, ChooseLaser2PortBit, ChooseLaser2BitHigh);
    }
    progress.finish();
    sdk(&QrxApi::disable_laser);
    sdk(&QrxApi::jump_abs, RedDotRestX * fieldPerLensMm(), RedDotRestY * fieldPerLensMm());
    const int length = sdk(&QrxApi::get_input_pointer);
    sdk(&QrxApi::set_end_of_list);
    if (thread)
        thread->requestStart(length);
    return true;
}

// Job state and control.

bool Protocol_MvkFiber::IsBusy()
{
    return redLightWorkPending() || busyNow();
}

bool Protocol_MvkFiber::BusyWithAJob()
{
    // A board busy with nothing of ours (the light's loop or its refused start, or on its own)
    // runs no job.
    return jobActive();
}

bool Protocol_MvkFiber::TracingAFrame()
{
    return previewRunning && loopOnBoard;
}

bool Protocol_MvkFiber::busyNow()
{
    if (jobActive())
        return true;
    if (!connectCard())
        return false;
    int list = 0;
    if (!readListStatus(list))
        return false;
    // A list of no job runs (a frame, the red light): the board is no longer held by a job that
    // failed, so the window does not take its busy board for that.
    if ((list & (0x100 | 0x200)) != 0 && thread)
        thread->jobFailed = false;
    if ((list & (0x1 | 0x100 | 0x200)) != 0)
        return true;
    int state = 0, executed = 0;
    const int r = sdk(&QrxApi::get_status, &state, &executed);
    if (r != 0) {
        if (isCardLost(r))
            disconnectCards();
        return false;
    }
    if ((state & 0x2) == 0) {
        disconnectCards();
        return false;
    }
    return (state & 0x1) == 0;
}

bool Protocol_MvkFiber::CanSend()
{
    if (DebugLogging())
        qDebug() << "canSend check";
    bool idle = false, paused = false;
    return readCardState(idle, paused) && !idle && jobActive();
}

float Protocol_MvkFiber::JobProgress()
{
    if (!jobActive() || thread->state != Protocol_MvkFiber_Thread::Running)
        return -1.0f;
    return thread->progress;
}

float Protocol_MvkFiber::JobElapsedTime()
{
    if (!jobActive())
        return -1.0f;
    // Between the start request and the list start no timer runs for this job yet.
    if (thread->state != Protocol_MvkFiber_Thread::Running)
        return 0.0f;
    return float(thread->elapsedMs()) / 1000.0f;
}

bool Protocol_MvkFiber::MachineState()
{
    // Nor for this: no job runs while the red light does, so nothing is paused.
    if ((previewRunning || redLightWorkPending()) && !jobActive())
        return false;
    bool idle = false, paused = false;
    return readCardState(idle, paused) && paused;
}

bool Protocol_MvkFiber::LastJobFailed() { return thread && thread->jobFailed; }

bool Protocol_MvkFiber::Pause()
{
    if (!jobActive())
        return false;
    bool idle = false, paused = false;
    if (!readCardState(idle, paused) || paused)
        return false;
    sdk(&QrxApi::pause_list);
    return true;
}

bool Protocol_MvkFiber::Resume()
{
    if (!ensureConnected() || !jobActive())
        return false;
    // The library sends the resumed run's next chunk once its host's next call has ended (the
    // stop of a paused run is the call right after its restart): this read is that call, held
    // with the restart so that no status read of the job thread comes between.
    std::lock_guard<std::recursive_mutex> lock(sdkMutex);
    sdk(&QrxApi::restart_list);
    int list = 0;
    readListStatus(list);
    return true;
}

bool Protocol_MvkFiber::Stop()
{
    if (!ensureConnected() || !jobActive())
        return false;
    thread->startWithdrawn = true;
    // A list not yet started is withdrawn: started after the stop, it would run unstopped.
    if (thread->cancelPending())
        return true;
    // Held through both: the job thread's status read, whose end lets the library send the
    // resumed run's next chunk, cannot come between the restart and the reset. A resumed board
    // marks until its reset.
    std::lock_guard<std::recursive_mutex> lock(sdkMutex);
    bool idle = false, paused = false;
    if (readCardState(idle, paused) && paused)
        sdk(&QrxApi::restart_list);
    sdk(&QrxApi::stop_execution);
    thread->noteStop();
    return true;
}

// Framing and the red light.

bool Protocol_MvkFiber::waitWhileBusy(int stepMs, const std::function<bool()> &giveUp)
{
    QElapsedTimer waited;
    waited.start();
    while (busyNow()) {
        if (giveUp && giveUp())
            return false;
        if (waited.elapsed() >= boardWaitMs) {
            sdk(&QrxApi::stop_execution);
            return false;
        }
        QThread::msleep(stepMs);
    }
    return true;
}

bool Protocol_MvkFiber::ShowFrame(const Rect2 &r, const JobParameters &params, float speed, float powerPct,
                                  bool keepLaserOn, bool wait)
{
    if (!ensureConnected() || jobActive() || redLightWorkPending())
        return false;
    const auto corners = r.corners();
    const QVector<Point2> outline = {corners[0], corners[1], corners[2], corners[3]};
    return ShowTightFrame(outline, params, speed, powerPct, keepLaserOn, wait);
}

bool Protocol_MvkFiber::ShowTightFrame(const QVector<Point2> &outline, const JobParameters &, float, float, bool,
                                       bool)
{
    if (!ensureConnected() || jobActive() || redLightWorkPending())
        return false;
    int r = sdk(&QrxApi::set_laser_control, uchar8(1));
    if (DebugLogging())
        qDebug() << "setlasercontrol::ret: " << r;
    r = sdk(&QrxApi::set_laser_mode, 2, uchar8(1));
    if (DebugLogging())
        qDebug() << "setlasermode::ret: " << r;
    // The board converts the outline with the field and correction of the moment, not with those
    // of the last job (or the library's own before the first).
    sendFieldGeometry(boardSetup(true, true));
    // Around the lens centre, as the jobs: the outline is traced where the design is marked.
    const Point2 h = fieldCentre();
    // The device's frame speed as set now; one that is no speed would crawl at the library's 0.1.
    float speed = FrameSpeed;
    if (profile)
        profile->GetFloat("FrameSpeed", speed);
    if (!(speed > 0.0f) || !std::isfinite(speed))
        speed = 4000.0f;
    const double fieldSpeed = speed * fieldPerLensMm();
    sdk(&QrxApi::set_start_list, 1);
    QElapsedTimer traced;
    traced.start();
    bool taken = false; // a busy board refuses a round
    do {
        // In every round: a round the board has not taken yet is cut by the next one's start, so
        // the first may never run, and with it the pointer would stay dark.
        writeOutputsList(true, RedLightPortBit, RedLightBitHigh);
        sdk(&QrxApi::set_delay_mode, uchar8(0), 0, 0, 10.0);
        sdk(&QrxApi::set_scanner_delays, 0, 0);
        sdk(&QrxApi::set_laser_delays, 0, 0);
        sdk(&QrxApi::set_jump_speed, fieldSpeed);
        sdk(&QrxApi::set_mark_speed, fieldSpeed);
        for (int i = 0; i < outline.size(); ++i) {
            const Point2 q = outline.at(i) - h;
            if (i == 0)
                sdk(&QrxApi::jump_abs, double(q.x), double(q.y));
            else
                sdk(&QrxApi::mark_abs, double(q.x), double(q.y));
        }
        sdk(&QrxApi::set_end_of_list);
        taken = sdk(&QrxApi::execute_list, 1) == 0 || taken;
        sdk(&QrxApi::set_start_list, 1);
    } while (traced.elapsed() < frameTraceMs);
    // Nothing traced, the pointer never went on: nothing to end. Once it did, the board must take
    // the end, or the pointer stays on.
    bool finished = false;
    if (taken) {
        writeOutputsList(false, RedLightPortBit, RedLightBitHigh);
        sdk(&QrxApi::set_end_of_list);
        finished = executeListWhenReady() == 0 && waitWhileBusy(20);
    }
    r = sdk(&QrxApi::set_laser_control, uchar8(0));
    if (DebugLogging())
        qDebug() << "setlasercontrol::ret: " << r;
    return finished;
}

int Protocol_MvkFiber::executeListWhenReady(const std::atomic<bool> *giveUp)
{
    return executeListWhenReady(giveUp ? std::function<bool()>([giveUp] { return bool(*giveUp); })
                                       : std::function<bool()>());
}

int Protocol_MvkFiber::executeListWhenReady(const std::function<bool()> &giveUp)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const int r = sdk(&QrxApi::execute_list, 1);
        if (r != kBoardNotReady || waited.elapsed() >= boardWaitMs || (giveUp && giveUp()))
            return r;
        QThread::msleep(1);
    }
}

QString Protocol_MvkFiber::redLightStopFailedText()
{
    return tr("The red light did not stop: the laser stayed busy.");
}

void Protocol_MvkFiber::BeginRedLightPreview()
{
    {
        std::lock_guard<std::mutex> lock(lightMutex);
        ++previewGeneration;
        previewRefused = false;
    }
    if (!ensureConnected() || jobActive())
        return;
    const Point2 c = fieldCentre();
    const float k = float(fieldPerLensMm());
    previewOffset = Point2(RedDotOffsetX * k - c.x, RedDotOffsetY * k - c.y);
    previewContours.clear();
    previewRunning = false;
}

float Protocol_MvkFiber::SetRedLightShapes(const QVector<QVector<Point2>> &outlines, float, float, bool)
{
    if (previewRunning)
        StopRedLightLoop();
    {
        std::lock_guard<std::mutex> lock(lightMutex);
        ++previewGeneration;
        previewRefused = false;
    }
    previewContours = outlines;
    const Point2 c = fieldCentre();
    const float k = float(fieldPerLensMm());
    previewOffset = Point2(RedDotOffsetX * k - c.x, RedDotOffsetY * k - c.y);
    return 0.0f;
}

void Protocol_MvkFiber::queueLight(std::function<void()> task)
{
    std::lock_guard<std::mutex> lock(lightMutex);
    ++lightPending;
    lightTasks.push_back(std::move(task));
    if (!lightThread.joinable())
        lightThread = std::thread([this] { lightLoop(); });
    lightWake.notify_one();
}

void Protocol_MvkFiber::lightLoop()
{
    std::unique_lock<std::mutex> lock(lightMutex);
    for (;;) {
        lightWake.wait(lock, [this] { return lightQuit || !lightTasks.empty(); });
        if (lightTasks.empty())
            return;
        const std::function<void()> task = std::move(lightTasks.front());
        lightTasks.pop_front();
        lock.unlock();
        task();
        lock.lock();
        --lightPending;
    }
}

void Protocol_MvkFiber::StartRedLightLoop()
{
    // The light's thread reads the board first.
    if (previewRunning || previewRefused || previewContours.isEmpty() || !sdkInitialised || !cardAcquired)
        return;
    previewRunning = true;
    // The settings are read here, where the profile lives; the board gets them on the light's thread.
    const BoardSetup setup = boardSetup(true, true);
    const QVector<QVector<Point2>> contours = previewContours;
    const Point2 offset = previewOffset;
    const quint64 generation = previewGeneration;
    queueLight([this, setup, contours, offset, generation] { startLoopNow(setup, contours, offset, generation); });
}

void Protocol_MvkFiber::startLoopNow(const BoardSetup &setup, const QVector<QVector<Point2>> &contours, Point2 offset,
                                     quint64 generation)
{
    loopOnBoard = false;
    const auto abandoned = [this, generation] { return lightAbandoned(generation); };
    const auto refuse = [this, generation] {
        std::lock_guard<std::mutex> lock(lightMutex);
        if (previewGeneration == generation)
            previewRefused = true;
    };
    if (abandoned())
        return;
    // The settings below would wait in the library for room on a full board, holding the lock
    // every call of the window takes: they go once the board is ready with room.
    QElapsedTimer waited;
    waited.start();
    Room room = boardRoom(1);
    while (room == Room::No && waited.elapsed() < boardWaitMs && !abandoned()) {
        QThread::msleep(5);
        room = boardRoom(1);
    }
    if (room == Room::CardLost || abandoned())
        return;
    if (room == Room::No) {
        refuse();
        return;
    }
    writeOutputs(true, BusyPortBit, BusyBitHigh);
    writeOutputs(false, ReadyPortBit, ReadyBitHigh);
    sendBoardSetup(setup);
    writeOutputs(true, RedLightPortBit, RedLightBitHigh);
    sdk(&QrxApi::set_start_list, 1);
    sdk(&QrxApi::start_loop);
    sdk(&QrxApi::auto_change);
    sdk(&QrxApi::set_jump_speed, FrameSpeed * fieldPerLensMm());
    sdk(&QrxApi::set_mark_speed, FrameSpeed * fieldPerLensMm());
    const bool blank = RedLightBlanking && RedLightPortBit != -1;
    bool first = true;
    for (const QVector<Point2> &contour : contours) {
        for (int i = 0; i < contour.size(); ++i) {
            const Point2 p = contour.at(i);
            const double x = double((p.x + offset.x) * RedDotScaleX);
            const double y = double((p.y + offset.y) * RedDotScaleY);
            if (i > 0) {
                sdk(&QrxApi::mark_abs, x, y);
                continue;
            }
            // Every contour starts with a jump; the light is off across it, except to the first.
            const bool dark = blank && !first;
            if (dark) {
                sdk(&QrxApi::long_delay, RedLightJumpDelay);
                writeOutputsList(false, RedLightPortBit, RedLightBitHigh);
            }
            sdk(&QrxApi::jump_abs, x, y);
            if (dark) {
                sdk(&QrxApi::long_delay, RedLightJumpDelay);
                writeOutputsList(true, RedLightPortBit, RedLightBitHigh);
            }
            first = false;
        }
    }
    sdk(&QrxApi::set_end_of_list);
    // A board that has just taken a chunk (the settings above) is busy for a moment, and a start
    // then is refused: the loop never ran while the dialog showed framing. The wait for room and
    // this one are one wait: a board busy again after its settings held the start twice as long.
    const auto givenUp = [&] { return abandoned() || waited.elapsed() >= boardWaitMs; };
    if (executeListWhenReady(givenUp) != 0) {
        if (!abandoned())
            refuse();
        sdk(&QrxApi::quit_loop);
        writeOutputs(RedLightAlways, RedLightPortBit, RedLightBitHigh);
        sdk(&QrxApi::set_laser_control, uchar8(0));
        writeOutputs(false, BusyPortBit, BusyBitHigh);
        writeOutputs(true, ReadyPortBit, ReadyBitHigh);
        return;
    }
    loopOnBoard = true;
}

void Protocol_MvkFiber::StopRedLightLoop()
{
    {
        std::lock_guard<std::mutex> lock(lightMutex);
        ++previewGeneration;
    }
    previewRunning = false;
    previewContours.clear();
    queueLight([this] { stopLoopNow(); });
}

void Protocol_MvkFiber::stopLoopNow()
{
    const bool ran = loopOnBoard;
    loopOnBoard = false;
    // The stop goes first: the board gets it before any read of ours.
    if (!sdkInitialised || !cardAcquired)
        return;
    sdk(&QrxApi::quit_loop);
    sdk(&QrxApi::stop_execution);
    QThread::msleep(10);
    // The loop is waited for. Nothing of ours runs on a board busy otherwise (a refused start
    // put everything back). The park waits in the library for the board's end, an hour on a
    // board that stays busy: it goes only to a board that is not, within what is left of the wait.
    QElapsedTimer waited;
    waited.start();
    const bool idle = ran ? waitWhileBusy(10, [this] { return bool(lightQuit); }) : !busyNow();
    const bool parked = idle && parkWithin(std::max<qint64>(0, boardWaitMs - waited.elapsed()));
    writeOutputs(RedLightAlways, RedLightPortBit, RedLightBitHigh);
    QThread::msleep(10);
    sdk(&QrxApi::set_laser_control, uchar8(0));
    writeOutputs(false, BusyPortBit, BusyBitHigh);
    writeOutputs(true, ReadyPortBit, ReadyBitHigh);
    if (((ran && !idle) || (idle && !parked)) && !lightQuit && msgCallback)
        msgCallback->PostMessage(redLightStopFailedText(), ProtocolMsgCallback::MsgError);
}

bool Protocol_MvkFiber::parkWithin(qint64 waitMs)
{
    // A board that turns busy after it read ready holds the park in the library's finish wait,
    // under the lock every call of the window takes. The library's stop takes no lock of its own
    // and ends that wait: it goes past the wait or at the program's end, not through sdk().
    std::mutex m;
    std::condition_variable parked;
    bool done = false, stopped = false;
    std::thread guard([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
        std::unique_lock<std::mutex> lock(m);
        while (!done && !lightQuit && std::chrono::steady_clock::now() < deadline)
            parked.wait_for(lock, std::chrono::milliseconds(20));
        if (done)
            return;
        stopped = true;
        lock.unlock();
        if (const auto stop = qrxApi().stop_execution)
            stop();
    });
    sdk(&QrxApi::goto_xy, RedDotRestX * fieldPerLensMm(), RedDotRestY * fieldPerLensMm());
    {
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    parked.notify_all();
    guard.join();
    return !stopped;
}

void Protocol_MvkFiber::SetRedLightAlways(bool on)
{
    if (!ensureConnected())
        return;
    RedLightAlways = on;
    if (profile)
        profile->SetBool("RedLightAlways", on);
}

// Inputs.

bool Protocol_MvkFiber::ExternalFrameActive()
{
    return readInputBit(StartFramePortBit, StartFrameBitHigh);
}

bool Protocol_MvkFiber::ExternalStartActive()
{
    return readInputBit(StartMarkPortBit, StartMarkBitHigh);
}

bool Protocol_MvkFiber::IsStopMarkInputActive()
{
    return readInputBit(StopMarkPortBit, StopMarkBitHigh);
}

bool Protocol_MvkFiber::DoorOpen()
{
    return readInputBit(DoorProtectPortBit, DoorProtectBitHigh);
}

quint16 Protocol_MvkFiber::ReadInputPort()
{
    if (!sdkInitialised || !cardAcquired)
        return 0;
    return quint16(sdk(&QrxApi::read_io_port));
}

// External axes.

bool Protocol_MvkFiber::MoveExternalAxis(int axis, int minSpeed, int maxSpeed, int accelTime, int target,
                                         bool relative)
{
    if (axis != 0 && axis != 1)
        return false;
    if (!ensureConnected() || !thread || jobActive() || redLightWorkPending())
        return false;
    double &p = axisPositions[axis];
    const double delta = relative ? double(target) : double(target) - p;
    sdk(&QrxApi::set_start_list, 1);
    sdk(&QrxApi::set_axis_move, axis, std::fabs(delta), uchar8(delta < 0), double(maxSpeed), double(minSpeed),
        static_cast<unsigned short>(std::clamp(accelTime, 0, 65535)));
    sdk(&QrxApi::set_end_of_list);
    // A busy board refuses the move: the axis stays where the protocol had it.
    if (sdk(&QrxApi::execute_list, 1) != 0)
        return false;
    p = relative ? p + target : double(target);
    return true;
}

bool Protocol_MvkFiber::GetExternalAxisPosition(int axis, int, int &position)
{
    if ((axis != 0 && axis != 1) || !ensureConnected())
        return false;
    position = int(axisPositions[axis]);
    return true;
}

bool Protocol_MvkFiber::ExternalAxisReady()
{
    if (!connectCard())
        return true;
    int a = 0, b = 0, c = 0;
    const int r = sdk(&QrxApi::get_axis_status, &a, &b, &c);
    if (r == 0)
        return (a & 0x1) != 0;
    if (isCardLost(r))
        disconnectCards();
    return true;
}
