#include "CommandPort.h"

#include "DebugLog.h"
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDebug>
#include <QNetworkDatagram>
#include <QTimer>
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

CommandPort::CommandPort(Host *host) : m_host(host), m_senderOwner(&LocalSocketOwner::ofUdpPort)
{
}

CommandPort::~CommandPort()
{
    if (m_recordWritten)
        RemoveInstanceRecord(m_recordFolder);
}

void CommandPort::publishRecord(const QString &prefsDir, const QString &folder)
{
    m_recordFolder = folder;
    m_recordWritten = WriteInstanceRecord(port(), prefsDir, folder);
}

void CommandPort::setSenderCheck(std::function<LocalSocketOwner::Owner(quint16)> check)
{
    m_senderOwner = std::move(check);
}

bool CommandPort::senderAllowed(quint16 senderPort)
{
    const LocalSocketOwner::Owner owner = m_senderOwner ? m_senderOwner(senderPort) : LocalSocketOwner::Unchecked;
    if (owner == LocalSocketOwner::OwnUser || owner == LocalSocketOwner::Unchecked)
        return true;
    // Logged, but not without end: a flood of them must not fill the log.
    ++m_dropped;
    if (m_dropped <= 10 || m_dropped % 1000 == 0)
        qWarning().noquote() << QStringLiteral("Local command from port %1 dropped: %2 (%3 so far)")
                                    .arg(senderPort)
                                    .arg(owner == LocalSocketOwner::OtherUser
                                             ? QStringLiteral("its sender belongs to another user")
                                             : QStringLiteral("its sender is gone, so its user is unknown"))
                                    .arg(m_dropped);
    return false;
}

void CommandPort::scheduleOpen()
{
    if (m_openScheduled || m_queued.isEmpty())
        return;
    // Outside the status tick: a question or a message box of the open runs its own loop, in
    // which the tick goes on answering ("!" while it is up) instead of waiting behind it.
    m_openScheduled = true;
    QTimer::singleShot(0, &m_openContext, [this] {
        m_openScheduled = false;
        openQueued();
    });
}

void CommandPort::openQueued()
{
    // One file at a time: opening it may ask questions of its own.
    if (m_queued.isEmpty() || m_host->dialogOpen() || (m_host->deviceActive() && m_host->deviceJobBusy()))
        return;
    const QString path = m_queued.takeFirst();
    m_host->activateWindow();
    m_host->openProject(path, remembered(path), true, false);
}

bool CommandPort::bind(quint16 port, const QString &recordFolder)
{
    m_socket = std::make_unique<QUdpSocket>();
    // Loopback only: no other host may hand this program a file or start the laser.
    if (!m_socket->bind(QHostAddress(QHostAddress::LocalHost), port)) {
        // Said once, at the start: files handed over by second starts cannot reach this window.
        qWarning().noquote() << portTakenText(port, m_socket->errorString(), recordFolder);
        m_socket.reset();
        return false;
    }
    // The senders read their answers one port above; 19840 answers at 19841.
    m_replyPort = quint16(m_socket->localPort() + 1);
    return true;
}

QString CommandPort::portTakenText(quint16 port, const QString &error, const QString &recordFolder) const
{
    // Mostly the user's own copy of the program, started again without a file: say so, and
    // which copy takes the files instead.
    const qint64 self = QCoreApplication::applicationPid();
    for (const InstanceRecord &r : LiveInstanceRecords(recordFolder)) {
        if (r.pid != self && r.port == port)
            return QStringLiteral("Zentrel is already running for this user (process %1): that copy holds the local "
                                  "command port 127.0.0.1:%2, so files opened from the desktop or a second start go "
                                  "to it, not to this window.")
                .arg(r.pid)
                .arg(port);
    }
    QString holder;
    switch (LocalSocketOwner::ofUdpPort(port)) {
    case LocalSocketOwner::OwnUser:
        holder = QStringLiteral("another program of this user");
        break;
    case LocalSocketOwner::OtherUser:
        holder = QStringLiteral("another user's program");
        break;
    default:
        holder = QStringLiteral("another user or program");
        break;
    }
    return QStringLiteral("The local command port 127.0.0.1:%1 is held by %2 (%3): files opened from the desktop or "
                          "a second start are not handed to this window.")
        .arg(port)
        .arg(holder, error);
}

quint16 CommandPort::port() const
{
    return m_socket ? m_socket->localPort() : quint16(0);
}

void CommandPort::readPending()
{
    if (!m_host)
        return;
    // Also without a socket of its own (the port held elsewhere): a file handed over through
    // handle() still opens once no dialog is up.
    scheduleOpen();
    if (!m_socket)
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
        // Only the user's own programs may hand this window a file or start its laser.
        if (!senderAllowed(quint16(datagram.senderPort())))
            continue;
        if (DebugLogging())
            qDebug().noquote() << "DGRec:" + QString::fromUtf8(bytes.left(LocalCommand::MaxDatagramBytes));
        bool stop = false;
        QByteArray reply;
        if (bytes != "PING" && m_host->dialogOpen())
            reply = whileDialogOpen(LocalCommand::parse(bytes));
        else
            reply = handle(LocalCommand::parse(bytes), stop);
        if (!reply.isEmpty() && m_socket)
            m_socket->writeDatagram(reply, sender, m_replyPort);
        if (stop)
            return;
    }
}

QByteArray CommandPort::whileDialogOpen(const LocalCommand &c)
{
    // A second start hands its file over and ends: kept, the file is opened once the dialog has
    // closed, and the second start never becomes a second program on the same machine.
    if (c.kind != LocalCommand::LoadFile || m_queued.size() >= MaxQueued)
        return Refused;
    if (DebugLogging())
        qDebug().noquote() << "Queued until the dialog closes:" << c.path;
    m_queued.append(c.path);
    return Ok;
}

QByteArray CommandPort::handle(const LocalCommand &c, bool &stop)
{
    stop = false;
    // A file replaces or joins the design of a running job: not while a job of ours runs. A
    // machine busy with nothing of ours (a galvo board at rest) holds no design of ours.
    const bool fileCommand =
        c.kind == LocalCommand::LoadFile || c.kind == LocalCommand::ForceLoad || c.kind == LocalCommand::Import;
    if (fileCommand && m_host->deviceActive() && m_host->deviceJobBusy())
        return Refused;
    switch (c.kind) {
    case LocalCommand::Empty:
        return QByteArray();
    case LocalCommand::LoadFile:
        // Answered first: the sender (a second start) waits for the answer, not for questions
        // the open may ask.
        if (m_queued.size() >= MaxQueued)
            return Refused;
        m_queued.append(c.path);
        scheduleOpen();
        return Ok;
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
        if (m_host->deviceActive() && m_host->deviceJobBusy())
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
