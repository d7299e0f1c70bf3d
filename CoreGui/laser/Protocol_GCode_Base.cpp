#include "Protocol_GCode_Base.h"

#include "DeviceProfile.h"
#include "GCodeValue.h"
#include "Protocol_GCode_Thread.h"

#include <QJsonValue>

Protocol_GCode_Base::Protocol_GCode_Base() = default;

Protocol_GCode_Base::~Protocol_GCode_Base()
{
    StopThread();
}

void Protocol_GCode_Base::StopThread()
{
    if (thread == nullptr)
        return;
    thread->stopRequested = true;
    if (!thread->wait(1000)) {
        thread->terminate();
        thread->wait();
    }
    delete thread;
    thread = nullptr;
}

bool Protocol_GCode_Base::GetTCPPort(quint16 &port)
{
    port = 23;
    if (profile != nullptr) {
        int configured = 0;
        if (profile->GetInt("NetworkPort", configured) && configured > 0 && configured < 65536)
            port = quint16(configured);
    }
    return true;
}

bool Protocol_GCode_Base::IsGCodeBased()
{
    return true;
}

void Protocol_GCode_Base::SetAxisOptions(bool swap, bool negative)
{
    swapXY = swap;
    negativeWorkspace = negative;
    xLetter = swap ? 'Y' : 'X';
    yLetter = swap ? 'X' : 'Y';
    signFactor = negative ? -1.0f : 1.0f;
}

bool Protocol_GCode_Base::UsesDTR()
{
    return true;
}

bool Protocol_GCode_Base::FindsPortItself()
{
    return false;
}

bool Protocol_GCode_Base::SupportsUserOrigin()
{
    return true;
}

bool Protocol_GCode_Base::SupportsGoToOrigin()
{
    return true;
}

bool Protocol_GCode_Base::ClearUserOrigin()
{
    if (profile == nullptr)
        return false;
    userOriginX = 0.0f;
    userOriginY = 0.0f;
    profile->SetFloat("UserOriginX", 0.0f);
    profile->SetFloat("UserOriginY", 0.0f);
    return true;
}

bool Protocol_GCode_Base::GetRotarySettings(bool &enabled, int &axis, float &steps,
                                            float &diameter)
{
    if (profile == nullptr)
        return false;
    enabled = false;
    axis = 1;
    steps = 360.0f;
    diameter = 50.0f;
    profile->GetBool("rotaryMode", enabled);
    profile->GetInt("rotaryAxis", axis);
    profile->GetFloat("rotarySteps", steps);
    profile->GetFloat("rotaryDiameter", diameter);
    return true;
}

bool Protocol_GCode_Base::SetRotarySettings(bool enabled, int axis, float steps, float diameter)
{
    if (profile == nullptr)
        return false;
    profile->SetBool("rotaryMode", enabled);
    profile->SetInt("rotaryAxis", axis);
    profile->SetFloat("rotarySteps", steps);
    profile->SetFloat("rotaryDiameter", diameter);
    return true;
}

bool Protocol_GCode_Base::GetRotaryEnabled(bool &enabled)
{
    if (profile == nullptr)
        return false;
    enabled = false;
    profile->GetBool("rotaryMode", enabled);
    return true;
}

bool Protocol_GCode_Base::SetRotaryEnabled(bool enabled)
{
    if (profile == nullptr)
        return false;
    profile->SetBool("rotaryMode", enabled);
    return true;
}

bool Protocol_GCode_Base::GetUserOrigin(float &x, float &y)
{
    x = userOriginX;
    y = userOriginY;
    return true;
}

bool Protocol_GCode_Base::SupportsFinishPosition()
{
    return true;
}

bool Protocol_GCode_Base::SupportsZ()
{
    return true;
}

bool Protocol_GCode_Base::CanJogAAxis()
{
    return true;
}

bool Protocol_GCode_Base::SupportsMaterialHeight()
{
    return true;
}

bool Protocol_GCode_Base::SupportsSkipWhite()
{
    return true;
}

bool Protocol_GCode_Base::HasConsole()
{
    return true;
}

bool Protocol_GCode_Base::SupportsStartEndDelays()
{
    return true;
}

bool Protocol_GCode_Base::SupportsOverscan()
{
    return true;
}

bool Protocol_GCode_Base::SupportsG0Overscan()
{
    return true;
}

bool Protocol_GCode_Base::SupportsOutlineFrame()
{
    return true;
}

bool Protocol_GCode_Base::IsConnected()
{
    return thread != nullptr && thread->connected;
}

bool Protocol_GCode_Base::IsBusy()
{
    return thread != nullptr && thread->busy;
}

float Protocol_GCode_Base::JobProgress()
{
    return -1.0f;
}

float Protocol_GCode_Base::JobElapsedTime()
{
    return -1.0f;
}

float Protocol_GCode_Base::JobRemainingTime()
{
    return -1.0f;
}

bool Protocol_GCode_Base::SupportsContinuousFrame()
{
    return true;
}

bool Protocol_GCode_Base::GetPosition(float &, float &, float &, float &)
{
    return false;
}

bool Protocol_GCode_Base::MoveX(float, float, float, bool)
{
    return false;
}

bool Protocol_GCode_Base::MoveY(float, float, float, bool)
{
    return false;
}

bool Protocol_GCode_Base::MoveZ(float, float, float, bool)
{
    return false;
}

bool Protocol_GCode_Base::Home(float)
{
    return false;
}

QString Protocol_GCode_Base::JobFileType()
{
    return QStringLiteral("GCode");
}

QStringList Protocol_GCode_Base::JobFileFilters()
{
    return {QStringLiteral("gc"), QStringLiteral("g"), QStringLiteral("gcode"),
            QStringLiteral("txt"), QStringLiteral("nc"), QStringLiteral("ngc")};
}

void Protocol_GCode_Base::SetEstimatedJobTime(float seconds)
{
    estimatedJobTime = seconds;
}

int Protocol_GCode_Base::SendJob(const QByteArray &, int, bool)
{
    // Nothing is handed over unless the streaming thread is connected and idle.
    return TransferFailed;
}

bool Protocol_GCode_Base::GenerateCuts(CutBuilder *, const JobParameters &, QByteArray &, bool)
{
    return false;
}

float Protocol_GCode_Base::SpeedValue(const QVector<GCodeValue> &values)
{
    if (values.size() <= GCodeVar::Speed)
        return 0.0f;
    const GCodeValue &v = values.at(GCodeVar::Speed);
    return v.set ? v.value : 0.0f;
}

float Protocol_GCode_Base::YValue(const QVector<GCodeValue> &values, bool forced)
{
    if (values.size() <= GCodeVar::Y)
        return 0.0f;
    const GCodeValue &v = values.at(GCodeVar::Y);
    if (forced)
        return v.forced ? v.forcedValue : 0.0f;
    return v.set ? v.value : 0.0f;
}

float Protocol_GCode_Base::ZValue(const QVector<GCodeValue> &values, bool forced)
{
    if (values.size() <= GCodeVar::Z)
        return 0.0f;
    const GCodeValue &v = values.at(GCodeVar::Z);
    if (forced)
        return v.forced ? v.forcedValue : 0.0f;
    return v.set ? v.value : 0.0f;
}

void Protocol_GCode_Base::LoadClassicSettings()
{
    if (profile == nullptr)
        return;
    profile->GetFloat("UserOriginX", userOriginX);
    profile->GetFloat("UserOriginY", userOriginY);
    profile->GetBool("EnableUserFinish", enableUserFinish);
    profile->GetFloat("UserFinishX", userFinishX);
    profile->GetFloat("UserFinishY", userFinishY);
    if (UsesSValue())
        profile->GetFloat("S_Scale", sScale);

    // These reset when the key is missing or not of the exact type.
    const QJsonValue skipFlag = profile->Settings.value(QStringLiteral("SkipWhiteFlag"));
    skipWhite = skipFlag.isBool() && skipFlag.toBool();
    const QJsonValue skipSpeed = profile->Settings.value(QStringLiteral("SkipWhiteSpeed"));
    skipWhiteSpeed = skipSpeed.isDouble() ? float(skipSpeed.toDouble()) : 0.0f;
    skipWhiteNoSpeed = skipWhite && skipWhiteSpeed == 0.0f;
    const QJsonValue g0 = profile->Settings.value(QStringLiteral("UseG0ForOverscan"));
    useG0ForOverscan = g0.isBool() && g0.toBool();

    profile->GetBool("EnableGrblJCommand", enableGrblJCommand);
    profile->GetBool("SmoothieClustering", clustering);
    profile->GetBool("GCodeClustering", clustering);
    profile->GetBool("ForceSValueOutput", forceSValueOutput);
    optimizeZ = false;
    profile->GetBool("OptimizeZ", optimizeZ);

    homeOnStartup = profile->HomeOnStartup;

    const QJsonValue mode = profile->Settings.value(QStringLiteral("TransferMode"));
    const int modeNumber = mode.isDouble() ? int(mode.toDouble()) : 0;
    transferMode = modeNumber != 0 ? 1 : 0;
}

float Protocol_GCode_Base::ProfilePowerScale()
{
    if (profile != nullptr)
        profile->GetFloat("S_Scale", sScale);
    return sScale;
}

void Protocol_GCode_Base::StoreProfilePowerScale(float sValueFor100Pct)
{
    sScale = sValueFor100Pct;
    if (profile != nullptr)
        profile->SetFloat("S_Scale", sValueFor100Pct);
}

int Protocol_GCode_Base::ProfileBaudRate()
{
    if (profile != nullptr)
        profile->GetInt("BaudRate", baudRate);
    return baudRate;
}

void Protocol_GCode_Base::StoreProfileBaudRate(int baud)
{
    baudRate = baud;
    if (profile != nullptr)
        profile->SetInt("BaudRate", baud);
}
