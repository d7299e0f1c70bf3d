#pragma once

#include "Protocol.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

class Protocol_GCode_Base;

// What the Kivlaser 2 / Core and the Kivlaser Pro keep on the machine's own storage: the reply
// capture of their file commands, device files read and uploaded, job files, and the focus and
// lens data. Each of the two protocols owns one, made with its path prefix ("/sd/" or "/").
// Every name that reaches a command line is checked first: a line break in it would start a
// second command, a '/' or ".." would reach another folder.
class Protocol_KivlaserStorage
{
public:
    Protocol_KivlaserStorage(Protocol_GCode_Base &owner, const QByteArray &filePrefix);

    // Sends the command and takes the reply lines up to the machine's "ok". False when the
    // command was refused, no answer came within captureMs, or the answer was an error.
    bool Capture(const QByteArray &command, QByteArray &reply);
    // The file's text; false when the name is refused, the machine does not answer or says
    // "File not found:". out is changed only on success.
    bool ReadDeviceFile(const QByteArray &name, QByteArray &out);
    // Uploads data under the name; true only when the machine accepted both the command and the
    // payload.
    bool UploadDeviceFile(const QByteArray &name, const QByteArray &data);
    // The upload of a payload after its command line ("upbin ...\n"): hexadecimal text and 0x1A,
    // then the pause the machine needs and a bare line feed. Failures are alerted; errorReply
    // tells an error answer from a refused command or a missing answer.
    bool UploadPayload(const QByteArray &commandLine, const QByteArray &data, bool &errorReply);

    // The job files under "/jobs" (Pro): names without ".gcode". False without a streaming thread
    // or without an answer.
    bool ListJobs(QVector<Protocol::FileEntry> &files);
    bool RunJob(const QByteArray &name);
    bool DeleteJob(const QByteArray &name);

    // A job name as it may follow "/jobs/": no control byte, no '/', '\\' or "..", not empty.
    // why says what is wrong.
    static bool CheckJobName(const QByteArray &name, QString &why);
    // A device path below the prefix: '/'-separated parts, each a good job name.
    static bool CheckDevicePath(const QByteArray &path, QString &why);
    // The name the user may type for a stored job: letters, digits, blank, '_', '.', '-'.
    static bool IsTypedNameAllowed(const QByteArray &name);

    // Focus and lens data files (JSON objects).
    bool ReadFocusOffset(const QByteArray &file, float &offset);
    bool WriteFocusOffset(const QByteArray &file, float offset);
    bool ReadLensData(const QByteArray &file);
    bool WriteLensData(const QByteArray &file);
    // The lens members of the JSON text into the profile; false (and nothing changed) for a
    // text that is too long, not an object or holds a member of the wrong type; false after a
    // partial copy when a required matrix is missing.
    static bool RestoreLensData(const QByteArray &text, QJsonObject &settings);
    static QByteArray LensDataFile(const QJsonObject &settings);

    // Waits in 100 ms steps, taking GUI events meanwhile.
    void Settle(int ms) const;

    static constexpr int kMaxDataFileBytes = 64 * 1024;
    // The range of a focus offset the calibration can give, mm.
    static constexpr double kMinFocusOffset = -10.0;
    static constexpr double kMaxFocusOffset = 15.0;

    // The focus offset has not been taken from the machine since the protocol was made.
    bool deviceDataPending = true;
    int captureMs = 3000;
    // The pause after an upload, for the machine to store the file.
    int settleMs = 2000;

private:
    bool Ready() const;
    void Alert(const QString &text) const;
    // Refuses with an alert that says why.
    bool Refuse(const QByteArray &name, const QString &why) const;

    Protocol_GCode_Base &owner;
    QByteArray prefix;
};
