/*
 * Tests the dock that lists, deletes, runs and times the files on a laser controller. The dock
 * finds its controller through the global CurrentProtocol, which is therefore set before the dock
 * is built and reset at the end. The first tests use a fake protocol that records its calls as
 * strings, so they can check which command went out and in what order. The last test sends real
 * Ruida packets over UDP to a peer on the same computer. Questions to the user are answered in
 * advance through DialogScript.
 */
#include "DialogScript.h"
#include "KeyboardModifiers.h"
#include "LaserFilesWidget.h"
#include "MoveDockFakes.h"
#include "ProgramPointers.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// Gives each test a filled dock with six files and an empty call list. Row numbers and recorded
// indexes start at 0, while the " # " column starts at 1.
class FilesDock : public ::testing::Test
{
protected:
    void SetUp() override
    {
        protocol.type = QStringLiteral("Ruida");
        protocol.files = {{"ONE", "0:01.000"}, {"TWO", ""}, {"THREE", ""}, {"FOUR", ""}, {"FIVE", ""},
                          {"Caf\xc3\xa9", "1:02:03.004"}};
        protocol.clock.start();
        CurrentProtocol = &protocol;
        dock = std::make_unique<LaserFilesWidget>(nullptr);
        dock->showStatus = [this](const QString &t) { statusLines << t; };
        dock->refreshList();
        // The listing that filled the dock is forgotten, so that a test sees just the calls it
        // causes itself.
        protocol.calls.clear();
        // A question that no test has prepared an answer for counts as a failure, which also
        // catches a dialog opened by mistake.
        script.onUnexpected = [](const DialogScript::Question &q) { ADD_FAILURE() << q.title.toStdString(); };
    }
    void TearDown() override
    {
        // A held key is global state: without the release, Shift would still be down in the next
        // test and its delete question would not appear. The dock goes before CurrentProtocol is
        // reset, so its protocol is still there while it is destroyed.
        KeyboardModifiers::release();
        dock.reset();
        CurrentProtocol = nullptr;
    }
    QTreeWidget *tree() { return dock->findChild<QTreeWidget *>(QStringLiteral("twFiles")); }
    QPushButton *button(const char *name) { return dock->findChild<QPushButton *>(QLatin1String(name)); }
    void select(std::initializer_list<int> rows)
    {
        tree()->clearSelection();
        for (int r : rows)
            tree()->topLevelItem(r)->setSelected(true);
    }

    FakeDockProtocol protocol;
    DialogScript script;
    std::unique_ptr<LaserFilesWidget> dock;
    QStringList statusLines;
};

TEST_F(FilesDock, ListShowsControllerOrder)
{
    EXPECT_EQ(dock->windowTitle(), QLatin1String("File List"));
    QTreeWidgetItem *h = tree()->headerItem();
    EXPECT_EQ(h->text(0), QLatin1String(" # "));
    EXPECT_EQ(h->text(1), QLatin1String("Name"));
    EXPECT_EQ(h->text(2), QLatin1String("Info"));
    ASSERT_EQ(tree()->topLevelItemCount(), 6);
    EXPECT_EQ(tree()->topLevelItem(0)->text(0), QLatin1String("1"));
    // The two bytes C3 A9 from the controller are shown as one character, so the name is decoded
    // as UTF-8.
    EXPECT_EQ(tree()->topLevelItem(5)->text(1), QString::fromUtf8("Caf\xc3\xa9"));
    EXPECT_EQ(tree()->topLevelItem(5)->text(2), QLatin1String("1:02:03.004"));
    // isHidden() asks for the button's own state. isVisible() would be false for each button here,
    // as the dock is never shown.
    EXPECT_TRUE(button("pbDownload")->isHidden());

    // A failed listing keeps the rows and says so.
    protocol.listOk = false;
    // With the files gone as well, six rows can remain only if the dock keeps the old list on
    // failure; a listing taken as empty would leave none.
    protocol.files.clear();
    button("pbRefresh")->click();
    EXPECT_EQ(tree()->topLevelItemCount(), 6);
    EXPECT_EQ(statusLines.size(), 1);
}

// Delete works on one or more rows, while run and time need exactly one. The time button also
// needs a protocol that can calculate times, which is why row 1 appears twice.
TEST_F(FilesDock, ButtonStatesFollowSelection)
{
    const struct { std::vector<int> rows; bool calc; bool del, run, time; } cases[] = {
        {{}, true, false, false, false},
        {{1}, true, true, true, true},
        {{1}, false, true, true, false},
        {{1, 3}, true, true, false, false},
    };
    for (const auto &c : cases) {
        protocol.calcTime = c.calc;
        tree()->clearSelection();
        for (int r : c.rows)
            tree()->topLevelItem(r)->setSelected(true);
        // Called directly because a signal is not certain: in the first case nothing was selected
        // before, so clearing the selection changes nothing.
        dock->on_twFiles_itemSelectionChanged();
        EXPECT_EQ(button("pbDelete")->isEnabled(), c.del);
        EXPECT_EQ(button("pbRun")->isEnabled(), c.run);
        EXPECT_EQ(button("pbCalcTime")->isEnabled(), c.time);
        EXPECT_FALSE(button("pbDownload")->isEnabled());
    }
}

// Going from the highest index down keeps the remaining ones valid. If index 1 went first, the
// file at index 4 would move to 3 and the wrong one would be deleted. The rows are selected out of
// order to show that the dock sorts them.
TEST_F(FilesDock, DeletesHighestIndexFirstWithPauses)
{
    select({1, 4, 2}); // rows " # " 2, 5 and 3
    script.answerMessage(true);
    button("pbDelete")->click();
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().title, QLatin1String("Delete file(s)?"));
    EXPECT_EQ(script.questions().first().text, QLatin1String("Are you sure you want to delete the selected files?"));
    EXPECT_EQ(protocol.calls, QStringList({QStringLiteral("DeleteIndex 4"), QStringLiteral("DeleteIndex 2"),
                                           QStringLiteral("DeleteIndex 1"), QStringLiteral("ListFiles")}));
    ASSERT_EQ(protocol.deleteTimes.size(), 3);
    // Three deletes have two gaps between them, and each must be at least 95 on the fake's clock.
    for (int i = 1; i < 3; ++i)
        EXPECT_GE(protocol.deleteTimes[i] - protocol.deleteTimes[i - 1], 95);
}

// Index 4 is deleted, index 2 fails and index 1 is never tried. The list is still read again,
// since one file is already gone and the rows would no longer match the controller.
TEST_F(FilesDock, DeleteStopsAtFirstFailureAndSaysSo)
{
    protocol.deleteFailsAt = 2;
    select({1, 4, 2});
    KeyboardModifiers::hold(Qt::ShiftModifier); // no question
    button("pbDelete")->click();
    EXPECT_TRUE(script.questions().isEmpty());
    EXPECT_EQ(protocol.calls, QStringList({QStringLiteral("DeleteIndex 4"), QStringLiteral("DeleteIndex 2"),
                                           QStringLiteral("ListFiles")}));
    EXPECT_EQ(statusLines.size(), 1);
}

// With one row selected the question names the file; answering no sends nothing to the controller.
// Delete All has its own question, and Shift skips that one too.
TEST_F(FilesDock, OneRowQuestionNamesTheFileAndNoKeepsIt)
{
    select({0});
    script.answerMessage(false);
    button("pbDelete")->click();
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().text, QLatin1String("Are you sure you want to delete 'ONE'?"));
    EXPECT_TRUE(protocol.calls.isEmpty());

    script.answerMessage(false);
    button("pbDeleteAll")->click();
    EXPECT_EQ(script.questions().last().title, QLatin1String("Delete all files?"));
    EXPECT_TRUE(protocol.calls.isEmpty());
    KeyboardModifiers::hold(Qt::ShiftModifier);
    button("pbDeleteAll")->click();
    EXPECT_EQ(protocol.calls, QStringList({QStringLiteral("DeleteAll"), QStringLiteral("ListFiles")}));
}

// This protocol is addressed by name instead of index. The name shown as text must turn back into
// the same bytes, C3 A9 included, or the controller would not find the file.
TEST_F(FilesDock, NamesGoBackAsTheControllerSentThem)
{
    protocol.byIndex = false;
    select({5});
    dock->on_pbRun_clicked();
    KeyboardModifiers::hold(Qt::ShiftModifier);
    dock->on_pbDelete_clicked();
    ASSERT_EQ(protocol.names.size(), 2);
    EXPECT_EQ(protocol.names[0], QByteArray("Caf\xc3\xa9"));
    EXPECT_EQ(protocol.names[1], QByteArray("Caf\xc3\xa9"));
}

TEST_F(FilesDock, RunAndCalcTimeReportRefusal)
{
    select({2});
    dock->on_pbRun_clicked();
    EXPECT_EQ(protocol.calls, QStringList{QStringLiteral("RunIndex 2")});
    EXPECT_TRUE(statusLines.isEmpty());
    protocol.runOk = false;
    // The second run is refused, which adds one status line; the accepted run before it added
    // none.
    dock->on_pbRun_clicked();
    EXPECT_EQ(statusLines.size(), 1);

    // Emptied so that the calculation is the first call seen, and so that the ListFiles awaited
    // below can come only from it.
    protocol.calls.clear();
    protocol.calcOk = false;
    dock->on_pbCalcTime_clicked();
    EXPECT_EQ(protocol.calls, QStringList{QStringLiteral("CalcIndex 2")});
    EXPECT_EQ(statusLines.size(), 2);
    // The list is read again after a moment, for the new time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return protocol.calls.contains(QStringLiteral("ListFiles")); }, 10000));
}

// Indexes of the old device mean nothing to a new one, so a change of device drops the rows and
// the selection. The text of the run button depends on the device: "Queue" for this type, "Start"
// without a protocol.
TEST_F(FilesDock, DeviceChangeClearsTheListAndSetsTheRunText)
{
    select({2});
    protocol.type = QStringLiteral("Kivlaser Pro");
    dock->deviceChanged();
    EXPECT_EQ(tree()->topLevelItemCount(), 0);
    EXPECT_EQ(dock->selectedIndex(), -1);
    EXPECT_FALSE(button("pbRun")->isEnabled());
    EXPECT_EQ(button("pbRun")->text(), QLatin1String("Queue"));
    // The slot is called directly, because click() does nothing on a disabled button. With no
    // selection the slot itself must send nothing.
    dock->on_pbRun_clicked();
    EXPECT_TRUE(protocol.calls.isEmpty()); // nothing of the old list reaches the new controller
    // A language change re-applies the form's texts, and the device's run text over them.
    button("pbRefresh")->setText(QStringLiteral("stale"));
    dock->retranslate(); // as the window does on a language change
    EXPECT_EQ(button("pbRefresh")->text(), QLatin1String("Refresh"));
    EXPECT_EQ(dock->windowTitle(), QLatin1String("File List"));
    EXPECT_EQ(button("pbRun")->text(), QLatin1String("Queue"));
    CurrentProtocol = nullptr;
    dock->deviceChanged();
    EXPECT_EQ(button("pbRun")->text(), QLatin1String("Start"));
    EXPECT_FALSE(dock->findChild<QWidget *>(QStringLiteral("container"))->isEnabled());
}

} // namespace

// The dock on a Ruida controller played on 127.0.0.1: its files listed, one deleted after the
// question and one run, each by the index the controller gave it.
#include "Connection_UDP.h"
#include "DeviceProfile.h"
#include "Protocol_Ruida.h"
#include "ProtocolMsgCallback.h"
#include "RuidaTestPeer.h"

#include <QUdpSocket>

namespace {

// Drops whatever the protocol posts; the test judges by the peer's files, the packets sent and the
// dock's status lines.
class QuietMessages : public ProtocolMsgCallback
{
public:
    void PostMessage(const QString &, int) override {}
};

// Binding to port 0 lets the system choose a free port. The probe socket closes on return, which
// frees that port for the link to bind.
quint16 freeLoopbackPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

TEST(FilesDockOnRuida, ListsDeletesAfterTheQuestionAndRuns)
{
    RuidaTestPeer peer(0, 0x88);
    peer.start();
    Connection_UDP link;
    // The peer is already started here, so the link can be given the port it is really bound to.
    link.SetPorts(freeLoopbackPort(), peer.boundPort());
    link.SetHost(QStringLiteral("127.0.0.1"));
    peer.setMemory(0x057E, 0x65000000);
    peer.setMemory(0x0026, 600000);
    peer.setMemory(0x0036, 400000);
    peer.setFiles({"A.RD", "JOB2", "JOB3"});
    DeviceProfile profile;
    QuietMessages messages;
    Protocol_Ruida ruida;
    ruida.msgCallback = &messages;
    ruida.profile = &profile;
    ruida.SetConnection(&link);
    // The dock takes its controller from here, so the protocol has its callback, profile and
    // connection set first.
    CurrentProtocol = &ruida;

    DialogScript script;
    LaserFilesWidget dock(nullptr);
    QStringList status;
    dock.showStatus = [&](const QString &t) { status << t; };
    dock.deviceChanged();
    dock.refreshList();
    auto *tree = dock.findChild<QTreeWidget *>(QStringLiteral("twFiles"));
    // An ASSERT, because the steps below use row 1; on failure the dock's status lines are printed
    // as the reason.
    ASSERT_EQ(tree->topLevelItemCount(), 3) << status.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(tree->topLevelItem(1)->text(1).startsWith(QLatin1String("JOB2")));

    tree->topLevelItem(1)->setSelected(true);
    script.answerMessage(true);
    dock.on_pbDelete_clicked();
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_TRUE(script.questions().first().text.contains(QLatin1String("JOB2")));
    // With JOB2 gone, JOB3 moves from index 2 to index 1, so the run below must use the new index.
    EXPECT_EQ(peer.files(), QVector<QByteArray>({"A.RD", "JOB3"}));
    ASSERT_EQ(tree->topLevelItemCount(), 2);

    tree->clearSelection();
    tree->topLevelItem(1)->setSelected(true);
    dock.on_pbRun_clicked();
    const QVector<QByteArray> sent = peer.payloads();
    // The length is given because the third byte is zero: without it, QByteArray would take the
    // text as ended there and keep two bytes.
    const QByteArray runSecond("\xE8\x03\x00\x02", 4); // run file number 2 (index 1)
    EXPECT_TRUE(std::find(sent.begin(), sent.end(), runSecond) != sent.end());
    EXPECT_TRUE(status.isEmpty()) << status.join(QLatin1Char('\n')).toStdString();
    // The protocol is a local object, so the global pointer is cleared before it goes out of
    // scope.
    CurrentProtocol = nullptr;
    peer.stop();
}

} // namespace
