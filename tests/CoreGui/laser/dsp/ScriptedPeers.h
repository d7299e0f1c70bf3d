#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QVector>
#include <QtCore/QtGlobal>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// In-test controllers that answer what they receive through a responder, in a thread of their
// own: one over UDP on 127.0.0.1 (a reply datagram per datagram) and one on the master side of
// a pseudo-terminal (a reply per chunk read).
class ScriptedPeer
{
public:
    using Responder = std::function<QByteArray(const QByteArray &received)>;

    explicit ScriptedPeer(Responder responder) : respond(std::move(responder)) {}
    virtual ~ScriptedPeer() = default;

    QVector<QByteArray> received() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return log;
    }
    // When each of received() came, in milliseconds of a steady clock.
    QVector<qint64> receivedTimes() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return times;
    }

    // Received chunks answered before the peer goes silent; -1 answers forever.
    std::atomic<int> answerLimit{-1};

protected:
    QByteArray handle(const QByteArray &chunk);

    Responder respond;
    std::atomic<bool> stopping{false};
    std::thread thread;
    mutable std::mutex mutex;
    QVector<QByteArray> log;
    QVector<qint64> times;
    int answered = 0;
};

class UdpScriptedPeer : public ScriptedPeer
{
public:
    explicit UdpScriptedPeer(Responder responder);
    ~UdpScriptedPeer() override;
    quint16 port() const { return boundPort.load(); }

private:
    std::atomic<quint16> boundPort{0};
    std::atomic<bool> ready{false};
};

class PtyScriptedPeer : public ScriptedPeer
{
public:
    PtyScriptedPeer(int masterFd, Responder responder);
    ~PtyScriptedPeer() override;
};

// A UDP port on 127.0.0.1 that nothing listens on just now.
quint16 freeUdpPort();

// A Trocen controller's answer to a packet XORed with key: every packet is acknowledged with its
// number plus one, and register reads (D7 00 and a register) are answered from registers, 0 for
// the others; nothing when mute.
QByteArray trocenControllerAnswer(QByteArray received, uint8_t key, const QMap<quint16, qint32> &registers,
                                  bool mute = false);

// The length of the TopWisdom command that starts at pos of a plain packet (1 for a byte it does
// not know).
int topwisdomCommandLength(const QByteArray &plain, int pos);
// A TopWisdom controller's answer to a packet XORed with key: register reads (D4 00 and a
// register) are answered plain from registers, 0 for the others, and a move (85) with its 11
// bytes; nothing when mute.
QByteArray topwisdomControllerAnswer(QByteArray received, uint8_t key, const QMap<quint16, qint32> &registers,
                                     bool mute = false);
