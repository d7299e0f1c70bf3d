// The Laser Files dock in the real window: a Ruida controller played on 127.0.0.1 is chosen in the
// device box, and the dock's buttons list, run, time, delete and upload its stored files through
// the window's own protocol, checked at the packets the controller receives.
#include "DeviceWindowFixture.h"

#include "CutCheckBox.h"
#include "GetTargetFilenameDialog.h"
#include "NextModal.h"
#include "ProtocolDescriptor.h"
#include "ProtocolPrompter_Dialogs.h"
#include "Protocol_Ruida.h"
#include "RuidaScramble.h"
#include "RuidaTestPeer.h"
#include "ScriptedPeers.h"
#include "WaitFor.h"

#include <QAbstractItemView>
#include <QDir>
#include <QDockWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// The ports of the controller of the running case; the window makes its protocol from the type.
quint16 filesPeerPort = 0;
quint16 filesLocalPort = 0;

class WindowRuida : public Protocol_Ruida
{
public:
    WindowRuida()
    {
        localUdpPort = filesLocalPort;
        controllerUdpPort = filesPeerPort;
        networkTimeout = 3000;
        deleteWaitMs = 10000;
    }
};

const ProtocolDescriptor windowRuidaType(QStringLiteral("Ruida Files Window"), QString(), 2, 2,
                                         []() -> Protocol * { return new WindowRuida; });

class FilesDockWindow : public DeviceWindowTest
{
protected:
    void SetUp() override
    {
        DeviceWindowTest::SetUp();
        // As the program's start-up does: the controller's name question is the program's dialog.
        ProtocolPrompter::Install(&prompter);
        peer.setMemory(0x057E, 0x65000000);
        peer.setMemory(0x0026, 600000);
        peer.setMemory(0x0036, 400000);
        peer.setMemory(0x0407, 1 << 20);   // free bytes for an upload
        peer.setMemory(0x0712, 83004);     // run time of file 2: 1 min 23.004 s
        peer.setMemory(0x0713, 3723004);   // file 3: 1 h 2 min 3.004 s
        peer.setFiles({"A.RD", "JOB2", "JOB3"});
        peer.start();
        filesPeerPort = peer.boundPort();
        filesLocalPort = freeUdpPort();
    }
    void TearDown() override
    {
        DeviceWindowTest::TearDown();
        ProtocolPrompter::Install(nullptr);
        peer.stop();
    }
    // The Ruida on the peer, over UDP to 127.0.0.1, chosen in the device box.
    DeviceProfile *chooseRuida(const QString &displayName = QStringLiteral("Shop Ruida"))
    {
        DeviceProfile *profile = addDevice(QStringLiteral("Ruida Files Window"), displayName, 2);
        EXPECT_TRUE(chooseDevice(displayName));
        return profile;
    }
    QDockWidget *dock() { return child<QDockWidget>("dwLaserFiles"); }
    QTreeWidget *files() { return namedChild<QTreeWidget>(dock(), "twFiles"); }
    QPushButton *button(const char *name) { return namedChild<QPushButton>(dock(), name); }
    void selectRows(std::initializer_list<int> rows)
    {
        files()->clearSelection();
        for (int r : rows)
            files()->topLevelItem(r)->setSelected(true);
    }
    QStringList column(int c)
    {
        QStringList out;
        for (int r = 0; r < files()->topLevelItemCount(); ++r)
            out << files()->topLevelItem(r)->text(c);
        return out;
    }
    // The file commands (0xE8 ...) the controller received since mark.
    QVector<QByteArray> fileCommandsSince(int mark)
    {
        QVector<QByteArray> out;
        const QVector<QByteArray> all = peer.payloads();
        for (int i = mark; i < all.size(); ++i)
            if (!all[i].isEmpty() && uint8_t(all[i].at(0)) == 0xE8 && all[i].size() >= 2 && all[i].at(1) != 0x01
                && all[i].at(1) != 0x02)
                out << all[i];
        return out;
    }
    bool received(const QByteArray &payload, int mark)
    {
        const QVector<QByteArray> all = peer.payloads();
        return std::find(all.begin() + mark, all.end(), payload) != all.end();
    }

    RuidaTestPeer peer{0, 0x88};
    ProtocolPrompter_Dialogs prompter;
};

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

} // namespace

// Choosing a file-storing controller enables the dock with nothing listed; Refresh reads the
// controller's files in its order with their run times; Start and Calc Time address the selected
// row by its 0-based index (the controller numbers from 1); Delete asks, naming a single file, and
// deletes the highest row first; Delete All with Shift asks nothing; Upload stores a saved machine
// file under its upper-cased base name and lists it.
TEST_F(FilesDockWindow, DockDrivesTheControllersStoredFiles)
{
    DeviceProfile *profile = chooseRuida();
    ASSERT_NE(CurrentProtocol, nullptr);
    ASSERT_TRUE(dock()->isEnabled()) << "a controller that stores files enables the dock";
    EXPECT_TRUE(namedChild<QWidget>(dock(), "container")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("pbSendFile")->isHidden()) << "a controller that stores jobs offers Send";
    EXPECT_EQ(button("pbRun")->text(), QLatin1String("Start"));
    EXPECT_EQ(files()->topLevelItemCount(), 0) << "the list is read on Refresh only";

    button("pbRefresh")->click();
    EXPECT_EQ(column(0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(column(1), (QStringList{"A.RD", "JOB2", "JOB3"})) << "the closing zero byte is not shown";
    EXPECT_EQ(column(2), (QStringList{"0:00.000", "1:23.004", "1:02:03.004"}));
    EXPECT_FALSE(button("pbRun")->isEnabled());
    EXPECT_FALSE(button("pbDelete")->isEnabled());

    // Buttons by selection: Run and Calc Time for one row, Delete for any.
    selectRows({1});
    EXPECT_TRUE(button("pbRun")->isEnabled());
    EXPECT_TRUE(button("pbCalcTime")->isEnabled());
    EXPECT_TRUE(button("pbDelete")->isEnabled());
    int mark = peer.payloads().size();
    button("pbRun")->click();
    EXPECT_EQ(fileCommandsSince(mark), QVector<QByteArray>{bytes({0xE8, 0x03, 0x00, 0x02})});

    mark = peer.payloads().size();
    button("pbCalcTime")->click();
    EXPECT_EQ(fileCommandsSince(mark), QVector<QByteArray>{bytes({0xE8, 0x04, 0x00, 0x02})});
    peer.setMemory(0x0712, 61000);
    // The list is read again after a moment, with the new time.
    EXPECT_TRUE(waitFor([&] { return files()->topLevelItemCount() == 3 && files()->topLevelItem(1)->text(2) == "1:01.000"; }));

    selectRows({0, 2});
    EXPECT_FALSE(button("pbRun")->isEnabled());
    EXPECT_FALSE(button("pbCalcTime")->isEnabled());
    script.answerMessage(false);
    mark = peer.payloads().size();
    button("pbDelete")->click();
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().last().title, QLatin1String("Delete file(s)?"));
    EXPECT_EQ(script.questions().last().text, QLatin1String("Are you sure you want to delete the selected files?"));
    EXPECT_TRUE(fileCommandsSince(mark).isEmpty()) << "No keeps the files";

    script.answerMessage(true);
    button("pbDelete")->click();
    EXPECT_EQ(fileCommandsSince(mark), (QVector<QByteArray>{bytes({0xE8, 0x00, 0x00, 0x03, 0x00, 0x03}),
                                                            bytes({0xE8, 0x00, 0x00, 0x01, 0x00, 0x01})}));
    EXPECT_EQ(peer.files(), QVector<QByteArray>{"JOB2"});
    EXPECT_EQ(column(1), QStringList{"JOB2"}) << "the list is read again after the deletes";

    selectRows({0});
    script.answerMessage(false);
    button("pbDelete")->click();
    EXPECT_EQ(script.questions().last().text, QLatin1String("Are you sure you want to delete 'JOB2'?"));

    KeyboardModifiers::hold(Qt::ShiftModifier);
    const int asked = script.questions().size();
    mark = peer.payloads().size();
    button("pbDeleteAll")->click();
    KeyboardModifiers::release();
    EXPECT_EQ(script.questions().size(), asked) << "Shift deletes without asking";
    EXPECT_EQ(fileCommandsSince(mark), QVector<QByteArray>{bytes({0xE8, 0x00, 0x00, 0x00, 0x00, 0x00})});
    EXPECT_TRUE(peer.files().isEmpty());
    EXPECT_EQ(files()->topLevelItemCount(), 0);

    // Upload: a saved machine file, scrambled as saved, under its upper-cased base name.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Panel.rd"));
    const QByteArray job = bytes({0xC9, 0x02, 0x00, 0x00, 0x00, 0x10, 0x00, 0xD7});
    QByteArray saved = job;
    ruidaScrambleBytes(saved, 0x88);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(saved);
    }
    script.answerFiles({path});
    QString proposed;
    onNextModal<GetTargetFilenameDialog>([&](GetTargetFilenameDialog *d) {
        proposed = d->nameEdit()->text();
        d->accept();
    });
    mark = peer.payloads().size();
    button("pbUpload")->click();
    EXPECT_EQ(proposed, QLatin1String("PANEL"));
    EXPECT_EQ(peer.files(), QVector<QByteArray>{"PANEL"});
    EXPECT_TRUE(received(bytes({0xE8, 0x02, 0xE7, 0x01, 'P', 'A', 'N', 'E', 'L', 0x00}), mark));
    bool jobArrived = false;
    for (const QByteArray &p : peer.payloads().mid(mark))
        jobArrived = jobArrived || p.contains(job);
    EXPECT_TRUE(jobArrived) << "the file's commands reach the controller as saved";
    EXPECT_EQ(column(1), QStringList{"PANEL"}) << "the list is read again after the upload";
    QString folder;
    profile->GetString("LastMachineFilePath", folder);
    EXPECT_EQ(QDir(folder), QDir(dir.path())) << "the next upload starts in the same folder";
}



// Delete and Backspace in the file list ask as the Delete button does, and never reach the design:
// they once fell through to the window and deleted the design's selection instead.
TEST_F(FilesDockWindow, DeleteKeysInTheFileListAskForTheFileAndLeaveTheDesign)
{
    chooseRuida();
    ASSERT_NE(CurrentProtocol, nullptr);
    button("pbRefresh")->click();
    ASSERT_EQ(column(1), (QStringList{"A.RD", "JOB2", "JOB3"}));
    window->resize(1200, 800);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    SetCurrentSelection({addRect(1)});
    for (Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        SCOPED_TRACE(key == Qt::Key_Delete ? "Delete" : "Backspace");
        dock()->show();
        dock()->raise();
        files()->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == files(); }, 5000));
        selectRows({1});
        const int asked = script.questions().size();
        const int mark = peer.payloads().size();
        script.answerMessage(false);
        QTest::keyClick(files(), key);
        ASSERT_EQ(script.questions().size(), asked + 1);
        EXPECT_EQ(script.questions().last().text, QLatin1String("Are you sure you want to delete 'JOB2'?"));
        EXPECT_TRUE(fileCommandsSince(mark).isEmpty()) << "No keeps the files";
        EXPECT_EQ(CurrentDocument->shapeCount(), 1) << "the design keeps its shape";
        EXPECT_EQ(CurrentSelection->count(), 1);
    }
}

// The user's order: the window comes up on a design-only device, then the controller is picked
// from the device box's open list, the dock is opened from the Window menu and Refresh is
// clicked. The first show on this screen, shorter than the window, lays the docks out anew for
// the design-only device: the files dock's buttons once stayed disabled after that.
TEST_F(FilesDockWindow, ControllerPickedInTheShownWindowListsItsFilesOnRefresh)
{
    addDevice(QStringLiteral("No Machine"), QStringLiteral("Design only"), 10);
    addDevice(QStringLiteral("Ruida Files Window"), QStringLiteral("Shop Ruida"), 2);
    GlobalPrefs->defaultDevice = 0;
    window->laserPanel()->selectStartupDevice();
    ASSERT_EQ(CurrentDevice ? CurrentDevice->DisplayName : QString(), QStringLiteral("Design only"));
    window->resize(1200, 800);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_TRUE(dock()->isHidden()) << "the layout made for the design-only device has no files dock";

    auto *list = child<QComboBox>("cbDeviceList");
    const int index = list->findText(QStringLiteral("Shop Ruida"));
    ASSERT_GT(index, list->currentIndex());
    QTest::mouseClick(list, Qt::LeftButton);
    QAbstractItemView *popup = list->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 5000));
    for (int k = list->currentIndex(); k < index; ++k)
        QTest::keyClick(popup, Qt::Key_Down);
    ASSERT_EQ(popup->currentIndex().row(), index);
    QTest::keyClick(popup, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }, 5000));
    ASSERT_TRUE(waitFor([] { return CurrentDevice && CurrentDevice->DisplayName == QLatin1String("Shop Ruida"); }));
    ASSERT_NE(CurrentProtocol, nullptr);

    QAction *toggle = dock()->toggleViewAction();
    ASSERT_TRUE(child<QMenu>("menuWindow")->actions().contains(toggle));
    if (dock()->isHidden())
        toggle->trigger();
    dock()->raise();
    ASSERT_TRUE(QTest::qWaitFor([&] { return button("pbRefresh")->isVisible(); }, 5000));
    EXPECT_TRUE(button("pbRefresh")->isEnabled());
    EXPECT_TRUE(button("pbUpload")->isEnabled());
    EXPECT_TRUE(button("pbDeleteAll")->isEnabled());
    QTest::mouseClick(button("pbRefresh"), Qt::LeftButton);
    EXPECT_EQ(column(0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(column(1), (QStringList{"A.RD", "JOB2", "JOB3"}));
    EXPECT_EQ(column(2), (QStringList{"0:00.000", "1:23.004", "1:02:03.004"}));
}

// A listing that fails (the controller stops answering) leaves the rows shown before.
TEST_F(FilesDockWindow, FailedListingKeepsTheRowsOnScreen)
{
    chooseRuida();
    ASSERT_NE(CurrentProtocol, nullptr);
    button("pbRefresh")->click();
    ASSERT_EQ(column(1), (QStringList{"A.RD", "JOB2", "JOB3"}));
    peer.setFiles({"OTHER"});
    peer.withholdReplies = true;
    button("pbRefresh")->click();
    EXPECT_EQ(column(0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(column(1), (QStringList{"A.RD", "JOB2", "JOB3"}));
    peer.withholdReplies = false;
}

// A Halvick board (code 0x6517, model 6) switches air assist between high and low: the layer
// list's Air box says so once that controller is chosen; the common board keeps the plain tip.
TEST_F(FilesDockWindow, HighLowAirBoardRelabelsTheAirColumn)
{
    const struct
    {
        qint32 code;
        const char *tip;
    } rows[] = {
        {0x65000000, "Enable/Disable air assist for this layer"},
        {0x65170000, "Set high/low air assist for this layer"},
    };
    addRect(1);
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.tip);
        peer.setMemory(0x057E, row.code);
        filesLocalPort = freeUdpPort();
        // Choosing the device rebuilds the list by itself.
        chooseRuida(QStringLiteral("Ruida %1").arg(++n));
        ASSERT_NE(CurrentProtocol, nullptr);
        ASSERT_EQ(rowNames(), QStringList{"C01"});
        CutCheckBox *air = CutCheckBox::inCell(tree()->itemWidget(tree()->topLevelItem(0), 6));
        ASSERT_NE(air, nullptr);
        EXPECT_EQ(air->toolTip(), QLatin1String(row.tip));
    }
}
