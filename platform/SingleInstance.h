#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// What the program and its helpers share about the one running instance: the marker it holds
// while it runs, the record it leaves beside it, and the datagram that hands it a file on the
// local command port.

extern const char SingleInstanceMutexName[];

// True while a running instance holds the marker; folder as NamedMutex takes it.
bool RunningInstanceExists(const QString &folder = QString());

// "LOADFILE:" and the file's absolute path in UTF-8; the running instance has another
// working folder, so a relative argument is resolved here.
QByteArray HandOffDatagram(const QString &file);

// A running instance's record, one file per process beside the marker: the command port it holds
// (0 when it could not bind one: another user's program or another program has it) and its
// preferences folder. A second start hands its file only to the instance of its own folder that
// holds the port.
struct InstanceRecord
{
    qint64 pid = 0;
    quint16 port = 0;
    QString prefsDir;
};

bool WriteInstanceRecord(quint16 port, const QString &prefsDir, const QString &folder = QString());
void RemoveInstanceRecord(const QString &folder = QString());
// The records of this user's processes that still run.
QVector<InstanceRecord> LiveInstanceRecords(const QString &folder = QString());

// Where a second start of prefsDir (empty: any) may hand its file.
struct HandOffTarget
{
    enum Kind {
        Port,        // the instance of this folder holds port
        NoPort,      // the instance of this folder runs without a command port
        OtherFolder, // only instances of other preferences folders run
        NotYet,      // an instance runs but has not said yet (it is starting)
    };
    Kind kind = NotYet;
    quint16 port = 0;
};
HandOffTarget FindHandOffTarget(const QString &prefsDir, const QString &folder = QString());
