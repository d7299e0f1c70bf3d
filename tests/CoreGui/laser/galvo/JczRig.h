#pragma once

#include "Connection_LibUSB.h"
#include "DeviceProfile.h"
#include "FakeJczBoard.h"
#include "ProtocolMsgCallback.h"
#include "Protocol_JCZFiber.h"
#include "Protocol_JCZFiber_Thread.h"

#include <QMutex>
#include <QStringList>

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
    bool start()
    {
        protocol->firmwareFolder = firmwareFolder;
        return protocol->Start();
    }
    void openPort()
    {
        connection->Open(0);
    }

    FakeJczBoard board;
    std::unique_ptr<Connection_LibUSB> connection;
    DeviceProfile profile;
    CollectedMessages messages;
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
