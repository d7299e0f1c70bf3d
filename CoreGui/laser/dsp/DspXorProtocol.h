#pragma once

#include "DspTransferProgress.h"
#include "DspXorPackets.h"
#include "Protocol.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QVariant>
#include <QtCore/QVector>
#include <cstdint>

// What the controllers with XOR-keyed packets share: the key and its search, the link state, the
// transfer progress, and the settings read as register words in one packet.
class DspXorProtocol : public Protocol
{
    Q_OBJECT

public:
    bool IsConnected() override;
    // Each exchange opens the link for its own time: a bound link can take a command even idle.
    bool CanSend() override;
    bool IsDeviceReady() override { return identified; }
    float JobProgress() override { return jobProgress; }
    // The controller holds a minimum power per layer.
    bool SupportsMinPower() override { return true; }
    bool SupportsUserOrigin() override { return true; }
    bool SupportsGoToOrigin() override { return true; }
    // The rotary set-up lives in the controller's own settings, not here.
    bool SupportsRotary() override { return false; }
    int RotaryAxisUnits(int axisChoice) override;
    bool FocusZ(float) override { return true; }
    // Framed again each time the head comes to rest; a frame still traced is not queued twice.
    bool SupportsContinuousFrame() override { return true; }
    // The axis settings are step lengths (distance per step), so a calibration divides.
    bool SupportsAxisCalibration() override { return true; }
    bool CalibrationDivides() override { return true; }
    bool HasSettingsTable() override { return true; }
    bool CanSendFile() override { return true; }
    // Jobs stay in the controller's memory: the files dock and the Send button serve them.
    bool HasFileStorage() override { return true; }
    bool FilesByIndex() override { return true; }
    // Head positions in mm.
    bool GetPosition(float &x, float &y, float &z, float &u) override;
    bool GetPositionXY(float &x, float &y) override;
    // The controller moves both axes at once: a move along one keeps the other where it is.
    bool MoveX(float x, float speed, float powerPct, bool absolute) override;
    bool MoveY(float y, float speed, float powerPct, bool absolute) override;
    // No Z moves from here.
    bool MoveZ(float z, float speed, float powerPct, bool absolute) override;

    void ScramblePacket(QByteArray &packet, int length);
    // The expected length is the protocol's own: with or without the acknowledgement it carries.
    virtual bool Transact(QByteArray &packet, int length, QByteArray &reply,
                          int expectedLength) = 0;
    virtual bool ReadSettingValues(QVector<QPair<quint16, qint32>> &words) = 0;

    bool keyUnknown = true;
    bool identified = false;
    bool transferMode = false;
    uint8_t key = 0;
    uint8_t keyPair[2] = {0, 0};
    int keyIndex = 0;
    int replyOffset = 0;
    int networkTimeout;
    float jobProgress = -1.0f;
    // Transfer progress; the user interface draws it from its signals.
    DspTransferProgress progress{this};
    float xRange = 0.0f;
    float yRange = 0.0f;

protected:
    // How long a connection stays claimed after a command, for the next one to follow.
    static constexpr int kSettleMs = 150;

    DspXorProtocol(uint8_t firstKey, int timeoutMs);
    void setKey(uint8_t newKey);
    // Reads length registers into their fields (mm).
    virtual bool readLengths(const QVector<DspLengthRegister> &lengths) = 0;
    // Reads the head position and moves to it with one axis changed.
    virtual bool moveAxis(bool isX, float distance, float speed, float powerPct, bool absolute);
    using SettingsDecoder = void (*)(const QVector<QPair<quint16, qint32>> &,
                                     QMap<int, QVariant> &);
    // Replaces values only when the controller answered.
    bool readDecodedSettings(QMap<int, QVariant> &values, SettingsDecoder decode);
    // Reads the addresses with one packet of read commands after the header; each answer is
    // nine bytes after the acknowledgement bytes.
    bool readRegisterWords(QByteArray packet, uint8_t command, int ackBytes,
                           const QVector<quint16> &addresses, const QString &progressText,
                           QVector<QPair<quint16, qint32>> &words);
};
