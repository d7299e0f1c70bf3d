#pragma once

#include <QByteArray>
#include <QString>

// What the program and its helpers share about the one running instance: the marker it holds
// while it runs and the datagram that hands it a file on the local command port.

extern const char SingleInstanceMutexName[];

// True while a running instance holds the marker; folder as NamedMutex takes it.
bool RunningInstanceExists(const QString &folder = QString());

// "LOADFILE:" and the file's absolute path in UTF-8; the running instance has another
// working folder, so a relative argument is resolved here.
QByteArray HandOffDatagram(const QString &file);
