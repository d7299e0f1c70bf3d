#pragma once

#include "DspCutPlan.h"
#include "DspXorPackets.h"
#include "DspXorProtocol.h"

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <cstdint>

// TopWisdom DSP controllers: XOR-keyed packets over serial or USB, the key probe at start, job
// control and job transfer.
class Protocol_Topwisdom : public DspXorProtocol
{
    Q_OBJECT

public:
    Protocol_Topwisdom();

    QString DeviceTypeName() override;
    bool ReadBedSize(float &width, float &height) override;
    bool GetTCPPort(quint16 &port) override;
    bool GetUSBIds(QVector<int> &ids) override;
    void SetConnection(Connection *newConnection) override;
    void LoadDeviceSettings() override;

    bool Start() override;
    bool Pause() override;
    bool Resume() override;
    bool Stop() override;

    // Motion: lengths mm, speeds mm/s; the controller takes no power with a move, and no Z.
    bool MoveTo(float x, float y, float speed, float powerPct, bool absolute) override;
    bool Jog(char axis, float direction, float speed) override;
    bool StopJog(char axis, float direction) override;
    bool Home(float speed) override;

    bool ShowFrame(const Rect2 &bounds, const JobParameters &params, float speed, float powerPct,
                   bool keepLaserOn, bool wait) override;
    // Traces at the speed given, without laser.
    bool ShowTightFrame(const QVector<Point2> &outline, const JobParameters &params, float speed,
                        float powerPct, bool keepLaserOn, bool wait) override;
    bool SetUserOrigin() override;
    bool ClearUserOrigin() override;
    bool GetUserOrigin(float &x, float &y) override;
    QMap<QString, quint16> AxisMap(const QMap<int, QVariant> &machineSettings) override;

    // Controller parameters, read and written one packet each; ids as the settings dialog keeps
    // them (an address, or register << 16 | mask).
    void SettingsTable(QVector<MachineSetting> &rows) override;
    bool ReadSettings(QMap<int, QVariant> &values) override;
    bool WriteSettings(const QMap<int, QVariant> &values) override;
    bool ReadSettingValues(QVector<QPair<quint16, qint32>> &words) override;
    bool WriteSettingValues(const QVector<QPair<quint16, qint32>> &words);
    static QVector<quint16> SettingAddresses();
    static void DecodeSettings(const QVector<QPair<quint16, qint32>> &words,
                               QMap<int, QVariant> &values);
    // False (nothing to write) when a value does not fit its word or a field comes without its
    // register word.
    static bool EncodeSettings(const QMap<int, QVariant> &values,
                               QVector<QPair<quint16, qint32>> &words);

    // Controller files, numbered from 0 on the wire, with their run times.
    bool ListFiles(QVector<FileEntry> &files, bool withTimes) override;
    bool ReadFileList(QVector<FileEntry> &list);
    // One stored name with its closing zero byte; false when none came.
    bool ReadFileName(int index, QByteArray &name);
    // The index of a stored name; false when it is not there or the lookup failed.
    bool FindFile(const QByteArray &name, int &index);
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
    // Encodes a plan already read from the planner.
    bool GenerateJob(const DspCutPlan &plan, const JobParameters &params, QByteArray &out,
                     bool scramble);
    int TransferJob(QByteArray data, bool scrambled, bool storing);

    // Packet layer.
    bool ReadReply(QByteArray &reply, int expectedLength, int timeoutMs);
    bool Transact(QByteArray &packet, int length, QByteArray &reply,
                  int expectedLength) override;
    bool SendShortCommand(quint16 code);
    bool SendByteCommand(uint8_t code);
    bool Probe();


    bool EnableZ = false;
    bool RelativeZOnly = true;
    bool OptimizeZ = false;
    // The list is read until an empty name; no controller holds more than this many.
    static constexpr int kMaxFiles = 100;
    static constexpr int kMaxNameBytes = 256;

protected:
    bool moveAxis(bool isX, float distance, float speed, float powerPct, bool absolute) override;

private:
    // Reads length registers (mm) in one packet; true when the controller answered.
    bool readLengths(const QVector<DspLengthRegister> &lengths) override;
    bool appendMove(QByteArray &packet, float x, float y);
    bool appendMoveSettings(QByteArray &packet, float speed);
    bool sendFrameMove(float x, float y);
    // A frame handed over is traced for at least this long; another is not queued behind it.
    bool frameTracing() const;
    QElapsedTimer frameStarted;
    qint64 frameTraceMs = 0;
    bool fileCommand(int b1, int number, int last = -1);
    bool byName(const QByteArray &name, bool run);
};
