// The owner of a local UDP socket, from the kernel's tables as text and from the real tables.
#include "LocalSocketOwner.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The title line of the kernel's IPv4 UDP table. Passed without rows, it stands for a table with
// no open socket.
const QByteArray header4 = "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
                           "inode ref pointer drops\n";
const QByteArray header6 = "  sl  local_address                         remote_address                        st "
                           "tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref pointer drops\n";

QByteArray row4(const char *local, int uid)
{
    return QByteArray("  12: ") + local + " 00000000:0000 07 00000000:00000000 00:00000000 00000000 "
        + QByteArray::number(uid) + "        0 123456 2 0000000000000000 0\n";
}

// The address has 32 digits here, but the order of fields is that of row4, so the uid is again the
// eighth.
QByteArray row6(const char *local, int uid)
{
    return QByteArray("  40: ") + local + " 00000000000000000000000000000000:0000 07 00000000:00000000 00:00000000 "
                                          "00000000 " + QByteArray::number(uid) + "        0 654321 2 0000000000000000 0\n";
}

} // namespace

TEST(LocalSocketOwner, ReadFromTheTables)
{
    // Port 19840 is 4D80 in hexadecimal, 19841 is 4D81.
    const struct
    {
        const char *what;
        QByteArray udp4;
        QByteArray udp6;
        LocalSocketOwner::Owner owner;
    } cases[] = {
        {"own socket on loopback", header4 + row4("0100007F:4D80", 1000), header6, LocalSocketOwner::OwnUser},
        {"own socket on any address", header4 + row4("00000000:4D80", 1000), header6, LocalSocketOwner::OwnUser},
        {"own IPv6 socket", header4, header6 + row6("00000000000000000000000000000000:4D80", 1000),
         LocalSocketOwner::OwnUser},
        {"another user's socket", header4 + row4("0100007F:4D80", 65534), header6, LocalSocketOwner::OtherUser},
        {"another user's beside an own one", header4 + row4("0100007F:4D80", 1000) + row4("0200007F:4D80", 0), header6,
         LocalSocketOwner::OtherUser},
        {"another user's IPv6 socket", header4 + row4("0100007F:4D80", 1000),
         header6 + row6("0000000000000000FFFF00000100007F:4D80", 65534), LocalSocketOwner::OtherUser},
        {"another port only", header4 + row4("0100007F:4D81", 65534), header6, LocalSocketOwner::NoSocket},
        {"no socket", header4, header6, LocalSocketOwner::NoSocket},
        {"empty tables", QByteArray(), QByteArray(), LocalSocketOwner::NoSocket},
        {"an unreadable uid is no own one", header4 + row4("0100007F:4D80", 1000).replace(" 1000 ", " x "), header6,
         LocalSocketOwner::OtherUser},
        {"a cut line is passed over", header4 + "  12: 0100007F:4D80 00000000:0000\n", header6, LocalSocketOwner::NoSocket},
    };
    for (const auto &c : cases) {
        // A foreign socket outweighs an own one: with rows for uid 1000 and uid 0 both on port
        // 4D80 the answer is OtherUser, whichever table holds the foreign row.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LocalSocketOwner::fromTables(c.udp4, c.udp6, 19840, 1000), c.owner);
    }
}

TEST(LocalSocketOwner, OwnSocketsAndGoneOnes)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port is still zero here, so the kernel picks a free one and getsockname has to tell
    // which.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
    ASSERT_EQ(::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len), 0);
    const quint16 port = ntohs(a.sin_port);
    EXPECT_EQ(LocalSocketOwner::ofUdpPort(port), LocalSocketOwner::OwnUser);
    ::close(fd);
    // The closed socket has left the kernel's table, so an answer remembered from the first call
    // would fail here.
    EXPECT_EQ(LocalSocketOwner::ofUdpPort(port), LocalSocketOwner::NoSocket);
}

TEST(LocalSocketOwner, ASocketOfAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to bind a socket as another user (uid nobody)";
    const passwd *nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    // The pipe carries the port and also the moment: the child writes only after its bind, so a
    // parent that has read the port knows the socket is there.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t child = fork();
    if (child == 0) {
        ::close(fds[0]);
        // The group goes first, since after setuid the child has no right left to change it.
        // Failures leave through _exit, so the forked copy of the test runner does not go on with
        // other tests.
        if (setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
            _exit(2);
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
            || ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            _exit(3);
        const quint16 port = ntohs(a.sin_port);
        if (::write(fds[1], &port, sizeof port) != sizeof port)
            _exit(4);
        ::pause();
        _exit(0);
    }
    ASSERT_GT(child, 0);
    ::close(fds[1]);
    quint16 port = 0;
    // With the parent's write end closed, a child that fails early ends the pipe, and this read
    // returns 0 instead of waiting for ever.
    ASSERT_EQ(::read(fds[0], &port, sizeof port), ssize_t(sizeof port));
    ::close(fds[0]);
    EXPECT_EQ(LocalSocketOwner::ofUdpPort(port), LocalSocketOwner::OtherUser);
    ::kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}
