#include "InstanceHandOff.h"

#include "DebugLog.h"
#include "LocalCommandPort.h"
#include "LocalSocketOwner.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Closes a socket descriptor when the hand-off returns, whichever way.
class HandOffSocket
{
public:
    HandOffSocket() : fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {}
    ~HandOffSocket()
    {
        if (fd >= 0)
            ::close(fd);
    }
    HandOffSocket(const HandOffSocket &) = delete;
    HandOffSocket &operator=(const HandOffSocket &) = delete;
    int fd;
};

sockaddr_in loopback(quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

enum class Answer { None, Ok, Busy, Other, NobodyListens };

// Waits up to ms for the command port's answer on the answer socket. Datagrams from any other
// sender are not answers and are passed over. The connected request socket reports a port
// nobody listens on.
Answer awaitAnswer(int request, int answers, quint16 commandPort, int ms, QByteArray &text)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const int left = ms - int(clock.elapsed());
        if (left <= 0)
            return Answer::None;
        pollfd p[2] = {{request, 0, 0}, {answers, POLLIN, 0}};
        const int n = ::poll(p, 2, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Answer::None;
        if (p[0].revents & POLLERR) {
            int error = 0;
            socklen_t len = sizeof error;
            ::getsockopt(request, SOL_SOCKET, SO_ERROR, &error, &len);
            if (DebugLogging())
                qDebug() << "sendto failed with error:" << error;
            return Answer::NobodyListens;
        }
        if (!(p[1].revents & POLLIN))
            continue;
        char buffer[64];
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        const ssize_t got = ::recvfrom(answers, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &fromLen);
        if (got < 0)
            continue;
        if (from.sin_addr.s_addr != htonl(INADDR_LOOPBACK) || ntohs(from.sin_port) != commandPort)
            continue;
        text = QByteArray(buffer, int(got));
        if (text == "OK")
            return Answer::Ok;
        if (text == "!")
            return Answer::Busy;
        return Answer::Other;
    }
}

// Binds the answer port, waiting while another start holds it for its own hand-off.
bool bindAnswerPort(int fd, quint16 port, int waitMs)
{
    // No SO_REUSEADDR: two starts bound at once would each hear some of the other's answers.
    const sockaddr_in at = loopback(port);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (::bind(fd, reinterpret_cast<const sockaddr *>(&at), sizeof at) == 0)
            return true;
        if (errno != EADDRINUSE || clock.elapsed() >= waitMs)
            return false;
        QThread::msleep(50);
    }
}

} // namespace

HandOff HandOffToRunningInstance(int argc, char **argv, const HandOffOptions &options, QString *why)
{
    if (argc < 2)
        return HandOff::NotHandedOver;
    const char *first = argv[1];
    if (std::strcmp(first, "-l") == 0 || std::strcmp(first, "-p") == 0 || std::strcmp(first, "-d") == 0)
        return HandOff::NotHandedOver;
    if (!RunningInstanceExists(options.mutexFolder))
        return HandOff::NotHandedOver;

    const QString file = QString::fromLocal8Bit(argv[argc - 1]);
    const QByteArray datagram = HandOffDatagram(file);
    const QString shown = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(file).absoluteFilePath()));
    auto say = [why](const QString &text) {
        if (why)
            *why = text;
    };
    // Only the instance of this preferences folder that holds the command port takes the file;
    // one that has no port (another user's program has it) would pass it to that program.
    HandOffTarget target = FindHandOffTarget(options.prefsDir, options.mutexFolder);
    QElapsedTimer starting;
    starting.start();
    while (target.kind == HandOffTarget::NotYet && starting.elapsed() + options.busyPauseMs <= options.busyRetryMs) {
        QThread::msleep(ulong(options.busyPauseMs));
        target = FindHandOffTarget(options.prefsDir, options.mutexFolder);
    }
    switch (target.kind) {
    case HandOffTarget::OtherFolder:
        return HandOff::NotHandedOver;
    case HandOffTarget::NotYet:
        say(QStringLiteral("Zentrel: the running instance has not opened its command port within %1 s, so \"%2\" "
                           "was not handed to it; open it there.")
                    .arg(options.busyRetryMs / 1000.0)
                    .arg(shown));
        return HandOff::Failed;
    case HandOffTarget::NoPort:
        say(QStringLiteral("Zentrel: the running instance has no command port (another user or program holds port "
                           "%1), so \"%2\" cannot be handed to it; open it there.")
                    .arg(options.port ? options.port : LocalCommandPort())
                    .arg(shown));
        return HandOff::Failed;
    case HandOffTarget::Port:
        break;
    }
    const quint16 port = options.port ? options.port : target.port;
    const quint16 answerPort = quint16(port + 1);
    if (LocalSocketOwner::ofUdpPort(port) == LocalSocketOwner::OtherUser) {
        say(QStringLiteral("Zentrel: the command port %1 belongs to another user, so \"%2\" was not handed to it.")
                    .arg(port)
                    .arg(shown));
        return HandOff::Failed;
    }

    HandOffSocket answers;
    HandOffSocket request;
    if (answers.fd < 0 || request.fd < 0) {
        if (DebugLogging())
            qDebug() << "socket failed with error:" << errno;
        return HandOff::NotHandedOver;
    }
    // Listening before asking, so that a quick answer is not lost. Nothing has been sent yet when
    // the answer cannot be heard; still the running instance holds the machine, so this start
    // does not become a second program on it.
    if (port == 65535 || !bindAnswerPort(answers.fd, answerPort, options.busyRetryMs)) {
        say(QStringLiteral("Zentrel: the answer port %1 is in use, so the running instance cannot be asked to "
                           "open \"%2\"; open it there.")
                    .arg(answerPort)
                    .arg(shown));
        return HandOff::Failed;
    }
    // Connected, so that a port nobody listens on comes back as an error instead of the file
    // vanishing while this start exits as if it had been handed over.
    const sockaddr_in to = loopback(port);
    if (::connect(request.fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0) {
        if (DebugLogging())
            qDebug() << "sendto failed with error:" << errno;
        return HandOff::NotHandedOver;
    }

    QElapsedTimer busyFor;
    for (;;) {
        if (::send(request.fd, datagram.constData(), size_t(datagram.size()), 0) != datagram.size()) {
            if (DebugLogging())
                qDebug() << "sendto failed with error:" << errno;
            return HandOff::NotHandedOver;
        }
        QByteArray text;
        switch (awaitAnswer(request.fd, answers.fd, port, options.answerMs, text)) {
        case Answer::Ok:
            return HandOff::HandedOver;
        case Answer::NobodyListens:
            return HandOff::NotHandedOver;
        case Answer::None:
            say(QStringLiteral("Zentrel: the running instance did not answer within %1 s; it may still open \"%2\".")
                        .arg(options.answerMs / 1000.0)
                        .arg(shown));
            return HandOff::Failed;
        case Answer::Other:
            say(QStringLiteral("Zentrel: the running instance did not take \"%1\" (it answered \"%2\"); opening it "
                               "here.")
                        .arg(shown)
                        .arg(QString::fromLatin1(text.toPercentEncoding(" !?"))));
            return HandOff::NotHandedOver;
        case Answer::Busy:
            break;
        }
        if (!busyFor.isValid())
            busyFor.start();
        // A second program would take the same machine: the file stays where it is, and the
        // user is told why.
        if (busyFor.elapsed() + options.busyPauseMs > options.busyRetryMs) {
            say(QStringLiteral("Zentrel: the running instance stayed busy for %1 s and did not take \"%2\"; open it "
                               "there once it is free.")
                        .arg(options.busyRetryMs / 1000.0)
                        .arg(shown));
            return HandOff::Failed;
        }
        QThread::msleep(ulong(options.busyPauseMs));
    }
}
