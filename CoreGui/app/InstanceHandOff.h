#pragma once

#include "SingleInstance.h"

#include <QString>

// Handing a file to an instance of the program that already runs.

enum class HandOff {
    // Nothing was handed over: start as an instance of its own, which opens the file.
    NotHandedOver,
    // The running instance answered "OK": this start ends with 0.
    HandedOver,
    // The running instance took the file but never answered; it may still open it, so this
    // start neither opens it nor claims success: it ends non-zero.
    Failed,
};

struct HandOffOptions
{
    // Where the single-instance mutex and the instance records live; empty for the runtime folder.
    QString mutexFolder;
    // The preferences folder of this start: only the instance of the same folder takes its file.
    // Empty: any instance of this user.
    QString prefsDir;
    // The command port; 0 for the one the running instance's record names. The answer comes one
    // port above.
    quint16 port = 0;
    // How long one answer is awaited.
    int answerMs = 2000;
    // How long a busy instance ("!") is asked again, and the pause between the askings; the
    // first also bounds the wait for another start's hand-off to free the answer port.
    int busyRetryMs = 10000;
    int busyPauseMs = 500;
};

// Sends the last argument to the running instance of this preferences folder that holds the
// command port, and waits for its answer: "OK" hands it over; "!" (busy) asks again until
// busyRetryMs has passed. Another answer, or a port nobody listens on, leaves the file to this
// start. Failed (the start says why and ends) when there is no answer at all, when the answer
// cannot be heard, when the instance stays busy, has no command port or has not opened one within
// busyRetryMs, or when the port belongs to another user: a second program would take the same
// machine. Instances of other
// preferences folders only leave the file to this start. Nothing is handed over with fewer than two
// arguments, "-l", "-p" or "-d" first, or no running instance. why receives the line to show
// on standard error when the file was not handed over although an instance runs.
HandOff HandOffToRunningInstance(int argc, char **argv, const HandOffOptions &options = HandOffOptions(),
                                 QString *why = nullptr);
