#pragma once

#include <QtGui/QImage>

#include "DspCutPlan.h"
#include "JobParameters.h"
#include "DspTransferProgress.h"
#include "Protocol.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>
#include <functional>

// Ruida DSP controllers: the scrambled packet layer, identification, status, job control, job
// encoding and job transfer. Every operation runs in the caller's thread inside a ConnectionUse.
class Protocol_Ruida : public Protocol
{
    Q_OBJECT

public:
    Protocol_Ruida();
    ~Protocol_Ruida() override;

    // Identity and binding.
    QString DeviceTypeName() override;
    bool GetUDPPorts(quint16 &localPort, quint16 &controllerPort) override;
    bool GetUSBIds(QVector<int> &ids) override;
    void SetConnection(Connection *newConnection) override;
    void LoadDeviceSettings() override;
    QStringList ControllerModels() override;
    bool ReadBedSize(float &width, float &height) override;
    QString ControllerModelName() override;
    bool SupportsYstromVorta() override { return true; }
    // Controller models 6 and 7.
    bool HasHighLowAir() override;
    // The RDC6640_Y-Cloud board.
    bool WarnsOfThinMaterial() override;
    bool SupportsZ() override { return true; }
    // The controller holds a minimum power per layer.
    bool SupportsMinPower() override { return true; }
    // A layer may leave speed and power to the controller's own values; the job writer then
    // sends none.
    bool SupportsDefaultSpeed() override { return true; }
    bool SupportsDefaultPower() override { return true; }

    // Start, status and job control.
    bool Start() override;
    bool IsConnected() override;
    // Each exchange opens the link for its own time: a bound link can take a command even idle.
    bool CanSend() override;
    bool IsDeviceReady() override;
    float JobProgress() override;
    bool MachineState() override;
    bool Pause() override;
    bool Resume() override;
    bool Stop() override;
    int LaserCount() override;
    int LaserMask() override;

    // Motion: lengths mm, speeds mm/s, powers percent; absolute only where the controller
    // offers no relative form.
    bool GetPosition(float &x, float &y, float &z, float &u) override;
    bool GetPositionXY(float &x, float &y) override;
    bool MoveX(float x, float speed, float powerPct, bool absolute) override;
    bool MoveY(float y, float speed, float powerPct, bool absolute) override;
    bool MoveZ(float z, float speed, float powerPct, bool absolute) override;
    bool MoveU(float u, float speed, float powerPct, bool absolute) override;
    bool MoveTo(float x, float y, float speed, float powerPct, bool absolute) override;
    bool MoveToXYZ(float x, float y, float z, float speedXY, float speedZ, float powerPct,
                   bool absolute) override;
    bool Jog(char axis, float direction, float speed) override;
    bool StopJog(char axis, float direction) override;
    bool Home(float speed) override;
    bool CanJogAAxis() override;
    bool SupportsUAxis() override;

    // Framing: powers percent, speeds mm/s; only this controller checks the bed.
    bool SupportsFrameBoundsCheck() override { return true; }
    // Framed again each time the head comes to rest; a frame still traced is not queued twice.
    bool SupportsContinuousFrame() override { return true; }
    bool ShowFrame(const Rect2 &bounds, const JobParameters &params, float speed, float powerPct,
                   bool keepLaserOn, bool wait) override;
    bool ShowTightFrame(const QVector<Point2> &outline, const JobParameters &params, float speed,
                        float powerPct, bool keepLaserOn, bool wait) override;

    // User origin (kept on the controller, set on its panel) and rotary set-up.
    bool SupportsGoToOrigin() override { return true; }
    bool SetUserOrigin() override;
    bool ClearUserOrigin() override;
    bool GetUserOrigin(float &x, float &y) override;
    bool SupportsRotary() override;
    bool SupportsRotaryAxis(int axis) override;
    int RotaryAxisUnits(int axisChoice) override;
    bool GetRotarySettings(bool &enabled, int &axis, float &steps, float &diameter) override;
    bool SetRotarySettings(bool enabled, int axis, float steps, float diameter) override;
    bool GetRotaryEnabled(bool &enabled) override;
    bool SetRotaryEnabled(bool enabled) override;

    bool FocusZ(float value) override;
    QMap<QString, quint16> AxisMap(const QMap<int, QVariant> &machineSettings) override;
    // The axis settings are step lengths (distance per step), so a calibration divides.
    bool SupportsAxisCalibration() override { return true; }
    bool CalibrationDivides() override { return true; }

    // Controller parameter memory: the rows the settings dialog shows, values keyed by setting id
    // (an address, or register << 16 | field selector).
    bool HasSettingsTable() override { return true; }
    void SettingsTable(QVector<MachineSetting> &rows) override;
    bool ReadSettings(QMap<int, QVariant> &values) override;
    bool WriteSettings(const QMap<int, QVariant> &values) override;
    bool ReadSettingValues(QVector<QPair<quint16, qint32>> &words);
    bool WriteSettingValues(const QVector<QPair<quint16, qint32>> &words);
    // The parameter addresses read for a board, in order.
    static QVector<quint16> SettingAddresses(int boardType);
    static void DecodeSettings(const QVector<QPair<quint16, qint32>> &words, int boardType,
                               QMap<int, QVariant> &values);
    // Scalars in ascending address order, then the register words; false (nothing to write)
    // when a value is not a number, does not fit its word, or names a field of a register whose
    // word the map lacks.
    static bool EncodeSettings(const QMap<int, QVariant> &values,
                               QVector<QPair<quint16, qint32>> &words);
    static QVector<quint16> RegistersWithoutWord(const QMap<int, QVariant> &values);

    // Scanning offsets kept in the controller: at most 16 speeds.
    bool HasScanOffsetTable() override;
    bool ReadScanOffsets(QVector<ScanOffsetEntry> &offsets) override;
    bool WriteScanOffsets(const QVector<ScanOffsetEntry> &offsets) override;
    static bool IsScanOffsetHeader(qint32 header);
    // Line shift in bits 16-31, start adjust in bits 0-15, both signed micrometres.
    static qint32 ScanShiftWord(qint32 lineShiftUm, qint32 startAdjustUm);
    static void ScanShiftsOf(qint32 word, float &lineShift, float &startAdjust);

    // Life counters and firmware version; limits for the job time estimate.
    bool HasControllerInfo() override { return true; }
    bool ControllerInfo(QString &info) override;
    bool CanReadMachineDynamics() override { return true; }
    bool ReadMachineDynamics(MachineDynamics &dynamics) override;
    // The record from decoded controller settings (address to value); false when one is missing.
    static bool DynamicsFromSettings(const QMap<int, QVariant> &settings, MachineDynamics &dynamics);
    // Milliseconds as hours:minutes:seconds.milliseconds.
    static QString JobTimeText(qint64 ms);
    bool MoveAxis(quint16 code, float value, float speed, float powerPct, bool absolute);
    // Absolute moves: code 0x0000 X, 0x0100 Y, 0x1000 X and Y; tail rides in the same packet.
    bool SendMove(quint16 code, float mm);
    bool SendMoveXY(quint16 code, float x, float y, const QByteArray &tail = QByteArray());
    // A power percentage as the 14-bit controller word, held to 0..100 %.
    static int PowerWord(float powerPct);

    // Jobs.
    QString JobFileType() override;
    QStringList JobFileFilters() override;
    // option != 0: the job is in its scrambled (saved file) form.
    int SendJob(const QByteArray &job, int option, bool asCommands) override;
    bool GenerateCuts(CutBuilder *plan, const JobParameters &params, QByteArray &out,
                      bool scramble) override;
    // Encodes a plan; reads the controller's laser frequency first when a layer overrides it.
    // Boards that show the job carry its preview images (144 and 300 pixels square, one bit).
    bool GenerateJob(const DspCutPlan &plan, const JobParameters &options, QByteArray &out,
                     bool scramble, const QImage &previewSmall = QImage(),
                     const QImage &previewLarge = QImage());
    int TransferJob(QByteArray data, bool scrambled, bool storing, bool runAfter);
    // Stores a job as a named controller file (runAfter: and starts it).
    int UploadFile(const QByteArray &data, bool scrambled, bool runAfter) override;
    bool RunFileByIndex(int index) override;
    // Index of a stored file by name, -1 when there is none; false when the lookup failed.
    bool FindFile(const QByteArray &name, int &index);

    // Controller files, numbered from 1 on the wire; names keep their closing zero byte.
    bool CanSendFile() override { return true; }
    // Jobs stay in the controller's memory: the files dock and the Send button serve them.
    bool HasFileStorage() override { return true; }
    bool CanDownloadFiles() override { return false; }
    bool CanCalcFileTime() override { return true; }
    bool FilesByIndex() override { return true; }
    bool ListFiles(QVector<FileEntry> &files, bool withTimes) override;
    bool ReadFileList(QVector<FileEntry> &list, bool withTimes);
    bool RunFileByName(const QByteArray &name) override;
    bool CalcFileTimeByIndex(int index) override;
    bool CalcFileTimeByName(const QByteArray &name) override;
    bool DeleteFileByIndex(int index) override;
    bool DeleteFileByName(const QByteArray &name) override;
    bool DeleteAllFiles() override;
    bool DownloadFileByName(const QByteArray &name, QByteArray &data) override;

    // Packet layer.
    void ScramblePacket(QByteArray &packet, int length);
    void Descramble(QByteArray &bytes);
    bool SendPacket(const QByteArray &packet, int length);
    bool SendPacketGetAck(const QByteArray &packet, int length, uint8_t &ack);
    bool SendReadMemory(quint16 address);
    bool ReadMemory(quint16 address, QByteArray &reply, int expectedLength, uint8_t &ack);
    bool ReadReply(QByteArray &reply, int expectedLength);
    bool ReadReplyToZero(QByteArray &reply);
    bool WriteMemory(quint16 address, qint32 value);
    bool SendShortCommand(quint16 code);
    bool SendCommandValue14(quint16 code, int value);
    bool SendCommandValue32(quint16 code, qint32 value);
    bool Identify();
    bool EnsureIdle();
    bool ReadStatusWord(qint32 &word);
    bool ReadMachineStatus(qint32 &word);
    bool IsNewerBoard() const;


    quint16 localUdpPort = 40200;
    quint16 controllerUdpPort = 50200;
    float xRange = 0.0f;
    float yRange = 0.0f;
    QString modelName;
    // The controller model code, 5 until the controller reports another; 6 and 7 switch the
    // air assist between high and low.
    int controllerModel = 5;
    bool magicUnknown = true;
    bool transferMode = false;
    bool EnableZ = false;
    bool RelativeZOnly = true;
    bool OptimizeZ = false;
    bool EnableU = false;
    bool YstromVorta = false;
    bool FrameBoundsCheck = true;
    bool Laser2Enabled = false;
    bool combinedMove = true;
    int magicIndex = 0;
    bool identified = false;
    uint8_t magic;
    uint8_t ackByte;
    int boardType = 5;
    uint8_t laserMask = 1;
    int networkTimeout = 5000;
    float jobProgress = -1.0f;
    // Transfer progress; the user interface draws it from its signals.
    DspTransferProgress progress{this};
    // The longest wait for a frame to end, and the longest firmware text kept.
    int frameWaitMs = 60000;
    // The longest wait for the controller to confirm a deletion.
    int deleteWaitMs = 60000;
    // The controller holds at most 99 files; a name is a short text.
    static constexpr int kMaxFiles = 99;
    static constexpr int kMaxNameBytes = 256;
    static constexpr int kMaxFirmwareText = 64;
    float JobStartDelay = 0.0f;
    float JobEndDelay = 0.0f;

private:
    bool isNetworkKind() const;
    // count -1: the controller keeps no table.
    bool readScanHeader(int &count);
    bool sendAwaitingAck(const QByteArray &packet, int length, int waitMs, bool failAtNonAck,
                         uint8_t *ack);
    void setMagic(uint8_t newMagic);
    bool readMemoryValue(quint16 address, qint32 &value);
    // A memory read whose answer must name the address asked for.
    bool readRegister(quint16 address, qint32 &value);
    bool readLength(quint16 address, float &mm);
    bool sendSpeed(float speedMmS);
    bool sendMovePowers(float powerPct);
    bool moveToPoint(float x, float y);
    bool jogCode(char axis, float direction, bool press, quint16 &code) const;
    bool sendJogCode(quint16 code);
    bool sendFrameMove(qint32 fromX, qint32 fromY, qint32 x, qint32 y);
    int rotaryAxisChoice() const;
    bool writeRotaryEnable(bool enabled);
    bool finishRotaryChange();
    bool sendPayload(const QByteArray &payload);
    void identifyBoard(const QByteArray &reply);
    bool readBoardDetails();
    bool controlCommand(bool (*fits)(qint32 word), quint16 code);
    bool readyForFiles();
    bool readFileCount(int &count);
    bool readFileName(int number, QByteArray &name);
    bool byName(const QByteArray &name, const std::function<bool(int)> &byIndex);
    bool sendFileCommand(int b0, int b1, int fileNumber, int repeatNumber = -1);
    int prepareStoredFile(int fileCount, QByteArray &name);
    void message(const char *text);
};
