#pragma once

// A loopback sender of commands to the window's local command port, reading its answers one port
// above while the window's event loop runs, whatever dialog it shows meanwhile.
#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

inline quint16 freePort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

class PortSender
{
public:
    bool bind()
    {
        for (int attempt = 0; attempt < 50 && !port; ++attempt) {
            const quint16 p = freePort();
            if (p < 65535 && replies.bind(QHostAddress(QHostAddress::LocalHost), quint16(p + 1)))
                port = p;
        }
        return port != 0;
    }
    void send(const QByteArray &datagram)
    {
        sender.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), port);
    }
    // The next answer, or empty when none came within the deadline.
    QByteArray answer(int ms = 15000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && !replies.hasPendingDatagrams())
            QTest::qWait(10);
        return replies.hasPendingDatagrams() ? replies.receiveDatagram().data() : QByteArray();
    }
    QByteArray ask(const QByteArray &datagram)
    {
        send(datagram);
        return answer();
    }

    quint16 port = 0;
    QUdpSocket sender;
    QUdpSocket replies;
};
