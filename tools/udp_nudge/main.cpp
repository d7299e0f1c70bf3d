// UdpNudge: hands a file to the running program through its local command port, or starts the
// program with the file when none runs. Exit codes: 2 handed over, 1 an instance runs but no file
// was given, 0 the program was started, -2 no socket, -3 not sent, -4 the socket did not close,
// -5 the program could not be started.
#include "LocalCommandPort.h"
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int handOver(const QString &file)
{
    const QByteArray datagram = HandOffDatagram(file);
    // A cut path would name another file: the port reads no more than this.
    if (datagram.size() > LocalCommandMaxBytes) {
        std::printf("sendto refused: the datagram of %d bytes is longer than the %d bytes the program reads\n",
                    int(datagram.size()), LocalCommandMaxBytes);
        return -3;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::printf("socket failed with error: %ld\n", long(errno));
        return -2;
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(LocalCommandPort());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const ssize_t sent = ::sendto(fd, datagram.constData(), size_t(datagram.size()), 0,
                                  reinterpret_cast<const sockaddr *>(&to), sizeof to);
    if (sent != ssize_t(datagram.size())) {
        std::printf("sendto failed with error: %d\n", errno);
        ::close(fd);
        return -3;
    }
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
