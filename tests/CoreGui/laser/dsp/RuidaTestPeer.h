#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QVector>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// An in-test Ruida controller on 127.0.0.1: acknowledges every packet with 0xCC scrambled under
// its own magic, answers memory reads from a table that memory writes change, keeps a file
// table, in a thread of its own.
class RuidaTestPeer
{
public:
    // Port 0 picks a free port; port() tells which after start().
    RuidaTestPeer(quint16 port, uint8_t magic);
    quint16 boundPort() const { return port.load(); }
    ~RuidaTestPeer();

    void start();
    void stop();

    // Controller memory; unknown addresses read as 0.
    void setMemory(quint16 address, qint32 value);
    // A read of this address answers with the text and a zero byte (the firmware version 0x057F).
    void setText(quint16 address, const QByteArray &text);
    // Stored files; memory 0x0405 reads their count. Files are named, stored and deleted by the
    // file commands the peer receives.
    void setFiles(const QVector<QByteArray> &names);
    QVector<QByteArray> files() const;
    // Descrambled payloads of every packet received, in order.
    QVector<QByteArray> payloads() const;
    int badChecksums() const { return checksumErrors.load(); }

    // Hears every descrambled payload before it is answered, on the peer's thread; set before
    // start(). It may change the memory the answer reads.
    std::function<void(const QByteArray &payload)> onPayload;
    // Packets answered before the peer goes silent; -1 answers forever.
    std::atomic<int> answerLimit{-1};
    // Acknowledge, but never send the read-memory reply.
    std::atomic<bool> withholdReplies{false};
    // Answer every packet with this byte instead of the acknowledgement (when not 0).
    std::atomic<int> wrongAck{0};
    // Refuse memory writes: each is answered with 0xCF (the controller's refusal) and not stored.
    std::atomic<bool> refuseWrites{false};
    // After a file deletion the controller is busy: this many reads of 0x057E go unanswered
    // (-1: all of them).
    std::atomic<int> busyReadsAfterDelete{0};

private:
    void run();

    std::atomic<quint16> port;
    uint8_t magic;
    std::atomic<bool> stopping{false};
    std::atomic<bool> ready{false};
    std::atomic<int> checksumErrors{0};
    std::thread thread;
    mutable std::mutex mutex;
    QMap<quint16, qint32> memory;
    QMap<quint16, QByteArray> texts;
    int busyReads = 0;
    QVector<QByteArray> received;
    QVector<QByteArray> stored;
    QByteArray pendingName;
    QByteArray fileCommand(const QByteArray &payload);
};
