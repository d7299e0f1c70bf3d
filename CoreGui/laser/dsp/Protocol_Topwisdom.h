#pragma once

#include "DspCutPlan.h"
#include "DspTransferProgress.h"
#include "Protocol.h"

#include <QtCore/QByteArray>
#include <cstdint>

// TopWisdom DSP controllers: XOR-keyed packets over serial or USB, the key probe at start, job
// control and job transfer.
class Protocol_Topwisdom : public Protocol
{
    Q_OBJECT

public:
    Protocol_Topwisdom();

    QString DeviceTypeName() override;
    bool GetTCPPort(quint16 &port) override;
    bool GetUSBIds(QVector<int> &ids) override;
    void SetConnection(Connection *newConnection) override;
    void LoadDeviceSettings() override;
    // The controller holds a minimum power per layer.
    bool SupportsMinPower() override { return true; }

    bool Start() override;
    bool IsConnected() override;
    bool IsDeviceReady() override { return identified; }
    float JobProgress() override { return jobProgress; }
    bool Pause() override;
    bool Resume() override;
    bool Stop() override;

    bool GetPosition(float &x, float &y, float &z, float &u) override;
    bool MoveX(float x, float speed, float powerPct, bool absolute) override;
    bool MoveY(float y, float speed, float powerPct, bool absolute) override;
    bool MoveZ(float z, float speed, float powerPct, bool absolute) override;
    bool Home(float speed) override;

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
    void ScramblePacket(QByteArray &packet, int length);
    bool ReadReply(QByteArray &reply, int expectedLength, int timeoutMs);
    bool Transact(QByteArray &packet, int length, QByteArray &reply, int expectedLength);
    bool SendShortCommand(quint16 code);
    bool SendByteCommand(uint8_t code);
    bool Probe();


    bool keyUnknown = true;
    bool transferMode = false;
    bool EnableZ = false;
    bool RelativeZOnly = true;
    bool OptimizeZ = false;
    bool identified = false;
    uint8_t key = 0;
    uint8_t keyPair[2] = {0, 0};
    int keyIndex = 0;
    int replyOffset = 0;
    int networkTimeout = 5000;
    float jobProgress = -1.0f;
    // Transfer progress; the user interface draws it from its signals.
    DspTransferProgress progress{this};
    float xRange = 0.0f;
    float yRange = 0.0f;
    // The project's remembered controller file name and file path.
    QByteArray targetName;
    QString projectPath;

private:
    void setKey(uint8_t newKey);
};
