#pragma once

#include "Connection_Serial_Async.h"
#include "DeviceProfile.h"
#include "FirePowerCheck.h"
#include "GrblResponder.h"
#include "ProtocolPrompter.h"
#include "Protocol_GCode_Thread.h"
#include "connection/PtyPair.h"
#include "WaitFor.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <memory>

// Expected lines written as C strings.
inline QList<QByteArray> lines(std::initializer_list<const char *> texts)
{
    QList<QByteArray> out;
    for (const char *t : texts)
        out.append(t);
    return out;
}

// The serial transport, counting the bytes the protocol writes. It can also hold whoever reads
// the replies (the stream thread) for a while, as a loaded machine that does not run it would.
class CountingSerial : public Connection_Serial_Async
{
public:
    using Connection_Serial_Async::Write;
    int Write(const char *data, int length) override
    {
        const int n = Connection_Serial_Async::Write(data, length);
        if (n > 0)
            written += n;
        return n;
    }
    bool ReadLine(QByteArray &line) override
    {
        if (holdReaderMs > 0)
            QThread::msleep(ulong(holdReaderMs.exchange(0)));
        return Connection_Serial_Async::ReadLine(line);
    }
    std::atomic<long long> written{0};
    // The next reader of a reply line sleeps this long first; back at 0 once the hold began.
    std::atomic<int> holdReaderMs{0};
};

// A protocol connected over a pseudo-terminal to the in-test controller, with a 400 x 300 mm
// bed; each test connects with the device settings it needs.
template <class Proto>
class MachineLink : public ::testing::Test
{
public:
    void connectWith(const QJsonObject &settings = {}, const QByteArray &banner = {})
    {
        ASSERT_TRUE(pty.valid());
        responder = std::make_unique<GrblResponder>(pty.master, 128);
        if (!banner.isEmpty())
            responder->banner = banner;
        responder->start();
        profile.HomeOnStartup = false;
        profile.Width = 400.0f;
        profile.Height = 300.0f;
        for (auto it = settings.begin(); it != settings.end(); ++it)
            profile.Settings.insert(it.key(), it.value());
        protocol.SetDeviceProfile(&profile);
        serial.SetPortName(pty.path);
        protocol.SetConnection(&serial);
        ASSERT_TRUE(protocol.Start());
        ASSERT_TRUE(waitUntil([&] {
            return protocol.IsConnected() && !protocol.IsBusy()
                && protocol.streamThread->connectProbeStage == 2
                && protocol.streamThread->state == Protocol_GCode_Thread::Ready;
        }));
        responder->resetJob();
    }
    void TearDown() override
    {
        if (responder)
            responder->held = false;
        protocol.StopThread();
        if (responder)
            responder->stop();
        serial.Close();
    }
    // Waits until the command or block handed over has been answered, then the lines seen: the
    // new command must have been taken by the stream thread (transferDone may still be the last
    // one's), and the controller must have read every byte written, its lines included.
    QList<QByteArray> sent()
    {
        EXPECT_TRUE(waitUntil([&] {
            return !protocol.sendRequested && protocol.transferDone && !protocol.IsBusy()
                && responder->bytesHandled() >= serial.written;
        }));
        return responder->jobLines();
    }
    // The lines of one command, taken from what the controller saw and reset for the next.
    QList<QByteArray> take()
    {
        const QList<QByteArray> lines = sent();
        responder->resetJob();
        return lines;
    }

    PtyPair pty;
    std::unique_ptr<GrblResponder> responder;
    DeviceProfile profile;
    Proto protocol;
    CountingSerial serial;
};

// Answers the protocol's questions from a script and records them.
class ScriptedPrompter : public ProtocolPrompter
{
public:
    ScriptedPrompter() { ProtocolPrompter::Install(this); }
    ~ScriptedPrompter() override { ProtocolPrompter::Install(nullptr); }
    bool ShowMessage(const QString &title, const QString &text, bool askYesNo,
                     bool defaultYes) override
    {
        questions.append(title + QLatin1Char('|') + text);
        defaults.append(defaultYes);
        EXPECT_TRUE(askYesNo);
        EXPECT_FALSE(answers.isEmpty()) << "unexpected question: " << title.toStdString();
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    bool AskTargetFilename(const QString &, const QString &, int, QByteArray &, bool &,
                           bool) override
    {
        ADD_FAILURE() << "unexpected file name question";
        return false;
    }
    void PlaySound(const QString &) override {}

    QList<bool> answers;
    QStringList questions;
    QList<bool> defaults;
};
