#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class DeviceProfile;
class Protocol;
class ProtocolMsgCallback;
class QWidget;

// The file side of the job road: job bytes written to a machine file, the controller's job
// names counted up, and the job log, a CSV file with one line per job that went to a machine.
class MachineFiles
{
public:
    static constexpr qint64 ChunkBytes = 262144;

    // Reports the progress of a write: value and maximum in chunks, and the label.
    using Progress = std::function<void(int value, int maximum, const QString &label)>;

    // JOB007 -> JOB008, A9 -> A0, R2D2 -> R2D3; a name without digits stays as it is.
    static QByteArray incrementTargetName(const QByteArray &name);

    // The save dialog's filter with the preselected extension first ("GCode (*.nc *.gc)") and
    // the extensions in that order.
    static QString saveFilter(const QString &fileType, QStringList &extensions, const QString &lastExportExt);

    // Writes the whole job or nothing: a write that fails part way leaves no file (an existing
    // one keeps its old bytes). The chunks are at most ChunkBytes.
    static bool writeJobFile(const QString &path, const QByteArray &bytes, const Progress &progress,
                             QString *error = nullptr);

    // The Save mode: the file dialog, the device's last folder and extension, the write.
    // False when nothing was written (cancelled or failed, the failure reported with the
    // system's reason; the status line, through messages, then keeps no earlier save's success).
    static bool saveJob(const QByteArray &bytes, Protocol &protocol, DeviceProfile &device,
                        const QString &projectPath, QWidget *parent, const Progress &progress,
                        ProtocolMsgCallback *messages = nullptr);

    // A machine file from disk run (SendJob) or stored (UploadFile) on the controller, under its
    // base name as the job's target name for the transfer; the project's own target name and
    // path are handed back to the protocol afterwards. False when nothing went or the controller
    // refused it, each reported.
    static bool sendMachineFile(Protocol &protocol, const QByteArray &targetName, const QString &projectPath,
                                const QString &folder, bool upload, QWidget *parent,
                                QString *chosenFolder = nullptr);

    // The job log's path: "<documents>/ZentrelJobs.csv".
    static QString jobLogPath();
    static const char *jobLogHeader() { return "Timestamp,Device,Project,Sent File"; }
    // One CSV field: quoted, with quotes doubled, when it holds a comma, a quote or a line break.
    static QString csvField(const QString &value);
    // Appends one job line, the header first in a new file; false when the log cannot be opened.
    static bool writeJobLog(const QString &logPath, const QDateTime &when, const QString &device,
                            const QString &project, const QString &sentFile);
};
