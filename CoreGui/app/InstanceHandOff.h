#pragma once

#include <QByteArray>
#include <QString>

// Handing a file to an instance of the program that already runs.

// "LOADFILE:" and the file's absolute path in UTF-8; the running instance has another
// working folder, so a relative argument is resolved here.
QByteArray HandOffDatagram(const QString &file);

// True when the last argument was sent to the running instance; false when there is nothing
// to hand over (fewer than two arguments, or "-l", "-p" or "-d" first), no instance runs, or
// the send failed.
bool HandOffToRunningInstance(int argc, char **argv, const QString &mutexFolder = QString());
