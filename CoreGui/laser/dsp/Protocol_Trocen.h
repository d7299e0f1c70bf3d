#pragma once

#include "DspXorPackets.h"
#include "DspXorProtocol.h"
#include "TrocenJobWriter.h"

#include <QtCore/QByteArray>
#include <cstdint>

// Trocen AWC DSP controllers: XOR-keyed packets acknowledged by the command word on UDP, the key
// search at start, status, job control and job transfer.
class Protocol_Trocen : public DspXorProtocol
{
    Q_OBJECT

public:
    Protocol_Trocen();

    QString DeviceTypeName() override;
    bool ReadBedSize(float &width, float &height) override;
    bool GetUDPPorts(quint16 &localPort, quint16 &controllerPort) override;
    bool GetUSBIds(QVector<int> &ids) override;
    void SetConnection(Connection *newConnection) override;
    void LoadDeviceSettings() override;
    // A feed table with a wait after each feed; the job carries both.
    bool SupportsFeeder() override { return true; }
    bool SupportsFeedDelay() override { return true; }

    bool Start() override;
    bool Pause() override;
    bool Resume() override;
    bool Stop() override;
    int LaserCount() override { return 2; }
    int LaserMask() override { return Laser2Enabled ? 3 : 1; }
    bool IsNewFirmware() override { return newFirmware; }
    bool ControllerOriginNeedsSetting() override;

    // Speed and power are not sent: the controller moves at its own idle speed.
    bool MoveTo(float x, float y, float speed, float powerPct, bool absolute) override;
    bool Jog(char axis, float direction, float speed) override;
    bool StopJog(char axis, float direction) override;
    bool Home(float speed) override;

    bool ShowFrame(const Rect2 &bounds, const JobParameters &params, float speed, float powerPct,
                   bool keepLaserOn, bool wait) override;
    // Point by point at the controller's own speed, waiting for each; no laser.
    bool ShowTightFrame(const QVector<Point2> &outline, const JobParameters &params, float speed,
                        float powerPct, bool keepLaserOn, bool wait) override;
    bool SetUserOrigin() override;
    bool ClearUserOrigin() override;
    bool GetUserOrigin(float &x, float &y) override;
    QMap<QString, quint16> AxisMap(const QMap<int, QVariant> &machineSettings) override;

    // Controller parameters, read and written one packet each; ids as the settings dialog keeps
    // them (an address, or axis register << 16 | bit).
    void SettingsTable(QVector<MachineSetting> &rows) override;
    bool ReadSettings(QMap<int, QVariant> &values) override;
    bool WriteSettings(const QMap<int, QVariant> &values) override;
    bool ReadSettingValues(QVector<QPair<quint16, qint32>> &words) override;
    // Refused, nothing sent, unless two status reads find the controller idle.
    bool WriteSettingValues(const QVector<QPair<quint16, qint32>> &words);
    static QVector<quint16> SettingAddresses();
    static void DecodeSettings(const QVector<QPair<quint16, qint32>> &words,
                               QMap<int, QVariant> &values);
    // False (nothing to write) when a value does not fit its word or an axis bit comes without
    // its register word.
    static bool EncodeSettings(const QMap<int, QVariant> &values,
                               QVector<QPair<quint16, qint32>> &words);
    bool CanReadMachineDynamics() override { return true; }
    bool ReadMachineDynamics(MachineDynamics &dynamics) override;
    static bool DynamicsFromSettings(const QMap<int, QVariant> &settings, MachineDynamics &dynamics);

    // Controller files, numbered from 1 on the wire; no run times.
    bool ListFiles(QVector<FileEntry> &files, bool withTimes) override;
    bool ReadFileList(QVector<FileEntry> &list);
    // The names of files first.. in a reply, one pair each ("?" for an entry not found).
    static void TrocenNameWalk(const QByteArray &reply, int offset, int first, int count,
                               QVector<FileEntry> &list);
    int UploadFile(const QByteArray &data, bool scrambled, bool runAfter) override;
    bool RunFileByIndex(int index) override;
    bool RunFileByName(const QByteArray &name) override;
    bool DeleteFileByIndex(int index) override;
    bool DeleteFileByName(const QByteArray &name) override;
    bool DeleteAllFiles() override;

    QString JobFileType() override;
    QStringList JobFileFilters() override;
    int SendJob(const QByteArray &job, int option, bool asCommands) override;
    bool GenerateCuts(CutBuilder *plan, const JobParameters &params, QByteArray &out,
                      bool scramble) override;
    // Encodes a plan already read from the planner; the config brings the preview renderings.
    bool GenerateJob(const DspCutPlan &plan, const JobParameters &params, QByteArray &out,
                     bool scramble, TrocenJobConfig cfg = TrocenJobConfig());
    int TransferJob(QByteArray data, bool scrambled, bool storing);

    // Packet layer.
    void Descramble(QByteArray &bytes);
    bool ReadReply(QByteArray &reply, int expectedLength, int timeoutMs);
    bool Transact(QByteArray &packet, int length, QByteArray &reply,
                  int expectedLength) override;
    bool SendShortCommand(quint16 code);
    bool SendPacket(QByteArray &packet);
    bool SendBuiltPacket(QByteArray &packet);
    bool ReadStatus(qint32 &value);
    bool QueryState(int &mode);
    bool QueryNewFirmware(bool &flag);
    bool Probe();


    quint16 localUdpPort = 2031;
    quint16 controllerUdpPort = 2027;
    uint8_t firmwareVersion = 0;
    bool newFirmware = false;
    bool Laser2Enabled = false;
    // The longest wait for the controller to reach one frame point.
    int frameStepWaitMs = 10000;
    // Names are read 40 to a packet; a name is at most 12 bytes; a controller holds far fewer
    // than 1000 files.
    static constexpr int kNameBatch = 40;
    static constexpr int kMaxNameBytes = 12;
    static constexpr int kMaxFiles = 999;

protected:
    bool moveAxis(bool isX, float distance, float speed, float powerPct, bool absolute) override;

private:
    QByteArray commandPacket(std::initializer_list<int> commands) const;
    // One register read and the controller's answer, acknowledgement included on UDP.
    bool queryRegister(quint16 reg, QByteArray &reply);
    bool readRegisters(const QVector<quint16> &registers, QMap<quint16, qint32> &values);
    // Reads length registers into their fields (mm); true when the last one answered.
    bool readLengths(const QVector<DspLengthRegister> &lengths) override;
    // An open connection and a controller that reports itself idle.
    bool idleForMove();
    bool sendMove(float x, float y);
    bool fileCommand(int b1, int number, int last = -1);
    bool fileNumberFor(int index, int &number);
};
