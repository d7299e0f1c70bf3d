// The window's print-and-cut wizard, centre finder and Tivane device information: the two tool
// dialogs open modeless beside the Move dock and give the window back when they close, and the
// device information runs only for a Tivane.
#include "LayerWindowFixture.h"

#include "CenterFinderDialog.h"
#include "EditWindow.h"
#include "MoveDockFakes.h"
#include "MoveLaserWidget.h"
#include "PnCDialog.h"
#include "PrintCutTarget.h"
#include "Protocol_GRBL_Tivane.h"
#include "TivaneDeviceInfo.h"
#include "WorkArea.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <cstdlib>

namespace {

class PrintCutWindowTest : public LayerWindowTest
{
protected:
    void SetUp() override
    {
        LayerWindowTest::SetUp();
        window->resize(1200, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        CurrentProtocol = &machine;
        WorkArea::instance().setBedSizeSecondary(Point2(300, 200));
        // As a selected line laser leaves it; without a device the dock is off.
        child<MoveLaserWidget>("dwMove")->setEnabled(true);
    }
    void TearDown() override
    {
        window->on_actionReset_Print_Cut_triggered();
        LayerWindowTest::TearDown();
        // The work area is program-wide: later tests of this program place shapes by it.
        WorkArea::instance() = savedArea;
    }
    // Presses the dialog's button and lets the window forget it.
    void press(QDialog *dialog, QDialogButtonBox::StandardButton which)
    {
        dialog->findChild<QDialogButtonBox *>()->button(which)->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // While a tool dialog is open only the canvas and the Move dock are usable.
    void expectOpenBesideTheMoveDock(QDialog *dialog)
    {
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_FALSE(dialog->isModal());
        auto *move = child<MoveLaserWidget>("dwMove");
        EXPECT_TRUE(move->isVisible());
        EXPECT_TRUE(move->isEnabled());
        EXPECT_TRUE(window->centralWidget()->isEnabled());
        EXPECT_FALSE(window->menuBar()->isEnabled());
        EXPECT_EQ(window->currentTool(), 1);
    }
    void expectWindowBack(int tool)
    {
        EXPECT_TRUE(window->menuBar()->isEnabled());
        EXPECT_EQ(window->currentTool(), tool);
    }

    FakeDockProtocol machine;
    const WorkArea savedArea = WorkArea::instance();
};

TEST_F(PrintCutWindowTest, TheWizardSetsTargetsThroughTheWindow)
{
    child<QAction>("actionRectangle")->trigger();
    const int drawing = window->currentTool();
    ASSERT_NE(drawing, 1);
    CurrentSelection->add(addRect(0));
    machine.position = Point2(120, 80);
    machine.positionKnown = true;

    window->on_actionPnCWizard_triggered();
    auto *wizard = window->findChild<PnCDialog *>();
    expectOpenBesideTheMoveDock(wizard);
    // A second start only raises the one open.
    window->on_actionPnCWizard_triggered();
    EXPECT_EQ(window->findChildren<PnCDialog *>().size(), 1);

    wizard->findChild<QPushButton *>(QStringLiteral("pbSetFirst"))->click();
    EXPECT_TRUE(window->printCutTargets()[0].valid);
    EXPECT_FLOAT_EQ(window->printCutTargets()[0].laser.x, 120.0f);
    EXPECT_TRUE(child<QAction>("actionSet_First_Target_Position")->isChecked());
    EXPECT_EQ(wizard->findChild<QStackedWidget *>()->currentWidget()->objectName(), QStringLiteral("page_2"));

    press(wizard, QDialogButtonBox::Close);
    EXPECT_EQ(window->findChild<PnCDialog *>(), nullptr);
    expectWindowBack(drawing);
}

// Both targets set in the wizard, then Scaled: the output is aligned and the wizard closes.
TEST_F(PrintCutWindowTest, TheWizardsAlignButtonAlignsTheOutput)
{
    Shape *a = addRect(0);
    Shape *b = addRect(0);
    b->translate(Point2(40, 0));
    machine.positionKnown = true;
    const int before = window->currentTool();
    window->on_actionPnCWizard_triggered();
    auto *wizard = window->findChild<PnCDialog *>();
    ASSERT_NE(wizard, nullptr);
    CurrentSelection->add(a);
    machine.position = Point2(100, 50);
    wizard->findChild<QPushButton *>(QStringLiteral("pbSetFirst"))->click();
    CurrentSelection->clear();
    CurrentSelection->add(b);
    machine.position = Point2(140, 50);
    wizard->findChild<QPushButton *>(QStringLiteral("pbSetSecond"))->click();
    ASSERT_EQ(wizard->findChild<QStackedWidget *>()->currentWidget()->objectName(), QStringLiteral("page_3"));

    child<QAction>("actionAlign_Output_to_Targets_no_scaling")->setChecked(true);
    wizard->findChild<QPushButton *>(QStringLiteral("pbAlignOutput"))->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window->findChild<PnCDialog *>(), nullptr);
    EXPECT_TRUE(child<QAction>("actionAlign_Output_to_Targets")->isChecked());
    EXPECT_FALSE(child<QAction>("actionAlign_Output_to_Targets_no_scaling")->isChecked());
    expectWindowBack(before);
}

// Set First and Set Second Target mark the targets on the canvas: a red circle round the first,
// a blue one round the second, green round both once the output is aligned with scaling.
TEST_F(PrintCutWindowTest, SetTargetsDrawCirclesOnTheCanvas)
{
    Shape *a = addRect(0);
    Shape *b = addRect(0);
    a->translate(Point2(100, 80));
    b->translate(Point2(160, 80));
    auto *canvas = child<EditWindow>("ewEdit");
    canvas->zoomToRect(Point2(60, 40), Point2(220, 130));
    machine.positionKnown = true;
    // Where the 5-pixel pen of a circle round a target passes: its radius is half the target's
    // 10 mm side, straight above its centre.
    const auto ringPixel = [&](Shape *target) {
        const Rect2 box = target->boundingBox();
        const Point2 centre(box.x + box.width * 0.5f, box.y + box.height * 0.5f);
        const Point2 top = canvas->worldToScreen(centre + Point2(0, 5));
        const QImage shot = canvas->grab().toImage();
        return shot.pixelColor(qRound(top.x), qRound(top.y));
    };
    const auto isPure = [](const QColor &c, int r, int g, int bl) {
        return std::abs(c.red() - r) < 40 && std::abs(c.green() - g) < 40 && std::abs(c.blue() - bl) < 40;
    };
    const QColor before = ringPixel(a);
    EXPECT_FALSE(isPure(before, 255, 0, 0)) << "no target, no circle";

    CurrentSelection->add(a);
    machine.position = Point2(100, 50);
    child<QAction>("actionSet_First_Target_Position")->trigger();
    ASSERT_TRUE(window->printCutTargets()[0].valid);
    QColor c = ringPixel(a);
    EXPECT_TRUE(isPure(c, 255, 0, 0)) << c.name().toStdString();
    EXPECT_FALSE(isPure(ringPixel(b), 0, 0, 255)) << "the second is not set yet";

    CurrentSelection->clear();
    CurrentSelection->add(b);
    machine.position = Point2(160, 50);
    child<QAction>("actionSet_Second_Target_Position")->trigger();
    ASSERT_TRUE(window->printCutTargets()[1].valid);
    c = ringPixel(b);
    EXPECT_TRUE(isPure(c, 0, 0, 255)) << c.name().toStdString();

    child<QAction>("actionAlign_Output_to_Targets")->trigger();
    ASSERT_TRUE(child<QAction>("actionAlign_Output_to_Targets")->isChecked());
    for (Shape *target : {a, b}) {
        c = ringPixel(target);
        EXPECT_TRUE(isPure(c, 0, 255, 0)) << c.name().toStdString();
    }

    window->on_actionReset_Print_Cut_triggered();
    c = ringPixel(a);
    EXPECT_TRUE(c == before) << c.name().toStdString();
}

// The centre finder asks the active machine and jogs it through the Move dock.
TEST_F(PrintCutWindowTest, TheCentreFinderMeasuresAndJogsTheActiveMachine)
{
    machine.positionKnown = true;
    const int before = window->currentTool();
    window->on_actionCenter_Finder_triggered();
    auto *finder = window->findChild<CenterFinderDialog *>();
    expectOpenBesideTheMoveDock(finder);
    const Point2 edge[] = {{125, 80}, {100, 105}, {80, 65}}; // radius 25 round (100, 80)
    const char *buttons[] = {"pbSetFirst", "pbSetSecond", "pbSetThird"};
    for (int i = 0; i < 3; ++i) {
        machine.position = edge[i];
        finder->findChild<QPushButton *>(QLatin1String(buttons[i]))->click();
    }
    machine.calls.clear();
    finder->findChild<QPushButton *>(QStringLiteral("pbJogToCenter"))->click();
    ASSERT_EQ(machine.calls.size(), 1);
    EXPECT_TRUE(machine.calls.first().startsWith(QStringLiteral("MoveTo 100 80 "))) << machine.calls.first().toStdString();
    EXPECT_TRUE(machine.calls.first().endsWith(QStringLiteral(" 1")));

    press(finder, QDialogButtonBox::Cancel);
    EXPECT_EQ(window->findChild<CenterFinderDialog *>(), nullptr);
    expectWindowBack(before);
}

// A Tivane that answers from the test.
class InfoTivane : public Protocol_GRBL_Tivane
{
public:
    bool ReadDeviceData() override
    {
        ++requests;
        deviceInfo.name = "Tivane T1";
        return true;
    }
    bool ReadTemperatures() override
    {
        ++requests;
        return true;
    }
    int requests = 0;
};

TEST_F(PrintCutWindowTest, DeviceInformationRunsOnlyForATivane)
{
    // Any other device: nothing is shown, so nothing waits here.
    machine.type = QStringLiteral("GRBL");
    window->on_actionTivane_Device_Information_triggered();
    CurrentProtocol = nullptr;
    window->on_actionTivane_Device_Information_triggered();

    InfoTivane tivane;
    CurrentProtocol = &tivane;
    QString seen;
    QTimer::singleShot(200, window.get(), [&] {
        auto *info = qobject_cast<TivaneDeviceInfo *>(QApplication::activeModalWidget());
        ASSERT_NE(info, nullptr);
        seen = info->findChild<QLabel *>(QStringLiteral("lblName"))->text();
        info->accept();
    });
    window->on_actionTivane_Device_Information_triggered();
    EXPECT_EQ(seen, QStringLiteral("Tivane T1"));
    EXPECT_EQ(tivane.requests, 2);
}

} // namespace
