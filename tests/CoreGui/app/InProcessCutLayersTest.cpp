// The cut layers of the whole program against a GRBL controller on a pseudo-terminal: the order
// the job cuts them in as the user adds layers, and the settings a layer keeps while the design
// is open, both read in the G-code the controller receives.
#include "CanvasDrag.h"
#include "ClickShown.h"
#include "CutSetting.h"
#include "CutSettingEdit.h"
#include "DriveEditor.h"
#include "EditWindow.h"
#include "GrblProgramRig.h"
#include "GroupShape.h"
#include "LayerLists.h"
#include "Prefs.h"
#include "ProjectDocument.h"
#include "Rect2.h"
#include "ShapeList.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// A 50 x 50 mm square with its corner at (10, 10) on layer C00.
const QByteArray SquareProject = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                 "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
                                 "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"50\" H=\"50\" Cr=\"0\">"
                                 "<XForm>1 0 0 1 35 35</XForm></Shape></ZentrelProject>\n";

// A design saved without shapes: it keeps every layer's settings, each with the priority it had.
const QByteArray EmptyProject = "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                "<CutSetting type=\"Cut\"><index Value=\"24\"/><name Value=\"C24\"/>"
                                "<priority Value=\"0\"/></CutSetting>"
                                "<CutSetting type=\"Cut\"><index Value=\"25\"/><name Value=\"C25\"/>"
                                "<priority Value=\"0\"/></CutSetting></ZentrelProject>\n";

// Three squares in the palette colours of C02 (ff0000), C10 (a00000) and C01 (0000ff), left to right.
const QByteArray ThreeColoursSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200mm\" height=\"60mm\" viewBox=\"0 0 200 60\">"
    "<rect x=\"10\" y=\"10\" width=\"30\" height=\"30\" fill=\"none\" stroke=\"#ff0000\"/>"
    "<rect x=\"70\" y=\"10\" width=\"30\" height=\"30\" fill=\"none\" stroke=\"#a00000\"/>"
    "<rect x=\"130\" y=\"10\" width=\"30\" height=\"30\" fill=\"none\" stroke=\"#0000ff\"/>"
    "</svg>\n";

QAction *action(MainWindow &window, const QString &name)
{
    auto *a = window.findChild<QAction *>(name);
    EXPECT_NE(a, nullptr) << name.toStdString();
    return a;
}

// A colour of the palette bar clicked, as the user does.
void clickPalette(MainWindow &window, int slot)
{
    auto *bar = window.findChild<QToolBar *>(QStringLiteral("tbCutPalette"));
    ASSERT_NE(bar, nullptr);
    QAction *colour = action(window, QStringLiteral("actionCut_%1").arg(slot));
    ASSERT_NE(colour, nullptr);
    QWidget *button = bar->widgetForAction(colour);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

// A rectangle drawn with the Rectangle tool, then put on a layer by its colour in the palette.
void drawOnLayer(MainWindow &window, Point2 from, Point2 to, int slot)
{
    auto *canvas = window.findChild<EditWindow *>(QStringLiteral("ewEdit"));
    ASSERT_NE(canvas, nullptr);
    action(window, QStringLiteral("actionRectangle"))->trigger();
    dragOnCanvas(canvas, from, to);
    ASSERT_EQ(window.selection()->count(), 1) << "the new rectangle is selected";
    clickPalette(window, slot);
}

void chooseAbsoluteCoords(MainWindow &window)
{
    auto *box = window.findChild<QComboBox *>(QStringLiteral("cbCutOrigin"));
    ASSERT_NE(box, nullptr);
    const int index = box->findText(QStringLiteral("Absolute Coords"));
    ASSERT_GE(index, 0);
    box->setCurrentIndex(index);
}

// The lines of one job as the controller received them, from a click on Start to the job's end
// ("M2") and the protocol's last "ok".
QList<QByteArray> startedJob(MainWindow &window, GrblResponder &grbl)
{
    chooseAbsoluteCoords(window);
    grbl.resetJob();
    clickShown(window, "pbStart");
    auto *gcode = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
    EXPECT_NE(gcode, nullptr);
    if (!gcode)
        return {};
    EXPECT_TRUE(waitFor([&] { return grbl.jobLines().contains("M2") && gcode->transferDone && !gcode->IsBusy(); }, 60000));
    return grbl.jobLines();
}

struct Placed
{
    QString layer;
    Rect2 bounds;
};

void collectPlaced(Shape *shape, QList<Placed> &out)
{
    for (; shape; shape = shape->nextShape()) {
        if (shape->type() == Shape::Kind_Group)
            collectPlaced(static_cast<GroupShape *>(shape)->firstChild(), out);
        else if (shape->cutSetting)
            out << Placed{shape->cutSetting->name, shape->boundingBox()};
    }
}

bool onOutline(const Rect2 &b, double x, double y)
{
    const double tol = 0.05;
    const bool inside = x >= b.x - tol && x <= b.right() + tol && y >= b.y - tol && y <= b.top() + tol;
    const bool onEdge = std::abs(x - b.x) < tol || std::abs(x - b.right()) < tol || std::abs(y - b.y) < tol
                        || std::abs(y - b.top()) < tol;
    return inside && onEdge;
}

// The layers in the order the job cuts them: each rapid move of the trace goes to the outline of
// one shape of the design, whose layer it names; a layer counts once, where its first cut starts.
QStringList layersInCutOrder(const QList<QByteArray> &lines, const QList<Placed> &placed)
{
    QStringList order;
    double x = 0, y = 0;
    const QRegularExpression word(QStringLiteral("([XY])(-?[0-9.]+)"));
    for (const QByteArray &line : lines) {
        if (!line.startsWith("G0") && !line.startsWith("G1"))
            continue;
        auto it = word.globalMatch(QString::fromLatin1(line));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            (m.captured(1) == QLatin1String("X") ? x : y) = m.captured(2).toDouble();
        }
        if (!line.startsWith("G0 "))
            continue;
        for (const Placed &p : placed)
            if (onOutline(p.bounds, x, y) && !order.contains(p.layer))
                order << p.layer;
    }
    return order;
}

// The program started on the rig's device, with the project when one is named; the steps run once
// the controller is idle.
void runOnGrbl(DeviceOnPty &rig, const QString &project, const std::function<void(MainWindow &, DialogScript &)> &steps)
{
    QStringList args{QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), rig.prefs};
    if (!project.isEmpty())
        args << rig.box.path(project);
    char **argv = rig.box.argv(args);
    RunZentrel(rig.box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        failOnUnexpectedQuestions(script);
        [&] {
            if (!project.isEmpty())
                ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QFileInfo(project).completeBaseName()); }));
            ASSERT_TRUE(waitForIdleGrbl());
            steps(window, script);
        }();
        QCoreApplication::quit();
    });
}

// A double-click on the row of the named layer in the cut-layer list.
void doubleClickRow(MainWindow &window, const QString &layer)
{
    auto *list = window.findChild<QTreeWidget *>(QStringLiteral("tvCutSettings"));
    ASSERT_NE(list, nullptr);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QList<QTreeWidgetItem *> rows = list->findItems(layer, Qt::MatchExactly, 0);
    ASSERT_EQ(rows.size(), 1) << layer.toStdString();
    const QPoint cell = list->visualItemRect(rows.first()).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, cell);
}

// The lengths of the rapid moves of a trace from one point of a shape's outline to another: the
// tabs the laser skips (a square cut whole has none).
QList<double> tabGaps(const QList<QByteArray> &lines, const Rect2 &bounds)
{
    QList<double> gaps;
    bool onOutlineBefore = false;
    double x = 0, y = 0;
    const QRegularExpression word(QStringLiteral("([XY])(-?[0-9.]+)"));
    for (const QByteArray &line : lines) {
        if (!line.startsWith("G0") && !line.startsWith("G1"))
            continue;
        const double fromX = x, fromY = y;
        auto it = word.globalMatch(QString::fromLatin1(line));
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            (m.captured(1) == QLatin1String("X") ? x : y) = m.captured(2).toDouble();
        }
        const bool here = onOutline(bounds, x, y);
        if (line.startsWith("G0 ") && here && onOutlineBefore)
            gaps << std::hypot(x - fromX, y - fromY);
        onOutlineBefore = here;
    }
    return gaps;
}

} // namespace

// A layer emptied and used again keeps the user's settings for as long as the design is open:
// the tabs set in C00's editor still cut the square once it is back on C00 from C01.
TEST(InProcessCutLayers, ALayerEmptiedAndUsedAgainKeepsItsSettings)
{
    DeviceOnPty rig;
    ASSERT_TRUE(rig.box.writeFile(QStringLiteral("prefs/prefs.ini"), prefsWithOneGrbl(rig.pty.path)));
    QList<QByteArray> job;
    Rect2 square;
    bool opened = false;
    float tabSize = 0.0f;
    bool tabsOn = false;
    runOnGrbl(rig, QString(), [&](MainWindow &window, DialogScript &) {
        auto *canvas = window.findChild<EditWindow *>(QStringLiteral("ewEdit"));
        ASSERT_NE(canvas, nullptr);
        drawOnLayer(window, {100.0f, 100.0f}, {160.0f, 160.0f}, 0);
        Shape *rect = window.selection()->count() == 1 ? window.selection()->shapes.at(0) : nullptr;
        ASSERT_NE(rect, nullptr);
        square = rect->boundingBox();
        // A text beside the square, then both on C01 and the square alone back on C00.
        action(window, QStringLiteral("actionEditText"))->trigger();
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, screenPoint(canvas, {250.0f, 130.0f}));
        QTest::keyClicks(canvas, QStringLiteral("Hi"));
        QTest::keyClick(canvas, Qt::Key_Escape);
        action(window, QStringLiteral("actionSelect"))->trigger();
        driveEditor<CutSettingEdit>(
            [](CutSettingEdit &editor) {
                auto *tabs = editor.findChild<QGroupBox *>(QStringLiteral("grp_Tabs"));
                ASSERT_TRUE(tabs && tabs->isCheckable());
                // What a click on the group's check box does.
                tabs->setChecked(true);
                emit tabs->clicked(true);
                editor.findChild<QRadioButton *>(QStringLiteral("rbTabsAuto"))->click();
                auto *size = editor.findChild<QDoubleSpinBox *>(QStringLiteral("sbTabSize"));
                size->setFocus();
                size->selectAll();
                QTest::keyClicks(size, QStringLiteral("2"));
                QTest::keyClick(size, Qt::Key_Return);
            },
            QDialogButtonBox::Ok, &opened, 10000);
        doubleClickRow(window, QStringLiteral("C00"));
        ASSERT_TRUE(opened);
        ASSERT_TRUE(vectorLayers[0]->subLayers[0].tabsEnabled) << "the editor set the tabs";
        action(window, QStringLiteral("actionSelect_All"))->trigger();
        ASSERT_EQ(window.selection()->count(), 2);
        clickPalette(window, 1);
        ASSERT_EQ(rect->cutSetting, vectorLayers[1]);
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, screenPoint(canvas, {450.0f, 300.0f}));
        ASSERT_EQ(window.selection()->count(), 0);
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, screenPoint(canvas, {square.x, 130.0f}));
        ASSERT_EQ(window.selection()->count(), 1);
        ASSERT_EQ(window.selection()->shapes.at(0), rect);
        clickPalette(window, 0);
        ASSERT_EQ(rect->cutSetting, vectorLayers[0]);
        tabsOn = vectorLayers[0]->subLayers[0].tabsEnabled;
        tabSize = vectorLayers[0]->layerTabs.tabSize;
        job = startedJob(window, rig.grbl);
    });
    EXPECT_TRUE(tabsOn);
    EXPECT_FLOAT_EQ(tabSize, 2.0f);
    // Tabs every 50 mm along the 240 mm outline of the 60 mm square: four, each 2 mm long.
    const QList<double> gaps = tabGaps(job, square);
    EXPECT_EQ(gaps.size(), 4) << job.join('\n').toStdString();
    for (double gap : gaps)
        EXPECT_NEAR(gap, 2.0, 0.01);
}

// A layer used for the first time joins the end of the job, whatever its palette number: the
// layers already in use keep their order. After File › New, after File › Open and at the first
// start of a new profile every layer not in use waits unordered, also with the device's default
// layers loaded for each design ("Load default layer settings on new or restart", on for a new
// user); a lower-numbered layer used last used to jump ahead and send the top layer to the end.
TEST(InProcessCutLayers, ALayerUsedFirstJoinsTheEndOfTheJob)
{
    enum class Start { FileNew, FileOpen, FreshProfile };
    const struct Row
    {
        const char *name;
        Start start;
        int palette[3];
        QStringList expected;
    } rows[] = {
        {"File New", Start::FileNew, {5, 6, 4}, {"C05", "C06", "C04"}},
        {"File Open", Start::FileOpen, {25, 26, 24}, {"C25", "C26", "C24"}},
        {"fresh profile", Start::FreshProfile, {15, 16, 14}, {"C15", "C16", "C14"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        DeviceOnPty rig;
        ASSERT_TRUE(rig.write(prefsWithOneGrbl(rig.pty.path), QStringLiteral("Square.ztrl2"), SquareProject));
        ASSERT_TRUE(rig.box.writeFile(QStringLiteral("Empty.ztrl2"), EmptyProject));
        QList<QByteArray> job;
        QList<Placed> placed;
        const QString project = row.start == Start::FileNew ? QStringLiteral("Square.ztrl2") : QString();
        runOnGrbl(rig, project, [&](MainWindow &window, DialogScript &script) {
            ASSERT_TRUE(GlobalPrefs && GlobalPrefs->loadDefaultCutLayers) << "a new user's choice";
            if (row.start == Start::FileNew)
                action(window, QStringLiteral("action_New"))->trigger();
            if (row.start == Start::FileOpen) {
                script.answerFiles({rig.box.path(QStringLiteral("Empty.ztrl2"))});
                action(window, QStringLiteral("action_Open"))->trigger();
                ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QLatin1String("Empty")); }));
            }
            // Left to right across the bed, one square per layer, in the order the layers are used.
            for (int k = 0; k < 3; ++k) {
                const float x = 100.0f + 100.0f * float(k);
                drawOnLayer(window, {x, 100.0f}, {x + 40.0f, 140.0f}, row.palette[k]);
            }
            collectPlaced(CurrentDocument->firstShape(), placed);
            job = startedJob(window, rig.grbl);
        });
        EXPECT_EQ(layersInCutOrder(job, placed), row.expected) << job.join('\n').toStdString();
    }
}

// Layers an import brings join the end as well, in palette order: the user's C04 stays first.
TEST(InProcessCutLayers, ImportedLayersJoinTheEndOfTheJob)
{
    DeviceOnPty rig;
    ASSERT_TRUE(rig.box.writeFile(QStringLiteral("prefs/prefs.ini"), prefsWithOneGrbl(rig.pty.path)));
    ASSERT_TRUE(rig.box.writeFile(QStringLiteral("Three.svg"), ThreeColoursSvg));
    QList<QByteArray> job;
    QList<Placed> placed;
    runOnGrbl(rig, QString(), [&](MainWindow &window, DialogScript &script) {
        drawOnLayer(window, {300.0f, 200.0f}, {340.0f, 240.0f}, 4);
        script.answerFiles({rig.box.path(QStringLiteral("Three.svg"))});
        action(window, QStringLiteral("actionImport"))->trigger();
        ASSERT_TRUE(waitFor([&] { return CurrentDocument->shapeCount() >= 2; }));
        collectPlaced(CurrentDocument->firstShape(), placed);
        job = startedJob(window, rig.grbl);
    });
    ASSERT_EQ(placed.size(), 4);
    EXPECT_EQ(layersInCutOrder(job, placed), (QStringList{"C04", "C01", "C02", "C10"})) << job.join('\n').toStdString();
}
