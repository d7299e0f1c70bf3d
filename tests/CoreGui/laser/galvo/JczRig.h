#pragma once

#include "Connection_LibUSB.h"
#include "DeviceProfile.h"
#include "FakeJczBoard.h"
#include "ProtocolMsgCallback.h"
#include "Protocol_JCZFiber.h"
#include "Protocol_JCZFiber_Thread.h"
#include "WaitFor.h"

#include <QMutex>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <memory>

// Messages the protocol posts, collected across threads.
class CollectedMessages : public ProtocolMsgCallback
{
public:
    void PostMessage(const QString &text, int) override
    {
        QMutexLocker lock(&mutex);
        lines.append(text);
    }
    QStringList all()
    {
        QMutexLocker lock(&mutex);
        return lines;
    }
    bool contains(const QString &text) { return all().contains(text); }
    int count(const QString &text) { return all().count(text); }
    // A short job's completion: on a loaded machine it can take a few seconds, not a minute.
    bool hasCompletedJob()
    {
        static const QRegularExpression text(QStringLiteral("^Job completed in 0:\\d\\d$"));
        const QStringList seen = all();
        return std::any_of(seen.begin(), seen.end(),
                           [](const QString &line) { return text.match(line).hasMatch(); });
    }

private:
    QMutex mutex;
    QStringList lines;
};

// A JCZFiber protocol on the fake board through the real libusb connection. The profile
// starts as a 100 mm field; the thread starts only with start().
struct JczRig
{
    JczRig()
    {
        UsbAccess::setInstance(&board);
        connection = std::make_unique<Connection_LibUSB>();
        profile.Name = QStringLiteral("JCZFiber");
        profile.Width = profile.Height = 100.0f;
        protocol = std::make_unique<Protocol_JCZFiber>();
        protocol->profile = &profile;
        protocol->msgCallback = &messages;
        protocol->SetConnection(connection.get());
    }
    ~JczRig()
    {
        protocol.reset();
        connection.reset();
        UsbAccess::setInstance(nullptr);
    }
    // The thread exists and has the settings, but does not run: tests call its steps.
    Protocol_JCZFiber_Thread &idleThread()
    {
        if (!protocol->thread()) {
            protocol->firmwareFolder = firmwareFolder;
            protocol->prepareThread();
        }
        return *protocol->thread();
    }
    // Starts the board thread with the job-completed notification counted.
    bool start()
    {
        protocol->firmwareFolder = firmwareFolder;
        if (!protocol->prepareThread())
            return false;
        protocol->thread()->jobCompleted = [this] { ++jobsCompleted; };
        protocol->thread()->start();
        return true;
    }
    bool startAndConnect()
    {
        return start() && waitUntil([this] { return protocol->IsConnected() && !protocol->IsBusy(); });
    }
    void openPort()
    {
        connection->Open(0);
    }

    FakeJczBoard board;
    std::unique_ptr<Connection_LibUSB> connection;
    DeviceProfile profile;
    CollectedMessages messages;
    std::atomic<int> jobsCompleted{0};
    std::unique_ptr<Protocol_JCZFiber> protocol;
    QString firmwareFolder = QStringLiteral("/nonexistent-zentrel-folder");
};

// The list commands of a packet, 0x8002 padding dropped.
struct ListCommand
{
    int opcode;
    int p[5];
};

inline QVector<ListCommand> listCommands(const QByteArray &packet, bool keepPadding = false)
{
    QVector<ListCommand> out;
    for (int at = 0; at + 12 <= packet.size(); at += 12) {
        ListCommand c;
        c.opcode = FakeJczBoard::word(packet, at);
        for (int i = 0; i < 5; ++i)
            c.p[i] = FakeJczBoard::word(packet, at + 2 + 2 * i);
        if (keepPadding || c.opcode != 0x8002)
            out.append(c);
    }
    return out;
}

inline QVector<int> opcodes(const QVector<ListCommand> &commands)
{
    QVector<int> out;
    for (const ListCommand &c : commands)
        out.append(c.opcode);
    return out;
}

inline QVector<int> opcodes(const QVector<FakeJczBoard::Event> &events)
{
    QVector<int> out;
    for (const FakeJczBoard::Event &e : events)
        out.append(e.opcode);
    return out;
}

// The events from the first one with this opcode on; empty when there is none.
inline QVector<FakeJczBoard::Event> eventsFrom(const QVector<FakeJczBoard::Event> &events, int opcode, int p1 = -1)
{
    for (int i = 0; i < events.size(); ++i)
        if (events[i].opcode == opcode && (p1 < 0 || events[i].p[0] == p1))
            return events.mid(i);
    return {};
}

inline QVector<QByteArray> packetsOf(const QVector<FakeJczBoard::Event> &events)
{
    QVector<QByteArray> out;
    for (const FakeJczBoard::Event &e : events)
        if (e.opcode == 0)
            out.append(e.packet);
    return out;
}
