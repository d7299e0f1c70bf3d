#pragma once

#include "CutBuilder.h"
#include "DeviceProfile.h"
#include "JobParameters.h"
#include "Protocol.h"

#include <QStringList>

// A device for the job road: records what the road asks of it, answers as set.
class FakeJobProtocol : public Protocol
{
public:
    FakeJobProtocol() { profile = &device; }

    void SetConnection(Connection *c) override { connection = c; }
    bool Start() override { return true; }
    QString DeviceTypeName() override { return type; }
    bool GetPosition(float &x, float &y, float &z, float &u) override
    {
        calls << QStringLiteral("GetPosition");
        x = position.x, y = position.y, z = zHeight, u = 0;
        return positionKnown;
    }
    bool GetPositionXY(float &x, float &y) override
    {
        calls << QStringLiteral("GetPositionXY");
        x = position.x, y = position.y;
        return positionKnown;
    }
    bool GetUserOrigin(float &x, float &y) override
    {
        x = userOrigin.x, y = userOrigin.y;
        return true;
    }
    bool SupportsUserOrigin() override { return true; }
    bool MoveX(float, float, float, bool) override { return true; }
    bool MoveY(float, float, float, bool) override { return true; }
    bool MoveZ(float, float, float, bool) override { return true; }
    bool Home(float) override
    {
        calls << QStringLiteral("Home");
        return true;
    }
    QString JobFileType() override { return QStringLiteral("GCode"); }
    QStringList JobFileFilters() override { return {QStringLiteral("gc"), QStringLiteral("nc")}; }
    bool CanSend() override { return canSend; }
    bool IsGalvo() override { return galvo; }
    bool SupportsRotary() override { return true; }
    bool SupportsFeeder() override { return true; }
    bool SupportsMaterialHeight() override { return true; }
    bool DefaultRelativeZOnly() override { return relativeZ; }
    bool GetRotaryEnabled(bool &enabled) override
    {
        enabled = rotary;
        return true;
    }
    bool IsDeviceReady() override { return true; }
    bool IsGCodeBased() override { return true; }
    int SendJob(const QByteArray &job, int option, bool) override
    {
        calls << QStringLiteral("SendJob %1 %2").arg(QString::fromLatin1(job)).arg(option);
        return sendResult;
    }
    int UploadFile(const QByteArray &data, bool, bool runAfter) override
    {
        calls << QStringLiteral("UploadFile %1 run=%2").arg(QString::fromLatin1(data)).arg(runAfter);
        return sendResult;
    }
    bool GenerateCuts(CutBuilder *plan, const JobParameters &params, QByteArray &out, bool) override
    {
        calls << QStringLiteral("GenerateCuts");
        options = plan->options;
        lastParams = params;
        out = job;
        return true;
    }

    DeviceProfile device;
    QString type = QStringLiteral("Test");
    QStringList calls;
    JobParameters lastParams;
    quint32 options = 0;
    QByteArray job = "G1 X10\n";
    Point2 position;
    Point2 userOrigin;
    float zHeight = 0.0f;
    bool positionKnown = true;
    bool canSend = true;
    bool galvo = false;
    bool rotary = false;
    bool relativeZ = false;
    int sendResult = TransferDone;
};
