#include "LayerWindowFixture.h"

#include "CutSettingEdit.h"
#include "CutSettingEditGalvo.h"
#include "DriveEditor.h"
#include "FakeJobProtocol.h"
#include "LaserEvent.h"
#include "Protocol.h"
#include "ProtocolDescriptor.h"
#include "UndoGroup.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Types a value into a box as a user would: select all, type, Return.
void typeInto(QDoubleSpinBox *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// Counts the repaints the window is asked for.
class RepaintCounter : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *e) override
    {
        count += int(e->type()) == LE_Repaint ? 1 : 0;
        return false;
    }
    int count = 0;
};

// The first row's speed and power cell as the list lays it out now: the list is laid out again
// (in posted events) after every edit, so a point taken before an editor ran can miss the row.
QPoint speedCell(QTreeWidget *list)
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return list->visualRect(list->model()->index(0, 3)).center();
}

} // namespace

// As a new user would with a GRBL machine: a double-click on the layer row opens the editor, a
// new speed and start pause typed in and OK make one undo step; Cancel changes nothing.
TEST_F(LayerWindowTest, DoubleClickingALayerRowEditsItThroughTheEditor)
{
    std::unique_ptr<Protocol> grbl(ProtocolDescriptor::CreateProtocol(QStringLiteral("GRBL")));
    ASSERT_NE(grbl, nullptr);
    CurrentProtocol = grbl.get();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    addRect(3);
    SendLaserEvent(LE_LayersChanged);
    ASSERT_EQ(rowNames(), QStringList{"C03"});
    CutSetting *layer = vectorLayers[3];
    const CutSetting before(*layer);
    QTreeWidget *list = tree();
    // Speed and power: the other columns hold switches and a mode box of their own.

    bool opened = false;
    driveEditor<CutSettingEdit>(
        [](CutSettingEdit &editor) {
            EXPECT_EQ(editor.currentIndex, 0);
            typeInto(editor.findChild<QDoubleSpinBox *>(QStringLiteral("sbSpeed")), QStringLiteral("42"));
            typeInto(editor.findChild<QDoubleSpinBox *>(QStringLiteral("sbStartPause")), QStringLiteral("150"));
        },
        QDialogButtonBox::Cancel, &opened);
    // The row is selected first: selecting it lays the quick settings out anew below the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, speedCell(list));
    ASSERT_EQ(window->selectedCutSetting(), layer);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, speedCell(list));
    ASSERT_TRUE(opened);
    EXPECT_EQ(undoCount(), 0) << "Cancel records nothing";
    EXPECT_TRUE(layer->diff(before).isEmpty());

    opened = false;
    driveEditor<CutSettingEdit>(
        [](CutSettingEdit &editor) {
            typeInto(editor.findChild<QDoubleSpinBox *>(QStringLiteral("sbSpeed")), QStringLiteral("42"));
            typeInto(editor.findChild<QDoubleSpinBox *>(QStringLiteral("sbStartPause")), QStringLiteral("150"));
        },
        QDialogButtonBox::Ok, &opened);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, speedCell(list));
    ASSERT_TRUE(opened);
    EXPECT_FLOAT_EQ(layer->subLayers[0].speed, 42.0f);
    EXPECT_FLOAT_EQ(layer->subLayers[0].startDelay, 150.0f) << "milliseconds as typed";
    EXPECT_EQ(undoCount(), 1);
    EXPECT_FALSE(layer->shapeTabs.active) << "the list resets the tab previews after the editor";
    GlobalUndoManager.undo();
    EXPECT_FLOAT_EQ(layer->subLayers[0].speed, before.subLayers[0].speed);
    EXPECT_FLOAT_EQ(layer->subLayers[0].startDelay, before.subLayers[0].startDelay);
}

// Tabs switched on in the editor with a new tab size replace the whole layer in one step, so that
// the tab values the job cuts with and their undo go together.
TEST_F(LayerWindowTest, TabsSwitchedOnInTheEditorReplaceTheLayerInOneStep)
{
    std::unique_ptr<Protocol> grbl(ProtocolDescriptor::CreateProtocol(QStringLiteral("GRBL")));
    ASSERT_NE(grbl, nullptr);
    CurrentProtocol = grbl.get();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    addRect(3);
    SendLaserEvent(LE_LayersChanged);
    CutSetting *layer = vectorLayers[3];
    ASSERT_FALSE(layer->subLayers[0].tabsEnabled);
    const CutSetting before(*layer);
    QTreeWidget *list = tree();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, speedCell(list));
    ASSERT_EQ(window->selectedCutSetting(), layer);

    bool opened = false;
    driveEditor<CutSettingEdit>(
        [](CutSettingEdit &editor) {
            auto *tabs = editor.findChild<QGroupBox *>(QStringLiteral("grp_Tabs"));
            ASSERT_TRUE(tabs && tabs->isCheckable());
            // What a click on the group's check box does.
            tabs->setChecked(true);
            emit tabs->clicked(true);
            typeInto(editor.findChild<QDoubleSpinBox *>(QStringLiteral("sbTabSize")), QStringLiteral("1.5"));
        },
        QDialogButtonBox::Ok, &opened);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, speedCell(list));
    ASSERT_TRUE(opened);
    EXPECT_TRUE(layer->subLayers[0].tabsEnabled);
    EXPECT_FLOAT_EQ(layer->layerTabs.tabSize, 1.5f);
    ASSERT_EQ(undoCount(), 1);
    EXPECT_NE(GlobalUndoManager.newestUndo()->kind(), UndoNode::Kind_Group) << "one replacing step, not field steps";
    GlobalUndoManager.undo();
    EXPECT_TRUE(layer->diff(before).isEmpty()) << "one undo gives the whole layer back";
    EXPECT_FALSE(layer->subLayers[0].tabsEnabled);
}

// On a galvo machine the same double-click opens the galvo editor: a tab value reaches the canvas
// at once, edited timings reach the layer on OK only.
TEST_F(LayerWindowTest, OnAGalvoMachineTheRowOpensTheGalvoEditor)
{
    FakeJobProtocol galvo;
    galvo.galvo = true;
    CurrentProtocol = &galvo;
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    addRect(3);
    SendLaserEvent(LE_LayersChanged);
    CutSetting *layer = vectorLayers[3];
    layer->subLayers[0].tabsEnabled = true;
    layer->layerTabs.manualTabs = false;
    layer->layerTabs.tabsUseSpacing = true;
    layer->layerTabs.tabSpacing = 50.0f;
    layer->updateTabsEnabled();
    const CutSetting before(*layer);
    RepaintCounter repaints;
    window->installEventFilter(&repaints);
    QTreeWidget *list = tree();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, speedCell(list));
    ASSERT_EQ(window->selectedCutSetting(), layer);

    const auto editTimings = [](CutSettingEditGalvo &editor) {
        editor.findChild<QCheckBox *>(QStringLiteral("cbOverrideTiming"))->click();
        editor.findChild<QSpinBox *>(QStringLiteral("sbLaserOnTC"))->setValue(150);
        editor.findChild<QSpinBox *>(QStringLiteral("sbPolyTC"))->setValue(25);
    };
    bool opened = false;
    driveEditor<CutSettingEditGalvo>(
        [&](CutSettingEditGalvo &editor) {
            const int seen = repaints.count;
            editor.findChild<QDoubleSpinBox *>(QStringLiteral("sbTabSpacing"))->setValue(30.0);
            EXPECT_FLOAT_EQ(layer->shapeTabs.tabSpacing, 30.0f) << "the canvas previews the new spacing";
            EXPECT_GT(repaints.count, seen);
            editTimings(editor);
        },
        QDialogButtonBox::Cancel, &opened);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, speedCell(list));
    ASSERT_TRUE(opened) << "the galvo editor opened";
    EXPECT_EQ(undoCount(), 0);
    EXPECT_FALSE(layer->subLayers[0].OverrideGalvoTimings);
    EXPECT_EQ(layer->subLayers[0].LaserOn_TC, before.subLayers[0].LaserOn_TC);

    opened = false;
    driveEditor<CutSettingEditGalvo>(editTimings, QDialogButtonBox::Ok, &opened);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, speedCell(list));
    ASSERT_TRUE(opened);
    EXPECT_TRUE(layer->subLayers[0].OverrideGalvoTimings);
    EXPECT_EQ(layer->subLayers[0].LaserOn_TC, 150);
    EXPECT_EQ(layer->subLayers[0].Polygon_TC, 25);
    EXPECT_EQ(undoCount(), 1);
    window->removeEventFilter(&repaints);
}
