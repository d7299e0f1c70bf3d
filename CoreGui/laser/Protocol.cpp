/*
 * Gives the base answers for driving a laser machine: capability questions get a fixed reply, and
 * operations a device does not take up report that nothing was done. Some answers are worked out
 * by calling other virtuals, such as SupportsZ, IsConnected or MoveX, so overriding one of those
 * also changes the answers built on it. The rest is shared service code: prompts go through the
 * current ProtocolPrompter, messages through msgCallback, and rotary and cylinder settings through
 * profile. Those pointers may be null and are tested before use. A fixed refusal leaves its
 * reference arguments as they came, so callers must check the result before reading them.
 */
#include "Protocol.h"

#include "Connection.h"
#include "DeviceProfile.h"
#include "MachineDynamics.h"
#include "Prefs.h"
#include "ProtocolMsgCallback.h"
#include "ProtocolPrompter.h"

#include <QtGlobal>

Protocol::Protocol() = default;

Protocol::~Protocol() = default;

void Protocol::SetJobTarget(const QByteArray &name, const QString &projectPath)
{
    jobTargetName = name;
    jobProjectPath = projectPath;
    // Drops the name left by the previous transfer. Without this, a transfer that stores nothing
    // would still report the old name through StoredJobName.
    storedJobName.clear();
}

// Gives null until SetDeviceProfile has been called with a profile, so the planner has to allow
// for that.
DeviceProfile *Protocol::planProfile()
{
    return profile;
}

// The null test comes first and short-circuits, so DevicePresent is called only on a connection
// that is set. This is separate from IsConnected, whose base version answers true without looking
// at the connection.
bool Protocol::ConnectionAvailable() const
{
    return connection != nullptr && connection->DevicePresent();
}

// Without a prompter a plain notice returns true at once, so callers that carry on after a notice
// are not stopped. A question returns false even when defaultYes is true, because that argument
// only reaches the prompter.
bool Protocol::ShowMessage(const QString &title, const QString &text, bool askYesNo,
                           bool defaultYes)
{
    ProtocolPrompter *prompter = ProtocolPrompter::Current();
    if (prompter == nullptr)
        return !askYesNo; // nobody to ask: a question counts as declined
    return prompter->ShowMessage(title, text, askYesNo, defaultYes);
}

// Returns true only when the prompter reports that the entry was accepted. The name and overwrite
// flag passed in serve as the initial values, and are replaced only on success.
bool Protocol::AskTargetFilename(const QString &title, const QString &label, int maxLength,
                                 QByteArray &name, bool &overwrite, bool canCheckExisting)
{
    ProtocolPrompter *prompter = ProtocolPrompter::Current();
    if (prompter == nullptr)
        return false;
    // The prompter edits copies, so a cancelled prompt that has already changed its arguments
    // cannot alter the caller's name or overwrite flag.
    QByteArray enteredName = name;
    bool enteredOverwrite = overwrite;
    if (!prompter->AskTargetFilename(title, label, maxLength, enteredName, enteredOverwrite,
                                     canCheckExisting))
        return false;
    name = enteredName;
    overwrite = enteredOverwrite;
    return true;
}

void Protocol::PlayTransferErrorSound()
{
    // GlobalPrefs is tested before it is read, so a failure that occurs while no preferences exist
    // stays silent. A missing prompter has the same effect further down.
    if (GlobalPrefs == nullptr || !GlobalPrefs->playFailedTransferSound)
        return;
    if (ProtocolPrompter *prompter = ProtocolPrompter::Current())
        prompter->PlaySound(QStringLiteral("qrc:/res/audio/TransferError.wav"));
}

// Without a callback the text is dropped: it is not queued, and the caller gets no sign of it.
void Protocol::PostMessage(const QString &text, int kind) const
{
    if (msgCallback != nullptr)
        msgCallback->PostMessage(text, kind);
}

// The on/off state comes from cylinderCorrectionOn and the geometry from the profile. False means
// there is no profile, and then none of the outputs has been written.
bool Protocol::GetCylinderCorrection(bool &enabled, int &axis, float &diameter, float &focus,
                                     bool &convex)
{
    if (profile == nullptr)
        return false;
    enabled = cylinderCorrectionOn != 0;
    // The fallbacks are set before the profile is read, so a read that leaves its argument alone
    // yields axis 0, diameter 50, focus 100 and convex rather than whatever the caller's variables
    // held.
    axis = 0;
    diameter = 50.0f;
    focus = 100.0f;
    convex = true;
    profile->GetInt("ccAxis", axis);
    profile->GetFloat("ccDiameter", diameter);
    profile->GetFloat("ccFocus", focus);
    profile->GetBool("ccConvex", convex);
    return true;
}

// Splits the set-up the same way as GetCylinderCorrection: the switch goes to the member, the
// geometry to the profile keys. The null test precedes both, so a refused call changes neither.
bool Protocol::SetCylinderCorrection(bool enabled, int axis, float diameter, float focus,
                                     bool convex)
{
    if (profile == nullptr)
        return false;
    cylinderCorrectionOn = enabled ? 1 : 0;
    profile->SetInt("ccAxis", axis);
    profile->SetFloat("ccDiameter", diameter);
    profile->SetFloat("ccFocus", focus);
    profile->SetBool("ccConvex", convex);
    return true;
}

bool Protocol::IsCylinderCorrectionOn(bool &on)
{
    if (profile == nullptr)
        return false;
    on = cylinderCorrectionOn != 0;
    return true;
}

// Keeps the integer as given, and the readers compare it with 0. Setting 2, for example, makes
// IsCylinderCorrectionOn report true just as 1 does.
bool Protocol::SetCylinderCorrectionOn(int on)
{
    if (profile == nullptr)
        return false;
    cylinderCorrectionOn = on;
    return true;
}

bool Protocol::GetUDPPorts(quint16 & /*first*/, quint16 & /*second*/)
{
    return false;
}

bool Protocol::GetTCPPort(quint16 & /*port*/)
{
    return false;
}

bool Protocol::GetUSBIds(QVector<int> & /*ids*/)
{
    return false;
}

void Protocol::LoadDeviceSettings()
{
}

// Only the pointer is kept, so the profile must stay alive until another one or null replaces it.
// After null, the profile-backed rotary and cylinder functions return false.
void Protocol::SetDeviceProfile(DeviceProfile *newProfile)
{
    profile = newProfile;
}

bool Protocol::IsGCodeBased()
{
    return false;
}

bool Protocol::StreamsGCode()
{
    return false;
}

void Protocol::SetAxisMapping(bool /*swapXY*/, bool /*negativeWorkspace*/)
{
}

bool Protocol::AllowsComms()
{
    return true;
}

bool Protocol::HasModelTable()
{
    return false;
}

QStringList Protocol::ControllerModels()
{
    return {};
}

bool Protocol::IsGrbl()
{
    return false;
}

bool Protocol::SupportsGrblJog()
{
    return false;
}

bool Protocol::HasGenericGCodeConfig()
{
    return false;
}

bool Protocol::IsXTool()
{
    return false;
}

bool Protocol::IsNewFirmware()
{
    return true;
}

bool Protocol::ControllerOriginNeedsSetting()
{
    return false;
}

int Protocol::LaserCount()
{
    return 1;
}

// Only the lowest bit is set, in step with the single laser LaserCount gives. A device that
// overrides one of the two should keep the other consistent.
int Protocol::LaserMask()
{
    return 1;
}

bool Protocol::HasSettingsTable()
{
    return false;
}

// Adds no rows and does not clear the list, so whatever the caller passed in stays there.
void Protocol::SettingsTable(QVector<MachineSetting> & /*rows*/)
{
}

bool Protocol::ReadSettings(QMap<int, QVariant> & /*values*/)
{
    return false;
}

bool Protocol::WriteSettings(const QMap<int, QVariant> & /*values*/)
{
    return false;
}

bool Protocol::CanReadMachineDynamics()
{
    return false;
}

bool Protocol::ReadMachineDynamics(MachineDynamics & /*dynamics*/)
{
    return false;
}

// A member of MachineDynamics, not of Protocol: the struct passes itself to the protocol's virtual
// to be filled. A null protocol gives false, as does a device that keeps the base
// ReadMachineDynamics.
bool MachineDynamics::readFromController(Protocol *protocol)
{
    return protocol && protocol->ReadMachineDynamics(*this);
}

bool Protocol::UsesDTR()
{
    return false;
}

bool Protocol::HasControllerInfo()
{
    return false;
}

bool Protocol::ControllerInfo(QString & /*info*/)
{
    return false;
}

bool Protocol::HasBaudRateChoice()
{
    return false;
}

int Protocol::GetBaudRate()
{
    return 0;
}

void Protocol::SetBaudRate(int /*baud*/)
{
}

bool Protocol::FindsPortItself()
{
    return true;
}

bool Protocol::SupportsClustering()
{
    return false;
}

bool Protocol::SupportsStartFrom()
{
    return true;
}

bool Protocol::HasControllerStartMode()
{
    return false;
}

bool Protocol::SupportsUserOrigin()
{
    return false;
}

bool Protocol::SetUserOrigin()
{
    return false;
}

bool Protocol::ClearUserOrigin()
{
    return false;
}

bool Protocol::SupportsGoToOrigin()
{
    return false;
}

bool Protocol::GetUserOrigin(float & /*x*/, float & /*y*/)
{
    return false;
}

bool Protocol::SupportsFinishPosition()
{
    return false;
}

bool Protocol::SetUserFinish()
{
    return false;
}

bool Protocol::ChecksBoundsItself()
{
    return false;
}

bool Protocol::SupportsFrameBoundsCheck()
{
    return false;
}

bool Protocol::SupportsZ()
{
    return false;
}

// Follows SupportsZ through a virtual call, as do DefaultRelativeZOnly and SupportsAutoFocus. A
// device that overrides only SupportsZ to return true gets all three, and must override any it
// lacks.
bool Protocol::SupportsZJog()
{
    return SupportsZ();
}

bool Protocol::DefaultRelativeZOnly()
{
    return SupportsZ();
}

// True even though SupportsZ is false here, so this answer alone does not show that a Z axis
// exists.
bool Protocol::SupportsNegativeZ()
{
    return true;
}

bool Protocol::SupportsAutoFocus()
{
    return SupportsZ();
}

bool Protocol::CanJogAAxis()
{
    return false;
}

bool Protocol::SupportsUAxis()
{
    return false;
}

bool Protocol::SupportsMaterialHeight()
{
    return false;
}

bool Protocol::SupportsSupportHeight()
{
    return false;
}

bool Protocol::SupportsSkipWhite()
{
    return false;
}

bool Protocol::HasConsole()
{
    return false;
}

bool Protocol::SendRawCommand(const QByteArray & /*command*/, bool /*waitForReply*/)
{
    return false;
}

// Reports whatever HasConsole says for the device. Override this as well when a console exists but
// can be used only at times.
bool Protocol::ConsoleAvailable()
{
    return HasConsole();
}

bool Protocol::IsGalvo()
{
    return false;
}

bool Protocol::FinePulseWidth()
{
    return false;
}

bool Protocol::ExternalStartActive()
{
    return false;
}

bool Protocol::ExternalStart2Active()
{
    return false;
}

bool Protocol::ExternalFrameActive()
{
    return false;
}

bool Protocol::SupportsConstantPowerOption()
{
    return false;
}

bool Protocol::SupportsCutThrough()
{
    return false;
}

// Tied to SupportsCutThrough, so a device that has one option without the other must override both
// functions.
bool Protocol::SupportsStartEndDelays()
{
    return SupportsCutThrough();
}

bool Protocol::SupportsDotMode()
{
    return false;
}

bool Protocol::SupportsOverscan()
{
    return false;
}

bool Protocol::SupportsG0Overscan()
{
    return false;
}

bool Protocol::SupportsOutlineFrame()
{
    return false;
}

bool Protocol::SupportsMinPower()
{
    return false;
}

bool Protocol::SupportsFrequency()
{
    return false;
}

bool Protocol::SupportsPulseWidth()
{
    return false;
}

bool Protocol::PowerAdjustable()
{
    return true;
}

bool Protocol::SupportsPPI()
{
    return false;
}

bool Protocol::SupportsAirAssistPower()
{
    return false;
}

bool Protocol::SupportsAutoAirAssist()
{
    return false;
}

bool Protocol::SupportsFloodFill()
{
    return true;
}

bool Protocol::PausesNatively()
{
    return true;
}

bool Protocol::SupportsDefaultSpeed()
{
    return false;
}

bool Protocol::SupportsDefaultPower()
{
    return false;
}

bool Protocol::SupportsJobStartDelay()
{
    return false;
}

bool Protocol::SupportsJobEndDelay()
{
    return false;
}

bool Protocol::SupportsNetworkTimeout()
{
    return false;
}

bool Protocol::SupportsSecondLaserOption()
{
    return false;
}

bool Protocol::HasSecondLaser()
{
    return false;
}

bool Protocol::UsesSValue()
{
    return false;
}

float Protocol::PowerScale()
{
    return 1.0f;
}

// The value is discarded and PowerScale keeps answering 1, so a device that scales its power has
// to override the pair.
void Protocol::SetPowerScale(float /*sValueFor100Pct*/)
{
}

bool Protocol::SupportsMarlinToolIndex()
{
    return false;
}

bool Protocol::SupportsMarlinM3()
{
    return false;
}

bool Protocol::SupportsMarlinInlinePower()
{
    return false;
}

bool Protocol::CanFire()
{
    return false;
}

bool Protocol::SupportsAirAssist()
{
    return false;
}

// An empty command goes with CanFire being false. A device that turns CanFire on needs both this
// and FireOffCommand, or it would have no bytes for switching the beam on or off.
QByteArray Protocol::FireCommand(float /*powerPct*/)
{
    return {};
}

QByteArray Protocol::FireOffCommand()
{
    return {};
}

// Accepts 1, 2 and 3, so 0 and 4 are both refused. The default axis 1 used by the profile rotary
// settings lies within this range.
bool Protocol::SupportsRotaryAxis(int axis)
{
    return axis >= 1 && axis <= 3;
}

// Choice 3 gives 1 and any other value gives 0, including values SupportsRotaryAxis refuses: 2
// gives 0, and so does 7.
int Protocol::RotaryAxisUnits(int axisChoice)
{
    return axisChoice == 3 ? 1 : 0;
}

bool Protocol::SupportsFeeder()
{
    return false;
}

bool Protocol::SupportsFeedFirst()
{
    return false;
}

bool Protocol::SupportsFeedPause()
{
    return false;
}

bool Protocol::SupportsFeedDelay()
{
    return false;
}

bool Protocol::SupportsRotary()
{
    return true;
}

bool Protocol::RotaryNeedsConnection()
{
    return false;
}

// The base keeps no rotary set-up of its own. A device that stores it in its profile can forward
// to readProfileRotary and writeProfileRotary, which take the same arguments, and likewise for the
// enabled flag alone.
bool Protocol::GetRotarySettings(bool & /*enabled*/, int & /*axis*/, float & /*steps*/,
                                 float & /*diameter*/)
{
    return false;
}

bool Protocol::SetRotarySettings(bool /*enabled*/, int /*axis*/, float /*steps*/,
                                 float /*diameter*/)
{
    return false;
}

bool Protocol::GetRotaryEnabled(bool & /*enabled*/)
{
    return false;
}

bool Protocol::SetRotaryEnabled(bool /*enabled*/)
{
    return false;
}

bool Protocol::readProfileRotary(bool &enabled, int &axis, float &steps, float &diameter) const
{
    if (profile == nullptr)
        return false;
    // Defaults go in before the reads, so a key that supplies nothing leaves a usable value. With
    // only rotaryDiameter stored as 80, the result is off, axis 1, 360 steps and diameter 80.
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

// Writes the four keys readProfileRotary reads, so the key names in both must stay the same.
// Values are stored as given, without a range check.
bool Protocol::writeProfileRotary(bool enabled, int axis, float steps, float diameter)
{
    if (profile == nullptr)
        return false;
    profile->SetBool("rotaryMode", enabled);
    profile->SetInt("rotaryAxis", axis);
    profile->SetFloat("rotarySteps", steps);
    profile->SetFloat("rotaryDiameter", diameter);
    return true;
}

bool Protocol::readProfileRotaryEnabled(bool &enabled) const
{
    if (profile == nullptr)
        return false;
    enabled = false;
    profile->GetBool("rotaryMode", enabled);
    return true;
}

// Touches only the switch. Axis, steps and diameter stay in the profile, so turning the rotary off
// and on again brings back the same set-up.
bool Protocol::writeProfileRotaryEnabled(bool enabled)
{
    if (profile == nullptr)
        return false;
    profile->SetBool("rotaryMode", enabled);
    return true;
}

bool Protocol::GetGalvoRotarySettings(RotarySettings & /*settings*/)
{
    return false;
}

bool Protocol::SetGalvoRotarySettings(const RotarySettings & /*settings*/)
{
    return false;
}

bool Protocol::MoveExternalAxis(int /*axis*/, int /*minSpeed*/, int /*maxSpeed*/,
                                int /*accelTime*/, int /*target*/, bool /*relative*/)
{
    return false;
}

bool Protocol::GetExternalAxisPosition(int /*axis*/, int /*timeoutMs*/, int & /*position*/)
{
    return false;
}

bool Protocol::ExternalAxisReady()
{
    return false;
}

bool Protocol::GetExternalAxisSettings(ExternalAxisSettings & /*settings*/, int /*index*/)
{
    return false;
}

bool Protocol::SetExternalAxisSettings(const ExternalAxisSettings & /*settings*/, int /*index*/)
{
    return false;
}

bool Protocol::SupportsCylinderCorrection()
{
    return false;
}

bool Protocol::InvertsZJog()
{
    return false;
}

// True without asking any connection. IsOnline, IsDeviceReady and CanSend call this, so a device
// with a real link can override it once and have all three follow.
bool Protocol::IsConnected()
{
    return true;
}

bool Protocol::IsOnline()
{
    return IsConnected();
}

bool Protocol::IsDeviceReady()
{
    return IsConnected();
}

bool Protocol::IsBusy()
{
    return false;
}

bool Protocol::CanSend()
{
    return IsConnected();
}

bool Protocol::ReportsMotion()
{
    return false;
}

// -1 cannot be a real progress or time, so it stays distinct from the 0 of a job that has just
// begun. The elapsed and remaining times use the same value.
float Protocol::JobProgress()
{
    return -1.0f;
}

float Protocol::JobElapsedTime()
{
    return -1.0f;
}

float Protocol::JobRemainingTime()
{
    return -1.0f;
}

bool Protocol::MachineState()
{
    return false;
}

bool Protocol::HasWorkOffset()
{
    return false;
}

// The empty braces value-initialise the array, so all twelve floats are 0 and none is
// indeterminate. Zeros here are therefore no proof that a machine stands at its origin.
std::array<float, 12> Protocol::StatusPositions()
{
    return {};
}

bool Protocol::Pause()
{
    return false;
}

bool Protocol::Resume()
{
    return false;
}

bool Protocol::Stop()
{
    return false;
}

bool Protocol::ShowFrame(const Rect2 & /*bounds*/, const JobParameters & /*params*/,
                         float /*speed*/, float /*powerPct*/, bool /*keepLaserOn*/, bool /*wait*/)
{
    return false;
}

bool Protocol::ShowTightFrame(const QVector<Point2> & /*outline*/, const JobParameters & /*params*/,
                              float /*speed*/, float /*powerPct*/, bool /*keepLaserOn*/,
                              bool /*wait*/)
{
    return false;
}

bool Protocol::SupportsContinuousFrame()
{
    return false;
}

bool Protocol::NoOutlineFrame()
{
    return false;
}

float Protocol::RedLightLoopTime()
{
    return 0.0f;
}

float Protocol::SetRedLightShapes(const QVector<QVector<Point2>> & /*outlines*/, float /*speed*/,
                                  float /*powerPct*/, bool /*restart*/)
{
    return 0.0f;
}

void Protocol::StartRedLightLoop()
{
}

void Protocol::StopRedLightLoop()
{
}

void Protocol::SetRedLightAlways(bool /*on*/)
{
}

// Asks for the full position and discards z and u. The result is that of GetPosition, so x and y
// count only when it returns true.
bool Protocol::GetPositionXY(float &x, float &y)
{
    float z = 0.0f;
    float u = 0.0f;
    return GetPosition(x, y, z, u);
}

bool Protocol::MoveU(float /*u*/, float /*speed*/, float /*powerPct*/, bool /*absolute*/)
{
    return false;
}

bool Protocol::SupportsStepJogXY()
{
    return true;
}

bool Protocol::SupportsStepJogZ()
{
    return true;
}

bool Protocol::SupportsStepJogA()
{
    return true;
}

// True as soon as one axis group can step. Since all three base answers are true, a device without
// jogging must override all three, or this function itself.
bool Protocol::CanJog()
{
    return SupportsStepJogXY() || SupportsStepJogZ() || SupportsStepJogA();
}

bool Protocol::CanJogContinuousXY()
{
    return false;
}

bool Protocol::CanJogContinuousZ()
{
    return false;
}

bool Protocol::CanJogContinuousA()
{
    return false;
}

// Works like CanJog, but from base answers that are all false: overriding a single one, say
// CanJogContinuousZ, is enough to make this true.
bool Protocol::CanJogContinuous()
{
    return CanJogContinuousXY() || CanJogContinuousZ() || CanJogContinuousA();
}

bool Protocol::Jog(char /*axis*/, float /*direction*/, float /*speed*/)
{
    return false;
}

bool Protocol::StopJog(char /*axis*/, float /*direction*/)
{
    return false;
}

// Issues two separate moves, X before Y. From 0,0 to 30,40 it asks for 30 mm along X and then 40
// mm along Y, not the 50 mm diagonal, and powerPct applies to both. A failed X move stops the
// sequence; a failed Y move does not take back the X move. A device that can move both axes
// together should override this.
bool Protocol::MoveTo(float x, float y, float speed, float powerPct, bool absolute)
{
    if (!MoveX(x, speed, powerPct, absolute))
        return false;
    return MoveY(y, speed, powerPct, absolute);
}

// Moves X, then Y, then Z, and Z comes last with its own speed. It calls the single-axis moves
// directly, so an override of MoveTo has no effect here. A failure ends the sequence and leaves
// the earlier moves done.
bool Protocol::MoveToXYZ(float x, float y, float z, float speedXY, float speedZ, float powerPct,
                         bool absolute)
{
    if (!MoveX(x, speedXY, powerPct, absolute))
        return false;
    if (!MoveY(y, speedXY, powerPct, absolute))
        return false;
    return MoveZ(z, speedZ, powerPct, absolute);
}

bool Protocol::ZeroAxis(int /*axis*/)
{
    return false;
}

bool Protocol::OverridesAvailable()
{
    return false;
}

bool Protocol::AdjustFeedOverride(int /*step*/)
{
    return false;
}

bool Protocol::AdjustPowerOverride(int /*step*/)
{
    return false;
}

bool Protocol::FocusZ(float /*value*/)
{
    return false;
}

bool Protocol::ProbeZ()
{
    return false;
}

// True fits with JobFileType and JobFileFilters being pure virtual: a concrete device has to
// supply both anyway.
bool Protocol::CanSaveJobFile()
{
    return true;
}

void Protocol::SetEstimatedJobTime(float /*seconds*/)
{
}

// Passes everything straight to the device's GenerateCuts and returns its result. Override this to
// add work around the generation without changing it.
bool Protocol::BuildJob(CutBuilder *plan, const JobParameters &params, QByteArray &out,
                        bool scramble)
{
    return GenerateCuts(plan, params, out, scramble);
}

bool Protocol::BuildJob(CutBuilder *plan, const JobParameters &params, QByteArray &out, bool scramble,
                        const Point2 & /*centre*/)
{
    // Drops the centre and calls the four-argument version virtually, so a device's override of
    // that one is still used. A class that declares only one of the two overloads hides the other
    // for calls through its own type, unless it adds a using declaration.
    return BuildJob(plan, params, out, scramble);
}

bool Protocol::HasScanOffsetTable()
{
    return false;
}

bool Protocol::ReadScanOffsets(QVector<ScanOffsetEntry> & /*offsets*/)
{
    return false;
}

bool Protocol::WriteScanOffsets(const QVector<ScanOffsetEntry> & /*offsets*/)
{
    return false;
}

bool Protocol::CanSendFile()
{
    return false;
}

bool Protocol::CanDownloadFiles()
{
    return false;
}

bool Protocol::CanCalcFileTime()
{
    return false;
}

bool Protocol::HasFileStorage()
{
    return false;
}

bool Protocol::SupportsUploadAndSelect()
{
    return false;
}

// False leaves the list untouched, which lets a caller tell a machine without file listing from
// one whose storage is empty.
bool Protocol::ListFiles(QVector<FileEntry> & /*files*/, bool /*withTimes*/)
{
    return false;
}

int Protocol::UploadFile(const QByteArray & /*data*/, bool /*scrambled*/, bool /*runAfter*/)
{
    // The result is a TransferResult, not a bool: TransferDone is 0, so returning false here would
    // report success, and a caller must compare with the enum instead of testing for truth.
    return TransferFailed;
}

bool Protocol::FilesByIndex()
{
    return false;
}

bool Protocol::DownloadFileByIndex(int /*index*/, QByteArray & /*data*/)
{
    return false;
}

bool Protocol::DownloadFileByName(const QByteArray & /*name*/, QByteArray & /*data*/)
{
    return false;
}

bool Protocol::RunFileByIndex(int /*index*/)
{
    return false;
}

bool Protocol::RunFileByName(const QByteArray & /*name*/)
{
    return false;
}

bool Protocol::CalcFileTimeByIndex(int /*index*/)
{
    return false;
}

bool Protocol::CalcFileTimeByName(const QByteArray & /*name*/)
{
    return false;
}

bool Protocol::SelectFile(int /*index*/)
{
    return false;
}

bool Protocol::UploadAndSelect(const QByteArray & /*job*/)
{
    return false;
}

bool Protocol::DeleteFileByIndex(int /*index*/)
{
    return false;
}

bool Protocol::DeleteFileByName(const QByteArray & /*name*/)
{
    return false;
}

bool Protocol::DeleteAllFiles()
{
    return false;
}

bool Protocol::IsQuietError(const QString & /*line*/)
{
    return false;
}

bool Protocol::SupportsAxisCalibration()
{
    return false;
}

QMap<QString, quint16> Protocol::AxisMap(const QMap<int, QVariant> & /*machineSettings*/)
{
    return {};
}

bool Protocol::CalibrationDivides()
{
    return false;
}

bool Protocol::HasZFocusOffset()
{
    return false;
}

float Protocol::DefaultZFocusOffset()
{
    return 0.0f;
}

void Protocol::RefreshFocusOffset()
{
}

// Leaves the argument unwritten, so a caller that needs a value after false must have set one
// itself.
bool Protocol::ReadFocusOffset(float &)
{
    return false;
}

bool Protocol::WriteFocusOffset(float)
{
    return false;
}

bool Protocol::ReadLensData()
{
    return false;
}

bool Protocol::WriteLensData()
{
    return false;
}

bool Protocol::CapturesCameraAlignmentItself()
{
    return false;
}

// 0 means no bit is set, which looks the same as a port whose inputs are all low. The function has
// no separate way to signal a failed read.
quint16 Protocol::ReadInputPort()
{
    return 0;
}

bool Protocol::DoorOpen()
{
    return false;
}

bool Protocol::ReadBedSize(float &, float &)
{
    return false;
}

QString Protocol::ControllerModelName()
{
    return QString();
}

int Protocol::BoardType()
{
    return 0;
}

bool Protocol::SupportsYstromVorta()
{
    return false;
}

int Protocol::GCodeFlavor()
{
    return 0;
}

QString Protocol::FlavorName(int) const
{
    return QString();
}

QString Protocol::FlavorTitle(int) const
{
    return QString();
}

QVariantMap Protocol::UserBlocks()
{
    return QVariantMap();
}

void Protocol::SetBlocks(const QVariantMap &)
{
}

float Protocol::ZProbeOffset()
{
    return 0.0f;
}

bool Protocol::HasDeviceInformation()
{
    return false;
}

bool Protocol::ReadDeviceData()
{
    return false;
}

bool Protocol::ReadTemperatures()
{
    return false;
}

// Unlike the functions that return a bool, this one has no result to signal that nothing is known,
// so it empties all three arguments and old text in them cannot pass for an identity.
void Protocol::DeviceIdentity(QByteArray &name, QByteArray &hardwareVersion, QByteArray &softwareVersion)
{
    name.clear();
    hardwareVersion.clear();
    softwareVersion.clear();
}

// Writes 0 to all three, which is also a possible temperature. The result of ReadTemperatures is
// what tells a reading from this placeholder.
void Protocol::CoolingTemperatures(float &room, float &outlet, float &tank)
{
    room = outlet = tank = 0.0f;
}

bool Protocol::UpdateFirmware(const QByteArray &, const QByteArray &, const QByteArray &)
{
    return false;
}

// Differs from the other overload only in the number of arguments, all of them byte arrays. With
// two arguments the second is taken as the storage path, so a start-up file without a
// configuration still needs an empty third argument.
bool Protocol::UpdateFirmware(const QByteArray &, const QByteArray &)
{
    return false;
}

bool Protocol::HasHighLowAir()
{
    return false;
}

bool Protocol::HasHighPowerMode()
{
    return false;
}

bool Protocol::SupportHeightIsFocusHeight()
{
    return false;
}

bool Protocol::WarnsOfThinMaterial()
{
    return false;
}

bool Protocol::NegatesQueriedZ()
{
    return false;
}

bool Protocol::QueuesJobFiles()
{
    return false;
}

// The return type needs the Protocol prefix because it stands before the function's own name
// brings the class scope in; inside the body MakerHead is found without it.
Protocol::MakerHead Protocol::MakerHeadCommands()
{
    return MakerHead::None;
}

bool Protocol::OffersMakerHelpLinks()
{
    return false;
}

bool Protocol::HidesOriginWhenSimple()
{
    return false;
}

bool Protocol::FocusesBelowBedZero()
{
    return false;
}

bool Protocol::OffersFocusButton()
{
    return false;
}

// Goes together with ReadFocusOffset and WriteFocusOffset: a device that answers true here must
// override those too, since the base versions refuse.
bool Protocol::StoresFocusOffset()
{
    return false;
}
