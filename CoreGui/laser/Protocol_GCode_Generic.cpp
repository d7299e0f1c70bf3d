#include "Protocol_GCode_Generic.h"

#include "Connection_Serial.h"
#include "DeviceProfile.h"
#include "GCodeBlocks.h"
#include "GCodeProfiles.h"
#include "Protocol_GCode_Thread.h"
#include "Protocol_GCode_Thread_Grbl.h"
#include "Protocol_GCode_Thread_Marlin.h"
#include "Protocol_GCode_Thread_Smoothie.h"

#include <QJsonObject>

Protocol_GCode_Generic::Protocol_GCode_Generic()
{
    sScale = 1000.0f;
    baudRate = 115200;
    targetBufferSize = 128;
    homeOnConnect = false;
    enableUserFinish = false;
    jobValues = MakeGCodeValues();
    immediateValues = MakeGCodeValues();
    blocks = new GCodeBlocks();
    profiles = new GCodeProfiles(blocks);
    profiles->flavour = GCodeProfiles::Grbl;
    profileConfig = profiles->ProfileConfig(GCodeProfiles::Grbl);
}

Protocol_GCode_Generic::~Protocol_GCode_Generic()
{
    StopThread(); // the thread may still read the blocks
    delete profiles;
    delete blocks;
}

QString Protocol_GCode_Generic::DeviceTypeName()
{
    return QStringLiteral("Custom GCode");
}

void Protocol_GCode_Generic::SetConnection(Connection *newConnection)
{
    connection = newConnection;
    if (connection == nullptr || !AllowsComms())
        return;
    baudRate = profileConfig.baudRate > 0 ? profileConfig.baudRate : baudRate;
    enableDTR = profileConfig.enableDTR;
    useHardwareFlow = profileConfig.useHardwareFlow;
    bool textBased = true;
    QString targetPort;
    if (profile != nullptr) {
        profile->GetInt("BaudRate", baudRate);
        profile->GetBool("EnableDTR", enableDTR);
        profile->GetBool("IsTextBased", textBased);
        profile->GetString("TargetPort", targetPort);
        profile->GetBool("UseHardwareFlow", useHardwareFlow);
        int size = targetBufferSize;
        if (profile->GetInt("TargetBufferSize", size) && size > 0)
            targetBufferSize = size;
    }
    if (auto *serial = qobject_cast<Connection_Serial *>(connection)) {
        serial->BaudRate = baudRate;
        serial->EnableDTR = enableDTR;
        serial->UseHardwareFlow = useHardwareFlow;
        serial->SetTextBased(textBased);
        if (!targetPort.isEmpty())
            serial->SetPortName(targetPort);
    }
    connection->OpenPort();
}

void Protocol_GCode_Generic::SelectFlavor()
{
    QString key = QStringLiteral("grbl");
    if (profile != nullptr)
        profile->GetString("GCodeFlavor", key);
    profiles->flavour = profiles->FlavorIndex(key);
    profileConfig = profiles->ProfileConfig(profiles->flavour);
}

void Protocol_GCode_Generic::SetDeviceProfile(DeviceProfile *newProfile)
{
    profile = newProfile;
    SelectFlavor();
    LoadGenericSettings();
}

void Protocol_GCode_Generic::LoadGenericSettings()
{
    const bool grbl = profiles->flavour == GCodeProfiles::Grbl;
    supportsContinuousJogXY = supportsContinuousJogZ = supportsContinuousJogA = grbl;
    QString commentChars = QStringLiteral(";");
    bool userBlocksPresent = false;
    QVariantMap userBlocks;
    variableLaserPower = ProfileBoolSetting("VariableLaserPower");
    if (profile != nullptr) {
        profile->GetBool("SupportsContinuousJogXY", supportsContinuousJogXY);
        profile->GetBool("SupportsContinuousJogZ", supportsContinuousJogZ);
        profile->GetBool("SupportsContinuousJogA", supportsContinuousJogA);
        profile->GetBool("DwellIsMilliseconds", dwellIsMilliseconds);
        profile->GetBool("ToolStateIsAutomatic", toolStateIsAutomatic);
        profile->GetString("CommentChars", commentChars);
        profile->GetBool("SuppressComments", suppressComments);
        userBlocksPresent = profile->GetMap("GCodeBlocks", userBlocks);
    }
    if (commentChars.isEmpty())
        commentChars = QStringLiteral(";");
    commentOpen = commentChars.at(0);
    commentClose = commentChars.size() > 1 ? commentChars.at(1) : QChar();
    blocks->SetSyntaxOptions(commentOpen, commentClose, suppressComments);

    profiles->userBlocks.clear();
    if (userBlocksPresent)
        profiles->userBlocks = userBlocks;
    profiles->LoadDefaults();
    profiles->ApplyFlavor(false);
}

void Protocol_GCode_Generic::SetBlocks(const QVariantMap &userBlocks)
{
    QVariantMap kept;
    for (auto it = userBlocks.constBegin(); it != userBlocks.constEnd(); ++it) {
        const QString text = it.value().toString();
        GCodeBlock block;
        if (blocks->Block(it.key(), block) && (text.isEmpty() || text == block.defaultText))
            continue;
        kept.insert(it.key(), text);
    }
    profiles->userBlocks = kept;
    if (profile != nullptr)
        profile->SetMap("GCodeBlocks", kept);
    profiles->ApplyFlavor(false);
}

void Protocol_GCode_Generic::LoadDeviceSettings()
{
    SelectFlavor();
    LoadGenericSettings();
    LoadClassicSettings();
    if (profiles->flavour == GCodeProfiles::Smoothie) {
        blocks->powerDecimals = 3;
    } else {
        blocks->coordinateDecimals = 3;
        blocks->powerDecimals = 1;
    }
}

bool Protocol_GCode_Generic::Start()
{
    // The base flavour has no controller conversation of its own: no thread, no start.
    return StartStreaming([this] { return CreateThread(); });
}

Protocol_GCode_Thread *Protocol_GCode_Generic::CreateThread()
{
    switch (profiles->flavour) {
    case GCodeProfiles::Grbl:
    case GCodeProfiles::GrblM3:
    case GCodeProfiles::GerbilStm:
        return new Protocol_GCode_Thread_Grbl(this);
    case GCodeProfiles::Smoothie:
        return new Protocol_GCode_Thread_Smoothie(this);
    case GCodeProfiles::Marlin:
    case GCodeProfiles::LinuxCnc:
        return new Protocol_GCode_Thread_Marlin(this);
    default:
        return nullptr;
    }
}

bool Protocol_GCode_Generic::AllowsComms()
{
    bool allow = true;
    if (profile != nullptr)
        profile->GetBool("AllowComms", allow);
    return allow && profileConfig.allowComms;
}

bool Protocol_GCode_Generic::HasConsole()
{
    return AllowsComms();
}

bool Protocol_GCode_Generic::IsGrbl()
{
    return profiles->flavour == GCodeProfiles::Grbl || profiles->flavour == GCodeProfiles::GrblM3;
}

bool Protocol_GCode_Generic::HasGenericGCodeConfig()
{
    return true;
}

bool Protocol_GCode_Generic::HasBaudRateChoice()
{
    return true;
}

int Protocol_GCode_Generic::GetBaudRate()
{
    return ProfileBaudRate();
}

void Protocol_GCode_Generic::SetBaudRate(int baud)
{
    StoreProfileBaudRate(baud);
}

bool Protocol_GCode_Generic::SupportsAutoFocus()
{
    return true;
}

bool Protocol_GCode_Generic::SupportsConstantPowerOption()
{
    return profiles->flavour == GCodeProfiles::Grbl;
}

bool Protocol_GCode_Generic::SupportsCutThrough()
{
    return profiles->flavour == GCodeProfiles::Grbl;
}

bool Protocol_GCode_Generic::UsesSValue()
{
    return true;
}

float Protocol_GCode_Generic::PowerScale()
{
    return ProfilePowerScale();
}

void Protocol_GCode_Generic::SetPowerScale(float sValueFor100Pct)
{
    StoreProfilePowerScale(sValueFor100Pct);
}

bool Protocol_GCode_Generic::CanFire()
{
    return blocks->HasCommand(QStringLiteral("fire_on"))
        && blocks->HasCommand(QStringLiteral("fire_off"));
}

bool Protocol_GCode_Generic::SupportsContinuousFrame()
{
    return false;
}

bool Protocol_GCode_Generic::CanJogContinuousXY()
{
    return supportsContinuousJogXY;
}

bool Protocol_GCode_Generic::CanJogContinuousZ()
{
    return supportsContinuousJogZ;
}

bool Protocol_GCode_Generic::CanJogContinuousA()
{
    return supportsContinuousJogA;
}

void Protocol_GCode_Generic::SetEstimatedJobTime(float)
{
}

bool Protocol_GCode_Generic::IsQuietError(const QString &line)
{
    return line.startsWith(QLatin1String("error:15"));
}

QString Protocol_GCode_Generic::FlavorName(int index) const
{
    return profiles->FlavorName(index);
}

QString Protocol_GCode_Generic::FlavorTitle(int index) const
{
    return profiles->FlavorTitle(index);
}

bool Protocol_GCode_Generic::SendRawCommand(const QByteArray &command, bool waitForReply)
{
    // Smoothieware wants a blank line after a console command.
    if (profiles->flavour == GCodeProfiles::Smoothie)
        return Protocol_GCode_Base::SendRawCommand(command + '\n', waitForReply);
    return Protocol_GCode_Base::SendRawCommand(command, waitForReply);
}
