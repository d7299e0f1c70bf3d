// Test entry point: one Qt application object for the whole program, as the real program has;
// none for tests that run the program's own start-up, which makes it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <memory>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#ifdef ZT_TEST_GUI
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QtTest/qtestspontaneevent.h>
using TestApplication = QApplication;
#elif !defined(ZT_TEST_BARE)
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

namespace {

// Qt says so when an object is parented, timed or notified from a thread that does not own it:
// the program goes on, but the object is half set up or touched unguarded. Each is a fault.
bool isThreadWarning(const QString &text)
{
    static const char *const marks[] = {
        "in a different thread",        // children and parents
        "from another thread",          // timers and socket notifiers
        "owned by a different thread",  // events sent
        "is not the object's thread",   // moveToThread
        "Cannot move objects with a parent",
    };
    for (const char *mark : marks)
        if (text.contains(QLatin1String(mark)))
            return true;
    return false;
}

QtMessageHandler passOn = nullptr;
std::atomic<bool> warnedBetweenTests{false};

// Fails the running test (from any thread), and the program when no test runs.
void failOnThreadWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtWarningMsg && isThreadWarning(text)) {
        if (testing::UnitTest::GetInstance()->current_test_info() != nullptr)
            ADD_FAILURE() << "Qt thread warning: " << text.toStdString();
        else
            warnedBetweenTests = true;
    }
    if (passOn)
        passOn(type, context, text);
    else
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

#ifdef ZT_TEST_GUI
// Without a window system the application's "held" keys and buttons are those of the last
// input event a test sent; a test that ends on a press (or a key with Ctrl) would leave them
// held for the next test, whose commands then read Ctrl or Alt that nobody holds. Every test
// starts with the keyboard and the mouse let go.
std::atomic<bool> inputStuck{false};

Qt::KeyboardModifiers heldKeys() { return QGuiApplication::keyboardModifiers(); }
Qt::MouseButtons heldButtons() { return QGuiApplication::mouseButtons(); }

// The application takes the held state only from a spontaneous event, and sendEvent() clears
// that mark: the release goes to notify() itself, as a window system's event would.
void deliverSpontaneous(QEvent &event)
{
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(qApp, &event);
}

class ReleaseHeldInput : public testing::EmptyTestEventListener
{
    void OnTestEnd(const testing::TestInfo &info) override
    {
        const Qt::KeyboardModifiers keys = heldKeys();
        const Qt::MouseButtons buttons = heldButtons();
        if (keys == Qt::NoModifier && buttons == Qt::NoButton)
            return;
        std::fprintf(stderr, "%s.%s left keys 0x%x and buttons 0x%x held; released\n", info.test_suite_name(),
                     info.name(), unsigned(keys), unsigned(buttons));
        for (unsigned bit = 1; bit != 0 && bit <= unsigned(Qt::MaxMouseButton); bit <<= 1) {
            if (!(unsigned(buttons) & bit))
                continue;
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), QPointF(), QPointF(), Qt::MouseButton(bit),
                                Qt::NoButton, Qt::NoModifier);
            deliverSpontaneous(release);
        }
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier);
        deliverSpontaneous(release);
        if (heldKeys() != Qt::NoModifier || heldButtons() != Qt::NoButton) {
            std::fprintf(stderr, "%s.%s: the held keys 0x%x and buttons 0x%x could not be released\n",
                         info.test_suite_name(), info.name(), unsigned(heldKeys()), unsigned(heldButtons()));
            inputStuck = true;
        }
    }
};
#endif

// CTest runs many test programs side by side: each gets a home, configuration and runtime folder
// of its own, so that a case that clears its preferences folder clears no other program's (nor
// the developer's own). A program a test starts inherits them.
std::unique_ptr<QTemporaryDir> ownHome()
{
    if (!qEnvironmentVariableIsEmpty("ZT_TEST_HOME"))
        return nullptr;
    auto home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zt-test-home-XXXXXX"));
    if (!home->isValid())
        return nullptr;
    const QByteArray r = QFile::encodeName(home->path());
    qputenv("ZT_TEST_HOME", r);
    qputenv("HOME", r);
    qputenv("XDG_CONFIG_HOME", r + "/.config");
    qputenv("XDG_DATA_HOME", r + "/.local/share");
    qputenv("XDG_CACHE_HOME", r + "/.cache");
    QDir().mkpath(home->filePath(QStringLiteral("runtime")));
    QFile::setPermissions(home->filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", r + "/runtime");
    return home;
}

int bindLoopback(int type, quint16 port)
{
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A window starts the command port at 127.0.0.1:19840 unless ZT_COMMAND_PORT says otherwise: a
// suite beside the user's own program would take its port or hand files to it. Each test program
// gets a UDP port that is free now; it holds the same number as a TCP port while it runs, so no
// other test program picks it. The numbers lie below the kernel's ephemeral ports, which a test's
// own socket on port 0 gets. A port set already (by a test that starts this program) is kept.
// Returns the held descriptor, or -1.
int ownCommandPort()
{
    if (!qEnvironmentVariableIsEmpty("ZT_COMMAND_PORT"))
        return -1;
    constexpr int first = 20000;
    constexpr int count = 12000;
    const int start = int(::getpid() % count);
    for (int i = 0; i < count; ++i) {
        const auto port = quint16(first + (start + i) % count);
        const int held = bindLoopback(SOCK_STREAM, port);
        if (held < 0)
            continue;
        const int probe = bindLoopback(SOCK_DGRAM, port);
        if (probe < 0) {
            ::close(held);
            continue;
        }
        ::close(probe);
        qputenv("ZT_COMMAND_PORT", QByteArray::number(port));
        return held;
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QTemporaryDir> home = ownHome();
    // Held until the program ends.
    const int heldPort = ownCommandPort();
    (void)heldPort;
    testing::InitGoogleTest(&argc, argv);
    passOn = qInstallMessageHandler(failOnThreadWarnings);
    int result = 0;
    {
#ifndef ZT_TEST_BARE
        TestApplication app(argc, argv);
#endif
#ifdef ZT_TEST_GUI
        testing::UnitTest::GetInstance()->listeners().Append(new ReleaseHeldInput);
#endif
        result = RUN_ALL_TESTS();
    }
#ifdef ZT_TEST_GUI
    // The tests after a stuck key ran with it held: their results say nothing.
    if (inputStuck)
        return 1;
#endif
    if (warnedBetweenTests) {
        std::fprintf(stderr, "A Qt thread warning came while no test ran (see above)\n");
        return 1;
    }
    return result;
}
