/*
 * Tests the TCP, framed TCP relay and UDP connections against sockets on the loopback interface. A
 * test usually starts a LoopbackPeer, aims the connection at its port, opens it and compares the
 * bytes at both ends. Input arrives at its own pace, so reads are repeated through waitUntil. The
 * offline cases take a port nobody listens on and, where needed, start the server there later.
 */
#include "BridgeFrameReader.h"
#include "Connection_TCP.h"
#include "Connection_TCP_Relay.h"
#include "Connection_UDP.h"
#include "LoopbackPeer.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

namespace {

// Sets both port numbers alike, so a TCP test need not care which one the connection uses.
void aimAt(Connection &c, quint16 port)
{
    c.SetPorts(port, port);
}

TEST(TcpBuffers, WriteAndReadLineWithoutThread)
{
    Connection_TCP tcp;
    const QByteArray big(40000, 'g');
    // Nothing empties the output buffer before Open, so of 40000 bytes it takes 32768 and reports
    // that; the caller must offer the rest again.
    EXPECT_EQ(tcp.Write(big), 32768);
    QByteArray line = "kept";
    // With no input at all the caller's array stays as it was. A complete line replaces its
    // content, and an unfinished one, as with "half" below, leaves it empty.
    EXPECT_FALSE(tcp.ReadLine(line));
    EXPECT_EQ(line, QByteArray("kept"));
    tcp.input.Put("\r\n", 2);
    EXPECT_TRUE(tcp.ReadLine(line));
    EXPECT_EQ(line, QByteArray("\r\n"));
    tcp.input.Put("half", 4);
    EXPECT_FALSE(tcp.ReadLine(line));
    EXPECT_TRUE(line.isEmpty());
}

TEST(TcpLoopback, ExchangesBytesAndLines)
{
    LoopbackPeer server;
    ASSERT_TRUE(server.listenTcp());
    Connection_TCP tcp;
    aimAt(tcp, server.port);
    tcp.SetHost(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(tcp.Open(3000));
    ASSERT_TRUE(server.accept());
    QByteArray job;
    // The lines add up to 25890 bytes: 5 fixed characters in each of 3000 lines and 10890 digits.
    for (int i = 0; i < 3000; ++i)
        job += "G1 X" + QByteArray::number(i) + "\n";
    int sent = 0;
    while (sent < job.size()) {
        tcp.Wait(1000);
        // Write may take less than offered, so the position moves on by what it accepted.
        sent += tcp.Write(job.constData() + sent, qMin(1000, job.size() - sent));
    }
    EXPECT_EQ(server.receive(job.size(), 10000), job);
    server.send("ok\r\nok\n");
    QByteArray line;
    ASSERT_TRUE(waitUntil([&] { return tcp.ReadLine(line); }));
    // The line ending stays part of the line, whether "\r\n" or "\n".
    EXPECT_EQ(line, QByteArray("ok\r\n"));
    ASSERT_TRUE(waitUntil([&] { return tcp.ReadLine(line); }));
    EXPECT_EQ(line, QByteArray("ok\n"));
}

TEST(TcpLoopback, OutputQueuedWhileUnreachableIsNotLost)
{
    const quint16 port = LoopbackPeer::unusedPort();
    Connection_TCP tcp;
    aimAt(tcp, port);
    tcp.SetHost(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(tcp.Write("$H\n", 3), 3);
    // Open gives up after its time, but the connection goes on trying: the server started below
    // gets the link and the queued bytes without a second Open.
    EXPECT_FALSE(tcp.Open(300));
    LoopbackPeer server;
    ASSERT_TRUE(server.listenTcp(port));
    ASSERT_TRUE(server.accept());
    EXPECT_EQ(server.receive(3), QByteArray("$H\n"));
}

TEST(TcpLoopback, ReconnectsAfterThePeerDrops)
{
    LoopbackPeer server;
    ASSERT_TRUE(server.listenTcp());
    Connection_TCP tcp;
    aimAt(tcp, server.port);
    tcp.SetHost(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(tcp.Open(3000));
    ASSERT_TRUE(server.accept());
    server.closePeer();
    // The worker notices the drop and connects again at once; the listener sees a new link.
    ASSERT_TRUE(server.accept());
    // The listener can see the new link before the client side has marked itself open, hence the
    // wait before writing.
    EXPECT_TRUE(waitUntil([&] { return tcp.IsOpen(); }));
    tcp.Write("?", 1);
    EXPECT_EQ(server.receive(1), QByteArray("?"));
}

TEST(TcpLoopback, CloseIsBoundedWhileTheHostRefuses)
{
    Connection_TCP tcp;
    aimAt(tcp, LoopbackPeer::unusedPort());
    tcp.SetHost(QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(tcp.Open(200));
    QElapsedTimer timer;
    timer.start();
    tcp.Close();
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_FALSE(tcp.IsOpen());
}

struct FrameCase
{
    const char *name;
    QByteArray stream;
    QList<QByteArray> payloads;
};

TEST(BridgeFrames, FramesCarryTagLengthPayload)
{
    // A frame is the tag byte, the payload length in two bytes with the high one first, then the
    // payload: 3 is 00 03, and 1000 is 03 E8.
    EXPECT_EQ(BridgeFrameReader::frame({'L', QByteArray("\x01\x02\x03", 3)}), QByteArray("\x4C\x00\x03\x01\x02\x03", 6));
    EXPECT_EQ(BridgeFrameReader::frame({'L', QByteArray(1000, 'x')}).left(3), QByteArray("\x4C\x03\xE8", 3));
}

TEST(BridgeFrames, ReassemblesFramesFromAnyPieces)
{
    // Three frames of 5, 3 and 4 bytes; the middle one has no payload and yields no message, so
    // two are expected. The lengths are spelled out because the literals contain zero bytes.
    const QByteArray stream = QByteArray("\x41\x00\x02\xAA\xBB", 5) + QByteArray("\x41\x00\x00", 3)
                              + QByteArray("\x42\x00\x01\x7F", 4);
    // Every piece size from 1 to all 12 bytes is tried, so cuts fall inside headers and payloads
    // alike. Each size gets a new reader, since a reader carries a partial frame from one feed to
    // the next.
    for (int piece = 1; piece <= stream.size(); ++piece) {
        BridgeFrameReader reader;
        QList<BridgeMessage> out;
        for (int i = 0; i < stream.size(); i += piece)
            reader.feed(stream.constData() + i, qMin(piece, stream.size() - i), out);
        ASSERT_EQ(out.size(), 2) << piece;
        EXPECT_EQ(out[0].type, 'A');
        EXPECT_EQ(out[0].payload, QByteArray("\xAA\xBB", 2));
        EXPECT_EQ(out[1].type, 'B');
        EXPECT_EQ(out[1].payload, QByteArray("\x7F", 1));
    }
}

class BridgeLoopback : public testing::Test
{
protected:
    // Open can succeed before accept() is called, because the kernel completes the connection for
    // a listening socket.
    void SetUp() override
    {
        ASSERT_TRUE(server.listenTcp());
        aimAt(bridge, server.port);
        bridge.SetHost(QStringLiteral("127.0.0.1"));
        ASSERT_TRUE(bridge.Open(3000));
        ASSERT_TRUE(server.accept());
    }
    LoopbackPeer server;
    Connection_TCP_Relay bridge;
};

TEST_F(BridgeLoopback, WritesFramesAndSplitsLongPayloads)
{
    EXPECT_EQ(bridge.Write("\x01\x02\x03", 3), 3);
    EXPECT_EQ(server.receive(6), QByteArray("\x4C\x00\x03\x01\x02\x03", 6));
    const QByteArray big(5000, '\x55');
    EXPECT_EQ(bridge.Write(big), 5000);
    // The 5000 bytes travel as 2048 + 2048 + 904, each with a 3-byte header, 5009 in all. The
    // headers therefore stand at 0, 2051 and 4102, and 904 is 03 88. Write reports payload bytes
    // only.
    const QByteArray wire = server.receive(5000 + 9);
    ASSERT_EQ(wire.size(), 5009);
    EXPECT_EQ(wire.left(3), QByteArray("\x4C\x08\x00", 3));
    EXPECT_EQ(wire.mid(2051, 3), QByteArray("\x4C\x08\x00", 3));
    EXPECT_EQ(wire.mid(4102, 3), QByteArray("\x4C\x03\x88", 3));
}

TEST_F(BridgeLoopback, ReadsOneMessagePerCall)
{
    server.send(QByteArray("\x41\x00\x02\xAA\xBB\x41\x00\x00\x41\x00\x01\xCC", 12));
    QByteArray data;
    ASSERT_TRUE(waitUntil([&] { return bridge.Read(data); }));
    EXPECT_EQ(data, QByteArray("\xAA\xBB", 2));
    ASSERT_TRUE(waitUntil([&] { return bridge.Read(data); }));
    // Read appends to the array, and the empty message between the two is passed over without a
    // read of its own.
    EXPECT_EQ(data, QByteArray("\xAA\xBB\xCC", 3));
    EXPECT_FALSE(bridge.Read(data));
}

TEST_F(BridgeLoopback, CloseAfterDrainSendsEverythingQueued)
{
    for (int i = 0; i < 6; ++i)
        bridge.Write(QByteArray(100, char('a' + i)));
    bridge.CloseAfterDrain();
    const QByteArray wire = server.receive(6 * 103);
    ASSERT_EQ(wire.size(), 6 * 103);
    // Each frame is 103 bytes, so the sixth payload starts at 5 * 103 + 3 = 518.
    EXPECT_EQ(wire.at(5 * 103 + 3), 'f');
}

TEST(BridgeOffline, MessagesQueuedWhileUnreachableGoOutInOrder)
{
    const quint16 port = LoopbackPeer::unusedPort();
    Connection_TCP_Relay bridge;
    aimAt(bridge, port);
    bridge.SetHost(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(bridge.Write("\x01", 1), 1);
    EXPECT_EQ(bridge.Write("\x02", 1), 1);
    EXPECT_FALSE(bridge.Open(300));
    LoopbackPeer server;
    ASSERT_TRUE(server.listenTcp(port));
    ASSERT_TRUE(server.accept());
    // Each Write keeps its own frame; the two single bytes are not merged into one payload.
    EXPECT_EQ(server.receive(8), QByteArray("\x4C\x00\x01\x01\x4C\x00\x01\x02", 8));
}

TEST(BridgeOffline, RefusedHostGivesUpAndDrainReturnsAtOnce)
{
    Connection_TCP_Relay bridge;
    aimAt(bridge, LoopbackPeer::unusedPort());
    bridge.SetHost(QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(bridge.ConnectFailed());
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(bridge.Open(5000));
    // A refusal ends Open long before its 5 seconds are up.
    EXPECT_LT(timer.elapsed(), 2000);
    EXPECT_TRUE(bridge.ConnectFailed());
    timer.restart();
    // Output is still accepted after the failure, so Drain has a byte pending that cannot leave;
    // it must not use up its 30 seconds on it.
    EXPECT_EQ(bridge.Write("x", 1), 1);
    bridge.Drain(30000);
    EXPECT_LT(timer.elapsed(), 15000) << "the drain waited for a link that is not there";
}

TEST(UdpAddress, LeadingZerosAreDropped)
{
    // Common address parsers read a part with a leading zero as octal, so 010 would mean 8 instead
    // of 10. Text without padded parts, such as "::1", comes back unchanged.
    const std::pair<const char *, const char *> cases[] = {
        {"203.000.113.007", "203.0.113.7"}, {"010.000.000.005", "10.0.0.5"},
        {"192.168.001.010", "192.168.1.10"}, {"127.0.0.1", "127.0.0.1"}, {"::1", "::1"}};
    for (const auto &c : cases)
        EXPECT_EQ(Connection_UDP::NormalizeAddress(QString::fromLatin1(c.first)), QString::fromLatin1(c.second));
}

TEST(UdpLoopback, DatagramsBothWays)
{
    LoopbackPeer controller;
    ASSERT_TRUE(controller.bindUdp());
    // Binding a socket and closing it again yields a free number for the connection's own port.
    LoopbackPeer spare;
    ASSERT_TRUE(spare.bindUdp());
    const quint16 local = spare.port;
    spare.closePeer();

    Connection_UDP udp;
    QByteArray data;
    // Unlike the TCP connections, UDP queues nothing before Open: the write reports 0.
    EXPECT_EQ(udp.Write("x", 1), 0);
    EXPECT_FALSE(udp.Read(data));
    udp.SetPorts(local, controller.port);
    udp.SetHost(QStringLiteral("127.000.000.001"));
    ASSERT_TRUE(udp.Open(500));
    EXPECT_EQ(udp.Write("\xDA\x00\x05", 3), 3);
    EXPECT_EQ(controller.receive(3), QByteArray("\xDA\x00\x05", 3));
    controller.sendTo(local, QByteArray("\xD4\x89", 2));
    controller.sendTo(local, QByteArray("\x01", 1));
    ASSERT_TRUE(waitUntil([&] { return udp.Read(data); }));
    EXPECT_EQ(data, QByteArray("\xD4\x89", 2));
    ASSERT_TRUE(waitUntil([&] { return udp.Read(data); }));
    // One Read takes one datagram and appends it to what the array holds.
    EXPECT_EQ(data, QByteArray("\xD4\x89\x01", 3));
    udp.Close();
    EXPECT_FALSE(udp.IsOpen());
}

// The socket listens on every address, so any host or program could put replies into the
// protocol's stream; only the configured controller's address and port are read.
TEST(UdpLoopback, DatagramsFromAnyoneButTheControllerAreDropped)
{
    LoopbackPeer controller;
    ASSERT_TRUE(controller.bindUdp());
    LoopbackPeer stranger;
    ASSERT_TRUE(stranger.bindUdp());
    LoopbackPeer spare;
    ASSERT_TRUE(spare.bindUdp());
    const quint16 local = spare.port;
    spare.closePeer();

    Connection_UDP udp;
    udp.SetPorts(local, controller.port);
    udp.SetHost(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(udp.Open(500));
    // Another program on the controller's host, then the controller itself.
    stranger.sendTo(local, QByteArray("\xEE\xEE", 2));
    // The stranger's datagram is sent first, so the read has to pass over it to reach the
    // controller's.
    controller.sendTo(local, QByteArray("\xD4\x89", 2));
    QByteArray data;
    ASSERT_TRUE(waitUntil([&] { return udp.Read(data); }));
    EXPECT_EQ(data, QByteArray("\xD4\x89", 2));
    // Only strangers' datagrams waiting: nothing is read.
    stranger.sendTo(local, QByteArray("\x01", 1));
    stranger.sendTo(local, QByteArray("\x02", 1));
    // Waiting for a condition cannot show that nothing is read, so the datagrams get time to
    // arrive before the single attempt.
    QThread::msleep(100);
    EXPECT_FALSE(udp.Read(data));
    EXPECT_EQ(data, QByteArray("\xD4\x89", 2));

    // The controller's address from another host's view: a controller at 127.0.0.2 is not the
    // sender 127.0.0.1.
    Connection_UDP elsewhere;
    LoopbackPeer spare2;
    ASSERT_TRUE(spare2.bindUdp());
    const quint16 local2 = spare2.port;
    spare2.closePeer();
    // The port matches the sender's here, so only the address can make the connection drop the
    // datagram.
    elsewhere.SetPorts(local2, controller.port);
    elsewhere.SetHost(QStringLiteral("127.0.0.2"));
    ASSERT_TRUE(elsewhere.Open(500));
    controller.sendTo(local2, QByteArray("\x03", 1));
    QThread::msleep(100);
    QByteArray none;
    EXPECT_FALSE(elsewhere.Read(none));
    EXPECT_TRUE(none.isEmpty());
}

TEST(UdpLoopback, PortInUseFailsToOpen)
{
    LoopbackPeer holder;
    ASSERT_TRUE(holder.bindUdp());
    Connection_UDP udp;
    udp.SetPorts(holder.port, 1);
    udp.SetHost(QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(udp.Open(50));
    EXPECT_FALSE(udp.IsOpen());
}

}
