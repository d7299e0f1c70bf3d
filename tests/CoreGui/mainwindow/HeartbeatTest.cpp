// The window's heartbeat ticked by hand with its own clock, against a recording device and a
// recording window.
#include "FakeJobProtocol.h"
#include "Heartbeat.h"
#include "JobButtons.h"
#include "Prefs.h"
#include "ProtocolMessageQueue.h"
#include "ProtocolMsgCallback.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the window towards both Heartbeat and JobButtons, and keeps the last value or a
// list of calls for each kind of report. Start values such as -1 and -2 lie outside what a tick
// delivers in these tests, so a report that never came cannot pass for a real one.
class HeartbeatHost : public Heartbeat::Host, public JobButtons::Host
{
public:
    void setLaserState(int s) override { state = s; }
    void setProgress(float f) override { progress = f; }
    void setTimes(float e, float r) override { times = {e, r}; }
    void setStatusText(const QString &text) override { status = text; }
    void showHighlighted(const QString &text) override { highlighted << text; }
    void raiseConsole() override { ++consoleRaised; }
    // Errors get the prefix "E:", so one list shows both the text and how it was flagged.
    void appendConsole(const QString &text, bool error) override
    {
        console << (error ? QStringLiteral("E:") : QString()) + text;
    }
    // Three states: -1 means never told, 0 disabled and 1 enabled.
    void setRotarySwitchEnabled(bool enabled) override { rotarySwitch = enabled ? 1 : 0; }
    void showAdjustPage(bool adjust) override { adjustPage = adjust; }
    void selectTool(int id) override { calls << QStringLiteral("tool %1").arg(id); }
    void readCommands() override { ++commandReads; }
    bool modalActive() override { return modal; }
    bool cutSelected() override { return cutSel; }
    bool selectionEmpty() override { return emptySelection; }
    bool hasOutputLayer() override { return outputLayer; }
    void frame() override { calls << QStringLiteral("frame"); }
    void start() override { calls << QStringLiteral("start"); }
    void showAlarm2Help() override { calls << QStringLiteral("alarm2 help"); }
    void showConnectionLostHelp() override { calls << QStringLiteral("connection help"); }
    // Notes the delay and runs the call at once. A help window due in 50 ms thus shows up within
    // the same tick, and no event loop is needed.
    void schedule(int ms, std::function<void()> call) override
    {
        scheduled << ms;
        call();
    }
    // JobButtons::Host: only the Pause button's text matters here.
    bool startJobChecked() override { return true; }
    bool runJob(int) override { return true; }
    void sendMachineFile() override {}
    void setPauseText(const QString &text) override { pauseText = text; }

    int state = -1;
    float progress = -2;
    // -2 and not -1, because -1 is a value the device does report when no job time is running.
    QPair<float, float> times{-2, -2};
    QString status;
    QStringList highlighted;
    int consoleRaised = 0;
    QStringList console;
    int rotarySwitch = -1;
    bool adjustPage = false;
    QStringList calls;
    int commandReads = 0;
    QVector<int> scheduled;
    QString pauseText = QStringLiteral("Pause");
    bool modal = false;
    bool cutSel = false;
    bool emptySelection = true;
    bool outputLayer = true;
};

// Tests set fields on the fake device, call statusTick() or galvoPoll() directly and read the
// window afterwards. The clock is a plain member, so no time passes unless a test changes it.
class HeartbeatTest : public testing::Test
{
protected:
    void SetUp() override
    {
        JobButtons::Context b;
        b.protocol = [this] { return withDevice ? &protocol : nullptr; };
        b.host = &window;
        // Built first, because the Heartbeat context takes the plain pointer. The member is also
        // declared first, so beat is destroyed before the buttons it points to.
        buttons = std::make_unique<JobButtons>(std::move(b));
        Heartbeat::Context c;
        c.protocol = [this] { return withDevice ? &protocol : nullptr; };
        c.messages = &messages;
        c.buttons = buttons.get();
        c.prefs = &prefs;
        c.host = &window;
        c.nowMs = [this] { return nowMs; };
        c.toolReturnDue = [this] { return toolDue; };
        // Messages are compared with this text to recognise a lost link, so the help test posts
        // exactly the same words.
        c.connectionLostText = QStringLiteral("Connection lost");
        beat = std::make_unique<Heartbeat>(std::move(c));
        protocol.console = true; // a G-code controller with its console
    }

    FakeJobProtocol protocol;
    Prefs prefs;
    ProtocolMessageQueue messages;
    HeartbeatHost window;
    std::unique_ptr<JobButtons> buttons;
    std::unique_ptr<Heartbeat> beat;
    qint64 nowMs = 1000000000000LL;
    bool withDevice = true;
    bool toolDue = false;
};

} // namespace

TEST_F(HeartbeatTest, WithoutDeviceShowsDisconnectedAndServesThePort)
{
    withDevice = false;
    messages.post(QStringLiteral("left for later"), 0);
    beat->statusTick();
    EXPECT_EQ(window.state, 0);
    // Commands from outside are still read while no device is there.
    EXPECT_EQ(window.commandReads, 1);
    EXPECT_EQ(messages.size(), 1) << "nothing drains the queue without a device";
}

TEST_F(HeartbeatTest, MachineStateShown)
{
    struct Row
    {
        const char *name;
        // States are 0 disconnected, 1 ready, 2 running and 3 framing. A missing connection wins
        // over busy. A busy galvo head with no elapsed time (-1) counts as framing, unless it is
        // paused or its last job failed; then it stays at 2.
        bool connected, busy, galvo, paused;
        float elapsed;
        int state;
        bool failed = false;
    } rows[] = {
        {"ready", true, false, false, false, -1, 1},
        {"running", true, true, false, false, 12, 2},
        {"disconnected", false, true, false, false, 12, 0},
        {"a galvo head framing", true, true, true, false, -1, 3},
        {"a galvo head marking", true, true, true, false, 4, 2},
        {"a galvo head paused", true, true, true, true, -1, 2},
        {"a galvo head idle", true, false, true, false, -1, 1},
        // It read "Framing" while nothing framed.
        {"a galvo board busy after a failed job", true, true, true, false, -1, 2, true},
        {"a galvo board ready after a failed job", true, false, true, false, -1, 1, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The device is shared by the rows, so each one sets all six fields and nothing carries
        // over from the row before.
        protocol.connected = row.connected;
        protocol.busy = row.busy;
        protocol.galvo = row.galvo;
        protocol.paused = row.paused;
        protocol.elapsed = row.elapsed;
        protocol.lastJobFailed = row.failed;
        beat->statusTick();
        EXPECT_EQ(window.state, row.state);
        // The elapsed time is passed on unchanged, including -1 and including the row without a
        // connection.
        EXPECT_FLOAT_EQ(window.times.first, row.elapsed);
    }
}

TEST_F(HeartbeatTest, PauseButtonReturnsWhenTheJobEndsOrTheLinkGoes)
{
    // showPause(false) puts "Resume" on the button, as if the job had been paused.
    buttons->showPause(false);
    protocol.busy = true;
    beat->statusTick();
    EXPECT_EQ(window.pauseText, QStringLiteral("Resume")) << "a paused job keeps Resume";
    protocol.busy = false;
    beat->statusTick();
    EXPECT_EQ(window.pauseText, QStringLiteral("Pause"));
    buttons->showPause(false);
    protocol.busy = true;
    // The device still claims to be busy here, so it is the lost link alone that brings "Pause"
    // back.
    protocol.connected = false;
    beat->statusTick();
    EXPECT_EQ(window.pauseText, QStringLiteral("Pause"));
    EXPECT_TRUE(buttons->pauseShown());
}

TEST_F(HeartbeatTest, LivePageRotarySwitchAndProgress)
{
    protocol.busy = true;
    protocol.progress = 0.25f;
    protocol.liveAdjust = true;
    protocol.connected = false;
    protocol.rotaryNeedsConnection = true;
    // The live page needs progress of 0 or more and a device that can adjust while running; it
    // appears even though the link is down. The rotary switch, on a device that needs a connection
    // for it, is disabled in the same tick.
    beat->statusTick();
    EXPECT_TRUE(window.adjustPage);
    EXPECT_EQ(window.rotarySwitch, 0);
    EXPECT_FLOAT_EQ(window.progress, 0.25f);
    protocol.connected = true;
    protocol.progress = -1;
    beat->statusTick();
    EXPECT_FALSE(window.adjustPage) << "no progress, no live page";
    EXPECT_EQ(window.rotarySwitch, 1);
}

TEST_F(HeartbeatTest, MessagesReachConsoleAndStatusLine)
{
    messages.post(QStringLiteral("ok"), ProtocolMsgCallback::MsgNormal);
    messages.post(QStringLiteral("error:15 travel exceeded"), 1);
    messages.post(QStringLiteral("error:9 locked"), 1);
    // Type -1 is meant for the status line. With a console present it is printed there too, which
    // makes four entries.
    messages.post(QStringLiteral("Idle"), -1);
    beat->statusTick();
    EXPECT_EQ(window.console, (QStringList{QStringLiteral("ok"), QStringLiteral("E:error:15 travel exceeded"),
                                           QStringLiteral("E:error:9 locked"), QStringLiteral("Idle")}));
    EXPECT_EQ(window.consoleRaised, 1) << "a quiet error does not raise the console";
    EXPECT_EQ(window.status, QStringLiteral("Idle"));
    EXPECT_EQ(messages.size(), 0);

    protocol.console = false;
    messages.post(QStringLiteral("Job 40%"), 0);
    messages.post(QStringLiteral("Alarm 3"), 2);
    beat->statusTick();
    // Both messages go to the status line and the later one stays. The console keeps its four
    // lines from before and is not raised again, even for the alarm.
    EXPECT_EQ(window.status, QStringLiteral("Alarm 3")) << "a device without a console shows its messages in the status line";
    EXPECT_EQ(window.console.size(), 4);
    EXPECT_EQ(window.consoleRaised, 1);
}

TEST_F(HeartbeatTest, HelpForAlarm2AndLostConnectionEachScheduled)
{
    messages.post(QStringLiteral("ALARM:2"), 1);
    messages.post(QStringLiteral("Connection lost"), 1);
    messages.post(QStringLiteral("ALARM:2 "), 1); // trimmed to "ALARM:2" when queued
    beat->statusTick();
    // Each of the three messages schedules its own help, in queue order, and a repeat is not
    // merged with the first.
    EXPECT_EQ(window.scheduled, (QVector<int>{50, 50, 50}));
    EXPECT_EQ(window.calls, (QStringList{QStringLiteral("alarm2 help"), QStringLiteral("connection help"),
                                         QStringLiteral("alarm2 help")}));
    prefs.showAlarm2Helper = false;
    prefs.showConnectionLostHelper = false;
    window.calls.clear();
    messages.post(QStringLiteral("ALARM:2"), 1);
    messages.post(QStringLiteral("Connection lost"), 1);
    beat->statusTick();
    EXPECT_TRUE(window.calls.isEmpty());
}

TEST_F(HeartbeatTest, ToolReturnsToSelection)
{
    toolDue = true;
    beat->statusTick();
    // One tick gives one switch, to tool 1.
    EXPECT_EQ(window.calls, QStringList{QStringLiteral("tool 1")});
}

TEST_F(HeartbeatTest, GalvoTriggers)
{
    struct Row
    {
        const char *name;
        // With cut selected off the output layers decide and the selection does not matter; with
        // it on it is the other way round. That is why the last row starts although it has no
        // output layer.
        bool start, frame, modal, cutSelected, emptySelection, outputLayer;
        const char *call;
        const char *highlighted;
    } rows[] = {
        {"start", true, false, false, false, true, true, "start", ""},
        {"start and frame in one poll: framing only", true, true, false, false, true, true, "frame", ""},
        {"under a dialog: dropped", true, true, true, false, true, true, "", ""},
        {"tool layers alone", true, false, false, false, true, false, "",
         "Start Marking triggered, but no layers set to output."},
        {"cut selected with nothing selected", false, true, false, true, true, true, "",
         "Start Marking triggered, but nothing selected."},
        {"cut selected with a selection", true, false, false, true, false, false, "start", ""},
    };
    protocol.galvo = true;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        window.calls.clear();
        window.highlighted.clear();
        // Set again for every row, since a poll resets both inputs when it reads them.
        protocol.startInput = row.start;
        protocol.frameInput = row.frame;
        window.modal = row.modal;
        window.cutSel = row.cutSelected;
        window.emptySelection = row.emptySelection;
        window.outputLayer = row.outputLayer;
        beat->galvoPoll();
        EXPECT_EQ(window.calls.join(QLatin1Char(',')), QLatin1String(row.call));
        EXPECT_EQ(window.highlighted.join(QLatin1Char(',')), QLatin1String(row.highlighted));
        // This holds for the refused rows too. A start that arrives together with a frame is used
        // up and not kept for the next poll.
        EXPECT_FALSE(protocol.startInput || protocol.frameInput) << "both inputs are read every poll";
        // Once the dialog closes the dropped request is not replayed.
        window.modal = false;
        window.calls.clear();
        beat->galvoPoll();
        EXPECT_TRUE(window.calls.isEmpty());
    }
}

// The pause comes from the device and not from the button, so the poll itself has to switch the
// button to "Resume" and give the reason in the status line.
TEST_F(HeartbeatTest, GalvoPollSeesTheDoorPause)
{
    protocol.galvo = true;
    protocol.paused = true;
    protocol.door = true;
    beat->galvoPoll();
    EXPECT_EQ(window.status, QStringLiteral("Door opened - automatically paused."));
    EXPECT_EQ(window.pauseText, QStringLiteral("Resume"));
    // Cleared while the device stays paused with the door open, so a repeated message would show.
    window.status.clear();
    beat->galvoPoll();
    EXPECT_TRUE(window.status.isEmpty()) << "said once, when the pause is first seen";
}
