// What the whole program, started with "-d", writes in its debug log for a support case, and how
// a design given on its command line opens: the program runs in the test's process on one GRBL
// controller on a pseudo-terminal, the test acting once the window is shown.
#include "DebugLog.h"
#include "GrblProgramRig.h"
#include "GroupShape.h"
#include "Prefs.h"
#include "ProjectDocument.h"
#include "RectShape.h"
#include "SerialIdentitySource.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A namespace of its own: the unity build joins this file with others of the same helpers' names.
namespace support_log {

const QByteArray SquareProject = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                 "<Shape Type=\"Rect\" W=\"20\" H=\"10\" Cr=\"0\"/></ZentrelProject>\n";

// Two squares 10 mm wide side by side: a drawing of two shapes.
const QByteArray TwoSquaresSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
    "<rect x=\"10\" y=\"80\" width=\"10\" height=\"10\" fill=\"none\" stroke=\"#000000\"/>"
    "<rect x=\"30\" y=\"80\" width=\"10\" height=\"10\" fill=\"none\" stroke=\"#000000\"/></svg>";

// The GRBL preferences with the program-wide settings given (JSON members, each with its comma).
QByteArray prefsWith(const QString &port, const QByteArray &settings)
{
    QByteArray prefs = prefsWithOneGrbl(port);
    prefs.insert(prefs.indexOf('{') + 1, settings);
    return prefs;
}

// The debug log's texts, the time and kind in front and the place behind (a debug build adds
// one) taken off.
QStringList logTexts()
{
    QFile f(DebugLogPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (QString line : QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const int kind = line.indexOf(QLatin1String(": "));
        if (kind < 0)
            continue;
        line = line.mid(kind + 2);
        const int place = line.lastIndexOf(QLatin1String(" ("));
        if (place > 0 && line.endsWith(QLatin1Char(')')) && line.indexOf(QLatin1Char(':'), place) > 0)
            line.truncate(place);
        out << line;
    }
    return out;
}

int countOf(const QStringList &lines, const QString &text)
{
    int n = 0;
    for (const QString &line : lines)
        n += line.contains(text) ? 1 : 0;
    return n;
}

// Runs the program with "-d" and the project, debug logging switched off again after it.
void runLogging(DeviceOnPty &rig, const QString &project, const std::function<void(MainWindow &, DialogScript &)> &steps)
{
    char **argv = rig.box.argv({QStringLiteral("-d"), QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"),
                                rig.prefs, rig.box.path(project)});
    const QString title = QFileInfo(project).completeBaseName();
    RunZentrel(rig.box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        failOnUnexpectedQuestions(script);
        [&] {
            ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(title); }));
            ASSERT_TRUE(waitForIdleGrbl());
            steps(window, script);
        }();
        QCoreApplication::quit();
    });
    SetDebugLogging(false);
}

// A made-up /sys with two USB serial ports: ttyUSB0 on a CH340 (1a86:7523, logged in decimal as
// 6790 and 29987) and ttyACM1 on a board whose vendor file does not read: vendor 0, product 0x6015
// (24597).
class MadeUpPorts
{
public:
    MadeUpPorts() : source(dir.path())
    {
        const QString usb = dir.filePath(QStringLiteral("devices/usb1/1-1"));
        QDir().mkpath(usb + QStringLiteral("/1-1:1.0/ttyUSB0"));
        write(usb + QStringLiteral("/idVendor"), "1a86\n");
        write(usb + QStringLiteral("/idProduct"), "7523\n");
        write(usb + QStringLiteral("/manufacturer"), "QinHeng\n");
        write(usb + QStringLiteral("/product"), "USB Serial\n");
        write(usb + QStringLiteral("/serial"), "A1B2\n");
        const QString acm = dir.filePath(QStringLiteral("devices/usb1/1-2"));
        QDir().mkpath(acm + QStringLiteral("/1-2:1.0"));
        write(acm + QStringLiteral("/idVendor"), "zzzz\n");
        write(acm + QStringLiteral("/idProduct"), "6015\n");
        QDir().mkpath(dir.filePath(QStringLiteral("class/tty/ttyUSB0")));
        QDir().mkpath(dir.filePath(QStringLiteral("class/tty/ttyACM1")));
        QFile::link(usb + QStringLiteral("/1-1:1.0/ttyUSB0"), dir.filePath(QStringLiteral("class/tty/ttyUSB0/device")));
        QFile::link(acm + QStringLiteral("/1-2:1.0"), dir.filePath(QStringLiteral("class/tty/ttyACM1/device")));
        SerialIdentitySource::setInstance(&source);
    }
    ~MadeUpPorts() { SerialIdentitySource::setInstance(nullptr); }

private:
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    QTemporaryDir dir;
    SerialIdentitySource source;
};

} // namespace support_log

using namespace support_log;

// A design closed while shapes it made live on is a leak: the log says how many are left. New
// closes a design that leaves none and the log says nothing; Open closes one while the test holds
// two shapes of its own, and the log says 2, not counting the opened design's shapes.
TEST(InProcessSupportLog, TheShapeCountAfterCloseIsWrittenWhenShapesAreLeft)
{
    DeviceOnPty rig;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), SquareProject));
    ASSERT_TRUE(rig.box.writeFile(QStringLiteral("two.svg"), TwoSquaresSvg));
    const QString line = QStringLiteral("Shape count after close (should be zero):");
    runLogging(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &script) {
        ASSERT_GT(countOf(logTexts(), QStringLiteral("Enumerating ports:")), 0) << "debug logging is on";
        window.findChild<QAction *>(QStringLiteral("action_New"))->trigger();
        ASSERT_EQ(CurrentDocument->shapeCount(), 0);
        EXPECT_EQ(countOf(logTexts(), line), 0) << "the closed design left shapes behind";

        std::vector<std::unique_ptr<RectShape>> held;
        held.emplace_back(new RectShape);
        held.emplace_back(new RectShape);
        script.answerFiles({rig.box.path(QStringLiteral("two.svg"))});
        window.findChild<QAction *>(QStringLiteral("action_Open"))->trigger();
        ASSERT_EQ(CurrentDocument->shapeCount(), 2);
        const QStringList lines = logTexts();
        ASSERT_EQ(countOf(lines, line), 1) << lines.join('\n').toStdString();
        EXPECT_TRUE(lines.contains(line + QStringLiteral(" 2"))) << lines.join('\n').toStdString();
        held.clear();
    });
}

// Opening the port list writes each port it was made from: its name, whether it is offered, its
// ids, maker, description, place and serial number, and why one is not offered. The one named
// in the exclusion file is told as excluded, and the file is then set aside.
TEST(InProcessSupportLog, RefreshingThePortListWritesEveryPort)
{
    MadeUpPorts ports;
    DeviceOnPty rig;
    ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), SquareProject));
    ASSERT_TRUE(rig.box.writeFile(QStringLiteral("prefs/PortExclude.txt"), "/dev/ttyACM1\n"));
    runLogging(rig, QStringLiteral("Square.ztrl2"), [&](MainWindow &window, DialogScript &) {
        auto *box = window.findChild<QComboBox *>(QStringLiteral("cbSerialPort"));
        ASSERT_TRUE(box);
        const int before = logTexts().size();
        box->showPopup();
        box->hidePopup();
        EXPECT_NE(box->findText(QStringLiteral("/dev/ttyUSB0")), -1);
        EXPECT_EQ(box->findText(QStringLiteral("/dev/ttyACM1")), -1) << "an excluded port is offered";
        const QStringList lines = logTexts().mid(before);
        const QStringList usb = {"Port: /dev/ttyUSB0",         "      Valid Candidate: true",
                                 "      PID: 29987 VID: 6790", "      Manufacturer: QinHeng",
                                 "      Description: USB Serial", "      System Loc: /dev/ttyUSB0",
                                 "      Serial: A1B2"};
        const QStringList acm = {"Port: /dev/ttyACM1",           "      Valid Candidate: false",
                                 "      PID: 24597 VID: 0",      "      Manufacturer: ",
                                 "      Description: ",          "      System Loc: /dev/ttyACM1",
                                 "      Serial: ",               "      Left out: excluded by the user"};
        ASSERT_EQ(lines.count(QStringLiteral("Enumerating ports:")), 1) << lines.join('\n').toStdString();
        for (const QStringList &told : {usb, acm}) {
            const int at = lines.indexOf(told.first());
            ASSERT_GE(at, 0) << lines.join('\n').toStdString();
            EXPECT_EQ(lines.mid(at, told.size()).join('\n').toStdString(), told.join('\n').toStdString());
        }
        EXPECT_EQ(lines.count(QStringLiteral("Port: /dev/ttyUSB0")), 1);
        EXPECT_FALSE(lines.contains(QStringLiteral("      Left out: ") + QStringLiteral("/dev/ttyUSB0")));
        EXPECT_TRUE(QFile::exists(rig.box.path(QStringLiteral("prefs/PortExclude.txt.old"))));
        EXPECT_FALSE(QFile::exists(rig.box.path(QStringLiteral("prefs/PortExclude.txt"))));
    });
}

// A design named on the command line opens as a project of its shapes, ungrouped, with
// "Group imported shapes" on as well as off (on, the drawing stayed one group).
TEST(InProcessOpenDesign, ADesignOnTheCommandLineArrivesUngroupedWhateverTheGroupingPreference)
{
    for (const char *grouping : {"false", "true"}) {
        SCOPED_TRACE(std::string("GroupImportedShapes ") + grouping);
        DeviceOnPty rig;
        const QByteArray setting = QByteArray("\"GroupImportedShapes\": ") + grouping + ", ";
        ASSERT_TRUE(rig.write(prefsWith(rig.pty.path, setting), QStringLiteral("two.svg"), TwoSquaresSvg));
        runOnDevice(rig, QStringLiteral("two.svg"), [&](MainWindow &, DialogScript &) {
            ASSERT_TRUE(GlobalPrefs);
            EXPECT_EQ(GlobalPrefs->groupImportedShapes, QByteArray(grouping) == "true");
            ASSERT_EQ(CurrentDocument->shapeCount(), 2);
            int topLevel = 0;
            for (Shape *s = CurrentDocument->firstShape(); s; s = static_cast<Shape *>(s->next), ++topLevel)
                EXPECT_NE(s->type(), int(Shape::Kind_Group));
            EXPECT_EQ(topLevel, 2);
        });
    }
}
