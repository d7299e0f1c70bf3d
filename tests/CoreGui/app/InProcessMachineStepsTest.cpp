// The Laser window's machine steps in one program run on a GRBL controller behind a
// pseudo-terminal: an alarm the controller reports, the Move dock during a job, a device that
// must frame before it starts, the port list, and the device list's and Devices button's right
// clicks. What the user sees is read in the window, what the machine gets at the controller.
#include "ClickShown.h"
#include "CutLayer.h"
#include "CutSetting.h"
#include "DeviceProfile.h"
#include "FakeJczBoard.h"
#include "LayerLists.h"
#include "GCodeTrace.h"
#include "GrblProgramRig.h"
#include "MoveLaserWidget.h"
#include "Prefs.h"
#include "SerialPortInfo.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace {

// Two GRBL devices on the same controller: the second must frame before it starts. The
// optimisation is off, the alarm helper on.
// The machine's own USB serial ports are excluded from the start: no step may open one.
QString ownPortsJson()
{
    QStringList own;
    for (const SerialPortInfo &p : SerialPortInfo::availablePorts())
        own << QLatin1Char('"') + p.portName + QLatin1Char('"');
    return own.join(QLatin1Char(','));
}

QByteArray stepsPrefs(const QString &port)
{
    return QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "ShowAlarm2Helper": true,
        "Optimize_OptimizeCuts": false, "SerialPortExcludes": [%2], "DeviceList": [
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop GRBL", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "%1"}},
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Framing GRBL", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "%1", "RequireFrameBeforeStart": true}}]})")
        .arg(port, ownPortsJson())
        .toUtf8();
}

// Two GRBL devices, each on a controller of its own; the machine's own ports excluded.
QByteArray twoPortPrefs(const QString &first, const QString &second)
{
    return QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "SerialPortExcludes": [%3], "DeviceList": [
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "First GRBL", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "%1"}},
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Second GRBL", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "%2"}}]})")
        .arg(first, second, ownPortsJson())
        .toUtf8();
}

// A 50 x 50 mm square with its corner at (10, 10) on layer C00.
const QByteArray StepsSquare = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                 "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
                                 "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"50\" H=\"50\" Cr=\"0\">"
                                 "<XForm>1 0 0 1 35 35</XForm></Shape></ZentrelProject>\n";

QList<QPointF> stepsSorted(QList<QPointF> points)
{
    std::sort(points.begin(), points.end(), [](const QPointF &a, const QPointF &b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    return points;
}

void stepsRightClick(QWidget *w)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, w->rect().center(), w->mapToGlobal(w->rect().center()));
    QApplication::sendEvent(w, &event);
}

// Right-clicks the widget, reads the context menu it opens and triggers the entry named
// choose (none: closes it); the entries' texts, empty when no menu opened.
QStringList menuOf(QWidget *w, const QString &choose)
{
    QStringList texts;
    QTimer poll;
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu && ++tries < 500)
            return;
        poll.stop();
        if (!menu)
            return;
        QAction *chosen = nullptr;
        for (QAction *a : menu->actions()) {
            texts << a->text();
            if (a->text() == choose)
                chosen = a;
        }
        menu->close();
        if (chosen)
            chosen->trigger();
    });
    poll.start(10);
    stepsRightClick(w);
    poll.stop();
    return texts;
}

} // namespace

TEST(InProcessMachineSteps, AlarmsJobsFramingAndTheDeviceControlsReachTheControllerAndTheWindow)
{
    DeviceOnPty rig;
    GrblResponder &grbl = rig.grbl;
    ASSERT_TRUE(rig.write(stepsPrefs(rig.pty.path), QStringLiteral("Square.ztrl2"), StepsSquare));
    grbl.setReply("G0 X900", "ALARM:2\r\n");

    QStringList alarmAsked;
    bool consoleShown = false;
    QString consoleText;
    bool adjustDuringJob = false, adjustAfterJob = true;
    QList<QByteArray> framedInsteadOfStart;
    QString framingDevice;
    int probesBeforeNoPort = 0, probesWhileNoPort = 0, probesAfterPort = 0;
    QString portAfterNoPort, portAfterChoice;
    QStringList noPortAsked;
    QList<QByteArray> noPortSent;
    bool connectedWithoutPort = true;
    QString defaultText;
    int defaultDevice = -1;
    int probesBeforeReconnect = 0, probesAfterReconnect = 0;
    Protocol *afterReconnect = nullptr;
    QStringList portMenus;
    bool excludedAfterExclude = false, listedAfterExclude = true, connectedAfterExclude = true;
    bool reconnectedWhenShown = false, includedAgain = false, listedAfterInclude = false;
    bool optimizeStored = false, settingsEnabled = false;
    bool optimizeStoredOff = true, settingsEnabledOff = true;

    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        auto *startFrom = window.findChild<QComboBox *>(QStringLiteral("cbCutOrigin"));
        ASSERT_NE(startFrom, nullptr);
        startFrom->setCurrentIndex(startFrom->findText(QStringLiteral("Absolute Coords")));
        ASSERT_EQ(startFrom->currentText(), QStringLiteral("Absolute Coords"));

        // The Move dock shows the live overrides while a job runs, the jog pad again after it.
        auto *move = window.findChild<MoveLaserWidget *>();
        ASSERT_NE(move, nullptr);
        grbl.lineMicros = 300000; // every line keeps the controller busy
        grbl.resetJob();
        clickShown(window, "pbStart");
        adjustDuringJob = waitFor([&] { return move->adjustPageShown(); }, 30000);
        clickShown(window, "pbStop");
        waitFor([] { return !CurrentProtocol->IsBusy(); }, 60000);
        adjustAfterJob = !waitFor([&] { return !move->adjustPageShown(); }, 30000);
        grbl.lineMicros = 30;
        ASSERT_TRUE(waitForIdleGrbl());

        // A line typed in the console that the controller answers with ALARM:2: the console comes
        // up with the alarm, and outside absolute coordinates the helper asks once.
        startFrom->setCurrentIndex(startFrom->findText(QStringLiteral("Current Position")));
        ASSERT_EQ(startFrom->currentText(), QStringLiteral("Current Position"));
        auto *consoleDock = window.findChild<QDockWidget *>(QStringLiteral("dwConsole"));
        ASSERT_NE(consoleDock, nullptr);
        consoleDock->hide();
        auto *entry = consoleDock->findChild<QLineEdit *>();
        ASSERT_NE(entry, nullptr);
        script.answerChoice(1); // No
        entry->setText(QStringLiteral("G0 X900"));
        QTest::keyClick(entry, Qt::Key_Return);
        waitFor([&] {
            for (const DialogScript::Question &q : script.questions())
                if (q.title == QLatin1String("ALARM:2 - Common user error"))
                    return true;
            return false;
        }, 30000);
        for (const DialogScript::Question &q : script.questions())
            alarmAsked << q.title;
        consoleShown = consoleDock->isVisible();
        consoleText = consoleDock->findChild<QPlainTextEdit *>()->toPlainText();
        ASSERT_TRUE(waitForIdleGrbl());

        // The device chosen in the list that must frame first traces the square's corners, laser
        // off, instead of burning it.
        auto *devices = window.findChild<QComboBox *>(QStringLiteral("cbDeviceList"));
        ASSERT_NE(devices, nullptr);
        devices->setCurrentIndex(devices->findText(QStringLiteral("Framing GRBL")));
        ASSERT_TRUE(waitFor([] { return CurrentDevice && CurrentDevice->DisplayName == QLatin1String("Framing GRBL"); }));
        ASSERT_TRUE(waitForIdleGrbl());
        framingDevice = CurrentDevice->DisplayName;
        startFrom->setCurrentIndex(startFrom->findText(QStringLiteral("Absolute Coords")));
        grbl.resetJob();
        clickShown(window, "pbStart");
        waitFor([&] { return grbl.jobLines().size() >= 5; }, 30000);
        waitFor([] { return !CurrentProtocol->IsBusy(); }, 30000);
        framedInsteadOfStart = grbl.jobLines();

        // The port list: its first entry names no port, so the device lets the controller go and
        // keeps its stored port; the port chosen again connects and is stored.
        auto *ports = window.findChild<QComboBox *>(QStringLiteral("cbSerialPort"));
        ASSERT_NE(ports, nullptr);
        const int portIndex = ports->findText(rig.pty.path);
        ASSERT_GT(portIndex, 0);
        probesBeforeNoPort = grbl.buildInfoQueries;
        ports->setCurrentIndex(0);
        QTest::qWait(500); // a probe would have arrived by now
        probesWhileNoPort = grbl.buildInfoQueries;
        connectedWithoutPort = CurrentProtocol && CurrentProtocol->CanSend();
        CurrentDevice->GetString("CommPort", portAfterNoPort);
        // Start without a port names why and sends nothing.
        const int askedBefore = script.questions().size();
        grbl.resetJob();
        clickShown(window, "pbStart");
        QTest::qWait(300);
        for (int i = askedBefore; i < script.questions().size(); ++i)
            noPortAsked << script.questions().at(i).title;
        noPortSent = grbl.jobLines();
        ports->setCurrentIndex(portIndex);
        ASSERT_TRUE(waitForIdleGrbl());
        probesAfterPort = grbl.buildInfoQueries;
        CurrentDevice->GetString("CommPort", portAfterChoice);

        // A right click on the device list makes the current device the default.
        auto *label = window.findChild<QLabel *>(QStringLiteral("messageLabel"));
        ASSERT_NE(label, nullptr);
        label->clear();
        stepsRightClick(devices);
        defaultText = label->text();
        defaultDevice = GlobalPrefs->defaultDevice;

        // A right click on the Devices button connects the device anew.
        probesBeforeReconnect = grbl.buildInfoQueries;
        stepsRightClick(window.findChild<QPushButton *>(QStringLiteral("pbDevices")));
        ASSERT_TRUE(waitFor([&] { return grbl.buildInfoQueries > probesBeforeReconnect; }, 30000));
        ASSERT_TRUE(waitForIdleGrbl());
        afterReconnect = CurrentProtocol;
        probesAfterReconnect = grbl.buildInfoQueries;

        // The port list's menu: the port in use excluded lets the controller go and the list
        // loses it; shown again, it reconnects; included, it stays.
        const QString pty = rig.pty.path;
        portMenus << menuOf(ports, QStringLiteral("Exclude %1").arg(pty)).join(QLatin1Char('|'));
        excludedAfterExclude = GlobalPrefs->serialPortExcludes.contains(pty);
        listedAfterExclude = ports->findText(pty) >= 0;
        QTest::qWait(300);
        connectedAfterExclude = CurrentProtocol && CurrentProtocol->CanSend();
        int probes = grbl.buildInfoQueries;
        portMenus << menuOf(ports, QStringLiteral("Show Excluded")).join(QLatin1Char('|'));
        reconnectedWhenShown = waitFor([&] { return grbl.buildInfoQueries > probes; }, 30000) && waitForIdleGrbl();
        portMenus << menuOf(ports, QStringLiteral("Include %1").arg(pty)).join(QLatin1Char('|'));
        ASSERT_TRUE(waitForIdleGrbl());
        includedAgain = !GlobalPrefs->serialPortExcludes.contains(pty);
        listedAfterInclude = ports->findText(pty) >= 0;
        portMenus << menuOf(ports, QString()).join(QLatin1Char('|'));

        // The optimisation box stores the preference and offers its settings only while checked.
        auto *optimize = window.findChild<QCheckBox *>(QStringLiteral("cbOptimize"));
        ASSERT_NE(optimize, nullptr);
        ASSERT_TRUE(optimize->isVisible());
        ASSERT_FALSE(optimize->isChecked());
        QTest::mouseClick(optimize, Qt::LeftButton);
        optimizeStored = GlobalPrefs->optimizeOptimizeCuts;
        settingsEnabled = window.findChild<QPushButton *>(QStringLiteral("pbOptimizationSettings"))->isEnabled();
        QTest::mouseClick(optimize, Qt::LeftButton);
        optimizeStoredOff = GlobalPrefs->optimizeOptimizeCuts;
        settingsEnabledOff = window.findChild<QPushButton *>(QStringLiteral("pbOptimizationSettings"))->isEnabled();
    });
    grbl.stop();

    EXPECT_TRUE(adjustDuringJob);
    EXPECT_FALSE(adjustAfterJob);

    EXPECT_TRUE(alarmAsked.contains(QStringLiteral("ALARM:2 - Common user error"))) << alarmAsked.join(" / ").toStdString();
    EXPECT_TRUE(consoleShown);
    EXPECT_TRUE(consoleText.contains(QStringLiteral("ALARM:2"))) << consoleText.toStdString();

    EXPECT_EQ(framingDevice, QStringLiteral("Framing GRBL"));
    const QByteArray framed = framedInsteadOfStart.join('\n');
    EXPECT_EQ(stepsSorted(visitedPoints(framedInsteadOfStart)), (QList<QPointF>{{10, 10}, {10, 60}, {60, 10}, {60, 60}}))
        << framed.toStdString();
    EXPECT_FALSE(framed.contains("M3") || framed.contains("M4")) << "a frame, not the job: " << framed.toStdString();

    EXPECT_EQ(probesWhileNoPort, probesBeforeNoPort) << "nothing opened without a port";
    EXPECT_FALSE(connectedWithoutPort);
    EXPECT_EQ(portAfterNoPort, rig.pty.path);
    // The machine's own ports are excluded, so no port is present at all.
    EXPECT_EQ(noPortAsked, QStringList{QStringLiteral("No device found")});
    EXPECT_TRUE(noPortSent.isEmpty()) << noPortSent.join(' ').constData();
    EXPECT_GT(probesAfterPort, probesWhileNoPort);
    EXPECT_EQ(portAfterChoice, rig.pty.path);

    EXPECT_EQ(defaultText, QStringLiteral("Default device changed"));
    EXPECT_EQ(defaultDevice, 1);

    EXPECT_NE(afterReconnect, nullptr);
    EXPECT_GT(probesAfterReconnect, probesBeforeReconnect);

    // The menus, by hand from the rules: a port not excluded offers "Exclude"; with an exclusion
    // "Show Excluded"; in that mode an excluded port offers "Include" and the mode "Hide Excluded".
    const QString enter = QStringLiteral("Enter port path\u2026");
    const QString pty = rig.pty.path;
    const bool ownPorts = !SerialPortInfo::availablePorts().isEmpty();
    ASSERT_EQ(portMenus.size(), 4);
    EXPECT_EQ(portMenus[0], (QStringList{QStringLiteral("Exclude %1").arg(pty)} + (ownPorts ? QStringList{"Show Excluded"} : QStringList{})
                             + QStringList{enter}).join(QLatin1Char('|')));
    EXPECT_EQ(portMenus[1], (QStringList{"Show Excluded", enter}).join(QLatin1Char('|')));
    EXPECT_EQ(portMenus[2], (QStringList{QStringLiteral("Include %1").arg(pty), "Hide Excluded", enter}).join(QLatin1Char('|')));
    EXPECT_EQ(portMenus[3], (QStringList{QStringLiteral("Exclude %1").arg(pty)} + (ownPorts ? QStringList{"Show Excluded"} : QStringList{})
                             + QStringList{enter}).join(QLatin1Char('|')));
    EXPECT_TRUE(excludedAfterExclude);
    EXPECT_FALSE(listedAfterExclude);
    EXPECT_FALSE(connectedAfterExclude);
    EXPECT_TRUE(reconnectedWhenShown);
    EXPECT_TRUE(includedAgain);
    EXPECT_TRUE(listedAfterInclude);

    EXPECT_TRUE(optimizeStored);
    EXPECT_TRUE(settingsEnabled);
    EXPECT_FALSE(optimizeStoredOff);
    EXPECT_FALSE(settingsEnabledOff);
}

// Each device opens its own stored port, though the box still shows the port of the device
// before: that port is listed first, so the first-port fallback would pick the wrong one.
TEST(InProcessMachineSteps, AChosenDeviceOpensItsOwnStoredPortNotTheOneShownBefore)
{
    DeviceOnPty rig;
    PtyPair secondPty;
    ASSERT_TRUE(secondPty.valid());
    GrblResponder second(secondPty.master, 128);
    second.start();
    ASSERT_TRUE(rig.write(twoPortPrefs(rig.pty.path, secondPty.path), QStringLiteral("Square.ztrl2"), StepsSquare));

    struct Seen
    {
        QString listed;
        QString shown;
        int openedProbes = 0, otherProbes = 0;
        long long otherBytes = -1; // taken in by the other controller once the chosen one answered
    };
    Seen toSecond, backToFirst;

    runOnDevice(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &) {
        auto *devices = window.findChild<QComboBox *>(QStringLiteral("cbDeviceList"));
        auto *ports = window.findChild<QComboBox *>(QStringLiteral("cbSerialPort"));
        ASSERT_NE(devices, nullptr);
        ASSERT_NE(ports, nullptr);
        ASSERT_EQ(ports->currentText(), rig.pty.path);
        // Chooses the device in the list; once its controller answered the probe and is idle,
        // waits for it to get more of the status traffic, which the other does not share.
        const auto choose = [&](const QString &name, GrblResponder &opened, GrblResponder &other, Seen &seen) {
            const int openedProbes = opened.buildInfoQueries, otherProbes = other.buildInfoQueries;
            devices->setCurrentIndex(devices->findText(name));
            ASSERT_TRUE(waitFor([&] { return CurrentDevice && CurrentDevice->DisplayName == name; }));
            waitFor([&] { return opened.buildInfoQueries > openedProbes || other.buildInfoQueries > otherProbes; }, 30000);
            ASSERT_TRUE(waitForIdleGrbl());
            const long long otherBytes = other.bytesHandled();
            const long long openedBytes = opened.bytesHandled();
            waitFor([&] { return opened.bytesHandled() > openedBytes + 10; }, 30000);
            seen.otherBytes = other.bytesHandled() - otherBytes;
            seen.openedProbes = opened.buildInfoQueries - openedProbes;
            seen.otherProbes = other.buildInfoQueries - otherProbes;
            QStringList listed;
            for (int k = 0; k < ports->count(); ++k)
                listed << ports->itemText(k);
            seen.listed = listed.join(QLatin1String(" | "));
            seen.shown = ports->currentText();
        };
        choose(QStringLiteral("Second GRBL"), second, rig.grbl, toSecond);
        choose(QStringLiteral("First GRBL"), rig.grbl, second, backToFirst);
    });
    second.stop();

    // Both ports listed, the one shown before first; the chosen device's own port opened.
    const QString choose = QStringLiteral("(Choose)");
    EXPECT_EQ(toSecond.listed, (QStringList{choose, rig.pty.path, secondPty.path}).join(QLatin1String(" | ")));
    EXPECT_EQ(toSecond.shown, secondPty.path);
    EXPECT_GE(toSecond.openedProbes, 1) << "the second controller got no probe";
    EXPECT_EQ(toSecond.otherProbes, 0) << "the first controller was probed";
    EXPECT_EQ(toSecond.otherBytes, 0) << "the first controller got bytes";

    EXPECT_EQ(backToFirst.listed, (QStringList{choose, secondPty.path, rig.pty.path}).join(QLatin1String(" | ")));
    EXPECT_EQ(backToFirst.shown, rig.pty.path);
    EXPECT_GE(backToFirst.openedProbes, 1) << "the first controller got no probe";
    EXPECT_EQ(backToFirst.otherProbes, 0) << "the second controller was probed";
    EXPECT_EQ(backToFirst.otherBytes, 0) << "the second controller got bytes";
}

namespace {

// One project per layer power on layer C00, a 20 mm square.
QByteArray powerProject(int power)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                          "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/>"
                          "<maxPower Value=\"%1\"/></CutSetting>"
                          "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"20\" H=\"20\" Cr=\"0\">"
                          "<XForm>1 0 0 1 40 40</XForm></Shape></ZentrelProject>\n")
        .arg(power)
        .toUtf8();
}

// The maximum power of layer C00 in a layer list; -1 when the list has no C00.
double c00Power(const QVector<CutSetting *> &list)
{
    for (const CutSetting *s : list)
        if (s && s->layer && s->layer->index == 0)
            return s->mainSubLayer().maxPower;
    return -1;
}

} // namespace

// A fiber galvo keeps its own layer lists: leaving it stores them into it, and a new project on
// it starts from them again, though the layers saved for every other device changed meanwhile.
TEST(InProcessMachineSteps, AFiberDeviceKeepsItsLayersAcrossADeviceSwitch)
{
    DeviceOnPty rig;
    FakeJczBoard board;
    board.present = false; // the layers need no board
    UsbAccess::setInstance(&board);
    const QByteArray prefs = QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0,
        "LoadDefaultCutLayers": false, "SerialPortExcludes": [%2], "DeviceList": [
        {"Name": "JCZFiber", "Type": "LibUSB", "DisplayName": "Shop fiber", "Width": 110, "Height": 110,
         "HomeOnStartup": false, "isGalvo": true, "Settings": {"RequireFrameBeforeStart": false}},
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop GRBL", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "%1"}}]})")
                                 .arg(rig.pty.path, ownPortsJson())
                                 .toUtf8();
    ASSERT_TRUE(rig.write(prefs, QStringLiteral("Power37.ztrl2"), powerProject(37)));
    ASSERT_TRUE(rig.box.writeFile(QStringLiteral("Power12.ztrl2"), powerProject(12)));

    double opened = -1, fiberAfterLeaving = -1, openedOnGrbl = -1, grblKept = -1, fiberAfterGrbl = -1;
    double newOnFiber = -1;
    char **argv = rig.argv(QStringLiteral("Power37.ztrl2"));
    RunZentrel(rig.box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        [&] {
            ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QLatin1String("Power37")); }));
            opened = c00Power(vectorLayers);
            const QVector<DeviceProfile *> &devices = GlobalPrefs->deviceList;
            ASSERT_EQ(devices.size(), 2);
            auto *list = window.findChild<QComboBox *>(QStringLiteral("cbDeviceList"));
            ASSERT_NE(list, nullptr);

            list->setCurrentIndex(list->findText(QStringLiteral("Shop GRBL")));
            ASSERT_TRUE(waitFor([] { return CurrentDevice && CurrentDevice->DisplayName == QLatin1String("Shop GRBL"); }));
            fiberAfterLeaving = c00Power(devices.at(0)->CutList);

            // On the GRBL the layers change with the project opened; they are the ones saved for
            // every device that keeps none of its own.
            script.answerFiles({rig.box.path(QStringLiteral("Power12.ztrl2"))});
            window.findChild<QAction *>(QStringLiteral("action_Open"))->trigger();
            ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QLatin1String("Power12")); }));
            openedOnGrbl = c00Power(vectorLayers);

            list->setCurrentIndex(list->findText(QStringLiteral("Shop fiber")));
            ASSERT_TRUE(waitFor([] { return CurrentDevice && CurrentDevice->DisplayName == QLatin1String("Shop fiber"); }));
            grblKept = c00Power(devices.at(1)->CutList);
            fiberAfterGrbl = c00Power(devices.at(0)->CutList);

            window.findChild<QAction *>(QStringLiteral("action_New"))->trigger();
            ASSERT_TRUE(waitFor([&] { return !window.windowTitle().startsWith(QLatin1String("Power12")); }));
            newOnFiber = c00Power(vectorLayers);
        }();
        QCoreApplication::quit();
    });
    UsbAccess::setInstance(nullptr);

    EXPECT_EQ(opened, 37);
    EXPECT_EQ(fiberAfterLeaving, 37) << "the fiber's layers were not stored when it was left";
    EXPECT_EQ(openedOnGrbl, 12);
    EXPECT_EQ(grblKept, -1) << "a GRBL keeps no layers of its own";
    EXPECT_EQ(fiberAfterGrbl, 37) << "the fiber lost its own layers or took the GRBL's";
    EXPECT_EQ(newOnFiber, 37) << "a new project on the fiber did not start from its own layers";
}
