// Window tests start the program's command port (127.0.0.1, ZT_COMMAND_PORT or else 19840). A
// suite run beside the user's own program took its port or handed its files to it: every test
// program gets a free port of its own, which no other test program started meanwhile gets, and
// a port a test gives the program it starts is kept.
#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const char SayPort[] = "ZT_TEST_SAY_COMMAND_PORT";

bool bindable(int type, int port)
{
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(quint16(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    return bound;
}

// The port another start of this test program has; empty when it did not say.
QByteArray portOfAnotherStart(const QByteArray &given)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("ZT_COMMAND_PORT"));
    if (!given.isEmpty())
        env.insert(QStringLiteral("ZT_COMMAND_PORT"), QString::fromLatin1(given));
    env.insert(QString::fromLatin1(SayPort), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=OwnCommandPort.*")});
    if (!child.waitForFinished(60000))
        return QByteArray();
    for (const QByteArray &line : child.readAllStandardOutput().split('\n'))
        if (line.startsWith("command port "))
            return line.mid(13).trimmed();
    return QByteArray();
}

} // namespace

TEST(OwnCommandPort, EveryTestProgramHasAFreePortOfItsOwn)
{
    if (!qEnvironmentVariableIsEmpty(SayPort)) {
        // Started by this case: only say the port.
        std::printf("command port %s\n", qgetenv("ZT_COMMAND_PORT").constData());
        return;
    }
    bool ok = false;
    const int port = qEnvironmentVariableIntValue("ZT_COMMAND_PORT", &ok);
    ASSERT_TRUE(ok) << "no port: a window would start at the user's 19840";
    EXPECT_NE(port, 19840);
    EXPECT_TRUE(bindable(SOCK_DGRAM, port)) << port << " is taken: a window here would be without its port";
    EXPECT_FALSE(bindable(SOCK_STREAM, port)) << "not held: another test program may pick it too";

    const QByteArray other = portOfAnotherStart(QByteArray());
    ASSERT_FALSE(other.isEmpty());
    EXPECT_NE(other, QByteArray::number(port)) << "two test programs share a port";
    EXPECT_NE(other, QByteArray("19840"));
    EXPECT_EQ(portOfAnotherStart("23456"), QByteArray("23456")) << "the port a test gives is kept";
}
