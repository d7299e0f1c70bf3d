// The framing buttons of the Laser window, in-process: what the outline frame takes from the
// layers, the selection and the bed, the messages when nothing is framed or the device is not
// there, and a device chosen in the device list that frames again on its stored port.
#include "ClickShown.h"
#include "DeviceProfile.h"
#include "GCodeTrace.h"
#include "GrblProgramRig.h"
#include "MessageBoxes.h"
#include "QNumEntry.h"
#include "QXYControl.h"

#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QPalette>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace {

// Two GRBL devices on a 600 x 400 bed: the first on the rig's pseudo-terminal, the second on a
// port that does not exist. Shapes beyond the bed are left out in absolute coordinates.
QByteArray prefsWithTwoGrbls(const QString &port)
{
    return QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DiscardOutOfBoundsShapes": true,
        "DeviceList": [
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop GRBL", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "%1"}},
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Spare GRBL", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "/dev/zt-no-such-port"}}]})")
        .arg(port)
        .toUtf8();
}

QByteArray rect(int cutIndex, int w, int h, int cx, int cy)
{
    return QStringLiteral("<Shape Type=\"Rect\" CutIndex=\"%1\" W=\"%2\" H=\"%3\" Cr=\"0\"><XForm>1 0 0 1 %4 %5</XForm></Shape>")
        .arg(cutIndex)
        .arg(w)
        .arg(h)
        .arg(cx)
        .arg(cy)
        .toUtf8();
}

// A: (10, 10)-(60, 60) on the cut layer C00; B: (100, 10)-(120, 30) on the tool layer T1, which
// never outputs; C: (10, 200)-(30, 220) on C01, whose frame box is off; D: (590, 100)-(610, 120)
// on C00, across the bed's right edge.
QByteArray layersProject()
{
    return "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
           "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
           "<CutSetting type=\"Cut\"><index Value=\"1\"/><name Value=\"C01\"/><frame Value=\"0\"/></CutSetting>"
           "<CutSetting type=\"Tool\"><index Value=\"30\"/></CutSetting>"
           + rect(0, 50, 50, 35, 35) + rect(30, 20, 20, 110, 20) + rect(1, 20, 20, 20, 210)
           + rect(0, 20, 20, 600, 110) + "</ZentrelProject>\n";
}

QList<QPointF> sorted(QList<QPointF> points)
{
    std::sort(points.begin(), points.end(), [](const QPointF &a, const QPointF &b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    return points;
}

struct Asked
{
    QString title;
    QString text;
    int picture;
    bool operator==(const Asked &o) const { return title == o.title && text == o.text && picture == o.picture; }
};

std::ostream &operator<<(std::ostream &os, const Asked &a)
{
    return os << a.title.toStdString() << " / " << a.text.toStdString() << " (picture " << a.picture << ")";
}

} // namespace

// One program run walks the outline frame through its roads. The hull corners below are worked
// out by hand from the four rectangles: lower edge (10, 10)-(120, 10), the points on that edge
// in between are not corners.
TEST(InProcessFrame, OutlineFrameTakesWhatItShouldAndNamesWhyNot)
{
    DeviceOnPty rig;
    GrblResponder &grbl = rig.grbl;
    ASSERT_TRUE(rig.write(prefsWithTwoGrbls(rig.pty.path), QStringLiteral("Layers.ztrl2"), layersProject()));

    QList<QPointF> walked, selected, afterSwitch;
    QList<QByteArray> nothingSelectedSent;
    QVector<Asked> nothingSelected;
    QString spareName, spareStoredPort, spareShownPort;
    struct Cue
    {
        bool selectionOriginEnabled;
        QColor shown, expected;
    };
    QVector<Cue> cues;
    runOnDevice(rig, QStringLiteral("Layers.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        script.onUnexpected = nullptr; // the messages are what this test reads
        auto *startFrom = window.findChild<QComboBox *>(QStringLiteral("cbCutOrigin"));
        ASSERT_NE(startFrom, nullptr);
        startFrom->setCurrentIndex(startFrom->findText(QStringLiteral("Absolute Coords")));
        ASSERT_EQ(startFrom->currentText(), QStringLiteral("Absolute Coords"));

        auto askedSince = [&](int from) {
            QVector<Asked> list;
            for (int i = from; i < script.questions().size(); ++i) {
                const DialogScript::Question &q = script.questions().at(i);
                list.append({q.title, q.text, q.picture});
            }
            return list;
        };
        auto outline = [&] {
            grbl.resetJob();
            clickShown(window, "pbOFrame");
            waitFor([&] { return grbl.jobLines().size() >= 5; }, 30000);
            waitFor([&] { return !CurrentProtocol->IsBusy(); }, 30000);
            return sorted(visitedPoints(grbl.jobLines()));
        };

        // The walk: C00 and the tool layer; not C01 (frame off), not D (across the edge).
        walked = outline();

        // Cut Selected Graphics with nothing selected.
        auto *cutSelected = window.findChild<QCheckBox *>(QStringLiteral("cbCutSelected"));
        ASSERT_NE(cutSelected, nullptr);
        QTest::mouseClick(cutSelected, Qt::LeftButton);
        ASSERT_TRUE(cutSelected->isChecked());
        int from = script.questions().size();
        grbl.resetJob();
        clickShown(window, "pbOFrame");
        QTest::qWait(300); // a traced line would have arrived by now
        nothingSelected = askedSince(from);
        nothingSelectedSent = grbl.jobLines();

        // The start-from list reads greener in absolute coordinates, redder otherwise, and the
        // selection origin is offered with Cut Selected Graphics only outside absolute coordinates.
        auto *selectionOrigin = window.findChild<QCheckBox *>(QStringLiteral("cbSelectionOrigin"));
        ASSERT_NE(selectionOrigin, nullptr);
        const QColor text = window.palette().color(QPalette::Text);
        auto raised = [](int c) { return std::min(255, c + 64); };
        cues.append({selectionOrigin->isEnabled(), startFrom->palette().color(QPalette::Active, QPalette::Text),
                     QColor(text.red(), raised(text.green()), text.blue())});
        startFrom->setCurrentIndex(startFrom->findText(QStringLiteral("Current Position")));
        ASSERT_EQ(startFrom->currentText(), QStringLiteral("Current Position"));
        cues.append({selectionOrigin->isEnabled(), startFrom->palette().color(QPalette::Inactive, QPalette::Text),
                     QColor(raised(text.red()), text.green(), text.blue())});
        startFrom->setCurrentIndex(startFrom->findText(QStringLiteral("Absolute Coords")));
        cues.append({selectionOrigin->isEnabled(), startFrom->palette().color(QPalette::Disabled, QPalette::Text),
                     QColor(text.red(), raised(text.green()), text.blue())});

        // Everything selected: every selected shape, whatever its layer's frame box or the bed.
        window.findChild<QAction *>(QStringLiteral("actionSelect_All"))->trigger();
        selected = outline();
        QTest::mouseClick(cutSelected, Qt::LeftButton);
        ASSERT_FALSE(cutSelected->isChecked());

        // The spare device, chosen in the device list: its stored port is gone and it cannot
        // choose one itself, so it takes the first port of the list and keeps it.
        auto *devices = window.findChild<QComboBox *>(QStringLiteral("cbDeviceList"));
        ASSERT_NE(devices, nullptr);
        ASSERT_EQ(devices->count(), 2);
        devices->setCurrentIndex(1);
        // By the device: the new protocol may take the freed one's address.
        ASSERT_TRUE(waitFor([&] {
            return CurrentProtocol && CurrentDevice && CurrentDevice->DisplayName == QLatin1String("Spare GRBL");
        }));
        ASSERT_NE(CurrentDevice, nullptr);
        spareName = CurrentDevice->DisplayName;
        CurrentDevice->GetString("CommPort", spareStoredPort);
        spareShownPort = window.findChild<QComboBox *>(QStringLiteral("cbSerialPort"))->currentText();

        // Back to the shop's device: it opens its stored port again and frames there.
        devices->setCurrentIndex(0);
        ASSERT_TRUE(waitFor([&] { return CurrentProtocol && CurrentProtocol->CanSend(); }, 30000));
        ASSERT_TRUE(waitForIdleGrbl());
        afterSwitch = outline();
    });
    grbl.stop();

    const QList<QPointF> aAndB{{10, 10}, {10, 60}, {60, 60}, {120, 10}, {120, 30}};
    EXPECT_EQ(walked, aAndB);
    EXPECT_TRUE(nothingSelectedSent.isEmpty());
    EXPECT_EQ(nothingSelected,
              (QVector<Asked>{{"Nothing Selected", "You have 'Cut Selected Graphics' enabled, but have not selected anything.",
                               MessagePicture_Warning}}));
    EXPECT_EQ(selected, (QList<QPointF>{{10, 10}, {10, 220}, {30, 220}, {120, 10}, {610, 100}, {610, 120}}));
    ASSERT_EQ(cues.size(), 3);
    const bool enabled[] = {false, true, false};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cues[i].selectionOriginEnabled, enabled[i]);
        EXPECT_EQ(cues[i].shown, cues[i].expected) << cues[i].shown.name().toStdString();
    }
    EXPECT_EQ(spareName, QStringLiteral("Spare GRBL"));
    EXPECT_EQ(spareStoredPort, rig.pty.path);
    EXPECT_EQ(spareShownPort, rig.pty.path);
    EXPECT_EQ(afterSwitch, aAndB);
}

// A device whose port is not there: Frame names it as critical, the outline frame as a warning;
// Pause and Stop do nothing without a device that takes commands.
TEST(InProcessFrame, WithoutTheDevicePresentTheFramingButtonsSaySo)
{
    ProgramSandbox box;
    ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"), QByteArray(R"({"AutoCheckForUpdates": false,
        "DefaultDevice": 0, "DeviceList": [{"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop GRBL",
        "Width": 600, "Height": 400, "HomeOnStartup": false, "Settings": {"CommPort": "/dev/zt-no-such-port"}}]})")));
    ASSERT_TRUE(box.writeFile(QStringLiteral("Layers.ztrl2"), layersProject()));
    char **argv = box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), box.path(QStringLiteral("prefs")),
                            box.path(QStringLiteral("Layers.ztrl2"))});
    QVector<Asked> asked;
    QString pauseText;
    RunZentrel(box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        [&] {
            ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QLatin1String("Layers")); }));
            ASSERT_TRUE(waitFor([] { return CurrentProtocol != nullptr; }));
            ASSERT_FALSE(CurrentProtocol->CanSend());
            ASSERT_FALSE(CurrentProtocol->ConnectionAvailable());
            const int from = script.questions().size();
            clickShown(window, "pbFrame");
            clickShown(window, "pbOFrame");
            clickShown(window, "pbPause");
            clickShown(window, "pbStop");
            pauseText = window.findChild<QPushButton *>(QStringLiteral("pbPause"))->text();
            for (int i = from; i < script.questions().size(); ++i) {
                const DialogScript::Question &q = script.questions().at(i);
                asked.append({q.title, q.text, q.picture});
            }
        }();
        QCoreApplication::quit();
    });
    const QString title = QStringLiteral("No device found");
    const QString text = QStringLiteral("The laser does not appear to be connected to your computer");
    EXPECT_EQ(asked, (QVector<Asked>{{title, text, MessagePicture_Critical}, {title, text, MessagePicture_Warning}}));
    EXPECT_EQ(pauseText, QStringLiteral("Pause"));
}

namespace {

// The widest X a trace reaches.
double rightmostX(const QList<QByteArray> &lines)
{
    double x = -1e9;
    for (const QPointF &p : visitedPoints(lines))
        x = std::max(x, p.x());
    return x;
}

} // namespace

// Frame and the outline frame show the rows the job will burn: a data file changed after the
// project was opened is read again, so a text of its first field frames wider once that field is
// longer, and narrow again once it is short.
TEST(InProcessFrame, FrameReadsTheVariableTextDataAgain)
{
    DeviceOnPty rig;
    GrblResponder &grbl = rig.grbl;
    const QString csv = rig.box.path(QStringLiteral("names.csv"));
    ASSERT_TRUE(rig.box.writeFile(QStringLiteral("names.csv"), "I\nI\nI\n"));
    const QByteArray project =
        "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
        "<VariableText><Start Value=\"0\"/><End Value=\"2\"/><Current Value=\"0\"/><Increment Value=\"1\"/>"
        "<AutoAdvance Value=\"0\"/><Filename Value=\"" + csv.toUtf8() + "\"/></VariableText>"
        "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
        "<Shape Type=\"Text\" CutIndex=\"0\" Font=\"DejaVu Sans\" Str=\"%0\" Eval=\"2\" H=\"20\" LS=\"0\" LnS=\"0\""
        " Ah=\"0\" Av=\"0\" Weld=\"1\"><XForm>1 0 0 1 100 100</XForm></Shape></ZentrelProject>\n";
    ASSERT_TRUE(rig.write(prefsWithTwoGrbls(rig.pty.path), QStringLiteral("Names.ztrl2"), project));
    double narrow = 0, wide = 0, outlineNarrow = 0;
    runOnDevice(rig, QStringLiteral("Names.ztrl2"), [&](MainWindow &window, DialogScript &) {
        auto *startFrom = window.findChild<QComboBox *>(QStringLiteral("cbCutOrigin"));
        ASSERT_NE(startFrom, nullptr);
        startFrom->setCurrentIndex(startFrom->findText(QStringLiteral("Absolute Coords")));
        auto frame = [&] {
            grbl.resetJob();
            clickShown(window, "pbFrame");
            waitFor([&] { return grbl.jobLines().size() >= 8; }, 30000);
            waitFor([&] { return !CurrentProtocol->IsBusy(); }, 30000);
            return rightmostX(grbl.jobLines());
        };
        narrow = frame();
        ASSERT_TRUE(rig.box.writeFile(QStringLiteral("names.csv"), "WWWWWW\nWWWWWW\nWWWWWW\n"));
        wide = frame();
        // The outline frame reads it again as well.
        ASSERT_TRUE(rig.box.writeFile(QStringLiteral("names.csv"), "I\nI\nI\n"));
        grbl.resetJob();
        clickShown(window, "pbOFrame");
        waitFor([&] { return grbl.jobLines().size() >= 4; }, 30000);
        waitFor([&] { return !CurrentProtocol->IsBusy(); }, 30000);
        outlineNarrow = rightmostX(grbl.jobLines());
    });
    grbl.stop();
    // One "I" of 20 mm type is a few millimetres wide, six "W"s far more than 50 mm.
    EXPECT_GT(narrow, 100.0);
    EXPECT_GT(wide - narrow, 50.0) << narrow << " then " << wide;
    EXPECT_GT(outlineNarrow, 100.0);
    EXPECT_LT(outlineNarrow, narrow + 1.0) << "the outline of one I, " << outlineNarrow;
}

namespace {

// A 100 x 50 mm rectangle from (100, 75) to (200, 125) on C00.
QByteArray wideRectProject()
{
    return "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
           "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
           + rect(0, 100, 50, 150, 100) + "</ZentrelProject>\n";
}

} // namespace

// A width typed into the tool bar and not confirmed is the one the head traces, however the frame
// is asked for: no frame moves the focus, so from a key or a menu command the box would still hold
// it uncommitted, and the head would trace the old outline while Start burns the new one. 200
// typed over 100 about the rectangle's centre (150, 100) puts its corners at x 50 and 250; with
// the aspect locked, as for a new user, the height doubles too, to y 50 and 150.
TEST(InProcessFrame, AWidthBeingTypedIsWhatTheHeadTraces)
{
    enum Road { Key, Menu };
    const struct {
        const char *what;
        Road road;
        Qt::KeyboardModifiers modifiers; // with R
        const char *action;
    } rows[] = {
        {"Frame, Alt+R", Key, Qt::AltModifier, nullptr},
        {"Frame Laser menu command", Menu, Qt::NoModifier, "actionFrame_Laser"},
        {"outline frame, Alt+Shift+R", Key, Qt::AltModifier | Qt::ShiftModifier, nullptr},
        {"Rubber Band Frame Laser menu command", Menu, Qt::NoModifier, "actionRubber_Band_Frame_Laser"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        DeviceOnPty rig;
        GrblResponder &grbl = rig.grbl;
        ASSERT_TRUE(rig.write(prefsWithTwoGrbls(rig.pty.path), QStringLiteral("Wide.ztrl2"), wideRectProject()));
        QList<QPointF> traced;
        bool focusKept = false;
        runOnDevice(rig, QStringLiteral("Wide.ztrl2"), [&](MainWindow &window, DialogScript &) {
            auto *startFrom = window.findChild<QComboBox *>(QStringLiteral("cbCutOrigin"));
            ASSERT_NE(startFrom, nullptr);
            startFrom->setCurrentIndex(startFrom->findText(QStringLiteral("Absolute Coords")));
            QNumEntry *width = nullptr;
            ASSERT_NO_FATAL_FAILURE(typeOverTheWidth(window, QStringLiteral("100.000"), QStringLiteral("200"), width));
            grbl.resetJob();
            if (r.road == Key)
                QTest::keyClick(width, Qt::Key_R, r.modifiers);
            else
                window.findChild<QAction *>(QLatin1String(r.action))->trigger();
            // The four corners and the way back to the first.
            waitFor([&] { return visitedPoints(grbl.jobLines()).size() >= 4; }, 30000);
            waitFor([&] { return !CurrentProtocol->IsBusy(); }, 30000);
            traced = sorted(visitedPoints(grbl.jobLines()));
            focusKept = width->hasFocus();
        });
        grbl.stop();
        EXPECT_EQ(traced, (QList<QPointF>{{50, 50}, {50, 150}, {250, 50}, {250, 150}}));
        EXPECT_TRUE(focusKept) << "the box being typed in keeps the focus";
    }
}
