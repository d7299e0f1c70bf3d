// The measure tool as a user reaches it: Alt+M opens the results dialog beside a canvas that
// still takes the mouse, and a drag shows its length, ends and angle while it goes on.
#include "CanvasDrag.h"
#include "KeyboardModifiers.h"
#include "LayerWindowFixture.h"
#include "MeasureToolDialog.h"
#include "Prefs.h"
#include "UITool.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMap>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>

namespace {

QString labelText(QWidget *dialog, const char *name)
{
    auto *label = dialog->findChild<QLabel *>(QLatin1String(name));
    EXPECT_NE(label, nullptr) << name;
    return label ? label->text() : QString();
}

const char *const kValueLabels[] = {"lblNodes", "lblLength", "lblLines", "lblStartPt", "lblCurves", "lblEndPt",
                                    "lblPerimeter", "lblDifference", "lblWidth", "lblAngle", "lblHeight",
                                    "lblArcRadius", "lblClosedOpen", "lblArcCenter", "lblArea"};

} // namespace

TEST_F(LayerWindowTest, AltMOpensTheMeasureDialogAndADragIsMeasuredAsItGoes)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QApplication::setActiveWindow(window.get());
    auto *canvas = child<EditWindow>("ewEdit");
    QAction *measure = child<QAction>("actionMeasure");
    QMap<QWidget *, bool> enabledBefore;
    for (QWidget *w : window->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        enabledBefore.insert(w, w->isEnabled());
    ASSERT_EQ(measure->shortcut(), QKeySequence(QStringLiteral("Alt+M")));
    QTest::keyClick(window.get(), Qt::Key_M, Qt::AltModifier);
    QCoreApplication::processEvents();

    auto *dialog = window->findChild<MeasureToolDialog *>();
    ASSERT_NE(dialog, nullptr) << "Alt+M opened no dialog";
    ASSERT_TRUE(measure->isChecked());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Measurement"));
    for (const char *name : kValueLabels)
        EXPECT_TRUE(labelText(dialog, name).isEmpty()) << name;
    // The window behind waits for the dialog, but its canvas stays usable: that is where the
    // measuring happens.
    EXPECT_FALSE(window->menuBar()->isEnabled());
    EXPECT_TRUE(canvas->isEnabled());
    EXPECT_TRUE(canvas->isEnabledTo(window.get()));

    const Point2 from(20, 20);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, screenPoint(canvas, from));
    const struct
    {
        Point2 to;
        const char *length;
        const char *end;
        const char *difference;
        const char *angle;
    } steps[] = {
        {Point2(45, 20), "25.00 mm", "45.00x, 20.00y", "25.00x, 0.00y", "0.0°"},
        {Point2(70, 20), "50.00 mm", "70.00x, 20.00y", "50.00x, 0.00y", "0.0°"},
        {Point2(120, 20), "100.00 mm", "120.00x, 20.00y", "100.00x, 0.00y", "0.0°"},
        {Point2(20, 120), "100.00 mm", "20.00x, 120.00y", "0.00x, 100.00y", "90.0°"},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.length);
        moveHeld(canvas, s.to);
        EXPECT_EQ(labelText(dialog, "lblStartPt"), QStringLiteral("20.00x, 20.00y"));
        EXPECT_EQ(labelText(dialog, "lblLength"), QString::fromUtf8(s.length));
        EXPECT_EQ(labelText(dialog, "lblEndPt"), QString::fromUtf8(s.end));
        EXPECT_EQ(labelText(dialog, "lblDifference"), QString::fromUtf8(s.difference));
        EXPECT_EQ(labelText(dialog, "lblAngle"), QString::fromUtf8(s.angle));
    }
    // The release over nothing measures no shape: the ruler's values go.
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, screenPoint(canvas, Point2(20, 120)));
    EXPECT_TRUE(labelText(dialog, "lblLength").isEmpty());

    // Another tool closes the dialog and gives the window back whole.
    child<QAction>("actionSelect")->trigger();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->findChild<MeasureToolDialog *>(), nullptr);
    EXPECT_TRUE(window->menuBar()->isEnabled());
    for (auto it = enabledBefore.constBegin(); it != enabledBefore.constEnd(); ++it)
        EXPECT_EQ(it.key()->isEnabled(), it.value()) << it.key()->objectName().toStdString();
}

// A shape under the pointer: its segment while hovering, the whole shape after a click.
TEST_F(LayerWindowTest, TheMeasureToolMeasuresASegmentAndTheClickedShape)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *canvas = child<EditWindow>("ewEdit");
    child<QAction>("actionRectangle")->trigger();
    dragOnCanvas(canvas, Point2(20, 20), Point2(40, 30));
    child<QAction>("actionMeasure")->trigger();
    auto *dialog = window->findChild<MeasureToolDialog *>();
    ASSERT_NE(dialog, nullptr);
    // Hover on the bottom edge, then click there.
    const QPoint onEdge = screenPoint(canvas, Point2(30, 20));
    QMouseEvent hover(QEvent::MouseMove, onEdge, canvas->mapToGlobal(onEdge), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas, &hover);
    EXPECT_EQ(labelText(dialog, "lblLength"), QStringLiteral("20.00 mm"));
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, onEdge);
    EXPECT_EQ(labelText(dialog, "lblWidth"), QStringLiteral("20.00 mm"));
    EXPECT_EQ(labelText(dialog, "lblHeight"), QStringLiteral("10.00 mm"));
    EXPECT_EQ(labelText(dialog, "lblPerimeter"), QStringLiteral("60.00 mm"));
    EXPECT_EQ(labelText(dialog, "lblArea"), QStringLiteral("200.00 mm^2"));
    EXPECT_EQ(labelText(dialog, "lblClosedOpen"), QStringLiteral("Closed"));
    child<QAction>("actionSelect")->trigger();
    QCoreApplication::processEvents();
}

// Shift holds the measured drag to a row, a column or a 45-degree diagonal whose two components
// both take the larger one (not the drag's length), and Escape goes back to the selection tool.
TEST_F(LayerWindowTest, ShiftHoldsTheMeasuredDragAndEscapeEndsTheTool)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *canvas = child<EditWindow>("ewEdit");
    child<QAction>("actionMeasure")->trigger();
    auto *dialog = window->findChild<MeasureToolDialog *>();
    ASSERT_NE(dialog, nullptr);
    const struct
    {
        Point2 to;
        const char *end;
        const char *length;
    } rows[] = {
        {Point2(60, 22), "60.00x, 20.00y", "40.00 mm"},  // nearly level: a row
        {Point2(22, 60), "20.00x, 60.00y", "40.00 mm"},  // nearly upright: a column
        {Point2(60, 57), "60.00x, 60.00y", "56.57 mm"},  // (40, 37): both 40
        {Point2(-17, 60), "-20.00x, 60.00y", "56.57 mm"}, // (-37, 40): both 40, signs kept
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.end);
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, screenPoint(canvas, Point2(20, 20)));
        KeyboardModifiers::hold(Qt::ShiftModifier);
        moveHeld(canvas, row.to);
        KeyboardModifiers::release();
        EXPECT_EQ(labelText(dialog, "lblEndPt"), QString::fromUtf8(row.end));
        EXPECT_EQ(labelText(dialog, "lblLength"), QString::fromUtf8(row.length));
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, screenPoint(canvas, row.to));
    }
    QTest::keyClick(canvas, Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_NE(canvas->tool(), nullptr);
    EXPECT_EQ(QString::fromLatin1(canvas->tool()->name()), QStringLiteral("Selection"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->findChild<MeasureToolDialog *>(), nullptr) << "the dialog goes with its tool";
}

// Where a measurement starts: the press snaps to a shape's corner before the 10 mm grid, to
// where two outlines cross, to the grid away from shapes, to the grid only with object snapping
// off, and to nothing while Ctrl is held.
TEST_F(LayerWindowTest, TheMeasuredDragStartsOnTheSnappedPoint)
{
    window->resize(1200, 800);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *canvas = child<EditWindow>("ewEdit");
    canvas->zoomToRect({-50.0f, -50.0f}, {150.0f, 150.0f});
    for (const auto &box : {std::pair<Point2, Point2>{{21, 23}, {61, 43}}, {{36, 38}, {56, 58}}}) {
        auto *r = new RectShape(box.second.x - box.first.x, box.second.y - box.first.y);
        r->translate((box.first + box.second) * 0.5f);
        r->cutSetting = layerCutSetting(0, false);
        CurrentDocument->addShape(r, true);
    }
    GlobalPrefs->setGridSnapValue(10.0f);
    GlobalPrefs->setGridSnapEnabled(true);
    GlobalPrefs->setObjSnap(10.0f);
    child<QAction>("actionMeasure")->trigger();
    auto *dialog = window->findChild<MeasureToolDialog *>();
    ASSERT_NE(dialog, nullptr);
    const struct
    {
        const char *what;
        bool objectSnap;
        Qt::KeyboardModifiers held;
        Point2 press;
        const char *start;
    } rows[] = {
        {"corner before grid", true, Qt::NoModifier, {20.7f, 22.4f}, "21.00x, 23.00y"},
        {"outlines cross", true, Qt::NoModifier, {36.6f, 43.5f}, "36.00x, 43.00y"},
        {"grid away from shapes", true, Qt::NoModifier, {-29.3f, 79.4f}, "-30.00x, 80.00y"},
        {"object snap off", false, Qt::NoModifier, {20.7f, 22.4f}, "20.00x, 20.00y"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        GlobalPrefs->setObjSnapEnabled(row.objectSnap);
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, screenPoint(canvas, row.press));
        moveHeld(canvas, Point2(100, 120));
        EXPECT_EQ(labelText(dialog, "lblStartPt"), QString::fromUtf8(row.start));
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, screenPoint(canvas, Point2(100, 120)));
    }
    GlobalPrefs->setObjSnapEnabled(true);
    KeyboardModifiers::hold(Qt::ControlModifier);
    QTest::mousePress(canvas, Qt::LeftButton, Qt::ControlModifier, screenPoint(canvas, {20.7f, 22.4f}));
    moveHeld(canvas, Point2(100, 120));
    KeyboardModifiers::release();
    const QString free = labelText(dialog, "lblStartPt");
    EXPECT_NE(free, QStringLiteral("21.00x, 23.00y")) << "Ctrl: no snap";
    EXPECT_NE(free, QStringLiteral("20.00x, 20.00y"));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, screenPoint(canvas, Point2(100, 120)));
    child<QAction>("actionSelect")->trigger();
    QCoreApplication::processEvents();
}
