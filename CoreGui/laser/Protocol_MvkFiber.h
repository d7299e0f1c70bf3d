#pragma once

#include "Point2.h"
#include "Protocol_Galvo.h"
#include "QrxApi.h"

#include <QVector>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class Protocol_MvkFiber_Thread;
class SubLayer;

// Fiber lasers on Mvk boards, driven through the board library loaded at run time. Always card
// 0, through the current-card calls. Every library call goes through sdk(), under one lock
// shared with the job thread: the library takes no lock of its own. The one exception is the
// stop that ends a park held in the library's wait (parkWithin), which takes none.
class Protocol_MvkFiber : public Protocol_Galvo
{
    Q_OBJECT

public:
    Protocol_MvkFiber();
    ~Protocol_MvkFiber() override;

    QString DeviceTypeName() override;
    void LoadDeviceSettings() override;
    bool Start() override;
    bool IsConnected() override;
    // The job was handed to the job thread when it was built; without a thread nothing runs.
    int SendJob(const QByteArray &job, int option, bool asCommands) override;
    bool GetUSBIds(QVector<int> &ids) override;
    bool GetPosition(float &x, float &y, float &z, float &u) override;
    bool MoveX(float x, float speed, float powerPct, bool absolute) override;
    bool MoveY(float y, float speed, float powerPct, bool absolute) override;
    bool MoveZ(float z, float speed, float powerPct, bool absolute) override;
    bool MoveTo(float x, float y, float speed, float powerPct, bool absolute) override;
    bool SupportsPulseWidth() override;
    bool SupportsSecondLaserOption() override;
    bool HasSecondLaser() override;
    // Also remembers the lens the reset field spans: the profile's Width.

    using Protocol_Galvo::BuildJob;
    bool BuildJob(CutBuilder *plan, const JobParameters &params, QByteArray &out, bool scramble,
                  const Point2 &centre) override;

    // Job state and control.
    bool IsBusy() override;
    bool BusyWithAJob() override;
    // The red light's loop runs on the board.
    bool TracingAFrame() override;
    bool CanSend() override;
    // 0 to 1 while the job runs, -1 otherwise.
    float JobProgress() override;
    float JobElapsedTime() override;
    bool MachineState() override;
    bool LastJobFailed() override;
    bool Pause() override;
    bool Resume() override;
    bool Stop() override;

    // Framing and the red light.
    bool ShowFrame(const Rect2 &bounds, const JobParameters &params, float speed, float powerPct,
                   bool keepLaserOn, bool wait) override;
    bool ShowTightFrame(const QVector<Point2> &outline, const JobParameters &params, float speed,
                        float powerPct, bool keepLaserOn, bool wait) override;
    void BeginRedLightPreview() override;
    // Each contour is traced from a jump to its first point; nothing runs until StartRedLightLoop.
    float SetRedLightShapes(const QVector<QVector<Point2>> &outlines, float speed, float powerPct,
                            bool restart) override;
    void StartRedLightLoop() override;
    bool RedLightLoopRefused() override { return previewRefused; }
    void StopRedLightLoop() override;
    void SetRedLightAlways(bool on) override;

    // Inputs.
    bool ExternalFrameActive() override;
    bool ExternalStartActive() override;
    bool IsStopMarkInputActive() override;
    bool DoorOpen() override;
    quint16 ReadInputPort() override;

    // The external axes 0 and 1.
    bool MoveExternalAxis(int axis, int minSpeed, int maxSpeed, int accelTime, int target,
                          bool relative) override;
    bool GetExternalAxisPosition(int axis, int timeoutMs, int &position) override;
    bool ExternalAxisReady() override;

    // The red light's starts and stops run on a thread of their own, in the order asked, so a
    // board that stays busy never holds the window: true while one is queued or under way.
    bool redLightWorkPending() const { return lightPending > 0; }
    // Said when the red light's stop gave up on a board that stayed busy.
    static QString redLightStopFailedText();

    // The library results that mean the card is gone.
    static bool isCardLost(int result);
    // "Job completed in m:ss", or h:mm:ss from an hour on; ms rounded to whole seconds.
    static QString jobCompletedText(qint64 elapsedMs);
    // The report of a job the board library ended because the board did not take its commands.
    static QString jobFailedText();
    // How long ShowTightFrame, the red light's start and stop and a stopped job wait for the board
    // before giving up.
    std::atomic<int> boardWaitMs{10000};
    // How long ShowTightFrame traces the outline.
    int frameTraceMs = 2000;

    // Calls one library entry under the lock; -1 when the entry is missing.
    template <typename Fn, typename... Args>
    int sdk(Fn QrxApi::*entry, Args... args)
    {
        std::lock_guard<std::recursive_mutex> lock(sdkMutex);
        const Fn fn = qrxApi().*entry;
        return fn ? fn(args...) : -1;
    }

    // Connection (the job thread uses these too).
    bool connectCard();
    bool ensureConnected();
    void disconnectCards();
    bool readCardState(bool &idle, bool &paused);
    // read_status; a lost card is let go. False on any failure.
    bool readListStatus(int &list);
    void applyDeviceSettings(bool laserOn, bool redLight);
    // The device settings as the board takes them, read on the GUI thread (the laser source from
    // the profile too) and sent from either thread.
    struct BoardSetup
    {
        double width = 0.0;
        unsigned char xyFlip = 0, xInvert = 0, yInvert = 0;
        double angle = 0.0, offsetX = 0.0, offsetY = 0.0;
        double correction[8] = {};
        bool laserOn = false;
        int laserMode = 2;
        bool redLight = false;
        int qswitchDelay = -1; // none
        double speed = 0.0;
    };
    BoardSetup boardSetup(bool laserOn, bool redLight);
    void sendBoardSetup(const BoardSetup &s);
    // The field size, orientation and correction the library converts list points with.
    void sendFieldGeometry(const BoardSetup &s);
    // The busy and ready outputs and the settings of a job, before its list starts.
    void sendJobSetup(const BoardSetup &s);
    // A job whose setup waits for room on the board: its thread sends it.
    void sendDeferredJobSetup();
    // The board reads ready with at least bytes of free cache (read in steps of 4 KiB).
    enum class Room { Yes, No, CardLost };
    Room boardRoom(int bytes);
    // What the library keeps free on the board before it sends (10000 bytes and twice a packet):
    // with less, it waits for room on the calling thread.
    static constexpr int kSendRoomBytes = 3 * 4096;
    void writeOutputs(bool on, int bit, bool activeHigh);
    void writeOutputsList(bool on, int bit, bool activeHigh);
    bool readInputBit(int bit, bool activeHigh);
    bool jobActive() const;
    // The board (or a job) is busy; IsBusy less the red light's queued work.
    bool busyNow();
    // Until the board is idle or boardWaitMs has passed (or giveUp answers true); false on the
    // time-out.
    bool waitWhileBusy(int stepMs, const std::function<bool()> &giveUp = nullptr);
    // execute_list(1), again while the board answers that it is busy, for up to boardWaitMs or
    // until giveUp is set; the last answer.
    int executeListWhenReady(const std::atomic<bool> *giveUp = nullptr);
    int executeListWhenReady(const std::function<bool()> &giveUp);

    bool libraryLoaded = false;
    bool sdkInitialised = false;
    bool cardAcquired = false;
    std::atomic<int> cacheBaseline{0}; // bytes of free board cache when first read

    float FrameSpeed = 4000.0f;
    float MaxSpeed = 7000.0f;
    int Default_LaserOn_TC = 100;
    int Default_LaserOff_TC = 100;
    int Default_End_TC = 100;
    int Default_Polygon_TC = 100;
    float Default_JumpSpeed = 4000.0f;
    int Default_MinJumpDelay = 200;
    int Default_MaxJumpDelay = 400;
    float Default_MaxJumpDistance = 10.0f;
    int Laser_FiberType = 0;
    float Laser_OpenMODelay = 8000.0f; // us
    bool Laser_QPulseWidthEnabled = false;
    int ReadyPortBit = -1;
    int BusyPortBit = -1;
    int RedLightPortBit = -1;
    int StartFramePortBit = -1;
    int StartMarkPortBit = -1;
    int StopMarkPortBit = -1;
    int DoorProtectPortBit = -1;
    bool ReadyBitHigh = true;
    bool BusyBitHigh = true;
    bool RedLightBitHigh = true;
    bool StartFrameBitHigh = true;
    bool StartMarkBitHigh = true;
    bool StopMarkBitHigh = true;
    bool DoorProtectBitHigh = true;
    bool RedLightAlways = false;
    bool RedLightBlanking = true;
    int RedLightJumpDelay = 100;
    float RedDotOffsetX = 0.0f;
    float RedDotOffsetY = 0.0f;
    float RedDotScaleX = 1.0f;
    float RedDotScaleY = 1.0f;
    float RedDotRestX = 0.0f;
    float RedDotRestY = 0.0f;
    int ChooseLaser2PortBit = -1;
    bool ChooseLaser2BitHigh = true;

    double fieldPerLensMm() const { return Protocol_Galvo::fieldPerLensMm(fieldSize); }

    // The light was asked for (its start queued or done) and not stopped since.
    bool previewRunning = false;
    // The board did not start the loop within boardWaitMs; no new start until a new outline.
    std::atomic<bool> previewRefused{false};
    Point2 previewOffset;
    QVector<QVector<Point2>> previewContours;
    double axisPositions[2] = {0.0, 0.0};
    std::unique_ptr<Protocol_MvkFiber_Thread> thread;

private:
    void sendLayerSettings(const SubLayer &layer);
    // The power and pulse commands of a layer at the given power in percent.
    void sendPower(const SubLayer &layer, float power);
    // The red light's thread: runs the queued starts and stops one after the other.
    void queueLight(std::function<void()> task);
    void lightLoop();
    // The loop's start and stop on the board, on that thread. A start asked for before the
    // latest new outline, preview or stop gives up.
    void startLoopNow(const BoardSetup &setup, const QVector<QVector<Point2>> &contours, Point2 offset,
                      quint64 generation);
    void stopLoopNow();
    // The park, its wait in the library bounded by waitMs and by the program's end; false when it
    // was stopped there.
    bool parkWithin(qint64 waitMs);
    bool lightAbandoned(quint64 generation) const { return lightQuit || previewGeneration != generation; }
    std::mutex lightMutex;
    std::condition_variable lightWake;
    std::deque<std::function<void()>> lightTasks; // under lightMutex
    std::thread lightThread;
    std::atomic<int> lightPending{0};
    std::atomic<bool> lightQuit{false};
    std::atomic<quint64> previewGeneration{0};
    std::atomic<bool> loopOnBoard{false}; // written by the light's thread: its last start ran
    std::mutex setupMutex;
    std::unique_ptr<BoardSetup> deferredSetup; // under setupMutex
    std::recursive_mutex sdkMutex;
};
