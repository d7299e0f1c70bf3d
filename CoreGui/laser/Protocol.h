#pragma once

#include "CutPlanDevice.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <array>
#include <atomic>
#include <functional>

class Connection;
class CutBuilder;
class DeviceProfile;
class Point2;
class ProtocolMsgCallback;
class Rect2;
struct ExternalAxisSettings;
struct JobParameters;
struct MachineDynamics;
struct MachineSetting;
struct RotarySettings;
struct ScanOffsetEntry;

// The one interface through which the program drives a laser machine. Every operation has a
// harmless answer here; each device kind overrides what its controller can do. Lengths are mm in
// the machine frame, speeds mm/s, power percent, times seconds.
class Protocol : public QObject, public CutPlanDevice
{
    Q_OBJECT

public:
    // Results of SendJob and UploadFile.
    enum TransferResult { TransferDone = 0, TransferDeclined = 1, TransferFailed = 2 };

    // One stored controller file: its name and an info text (the run time, or empty).
    using FileEntry = QPair<QByteArray, QByteArray>;

    Protocol();
    ~Protocol() override;

    bool ConnectionAvailable() const;
    // The user-facing services go through the installed ProtocolPrompter.
    static bool ShowMessage(const QString &title, const QString &text, bool askYesNo,
                            bool defaultYes);
    static bool AskTargetFilename(const QString &title, const QString &label, int maxLength,
                                  QByteArray &name, bool &overwrite, bool canCheckExisting = true);
    static void PlayTransferErrorSound();
    // Posts to the message callback when one is set.
    void PostMessage(const QString &text, int kind) const;

    // Transport and binding.
    virtual bool GetUDPPorts(quint16 &first, quint16 &second);
    virtual bool GetTCPPort(quint16 &port);
    virtual bool GetUSBIds(QVector<int> &ids);
    virtual void SetConnection(Connection *newConnection) = 0;
    virtual void LoadDeviceSettings();
    virtual void SetDeviceProfile(DeviceProfile *newProfile);
    virtual bool IsGCodeBased();
    // Jobs go out line by line through a streaming thread, buffered or synchronously as the
    // profile's TransferMode says.
    virtual bool StreamsGCode();
    virtual void SetAxisMapping(bool swapXY, bool negativeWorkspace);
    virtual bool AllowsComms();
    virtual bool HasModelTable();
    virtual QStringList ControllerModels();
    virtual bool Start() = 0;
    virtual QString DeviceTypeName() = 0;
    virtual bool IsGrbl();
    // Jogs with GRBL's $J command, which keeps within the machine's soft limits.
    virtual bool SupportsGrblJog();
    virtual bool HasGenericGCodeConfig();
    virtual bool IsXTool();
    virtual bool IsNewFirmware();
    // True when absolute jobs would land by a setting on the controller's own menu that is not the
    // one they need (the user must change it there); asks the controller where it can.
    virtual bool ControllerOriginNeedsSetting();
    virtual int LaserCount();
    virtual int LaserMask();

    // Controller settings.
    virtual bool HasSettingsTable();
    virtual void SettingsTable(QVector<MachineSetting> &rows);
    virtual bool ReadSettings(QMap<int, QVariant> &values);
    virtual bool WriteSettings(const QMap<int, QVariant> &values);
    virtual bool CanReadMachineDynamics();
    virtual bool ReadMachineDynamics(MachineDynamics &dynamics);
    virtual bool UsesDTR();
    virtual bool HasControllerInfo();
    virtual bool ControllerInfo(QString &info);
    virtual bool HasBaudRateChoice();
    virtual int GetBaudRate();
    virtual void SetBaudRate(int baud);
    virtual bool FindsPortItself();
    // The bed the controller reports, mm; may ask the machine. False where it reports none.
    virtual bool ReadBedSize(float &width, float &height);
    // The model the controller named when it started; empty where it names none.
    virtual QString ControllerModelName();
    // The board kind the started protocol identified; 0 while unknown or where boards do not vary.
    virtual int BoardType();
    // The device settings offer the Ystrom Vorta head's Z handling.
    virtual bool SupportsYstromVorta();

    // The options page of a device whose commands come from user-editable blocks
    // (HasGenericGCodeConfig): the flavour, 1 to 6, its names and the user's block texts.
    virtual int GCodeFlavor();
    virtual QString FlavorName(int index) const;
    virtual QString FlavorTitle(int index) const;
    virtual QVariantMap UserBlocks();
    // Stores the user's block texts; texts equal to a block's default are not kept.
    virtual void SetBlocks(const QVariantMap &userBlocks);
    // The Z height the probe block leaves the head at, mm.
    virtual float ZProbeOffset();

    // What the machine reports about itself (HasDeviceInformation): each Read asks the machine and
    // blocks until it answers; the getters give what the last answers held.
    virtual bool HasDeviceInformation();
    virtual bool ReadDeviceData();
    virtual bool ReadTemperatures();
    virtual void DeviceIdentity(QByteArray &name, QByteArray &hardwareVersion, QByteArray &softwareVersion);
    // Degrees Celsius of the room, the coolant outlet and the coolant tank.
    virtual void CoolingTemperatures(float &room, float &outlet, float &tank);

    // Firmware updates: the image with the optional start-up G-code and configuration files, or
    // the image with the name the machine stores it under. False where the machine takes none.
    virtual bool UpdateFirmware(const QByteArray &image, const QByteArray &onBoot, const QByteArray &config);
    virtual bool UpdateFirmware(const QByteArray &image, const QByteArray &path);

    // Job options the user interface offers.
    virtual bool SupportsClustering();
    virtual bool SupportsStartFrom();
    virtual bool HasControllerStartMode();
    virtual bool SupportsUserOrigin();
    virtual bool SetUserOrigin();
    virtual bool ClearUserOrigin();
    virtual bool SupportsGoToOrigin();
    virtual bool GetUserOrigin(float &x, float &y);
    virtual bool SupportsFinishPosition();
    virtual bool SetUserFinish();
    virtual bool ChecksBoundsItself();
    virtual bool SupportsFrameBoundsCheck();
    virtual bool SupportsZ();
    virtual bool SupportsZJog();
    virtual bool DefaultRelativeZOnly();
    virtual bool SupportsNegativeZ();
    virtual bool SupportsAutoFocus();
    virtual bool CanJogAAxis();
    virtual bool SupportsUAxis();
    virtual bool SupportsMaterialHeight();
    virtual bool SupportsSupportHeight();
    // The support height is the head's focus height on this machine, and is named so.
    virtual bool SupportHeightIsFocusHeight();
    // The head starts at the material height: a thickness near zero can drive it into the work,
    // so a job asks first.
    virtual bool WarnsOfThinMaterial();
    // With relative Z only, the start height is the queried Z position negated.
    virtual bool NegatesQueriedZ();
    virtual bool SupportsSkipWhite();
    virtual bool HasConsole();
    virtual bool SendRawCommand(const QByteArray &command, bool waitForReply);
    // Console macros: a command block for the machine's own sender, not waited for.
    virtual bool QueueCommand(const QByteArray & /*lines*/) { return false; }
    // Every line sent is shown in the console too.
    virtual void SetConsoleEcho(bool /*on*/) {}
    bool ConsoleAvailable() override;
    bool IsGalvo() override;
    // The profile the cut planner reads its settings from.
    DeviceProfile *planProfile() override;
    virtual bool FinePulseWidth();
    virtual bool ExternalStartActive();
    virtual bool ExternalStart2Active();
    virtual bool ExternalFrameActive();
    virtual bool SupportsConstantPowerOption();
    virtual bool SupportsCutThrough();
    virtual bool SupportsStartEndDelays();
    virtual bool SupportsDotMode();
    bool SupportsOverscan() override;
    virtual bool SupportsG0Overscan();
    virtual bool SupportsOutlineFrame();
    bool SupportsMinPower() override;
    virtual bool SupportsFrequency();
    virtual bool SupportsPulseWidth();
    virtual bool PowerAdjustable();
    virtual bool SupportsPPI();
    virtual bool SupportsAirAssistPower();
    virtual bool SupportsAutoAirAssist();
    // The air assist output switches between high and low air instead of on and off.
    virtual bool HasHighLowAir();
    // A layer chooses a high power mode with its DCC value in place of constant power; the
    // minimum power, which the machine lacks, keeps its place empty.
    virtual bool HasHighPowerMode();
    bool SupportsFloodFill() override;
    virtual bool PausesNatively();
    virtual bool SupportsDefaultSpeed();
    virtual bool SupportsDefaultPower();
    virtual bool SupportsJobStartDelay();
    virtual bool SupportsJobEndDelay();
    virtual bool SupportsNetworkTimeout();
    virtual bool SupportsSecondLaserOption();
    virtual bool HasSecondLaser();
    virtual bool UsesSValue();
    virtual float PowerScale();
    virtual void SetPowerScale(float sValueFor100Pct);
    virtual bool SupportsMarlinToolIndex();
    virtual bool SupportsMarlinM3();
    virtual bool SupportsMarlinInlinePower();
    virtual bool CanFire();
    virtual bool SupportsAirAssist();
    virtual QByteArray FireCommand(float powerPct);
    virtual QByteArray FireOffCommand();

    // Rotary, external axes and cylinder correction.
    virtual bool SupportsRotaryAxis(int axis);
    virtual int RotaryAxisUnits(int axisChoice);
    virtual bool SupportsFeeder();
    virtual bool SupportsFeedFirst();
    virtual bool SupportsFeedPause();
    virtual bool SupportsFeedDelay();
    virtual bool SupportsRotary();
    virtual bool RotaryNeedsConnection();
    virtual bool GetRotarySettings(bool &enabled, int &axis, float &steps, float &diameter);
    virtual bool SetRotarySettings(bool enabled, int axis, float steps, float diameter);
    virtual bool GetRotaryEnabled(bool &enabled);
    virtual bool SetRotaryEnabled(bool enabled);
    virtual bool GetGalvoRotarySettings(RotarySettings &settings);
    virtual bool SetGalvoRotarySettings(const RotarySettings &settings);
    // Moves the axis to target (or by it when relative), in the units the axis driver takes.
    virtual bool MoveExternalAxis(int axis, int minSpeed, int maxSpeed, int accelTime, int target,
                                  bool relative);
    // The position the protocol last commanded; the time-out bounds any wait for the machine.
    virtual bool GetExternalAxisPosition(int axis, int timeoutMs, int &position);
    virtual bool IsExternalAxisMoving(int /*axis*/) { return false; }
    // True while the external axes stand still; false where the machine has none.
    virtual bool ExternalAxisReady();
    virtual bool GetExternalAxisSettings(ExternalAxisSettings &settings, int index);
    virtual bool SetExternalAxisSettings(const ExternalAxisSettings &settings, int index);
    virtual bool SupportsCylinderCorrection();
    bool GetCylinderCorrection(bool &enabled, int &axis, float &diameter, float &focus,
                               bool &convex) override;
    virtual bool SetCylinderCorrection(bool enabled, int axis, float diameter, float focus,
                                       bool convex);
    virtual bool IsCylinderCorrectionOn(bool &on);
    virtual bool SetCylinderCorrectionOn(int on);
    virtual bool InvertsZJog();

    // Machine and job state, polled by the main window.
    virtual bool IsConnected();
    virtual bool IsOnline();
    virtual bool IsDeviceReady();
    virtual bool IsBusy();
    // A job this program started runs or waits to start: what a forced close must not cut short
    // and the close question names. A board busy with nothing of ours (at rest, after a red light
    // that did not start, with a frame or the red light) is not one.
    virtual bool BusyWithAJob() { return IsBusy(); }
    // A frame or the red light of this program traces now: a galvo head busy with neither job time
    // nor pause is shown framing only then.
    virtual bool TracingAFrame() { return !LastJobFailed(); }
    // Why the machine cannot be reached, in the words the window showed when it was found missing;
    // empty while it is there or where the protocol has no such words.
    virtual QString MissingMachineText() { return QString(); }
    virtual bool CanSend();
    // The status the controller sent with the last position read was not idle: the head moves,
    // or holds moves still to run. False where the controller reports no such state.
    virtual bool ReportsMotion();
    virtual float JobProgress();
    virtual float JobElapsedTime();
    virtual float JobRemainingTime();
    virtual bool MachineState();
    // The job that ended last did not run to its end (the machine did not take its commands, or
    // was lost on the way); a sequence of jobs ends there, and a galvo board busy after it is
    // shown busy, not framing. False until a job has ended so; a galvo protocol clears it when a
    // frame runs as well.
    virtual bool LastJobFailed() { return false; }
    virtual bool HasWorkOffset();
    // Work offset, machine position and work position, X Y Z A each.
    virtual std::array<float, 12> StatusPositions();
    virtual bool Pause();
    virtual bool Resume();
    virtual bool Stop();

    // Framing and the red-light preview.
    virtual bool ShowFrame(const Rect2 &bounds, const JobParameters &params, float speed,
                           float powerPct, bool keepLaserOn, bool wait);
    virtual bool ShowTightFrame(const QVector<Point2> &outline, const JobParameters &params,
                                float speed, float powerPct, bool keepLaserOn, bool wait);
    virtual bool SupportsContinuousFrame();
    virtual bool NoOutlineFrame();
    virtual float RedLightLoopTime();
    virtual float SetRedLightShapes(const QVector<QVector<Point2>> &outlines, float speed,
                                    float powerPct, bool restart);
    // Start and stop may return before the machine has them (a galvo board is waited for on a
    // thread of the protocol's): IsBusy answers true until it has.
    virtual void StartRedLightLoop();
    // The machine refused the last start of the red-light loop (it stayed busy): nothing is
    // traced. It may come some seconds after the start; polled. Cleared by a new outline or preview.
    virtual bool RedLightLoopRefused() { return false; }
    virtual void StopRedLightLoop();
    virtual void SetRedLightAlways(bool on);
    // The live framing's red light: forgets any stored path and position and takes the field's
    // centre as the offset.
    virtual void BeginRedLightPreview() {}
    // True while the machine's StopMark input is at its active level.
    virtual bool IsStopMarkInputActive() { return false; }

    // Motion.
    virtual bool GetPosition(float &x, float &y, float &z, float &u) = 0;
    virtual bool GetPositionXY(float &x, float &y);
    virtual bool MoveX(float x, float speed, float powerPct, bool absolute) = 0;
    virtual bool MoveY(float y, float speed, float powerPct, bool absolute) = 0;
    virtual bool MoveZ(float z, float speed, float powerPct, bool absolute) = 0;
    virtual bool MoveU(float u, float speed, float powerPct, bool absolute);
    virtual bool SupportsStepJogXY();
    virtual bool SupportsStepJogZ();
    virtual bool SupportsStepJogA();
    virtual bool CanJog();
    virtual bool CanJogContinuousXY();
    virtual bool CanJogContinuousZ();
    virtual bool CanJogContinuousA();
    virtual bool CanJogContinuous();
    virtual bool Jog(char axis, float direction, float speed);
    virtual bool StopJog(char axis, float direction);
    virtual bool MoveTo(float x, float y, float speed, float powerPct, bool absolute);
    virtual bool MoveToXYZ(float x, float y, float z, float speedXY, float speedZ,
                           float powerPct, bool absolute);
    virtual bool ZeroAxis(int axis);
    virtual bool OverridesAvailable();
    virtual bool AdjustFeedOverride(int step);
    virtual bool AdjustPowerOverride(int step);
    virtual bool Home(float speed) = 0;
    virtual bool FocusZ(float value);
    virtual bool ProbeZ();

    // Jobs and files.
    virtual bool CanSaveJobFile();
    virtual QString JobFileType() = 0;
    virtual QStringList JobFileFilters() = 0;
    virtual void SetEstimatedJobTime(float seconds);
    virtual int SendJob(const QByteArray &job, int option, bool asCommands) = 0;
    virtual bool BuildJob(CutBuilder *plan, const JobParameters &params, QByteArray &out,
                          bool scramble);
    // A galvo job whose field centre takes the design point centre (a rotary slice); devices
    // without a field build as usual.
    virtual bool BuildJob(CutBuilder *plan, const JobParameters &params, QByteArray &out,
                          bool scramble, const Point2 &centre);
    virtual bool GenerateCuts(CutBuilder *plan, const JobParameters &params, QByteArray &out,
                              bool scramble) = 0;
    virtual bool HasScanOffsetTable();
    virtual bool ReadScanOffsets(QVector<ScanOffsetEntry> &offsets);
    virtual bool WriteScanOffsets(const QVector<ScanOffsetEntry> &offsets);
    virtual bool CanSendFile();
    virtual bool CanDownloadFiles();
    virtual bool CanCalcFileTime();
    virtual bool HasFileStorage();
    virtual bool SupportsUploadAndSelect();
    virtual bool ListFiles(QVector<FileEntry> &files, bool withTimes);
    virtual int UploadFile(const QByteArray &data, bool scrambled, bool runAfter);
    virtual bool FilesByIndex();
    virtual bool DownloadFileByIndex(int index, QByteArray &data);
    virtual bool DownloadFileByName(const QByteArray &name, QByteArray &data);
    virtual bool RunFileByIndex(int index);
    virtual bool RunFileByName(const QByteArray &name);
    virtual bool CalcFileTimeByIndex(int index);
    virtual bool CalcFileTimeByName(const QByteArray &name);
    virtual bool SelectFile(int index);
    virtual bool UploadAndSelect(const QByteArray &job);
    virtual bool DeleteFileByIndex(int index);
    virtual bool DeleteFileByName(const QByteArray &name);
    virtual bool DeleteAllFiles();
    // A file run on the machine joins its queue: an uploaded job is always queued to run.
    virtual bool QueuesJobFiles();
    // The name the project remembers for its job on the controller (may be empty) and the
    // project's file, handed over before each transfer: a transfer that names its file proposes
    // from them. Afterwards JobTargetName is the name to remember (the one the user accepted) and
    // StoredJobName the name the job was stored under, empty when the transfer stored none.
    void SetJobTarget(const QByteArray &name, const QString &projectPath);
    QByteArray JobTargetName() const { return jobTargetName; }
    QByteArray StoredJobName() const { return storedJobName; }

    // The head maker's own set-up, maintenance and firmware commands, offered in their menu.
    enum class MakerHead { None, Kivlaser2, KivlaserPro };
    virtual MakerHead MakerHeadCommands();
    // The maker's help centre and community belong in the Help menu.
    virtual bool OffersMakerHelpLinks();
    // In beginner mode the origin choices are hidden: the job starts where the head stands.
    virtual bool HidesOriginWhenSimple();
    // The head can focus below the bed's zero (a focus test reaches -15 mm).
    virtual bool FocusesBelowBedZero();
    // The laser panel offers a focus button beside the Z focus one.
    virtual bool OffersFocusButton();

    // Messages, calibration and galvo inputs.
    virtual bool IsQuietError(const QString &line);
    virtual bool SupportsAxisCalibration();
    // Axis letter to the controller setting that holds its steps per unit, for the settings the
    // controller reported.
    virtual QMap<QString, quint16> AxisMap(const QMap<int, QVariant> &machineSettings);
    virtual bool CalibrationDivides();
    virtual bool HasZFocusOffset();
    virtual float DefaultZFocusOffset();
    virtual void RefreshFocusOffset();
    // The machine keeps its focus offset on its own storage, read with ReadFocusOffset, in place
    // of the profile's calibration offset.
    virtual bool StoresFocusOffset();
    // The focus offset kept on the machine's own storage; false where the machine keeps none.
    virtual bool ReadFocusOffset(float &offset);
    virtual bool WriteFocusOffset(float offset);
    // The camera's lens calibration kept on the machine, restored into the profile's settings or
    // written from them; false where the machine keeps none or the transfer failed.
    virtual bool ReadLensData();
    virtual bool WriteLensData();
    // The overhead camera's alignment moves the head out of the camera's view and takes its
    // picture without the user (the machine's own camera).
    virtual bool CapturesCameraAlignmentItself();
    virtual quint16 ReadInputPort();
    virtual bool DoorOpen();
    // A galvo takes its field without any lens correction (size 100, no offsets, angle or
    // factors) until its settings are loaded again; the profile keeps its keys. 0 on success.
    virtual int ResetGalvoCorrection() { return 0; }
    // While the correction is reset: the lens, mm, that the reset field spans, as the correction
    // wizard states it, so the device's own lengths and speeds stay mm on that lens.
    virtual void SetResetFieldLens(float lensMm) { (void)lensMm; }

    bool jogActive = false;
    DeviceProfile *profile = nullptr;        // not owned
    ProtocolMsgCallback *msgCallback = nullptr; // not owned
    Connection *connection = nullptr;        // not owned
    int cylinderCorrectionOn = 0;
    // Asked by a frame just before its first command goes out (on a link opened for each use,
    // once the link has settled; on a streaming link, once the link is free for it); false
    // leaves the frame unwritten. The continuous framing sets it while it hands a pass over from
    // its poller thread: an OK pressed while the device waited stops it.
    std::function<bool()> frameGate;

protected:
    bool frameStillWanted() const { return !frameGate || frameGate(); }
    QByteArray jobTargetName;
    QString jobProjectPath;
    QByteArray storedJobName;

    // The rotary set-up of the devices that keep it in their profile: "rotaryMode", "rotaryAxis",
    // "rotarySteps" and "rotaryDiameter" over the defaults off, 1, 360 and 50. False without a
    // profile.
    bool readProfileRotary(bool &enabled, int &axis, float &steps, float &diameter) const;
    bool writeProfileRotary(bool enabled, int axis, float steps, float diameter);
    bool readProfileRotaryEnabled(bool &enabled) const;
    bool writeProfileRotaryEnabled(bool enabled);
};

// Set while a dialog runs a sequence of galvo jobs: the galvo protocol then ends each job
// without the done-mark pulse and without posting the job-completed event, which the sequence
// signals once itself. GUI thread writes, protocol thread reads.
inline std::atomic<bool> JobSequenceActive{false};
