// Test entry point: one Qt application object for the whole program, as the real program has;
// none for tests that run the program's own start-up, which makes it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdio>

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
// input event a test sent; a test that ends on a press (or a click with Ctrl) would leave them
// held for the next test, whose commands then read Ctrl or Shift that nobody holds. Every test
// starts with the keyboard and the mouse let go.
class ReleaseHeldInput : public testing::EmptyTestEventListener
{
public:
    static inline bool stillHeld = false;

private:
    void OnTestEnd(const testing::TestInfo &info) override
    {
        const Qt::KeyboardModifiers keys = QGuiApplication::keyboardModifiers();
        const Qt::MouseButtons buttons = QGuiApplication::mouseButtons();
        if (keys == Qt::NoModifier && buttons == Qt::NoButton)
            return;
        std::fprintf(stderr, "%s.%s left keys 0x%x and buttons 0x%x held; released\n", info.test_suite_name(),
                     info.name(), unsigned(keys), unsigned(buttons));
        for (unsigned bit = 1; bit != 0 && bit <= unsigned(Qt::MaxMouseButton); bit <<= 1) {
            if (!(unsigned(buttons) & bit))
                continue;
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(), QPointF(), QPointF(), Qt::MouseButton(bit),
                                Qt::NoButton, Qt::NoModifier);
            deliverSpontaneous(&release);
        }
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier);
        deliverSpontaneous(&release);
        if (QGuiApplication::keyboardModifiers() != Qt::NoModifier || QGuiApplication::mouseButtons() != Qt::NoButton) {
            std::fprintf(stderr, "keys 0x%x and buttons 0x%x stay held after the release\n",
                         unsigned(QGuiApplication::keyboardModifiers()), unsigned(QGuiApplication::mouseButtons()));
            stillHeld = true;
        }
    }
    // The application takes held keys and buttons only from spontaneous events; sendEvent()
    // clears that mark, so the release goes to notify() as a test-input event does.
    static void deliverSpontaneous(QEvent *event)
    {
        QSpontaneKeyEvent::setSpontaneous(event);
        qApp->notify(qApp, event);
    }
};
#endif

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
    if (ReleaseHeldInput::stillHeld)
        return 1;
#endif
    if (warnedBetweenTests) {
        std::fprintf(stderr, "A Qt thread warning came while no test ran (see above)\n");
        return 1;
    }
    return result;
}
