/*
 * Checks the Cubiio protocol at three depths: the worker's parsers on literal replies, a protocol
 * object that was not started, and a started one that talks to a loopback server. In the last case
 * a worker polls status and progress, and the protocol's calls depend on the flags those polls
 * leave. Tests therefore change a canned reply first and wait for the flags to follow before they
 * act. Time-outs are provoked by leaving a poll unanswered, which keeps the worker from the next
 * request.
 */
#include "Connection_HTTP_Sync.h"
#include "CreateProtocol.h"
#include "CutBuilder.h"
#include "DisplayUnits.h"
#include "HandMadePlan.h"
#include "DeviceProfile.h"
#include "JobParameters.h"
#include "ProtocolCubiioWorker.h"
#include "Protocol_Cubiio.h"
#include "Rect2.h"
#include "WaitFor.h"
#include "connection/HttpPeer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <limits>
#include <memory>

namespace {

const QByteArray kIdle = R"({"success":true,"value":{"isReady":true,"isBusy":false,"isPause":false}})";
const QByteArray kWorking = R"({"success":true,"value":{"isReady":false,"isBusy":true,"isPause":false}})";
// A paused job still counts as busy, so holding differs from working in isPause alone.
const QByteArray kHolding = R"({"success":true,"value":{"isReady":false,"isBusy":true,"isPause":true}})";

QList<QByteArray> names(const QVector<Protocol::FileEntry> &files)
{
    // Only the name half of each entry is compared; the second half is ignored.
    QList<QByteArray> out;
    for (const Protocol::FileEntry &f : files)
        out.append(f.first);
    return out;
}

TEST(CubiioReplies, StatusAndProgress)
{
    const ProtocolCubiioWorker::Status s = ProtocolCubiioWorker::ParseStatus(kHolding);
    EXPECT_TRUE(s.ok);
    EXPECT_FALSE(s.ready);
    EXPECT_TRUE(s.busy);
    EXPECT_TRUE(s.paused);
    // The body breaks off inside the object. No flag may be left set by a reply that does not
    // parse.
    const ProtocolCubiioWorker::Status broken = ProtocolCubiioWorker::ParseStatus("{\"success\":1");
    EXPECT_FALSE(broken.ok || broken.ready || broken.busy || broken.paused);
    // "success" must be a JSON true, not a number.
    EXPECT_FALSE(ProtocolCubiioWorker::ParseStatus(R"({"success":1})").ok);

    struct Case
    {
        const char *body;
        float progress;
    };
    // A progress of -1 means no running job, which differs from 0 for a job that gives no number
    // yet. The 42.5 counts only when success and isWorking are both true, so the second and third
    // rows give -1.
    const Case cases[] = {
        {R"({"success":true,"value":{"isWorking":true,"progress":42.5}})", 42.5f},
        {R"({"success":true,"value":{"isWorking":false,"progress":42.5}})", -1.0f},
        {R"({"success":false,"value":{"isWorking":true,"progress":42.5}})", -1.0f},
        {R"({"success":true,"value":{"isWorking":true}})", 0.0f},
        {"<html>", -1.0f},
    };
    for (const Case &c : cases)
        EXPECT_FLOAT_EQ(ProtocolCubiioWorker::ParseProgress(c.body), c.progress) << c.body;
}

TEST(CubiioReplies, FileLists)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        bool valid;
        QList<QByteArray> files;
    };
    // A page without a complete list is refused, and so is one cut off in the middle, so a partial
    // listing is not taken for the whole. In JSON either a "value" list or a msgCode of 0 is
    // accepted, the latter as an empty list. An entry that is not text keeps its place as an empty
    // name.
    const Case cases[] = {
        {"html list", "<ul><li>a.txt</li><li>b.txt</li><li>c.cub</li></ul>", true, {"a.txt", "b.txt", "c.cub"}},
        {"html page", "<html>", false, {}},
        {"html list cut off", "<ul><li>a.txt</li><li>b.t", false, {}},
        {"json names", R"({"value":["one.txt","two.txt"]})", true, {"one.txt", "two.txt"}},
        {"json no files", R"({"msgCode":0})", true, {}},
        {"json refused", R"({"msgCode":3})", false, {}},
        {"json without either", R"({"other":1})", false, {}},
        {"json array", R"(["a"])", false, {}},
        {"non-text names", R"({"value":[1,"b"]})", true, {"", "b"}},
        {"utf-8 name", "<ul><li>\xc3\xa9t\xc3\xa9.txt</li></ul>", true, {"\xc3\xa9t\xc3\xa9.txt"}},
    };
    for (const Case &c : cases) {
        // The old entry shows that the list is replaced and not appended to, and that a refused
        // reply empties it as well.
        QVector<Protocol::FileEntry> files = {{"old", {}}};
        EXPECT_EQ(ProtocolCubiioWorker::ParseFileList(c.body, files), c.valid) << c.name;
        EXPECT_EQ(names(files), c.files) << c.name;
    }
}

TEST(CubiioReplies, MoveQueryNegatesWithFixedDecimals)
{
    // Coordinates change sign and get two decimals, while speed and power get one: 12.5 becomes
    // -12.50 and -3 becomes 3.00.
    const QMap<QByteArray, QByteArray> q = ProtocolCubiioWorker::MoveQuery(12.5f, -3.0f, 20.0f, 15.0f);
    EXPECT_EQ(q.value("x"), "-12.50");
    EXPECT_EQ(q.value("y"), "3.00");
    EXPECT_EQ(q.value("s"), "20.0");
    EXPECT_EQ(q.value("p"), "15.0");
    // Negating a float zero gives minus zero, which would print as -0.00; the query must carry a
    // plain 0.00.
    EXPECT_EQ(ProtocolCubiioWorker::MoveQuery(0.0f, 0.0f, 0.0f, 0.0f).value("x"), "0.00");
}

TEST(CubiioWaitFlag, WaitEndsOnDoneOrTimeout)
{
    WaitFlag flag;
    // With a time-out of 0 the wait returns at once and reports that the flag is not set.
    EXPECT_FALSE(flag.wait(0));
    std::thread setter([&] {
        QThread::msleep(50);
        flag.markDone();
    });
    EXPECT_TRUE(flag.wait(10000));
    // The thread has to be joined before its object goes out of scope, or the program terminates.
    // It also ensures markDone() has finished before clear().
    setter.join();
    flag.clear();
    EXPECT_FALSE(flag.isDone());
}

TEST(CubiioProtocol, AnswersBeforeStartAndWithoutAStream)
{
    // Without a connection or worker every request must fail by itself, and the fixed answers such
    // as port, file types and commands must not depend on a start.
    Protocol_Cubiio p;
    EXPECT_EQ(p.DeviceTypeName(), QStringLiteral("Cubiio 2"));
    quint16 port = 0;
    EXPECT_TRUE(p.GetTCPPort(port));
    EXPECT_EQ(port, 80);
    EXPECT_FLOAT_EQ(p.PowerScale(), 1.0f); // the S scale is not the profile's
    EXPECT_FLOAT_EQ(p.sScale, 255.0f);
    EXPECT_FALSE(p.enableUserFinish);
    EXPECT_EQ(p.CreateThread(), nullptr);
    EXPECT_FALSE(p.Start()); // no connection
    EXPECT_FALSE(p.IsConnected());
    EXPECT_FLOAT_EQ(p.JobProgress(), -1.0f);
    EXPECT_FLOAT_EQ(p.JobElapsedTime(), -1.0f);
    EXPECT_FALSE(p.Pause());
    EXPECT_FALSE(p.Stop());
    EXPECT_FALSE(p.Home(0.0f));
    EXPECT_FALSE(p.MoveTo(1.0f, 2.0f, 10.0f, 0.0f, true));
    // A listing that could not be asked for leaves the caller's list as it was, unlike a reply
    // that was refused by the parser.
    QVector<Protocol::FileEntry> files = {{"kept", {}}};
    EXPECT_FALSE(p.ListFiles(files, false));
    EXPECT_EQ(files.size(), 1);
    EXPECT_EQ(p.SendJob("G0\n", 0, false), Protocol::TransferFailed);
    EXPECT_EQ(p.JobFileType(), QStringLiteral("Cubiio file"));
    EXPECT_EQ(p.JobFileFilters(), QStringList({QStringLiteral("cub"), QStringLiteral("txt")}));
    EXPECT_EQ(p.ToolCommand(true, true), QByteArray("M3\n"));
    EXPECT_EQ(p.ToolCommand(false, true), QByteArray("M5\n"));
    EXPECT_EQ(p.HomeCommand(), QByteArray("G28\n"));
    EXPECT_TRUE(p.AbortCommand().isEmpty());
    EXPECT_FALSE(p.SupportsStartFrom() || p.SupportsUserOrigin() || p.SupportsFinishPosition()
                 || p.SupportsRotary() || p.SupportsGrblJog() || p.HasConsole());
    bool on = false;
    int axis = 0;
    float steps = 0.0f;
    float diameter = 0.0f;
    EXPECT_FALSE(p.GetRotarySettings(on, axis, steps, diameter));
}

// A Cubiio protocol started on a loopback web server that plays the machine, on a 300 x 220 bed.
class CubiioLink : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(peer.ok);
        // The replies are in place before any protocol starts, so the first poll already finds an
        // idle machine.
        peer.setReply("status", kIdle);
        peer.setReply("progress", R"({"success":true,"value":{"isWorking":false}})");
        profile.Width = 300.0f;
        profile.Height = 220.0f;
        http.SetHost(peer.host());
    }
    void start(bool waitConnected = true)
    {
        protocol = createAs<Protocol_Cubiio>("Cubiio 2");
        ASSERT_TRUE(protocol);
        // Profile and connection come before Start(), which fails without a connection.
        protocol->SetDeviceProfile(&profile);
        protocol->SetConnection(&http);
        ASSERT_EQ(protocol->httpConnection, &http);
        ASSERT_TRUE(protocol->Start());
        EXPECT_EQ(protocol->workerThread->objectName(), QStringLiteral("Cubiio Worker Thread"));
        // Tests that keep the status silent pass false, since the protocol cannot become connected
        // for them.
        if (waitConnected)
            ASSERT_TRUE(waitUntil([&] { return protocol->IsConnected(); }));
    }
    // Waits until the machine reports the given state through the status poll.
    void report(const QByteArray &status, bool busy, bool paused)
    {
        // The new reply takes effect only with a later poll, so both flags are awaited together.
        // MachineState() is compared with the paused flag.
        peer.setReply("status", status);
        ASSERT_TRUE(waitUntil([&] {
            return protocol->IsBusy() == busy && protocol->MachineState() == paused;
        }));
    }
    int count(const QByteArray &path) { return peer.receivedFor(path).size(); }
    // Holds the worker in an unanswered status poll for the connection's transfer time-out, so
    // that the next request is answered only after the protocol has stopped waiting.
    void holdWorker()
    {
        peer.setSilent("status");
        // The count is read after the peer went silent, so the request that raises it is one that
        // gets no answer.
        const int before = count("status");
        ASSERT_TRUE(waitUntil([&] { return count("status") > before; }));
    }

    HttpPeer peer;
    DeviceProfile profile;
    Connection_HTTP_Sync http;
    // Declared last and so destroyed first, while the connection, profile and server it uses still
    // exist.
    std::unique_ptr<Protocol_Cubiio> protocol;
};

TEST_F(CubiioLink, PositionIsCountedFromTheFarCorner)
{
    // On the 300 x 220 bed this reads as 300 - 100 = 200 and 220 - 20 = 200. The reply has no z or
    // u, so those two keep the caller's 7 and 8.
    peer.setReply("pos", R"({"success":true,"value":{"x":100,"y":20}})");
    start();
    float x = 0.0f;
    float y = 0.0f;
    float z = 7.0f;
    float u = 8.0f;
    ASSERT_TRUE(protocol->GetPosition(x, y, z, u));
    EXPECT_FLOAT_EQ(x, 200.0f);
    EXPECT_FLOAT_EQ(y, 200.0f);
    EXPECT_FLOAT_EQ(z, 7.0f);
    EXPECT_FLOAT_EQ(u, 8.0f);
    // The finish position is taken from the machine and stored in the profile, together with the
    // switch that enables it.
    ASSERT_TRUE(protocol->SetUserFinish());
    float stored = 0.0f;
    EXPECT_TRUE(profile.GetFloat("UserFinishX", stored));
    EXPECT_FLOAT_EQ(stored, 200.0f);
    bool finish = false;
    EXPECT_TRUE(profile.GetBool("EnableUserFinish", finish));
    EXPECT_TRUE(finish);
}

TEST_F(CubiioLink, PositionThatDoesNotComeInTimeFails)
{
    peer.setSilent("pos");
    start();
    // With the worker held in the status poll, the position request cannot be served before the
    // protocol gives up.
    holdWorker();
    float x = 5.0f;
    float y = 6.0f;
    float z = 0.0f;
    float u = 0.0f;
    EXPECT_FALSE(protocol->GetPosition(x, y, z, u));
    EXPECT_FLOAT_EQ(x, 5.0f);
    // A failed position must not be stored as an origin, so the profile is expected to have no
    // such key afterwards.
    EXPECT_FALSE(protocol->SetUserOrigin());
    float stored = -1.0f;
    EXPECT_FALSE(profile.GetFloat("UserOriginX", stored));
}

TEST_F(CubiioLink, MoveFromTheOriginSendsNegatedCoordinatesInKeyOrder)
{
    start();
    EXPECT_TRUE(protocol->MoveTo(12.5f, -3.0f, 20.0f, 15.0f, true));
    // The y axis is switched off here, so its 9 must not go out; the query has y=0.00.
    EXPECT_TRUE(protocol->MoveAxes(true, 1.0f, false, 9.0f, 10.0f, 0.0f, false));
    // The relative move was requested last, so once it has arrived the absolute one is expected to
    // be there as well.
    ASSERT_TRUE(waitUntil([&] { return count("motor-move") == 1; }));
    ASSERT_EQ(count("motor-moveto"), 1);
    EXPECT_EQ(peer.receivedFor("motor-moveto").first().query, "p=15.0&s=20.0&x=-12.50&y=3.00");
    EXPECT_EQ(peer.receivedFor("motor-move").first().query, "p=0.0&s=10.0&x=-1.00&y=0.00");
    EXPECT_TRUE(protocol->Home(0.0f));
    ASSERT_TRUE(waitUntil([&] { return count("motor-init") == 1; }));
}

// What reaches the machine is a number in its range: power is a percentage, and a target or
// speed that is no number (or a negative speed) is no move at all.
TEST_F(CubiioLink, MoveValuesAreCheckedBeforeTheyGoOut)
{
    start();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(protocol->MoveTo(nan, 1.0f, 10.0f, 0.0f, true));
    EXPECT_FALSE(protocol->MoveTo(1.0f, std::numeric_limits<float>::infinity(), 10.0f, 0.0f, true));
    EXPECT_FALSE(protocol->MoveTo(1.0f, 1.0f, nan, 0.0f, true));
    EXPECT_FALSE(protocol->MoveTo(1.0f, 1.0f, -5.0f, 0.0f, true));
    // Power is corrected where a bad target or speed is refused: 150 is limited to 100, and a
    // power that is no number becomes 0, so the laser stays off during the move.
    EXPECT_TRUE(protocol->MoveTo(1.0f, 1.0f, 10.0f, 150.0f, true));
    EXPECT_TRUE(protocol->MoveTo(2.0f, 1.0f, 10.0f, nan, true));
    // Exactly two requests may arrive, which shows that the four refused moves sent nothing.
    ASSERT_TRUE(waitUntil([&] { return count("motor-moveto") == 2; }));
    EXPECT_EQ(peer.receivedFor("motor-moveto").at(0).query, "p=100.0&s=10.0&x=-1.00&y=-1.00");
    EXPECT_EQ(peer.receivedFor("motor-moveto").at(1).query, "p=0.0&s=10.0&x=-2.00&y=-1.00");
}

TEST_F(CubiioLink, PauseResumeAndStopFollowTheMachineState)
{
    peer.setReply("pause", R"({"success":true})");
    // The HTTP request succeeds but the machine declines, and Resume() has to report the machine's
    // answer.
    peer.setReply("resume", R"({"success":false})");
    peer.setReply("stop", R"({"success":true})");
    start();
    // Idle: nothing to pause or stop, and nothing is asked.
    EXPECT_FALSE(protocol->Pause());
    EXPECT_FALSE(protocol->Stop());
    report(kHolding, true, true);
    // Already paused, so this is refused without a request; the count of 1 for "pause" at the end
    // depends on it.
    EXPECT_FALSE(protocol->Pause());
    EXPECT_FALSE(protocol->Resume()); // the machine's own "success" false
    EXPECT_EQ(count("resume"), 1);
    report(kWorking, true, false);
    // Nothing is paused now, so no request goes out and the "resume" count stays at the one from
    // the holding state.
    EXPECT_FALSE(protocol->Resume());
    EXPECT_TRUE(protocol->Pause());
    EXPECT_TRUE(protocol->Stop());
    EXPECT_EQ(count("pause"), 1);
    EXPECT_EQ(count("resume"), 1);
    EXPECT_EQ(count("stop"), 1);
}

TEST_F(CubiioLink, StatusErrorClearsEveryFlag)
{
    start();
    report(kHolding, true, true);
    // The last good status said busy and paused. An error must not leave those flags standing, or
    // the protocol would act on a state it no longer knows.
    peer.setReply("status", "gone", 500);
    ASSERT_TRUE(waitUntil([&] { return !protocol->IsConnected(); }));
    EXPECT_FALSE(protocol->worker->ready || protocol->worker->busy || protocol->worker->paused);
    EXPECT_FALSE(protocol->IsBusy());
    EXPECT_FALSE(protocol->MachineState());
    EXPECT_FLOAT_EQ(protocol->JobProgress(), -1.0f);
    peer.setReply("status", kIdle);
    // Polling goes on after the error, so a good reply brings the connection back without a new
    // Start().
    EXPECT_TRUE(waitUntil([&] { return protocol->IsConnected() && protocol->CanSend(); }));
}

TEST_F(CubiioLink, OversizedStatusIsNotParsed)
{
    start();
    // Trailing spaces are valid JSON, so size is the only reason to reject this body. Had it been
    // parsed, the machine would show as connected and busy.
    peer.setReply("status", kHolding + QByteArray(int(Connection_HTTP_Sync::MaxBodyBytes), ' '));
    ASSERT_TRUE(waitUntil([&] { return !protocol->IsConnected(); }));
    EXPECT_FALSE(protocol->IsBusy());
}

TEST_F(CubiioLink, SendJobUploadsThenRunsTheFile)
{
    peer.setReply("upload", R"({"success":true})");
    peer.setReply("g-v", R"({"success":true})");
    start();
    EXPECT_EQ(protocol->SendJob("G0 X1\nG1 X2\n", 0, false), Protocol::TransferDone);
    const QList<HttpPeer::Request> uploads = peer.receivedFor("upload");
    const QList<HttpPeer::Request> runs = peer.receivedFor("g-v");
    ASSERT_EQ(uploads.size(), 1);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(uploads.first().method, "POST");
    EXPECT_TRUE(uploads.first().body.contains("filename=\"zentrel.txt\""));
    // The job must stand unchanged between the blank line that ends the part's headers and the
    // line break before the next boundary.
    EXPECT_TRUE(uploads.first().body.contains("\r\n\r\nG0 X1\nG1 X2\n\r\n"));
    EXPECT_EQ(runs.first().query, "dz=0&height=0&name=zentrel.txt&offset_x=0&offset_y=0&ref_x=0"
                                  "&ref_y=0&repeat=1&rotate=0&rp=100&rs=100&scale=1");
    // The file is run only after it was stored.
    const QList<HttpPeer::Request> all = peer.received();
    // Each path occurs once, as checked above, so these end up as the positions of the single
    // upload and the single run.
    int uploadAt = -1;
    int runAt = -1;
    for (int i = 0; i < all.size(); ++i) {
        if (all.at(i).path == "upload")
            uploadAt = i;
        if (all.at(i).path == "g-v")
            runAt = i;
    }
    EXPECT_LT(uploadAt, runAt);
}

// A new user's first job: a drawn rectangle, sent as a G-code file with power as S of 255.
TEST_F(CubiioLink, DrawnRectangleIsStoredAndRun)
{
    peer.setReply("upload", R"({"success":true})");
    peer.setReply("g-v", R"({"success":true})");
    start();
    SetDisplayUnits(0);
    const QByteArray job = squareJob(*protocol, 2);
    ASSERT_FALSE(job.isEmpty());
    // S127.5 is half of the full scale of 255, so this line asks for half power.
    EXPECT_TRUE(job.contains("\nG1 X60S127.5F600\n"));
    ASSERT_EQ(protocol->SendJob(job, 0, false), Protocol::TransferDone);
    const QList<HttpPeer::Request> uploads = peer.receivedFor("upload");
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_TRUE(uploads.first().body.contains("\r\n\r\n" + job + "\r\n"));
    EXPECT_EQ(count("g-v"), 1);
}

TEST_F(CubiioLink, UploadStoresUnderTheJobName)
{
    peer.setReply("upload", R"({"success":true})");
    peer.setReply("g-v", R"({"success":true})");
    start();
    // The last argument decides whether the stored file is also run. It is false here and true for
    // PANEL, hence two uploads and one run.
    EXPECT_EQ(protocol->UploadFile("G0\n", false, false), Protocol::TransferDone);
    protocol->SetJobTarget("PANEL", QString());
    EXPECT_EQ(protocol->UploadFile("G0\n", false, true), Protocol::TransferDone);
    const QList<HttpPeer::Request> uploads = peer.receivedFor("upload");
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_TRUE(uploads.at(0).body.contains("filename=\"zentrel.txt\""));
    EXPECT_TRUE(uploads.at(1).body.contains("filename=\"PANEL\""));
    const QList<HttpPeer::Request> runs = peer.receivedFor("g-v");
    ASSERT_EQ(runs.size(), 1);
    EXPECT_TRUE(runs.first().query.contains("&name=PANEL&"));
}

// Without a remembered name the project's own name is the file's, kept to what the form field and
// the query can carry; a remembered name comes first.
TEST_F(CubiioLink, UploadNameComesFromTheProject)
{
    peer.setReply("upload", R"({"success":true})");
    start();
    // A name from the project loses its folder and extension and gets .txt, quotes become
    // underscores, and an empty or untitled project falls back to zentrel.txt. A remembered name
    // gets no extension, but its line break is still replaced.
    const struct
    {
        QByteArray remembered;
        const char *path;
        QByteArray stored;
    } rows[] = {
        {"", "/home/u/Sign.ztrl2", "Sign.txt"},
        {"", "/home/u/say \"hi\".ztrl2", "say _hi_.txt"},
        {"", "/home/u/<untitled>", "zentrel.txt"},
        {"", "", "zentrel.txt"},
        {"PANEL", "/home/u/Sign.ztrl2", "PANEL"},
        {"two\nlines", "", "two_lines"},
    };
    for (const auto &row : rows) {
        protocol->SetJobTarget(row.remembered, QString::fromUtf8(row.path));
        EXPECT_EQ(protocol->UploadFile("G0\n", false, false), Protocol::TransferDone) << row.path;
        EXPECT_EQ(protocol->StoredJobName(), row.stored) << row.path;
        // Cleaning affects the stored name only; the remembered one is returned as it was set,
        // line break included.
        EXPECT_EQ(protocol->JobTargetName(), row.remembered) << "nothing asked, nothing remembered";
        // The server keeps the uploads of earlier rows, so the current one is the last.
        const QList<HttpPeer::Request> uploads = peer.receivedFor("upload");
        ASSERT_FALSE(uploads.isEmpty());
        EXPECT_TRUE(uploads.last().body.contains("filename=\"" + row.stored + "\"")) << row.path;
    }
}

// A store or run the machine refused, or that never got an answer, is a failed transfer, and
// a refused store is never run.
TEST_F(CubiioLink, FailedStoreOrRunIsReported)
{
    struct Case
    {
        const char *name;
        bool uploadSilent;
        int uploadStatus;
        int runStatus;
        // Run requests expected in the case: 0 when the store failed, 1 when the run itself was
        // refused.
        int runs;
    };
    const Case cases[] = {
        {"store refused", false, 500, 200, 0},
        {"store unanswered", true, 200, 200, 0},
        {"run refused", false, 200, 404, 1},
    };
    start();
    for (const Case &c : cases) {
        // Requests add up over the cases on one server, so each case is measured against its own
        // starting count.
        const int runsBefore = count("g-v");
        if (c.uploadSilent)
            peer.setSilent("upload");
        else
            peer.setReply("upload", R"({"success":true})", c.uploadStatus);
        peer.setReply("g-v", R"({"success":true})", c.runStatus);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(protocol->SendJob("G0\n", 0, false), Protocol::TransferFailed) << c.name;
        // For the unanswered store this also limits the wait: the failure has to come within five
        // seconds.
        EXPECT_LT(timer.elapsed(), 5000) << c.name;
        EXPECT_EQ(count("g-v") - runsBefore, c.runs) << c.name;
    }
}

TEST_F(CubiioLink, DeleteReportsTheRequestOutcome)
{
    start();
    peer.setReply("delete-uploads", R"({"success":true})");
    EXPECT_TRUE(protocol->DeleteFileByName("a b&c.txt"));
    ASSERT_EQ(count("delete-uploads"), 1);
    // An unescaped & would end the file parameter after "a b", so it has to travel as %26 and the
    // space as %20.
    EXPECT_EQ(peer.receivedFor("delete-uploads").first().query, "file=a%20b%26c.txt");
    EXPECT_TRUE(protocol->DeleteAllFiles());
    // Deleting everything uses the same path without a file parameter; the missing query is what
    // makes the difference.
    EXPECT_TRUE(peer.receivedFor("delete-uploads").last().query.isEmpty());
    peer.setReply("delete-uploads", "no", 500);
    EXPECT_FALSE(protocol->DeleteFileByName("a.txt"));
    EXPECT_FALSE(protocol->DeleteAllFiles());
    // Slower than the protocol waits: false, even though the machine may delete it later.
    peer.setSilent("delete-uploads");
    // Here the delay lies before the delete: the worker is still stuck in a status poll when the
    // protocol stops waiting.
    holdWorker();
    EXPECT_FALSE(protocol->DeleteFileByName("a.txt"));
}

TEST_F(CubiioLink, ListFilesWaitsForTheFirstStatus)
{
    // Silence has to be set before the start, or the first poll would already connect the
    // protocol.
    peer.setSilent("status");
    peer.setReply("list-uploads", "<ul><li>a</li><li>b</li><li>c</li></ul>");
    start(false);
    QVector<Protocol::FileEntry> files = {{"kept", {}}};
    EXPECT_FALSE(protocol->ListFiles(files, false));
    EXPECT_EQ(names(files), QList<QByteArray>({"kept"}));
    EXPECT_EQ(count("list-uploads"), 0);
    peer.setReply("status", kIdle);
    // The limit is longer here because the unanswered poll must run out before a new one can fetch
    // the idle reply.
    ASSERT_TRUE(waitUntil([&] { return protocol->IsConnected(); }, 15000));
    EXPECT_TRUE(protocol->ListFiles(files, true));
    EXPECT_EQ(names(files), QList<QByteArray>({"a", "b", "c"}));
    // The machine was asked this time, so a useless answer empties the list where the unconnected
    // call had left it alone.
    peer.setReply("list-uploads", "<html>");
    EXPECT_FALSE(protocol->ListFiles(files, true));
    EXPECT_TRUE(files.isEmpty());
    // The body would parse as a list of one name; the HTTP status alone must make the call fail.
    peer.setReply("list-uploads", R"({"value":["x"]})", 500);
    EXPECT_FALSE(protocol->ListFiles(files, true));
}

TEST_F(CubiioLink, StreamOperationsFailAtOnce)
{
    start();
    QElapsedTimer timer;
    timer.start();
    // These calls have no counterpart on this machine, so they have to return false without
    // waiting for a reply.
    EXPECT_FALSE(protocol->SendRawCommand("G0 X1\n", true));
    EXPECT_FALSE(protocol->MoveZ(1.0f, 10.0f, 0.0f, true));
    EXPECT_FALSE(protocol->FocusZ(1.0f));
    EXPECT_FALSE(protocol->Jog('X', 1.0f, 10.0f));
    JobParameters params;
    params.originMode = 1;
    EXPECT_FALSE(protocol->ShowFrame(Rect2(0, 0, 10, 10), params, 10.0f, 0.0f, false, false));
    EXPECT_LT(timer.elapsed(), 1000);
    // A frame must not be turned into an uploaded file either.
    EXPECT_EQ(count("upload"), 0);
}

TEST_F(CubiioLink, DestructionEndsARequestInFlight)
{
    start();
    // Both polls go silent, so whichever comes next leaves the worker waiting for an answer.
    peer.setSilent("status");
    peer.setSilent("progress");
    // The next poll hangs in the worker; the destructor must not wait it out.
    const int before = count("status");
    ASSERT_TRUE(waitUntil([&] { return count("status") > before; }));
    QElapsedTimer timer;
    timer.start();
    // The destructor runs here, inside the measured time, and has to end the hanging request to
    // stay under three seconds.
    protocol.reset();
    EXPECT_LT(timer.elapsed(), 3000);
}

TEST_F(CubiioLink, ShuttingDownStopsThePolls)
{
    start();
    // Set on the worker directly, so polling stops while the thread and connection still exist.
    protocol->worker->shuttingDown = true;
    // The first pause lets a due poll finish before the counts are read; the second, of 2100 ms,
    // then has to pass without a new request.
    QThread::msleep(1100); // a poll already due may still run
    const int status = count("status");
    const int progress = count("progress");
    QThread::msleep(2100);
    EXPECT_EQ(count("status"), status);
    EXPECT_EQ(count("progress"), progress);
}

} // namespace
