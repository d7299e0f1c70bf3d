#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QThread>

#include <atomic>

class Connection;
class Protocol_GCode_Base;

// The streaming thread of a G-code protocol: the only code that talks to the controller while it
// runs. One per protocol, owned by it; the protocol's destructor stops it.
class Protocol_GCode_Thread : public QThread
{
    Q_OBJECT

public:
    explicit Protocol_GCode_Thread(Protocol_GCode_Base *owner);
    ~Protocol_GCode_Thread() override;

    // Reply accounting while streaming with character counting: every acknowledged line frees
    // the bytes of the oldest command in flight.
    void CollectReplies(QByteArray &line, QList<int> &inFlight, int &bytesInFlight,
                        int &replyCount, int &okCount);
    // True when the line acknowledges a command.
    bool HandleReply(QByteArray &line, bool echo);
    // Queues a real-time byte that is written ahead of the next line.
    void QueueRealtime(char byte);
    QByteArray TakeRealtime();

    std::atomic<bool> stopRequested = false;
    Protocol_GCode_Base *protocol = nullptr;
    Connection *connection = nullptr;
    QByteArray lineBuffer;
    QByteArray realtimeQueue; // shared with the protocol, guarded by lock
    QMutex lock;
    int state = 0;
    QMap<int, QByteArray> pending;
    QElapsedTimer streamTimer;
    std::atomic<bool> streaming = false;
    std::atomic<bool> abortRequested = false;
    std::atomic<bool> streamError = false;
    std::atomic<bool> connected = false;
    std::atomic<bool> busy = false;
    int targetBufferSize = 128;

protected:
    void run() override;
    // The dialect's reading of a reply line; nothing in the plain thread.
    virtual void ParseReply(const QByteArray &line);
};
