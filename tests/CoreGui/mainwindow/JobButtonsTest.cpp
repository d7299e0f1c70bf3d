// The job buttons' checks against a recording device: what reaches the machine, what is asked
// and what the Pause/Resume button reads afterwards.
#include "DialogScript.h"
#include "FakeJobProtocol.h"
#include "JobButtons.h"
#include "JobRoad.h"
#include "Prefs.h"

#include <QThread>

#include <gtest/gtest.h>

namespace {

// Stands in for the window. Commands are appended to one list in the order they arrive, so a test
// can compare both what was called and when; the pause and status texts keep just the latest
// value. jobTaken is the answer given to both ways of starting a job.
class RecordingButtonsHost : public JobButtons::Host
{
public:
    void frame() override { calls << QStringLiteral("frame"); }
    bool startJobChecked() override
    {
        calls << QStringLiteral("startJobChecked");
        return jobTaken;
    }
    bool runJob(int mode) override
    {
        calls << QStringLiteral("runJob %1").arg(mode);
        return jobTaken;
    }
    void sendMachineFile() override { calls << QStringLiteral("sendMachineFile"); }
    void releaseFire() override { calls << QStringLiteral("releaseFire"); }
    void applyRotaryState() override { calls << QStringLiteral("applyRotaryState"); }
    void setPauseText(const QString &text) override { pauseText = text; }
    void clearStatusText() override { calls << QStringLiteral("clearStatus"); }
    void setStatusText(const QString &text) override { status = text; }
    void contextHelp() override { calls << QStringLiteral("help"); }
    void deviceSettings() override { calls << QStringLiteral("deviceSettings"); }
    // How many questions had been asked when the window was told to let go of what it held.
    void workHandedOver(const QString &) override
    {
        // The number is read at the moment of the call, so 0 means that nothing had been asked
        // yet. With no script active there is nothing to count, and -1 keeps that apart from 0.
        handedOver << (DialogScript::active() ? DialogScript::active()->questions().size() : -1);
    }

    QStringList calls;
    QVector<int> handedOver;
    QString pauseText = QStringLiteral("Pause");
    QString status;
    bool jobTaken = true;
};

// Builds the buttons on a fake device. The context's getters read the fixture's members at each
// call, so a test can take the device away, change the port or put the monitor to sleep after
// SetUp has run.
class JobButtonsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A question no test has planned for becomes a failure with its title and text, rather
        // than being answered unnoticed.
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected question: " << q.title.toStdString() << " / " << q.text.toStdString();
        };
        JobButtons::Context c;
        c.protocol = [this] { return withDevice ? &protocol : nullptr; };
        c.device = [this] { return withProfile ? &protocol.device : nullptr; };
        c.monitorAsleep = [this] { return asleep; };
        c.serialPortText = [this] { return portText; };
        // Waiting is recorded instead of done, which keeps the tests quick and lets them check
        // each interval. The hook runs after the entry is made, so a test can change the machine's
        // state in the middle of a wait.
        c.sleep = [this](int ms) {
            slept << ms;
            if (onSleep)
                onSleep();
        };
        c.prefs = &prefs;
        c.host = &host;
        buttons = std::make_unique<JobButtons>(std::move(c));
    }
    QStringList titles() const
    {
        QStringList out;
        for (const DialogScript::Question &q : script.questions())
            out << q.title;
        return out;
    }

    FakeJobProtocol protocol;
    Prefs prefs;
    RecordingButtonsHost host;
    DialogScript script;
    // Declared after the protocol, the preferences and the host it holds pointers to, so it is
    // destroyed before them.
    std::unique_ptr<JobButtons> buttons;
    QVector<int> slept;
    QString portText = QStringLiteral("/dev/ttyUSB0");
    bool withDevice = true;
    bool withProfile = true;
    bool asleep = false;
    std::function<void()> onSleep;
};

} // namespace

// Each row sets the machine's state and names the one thing that may come of it: a host call, a
// box or a status text. Comparing the joined list with a single name also fails when an extra call
// slips in.
TEST_F(JobButtonsTest, StartChecksInOrder)
{
    struct Row
    {
        const char *name;
        bool galvo, rotary, door, busy;
        const char *requireFrame; // device setting, null when absent
        const char *expectedCall;  // what the host saw, empty for nothing
        const char *expectedTitle; // what was shown, empty for nothing
    } rows[] = {
        {"a G-code machine starts", false, false, false, false, nullptr, "startJobChecked", ""},
        // A busy machine takes nothing, and the status line says so: the button once did nothing
        // visible at all.
        {"busy starts nothing and says why", false, false, false, true, nullptr, "", ""},
        {"a galvo head frames first", true, false, false, false, nullptr, "frame", ""},
        {"a galvo head told not to frame starts", true, false, false, false, "false", "startJobChecked", ""},
        {"a galvo head on the rotary never frames", true, true, false, false, nullptr, "startJobChecked", ""},
        {"a G-code machine that must frame frames", false, false, false, false, "true", "frame", ""},
        {"an open door stops the start", true, false, true, false, "false", "", "Cannot start with door open"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A script for this row alone, so its list of questions starts empty and holds nothing
        // from the rows before.
        DialogScript local;
        host.calls.clear();
        host.status.clear();
        protocol.galvo = row.galvo;
        protocol.rotary = row.rotary;
        protocol.door = row.door;
        protocol.busy = row.busy;
        // An absent setting and a false one mean different things: a galvo head frames first when
        // it is absent and starts at once when it is false. Without the removal, the "false" of
        // the fourth row would carry into the fifth and hide whether the rotary alone stops the
        // framing.
        protocol.device.RemoveSetting("RequireFrameBeforeStart");
        if (row.requireFrame)
            protocol.device.SetBool("RequireFrameBeforeStart", QByteArray(row.requireFrame) == "true");
        // Start returns true just for a job that was begun. Framing first counts as false, as do
        // the busy machine and the open door.
        EXPECT_EQ(buttons->start(), QByteArray(row.expectedCall) == "startJobChecked");
        EXPECT_EQ(host.calls.join(QLatin1Char(',')), QLatin1String(row.expectedCall));
        QStringList shown;
        for (const DialogScript::Question &q : local.questions())
            shown << q.title;
        EXPECT_EQ(shown.join(QLatin1Char(',')), QLatin1String(row.expectedTitle));
        EXPECT_EQ(host.status, row.busy ? QStringLiteral("The machine is busy and did not take this command: wait "
                                                         "until it is done, or press Stop")
                                        : QString());
    }
}

// The other commands ask the same question before they send: true and said only while busy.
TEST_F(JobButtonsTest, RefusedWhileBusyOnlyWhileBusy)
{
    protocol.busy = false;
    EXPECT_FALSE(buttons->refusedWhileBusy(QStringLiteral("Home")));
    EXPECT_TRUE(host.status.isEmpty());
    // With no device there is nothing to be busy, so the command is not refused here and the
    // status line stays empty.
    withDevice = false;
    EXPECT_FALSE(buttons->refusedWhileBusy(QStringLiteral("Home")));
    withDevice = true;
    protocol.busy = true;
    EXPECT_TRUE(buttons->refusedWhileBusy(QStringLiteral("Home")));
    EXPECT_FALSE(host.status.isEmpty());
    // A refusal is a status text alone; no command reaches the host.
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(JobButtonsTest, StartReportsAJobTheMachineRefused)
{
    // The host is asked and says no, and start has to pass that answer on instead of reporting
    // success because the call was made.
    host.jobTaken = false;
    EXPECT_FALSE(buttons->start());
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("startJobChecked")});
}

// Of the three rows, the warning belongs to connection kind 0 with the port text still at
// "(Choose)". The same text on kind 3 says nothing, since that device does not use the serial
// port.
TEST_F(JobButtonsTest, StartWithoutDeviceWarnsOnlyForAnUnchosenSerialPort)
{
    struct Row
    {
        const char *name;
        int kind;
        const char *port;
        bool warned;
    } rows[] = {
        {"serial, port not chosen", 0, "(Choose)", true},
        {"serial with a port", 0, "/dev/ttyUSB0", false},
        {"network device", 3, "(Choose)", false},
    };
    // Only the protocol goes away; the profile is still there, and the connection kind is set on
    // it for each row.
    withDevice = false;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        DialogScript local;
        protocol.device.connectionKind = row.kind;
        portText = QLatin1String(row.port);
        EXPECT_FALSE(buttons->start());
        ASSERT_EQ(local.questions().size(), row.warned ? 1 : 0);
        if (row.warned)
            EXPECT_EQ(local.questions().first().title, QStringLiteral("No communication port chosen"));
    }
    EXPECT_TRUE(host.calls.isEmpty());
}

// Follows one job through a sleeping monitor: start is refused, the first press of the pause
// button pauses, the second would resume and is refused, and stop goes through. The guard covers
// what turns the laser on and leaves alone what turns it off.
TEST_F(JobButtonsTest, SleepingMonitorGuardsStartAndResumeButNeverPauseOrStop)
{
    asleep = true;
    prefs.ignoreStartIfMonitorOff = true;
    EXPECT_FALSE(buttons->start());
    EXPECT_TRUE(host.calls.isEmpty());
    // A running job is still paused and stopped: the guard must not keep the laser burning.
    buttons->pauseResume();
    EXPECT_EQ(protocol.calls, QStringList{QStringLiteral("Pause")});
    EXPECT_EQ(host.pauseText, QStringLiteral("Resume"));
    buttons->pauseResume();
    EXPECT_EQ(protocol.calls, QStringList{QStringLiteral("Pause")}) << "resume stays guarded";
    buttons->stop();
    EXPECT_EQ(protocol.calls.last(), QStringLiteral("Stop"));
    // Send and Save are not guarded.
    EXPECT_TRUE(buttons->save());
    EXPECT_TRUE(buttons->send());
    // Save runs mode 3 and Send mode 2. Send has the rotary state applied first, so the order of
    // these entries matters as much as their presence.
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("runJob 3"), QStringLiteral("applyRotaryState"),
                                       QStringLiteral("runJob 2")}));
    // The monitor is still asleep here; clearing the preference is enough to let the job start.
    prefs.ignoreStartIfMonitorOff = false;
    EXPECT_TRUE(buttons->start());
}

// A link that cannot send may still have a moving machine behind it, so Pause and Stop are passed
// on regardless. With no protocol object at all, both presses have to do nothing rather than use a
// null pointer.
TEST_F(JobButtonsTest, StopAndPauseReachALinkThatCannotSend)
{
    protocol.canSend = false;
    buttons->pauseResume();
    buttons->stop();
    EXPECT_EQ(protocol.calls, (QStringList{QStringLiteral("Pause"), QStringLiteral("Stop")}));
    withDevice = false;
    protocol.calls.clear();
    buttons->stop();
    buttons->pauseResume();
    EXPECT_TRUE(protocol.calls.isEmpty()) << "nothing without a device";
}

TEST_F(JobButtonsTest, PauseTextFollowsWhatTheMachineConfirms)
{
    // The fake takes the command but does not report the pause, so the buttons keep asking: ten
    // waits of 10 ms make up the 100 ms. The text changes on the machine's report and not on the
    // press.
    protocol.pauseConfirms = false;
    buttons->pauseResume();
    // Asked again in steps for 100 ms; a pause the machine reports at once waits for nothing
    // (a Stop clicked just after waited out the whole 100 ms).
    EXPECT_EQ(slept, QVector<int>(10, 10));
    EXPECT_TRUE(buttons->pauseShown()) << "an unconfirmed pause leaves the button";
    EXPECT_EQ(host.pauseText, QStringLiteral("Pause"));

    protocol.pauseConfirms = true;
    slept.clear();
    buttons->pauseResume();
    EXPECT_TRUE(slept.isEmpty());
    EXPECT_FALSE(buttons->pauseShown());
    EXPECT_EQ(host.pauseText, QStringLiteral("Resume"));

    // The same rule in the other direction: the resume is sent, but the button goes on offering
    // Resume until the machine says that it runs again.
    protocol.resumeConfirms = false;
    buttons->pauseResume();
    EXPECT_FALSE(buttons->pauseShown()) << "an unconfirmed resume leaves it";
    protocol.resumeConfirms = true;
    buttons->pauseResume();
    EXPECT_TRUE(buttons->pauseShown());
    EXPECT_EQ(host.pauseText, QStringLiteral("Pause"));
    // Two resumes were sent, one unconfirmed and one confirmed, and both cleared the line; the two
    // pauses did not.
    EXPECT_EQ(host.calls.count(QStringLiteral("clearStatus")), 2) << "each resume empties the status line";
    EXPECT_EQ(protocol.calls, (QStringList{QStringLiteral("Pause"), QStringLiteral("Pause"), QStringLiteral("Resume"),
                                           QStringLiteral("Resume")}));
}

TEST_F(JobButtonsTest, ResumeOnAGalvoHeadWithTheDoorOpenIsRefused)
{
    protocol.galvo = true;
    protocol.paused = true;
    // Puts the button into its Resume state without a press, to match the paused machine. The next
    // press is then taken as a resume, which the open door turns down before anything is sent.
    buttons->showPause(false);
    protocol.door = true;
    buttons->pauseResume();
    EXPECT_EQ(titles(), QStringList{QStringLiteral("Cannot resume with door open")});
    EXPECT_TRUE(protocol.calls.isEmpty());
    EXPECT_EQ(host.pauseText, QStringLiteral("Resume"));
}

// After a stop there is nothing left to resume, so the button has to go back to Pause by itself,
// with Stop as the single command sent.
TEST_F(JobButtonsTest, StopWhilePausedShowsPauseFirst)
{
    protocol.paused = true;
    buttons->showPause(false);
    buttons->stop();
    EXPECT_TRUE(buttons->pauseShown());
    EXPECT_EQ(host.pauseText, QStringLiteral("Pause"));
    EXPECT_EQ(protocol.calls, QStringList{QStringLiteral("Stop")});
}

// Closing the program: a job that runs is stopped and waited for, of any kind of machine; a board
// that is not there reports busy without running anything, and a machine that never reports
// done holds the close only for the time given.
TEST_F(JobButtonsTest, StopBeforeReleaseStopsARunningJobAndWaitsForIt)
{
    // The last two columns are separate results: whether a Stop was sent, and whether the machine
    // is free to be released. The missing board gives no Stop but still counts as done, while the
    // job that does not end gives a Stop and not done.
    const struct {
        const char *what;
        bool galvo, busy, connected;
        int idleAfterSleeps; // -1: stays busy
        bool stopped, done;
    } rows[] = {
        {"idle", false, false, true, 0, false, true},
        {"a streamed job", false, true, true, 3, true, true},
        {"a galvo job", true, true, true, 1, true, true},
        {"no board there", true, true, false, 0, false, true},
        {"never done", false, true, true, -1, true, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        protocol.calls.clear();
        protocol.galvo = r.galvo;
        protocol.busy = r.busy;
        protocol.connected = r.connected;
        int sleeps = 0;
        // Plays the machine's part during the wait: after the given number of sleeps it goes idle.
        // In the row that stays busy each sleep takes a real millisecond, so that real time moves
        // on while the 50 ms run out. It captures this row's locals by reference and is therefore
        // set anew for each row.
        onSleep = [&] {
            if (++sleeps == r.idleAfterSleeps)
                protocol.busy = false;
            if (r.idleAfterSleeps < 0)
                QThread::msleep(1);
        };
        // Busy alone is not a running job; there must be a connection too, which is what keeps the
        // missing board from being stopped.
        EXPECT_EQ(buttons->jobRunning(), r.busy && r.connected);
        EXPECT_EQ(buttons->stopBeforeRelease(50), r.done);
        EXPECT_EQ(protocol.calls.contains(QStringLiteral("Stop")), r.stopped);
        if (r.idleAfterSleeps > 0)
            EXPECT_EQ(sleeps, r.idleAfterSleeps) << "waited until it was done, not longer";
    }
}

TEST_F(JobButtonsTest, SendAsksTheChecklistWithNoAsDefault)
{
    protocol.device.SetBool("Checklist", true);
    protocol.device.Checklist = QStringLiteral("Air on?\nLid closed?");
    // The first Send is answered No and must leave the host untouched, the second Yes and must
    // reach runJob. The box shows the checklist text of the device unchanged.
    script.answerMessage(false);
    EXPECT_FALSE(buttons->send());
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().title, QStringLiteral("Confirm Start"));
    EXPECT_EQ(script.questions().first().text, protocol.device.Checklist);
    EXPECT_TRUE(host.calls.isEmpty());
    script.answerMessage(true);
    EXPECT_TRUE(buttons->send());
    EXPECT_EQ(host.calls.last(), QStringLiteral("runJob 2"));
}

// Start and Send tell the window at the press, before any question, door box or busy refusal,
// so that a Position Laser target it holds never goes while one is up; told only once the job
// was built, the target went during the checklist and moved the head the job starts from.
TEST_F(JobButtonsTest, StartAndSendLetGoOfWhatWaitedBeforeTheyAsk)
{
    const struct
    {
        const char *name;
        bool send, checklist, door, busy;
    } rows[] = {
        {"Send with a checklist", true, true, false, false},
        {"Start on a galvo head with the door open", false, false, true, false},
        {"Start while busy", false, false, false, true},
        {"Start", false, false, false, false},
    };
    // All the state is set again for each row, because a door or a checklist left over from the
    // row before would change which question comes first.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        DialogScript local;
        if (row.checklist)
            local.answerMessage(false);
        host.handedOver.clear();
        protocol.device.SetBool("Checklist", row.checklist);
        protocol.device.Checklist = QStringLiteral("Lid closed?");
        // The door row needs a galvo head as well, so one column sets both.
        protocol.galvo = row.door;
        protocol.door = row.door;
        protocol.busy = row.busy;
        protocol.device.SetBool("RequireFrameBeforeStart", false);
        if (row.send)
            buttons->send();
        else
            buttons->start();
        EXPECT_FALSE(host.handedOver.isEmpty()) << "never told";
        // The emptiness was already reported above without ending the test, so it is checked again
        // before first() is used on the list. The first entry is the one that counts: 0 means the
        // press was passed on before any box came up.
        if (!host.handedOver.isEmpty())
            EXPECT_EQ(host.handedOver.first(), 0) << "told before the first question";
    }
}

TEST_F(JobButtonsTest, SendAndRunWithoutTheMachineSayNoDeviceFound)
{
    protocol.canSend = false; // and no connection: not present
    EXPECT_FALSE(buttons->send());
    buttons->run();
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("No device found"), QStringLiteral("No device found")}));
    EXPECT_TRUE(host.calls.isEmpty());
    // With the link back, a run first releases the fire button and then sends the machine file.
    protocol.canSend = true;
    buttons->run();
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("releaseFire"), QStringLiteral("sendMachineFile")}));
    protocol.busy = true;
    host.calls.clear();
    buttons->run();
    EXPECT_TRUE(host.calls.isEmpty()) << "nothing while busy";
}

// Goes through the keys twice, first on a G-code machine and then on a galvo head, as the same key
// can do different work on each. On the first, F1, F3 and F4 together give two calls, so one of
// them does nothing there; on the second, F1 frames, F2 starts and F4 opens the help.
TEST_F(JobButtonsTest, ActionsAndFunctionKeys)
{
    buttons->startAction(false);
    EXPECT_TRUE(host.calls.isEmpty()) << "the start action does nothing while Start is hidden";
    buttons->f2();
    EXPECT_TRUE(host.calls.isEmpty()) << "F2 starts galvo heads only";
    buttons->f1();
    buttons->f3();
    buttons->f4();
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("help"), QStringLiteral("deviceSettings")}));
    host.calls.clear();
    protocol.galvo = true;
    // An absent setting would make the galvo head frame before the start, and F2 would then record
    // a frame instead of the start expected here.
    protocol.device.SetBool("RequireFrameBeforeStart", false);
    buttons->f1();
    buttons->f2();
    buttons->f4();
    EXPECT_EQ(host.calls, (QStringList{QStringLiteral("frame"), QStringLiteral("startJobChecked"),
                                       QStringLiteral("help")}));
}
