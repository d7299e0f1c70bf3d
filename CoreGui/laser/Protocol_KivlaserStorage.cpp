/*
 * Reads, writes and lists files on the machine for the protocol object that owns it, using only
 * that owner's text commands. Reading goes through Capture, which lets the stream thread collect
 * the reply, and uploading goes through UploadPayload, which sends hex and waits for the answer.
 * Names are checked before they become part of a command line. The focus offset and the lens data
 * are JSON files on top of this, copied to and from the owner's device profile.
 */
#include "Protocol_KivlaserStorage.h"

#include "DebugLog.h"
#include "DeviceProfile.h"
#include "ProtocolMsgCallback.h"
#include "Protocol_GCode_Base.h"
#include "Protocol_GCode_Thread.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>

#include <cmath>

namespace {

QString storageText(const char *text)
{
    return QCoreApplication::translate("Protocol_Kivlaser", text);
}

// An empty array passes; a single element that is not a number, null included, fails the whole
// array.
bool kivlaserNumberArray(const QJsonValue &value)
{
    if (!value.isArray())
        return false;
    for (const QJsonValue &v : value.toArray()) {
        if (!v.isDouble())
            return false;
    }
    return true;
}

// The members of the lens file in the order they are restored, with the JSON type each needs.
enum class LensMemberType { Bool, Number, NumberArray };
// The key serves both as the member name in the file and as the name in the profile settings. A
// missing member makes the restore fail only if it is marked as required.
struct LensMember
{
    const char *key;
    LensMemberType type;
    bool required;
};
const LensMember kivlaserLensMembers[] = {
    {"isHeadCamera", LensMemberType::Bool, false},
    {"cameraIsFisheye", LensMemberType::Bool, false},
    {"camResX", LensMemberType::Number, false},
    {"camResY", LensMemberType::Number, false},
    {"cameraMatrix", LensMemberType::NumberArray, true},
    {"distortionMatrix", LensMemberType::NumberArray, true},
    {"inversePerspective", LensMemberType::NumberArray, false},
    {"backgroundAdjust", LensMemberType::NumberArray, false},
    {"mapScale", LensMemberType::Number, false},
};

// The last return is reached only by a value outside the enumerators.
bool kivlaserLensTypeMatches(const QJsonValue &value, LensMemberType type)
{
    switch (type) {
    case LensMemberType::Bool:
        return value.isBool();
    case LensMemberType::Number:
        return value.isDouble();
    case LensMemberType::NumberArray:
        return kivlaserNumberArray(value);
    }
    return false;
}

} // namespace

Protocol_KivlaserStorage::Protocol_KivlaserStorage(Protocol_GCode_Base &owner, const QByteArray &filePrefix)
    : owner(owner), prefix(filePrefix)
{
}

bool Protocol_KivlaserStorage::Ready() const
{
    return owner.IsConnected() && !owner.IsBusy();
}

void Protocol_KivlaserStorage::Alert(const QString &text) const
{
    owner.PostMessage(text, ProtocolMsgCallback::MsgError);
}

bool Protocol_KivlaserStorage::Refuse(const QByteArray &name, const QString &why) const
{
    // Both texts must go into one arg() call. An encoded name such as "a%2Fb" contains "%2", which
    // a second, chained call would take for the place of the reason.
    Alert(storageText("The file name \"%1\" was refused: %2").arg(QString::fromLatin1(name.toPercentEncoding(" ")), why));
    return false;
}

// Events are handled before each slice of at most 100 ms, so the window stays responsive: 250 ms
// is slept as 100, 100 and 50. Handlers can therefore change the owner's state during the pause,
// and callers look at its flags again afterwards.
void Protocol_KivlaserStorage::Settle(int ms) const
{
    for (int waited = 0; waited < ms; waited += 100) {
        QCoreApplication::processEvents();
        QThread::msleep(ulong(qMin(100, ms - waited)));
    }
}

bool Protocol_KivlaserStorage::CheckJobName(const QByteArray &name, QString &why)
{
    if (name.isEmpty()) {
        why = storageText("the name is empty");
        return false;
    }
    for (char c : name) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and
        // accented letters would be refused as control characters.
        const auto b = uchar(c);
        if (b < 0x20 || b == 0x7f) {
            why = storageText("it holds a line break or another control character");
            return false;
        }
        if (c == '/' || c == '\\') {
            why = storageText("it holds a '/' or '\\'");
            return false;
        }
    }
    // Two dots are refused anywhere in the name, so "a..b" fails as well as "..", while "fw.2.1"
    // passes.
    if (name.contains("..")) {
        why = storageText("it holds \"..\"");
        return false;
    }
    return true;
}

// Each part between slashes must pass as a job name: "system/lensdata.txt" is checked as two
// names. A leading, trailing or double slash yields an empty part and is refused, with a reason of
// its own in place of the general one.
bool Protocol_KivlaserStorage::CheckDevicePath(const QByteArray &path, QString &why)
{
    if (path.isEmpty()) {
        why = storageText("the name is empty");
        return false;
    }
    for (const QByteArray &part : path.split('/')) {
        if (!CheckJobName(part, why)) {
            if (part.isEmpty())
                why = storageText("it holds an empty folder name");
            return false;
        }
    }
    return true;
}

// Stricter than CheckJobName, as it lists what may occur: brackets, quotes and accented letters
// pass there but not here.
bool Protocol_KivlaserStorage::IsTypedNameAllowed(const QByteArray &name)
{
    if (name.isEmpty() || name.contains(".."))
        return false;
    for (char c : name) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == ' ' || c == '_' || c == '.' || c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

// Returns true only if the machine answered in time and without an error. The reply holds whatever
// was collected even when the result is false. The wait blocks the calling thread for up to
// captureMs and handles no events.
bool Protocol_KivlaserStorage::Capture(const QByteArray &command, QByteArray &reply)
{
    reply.clear();
    Protocol_GCode_Thread *thread = owner.streamThread;
    if (thread == nullptr)
        return false;
    // Collecting starts before the command is sent, or a quick answer could be missed.
    thread->StartCollecting();
    if (!owner.SendRawCommand(command, false)) {
        thread->collectReplies = false;
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    while (thread->collectReplies && timer.elapsed() < captureMs)
        QThread::msleep(20);
    // The thread ends the capture at the machine's "ok" or error; still set means no answer.
    const bool answered = !thread->collectReplies;
    // After a timeout the flag is still set and has to be cleared here, or the thread would go on
    // collecting the replies to later commands.
    thread->collectReplies = false;
    QThread::msleep(30);
    reply = thread->CollectedReplies();
    if (DebugLogging())
        qDebug().noquote() << "Captured:\n" + QString::fromLatin1(reply) + '\n' + QString::fromLatin1(reply.toHex());
    return answered && owner.transferOk;
}

bool Protocol_KivlaserStorage::ReadDeviceFile(const QByteArray &name, QByteArray &out)
{
    QString why;
    if (!CheckDevicePath(name, why))
        return Refuse(name, why);
    QByteArray reply;
    if (!Capture("cat " + prefix + name, reply))
        return false;
    // A missing file is reported as ordinary reply text, so it has to be recognised by its
    // wording. The caller's buffer is left untouched on every failure.
    if (reply.startsWith("File not found:"))
        return false;
    out = reply;
    return true;
}

// Sends the command line, then the data, and returns true only if the machine confirmed the data.
// errorReply becomes true only for an error answer to the data, which lets a caller tell it from a
// failed send or a missing answer.
bool Protocol_KivlaserStorage::UploadPayload(const QByteArray &commandLine, const QByteArray &data, bool &errorReply)
{
    errorReply = false;
    if (!owner.SendCommand(commandLine, true)) {
        Alert(storageText("ZT: Upload failed"));
        return false;
    }
    // Hex doubles the size but holds only digits and the letters a to f, so the 0x1A appended
    // below can only mean the end. A data byte 0x1A travels as "1a".
    QByteArray payload = data.toHex();
    payload.append('\x1A');
    const bool sent = owner.SendCommand(payload, true);
    if (!sent) {
        // A long transfer is still under way, or its answer is late.
        Protocol_GCode_Thread *thread = owner.streamThread;
        // The loop ends at full progress, at an answer or when the connection drops; it has no
        // time limit of its own.
        while (thread != nullptr && thread->progress < 1.0f && !owner.transferDone && owner.IsConnected())
            Settle(100);
        if (owner.transferDone && !owner.transferOk) {
            errorReply = true;
            Alert(storageText("Upload failed"));
            return false;
        }
    }
    Settle(settleMs);
    // An answer that came during the pause still counts; none at all is no success.
    const bool confirmed = sent || (owner.transferDone && owner.transferOk);
    // The closing empty line is answered too: the next command waits for that answer, as the
    // thread refuses a command while one is owed.
    owner.SendRawCommand(QByteArray(), true);
    return confirmed;
}

bool Protocol_KivlaserStorage::UploadDeviceFile(const QByteArray &name, const QByteArray &data)
{
    QString why;
    if (!CheckDevicePath(name, why))
        return Refuse(name, why);
    bool errorReply = false;
    return UploadPayload("upbin " + prefix + name + '\n', data, errorReply);
}

// A machine without a "/jobs" folder counts as having no jobs, not as a failure. "job1.gcode" is
// listed as "job1", the form RunJob and DeleteJob expect, and a bare ".gcode" is skipped as it has
// no name.
bool Protocol_KivlaserStorage::ListJobs(QVector<Protocol::FileEntry> &files)
{
    files.clear();
    QByteArray reply;
    if (!Capture("ls /jobs", reply))
        return false;
    if (reply.startsWith("Could not open directory"))
        return true;
    for (const QByteArray &line : reply.split('\n')) {
        if (line.size() > 6 && line.endsWith(".gcode"))
            files.append({line.left(line.size() - 6), QByteArray()});
    }
    return true;
}

bool Protocol_KivlaserStorage::RunJob(const QByteArray &name)
{
    QString why;
    if (!CheckJobName(name, why))
        return Refuse(name, why);
    return owner.SendRawCommand("M23 /jobs/" + name + ".gcode", false);
}

bool Protocol_KivlaserStorage::DeleteJob(const QByteArray &name)
{
    QString why;
    if (!CheckJobName(name, why))
        return Refuse(name, why);
    return owner.SendRawCommand("rm /jobs/" + name + ".gcode", false);
}

// While deviceDataPending is set the value comes from the machine, otherwise from the profile. A
// failed read leaves the offset at 0 and the flag set, so the next call asks the machine again.
bool Protocol_KivlaserStorage::ReadFocusOffset(const QByteArray &file, float &offset)
{
    offset = 0.0f;
    DeviceProfile *profile = owner.profile;
    if (!deviceDataPending) {
        if (profile != nullptr)
            profile->GetFloat("CalibrationZOffset", offset);
        return true;
    }
    if (!Ready())
        return false;
    QByteArray text;
    if (!ReadDeviceFile(file, text) || text.isEmpty() || text.size() > kMaxDataFileBytes)
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject())
        return false;
    const QJsonValue value = doc.object().value(QStringLiteral("CalibrationZOffset"));
    // The offset moves the head: only a number the calibration itself could give is taken.
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || value.toDouble() < kMinFocusOffset
        || value.toDouble() > kMaxFocusOffset)
        return false;
    offset = float(value.toDouble());
    // The accepted value is copied into the profile before the flag is cleared, as later calls
    // read it from there.
    if (profile != nullptr)
        profile->SetFloat("CalibrationZOffset", offset);
    deviceDataPending = false;
    return true;
}

// The profile takes the value first and is from then on the source for reading. The result tells
// only whether the upload succeeded; the profile keeps the new value either way.
bool Protocol_KivlaserStorage::WriteFocusOffset(const QByteArray &file, float offset)
{
    if (owner.profile != nullptr)
        owner.profile->SetFloat("CalibrationZOffset", offset);
    deviceDataPending = false;
    // A float 1.1 widened to double is 1.10000002384; seven significant digits turn it back into
    // 1.1 before it is stored.
    QJsonObject data;
    // Written as the float reads, not as its longer double expansion.
    data.insert(QStringLiteral("CalibrationZOffset"), QString::number(double(offset), 'g', 7).toDouble());
    owner.SendRawCommand(QByteArray(), true);
    return UploadDeviceFile(file, QJsonDocument(data).toJson(QJsonDocument::Indented));
}

bool Protocol_KivlaserStorage::RestoreLensData(const QByteArray &text, QJsonObject &settings)
{
    if (text.isEmpty() || text.size() > kMaxDataFileBytes)
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject())
        return false;
    const QJsonObject lens = doc.object();
    // A member of the wrong type means the file is not what we wrote: nothing is taken.
    for (const LensMember &m : kivlaserLensMembers) {
        // An absent member is undefined and passes this test, but one written as null has the
        // wrong type and rejects the file before any setting is changed.
        const QJsonValue value = lens.value(QLatin1String(m.key));
        if (!value.isUndefined() && !kivlaserLensTypeMatches(value, m.type))
            return false;
    }
    for (const LensMember &m : kivlaserLensMembers) {
        const QString key = QLatin1String(m.key);
        if (!lens.contains(key)) {
            if (m.required)
                return false;
            // An optional member missing from the file leaves the present setting as it is.
            continue;
        }
        settings.insert(key, lens.value(key));
    }
    return true;
}

QByteArray Protocol_KivlaserStorage::LensDataFile(const QJsonObject &settings)
{
    QJsonObject lens;
    // A setting the profile lacks is left out rather than written as null, which RestoreLensData
    // would reject.
    auto copy = [&](const char *key) {
        const QString k = QLatin1String(key);
        if (settings.contains(k))
            lens.insert(k, settings.value(k));
    };
    copy("isHeadCamera");
    copy("cameraIsFisheye");
    if (settings.contains(QStringLiteral("camResX")))
        copy("cameraSizeX");
    if (settings.contains(QStringLiteral("camResY")))
        copy("cameraSizeY");
    copy("cameraMatrix");
    copy("distortionMatrix");
    copy("inversePerspective");
    copy("backgroundAdjust");
    copy("mapScale");
    return QJsonDocument(lens).toJson(QJsonDocument::Indented);
}

// Needs an idle connection and a profile, as the restored members go straight into the profile's
// settings. The success message appears only after the restore has accepted the file.
bool Protocol_KivlaserStorage::ReadLensData(const QByteArray &file)
{
    owner.PostMessage(QStringLiteral("attempting restore from card"), ProtocolMsgCallback::MsgNormal);
    if (!Ready() || owner.profile == nullptr)
        return false;
    QByteArray text;
    if (!ReadDeviceFile(file, text))
        return false;
    if (!RestoreLensData(text, owner.profile->Settings))
        return false;
    owner.PostMessage(QStringLiteral("-- Success!"), ProtocolMsgCallback::MsgNormal);
    return true;
}

bool Protocol_KivlaserStorage::WriteLensData(const QByteArray &file)
{
    owner.PostMessage(QStringLiteral("attempting write to card"), ProtocolMsgCallback::MsgNormal);
    if (!Ready() || owner.profile == nullptr)
        return false;
    // The text is built from the settings before anything is sent.
    const QByteArray text = LensDataFile(owner.profile->Settings);
    owner.SendRawCommand(QByteArray(), true);
    if (!UploadDeviceFile(file, text))
        return false;
    owner.PostMessage(QStringLiteral("-- Success!"), ProtocolMsgCallback::MsgNormal);
    return true;
}
