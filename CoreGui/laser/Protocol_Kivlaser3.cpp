/*
 * Drives the Kivlaser Pro through the hooks of Protocol_GCode and adds stored jobs and a firmware
 * update. Listing, running and deleting jobs go through storage, whereas UploadFile sends the job
 * text itself. The flags transferDone and transferOk tell whether and how the machine answered,
 * and both kinds of upload judge their outcome by them. An index into the job list is first turned
 * into a name, because the machine is only ever told names.
 */
#include "Protocol_Kivlaser3.h"

#include "MachineDynamics.h"
#include "ProtocolMsgCallback.h"
#include "Protocol_GCode_Thread.h"
#include "Protocol_GCode_Thread_Kivlaser3.h"
#include "Protocol_KivlaserCommon.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

namespace {

// Qt looks the text up under this context name and hands back the English source when the
// catalogue has no entry for it.
QString kivlaser3Text(const char *text)
{
    return QCoreApplication::translate("Protocol_Kivlaser3", text);
}

} // namespace

Protocol_Kivlaser3::Protocol_Kivlaser3()
{
    sScale = 100.0f;
    powerDecimals = 1;
    targetBufferSize = 248;
    dropLeadingZeros = true;
    userFinishX = 0.0f;
    userFinishY = 320.0f;
}

// The base call has to come first: sScale is set after it, so a scale loaded from the profile
// cannot replace the percent scale chosen in the constructor.
void Protocol_Kivlaser3::LoadDeviceSettings()
{
    Protocol_GCode::LoadDeviceSettings();
    // The Pro takes power in percent, whatever the profile holds.
    sScale = 100.0f;
}

bool Protocol_Kivlaser3::ReadMachineDynamics(MachineDynamics &dynamics)
{
    KivlaserCommon::Dynamics(dynamics);
    return true;
}

bool Protocol_Kivlaser3::SendRawCommand(const QByteArray &command, bool waitForReply)
{
    return Protocol_GCode::SendRawCommand(command + '\n', waitForReply);
}

// Goes through SendCommand, not SendRawCommand, as PauseCommand already ends in a line feed and
// the override would add a second one. Without a connection nothing is sent.
bool Protocol_Kivlaser3::Pause()
{
    if (!IsConnected())
        return false;
    return SendCommand(PauseCommand(), true);
}

bool Protocol_Kivlaser3::Resume()
{
    if (!IsConnected())
        return false;
    return SendCommand(ResumeCommand(), true);
}

// Z is homed before X and Y, so the head is at a known height when it starts to travel. HomeEnd
// undoes the G21 for users who work in inches.
QByteArray Protocol_Kivlaser3::HomeCommand()
{
    return "G21 G90 ; mm, absolute\n"
           "G28.2Z  ; Home Z\n"
           "G28.2XY ; Home XY\n"
        + KivlaserCommon::HomeEnd();
}

// Stop adds the line feed to a text abort.
QByteArray Protocol_Kivlaser3::AbortCommand()
{
    return "M25";
}

// The second flag is ignored: "on" is M3 whether or not dynamic power is allowed.
QByteArray Protocol_Kivlaser3::ToolCommand(bool on, bool)
{
    return KivlaserCommon::ToolCommand(on);
}

QByteArray Protocol_Kivlaser3::AirAssistCommand(bool on, const CutSetting *setting)
{
    // The Pro's blower takes percent.
    return KivlaserCommon::AirCommand(*this, on, setting, 1.0f);
}

QByteArray Protocol_Kivlaser3::PauseCommand()
{
    return "M600\n";
}

QByteArray Protocol_Kivlaser3::ResumeCommand()
{
    return "M601\n";
}

QByteArray Protocol_Kivlaser3::JobEndCommand(int originMode)
{
    return KivlaserCommon::JobEnd(*this, originMode);
}

QByteArray Protocol_Kivlaser3::FireCommand(float powerPct)
{
    return KivlaserCommon::FireCommand(*this, powerPct);
}

QByteArray Protocol_Kivlaser3::FireOffCommand()
{
    return KivlaserCommon::FireOffCommand();
}

QByteArray Protocol_Kivlaser3::PositionQueryCommand()
{
    return KivlaserCommon::PositionQueryCommand();
}

bool Protocol_Kivlaser3::DwellInMilliseconds()
{
    return true;
}

bool Protocol_Kivlaser3::ReadLensData()
{
    return storage.ReadLensData("system/lensdata.txt");
}

bool Protocol_Kivlaser3::WriteLensData()
{
    return storage.WriteLensData("system/lensdata.txt");
}

bool Protocol_Kivlaser3::ReadDeviceFile(const QByteArray &name, QByteArray &out)
{
    return storage.ReadDeviceFile(name, out);
}

bool Protocol_Kivlaser3::UploadDeviceFile(const QByteArray &name, const QByteArray &data)
{
    return storage.UploadDeviceFile(name, data);
}

bool Protocol_Kivlaser3::ListFiles(QVector<FileEntry> &files, bool)
{
    return storage.ListJobs(files);
}

bool Protocol_Kivlaser3::RunFileByName(const QByteArray &name)
{
    return storage.RunJob(name);
}

// The index counts in a listing fetched just now, not in one the caller may still hold. If the
// listing fails or the index is outside it, nothing is started.
bool Protocol_Kivlaser3::RunFileByIndex(int index)
{
    QVector<FileEntry> files;
    if (!ListFiles(files, false) || index < 0 || index >= files.size())
        return false;
    return RunFileByName(files.at(index).first);
}

bool Protocol_Kivlaser3::DeleteFileByName(const QByteArray &name)
{
    return storage.DeleteJob(name);
}

bool Protocol_Kivlaser3::DeleteFileByIndex(int index)
{
    QVector<FileEntry> files;
    if (!ListFiles(files, false) || index < 0 || index >= files.size())
        return false;
    return DeleteFileByName(files.at(index).first);
}

// Works from one listing and deletes by name, since indexes would shift as files disappear. It
// stops at the first delete that fails, with the earlier ones already sent. An empty listing
// counts as success.
bool Protocol_Kivlaser3::DeleteAllFiles()
{
    QVector<FileEntry> files;
    if (!ListFiles(files, false))
        return false;
    for (const FileEntry &file : files) {
        if (!DeleteFileByName(file.first))
            return false;
    }
    return true;
}

// For a project "/work/sign.v2.txt" and nothing remembered the result is "sign.v2", as only the
// last suffix is dropped. The placeholder "<Untitled>" becomes "job1" like an empty name. The
// limit of 32 counts bytes, because the text is already in the local 8-bit encoding.
QByteArray Protocol_Kivlaser3::ProposedJobName(const QByteArray &remembered, const QString &projectPath)
{
    QByteArray name = remembered;
    if (name.isEmpty() && !projectPath.isEmpty())
        name = QFileInfo(projectPath).completeBaseName().toLocal8Bit();
    if (name.isEmpty() || name == "<Untitled>")
        name = "job1";
    return name.left(32);
}

// Asks for a name, checks it and the data, then sends the job as one block and waits for the
// machine's verdict. TransferDeclined means that the user backed out; the other early returns are
// TransferFailed.
int Protocol_Kivlaser3::UploadFile(const QByteArray &data, bool, bool runAfter)
{
    // Nothing to ask the user about while the machine cannot take the file.
    if (!IsConnected() || IsBusy())
        return TransferFailed;
    QByteArray name = ProposedJobName(jobTargetName, jobProjectPath);
    bool overwrite = true;
    if (!AskTargetFilename(kivlaser3Text("Enter a name for the target file"), kivlaser3Text("Filename: "), 32, name,
                           overwrite, false))
        return TransferDeclined;
    // The dialog may have changed the name, so the length limit is applied again.
    name = name.left(32);
    if (!Protocol_KivlaserStorage::IsTypedNameAllowed(name)) {
        // Percent encoding makes unprintable bytes visible in the message, while blanks stay
        // readable: "a/b c" is shown as "a%2Fb c".
        PostMessage(kivlaser3Text("The name \"%1\" was refused: use letters, digits, blanks, '_', '.' and '-' only")
                        .arg(QString::fromLatin1(name.toPercentEncoding(" "))),
                    ProtocolMsgCallback::MsgError);
        return TransferFailed;
    }
    // 0x1A ends the upload: a job holding it would run its rest as commands.
    if (data.contains('\x1A')) {
        PostMessage(kivlaser3Text("ZT: Upload failed"), ProtocolMsgCallback::MsgError);
        return TransferFailed;
    }
    // Both are stored without ".gcode", so the next proposal starts from the plain name and the
    // suffix is not added twice.
    jobTargetName = name;
    storedJobName = name;
    name += ".gcode";
    // Sent before each upload with the result ignored, since the folder may well exist already.
    SendRawCommand("mkdir /jobs", true);
    // Command line, job text and the closing 0x1A travel together. The text is not turned into hex
    // as UploadPayload does with its data, which is why a 0x1A within it had to be ruled out
    // above.
    const bool sent = SendCommand("upload /jobs/" + name + '\n' + data + "\x1A\n", true);
    if (!sent) {
        // A false result may only mean that the transfer is still running. The wait ends at full
        // progress, at an answer or when the connection drops, and an error answer fails the
        // upload at once.
        while (streamThread != nullptr && streamThread->progress < 1.0f && !transferDone && IsConnected())
            storage.Settle(100);
        if (transferDone && !transferOk) {
            PostMessage(kivlaser3Text("ZT: Upload failed"), ProtocolMsgCallback::MsgError);
            return TransferFailed;
        }
    }
    storage.Settle(storage.settleMs);
    // An answer that came during the pause still counts; none at all is no success.
    if (!sent && !(transferDone && transferOk)) {
        PostMessage(kivlaser3Text("ZT: Upload failed"), ProtocolMsgCallback::MsgError);
        return TransferFailed;
    }
    // The file is already stored at this point; a failure here concerns only its start.
    if (runAfter && !SendRawCommand("M23 /jobs/" + name, false))
        return TransferFailed;
    return TransferDone;
}

QString Protocol_Kivlaser3::DeviceTypeName()
{
    return QStringLiteral("Kivlaser Pro");
}

void Protocol_Kivlaser3::SetDeviceProfile(DeviceProfile *newProfile)
{
    Protocol_GCode::SetDeviceProfile(newProfile);
    StoreKivlaserZAxis();
}

bool Protocol_Kivlaser3::GetTCPPort(quint16 &port)
{
    port = 23;
    return true;
}

bool Protocol_Kivlaser3::CanReadMachineDynamics()
{
    return true;
}

bool Protocol_Kivlaser3::FindsPortItself()
{
    return true;
}

bool Protocol_Kivlaser3::SupportsClustering()
{
    return true;
}

bool Protocol_Kivlaser3::SupportsAutoFocus()
{
    return false;
}

bool Protocol_Kivlaser3::SupportsSupportHeight()
{
    return true;
}

bool Protocol_Kivlaser3::SupportsAirAssistPower()
{
    return true;
}

bool Protocol_Kivlaser3::CanFire()
{
    return true;
}

bool Protocol_Kivlaser3::SupportsRotary()
{
    return false;
}

bool Protocol_Kivlaser3::SupportsRotaryAxis(int axis)
{
    return axis == 1;
}

bool Protocol_Kivlaser3::HasFileStorage()
{
    return true;
}

Protocol_GCode_Thread *Protocol_Kivlaser3::CreateThread()
{
    return new Protocol_GCode_Thread_Kivlaser3(this);
}

void Protocol_Kivlaser3::SetConnection(Connection *newConnection)
{
    KivlaserCommon::SerialSetUp(*this, newConnection);
}

bool Protocol_Kivlaser3::ReadFocusOffset(float &offset)
{
    return storage.ReadFocusOffset("system/focusdata.txt", offset);
}

bool Protocol_Kivlaser3::WriteFocusOffset(float offset)
{
    return storage.WriteFocusOffset("system/focusdata.txt", offset);
}

// Uploads the image as ".umx", renames it to ".bin", checks the folder listing and only then
// resets the machine. Each step depends on the one before, so the first failure ends the update
// without a reset.
bool Protocol_Kivlaser3::UpdateFirmware(const QByteArray &image, const QByteArray &path)
{
    auto alert = [this](const QString &text) { PostMessage(text, ProtocolMsgCallback::MsgError); };
    alert(QStringLiteral("\n\n\n\n-------------------------\nStarting firmware update\n"
                         "Do not power off your Kivlaser Pro or disconnect\n"));
    // The machine stores the image by name in its own folder: the chosen file's base name. Its
    // commands split at blanks, so "K3 fw 2.1" would be stored as "K3" and never renamed.
    QByteArray name = QFileInfo(QString::fromLocal8Bit(path)).completeBaseName().toLocal8Bit();
    // A chosen "K3 fw 2.1.umx" becomes "K3_fw_2.1" and is stored as "/system/K3_fw_2.1.umx". An
    // empty path gives an empty name, which the check below refuses.
    name.replace(' ', '_');
    QString why;
    if (!Protocol_KivlaserStorage::CheckJobName(name, why)) {
        alert(kivlaser3Text("The file name \"%1\" was refused: %2").arg(QString::fromLocal8Bit(name), why));
        return false;
    }
    bool errorReply = false;
    if (!storage.UploadPayload("upbin /system/" + name + ".umx\n", image, errorReply))
        return false;
    if (!SendRawCommand("mv /system/" + name + ".umx /system/" + name + ".bin", false)) {
        alert(kivlaser3Text("Rename/move of firmware failed"));
        return false;
    }
    // The move is not answered: only the ".bin" in the folder's listing tells that it was done,
    // and a machine reset without it would start without the new image.
    if (!FirmwareStored(name + ".bin")) {
        alert(kivlaser3Text("Rename/move of firmware failed: \"%1.bin\" is not on the machine")
                      .arg(QString::fromLocal8Bit(name)));
        return false;
    }
    if (!SendRawCommand("reset", false)) {
        alert(kivlaser3Text("Reset command failed"));
        return false;
    }
    alert(kivlaser3Text("Firmware update successful"));
    return true;
}

// The wait is bounded by captureMs and ends early when the connection drops. The listing is then
// requested in either case, and a capture that fails counts as not stored.
bool Protocol_Kivlaser3::FirmwareStored(const QByteArray &fileName)
{
    // The move's answer comes first; the listing is refused while it is owed.
    QElapsedTimer waited;
    waited.start();
    while ((!transferDone || IsBusy()) && IsConnected() && waited.elapsed() < storage.captureMs)
        QThread::msleep(10);
    QByteArray reply;
    return storage.Capture("ls /system", reply) && ListingHas(reply, fileName);
}

// For "fw.bin" the lines "fw.bin" and "fw.bin 2048" match, but "fw.bin2" and "myfw.bin" do not,
// because the name must start the line and be followed by its end or a blank. Trimming removes a
// carriage return left by the split. An empty name is refused first, or it would match any blank
// line.
bool Protocol_Kivlaser3::ListingHas(const QByteArray &listing, const QByteArray &fileName)
{
    if (fileName.isEmpty())
        return false;
    for (const QByteArray &line : listing.split('\n')) {
        // A listing line may carry the size after the name.
        const QByteArray entry = line.trimmed();
        if (entry == fileName || entry.startsWith(fileName + ' '))
            return true;
    }
    return false;
}

bool Protocol_Kivlaser3::StoresFocusOffset()
{
    return true;
}

bool Protocol_Kivlaser3::NegatesQueriedZ()
{
    return true;
}

bool Protocol_Kivlaser3::QueuesJobFiles()
{
    return true;
}

bool Protocol_Kivlaser3::HasHighPowerMode()
{
    return true;
}

Protocol::MakerHead Protocol_Kivlaser3::MakerHeadCommands()
{
    return MakerHead::KivlaserPro;
}

bool Protocol_Kivlaser3::OffersMakerHelpLinks()
{
    return true;
}

bool Protocol_Kivlaser3::HidesOriginWhenSimple()
{
    return true;
}

bool Protocol_Kivlaser3::FocusesBelowBedZero()
{
    return true;
}
