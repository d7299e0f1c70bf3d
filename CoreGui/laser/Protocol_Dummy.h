/*
 * Overrides the protocol interface with constant replies and adds no fields, so the calls can come
 * in any order without changing one another's results.
 */
#pragma once

#include "Protocol.h"

// The "No Machine" device: the design can be worked on, nothing is ever sent.
class Protocol_Dummy : public Protocol
{
    Q_OBJECT

public:
    Protocol_Dummy();

    void SetConnection(Connection *newConnection) override;
    bool AllowsComms() override;
    bool Start() override;
    QString DeviceTypeName() override;
    bool GetPosition(float &x, float &y, float &z, float &u) override;
    bool MoveX(float x, float speed, float powerPct, bool absolute) override;
    bool MoveY(float y, float speed, float powerPct, bool absolute) override;
    bool MoveZ(float z, float speed, float powerPct, bool absolute) override;
    bool CanSaveJobFile() override;
    QString JobFileType() override;
    QStringList JobFileFilters() override;
    bool Home(float speed) override;
    int SendJob(const QByteArray &job, int option, bool asCommands) override;
    // A false result leaves the output array as the caller passed it, including text already in
    // it.
    bool GenerateCuts(CutBuilder *plan, const JobParameters &params, QByteArray &out,
                      bool scramble) override;
};
