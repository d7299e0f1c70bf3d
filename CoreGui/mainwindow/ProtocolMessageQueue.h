#pragma once

#include "ProtocolMessage.h"

#include <QList>
#include <QMutex>

// The window's queue of protocol reports: any thread appends, the GUI thread's heartbeat takes
// them oldest first. Every access holds messageMutex.
class ProtocolMessageQueue
{
public:
    // Trailing white space (a line's "\r\n", blanks) is dropped before the text is queued.
    void post(const QString &text, int kind);
    // Everything queued so far, oldest first; the queue is empty afterwards.
    QList<ProtocolMessage> takeAll();
    int size() const;

    static QString trimmedEnd(const QString &text);

private:
    mutable QMutex messageMutex;
    QList<ProtocolMessage> messageQueue;
};
