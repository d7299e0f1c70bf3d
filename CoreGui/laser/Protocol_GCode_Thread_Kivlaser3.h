#pragma once

#include "Protocol_GCode_Thread.h"

#include <QByteArray>
#include <QMutex>

#include <atomic>
#include <cstdint>

// The streaming thread of the Kivlaser Pro: its status reports carry the machine type and
// state, the laser temperature and a further value besides the position; "fire" lines go
// unacknowledged.
class Protocol_GCode_Thread_Kivlaser3 : public Protocol_GCode_Thread
{
    Q_OBJECT

public:
    explicit Protocol_GCode_Thread_Kivlaser3(Protocol_GCode_Base *owner);

    void ParseStatusReport(QByteArray line) override;
    bool FireLinesUnacknowledged() override;
    bool EmptyLinesAnswered() override;
    // One "<...|...>" report: position into the protocol, the rest into the fields here.
    void ParseReply(const QByteArray &line);

    // The texts are read by the GUI thread: only through these copies.
    QByteArray MachineType() const;
    QByteArray MachineStateText() const;

    std::atomic<float> laserTemperature{0.0f};
    std::atomic<int32_t> ssdfValue{0};

private:
    mutable QMutex fieldsMutex;
    QByteArray machineType;
    QByteArray machineState;
};
