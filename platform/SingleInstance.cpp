/*
 * Keeps one small JSON record per running process in the folder of the instance marker, and reads
 * those records back to decide where a second start can hand its file. WriteInstanceRecord and
 * RemoveInstanceRecord act on the calling process's own record. FindHandOffTarget works from
 * LiveInstanceRecords, which filters the folder and deletes the records of ended processes as it
 * goes. The file name carries the process id, so two running processes do not share a file.
 */
#include "SingleInstance.h"

#include "NamedMutex.h"
#include "SaveFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <cerrno>
#include <signal.h>
#include <unistd.h>

const char SingleInstanceMutexName[] = "ZentrelMutex";

namespace {

const char RecordSuffix[] = ".instance";
constexpr qint64 RecordMaxBytes = 65536;

// Taken from the marker's own lock path, so the records land beside it whichever folder NamedMutex
// settles on.
QString recordFolder(const QString &folder)
{
    return QFileInfo(NamedMutex::lockPath(QLatin1String(SingleInstanceMutexName), folder)).absolutePath();
}

QString recordPrefix()
{
    return QLatin1String(SingleInstanceMutexName) + QLatin1Char('.');
}

// For process 4711 the name is ZentrelMutex.4711.instance; LiveInstanceRecords rebuilds the same
// name to check a record, so both must change together.
QString recordPath(const QString &folder, qint64 pid)
{
    return recordFolder(folder) + QLatin1Char('/') + recordPrefix() + QString::number(pid) + QLatin1String(RecordSuffix);
}

// Signal 0 delivers nothing and only checks that the process exists; EPERM means it exists but
// belongs to another user. The pid > 0 test matters because kill treats 0 and negative numbers as
// process groups.
bool processRuns(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

bool RunningInstanceExists(const QString &folder)
{
    return NamedMutex::exists(QLatin1String(SingleInstanceMutexName), folder);
}

QByteArray HandOffDatagram(const QString &file)
{
    const QString absolute = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    return QByteArrayLiteral("LOADFILE:") + absolute.toUtf8();
}

bool WriteInstanceRecord(quint16 port, const QString &prefsDir, const QString &folder)
{
    QDir().mkpath(recordFolder(folder));
    const QJsonObject record{{QStringLiteral("pid"), double(::getpid())},
                             {QStringLiteral("port"), int(port)},
                             {QStringLiteral("prefsDir"), prefsDir}};
    const QByteArray bytes = QJsonDocument(record).toJson(QJsonDocument::Compact);
    return SaveFileWriter::write(recordPath(folder, qint64(::getpid())), [&bytes](QSaveFile &file) {
               file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
               return file.write(bytes) == bytes.size();
           });
}

void RemoveInstanceRecord(const QString &folder)
{
    QFile::remove(recordPath(folder, qint64(::getpid())));
}

QVector<InstanceRecord> LiveInstanceRecords(const QString &folder)
{
    QVector<InstanceRecord> live;
    const QDir dir(recordFolder(folder));
    const QStringList names = dir.entryList({recordPrefix() + QStringLiteral("*") + QLatin1String(RecordSuffix)},
                                            QDir::Files | QDir::Hidden);
    for (const QString &name : names) {
        const QFileInfo info(dir.filePath(name));
        // A shared temporary folder stands in where the user has no runtime folder: only the
        // user's own records count there.
        if (!info.isFile() || info.isSymLink() || info.ownerId() != uint(::getuid()) || info.size() > RecordMaxBytes)
            continue;
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject o = QJsonDocument::fromJson(file.read(RecordMaxBytes)).object();
        InstanceRecord r;
        r.pid = qint64(o.value(QStringLiteral("pid")).toDouble());
        // A missing or non-numeric port becomes -1 and fails the range check below, while 0 passes
        // as a record without a port.
        const int port = o.value(QStringLiteral("port")).toInt(-1);
        r.prefsDir = o.value(QStringLiteral("prefsDir")).toString();
        // The name says whose record it is; one that says otherwise is no record.
        if (port < 0 || port > 65535 || name != recordPrefix() + QString::number(r.pid) + QLatin1String(RecordSuffix))
            continue;
        r.port = quint16(port);
        if (!processRuns(r.pid)) {
            // Left by a process that ended without tidying up.
            QFile::remove(info.filePath());
            continue;
        }
        live.append(r);
    }
    return live;
}

// Ends at the first matching record with a port. With one matching record at port 0 and another at
// 5000, the result is Port 5000 in either order; NoPort remains only if no match has a port. With
// no live record the kind keeps its default, NotYet.
HandOffTarget FindHandOffTarget(const QString &prefsDir, const QString &folder)
{
    HandOffTarget target;
    const QVector<InstanceRecord> live = LiveInstanceRecords(folder);
    if (live.isEmpty())
        return target;
    target.kind = HandOffTarget::OtherFolder;
    for (const InstanceRecord &r : live) {
        // A record without a folder takes any.
        if (!prefsDir.isEmpty() && !r.prefsDir.isEmpty() && QDir::cleanPath(r.prefsDir) != QDir::cleanPath(prefsDir))
            continue;
        if (r.port != 0) {
            target.kind = HandOffTarget::Port;
            target.port = r.port;
            return target;
        }
        target.kind = HandOffTarget::NoPort;
    }
    return target;
}
