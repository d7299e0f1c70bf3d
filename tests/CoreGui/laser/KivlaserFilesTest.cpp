// The Kivlaser 2 / Core and Pro against a firmware peer that keeps files: device files, focus
// and lens data, job files and the firmware update, over a pseudo-terminal and over TCP.
#include "Connection_Serial_Async.h"
#include "Connection_TCP.h"
#include "DeviceProfile.h"
#include "KivlaserPeer.h"
#include "KivlaserPtyLink.h"
#include "MachineLink.h"
#include "ProtocolPrompter.h"
#include "Protocol_GCode_Thread.h"
#include "Protocol_GCode_Thread_Kivlaser3.h"
#include "Protocol_GRBL_Tivane.h"
#include "Protocol_Kivlaser2.h"
#include "Protocol_Kivlaser3.h"
#include "RecordedMessages.h"
#include "WaitFor.h"
#include "connection/LoopbackPeer.h"
#include "connection/PtyPair.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The using-declaration makes StopThread public, so a test can end the protocol's thread at a
// moment it chooses. The TCP test needs this to stop the thread while the connection object is
// still open.
template <class Base>
class Testable : public Base
{
public:
    using Base::StopThread;
};

// Answers the name question with a scripted name, or cancels; records what was proposed.
class NamePrompter : public ProtocolPrompter
{
public:
    // Installed for exactly the object's lifetime: a test declares the prompter as a local, and
    // the destructor puts null back so that no pointer to a dead object stays registered.
    NamePrompter() { ProtocolPrompter::Install(this); }
    ~NamePrompter() override { ProtocolPrompter::Install(nullptr); }
    bool ShowMessage(const QString &, const QString &, bool, bool) override { return false; }
    // Cancelling returns false and leaves name as it was proposed. Otherwise a scripted answer
    // replaces the proposal, and without one the proposal is accepted unchanged.
    bool AskTargetFilename(const QString &title, const QString &label, int maxLength, QByteArray &name,
                           bool &, bool) override
    {
        // Recorded before the cancel check, so a test can still see what was proposed in a
        // question it then cancels.
        proposed.append(name);
        lastTitle = title + QLatin1Char('|') + label;
        lastMax = maxLength;
        if (cancel)
            return false;
        // The test is for null, not for empty: an answer set to "" counts as typed text and would
        // replace the proposal with an empty name.
        if (!answer.isNull())
            name = answer;
        return true;
    }
    void PlaySound(const QString &) override {}

    bool cancel = false;
    QByteArray answer;
    QList<QByteArray> proposed;
    QString lastTitle;
    int lastMax = 0;
};

// A Kivlaser protocol connected to the file-keeping peer over a pseudo-terminal.
template <class Proto>
class KivlaserLink : public ::testing::Test
{
public:
    // Runs before each test body. The message recorder is attached before connecting, so messages
    // sent during the connection are caught too. A failed ASSERT here makes GoogleTest skip the
    // body, so the tests may assume a connected protocol and an existing peer.
    void SetUp() override
    {
        profile.Width = 500.0f;
        profile.Height = 300.0f;
        protocol.msgCallback = &messages;
        ASSERT_TRUE(link.connect()) << protocol.IsConnected() << protocol.IsBusy() << protocol.transferDone
                                    << " lines " << (peer ? peer->jobLines().size() : -1);
        // Uploads pause for the machine; a shorter pause keeps the tests quick.
        protocol.storage.settleMs = 200;
    }
    // The lines the peer saw once the last command was answered, then forgotten.
    QList<QByteArray> take()
    {
        // EXPECT rather than ASSERT, because the fatal macros return without a value and do not
        // compile in a method that returns a list. After a timeout the lines seen so far are still
        // returned.
        EXPECT_TRUE(waitUntil([&] { return protocol.transferDone && !protocol.IsBusy(); }));
        // A short grace period, so that a line still on its way lands in this batch and not in
        // that of the next command.
        QThread::msleep(20);
        // Copied before resetJob forgets them. Each call therefore returns just the lines since
        // the previous one, which lets a test compare whole lists step by step.
        const QList<QByteArray> lines = peer->jobLines();
        peer->resetJob();
        return lines;
    }
    bool sawLineStarting(const QList<QByteArray> &lines, const QByteArray &prefix)
    {
        for (const QByteArray &l : lines) {
            if (l.startsWith(prefix))
                return true;
        }
        return false;
    }

    // Declared before link: members are destroyed in reverse order, so the recorder is still there
    // while the link that leads to the protocol is being torn down.
    RecordedMessages messages;
    KivlaserPtyLink<Testable<Proto>> link;
    // These references are shorthand for parts of link and are bound in declaration order, so link
    // has to stay above them.
    DeviceProfile &profile = link.profile;
    Testable<Proto> &protocol = link.protocol;
    // A reference to the smart pointer itself, not to the peer. It shows the peer as soon as link
    // has created one, and it can be null when connecting failed, which is why SetUp tests it
    // before use.
    std::unique_ptr<KivlaserPeer> &peer = link.peer;
};

using Core = KivlaserLink<Protocol_Kivlaser2>;
using Pro = KivlaserLink<Protocol_Kivlaser3>;

// A valid file with the offset 1.5, a value float holds exactly. Core and the TCP test place it
// under /sd, Pro under /system.
const QByteArray focusFile = "{\n    \"CalibrationZOffset\": 1.5\n}\n";

TEST_F(Core, RawCommandsGetOneMoreLineFeed)
{
    ASSERT_TRUE(protocol.SendRawCommand("G0 X1", true));
    EXPECT_EQ(take(), (QList<QByteArray>{"G0 X1"}));
    // A command that already ends its line is followed by an empty one.
    ASSERT_TRUE(protocol.SendRawCommand("M5\n", true));
    EXPECT_EQ(take(), (QList<QByteArray>{"M5", ""}));
}

TEST_F(Core, DeviceFilesAreReadFromTheCard)
{
    peer->putFile("/sd/notes.txt", "line one\nline two");
    QByteArray text = "unchanged";
    ASSERT_TRUE(protocol.ReadDeviceFile("notes.txt", text));
    // The stored file has no line feed after "line two", yet the text read back ends in one:
    // contents are returned as complete lines, so a read is not byte for byte the file on the
    // card.
    EXPECT_EQ(text, QByteArray("line one\nline two\n"));
    EXPECT_EQ(take(), (QList<QByteArray>{"cat /sd/notes.txt"}));

    text = "unchanged";
    EXPECT_FALSE(protocol.ReadDeviceFile("missing.txt", text));
    // On failure the output argument keeps its old value; callers have to go by the return value.
    EXPECT_EQ(text, QByteArray("unchanged"));
    take();

    // A machine that never answers gives no contents, not an empty file.
    peer->unansweredPrefix = "cat ";
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(protocol.ReadDeviceFile("notes.txt", text));
    // The lower bound shows that the call really waited for an answer and did not give up at once.
    // It is a little under three seconds, so a test run takes at least that long here.
    EXPECT_GE(timer.elapsed(), 2900);
    EXPECT_EQ(text, QByteArray("unchanged"));
}

TEST_F(Core, NamesThatWouldStartAnotherCommandSendNothing)
{
    // Line endings would split the command: "a\nM3 S1000" would put M3 S1000 on a line of its own.
    // The rest hold a zero byte, a backslash or a step to the parent folder. The name with the
    // zero needs its explicit length 3, as the literal would otherwise end after "a".
    const QByteArray bad[] = {"a\nM3 S1000", "a\rG1", QByteArray("a\0b", 3), "../config", "x\\y", "a/../../b"};
    for (const QByteArray &name : bad) {
        QByteArray out;
        // Names are printed in hexadecimal because control bytes would garble the failure text.
        EXPECT_FALSE(protocol.ReadDeviceFile(name, out)) << name.toHex().constData();
        EXPECT_FALSE(protocol.UploadDeviceFile(name, "data")) << name.toHex().constData();
    }
    // Nothing is expected to arrive, so there is no event to wait for; the pause gives a wrongly
    // sent line time to show up before the list is checked.
    QThread::msleep(50);
    EXPECT_TRUE(peer->jobLines().isEmpty());
    // One message for each refused call: six names, each tried for reading and for uploading, make
    // 12.
    EXPECT_EQ(messages.count(QStringLiteral("The file name")), 2 * int(sizeof bad / sizeof bad[0]));
}

TEST_F(Core, UploadsAreHexadecimalTextClosedBy1A)
{
    // Five bytes, among them a zero at the front and two braces. The length must be given, since
    // the literal would otherwise count as empty. The peer has to end up with exactly these bytes,
    // whatever form they travel in.
    const QByteArray data("\x00\x01\xfe{}", 5);
    ASSERT_TRUE(protocol.UploadDeviceFile("blob.bin", data));
    EXPECT_EQ(peer->file("/sd/blob.bin"), data);
    const QList<QByteArray> lines = take();
    // The command line, then the bare line feed after the pause.
    EXPECT_EQ(lines, (QList<QByteArray>{"upbin /sd/blob.bin", ""}));

    // From here on the peer answers the payload with an error. The command line was accepted, so
    // success has to be judged by the answer to the data that follows it.
    peer->payloadAnswer = "error:card full";
    EXPECT_FALSE(protocol.UploadDeviceFile("blob2.bin", data));
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgError, QStringLiteral("Upload failed")));
}

TEST_F(Core, FocusOffsetIsReadOnceFromTheCard)
{
    peer->putFile("/sd/focusdata.txt", focusFile);
    // Starts at a value the file does not contain, so an output that was never written would be
    // noticed.
    float offset = -1.0f;
    ASSERT_TRUE(protocol.ReadFocusOffset(offset));
    EXPECT_FLOAT_EQ(offset, 1.5f);
    float stored = 0.0f;
    EXPECT_TRUE(profile.GetFloat("CalibrationZOffset", stored));
    EXPECT_FLOAT_EQ(stored, 1.5f);
    EXPECT_EQ(take(), (QList<QByteArray>{"cat /sd/focusdata.txt"}));

    // The card now says 4, but the second call still gives 1.5 and sends nothing: after one
    // successful read the value comes from the profile. A change made on the card later in the
    // session is not picked up.
    peer->putFile("/sd/focusdata.txt", "{\n    \"CalibrationZOffset\": 4\n}\n");
    ASSERT_TRUE(protocol.ReadFocusOffset(offset));
    EXPECT_FLOAT_EQ(offset, 1.5f);
    EXPECT_TRUE(take().isEmpty());
}

TEST_F(Core, AFocusFileThatIsNotAnOffsetChangesNothing)
{
    // In turn: a string where a number belongs, a missing key, an array instead of an object, a
    // number out of range, and text that is not JSON.
    const QByteArray cases[] = {
        "{\n    \"CalibrationZOffset\": \"1.5\"\n}\n",
        "{\n    \"Other\": 1\n}\n",
        "[\n    1.5\n]\n",
        "{\n    \"CalibrationZOffset\": 99\n}\n", // beyond any calibration: the head would crash
        "not json",
    };
    // A value already in the profile must survive each bad file. It also does not count as having
    // been read: the card is still asked, so what matters is whether a read succeeded, not whether
    // the profile has a value.
    profile.SetFloat("CalibrationZOffset", 2.0f);
    for (const QByteArray &text : cases) {
        peer->putFile("/sd/focusdata.txt", text);
        float offset = -1.0f;
        EXPECT_FALSE(protocol.ReadFocusOffset(offset)) << text.constData();
        // Unlike ReadDeviceFile, a failed read does write its output: -1 becomes 0. The stored 2.0
        // is not handed out in its place.
        EXPECT_FLOAT_EQ(offset, 0.0f);
        float stored = 0.0f;
        profile.GetFloat("CalibrationZOffset", stored);
        EXPECT_FLOAT_EQ(stored, 2.0f);
        // Still pending: the next call asks the card again.
        EXPECT_TRUE(sawLineStarting(take(), "cat /sd/focusdata.txt")) << text.constData();
    }
    // A missing file too.
    float offset = -1.0f;
    EXPECT_FALSE(protocol.ReadFocusOffset(offset));
}

TEST_F(Core, FocusOffsetWriteReportsTheUpload)
{
    ASSERT_TRUE(protocol.WriteFocusOffset(3.5f));
    const QJsonObject file = QJsonDocument::fromJson(peer->file("/sd/focusdata.txt")).object();
    // 3.5 is exact in both float and double, so plain equality is enough after the trip through
    // JSON.
    EXPECT_EQ(file.value(QStringLiteral("CalibrationZOffset")).toDouble(), 3.5);
    EXPECT_TRUE(sawLineStarting(take(), "upbin /sd/focusdata.txt"));
    // Written: no longer read from the card.
    float offset = 0.0f;
    ASSERT_TRUE(protocol.ReadFocusOffset(offset));
    EXPECT_FLOAT_EQ(offset, 3.5f);
    EXPECT_TRUE(take().isEmpty());

    // The upload's failure has to reach the caller, since a write that was refused leaves the
    // machine with the old offset.
    peer->payloadAnswer = "error:write";
    EXPECT_FALSE(protocol.WriteFocusOffset(2.0f));
}

TEST_F(Core, LensDataRoundTrip)
{
    // The camera matrix has nine values and the distortion four. cameraSizeX is set as well, to
    // show that a key outside the lens data stays out of the file.
    profile.Settings.insert(QStringLiteral("cameraMatrix"), QJsonArray{1, 0, 0, 0, 1, 0, 2, 3, 1});
    profile.Settings.insert(QStringLiteral("distortionMatrix"), QJsonArray{0.1, 0.2, 0.3, 0.4});
    profile.Settings.insert(QStringLiteral("cameraSizeX"), 1280);
    profile.Settings.insert(QStringLiteral("mapScale"), 1.25);
    ASSERT_TRUE(protocol.WriteLensData());
    const QJsonObject file = QJsonDocument::fromJson(peer->file("/sd/lensdata.txt")).object();
    EXPECT_FALSE(file.contains(QStringLiteral("cameraSizeX")));
    EXPECT_EQ(file.value(QStringLiteral("mapScale")).toDouble(), 1.25);
    take();

    // Emptied so that the values checked next can come from nowhere but the file just written.
    profile.Settings = QJsonObject();
    ASSERT_TRUE(protocol.ReadLensData());
    EXPECT_EQ(profile.Settings.value(QStringLiteral("cameraMatrix")).toArray().size(), 9);
    EXPECT_EQ(profile.Settings.value(QStringLiteral("mapScale")).toDouble(), 1.25);
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgNormal, QStringLiteral("-- Success!")));
    EXPECT_EQ(take(), (QList<QByteArray>{"cat /sd/lensdata.txt"}));

    // A file with a wrongly typed value is refused, and the mapScale of 1.25 read before stays in
    // force.
    peer->putFile("/sd/lensdata.txt", "{\n    \"mapScale\": \"big\"\n}\n");
    EXPECT_FALSE(protocol.ReadLensData());
    EXPECT_EQ(profile.Settings.value(QStringLiteral("mapScale")).toDouble(), 1.25);
}

TEST_F(Core, FirmwareWithoutConfigurationLeavesTheConfigurationAlone)
{
    peer->putFile("/sd/config", "old config");
    peer->putFile("/sd/on_boot.gcode", "old boot");
    // The empty third argument means that no configuration is supplied: its upload, rm and mv are
    // all left out, and the old file remains.
    ASSERT_TRUE(protocol.UpdateFirmware("IMAGE", "G28\n", QByteArray()));
    const QList<QByteArray> lines = take();
    // The order protects the machine. New files first arrive under temporary names, and the old
    // ones are removed and replaced after the uploads have succeeded. The image gets its final
    // name last, right before the reset. Each empty string is the bare line feed that follows an
    // upbin command.
    EXPECT_EQ(lines, (QList<QByteArray>{"upbin /sd/firmware.umx", "", "upbin /sd/on_boot.temp", "",
                                        "rm /sd/on_boot.gcode", "mv /sd/on_boot.temp /sd/on_boot.gcode",
                                        "mv /sd/firmware.umx /sd/firmware.bin", "reset"}));
    EXPECT_EQ(peer->file("/sd/firmware.bin"), QByteArray("IMAGE"));
    EXPECT_EQ(peer->file("/sd/on_boot.gcode"), QByteArray("G28\n"));
    EXPECT_EQ(peer->file("/sd/config"), QByteArray("old config"));
    EXPECT_EQ(peer->resets, 1);
    // Progress and success texts of the update are sent as MsgError too, so that message type
    // alone does not tell a caller that something failed.
    EXPECT_TRUE(messages.hasPrefix(ProtocolMsgCallback::MsgError,
                                   QStringLiteral("\n\n\n\n-------------------------\nStarting firmware update\n"
                                                  "Do not power off your K2 or disconnect\n")));
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgError, QStringLiteral("Firmware update successful")));
}

TEST_F(Core, FirmwareWithAllThreeFiles)
{
    ASSERT_TRUE(protocol.UpdateFirmware("IMAGE", "BOOT", "CONFIG"));
    const QList<QByteArray> lines = take();
    // All three uploads come before the first rm. The configuration is then swapped before the
    // boot file, and the image again comes last.
    EXPECT_EQ(lines, (QList<QByteArray>{"upbin /sd/firmware.umx", "", "upbin /sd/on_boot.temp", "",
                                        "upbin /sd/config.temp", "", "rm /sd/config",
                                        "mv /sd/config.temp /sd/config", "rm /sd/on_boot.gcode",
                                        "mv /sd/on_boot.temp /sd/on_boot.gcode",
                                        "mv /sd/firmware.umx /sd/firmware.bin", "reset"}));
    EXPECT_EQ(peer->file("/sd/config"), QByteArray("CONFIG"));
    EXPECT_FALSE(peer->hasFile("/sd/config.temp"));

    // A refused image stops before anything is moved.
    peer->payloadAnswer = "error:no space";
    EXPECT_FALSE(protocol.UpdateFirmware("IMAGE2", "BOOT", "CONFIG"));
    const QList<QByteArray> failed = take();
    // No mv and no reset means that the files in use are untouched and the machine keeps running
    // on what it had.
    EXPECT_FALSE(sawLineStarting(failed, "mv "));
    EXPECT_FALSE(sawLineStarting(failed, "reset"));
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgError, QStringLiteral("Upload failed")));
}

TEST_F(Pro, JobFilesAreListedRunAndDeleted)
{
    peer->putFile("/jobs/a.gcode", "G0");
    peer->putFile("/jobs/b.gcode", "G0");
    peer->putFile("/jobs/x.txt", "text");
    QVector<Protocol::FileEntry> files;
    // The listing keeps the .gcode files and drops x.txt. Names come back without folder and
    // extension, so /jobs/a.gcode is "a", and the second half of each entry is empty.
    ASSERT_TRUE(protocol.ListFiles(files, false));
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files.at(0).first, QByteArray("a"));
    EXPECT_EQ(files.at(1).first, QByteArray("b"));
    EXPECT_TRUE(files.at(0).second.isEmpty());
    EXPECT_EQ(take(), (QList<QByteArray>{"ls /jobs"}));

    ASSERT_TRUE(protocol.RunFileByIndex(1));
    // An index is resolved against a fresh listing, hence the second ls. Index 1 is the second
    // entry, b, and folder and extension are put back for the command.
    EXPECT_EQ(take(), (QList<QByteArray>{"ls /jobs", "M23 /jobs/b.gcode"}));
    // With two files the valid indexes are 0 and 1, so 2 is the first one past the end. A negative
    // index is refused as well.
    EXPECT_FALSE(protocol.RunFileByIndex(2));
    EXPECT_FALSE(protocol.DeleteFileByIndex(-1));
    EXPECT_FALSE(sawLineStarting(take(), "M23"));

    ASSERT_TRUE(protocol.DeleteFileByName("a"));
    EXPECT_EQ(take(), (QList<QByteArray>{"rm /jobs/a.gcode"}));
    EXPECT_FALSE(peer->hasFile("/jobs/a.gcode"));

    // Names from the machine are checked like any other before they go into a command.
    EXPECT_FALSE(protocol.RunFileByName("b.gcode\nM3 S100"));
    EXPECT_FALSE(protocol.DeleteFileByName("../system/firmware"));
    QThread::msleep(50);
    EXPECT_TRUE(peer->jobLines().isEmpty());
}

TEST_F(Pro, ListingWithoutTheFolderOrWithoutAnAnswer)
{
    // Starts with a stale entry to show that a successful listing replaces the contents instead of
    // adding to them.
    QVector<Protocol::FileEntry> files{{"old", ""}};
    ASSERT_TRUE(protocol.ListFiles(files, false));
    EXPECT_TRUE(files.isEmpty());
    // Nothing to delete counts as success, whereas a listing that was never answered is a failure:
    // the caller must not take silence for an empty folder.
    EXPECT_TRUE(protocol.DeleteAllFiles());

    peer->unansweredPrefix = "ls ";
    EXPECT_FALSE(protocol.ListFiles(files, false));
    EXPECT_FALSE(protocol.DeleteAllFiles());
}

TEST_F(Pro, DeleteAllStopsAtTheFirstRefusal)
{
    peer->putFile("/jobs/a.gcode", "G0");
    peer->putFile("/jobs/b.gcode", "G0");
    peer->putFile("/jobs/c.gcode", "G0");
    // The first delete is answered late: the second cannot be handed over and is refused.
    peer->delayPrefix = "rm /jobs/a";
    peer->okDelayMs = 2500;
    EXPECT_FALSE(protocol.DeleteAllFiles());
    // The late answer to the first rm is still due when DeleteAllFiles returns. It is awaited here
    // so that the lines are collected after the link has come to rest.
    ASSERT_TRUE(waitUntil([&] { return protocol.transferDone.load(); }));
    const QList<QByteArray> lines = take();
    // c.gcode is not tried either: the loop ends at the first refusal and does not skip to the
    // next file.
    EXPECT_EQ(lines, (QList<QByteArray>{"ls /jobs", "rm /jobs/a.gcode"}));
    EXPECT_TRUE(peer->hasFile("/jobs/b.gcode"));
    EXPECT_TRUE(peer->hasFile("/jobs/c.gcode"));
}

TEST_F(Pro, UploadProposesANameAndSendsTheJob)
{
    NamePrompter prompter;
    // With no target name given, the proposal comes from the design's path: folder and extension
    // are dropped, so /home/u/designs/sign.zt gives "sign".
    protocol.SetJobTarget(QByteArray(), QStringLiteral("/home/u/designs/sign.zt"));
    const QByteArray job = "G21\nG0 X1\n";
    ASSERT_EQ(protocol.UploadFile(job, false, true), Protocol::TransferDone);
    ASSERT_EQ(prompter.proposed, (QList<QByteArray>{"sign"}));
    EXPECT_EQ(prompter.lastTitle, QStringLiteral("Enter a name for the target file|Filename: "));
    EXPECT_EQ(prompter.lastMax, 32);
    EXPECT_EQ(protocol.JobTargetName(), QByteArray("sign"));
    EXPECT_EQ(protocol.StoredJobName(), QByteArray("sign"));
    EXPECT_EQ(peer->file("/jobs/sign.gcode"), job);
    const QList<QByteArray> lines = take();
    // The folder is created before the upload that needs it, and the job is started after the
    // upload is complete. The lines between are not pinned down.
    EXPECT_EQ(lines.first(), QByteArray("mkdir /jobs"));
    EXPECT_TRUE(lines.contains("upload /jobs/sign.gcode"));
    EXPECT_EQ(lines.last(), QByteArray("M23 /jobs/sign.gcode"));

    // The remembered name comes first the next time; cancel sends nothing.
    prompter.cancel = true;
    // Cancelling is reported as declined, not as failed, so a caller can tell a user's choice from
    // an error.
    EXPECT_EQ(protocol.UploadFile(job, false, false), Protocol::TransferDeclined);
    EXPECT_EQ(prompter.proposed.last(), QByteArray("sign"));
    QThread::msleep(50);
    EXPECT_TRUE(take().isEmpty());
}

TEST_F(Pro, UploadRefusesTypedNamesOutsideTheSafeSet)
{
    NamePrompter prompter;
    const QByteArray bad[] = {"a\nM3", "../system/x", "a/b", "we;rd", "x\\y"};
    for (const QByteArray &name : bad) {
        prompter.answer = name;
        EXPECT_EQ(protocol.UploadFile("G0\n", false, true), Protocol::TransferFailed) << name.constData();
    }
    // With no job target set, the proposal falls back to "job1".
    EXPECT_EQ(prompter.proposed.first(), QByteArray("job1"));
    QThread::msleep(50);
    EXPECT_TRUE(peer->jobLines().isEmpty());
    // A refused name is not remembered, so it cannot turn up as the next proposal.
    EXPECT_TRUE(protocol.JobTargetName().isEmpty());

    // A job holding the end byte would run its rest as commands.
    prompter.answer = "ok-name";
    // The name is acceptable, hyphen included, so the refusal comes from the contents alone. It
    // has to happen before the first command is sent.
    EXPECT_EQ(protocol.UploadFile("G0\n\x1A" "M3 S100\n", false, false), Protocol::TransferFailed);
    QThread::msleep(50);
    EXPECT_TRUE(peer->jobLines().isEmpty());
}

TEST_F(Pro, UploadErrorIsAFailure)
{
    NamePrompter prompter;
    peer->payloadAnswer = "error:disk";
    EXPECT_EQ(protocol.UploadFile("G0\n", false, true), Protocol::TransferFailed);
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgError, QStringLiteral("ZT: Upload failed")));
    // The flags are the same as in the upload that ended with M23, so its absence shows that a
    // failed upload is not started.
    EXPECT_FALSE(sawLineStarting(take(), "M23"));
}

TEST_F(Pro, FirmwareIsStoredUnderTheFilesBaseName)
{
    ASSERT_TRUE(protocol.UpdateFirmware("IMAGE", "/home/u/Downloads/K3fw-2.1.bin"));
    // Only the last extension is cut, so K3fw-2.1.bin keeps its version and travels as
    // K3fw-2.1.umx. The listing after the mv confirms the final name before the reset is sent.
    EXPECT_EQ(take(), (QList<QByteArray>{"upbin /system/K3fw-2.1.umx", "", "mv /system/K3fw-2.1.umx /system/K3fw-2.1.bin",
                                         "ls /system", "reset"}));
    EXPECT_EQ(peer->file("/system/K3fw-2.1.bin"), QByteArray("IMAGE"));
    EXPECT_TRUE(messages.hasPrefix(ProtocolMsgCallback::MsgError,
                                   QStringLiteral("\n\n\n\n-------------------------\nStarting firmware update\n"
                                                  "Do not power off your Kivlaser Pro or disconnect\n")));
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgError, QStringLiteral("Firmware update successful")));
}

// The machine's commands split at blanks: a file named with blanks used to be stored under its
// first word, the move failed unseen and the update was still reported done and the machine reset.
TEST_F(Pro, FirmwareNamesWithBlanksAreStoredWithUnderscores)
{
    ASSERT_TRUE(protocol.UpdateFirmware("IMAGE", "/home/u/Downloads/K3 fw 2.1.bin"));
    EXPECT_EQ(take(), (QList<QByteArray>{"upbin /system/K3_fw_2.1.umx", "", "mv /system/K3_fw_2.1.umx /system/K3_fw_2.1.bin",
                                         "ls /system", "reset"}));
    EXPECT_EQ(peer->file("/system/K3_fw_2.1.bin"), QByteArray("IMAGE"));
    // /system/K3 is what would be left behind if the name were cut at its first blank.
    EXPECT_FALSE(peer->hasFile("/system/K3"));
    EXPECT_EQ(peer->resets, 1);
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgError, QStringLiteral("Firmware update successful")));
}

TEST_F(Pro, FirmwareNotSeenAfterTheMoveIsAFailureWithoutReset)
{
    // Makes the peer's moves fail. The listing that follows reveals it: the .bin name is missing,
    // so the update reports failure and leaves out the reset.
    peer->movesFail = true;
    EXPECT_FALSE(protocol.UpdateFirmware("IMAGE", "/home/u/K3fw.bin"));
    const QList<QByteArray> lines = take();
    EXPECT_TRUE(sawLineStarting(lines, "ls /system"));
    EXPECT_FALSE(lines.contains("reset"));
    EXPECT_EQ(peer->resets, 0);
    EXPECT_FALSE(peer->hasFile("/system/K3fw.bin"));
    EXPECT_TRUE(messages.has(ProtocolMsgCallback::MsgError,
                             QStringLiteral("Rename/move of firmware failed: \"K3fw.bin\" is not on the machine")));
    EXPECT_FALSE(messages.has(ProtocolMsgCallback::MsgError, QStringLiteral("Firmware update successful")));
}

TEST(KivlaserListing, TheStoredImageIsFoundOnlyUnderItsWholeName)
{
    // A line matches if its first word, without surrounding blanks or a carriage return, equals
    // the name. "  K3.bin 1024" therefore matches K3.bin, while "K3.bin.old" and "xK3.bin" do not.
    // An empty name is not found, even in a listing of empty lines.
    const struct
    {
        const char *listing;
        const char *name;
        bool found;
    } cases[] = {
        {"a.txt\nK3.bin\n", "K3.bin", true},
        {"K3.bin\r\n", "K3.bin", true},
        {"  K3.bin 1024\r\n", "K3.bin", true},
        {"K3.bin.old\nxK3.bin\nK3.umx\n", "K3.bin", false},
        {"K3\n", "K3.bin", false},
        {"", "K3.bin", false},
        {"\n\n", "", false},
    };
    for (const auto &c : cases) {
        // Adds the listing to a failure's output, since the cases share one assertion.
        SCOPED_TRACE(c.listing);
        EXPECT_EQ(Protocol_Kivlaser3::ListingHas(c.listing, c.name), c.found);
    }
}

TEST_F(Pro, FocusAndLensFilesLiveUnderSystem)
{
    peer->putFile("/system/focusdata.txt", focusFile);
    float offset = 0.0f;
    ASSERT_TRUE(protocol.ReadFocusOffset(offset));
    EXPECT_FLOAT_EQ(offset, 1.5f);
    // The same read as on the Core, with another folder in the command.
    EXPECT_EQ(take(), (QList<QByteArray>{"cat /system/focusdata.txt"}));
    profile.Settings.insert(QStringLiteral("cameraMatrix"), QJsonArray{1, 0, 0, 0, 1, 0, 2, 3, 1});
    ASSERT_TRUE(protocol.WriteLensData());
    EXPECT_TRUE(peer->hasFile("/system/lensdata.txt"));
}

TEST_F(Pro, PauseAndResumeAreAnsweredCommands)
{
    ASSERT_TRUE(protocol.Pause());
    ASSERT_TRUE(protocol.Resume());
    EXPECT_EQ(take(), (QList<QByteArray>{"M600", "M601"}));
    peer->errorAtLine = 1;
    peer->errorReply = "error:not running";
    EXPECT_FALSE(protocol.Pause());
    // Never given a connection: the calls have to return false rather than rely on a link or a
    // thread.
    Protocol_Kivlaser3 unconnected;
    EXPECT_FALSE(unconnected.Pause());
    EXPECT_FALSE(unconnected.Resume());
    QVector<Protocol::FileEntry> files;
    EXPECT_FALSE(unconnected.ListFiles(files, false));
}

TEST_F(Pro, StatusReportsOfThePeerReachTheProtocol)
{
    peer->setStatusReport("<Idle|MPOS:1.000,2.000,3.000|LTMP:31.5|MSTA:Idle|MTYP:K3>");
    float x = 0, y = 0, z = 0, u = 0;
    ASSERT_TRUE(protocol.GetPosition(x, y, z, u));
    EXPECT_FLOAT_EQ(x, 1.0f);
    EXPECT_FLOAT_EQ(y, 2.0f);
    EXPECT_FLOAT_EQ(z, 3.0f);
    auto *thread = qobject_cast<Protocol_GCode_Thread_Kivlaser3 *>(protocol.streamThread);
    // qobject_cast gives null for a thread of another class, and the fatal check ends the test
    // before the pointer is used.
    ASSERT_NE(thread, nullptr);
    EXPECT_FLOAT_EQ(thread->laserTemperature, 31.5f);
    EXPECT_EQ(thread->MachineStateText(), QByteArray("Idle"));
    EXPECT_EQ(thread->MachineType(), QByteArray("K3"));
    // The position request starts with G21, which selects millimetres.
    EXPECT_EQ(take().first(), QByteArray("G21"));
}

// The same firmware on a TCP port of the loopback address.
TEST(KivlaserTcp, FocusOffsetOverTheNetwork)
{
    LoopbackPeer listener;
    ASSERT_TRUE(listener.listenTcp());
    DeviceProfile profile;
    profile.HomeOnStartup = false;
    // Declared first, so that it outlives the protocol's thread when an assertion ends the test.
    Connection_TCP tcp;
    Testable<Protocol_Kivlaser2> protocol;
    protocol.SetDeviceProfile(&profile);
    tcp.SetHost(QStringLiteral("127.0.0.1"));
    tcp.SetPorts(listener.port, listener.port);
    protocol.SetConnection(&tcp);
    ASSERT_TRUE(protocol.Start());
    // Start makes the protocol connect on its own thread, and the peer can be built once the
    // listener has accepted, because it works on the accepted connection.
    ASSERT_TRUE(listener.accept(10000));
    KivlaserPeer peer(listener.peer, 248);
    peer.banner = "Smoothie";
    // The file is in place before the peer starts to answer, so no request can find it missing.
    peer.putFile("/sd/focusdata.txt", focusFile);
    peer.start();
    ASSERT_TRUE(waitUntil([&] {
        return protocol.IsConnected() && !protocol.IsBusy() && protocol.streamThread->connectProbeStage == 2
            && protocol.transferDone;
    }));
    float offset = 0.0f;
    // From here on the checks are EXPECT, so that a failure still reaches the orderly shutdown at
    // the end.
    EXPECT_TRUE(protocol.ReadFocusOffset(offset));
    EXPECT_FLOAT_EQ(offset, 1.5f);
    protocol.storage.settleMs = 100;
    EXPECT_TRUE(protocol.WriteFocusOffset(-2.5f));
    EXPECT_EQ(QJsonDocument::fromJson(peer.file("/sd/focusdata.txt")).object().value(QStringLiteral("CalibrationZOffset")).toDouble(),
              -2.5);
    // The thread that uses the connection is stopped first, then the peer, and the connection is
    // closed last.
    protocol.StopThread();
    peer.stop();
    tcp.Close();
}

using TivaneLens = MachineLink<Testable<Protocol_GRBL_Tivane>>;

TEST_F(TivaneLens, CameraValuesFromAndToTheMachine)
{
    connectWith();
    // Runs without a message receiver, so reading and writing lens data must cope with a null
    // callback.
    protocol.msgCallback = nullptr;
    QByteArray info = "INFO:NM:T1";
    for (int i = 0; i < 16; ++i)
        info += ",CM:" + QByteArray::number(i + 1);
    // Sixteen values: nothing restored, and still a success.
    responder->setReply("", info + "\r\n");
    ASSERT_TRUE(protocol.ReadLensData());
    EXPECT_FALSE(profile.Settings.contains(QStringLiteral("cameraMatrix")));
    responder->setReply("", info + ",CM:1.25\r\n");
    ASSERT_TRUE(protocol.ReadLensData());
    // The first four values 1, 2, 3, 4 land at positions 0, 4, 6 and 7 of the nine, the last
    // position is fixed at 1 and the others at 0. The seventeenth value is mapScale, which is why
    // sixteen restore nothing.
    EXPECT_EQ(profile.Settings.value(QStringLiteral("cameraMatrix")).toArray(), (QJsonArray{1, 0, 0, 0, 2, 0, 3, 4, 1}));
    EXPECT_EQ(profile.Settings.value(QStringLiteral("mapScale")).toDouble(), 1.25);
    EXPECT_FALSE(profile.Settings.contains(QStringLiteral("cameraSizeX")));
    take();

    ASSERT_TRUE(protocol.WriteLensData());
    const QList<QByteArray> lines = take();
    ASSERT_EQ(lines.size(), 1);
    // "SetCameraValue:" is 15 characters long, so mid(15) leaves the comma-separated values; the
    // next line checks that prefix. The scale is again the last of 17, at index 16, written with
    // ten decimals.
    const QList<QByteArray> values = lines.first().mid(15).split(',');
    EXPECT_TRUE(lines.first().startsWith("SetCameraValue:"));
    ASSERT_EQ(values.size(), 17);
    EXPECT_EQ(values.at(16), QByteArray("1.2500000000"));

    Protocol_GRBL_Tivane unconnected;
    EXPECT_FALSE(unconnected.ReadLensData());
    EXPECT_FALSE(unconnected.WriteLensData());
}

} // namespace
