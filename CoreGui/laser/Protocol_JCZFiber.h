#pragma once

#include "Point2.h"
#include "Protocol_Galvo.h"
#include "Transform2.h"

#include <QPointF>
#include <QVector>

#include <cstdint>
#include <memory>

class CutSetting;
class PathShape;
class Protocol_JCZFiber_Thread;
class SubLayer;

// Fiber lasers on JCZ boards, driven directly over USB by a board thread: settings from the
// galvo device keys, the field transform from millimetres to board units, correction tables,
// job building into list packets, framing, the red-light preview, I/O and the external axis.
class Protocol_JCZFiber : public Protocol_Galvo
{
    Q_OBJECT

public:
    Protocol_JCZFiber();
    ~Protocol_JCZFiber() override;

    bool GetUSBIds(QVector<int> &ids) override;
    QString DeviceTypeName() override;
    void SetConnection(Connection *newConnection) override;
    bool Start() override;
    // Start without running the thread: it exists with the settings loaded.
    bool prepareThread();
    void LoadDeviceSettings() override;
    int ResetGalvoCorrection() override;
    int BoardType() override;
    bool IsConnected() override;

    bool GetPosition(float &x, float &y, float &z, float &u) override;
    bool MoveX(float x, float speed, float powerPct, bool absolute) override;
    bool MoveY(float y, float speed, float powerPct, bool absolute) override;
    bool MoveZ(float z, float speed, float powerPct, bool absolute) override;

    bool IsBusy() override;
    // A mark job of ours streams, runs or waits to start.
    bool BusyWithAJob() override;
    // A frame or the red light streams or waits to start.
    bool TracingAFrame() override;
    // The words the window showed when no board could be opened, while none answers.
    QString MissingMachineText() override;
    float JobProgress() override;
    float JobElapsedTime() override;
    bool MachineState() override;
    bool LastJobFailed() override;
    bool Pause() override;
    bool Resume() override;
    bool Stop() override;

    bool SupportsPulseWidth() override;
    bool ExternalFrameActive() override;
    bool ExternalStartActive() override;
    bool IsStopMarkInputActive() override;
    bool DoorOpen() override;
    quint16 ReadInputPort() override;

    bool ShowFrame(const Rect2 &bounds, const JobParameters &params, float speed, float powerPct,
                   bool keepLaserOn, bool wait) override;
    bool ShowTightFrame(const QVector<Point2> &outline, const JobParameters &params, float speed,
                        float powerPct, bool keepLaserOn, bool wait) override;
    void BeginRedLightPreview() override;
    float SetRedLightShapes(const QVector<QVector<Point2>> &outlines, float speed, float powerPct,
                            bool restart) override;
    void StartRedLightLoop() override;
    void StopRedLightLoop() override;
    void SetRedLightAlways(bool on) override;

    using Protocol::GetExternalAxisPosition;
    using Protocol::MoveExternalAxis;
    bool MoveExternalAxis(int axis, int minSpeed, int maxSpeed, int accelTime, int target,
                          bool relative) override;
    bool GetExternalAxisPosition(int axis, int timeout, int &position) override;
    bool IsExternalAxisMoving(int axis) override;
    bool ExternalAxisReady() override;

    int SendJob(const QByteArray &job, int option, bool asCommands) override;
    bool GenerateCuts(CutBuilder *plan, const JobParameters &params, QByteArray &out,
                      bool scramble) override;
    using Protocol::BuildJob;
    // Turns the plan into list packets and posts the start; the board thread streams them.
    bool BuildJob(CutBuilder *plan, const JobParameters &params, Point2 fieldCentre);
    bool BuildJob(CutBuilder *plan, const JobParameters &params, QByteArray &, bool,
                  const Point2 &centre) override
    {
        return BuildJob(plan, params, centre);
    }

    void buildCorrectionTables();
    void loadCorrectionFileTables();
    void buildTransform();
    // Millimetres from the field centre to centred board units.
    QPointF toBoard(Point2 mm) const;

    Protocol_JCZFiber_Thread *thread() const { return boardThread.get(); }

    // Settings from the device keys.
    float frameSpeed = 4000.0f;
    float maxSpeed = 7000.0f;
    int laserOnTC = 100, laserOffTC = 100, endTC = 100, polygonTC = 100;
    float jumpSpeed = 4000.0f;
    int minJumpDelay = 200, maxJumpDelay = 400;
    float maxJumpDistance = 10.0f;
    QString correctionFile;
    bool correctionFileInUse = false;
    bool correctionTablePresent = false;
    bool corScaleOverride = false;
    float fieldOffsetX = 0.0f, fieldOffsetY = 0.0f, fieldAngle = 0.0f;
    float fieldSize = 100.0f;
    // This protocol keeps a field size of its own (the larger side).
    double fieldPerLensMm() const { return Protocol_Galvo::fieldPerLensMm(fieldSize); }
    void resetFieldLensChanged() override { handSettingsToThread(); }
    bool galvo1IsX = true;
    float sign1 = 1.0f, scale1 = 1.0f, bulge1 = 1.0f, skew1 = 1.0f, trapezoid1 = 1.0f;
    float sign2 = 1.0f, scale2 = 1.0f, bulge2 = 1.0f, skew2 = 1.0f, trapezoid2 = 1.0f;
    int laserType = 1;
    int fiberType = 0;
    float minFreq = 20.0f, maxFreq = 80.0f;
    float openMODelay = 8000.0f;
    float ticklePulse = 1.0f, tickleFreq = 5.0f;
    float fpkStart = 10.0f, fpkIncrement = 10.0f;
    float uvMinPulse = 1.0f, uvMaxPulse = 20.0f;
    float spiSimmer = 0.0f;
    bool pwmEnabled = true, tickleEnable = true, fpkEnable = false, oscillatorOnDemand = false,
         qPulseWidthEnabled = false;
    int readyBit = -1, busyBit = -1, redLightBit = -1, startFrameBit = -1, startMarkBit = -1, stopMarkBit = -1,
        doorBit = -1, doneBit = -1;
    int doneMarkDuration = 50;
    bool readyHigh = true, busyHigh = true, redLightHigh = true, startFrameHigh = true, startMarkHigh = true,
         stopMarkHigh = true, doorHigh = true, doneHigh = true;
    bool startMarkPulseMode = true;
    bool redLightAlways = false, redLightBlanking = false;
    int redLightJumpDelay = 100;
    float redDotOffsetX = 0.0f, redDotOffsetY = 0.0f, redDotScaleX = 1.0f, redDotScaleY = 1.0f, redDotRestX = 0.0f,
          redDotRestY = 0.0f;
    // The galvo scales as the keys hold them; the transform may use 1 in their place.
    float keyScale1 = 1.0f, keyScale2 = 1.0f;
    QVector<uint16_t> table1, table2;
    bool tablesChanged = true;
    Transform2 transform;
    // Where a blank board's USB firmware file is looked for; the preferences folder by default.
    QString firmwareFolder;
    // How long ShowTightFrame traces, ms.
    int frameTraceMs = 2000;

protected:
    // The larger of the profile's width and height.
    float lensSide(const DeviceProfile &p) const override;

private:
    void readSettings();
    void handSettingsToThread();
    void layerSetup(const CutSetting *cut, const SubLayer &s, float fraction);
    void outputWobble(PathShape *path, const SubLayer &s);
    void outputDots(PathShape *path, const SubLayer &s, float &fraction);
    void outputVectors(PathShape *path, const SubLayer &s, int firstPrim, bool perPointPower, float &fraction,
                       int &lastEndVertex);
    void redLightJobSetup(bool preview);
    QPointF fieldPoint(Point2 mm) const;
    int byOverride(const SubLayer &s, int own, int device) const;

    std::unique_ptr<Protocol_JCZFiber_Thread> boardThread;
    // Red-light preview: contours, the next point, the origin and whether it traces.
    QVector<QVector<Point2>> previewContours;
    int previewContour = 0;
    int previewIndex = 0;
    Point2 previewOrigin;
    bool previewRunning = false;
    // Job building state.
    bool oscillatorOpened = false;
    bool openMODelayDone = false;
    int lastMopaWidth = 0;
    Point2 buildCentre;
};
