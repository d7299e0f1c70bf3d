/*
 * Turns laser jobs, jogs and framing runs into G-code by filling value slots and expanding named
 * text blocks such as move_cut or tool_on, so the chosen flavour decides the words. SelectFlavor
 * takes the flavour from the device profile, and LoadBlockSettings then refreshes the settings and
 * block texts. A job runs through GenerateJob, which writes a header, passes the usable paths to
 * WriteShape and closes with the end commands. The writers share jobValues, the tracked position,
 * motionState and relativeMode, and leave out what earlier lines already told the controller, so
 * their call order matters. Jogs and single commands use immediateValues instead, but
 * ShowTightFrame borrows the job writers and their state.
 */
#include "Protocol_GCode_Generic.h"

#include "DebugLog.h"
#include "Connection_Serial.h"
#include "DeviceProfile.h"
#include "GCodeBlocks.h"
#include "GCodeProfiles.h"
#include "Protocol_GCode_Thread.h"
#include "Protocol_GCode_Thread_Grbl.h"
#include "Protocol_GCode_Thread_Marlin.h"
#include "Protocol_GCode_Thread_Smoothie.h"

#include "CutBuilder.h"
#include "CutSetting.h"
#include "DisplayUnits.h"
#include "GlobalTables.h"
#include "JobParameters.h"
#include "LineHelpers.h"
#include "PathShape.h"
#include "Point2.h"
#include "Rect2.h"
#include "SubLayer.h"

#include <QDebug>
#include <QJsonObject>

#include <cmath>

// Starts out as a Grbl device until a profile is set. The profiles object is built on the blocks
// object, so blocks has to exist first.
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
    // Deleted in reverse order of creation, because profiles was constructed with a pointer to
    // blocks.
    delete profiles;
    delete blocks;
}

QString Protocol_GCode_Generic::DeviceTypeName()
{
    return QStringLiteral("Custom GCode");
}

// Stores the connection and opens its port, unless the flavour or the profile forbids
// communication. The flavour's port settings are loaded first, so that values stored in the
// profile override them.
void Protocol_GCode_Generic::SetConnection(Connection *newConnection)
{
    connection = newConnection;
    if (connection == nullptr || !AllowsComms())
        return;
    // A flavour that names no baud rate leaves the current one in place, so the port is not opened
    // at zero.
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
        // Read into a copy, so that a stored zero or negative size does not reach
        // targetBufferSize.
        int size = targetBufferSize;
        if (profile->GetInt("TargetBufferSize", size) && size > 0)
            targetBufferSize = size;
    }
    // Port parameters apply to a serial connection alone and have to be in place before OpenPort.
    // An empty port name leaves the connection's own choice.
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

// The flavour index and its configuration are changed together, since other methods read one or
// the other and expect them to agree. Without a profile the key stays "grbl".
void Protocol_GCode_Generic::SelectFlavor()
{
    QString key = QStringLiteral("grbl");
    if (profile != nullptr)
        profile->GetString("GCodeFlavor", key);
    profiles->flavour = profiles->FlavorIndex(key);
    profileConfig = profiles->ProfileConfig(profiles->flavour);
}

// The flavour comes first: LoadBlockSettings takes its defaults from profiles->flavour and
// profileConfig.
void Protocol_GCode_Generic::SetDeviceProfile(DeviceProfile *newProfile)
{
    profile = newProfile;
    SelectFlavor();
    LoadBlockSettings();
}

// Works in layers: flavour defaults first, then whatever the device profile holds, then the block
// texts. It can be called again after a settings change, as it clears the user blocks before it
// refills them.
void Protocol_GCode_Generic::LoadBlockSettings()
{
    const bool grbl = profiles->flavour == GCodeProfiles::Grbl;
    // Continuous jogging defaults to on for plain Grbl and off for the rest, GrblM3 included. The
    // profile can change it for each axis.
    supportsContinuousJogXY = supportsContinuousJogZ = supportsContinuousJogA = grbl;
    QString commentChars = QStringLiteral(";");
    bool userBlocksPresent = false;
    QVariantMap userBlocks;
    variableLaserPower = ProfileBoolSetting("VariableLaserPower");
    // A device that never stored its dwell unit or S value for 100 % takes its flavour's, as the
    // set-up pages show them: a Marlin flavour told "G4 P0.25" waits a quarter of a millisecond,
    // and "M106 S500" for half power fires at full.
    dwellIsMilliseconds = profileConfig.dwellIsMilliseconds;
    // A flavour without an S value for full power leaves the scale as it is. GenerateJob and
    // ShowTightFrame refresh sScale from PowerScale() before they write.
    if (profileConfig.sScale > 0)
        sScale = float(profileConfig.sScale);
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
    // The next step reads the first character, so an empty setting has to be replaced before that.
    if (commentChars.isEmpty())
        commentChars = QStringLiteral(";");
    // With "()" the opening character is '(' and the closing one ')'. With ";" the closing
    // character is null, as such a comment ends with its line.
    commentOpen = commentChars.at(0);
    commentClose = commentChars.size() > 1 ? commentChars.at(1) : QChar();
    blocks->SetSyntaxOptions(commentOpen, commentClose, suppressComments);

    // Emptied even when the profile has no blocks, so that the texts of the device used before do
    // not carry over. They have to be in place before ApplyFlavor runs.
    profiles->userBlocks.clear();
    if (userBlocksPresent)
        profiles->userBlocks = userBlocks;
    profiles->LoadDefaults();
    profiles->ApplyFlavor(false);
}

// Stores just the blocks that differ from their default. For a known block, an empty text or one
// equal to defaultText is dropped, which means the block goes back to its default. A name that
// blocks does not know is kept as it is. The result goes to both the live profiles object and the
// device profile, and ApplyFlavor then puts it into effect.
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

// Reads the flavour again before the settings, because the profile may have been given another one
// since. The number formats come last and depend on the flavour.
void Protocol_GCode_Generic::LoadDeviceSettings()
{
    SelectFlavor();
    LoadBlockSettings();
    LoadClassicSettings();
    if (profiles->flavour == GCodeProfiles::Smoothie) {
        // With an S scale of 1, three decimals can tell 0.1 % steps of power apart, where one
        // decimal would allow steps of 10 %. coordinateDecimals is left alone on this branch.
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

// Picks the controller conversation for the flavour; GerbilStm shares the Grbl one and LinuxCnc
// the Marlin one. A flavour without a case here gets nullptr and cannot be started.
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

// Both sides have to agree: the profile can switch communication off, but it cannot switch it on
// for a flavour that does not allow it.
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

// GerbilStm does not count here, although it runs the Grbl thread and takes jog commands. SendJob
// therefore sends its jobs without the Grbl confirmation.
bool Protocol_GCode_Generic::IsGrbl()
{
    return profiles->flavour == GCodeProfiles::Grbl || profiles->flavour == GCodeProfiles::GrblM3;
}

// Text sent as commands, such as moves and frames, goes out without the confirmation; a declined
// one returns TransferDeclined before anything is sent.
int Protocol_GCode_Generic::SendJob(const QByteArray &job, int option, bool asCommands)
{
    // The GRBL flavours talk to the same controllers as the GRBL device and check them alike.
    if (!asCommands && IsGrbl() && !ConfirmGrblJob())
        return TransferDeclined;
    return Protocol_GCode_Base::SendJob(job, option, asCommands);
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

// WriteShape asks this before it turns a start or end delay into a fired pulse. Where the answer
// is no, the delay becomes a dwell with the laser off.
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

// Both blocks are needed, because a flavour that can fire but not stop would leave the beam on.
// PowerAllowed refuses powered moves on the strength of this answer.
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

// Compares the start of the line, so text that follows the code does not matter.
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

int Protocol_GCode_Generic::GCodeFlavor()
{
    return profiles->flavour;
}

QVariantMap Protocol_GCode_Generic::UserBlocks()
{
    return profiles->userBlocks;
}

bool Protocol_GCode_Generic::SendRawCommand(const QByteArray &command, bool waitForReply)
{
    // Smoothieware wants a blank line after a console command.
    if (profiles->flavour == GCodeProfiles::Smoothie)
        return Protocol_GCode_Base::SendRawCommand(command + '\n', waitForReply);
    return Protocol_GCode_Base::SendRawCommand(command, waitForReply);
}

// --- commands ---

QByteArray Protocol_GCode_Generic::BuildNamedCommand(const QString &name)
{
    // The reset keeps a coordinate or power from an earlier jog out of this text. A block that
    // yields nothing gives an empty result, which callers such as OnConnect and ZeroAxis take as
    // nothing to send.
    GCodeBlocks::ResetValues(immediateValues);
    QByteArray out;
    blocks->BuildCommand(name, out, immediateValues, false);
    return out;
}

QByteArray Protocol_GCode_Generic::HomeCommand()
{
    return BuildNamedCommand(QStringLiteral("home"));
}

QByteArray Protocol_GCode_Generic::AbortCommand()
{
    QByteArray out = BuildNamedCommand(QStringLiteral("abort"));
    // The soft reset is one real-time byte; the line break the block gets is no part of it.
    if (out == QByteArray("\x18\n"))
        out.chop(1);
    return out;
}

// Built from immediateValues, so a call in the middle of a job leaves the words remembered in
// jobValues untouched. The second argument has no effect here.
QByteArray Protocol_GCode_Generic::ToolCommand(bool on, bool)
{
    return BuildNamedCommand(on ? QStringLiteral("tool_on") : QStringLiteral("tool_off"));
}

QByteArray Protocol_GCode_Generic::AirAssistCommand(bool on, const CutSetting *)
{
    return BuildNamedCommand(on ? QStringLiteral("air_on") : QStringLiteral("air_off"));
}

QByteArray Protocol_GCode_Generic::FocusCommand()
{
    GCodeBlocks::ResetValues(immediateValues);
    QByteArray out;
    blocks->BuildCommand(QStringLiteral("focus_z"), out, immediateValues, true);
    return out;
}

QByteArray Protocol_GCode_Generic::PauseCommand()
{
    return BuildNamedCommand(QStringLiteral("pause"));
}

QByteArray Protocol_GCode_Generic::ResumeCommand()
{
    return BuildNamedCommand(QStringLiteral("resume"));
}

// The power passes through MovePower and is then scaled to an S value: 50 % on a scale of 1000
// gives 500, if MovePower lets 50 % through. MoveAxes and its siblings hand in a power that has
// already been through MovePower, so it has to accept its own results unchanged. The call resets
// immediateValues, which is why the moves append it last.
QByteArray Protocol_GCode_Generic::FireCommand(float powerPct)
{
    GCodeBlocks::ResetValues(immediateValues);
    GCodeValue &power = immediateValues[GCodeVar::Power];
    power.value = PowerWordValue(MovePower(powerPct), PowerScale());
    power.set = true;
    QByteArray out;
    blocks->BuildCommand(QStringLiteral("fire_on"), out, immediateValues, false);
    return out;
}

QByteArray Protocol_GCode_Generic::FireOffCommand()
{
    return BuildNamedCommand(QStringLiteral("fire_off"));
}

bool Protocol_GCode_Generic::SupportsJogCommand()
{
    const int f = profiles->flavour;
    return f == GCodeProfiles::Grbl || f == GCodeProfiles::GrblM3 || f == GCodeProfiles::GerbilStm;
}

void Protocol_GCode_Generic::OnConnect()
{
    const QByteArray text = BuildNamedCommand(QStringLiteral("on_connect"));
    if (!text.isEmpty())
        SendRawCommand(text, false);
}

// The offset is written straight into a G-code word, so a missing or non-finite value becomes 0.
float Protocol_GCode_Generic::ZProbeOffset()
{
    float offset = 0.0f;
    if (profile != nullptr && !profile->GetFloat("ZProbeOffset", offset))
        offset = 0.0f;
    return std::isfinite(offset) ? offset : 0.0f;
}

bool Protocol_GCode_Generic::ProbeZ()
{
    if (!CanSendMove())
        return false;
    GCodeBlocks::ResetValues(immediateValues);
    GCodeValue &z = immediateValues[GCodeVar::ZProbe];
    z.value = ZProbeOffset();
    z.set = true;
    QByteArray text;
    if (!blocks->BuildCommand(QStringLiteral("probe_z"), text, immediateValues, false)
        || text.isEmpty())
        return false;
    // Sent with asCommands false, so on the Grbl flavours the confirmation in SendJob applies to a
    // probe, unlike to a jog.
    return SendJob(text, 0, false) == TransferDone;
}

// --- moves ---

bool Protocol_GCode_Generic::PowerAllowed(float power)
{
    // Nothing could switch the laser off again after the move.
    return power <= 0.0f || CanFire();
}

bool Protocol_GCode_Generic::SendMove(const QByteArray &command)
{
    LogCommand(command);
    return SendJob(command, 0, true) == TransferDone;
}

// The speed picks the block: above zero it is move_cut with speed and power words, otherwise
// move_rapid with neither, whatever the power. The caller has to reset immediateValues and fill in
// its target coordinates first.
void Protocol_GCode_Generic::AppendMoveBlock(QByteArray &out, float speed, float power)
{
    if (speed > 0.0f) {
        GCodeValue &s = immediateValues[GCodeVar::Speed];
        s.value = speed;
        s.set = true;
        GCodeValue &p = immediateValues[GCodeVar::Power];
        p.value = PowerWordValue(power, PowerScale());
        p.set = true;
    }
    blocks->BuildCommand(speed > 0.0f ? QStringLiteral("move_cut") : QStringLiteral("move_rapid"),
                         out, immediateValues, false);
}

namespace {

// Value and flag are set together, because the writers check the flag before they trust the value.
// A real 0 can thus be told from nothing stored.
void setValue(GCodeValues &values, int id, float v)
{
    values[id].value = v;
    values[id].set = true;
}

} // namespace

// Writes the four results only after the query has succeeded, so on failure the caller's variables
// keep their values. It resets immediateValues, so call it before filling in a move.
bool Protocol_GCode_Generic::GetPosition(float &x, float &y, float &z, float &u)
{
    if (!CanSendMove())
        return false;
    GCodeBlocks::ResetValues(immediateValues);
    QByteArray query;
    if (!blocks->BuildCommand(QStringLiteral("get_pos"), query, immediateValues, true)
        || query.isEmpty())
        return false;
    if (!QueryFreshPosition(query))
        return false;
    x = position[0];
    y = position[1];
    z = position[2];
    u = position[3];
    return true;
}

// Where jog moves are in use, the whole request goes to SendJogMoveXY and powerPct plays no part.
// Otherwise one command text is built: units, work offset, distance mode, the move, back to
// absolute, then the end block. An axis whose flag is false gets no value, so it is left out
// instead of being sent to 0.
bool Protocol_GCode_Generic::MoveAxes(bool withX, float x, bool withY, float y, float speed,
                                      float powerPct, bool absolute)
{
    if (UsesJogMoves())
        return SendJogMoveXY(withX, x, withY, y, speed, absolute);
    const float power = MovePower(powerPct);
    if (!CanSendMove() || !PowerAllowed(power))
        return false;
    QByteArray command;
    GCodeBlocks::ResetValues(immediateValues);
    // SetMode takes 1 for absolute, 2 for relative, 3 for metric and 4 for inch.
    blocks->SetMode(DisplayUnitsIndex > 1 ? 4 : 3, command, immediateValues);
    command += "G54\n";
    blocks->SetMode(absolute ? 1 : 2, command, immediateValues);
    if (withX)
        setValue(immediateValues, GCodeVar::X, x);
    if (withY)
        setValue(immediateValues, GCodeVar::Y, y);
    AppendMoveBlock(command, speed, power);
    // A relative jog must not leave the controller in relative mode, or it would read the next
    // absolute coordinates as distances.
    blocks->SetMode(1, command, immediateValues);
    blocks->BuildCommand(QStringLiteral("end_cmd"), command, immediateValues, false);
    // With power the beam stays on after the move, until a fire_off is sent. FireCommand has to
    // come last because it clears the values used above.
    if (power > 0.0f)
        command += FireCommand(power);
    return SendMove(command);
}

bool Protocol_GCode_Generic::MoveZ(float z, float speed, float powerPct, bool absolute)
{
    if (UsesJogMoves())
        return SendJogMoveZA(true, z, false, 0.0f, speed, absolute);
    const float power = MovePower(powerPct);
    if (!CanSendMove() || !PowerAllowed(power))
        return false;
    // NegativeZ flips the direction for the block path alone: a z of 5 goes out as -5. The jog
    // path above has already returned with z as given.
    if (ProfileBoolSetting("NegativeZ"))
        z = -z;
    QByteArray command;
    GCodeBlocks::ResetValues(immediateValues);
    blocks->SetMode(DisplayUnitsIndex > 1 ? 4 : 3, command, immediateValues);
    command += "G54\n";
    blocks->SetMode(absolute ? 1 : 2, command, immediateValues);
    setValue(immediateValues, GCodeVar::Z, z);
    AppendMoveBlock(command, speed, power);
    blocks->SetMode(1, command, immediateValues);
    blocks->BuildCommand(QStringLiteral("end_cmd"), command, immediateValues, false);
    if (power > 0.0f)
        command += FireCommand(power);
    return SendMove(command);
}

bool Protocol_GCode_Generic::MoveU(float u, float speed, float powerPct, bool absolute)
{
    if (UsesJogMoves())
        return SendJogMoveZA(false, 0.0f, true, u, speed, absolute);
    const float power = MovePower(powerPct);
    if (!CanSendMove() || !PowerAllowed(power))
        return false;
    QByteArray command;
    GCodeBlocks::ResetValues(immediateValues);
    // The rotary value is not a length in display units: always metric. The move block
    // carries its own motion word.
    blocks->SetMode(3, command, immediateValues);
    command += "G54\n";
    blocks->SetMode(absolute ? 1 : 2, command, immediateValues);
    setValue(immediateValues, GCodeVar::Rotary, u);
    AppendMoveBlock(command, speed, power);
    blocks->SetMode(1, command, immediateValues);
    blocks->BuildCommand(QStringLiteral("end_cmd"), command, immediateValues, false);
    if (power > 0.0f)
        command += FireCommand(power);
    return SendMove(command);
}

// Moves XY first and Z afterwards as two separate lines, each with its own speed, and does not use
// the jog path. A relative move of 0, 0 skips the XY line, as there is nowhere to go.
bool Protocol_GCode_Generic::MoveToXYZ(float x, float y, float z, float speedXY, float speedZ,
                                       float powerPct, bool absolute)
{
    const float power = MovePower(powerPct);
    if (!CanSendMove() || !PowerAllowed(power))
        return false;
    QByteArray command;
    GCodeBlocks::ResetValues(immediateValues);
    blocks->SetMode(DisplayUnitsIndex > 1 ? 4 : 3, command, immediateValues);
    command += "G54\n";
    blocks->SetMode(absolute ? 1 : 2, command, immediateValues);
    // An absolute target of 0, 0 is a place like any other.
    if (absolute || x != 0.0f || y != 0.0f) {
        setValue(immediateValues, GCodeVar::X, x);
        setValue(immediateValues, GCodeVar::Y, y);
        AppendMoveBlock(command, speedXY, power);
    }
    // Clears X, Y and power so that the second line carries just the height. The reset also
    // forgets the distance mode, so that is stored again by hand.
    GCodeBlocks::ResetValues(immediateValues);
    setValue(immediateValues, GCodeVar::AbsoluteMode, absolute ? 1.0f : 0.0f);
    setValue(immediateValues, GCodeVar::Z, z);
    if (speedZ > 0.0f)
        setValue(immediateValues, GCodeVar::Speed, speedZ);
    blocks->BuildCommand(speedZ > 0.0f ? QStringLiteral("move_cut") : QStringLiteral("move_rapid"),
                         command, immediateValues, false);
    blocks->SetMode(1, command, immediateValues);
    blocks->BuildCommand(QStringLiteral("end_cmd"), command, immediateValues, false);
    if (power > 0.0f)
        command += FireCommand(power);
    return SendMove(command);
}

// The speed is offered to the block, which uses it if its text has a place for it. A flavour
// without a home text returns false and sends nothing.
bool Protocol_GCode_Generic::Home(float speed)
{
    if (!CanSendMove())
        return false;
    GCodeBlocks::ResetValues(immediateValues);
    setValue(immediateValues, GCodeVar::Speed, speed);
    QByteArray command;
    if (!blocks->BuildCommand(QStringLiteral("home"), command, immediateValues, true)
        || command.isEmpty())
        return false;
    return SendCommand(command, false);
}

// An axis of -1 means all axes, and 0 to 2 index into "xyz", so 2 builds zero_z. The range check
// has to stay ahead of the index. A flavour without the block yields an empty text, and nothing is
// sent.
bool Protocol_GCode_Generic::ZeroAxis(int axis)
{
    if (axis < -1 || axis > 2 || !CanSendMove())
        return false;
    if (DebugLogging())
        qDebug() << "zero " << axis;
    const QString name = axis < 0 ? QStringLiteral("zero_all")
                                  : QStringLiteral("zero_") + QLatin1Char("xyz"[axis]);
    const QByteArray command = BuildNamedCommand(name);
    if (command.isEmpty())
        return false;
    return SendMove(command);
}

bool Protocol_GCode_Generic::SetUserOrigin()
{
    GCodeBlocks::ResetValues(immediateValues);
    QByteArray query;
    blocks->BuildCommand(QStringLiteral("get_pos"), query, immediateValues, false);
    return StoreUserOrigin(query);
}

// --- framing ---

bool Protocol_GCode_Generic::ShowFrame(const Rect2 &bounds, const JobParameters &params,
                                       float speed, float powerPct, bool keepLaserOn, bool wait)
{
    // The corners run around the rectangle without repeating the first one, since ShowTightFrame
    // closes the loop itself.
    const QVector<Point2> corners = {Point2(bounds.x, bounds.y),
                                     Point2(bounds.x + bounds.width, bounds.y),
                                     Point2(bounds.x + bounds.width, bounds.y + bounds.height),
                                     Point2(bounds.x, bounds.y + bounds.height)};
    return ShowTightFrame(corners, params, speed, powerPct, keepLaserOn, wait);
}

// Traces the outline once, entering at the corner nearest the head. It goes through WriteMove and
// so overwrites jobValues, the origin and the tracked position; it must not run while a job is
// being generated. An outline of fewer than two points, or a power that could not be switched off
// again, returns false with nothing sent.
bool Protocol_GCode_Generic::ShowTightFrame(const QVector<Point2> &outlineIn,
                                            const JobParameters &params, float speed,
                                            float powerPct, bool keepLaserOn, bool wait)
{
    const float power = MovePower(powerPct);
    if (!CanSendMove() || outlineIn.size() < 2 || !PowerAllowed(power))
        return false;
    GCodeBlocks::ResetValues(jobValues);
    QVector<Point2> outline = outlineIn;
    // A repeated closing point is dropped, because the cutting loop below returns to its first
    // corner by itself.
    if (outline.last().x == outline.first().x && outline.last().y == outline.first().y)
        outline.removeLast();

    float px = 0.0f, py = 0.0f, pz = 0.0f, pu = 0.0f;
    // Without a reported position the head is taken to be at 0, 0 and the frame is still drawn.
    if (!GetPosition(px, py, pz, pu)) {
        px = 0.0f;
        py = 0.0f;
    }
    SetRotaryState(params);
    if (UsesSValue())
        sScale = PowerScale();

    const int mode = params.originMode;
    QByteArray out("G00 G17 G40 ");
    blocks->SetMode(DisplayUnitsIndex > 1 ? 4 : 3, out, jobValues);
    out += "G54\n";
    // Origin mode 2 is absolute; modes 0 and 1 write the whole frame as relative distances from
    // where the head stands.
    relativeMode = mode != 2;
    blocks->SetMode(relativeMode ? 2 : 1, out, jobValues);
    currentSpeed = speed;
    currentPower = power;
    motionState = 0;
    // With no power, the lock keeps WriteMove from writing tool_on, so the frame runs with the
    // laser dark.
    laserLocked = power <= 0.0f;

    float offsetX = 0.0f;
    float offsetY = 0.0f;
    // WriteMove subtracts these offsets from each target. In mode 1 the first distance has to lead
    // from the head to the user origin. With the head at 50, the user origin at 20 and startX 10,
    // the offset is 50 + 10 - 20 = 40. A corner at 10 then gives -30, which takes the head to 20.
    if (mode == 0) {
        offsetX = params.startX;
        offsetY = params.startY;
    } else if (mode == 1) {
        offsetX = px + params.startX - userOriginX;
        offsetY = py + params.startY - userOriginY;
    }
    const Point2 reference = mode == 2 ? Point2(px, py) : Point2(offsetX, offsetY);
    originX = offsetX;
    originY = offsetY;
    originZ = 0.0f;
    currentX = mode == 2 ? px : 0.0;
    currentY = mode == 2 ? py : 0.0;
    currentZ = 0.0;

    int nearest = 0;
    // A negative distance stands for none found yet, so the first corner is accepted whatever its
    // distance.
    float best = -1.0f;
    for (int i = 0; i < outline.size(); ++i) {
        const float d = (outline.at(i) - reference).length();
        if (best < 0.0f || d < best) {
            best = d;
            nearest = i;
        }
    }
    const Point2 &s = outline.at(nearest);
    const float start[2] = {s.x, s.y};
    // When the head already stands on the corner no rapid is written. The first cut is then forced
    // instead, so that its speed, power and tool words go out in full.
    const bool rapid = best > 0.001f;
    if (rapid)
        WriteMove(0, start, out, false, 0.0f, true);
    if (power > 0.0f)
        out += ToolCommand(true, false);
    bool first = !rapid;
    // Counts from 1 up to the corner count and wraps around, so the last cut ends on the starting
    // corner. With four corners and nearest 2 the order is 3, 0, 1, 2.
    for (int k = 1; k <= outline.size(); ++k) {
        const Point2 &p = outline.at((nearest + k) % outline.size());
        const float target[2] = {p.x, p.y};
        WriteMove(1, target, out, false, 0.0f, first);
        first = false;
    }
    // The beam goes off before the travel back, or that line would be marked as well.
    if (power > 0.0f && !keepLaserOn)
        out += FireOffCommand();
    // A target equal to the origin comes out as position 0, which in relative mode is the place
    // the head started from.
    if (relativeMode) {
        const float home[2] = {originX, originY};
        WriteMove(0, home, out, false, 0.0f, false);
    }
    if (power > 0.0f && !keepLaserOn)
        out += "G0";
    out += '\n';
    blocks->SetMode(1, out, jobValues);
    blocks->BuildCommand(QStringLiteral("end_cmd"), out, jobValues, false);

    // Puts back the state shared with job output, so that the next job does not inherit the rotary
    // set-up, the laser lock or the relative mode.
    ResetRotaryState();
    laserLocked = false;
    relativeMode = false;
    LogCommand(out);
    const bool sent = SendJob(out, 0, true) == TransferDone;
    if (wait)
        if (DebugLogging())
            qDebug() << "Protocol_GCode_Generic::ShowTightFrame() deprecated code path - should never be called";
    return sent;
}

// --- job output ---

void Protocol_GCode_Generic::WriteMove(int kind, const float target[2], QByteArray &out,
                                       bool withZ, float z, bool force)
{
    // Writes one straight move, with kind 1 for a cut and 0 for a rapid. The target is shifted by
    // the origin and compared with the tracked position. Changed power, tool and speed words are
    // then prepared before the move block is expanded. Callers set currentPower and currentSpeed
    // beforehand.
    constexpr float tol = 0.0025f;
    // A coordinate at or below this bound means the axis was not given, and it gets no word.
    constexpr float absent = -1e26f;
    const bool hasX = target[0] > absent;
    const bool hasY = target[1] > absent;
    const double dx = double(target[0] - originX);
    const double dy = double(target[1] - originY);
    const double dz = double(z - originZ);
    GCodeValue &vx = jobValues[GCodeVar::X];
    GCodeValue &vy = jobValues[GCodeVar::Y];
    GCodeValue &vz = jobValues[GCodeVar::Z];
    const double mx = hasX ? dx - currentX : 0.0;
    const double my = hasY ? dy - currentY : 0.0;
    const double mz = withZ ? dz - currentZ : 0.0;
    // Moves within the tolerance are dropped together with their power and tool words. The tracked
    // position stays put on a dropped move, so tiny steps add up. Of three steps of 0.001 the
    // first two are skipped, and the third goes out as 0.003. force writes the move regardless.
    if (!force) {
        if (vx.set && vy.set && (!withZ || vz.set) && std::fabs(vx.value - float(dx)) < tol
            && std::fabs(vy.value - float(dy)) < tol
            && (!withZ || std::fabs(vz.value - float(dz)) < tol))
            return;
        if (std::fabs(mx) < tol && std::fabs(my) < tol && std::fabs(mz) < tol)
            return;
    }
    if (kind == 1) {
        const float p = SWordValue(currentPower);
        GCodeValue &vp = jobValues[GCodeVar::Power];
        // The power word is refreshed when it has changed, when it was not set before, or when the
        // move or the settings demand it.
        if (std::fabs(p - vp.value) >= tol || !vp.set || force || forceSValueOutput) {
            vp.value = p;
            vp.set = true;
        }
    }
    // The tool block is written just at a change between travel and cutting, and ahead of the
    // move, so that the laser is in the right state when motion starts. With an automatic tool
    // state WriteJobStart has switched it on once and nothing is toggled here.
    if (!toolStateIsAutomatic) {
        if (kind == 0 && (motionState != 0 || force))
            blocks->BuildCommand(QStringLiteral("tool_off"), out, jobValues, false);
        else if (kind == 1 && (motionState != 1 || force) && !laserLocked)
            blocks->BuildCommand(QStringLiteral("tool_on"), out, jobValues, false);
    }
    motionState = kind == 1 ? 1 : 0;

    // Returns the rounded number that goes out, and the tracked position is built from that.
    // Rounding errors therefore do not pile up over relative moves. At three decimals, steps of
    // 0.3334 go out as 0.333, 0.334 and 0.333, which ends at 1.000 where separate rounding would
    // reach 0.999.
    auto place = [&](GCodeValue &v, double absolute, double delta) {
        if (relativeMode) {
            v.forcedValue = blocks->Round(float(delta), false);
            v.forced = true;
            return double(v.forcedValue);
        }
        v.value = blocks->Round(float(absolute), false);
        v.set = true;
        return double(v.value);
    };
    double newX = currentX;
    double newY = currentY;
    double newZ = currentZ;
    if (hasX && (std::fabs(mx) >= tol || force)) {
        const double w = place(vx, dx, mx);
        newX = relativeMode ? currentX + w : w;
    }
    if (hasY && (std::fabs(my) >= tol || force)) {
        // On an 'A' rotary the Y distance is converted to axis units and goes into the rotary
        // slot. Dividing by the scale again keeps currentY in the units of the drawing.
        if (rotaryLetter == 'A') {
            GCodeValue &vr = jobValues[GCodeVar::Rotary];
            const double w = place(vr, dy * rotaryScale, my * rotaryScale) / rotaryScale;
            newY = relativeMode ? currentY + w : w;
        } else {
            const double w = place(vy, dy, my);
            newY = relativeMode ? currentY + w : w;
        }
    }
    if (withZ && (std::fabs(mz) >= tol || force)) {
        const double w = place(vz, dz, mz);
        newZ = relativeMode ? currentZ + w : w;
    }
    if (kind == 1) {
        // On a rotary 'A' axis the feed mixes millimetres and axis units: keep the surface at
        // the layer speed.
        const float feed = rotaryOn && rotaryLetter == 'A'
            ? RotaryFeed(float(newX - currentX), float((newY - currentY) * rotaryScale))
            : currentSpeed;
        GCodeValue &vs = jobValues[GCodeVar::Speed];
        // Differences of 0.01 or less do not rewrite the feed, which spares a speed word on moves
        // that differ just by rounding.
        if (std::fabs(feed - vs.value) > 0.01f || !vs.set || force) {
            vs.value = feed;
            vs.set = true;
        }
    }
    blocks->BuildCommand(kind == 1 ? QStringLiteral("move_cut") : QStringLiteral("move_rapid"),
                         out, jobValues, false);
    currentX = newX;
    currentY = newY;
    currentZ = newZ;
    if (relativeMode) {
        // The values hold the position; a relative move wrote only its deltas.
        for (GCodeValue *v : {&vx, &vy, &vz}) {
            v->lastValue = v->value;
        }
        vx.value = float(currentX);
        vy.value = float(currentY);
        vz.value = float(currentZ);
        vx.lastValue = vx.value;
        vy.lastValue = vy.value;
        vz.lastValue = vz.value;
    }
}

// Writes one step of a raster line, with kind 1 for burning and 0 for a gap. It always writes
// relative distances, so the controller has to be in relative mode already, as WriteRasterPass
// ensures.
void Protocol_GCode_Generic::WriteRasterMove(int kind, const float target[2], QByteArray &out,
                                             bool rapidForBlank, bool imageLayer)
{
    constexpr float tol = 0.0025f;
    GCodeValue &vx = jobValues[GCodeVar::X];
    GCodeValue &vy = jobValues[GCodeVar::Y];
    GCodeValue &vr = jobValues[GCodeVar::Rotary];
    const double tx = double(target[0] - originX);
    const double ty = double(target[1] - originY);
    if (vx.set && vy.set && std::fabs(vx.value - float(tx)) < tol
        && std::fabs(vy.value - float(ty)) < tol)
        return;
    const double dx = tx - currentX;
    const double dy = ty - currentY;
    if (std::fabs(dx) < tol && std::fabs(dy) < tol)
        return;
    // A gap becomes a rapid with the tool off only if the caller allows it. Otherwise it is fed
    // like a cut with zero power, so the tool state does not switch back and forth at each gap.
    const bool rapid = kind == 0 && rapidForBlank;
    const int state = rapid ? 0 : 1;
    if (!variableLaserPower && state != motionState && !toolStateIsAutomatic) {
        blocks->BuildCommand(state == 1 && !laserLocked ? QStringLiteral("tool_on")
                                                        : QStringLiteral("tool_off"),
                             out, jobValues, false);
    }
    motionState = state;
    // The pass runs in relative mode: the words carry the rounded deltas, the values the
    // position they lead to.
    double wx = 0.0;
    double wy = 0.0;
    if (std::fabs(dx) >= tol) {
        vx.forcedValue = blocks->Round(float(dx), false);
        vx.forced = true;
        wx = double(vx.forcedValue);
    }
    if (std::fabs(dy) >= tol) {
        // Rounding happens in axis units, as that is what the controller receives, and the result
        // is scaled back for tracking. At three decimals and a scale of 3.3333, a step of 0.1 is
        // sent as 0.333 and tracked as 0.0999. The next step makes up the rest.
        const float steps = blocks->Round(float(dy) * rotaryScale, false);
        if (rotaryLetter == 'A') {
            vr.forcedValue = steps;
            vr.forced = true;
        } else {
            vy.forcedValue = steps / rotaryScale;
            vy.forced = true;
        }
        wy = double(steps / rotaryScale);
    }
    if (state == 1) {
        GCodeValue &vs = jobValues[GCodeVar::Speed];
        // A gap counts as long above 1 mm on either axis. Shorter ones keep the layer speed, as
        // does a skip speed that is no faster than the layer.
        const bool longBlank = kind == 0 && skipWhite && skipWhiteSpeed > currentSpeed
            && (std::fabs(dx) > 1.0 || std::fabs(dy) > 1.0);
        if (longBlank) {
            // The feed is raised here but not lowered. The next burning step or short gap brings
            // it back to the layer speed through the branch below.
            if (skipWhiteSpeed > vs.value || !vs.set) {
                vs.value = skipWhiteSpeed;
                vs.set = true;
            }
        } else if (std::fabs(currentSpeed - vs.value) >= tol || !vs.set) {
            vs.value = currentSpeed;
            vs.set = true;
        }
        GCodeValue &vp = jobValues[GCodeVar::Power];
        // Gaps carry a zero power word, because the tool may still be on while they are fed.
        vp.value = kind == 1 ? SWordValue(currentPower) : 0.0f;
        vp.set = true;
    }
    const QString block = rapid ? QStringLiteral("move_rapid")
                                : (imageLayer ? QStringLiteral("raster") : QStringLiteral("move_cut"));
    blocks->BuildCommand(block, out, jobValues, false);
    currentX += wx;
    currentY += wy;
    // A delta is no position: without this an unchanged axis would later be written as its
    // stale absolute value inside the relative pass.
    vx.value = float(currentX);
    vy.value = float(currentY);
    vx.set = vy.set = true;
    vx.lastValue = vx.value;
    vy.lastValue = vy.value;
    vx.written = vy.written = true;
    if (rotaryLetter == 'A') {
        vr.value = blocks->Round(float(currentY * rotaryScale), false);
        vr.set = true;
        vr.lastValue = vr.value;
        vr.written = true;
    }
    vx.forced = vy.forced = vr.forced = false;
}

// Sets the height, leaving out the move if nothing would change. In relative mode it sends a step
// from the last height, otherwise the height itself.
void Protocol_GCode_Generic::WriteZMove(float z, QByteArray &out)
{
    // A rotary addressed by the letter Z needs that word for itself, so a height move would turn
    // the workpiece.
    if (rotaryLetter == 'Z')
        return;
    GCodeValue &vz = jobValues[GCodeVar::Z];
    if (zRelative) {
        // Steps are rounded to 0.01 and the stored height grows by the rounded step, so a
        // remainder is not lost. From height 0, a target of 0.004 gives no step, and a following
        // target of 0.008 gives 0.01.
        const float step = std::round((z - vz.value) * 100.0f) / 100.0f;
        if (step == 0.0f)
            return;
        // In an absolute job with relative Z, the mode is switched for this one move and restored
        // right after it.
        if (!relativeMode)
            blocks->SetMode(2, out, jobValues);
        // Changing height with the beam on would burn one spot. Setting motionState to 0 makes the
        // next cut switch the tool on again.
        if (!variableLaserPower && motionState != 0)
            out += ToolCommand(false, true);
        motionState = 0;
        vz.forcedValue = step;
        vz.forced = true;
        blocks->BuildCommand(QStringLiteral("move_rapid"), out, jobValues, false);
        vz.value += step;
        vz.set = true;
        vz.lastValue = vz.value;
        if (!relativeMode)
            blocks->SetMode(1, out, jobValues);
        return;
    }
    // The height has to have been set for the comparison to count. GenerateJob seeds it with 0, so
    // a job that stays at 0 writes no Z word.
    if (vz.set && std::fabs(z - vz.value) < 0.0025f)
        return;
    if (!variableLaserPower && motionState != 0)
        out += ToolCommand(false, true);
    motionState = 0;
    vz.value = z;
    vz.set = true;
    blocks->BuildCommand(QStringLiteral("move_rapid"), out, jobValues, false);
}

// Pauses with the laser off. After a cut it leaves cutting mode with a G0 first, and without
// variable power it also turns the tool off. motionState then makes the next cut restore the tool.
void Protocol_GCode_Generic::WriteDwell(float milliseconds, QByteArray &out)
{
    if (motionState == 1) {
        if (!variableLaserPower)
            out += ToolCommand(false, true);
        out += "G0\n";
        motionState = 0;
    }
    GCodeValue &d = jobValues[GCodeVar::Dwell];
    // The same pause of 250 ms is written as 250 or as 0.25, depending on the unit the device
    // expects.
    d.value = DwellWordValue(milliseconds, dwellIsMilliseconds);
    d.set = true;
    // Marks the time as not yet sent, so that two equal dwells in a row both carry it.
    d.written = false;
    blocks->BuildCommand(QStringLiteral("dwell"), out, jobValues, false);
}

void Protocol_GCode_Generic::WritePulse(float powerPct, float milliseconds, QByteArray &out)
{
    // The pierce block holds the whole pulse of the fixed dialects: fire, dwell and off.
    GCodeValues values = MakeGCodeValues();
    // Filled into a set of values of its own. If the pulse power landed in jobValues, the next cut
    // could take it for the current power word.
    setValue(values, GCodeVar::Power, SWordValue(MovePower(powerPct)));
    setValue(values, GCodeVar::Dwell, DwellWordValue(milliseconds, dwellIsMilliseconds));
    // A flavour without a pierce block gets a plain dwell instead, and the power is ignored.
    if (blocks->HasCommand(QStringLiteral("pierce"))) {
        blocks->BuildCommand(QStringLiteral("pierce"), out, values, false);
        motionState = 0;
        return;
    }
    WriteDwell(milliseconds, out);
}

// Builds the closing moves for the origin mode: mode 0 goes back to the start, the others
// optionally to the user's finish position.
QByteArray Protocol_GCode_Generic::JobEndCommand(int originMode)
{
    QByteArray out;
    // GenerateJob has already turned the tool off when power is not variable; this covers the
    // other case.
    if (variableLaserPower)
        out += ToolCommand(false, true);
    // Modes 0 and 1 run relative to the height at the start, which GenerateJob counts as 0, so
    // this brings the head back to it.
    if (SupportsZ() && ProfileBoolSetting("EnableZ") && (originMode == 0 || originMode == 1))
        WriteZMove(0.0f, out);
    if (originMode == 0) {
        out += blocks->Comment(QByteArray("return to starting pos"));
        GCodeValue &vx = jobValues[GCodeVar::X];
        GCodeValue &vy = jobValues[GCodeVar::Y];
        if (relativeMode) {
            // The way back is the tracked position negated: after a job that ends at X 120 the
            // word is -120. This works because the position was tracked from the rounded words.
            vx.forcedValue = blocks->Round(float(-currentX), false);
            vx.forced = true;
            vy.forcedValue = blocks->Round(float(-currentY) * rotaryScale, false);
            vy.forced = true;
        } else {
            setValue(jobValues, GCodeVar::X, float(-currentX));
            setValue(jobValues, GCodeVar::Y, float(-currentY) * rotaryScale);
        }
        blocks->BuildCommand(QStringLiteral("move_rapid"), out, jobValues, false);
        return out;
    }
    // The finish position is an absolute place, so relative mode has to end before it is sent.
    blocks->SetMode(1, out, jobValues);
    if (enableUserFinish) {
        out += blocks->Comment(QByteArray("return to user-defined finish pos"));
        setValue(jobValues, GCodeVar::X, userFinishX);
        setValue(jobValues, GCodeVar::Y, userFinishY);
        // Clears the marks so that both coordinates go out even if they match the values stored
        // last.
        jobValues[GCodeVar::X].written = false;
        jobValues[GCodeVar::Y].written = false;
        blocks->BuildCommand(QStringLiteral("move_rapid"), out, jobValues, false);
    }
    return out;
}

// Writes the units, work offset and distance mode. Mode 0 goes relative from where the head
// stands. Mode 1 first travels to the user origin in absolute mode and goes relative from there.
// Other modes stay absolute. relativeMode has to follow each switch, as the writers choose between
// distances and positions by it.
void Protocol_GCode_Generic::WriteJobStart(const QVector<Shape *> &, int originMode,
                                           QByteArray &out)
{
    out += "G00 G17 G40 ";
    motionState = 0;
    blocks->SetMode(DisplayUnitsIndex > 1 ? 4 : 3, out, jobValues);
    out += "G54\n";
    relativeMode = false;
    if (originMode == 0) {
        blocks->SetMode(2, out, jobValues);
        relativeMode = true;
    } else if (originMode == 1) {
        blocks->SetMode(1, out, jobValues);
        // The reset drops the distance mode recorded a line earlier, so it is stored again before
        // the move is built.
        GCodeBlocks::ResetValues(jobValues);
        setValue(jobValues, GCodeVar::AbsoluteMode, 1.0f);
        setValue(jobValues, GCodeVar::X, userOriginX);
        setValue(jobValues, GCodeVar::Y, userOriginY);
        blocks->BuildCommand(QStringLiteral("move_rapid"), out, jobValues, false);
        blocks->SetMode(2, out, jobValues);
        relativeMode = true;
    } else {
        blocks->SetMode(1, out, jobValues);
    }
    // Such devices get the tool switched on once for the whole job, as the move writers do not
    // toggle it.
    if (toolStateIsAutomatic)
        blocks->BuildCommand(QStringLiteral("tool_on"), out, jobValues, false);
}

void Protocol_GCode_Generic::WriteJobEnd(const QVector<Shape *> &, int originMode, QByteArray &out)
{
    out += JobEndCommand(originMode);
}

bool Protocol_GCode_Generic::GenerateCuts(CutBuilder *plan, const JobParameters &params,
                                          QByteArray &out, bool)
{
    if (plan == nullptr)
        return false;
    return GenerateJob(plan->output, params, out);
}

namespace {

// A user script block wrapped in its comment, only when it has something to say.
void appendUserScript(GCodeBlocks *blocks, GCodeValues &values, const QString &name,
                      const char *caption, QByteArray &out)
{
    QByteArray text;
    if (!blocks->BuildCommand(name, text, values, false) || text.trimmed().isEmpty())
        return;
    out += '\n';
    out += blocks->Comment(QByteArray(caption));
    out += text;
    // Ensures a line break, or the closing caption would end up on the last line of the user's
    // script.
    if (!text.endsWith('\n'))
        out += '\n';
    out += blocks->Comment(QByteArray(caption));
}

} // namespace

// Appends the whole program to out: a comment header, the user's start script, the job start, the
// shapes and the end. It returns true even if no shape could be written, and the text then holds
// just the frame around them.
bool Protocol_GCode_Generic::GenerateJob(const QVector<Shape *> &shapes,
                                         const JobParameters &params, QByteArray &out)
{
    GCodeBlocks::ResetValues(jobValues);
    SetRotaryState(params);
    if (UsesSValue())
        sScale = PowerScale();
    float jobOriginX = params.startX;
    float jobOriginY = params.startY;
    // Subtracting the offset from the origin moves the output the other way. With a start of 10
    // and an offset of 2 the origin becomes 8, so a point at 10 goes out as 2.
    if (profile != nullptr && profile->EnableProcessOffset) {
        jobOriginX -= profile->ProcessOffsetX;
        jobOriginY -= profile->ProcessOffsetY;
    }
    Rect2 bounds;
    bool started = false;
    for (Shape *shape : shapes) {
        if (shape == nullptr)
            continue;
        const Rect2 b = shape->boundingBox();
        // The first box is taken as it is; including it in an empty rectangle could pull 0, 0 into
        // the bounds.
        if (!started)
            bounds = b;
        else
            bounds.include(b);
        started = true;
    }
    if (params.originMode == 0) {
        bounds.x -= jobOriginX;
        bounds.y -= jobOriginY;
    }
    out += blocks->Comment(ProgramDisplayName);
    const char *originText = "origin type unset (error)";
    switch (params.originMode) {
    case 0: originText = "current position"; break;
    case 1: originText = "user origin"; break;
    case 2: originText = "absolute coords"; break;
    default: break;
    }
    out += blocks->Comment(DeviceTypeName() + QStringLiteral(" device profile, ")
                           + QLatin1String(originText));
    const int d = DisplayUnitsIndex > 1 ? 4 : 3;
    auto n = [&](float v) { return QString::number(double(v * DistanceScale), 'f', d); };
    out += blocks->Comment(QStringLiteral("Bounds: X") + n(bounds.x) + QStringLiteral(" Y")
                           + n(bounds.y) + QStringLiteral(" to X") + n(bounds.x + bounds.width)
                           + QStringLiteral(" Y") + n(bounds.y + bounds.height));
    // The user's script goes ahead of the job start, so the units and distance mode written there
    // hold whatever the script has set.
    appendUserScript(blocks, jobValues, QStringLiteral("start_user"), "USER START SCRIPT", out);

    WriteJobStart(shapes, params.originMode, out);

    // Forgets what the header used, so the first shape writes its words in full. The distance mode
    // and a height of 0 are put back. The height is marked as written so that it does not appear
    // until it changes.
    GCodeBlocks::ResetValues(jobValues);
    setValue(jobValues, GCodeVar::AbsoluteMode, relativeMode ? 0.0f : 1.0f);
    setValue(jobValues, GCodeVar::Z, 0.0f);
    jobValues[GCodeVar::Z].lastValue = 0.0f;
    jobValues[GCodeVar::Z].written = true;
    enableZ = ProfileBoolSetting("EnableZ");
    relativeZOnly = ProfileBoolSetting("RelativeZOnly");
    // A relative job sends heights as steps too; with RelativeZOnly an absolute job does so for Z
    // alone.
    zRelative = relativeZOnly || relativeMode;
    zSign = ProfileBoolSetting("NegativeZ") ? -1.0f : 1.0f;
    enableQPulse = ProfileBoolSetting("EnableQPulse");
    zStart = params.zStart;
    originX = jobOriginX;
    originY = jobOriginY;
    originZ = 0.0f;
    currentX = currentY = currentZ = 0.0;
    constantPower = false;

    const QString type = DeviceTypeName();
    kivlaserMachine = type == QLatin1String("Kivlaser 2 / Core") || type == QLatin1String("Kivlaser Pro");
    // One test serves both loops below, so they agree on what gets written. It rejects shapes
    // before the resume point, anything that is not a path, and paths without a setting or
    // segments.
    auto writable = [&](int i) -> PathShape * {
        if (params.resume && i < params.resumeShape)
            return nullptr;
        Shape *shape = shapes.at(i);
        if (shape == nullptr)
            return nullptr;
        PathShape *path = shape->type() == Shape::Kind_Path ? shape->toPath() : nullptr;
        if (path == nullptr || path->cutSetting == nullptr || path->prims.isEmpty())
            return nullptr;
        return path;
    };
    // The last entry of the list may be one that is skipped, so the last shape really written is
    // looked up first. WriteShape needs it to decide on the final Z move.
    int lastWritten = -1;
    for (int i = 0; i < shapes.size(); ++i)
        lastWritten = writable(i) != nullptr ? i : lastWritten;
    const void *lastSetting = nullptr;
    const void *lastComment = nullptr;
    int lastCommentPass = -1;
    for (int i = 0; i < shapes.size(); ++i) {
        if (PathShape *path = writable(i))
            WriteShape(path, i, params, out, lastSetting, lastComment, lastCommentPass,
                       i == lastWritten);
    }
    // With variable power the tool is turned off in JobEndCommand instead.
    if (!variableLaserPower)
        out += ToolCommand(false, true);
    out += AirAssistCommand(false, nullptr);
    constantPower = false;

    WriteJobEnd(shapes, params.originMode, out);
    appendUserScript(blocks, jobValues, QStringLiteral("end_user"), "USER END SCRIPT", out);
    blocks->BuildCommand(QStringLiteral("end_cmd"), out, jobValues, false);
    ResetRotaryState();
    relativeMode = false;
    return true;
}

// Writes one path with all its passes. The layer header, air assist and op_start appear just when
// the setting differs from the shape before, which the reference arguments remember between calls.
void Protocol_GCode_Generic::WriteShape(PathShape *path, int shapeIndex,
                                        const JobParameters &params, QByteArray &out,
                                        const void *&lastSetting, const void *&lastComment,
                                        int &lastCommentPass, bool lastShape)
{
    CutSetting *setting = path->cutSetting;
    const SubLayer sub = setting->mainSubLayer();
    if (setting != lastSetting) {
        // The comment names the values the words carry, held as the writer holds them.
        QByteArray speedText;
        FormatNumber(FeedWordMmS(sub.speed) * SpeedScale, blocks->coordinateDecimals, speedText);
        out += blocks->Comment(setting->typeKeyword().toUtf8() + " @ " + speedText + ' '
                               + SpeedUnitLabel.toUtf8() + ", "
                               + QByteArray::number(double(PowerWordValue(sub.maxPower, 100.0f)), 'f', 1)
                               + "% power");
        out += AirAssistCommand(sub.runBlower, setting);
        // std::clamp hands a NaN through unchanged, so a pulse width that is not a number is
        // replaced by 200 before it could reach the template.
        if (enableQPulse) {
            // A template writes whatever number it is given: held to the editors' ranges.
            setValue(jobValues, GCodeVar::QPulse,
                     std::isnan(sub.QPulseWidth) ? 200.0f : std::clamp(sub.QPulseWidth, 0.05f, 100000.0f));
            setValue(jobValues, GCodeVar::Freq, float(std::clamp(sub.frequency, 100, 4000000)));
        }
        blocks->BuildCommand(QStringLiteral("op_start"), out, jobValues, false);
        lastSetting = setting;
    }
    currentSpeed = FeedWordMmS(sub.speed);
    // Images in dither mode 9 scale their power from the minimum up, everything else from zero.
    // With a minimum of 10, a maximum of 60 and a powerScale of 1, the span is 50. A vertex whose
    // cp1.x is 0.5 then gets 10 + 50 * 0.5 = 35 %.
    const float floor = (setting->isImage() && setting->ditherMode == 9) ? sub.minPower : 0.0f;
    const float span = path->powerScale * (sub.maxPower - floor);
    const bool hasLine = setting->hasLine();
    const float startDelay = hasLine ? sub.startDelay : 0.0f;
    const float endDelay = hasLine ? sub.endDelay : 0.0f;

    const PathPrim &first = path->prims.at(0);
    const Point2 p0 = path->verts.at(first.start).pos;
    const float start[2] = {p0.x, p0.y};
    // Forced, so each shape starts with an explicit travel to its first point with the laser off,
    // even if the head is already there.
    WriteMove(0, start, out, false, 0.0f, true);
    const bool zOn = SupportsZ() && enableZ;
    if (zOn)
        WriteZMove((zStart - sub.zOffset) * zSign, out);
    // The start delay comes once, at the first point and cutting height, before the passes. It is
    // a fired pulse if the layer asks for one and the flavour can do it, else a dark pause.
    if (startDelay > 0.0f) {
        if (sub.enableCutThroughStart && SupportsCutThrough())
            WritePulse(sub.throughPower, startDelay, out);
        else
            WriteDwell(startDelay, out);
    }
    const int passes = sub.numPasses;
    const bool raster = setting->isImage() || setting->hasScan();
    const bool closedLoop = path->isClosedLoop();
    const int n = path->prims.size();
    for (int pass = 0; pass < passes; ++pass) {
        // Finished passes are skipped in the resumed shape alone; later shapes run all of theirs.
        if (params.resume && shapeIndex == params.resumeShape && pass < params.resumePass)
            continue;
        if (setting != lastComment || pass != lastCommentPass) {
            QByteArray caption = "Layer " + setting->name.toUtf8();
            if (passes > 1)
                caption += " Pass " + QByteArray::number(pass + 1) + " of " + QByteArray::number(passes);
            out += blocks->Comment(caption);
            lastComment = setting;
            lastCommentPass = pass;
        }
        // Each pass goes deeper by zPerPass. With zStart 0, zOffset 2 and zPerPass 0.5 the first
        // two passes run at -2 and -2.5, or at 2 and 2.5 with NegativeZ.
        if (zOn)
            WriteZMove((zStart - sub.zOffset - float(pass) * sub.zPerPass) * zSign, out);
        // Limited to the number of segments, so a resume position beyond the end cuts nothing in
        // this pass rather than reading outside the list.
        const int startPrim = (params.resume && shapeIndex == params.resumeShape
                               && pass == params.resumePass)
            ? qBound(0, params.resumePrim, n)
            : 0;
        if (raster) {
            WriteRasterPass(path, startPrim, floor, span, setting->isImage(), out);
            continue;
        }
        // An open path is cut back and forth to save the travel back to its start; a closed loop
        // ends where it began and keeps its direction. With four segments the second pass takes 3,
        // 2, 1, 0.
        const bool reversed = passes >= 2 && !closedLoop && (pass % 2) == 1;
        int previousEnd = -1;
        for (int k = startPrim; k < n; ++k) {
            const PathPrim &prim = path->prims.at(reversed ? n - 1 - (k - startPrim) : k);
            const int from = reversed ? prim.end : prim.start;
            const int to = reversed ? prim.start : prim.end;
            // A travel is written where a segment does not begin at the vertex the last one ended
            // on. The test compares indexes, and WriteMove drops the travel if both vertices lie
            // at the same place.
            if (from != previousEnd) {
                const Point2 s = path->verts.at(from).pos;
                const float t[2] = {s.x, s.y};
                WriteMove(0, t, out, false, 0.0f, false);
            }
            // The power of a segment comes from the vertex it runs towards, which on a reversed
            // pass is its start vertex.
            currentPower = floor + span * path->verts.at(to).cp1.x;
            const Point2 e = path->verts.at(to).pos;
            const float t[2] = {e.x, e.y};
            WriteMove(1, t, out, false, 0.0f, false);
            previousEnd = to;
        }
        // After the last pass a closed path runs on past its starting point. With an overcut of 5,
        // a first segment of 3 is cut whole, and a second of 10 is cut for the remaining 2, up to
        // a fifth of its length.
        if (pass == passes - 1 && sub.overcut > 0.0f && path->isClosed()) {
            float left = sub.overcut;
            // The limit of four rounds ends the loop even if the segments have no length and left
            // does not shrink.
            for (int step = 0; left > 0.0f && step < n * 4; ++step) {
                const PathPrim &prim = path->prims.at(step % n);
                const Point2 a = path->verts.at(prim.start).pos;
                const Point2 b = path->verts.at(prim.end).pos;
                const float length = (b - a).length();
                currentPower = floor + span * path->verts.at(prim.end).cp1.x;
                const Point2 p = length > left ? Lerp(a, b, left / length) : b;
                const float t[2] = {p.x, p.y};
                WriteMove(1, t, out, false, 0.0f, false);
                left -= length;
            }
        }
    }
    if (endDelay > 0.0f) {
        if (sub.enableCutThroughEnd && SupportsCutThrough())
            WritePulse(sub.throughPower, endDelay, out);
        else
            WriteDwell(endDelay, out);
    }
    // OptimizeZ keeps the cutting height between shapes and goes back up once, at the end.
    if (zOn && (!optimizeZ || (lastShape && !kivlaserMachine)))
        WriteZMove(zSign * zStart, out);
}

// Writes one raster pass in relative distances, whatever mode the job uses, and restores that mode
// afterwards. The tracked position keeps counting from the job origin, so going back to absolute
// needs no correction.
void Protocol_GCode_Generic::WriteRasterPass(PathShape *path, int startPrim, float floor,
                                             float span, bool imageLayer, QByteArray &out)
{
    const bool wasRelative = relativeMode;
    if (!wasRelative)
        out += "G91\n";
    relativeMode = true;
    const int n = path->prims.size();
    int previousEnd = -1;
    bool previousMarker = false;
    for (int i = startPrim; i < n; ++i) {
        const PathPrim &prim = path->prims.at(i);
        // A segment that does not continue from the last one means a gap to cross without burning.
        if (prim.start != previousEnd) {
            currentPower = floor;
            // A segment that starts and ends on the same vertex marks a place to go to and burns
            // nothing.
            const bool marker = prim.start == prim.end;
            const Point2 s = path->verts.at(prim.start).pos;
            const float t[2] = {s.x, s.y};
            // skipWhiteNoSpeed makes each gap a rapid. useG0ForOverscan does so just for the move
            // to a marker and for the gap that follows one.
            const bool rapid = marker || (useG0ForOverscan && previousMarker)
                ? (useG0ForOverscan || skipWhiteNoSpeed)
                : skipWhiteNoSpeed;
            WriteRasterMove(0, t, out, rapid, imageLayer);
            previousMarker = marker;
            if (marker) {
                previousEnd = prim.end;
                continue;
            }
        }
        currentPower = floor + span * path->verts.at(prim.end).cp1.x;
        const Point2 e = path->verts.at(prim.end).pos;
        const float t[2] = {e.x, e.y};
        WriteRasterMove(1, t, out, false, imageLayer);
        previousEnd = prim.end;
    }
    relativeMode = wasRelative;
    if (!wasRelative)
        blocks->SetMode(1, out, jobValues);
}
