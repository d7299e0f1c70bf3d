#pragma once

#include <QByteArray>
#include <QList>

#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// A process of another user (uid nobody) that sends datagrams to a loopback port and keeps its
// socket, as a sender does while it waits for its answer. Needs root to switch users.
class ForeignSender
{
public:
    static bool possible() { return ::geteuid() == 0 && getpwnam("nobody") != nullptr; }

    // True once the child has sent every datagram.
    bool send(quint16 port, const QList<QByteArray> &datagrams)
    {
        const passwd *nobody = getpwnam("nobody");
        int fds[2];
        if (!nobody || pipe(fds) != 0)
            return false;
        const uid_t uid = nobody->pw_uid;
        const gid_t gid = nobody->pw_gid;
        child = fork();
        if (child == 0) {
            ::close(fds[0]);
            if (setgid(gid) != 0 || setuid(uid) != 0)
                _exit(2);
            const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            for (const QByteArray &d : datagrams)
                ::sendto(fd, d.constData(), size_t(d.size()), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
            const char done = 1;
            if (::write(fds[1], &done, 1) != 1)
                _exit(3);
            ::sleep(30);
            _exit(0);
        }
        ::close(fds[1]);
        char done = 0;
        const bool sent = child > 0 && ::read(fds[0], &done, 1) == 1;
        ::close(fds[0]);
        return sent;
    }
    ~ForeignSender()
    {
        if (child > 0) {
            ::kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }

private:
    pid_t child = -1;
};
