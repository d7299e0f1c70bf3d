#include "InstanceHandOff.h"

#include "DebugLog.h"
#include "LocalCommandPort.h"
#include "NamedMutex.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

QByteArray HandOffDatagram(const QString &file)
{
    const QString absolute = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    return QByteArrayLiteral("LOADFILE:") + absolute.toUtf8();
}

bool HandOffToRunningInstance(int argc, char **argv, const QString &mutexFolder)
{
    if (argc < 2)
        return false;
    const char *first = argv[1];
    if (std::strcmp(first, "-l") == 0 || std::strcmp(first, "-p") == 0 || std::strcmp(first, "-d") == 0)
        return false;
    if (!NamedMutex::exists(QStringLiteral("ZentrelMutex"), mutexFolder))
        return false;

    const int sock = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        if (DebugLogging())
            qDebug() << "socket failed with error:" << errno;
        return false;
    }
    const QByteArray datagram = HandOffDatagram(QString::fromLocal8Bit(argv[argc - 1]));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(LocalCommandPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Connected, so that a port nobody listens on comes back as an error instead of the
    // file vanishing while this instance exits as if it had been handed over.
    ssize_t sent = -1;
    if (::connect(sock, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0)
        sent = ::send(sock, datagram.constData(), static_cast<size_t>(datagram.size()), 0);
    int error = sent == datagram.size() ? 0 : errno;
    if (error == 0) {
        pollfd p{sock, 0, 0};
        if (::poll(&p, 1, 200) > 0 && (p.revents & POLLERR)) {
            socklen_t len = sizeof error;
            ::getsockopt(sock, SOL_SOCKET, SO_ERROR, &error, &len);
        }
    }
    if (error != 0) {
        if (DebugLogging())
            qDebug() << "sendto failed with error:" << error;
        ::close(sock);
        return false;
    }
    if (::close(sock) != 0) {
        if (DebugLogging())
            qDebug() << "closesocket failed with error:" << errno;
        return false;
    }
    return true;
}
