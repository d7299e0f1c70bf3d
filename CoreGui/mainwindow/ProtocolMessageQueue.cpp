/*
 * Passes protocol reports between threads under one mutex, with the text trimmed before the lock
 * is taken.
 */
#include "ProtocolMessageQueue.h"

#include <QMutexLocker>

QString ProtocolMessageQueue::trimmedEnd(const QString &text)
{
    int n = text.size();
    while (n > 0 && text.at(n - 1).isSpace())
        --n;
    return text.left(n);
}

void ProtocolMessageQueue::post(const QString &text, int kind)
{
    ProtocolMessage message{trimmedEnd(text), kind};
    QMutexLocker lock(&messageMutex);
    messageQueue.append(std::move(message));
}

QList<ProtocolMessage> ProtocolMessageQueue::takeAll()
{
    QList<ProtocolMessage> taken;
    QMutexLocker lock(&messageMutex);
    // Swapping with the empty list keeps the lock short, and posting threads never wait for a
    // copy.
    taken.swap(messageQueue);
    return taken;
}

int ProtocolMessageQueue::size() const
{
    QMutexLocker lock(&messageMutex);
    return messageQueue.size();
}
