#include "CommandPort.h"

#include "DebugLog.h"

#include <QDebug>
#include <QNetworkDatagram>
#include <QUdpSocket>

namespace {

const QByteArray Ok("OK");
const QByteArray Refused("!");
const QByteArray Unknown("?");

bool remembered(const QString &path)
{
    const QString lower = path.toLower();
    return lower.endsWith(QLatin1String("ztrl")) || lower.endsWith(QLatin1String("ztrl2"));
}

} // namespace

CommandPort::CommandPort(Host *host) : m_host(host)
{
}

CommandPort::~CommandPort() = default;

bool CommandPort::bind(quint16 port)
{
    m_socket = std::make_unique<QUdpSocket>();
    // Loopback only: no other host may hand this program a file or start the laser.
    if (!m_socket->bind(QHostAddress(QHostAddress::LocalHost), port)) {
        if (DebugLogging())
            qDebug() << "Local command port not bound:" << m_socket->errorString();
        m_socket.reset();
        return false;
    }
    // The senders read their answers one port above; 19840 answers at 19841.
    m_replyPort = quint16(m_socket->localPort() + 1);
    return true;
}

quint16 CommandPort::port() const
{
    return m_socket ? m_socket->localPort() : quint16(0);
}

void CommandPort::readPending()
{
    if (!m_socket || !m_host)
        return;
    for (int taken = 0; taken < MaxDatagramsPerTick && m_socket->hasPendingDatagrams(); ++taken) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram(LocalCommand::MaxDatagramBytes + 1);
        const QByteArray bytes = datagram.data();
        // A datagram larger than the buffer arrives cut to it, and so reads as over-long.
        if (bytes.isEmpty())
            continue;
        const QHostAddress sender = datagram.senderAddress();
        if (!sender.isLoopback())
            continue;
        if (DebugLogging())
            qDebug().noquote() << "DGRec:" + QString::fromUtf8(bytes.left(LocalCommand::MaxDatagramBytes));
        bool stop = false;
        QByteArray reply;
        if (bytes != "PING" && m_host->dialogOpen())
            reply = Refused;
        else
            reply = handle(LocalCommand::parse(bytes), stop);
        if (!reply.isEmpty() && m_socket)
            m_socket->writeDatagram(reply, sender, m_replyPort);
        if (stop)
            return;
    }
}

QByteArray CommandPort::handle(const LocalCommand &c, bool &stop)
{
    stop = false;
    switch (c.kind) {
    case LocalCommand::Empty:
        return QByteArray();
    case LocalCommand::LoadFile:
        m_host->activateWindow();
        return m_host->openProject(c.path, remembered(c.path), true, false) ? Ok : Refused;
    case LocalCommand::ForceLoad:
        // Forced, but never at the cost of unsaved work: it is kept as the restore copy first,
        // and stays the design when the file does not open.
        if (m_host->projectModified() && !m_host->writeRestoreCopy())
            return Refused;
        m_host->activateWindow();
        return m_host->forceOpenProject(c.path) ? Ok : Refused;
    case LocalCommand::Close:
        stop = true;
        return m_host->closeWindows() ? Ok : Refused;
    case LocalCommand::ForceClose:
        stop = true;
        if (m_host->deviceActive() && m_host->deviceBusy())
            return Refused;
        // Nothing is asked, so the project and the material library both leave restore copies.
        if (m_host->projectModified() && !m_host->writeRestoreCopy())
            return Refused;
        if (m_host->libraryModified() && !m_host->writeLibraryRestoreCopy())
            return Refused;
        if (m_host->projectModified())
            m_host->clearModified();
        m_host->quit();
        return Ok;
    case LocalCommand::Import:
        m_host->activateWindow();
        return m_host->importFile(c.path) ? Ok : Refused;
    case LocalCommand::Start:
        if (!m_host->deviceActive() || m_host->deviceBusy() || !m_host->startJob()) {
            stop = true;
            return Refused;
        }
        return Ok;
    case LocalCommand::Status:
        if (!m_host->deviceActive() || m_host->deviceBusy()) {
            stop = true;
            return Refused;
        }
        return Ok;
    case LocalCommand::Ping:
        return Ok;
    case LocalCommand::Unknown:
        break;
    }
    stop = true;
    return Unknown;
}
