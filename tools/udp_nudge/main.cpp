// UdpNudge: hands a file to the running program through its local command port, or starts the
// program with the file when none runs. Exit codes: 2 handed over, 1 an instance runs but no file
// was given, 0 the program was started, -2 no socket, -3 not sent, -4 the socket did not close,
// -5 the program could not be started.
#include "LocalCommandPort.h"
#include "LocalSocketOwner.h"
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// How long the sending socket is kept for the running program to read the datagram: it answers
// only senders whose socket it can still find, and reads its port four times a second.
constexpr int AnswerWaitMs = 2000;
constexpr int StartWaitMs = 10000;

sockaddr_in loopback(quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// The socket the program's answer comes to, one port above its own; -1 when that port is taken.
int answerSocket(quint16 port)
{
    const int answers = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in at = loopback(quint16(port + 1));
    if (answers >= 0 && (port == 65535 || ::bind(answers, reinterpret_cast<const sockaddr *>(&at), sizeof at) != 0)) {
        ::close(answers);
        return -1;
    }
    return answers;
}

// Waits for the program's answer, or for the error a port nobody listens on gives; without an
// answer socket it keeps the request socket for the whole wait.
void awaitAnswer(int request, int answers, quint16 port)
{
    const bool listening = answers >= 0;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const int left = AnswerWaitMs - int(clock.elapsed());
        if (left <= 0)
            break;
        pollfd p[2] = {{request, 0, 0}, {listening ? answers : -1, POLLIN, 0}};
        const int n = ::poll(p, 2, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || (p[0].revents & POLLERR))
            break;
        if (p[1].revents & POLLIN) {
            char buffer[16];
            sockaddr_in from{};
            socklen_t fromLen = sizeof from;
            if (::recvfrom(answers, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &fromLen) >= 0
                && from.sin_addr.s_addr == htonl(INADDR_LOOPBACK) && ntohs(from.sin_port) == port)
                break;
        }
    }
}

// The port of the running instance that holds one; 0, with the reason printed, when none does.
quint16 instancePort()
{
    HandOffTarget target = FindHandOffTarget(QString());
    QElapsedTimer clock;
    clock.start();
    while (target.kind == HandOffTarget::NotYet && clock.elapsed() < StartWaitMs) {
        QThread::msleep(200);
        target = FindHandOffTarget(QString());
    }
    if (target.kind != HandOffTarget::Port) {
        std::printf("sendto refused: the running program %s\n",
                    target.kind == HandOffTarget::NotYet ? "has not opened its command port"
                                                         : "has no command port (another user or program holds it)");
        return 0;
    }
    if (LocalSocketOwner::ofUdpPort(target.port) == LocalSocketOwner::OtherUser) {
        std::printf("sendto refused: the command port %d belongs to another user\n", int(target.port));
        return 0;
    }
    return target.port;
}

int handOver(const QString &file)
{
    const QByteArray datagram = HandOffDatagram(file);
    // A cut path would name another file: the port reads no more than this.
    if (datagram.size() > LocalCommandMaxBytes) {
        std::printf("sendto refused: the datagram of %d bytes is longer than the %d bytes the program reads\n",
                    int(datagram.size()), LocalCommandMaxBytes);
        return -3;
    }
    const quint16 port = instancePort();
    if (port == 0)
        return -3;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::printf("socket failed with error: %ld\n", long(errno));
        return -2;
    }
    // Listening before sending, so that a quick answer is not missed.
    const int answers = answerSocket(port);
    // Connected, so that a port nobody listens on ends the wait at once.
    const sockaddr_in to = loopback(port);
    const ssize_t sent = ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0
        ? ::send(fd, datagram.constData(), size_t(datagram.size()), 0)
        : -1;
    if (sent != ssize_t(datagram.size())) {
        std::printf("sendto failed with error: %d\n", errno);
        if (answers >= 0)
            ::close(answers);
        ::close(fd);
        return -3;
    }
    awaitAnswer(fd, answers, port);
    if (answers >= 0)
        ::close(answers);
    if (::close(fd) != 0) {
        std::printf("closesocket failed with error: %d\n", errno);
        return -4;
    }
    return 2;
}

int startProgram(const QString &file)
{
    QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/Zentrel");
    if (!QFileInfo(program).isExecutable())
        program = QStringLiteral("/opt/Zentrel/Zentrel");
    // The new program has this working folder too, but an absolute path is never mistaken
    // for one of its switches.
    QStringList arguments;
    if (!file.isEmpty())
        arguments.append(QDir::cleanPath(QFileInfo(file).absoluteFilePath()));
    if (!QProcess::startDetached(program, arguments)) {
        std::printf("%s\n", qPrintable(QStringLiteral("could not start %1").arg(program)));
        return -5;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString file = argc > 1 ? QFile::decodeName(argv[1]) : QString();
    if (RunningInstanceExists())
        return file.isEmpty() ? 1 : handOver(file);
    return startProgram(file);
}
