/*
 * Checks the list of cut layers in the layer window, in both directions between the layers and the
 * tree. Tests set up layers and shapes, send an event such as LE_LayersChanged, and read the rows,
 * texts and cell widgets back. Others click a cell widget or move a row and expect the change in
 * the layer, as one undo step. The layers, the current protocol and the library lookup are globals
 * that the list reads when it builds a row, so they have to be set before the rebuild.
 */
#include "LayerWindowFixture.h"

#include "CutCheckBox.h"
#include "CutComboBox.h"
#include "CutLayerList.h"
#include "CutLibraryEntry.h"
#include "LaserEvent.h"
#include "LaserEvent_Arg.h"
#include "Protocol_JCZFiber.h"
#include "Protocol_Ruida.h"

#include <QDragTreeWidget.h>
#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QWheelEvent>

namespace {

// Runs the function with a message handler that collects the text of each message. The handler
// must be a plain function pointer, so the lambda captures nothing and reaches the list through a
// static pointer. Calls must not be nested, since an inner one leaves sink null while the outer
// handler is in use.
QStringList logDuring(const std::function<void()> &run)
{
    static QStringList *sink = nullptr;
    QStringList lines;
    sink = &lines;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &m) { sink->append(m); });
    run();
    // The old handler goes back before sink is cleared. In the other order a message in between
    // would be written through a null pointer.
    qInstallMessageHandler(previous);
    sink = nullptr;
    return lines;
}

// The one entry that findLinked can return. A test that points it at a local entry has to reset it
// before that entry goes out of scope.
CutLibraryEntry *linkedEntry = nullptr;
// Serves as the library lookup: it returns the entry when the path matches, and null for another
// path or when no entry is set.
CutLibraryEntry *findLinked(const QString &path)
{
    return linkedEntry && linkedEntry->path() == path ? linkedEntry : nullptr;
}

class CutLayerListTest : public LayerWindowTest
{
protected:
    void rebuild() { SendLaserEvent(LE_LayersChanged); }
    QTreeWidgetItem *row(int r) { return tree()->topLevelItem(r); }
    // Finds the check box within a cell. Column 4 switches the output, 5 the visibility and 6 the
    // air assist, while column 3 has a Frame box on tool rows. The widget is looked up on each
    // call, so a rebuilt row does not leave a stale pointer.
    CutCheckBox *box(int r, int column) { return CutCheckBox::inCell(tree()->itemWidget(row(r), column)); }
    // Gives null when the mode cell holds plain text and no combo box, which the tests use to tell
    // the two apart.
    CutComboBox *mode(int r) { return qobject_cast<CutComboBox *>(tree()->itemWidget(row(r), 2)); }
};

} // namespace

// A keeps priority 0. B claims the same 0 and is sent to the end, and C, with -1, has no place
// yet. C is placed before the duplicate, so the order is A 0, C 1, B 2.
TEST_F(CutLayerListTest, UnorderedAndDuplicatePrioritiesGoBehind)
{
    addRect(1);
    addRect(2);
    addRect(3);
    vectorLayers[1]->priority = 0; // A
    vectorLayers[2]->priority = 0; // B
    vectorLayers[3]->priority = -1; // C
    const QStringList log = logDuring([this] { rebuild(); });
    EXPECT_EQ(rowNames(), (QStringList{"C01", "C03", "C02"}));
    EXPECT_EQ(log.count(QStringLiteral("Found two cut settings with same priority")), 1);
    EXPECT_EQ(vectorLayers[1]->priority, 0);
    EXPECT_EQ(vectorLayers[3]->priority, 1);
    EXPECT_EQ(vectorLayers[2]->priority, 2);
    EXPECT_EQ(undoCount(), 0) << "ordering is not an undo step";
}

// One row for each kind of layer shows which cells hold text and which a widget. A vector layer of
// two passes reads "Multi" in both columns, while an image layer of two passes still shows "Image"
// and a speed and power.
TEST_F(CutLayerListTest, ModeAndSpeedPowerCells)
{
    CutSetting *line = vectorLayers[1];
    CutSetting *multi = vectorLayers[2];
    multi->subLayers.append(SubLayer());
    CutSetting *image = imageLayers[3];
    CutSetting *multiImage = imageLayers[4];
    multiImage->subLayers.append(SubLayer());
    line->subLayers.first().speed = 12.5f;
    line->subLayers.first().maxPower = 40.0f;
    addRect(1);
    addRect(2);
    addBitmap(3);
    addBitmap(4);
    addRect(30);
    rebuild();
    const QVector<CutSetting *> rows = window->cutLayerList()->rowSettings();
    // Looks a row up by its layer, so the table does not depend on the order of the list. A
    // missing layer gives -1, which the loop catches before using it.
    auto rowOf = [&](CutSetting *s) { return int(rows.indexOf(s)); };
    ASSERT_EQ(rows.size(), 5);
    struct Row
    {
        const char *name;
        CutSetting *setting;
        QString modeText;
        bool modeBox;
        QString speedPower;
    };
    const Row table[] = {
        {"line", line, QString(), true, QStringLiteral("12.5 / 40.0")},
        {"two passes", multi, QStringLiteral("Multi"), false, QStringLiteral("Multi")},
        {"image", image, QStringLiteral("Image"), false, QStringLiteral("100.0 / 20.0")},
        {"image of two passes", multiImage, QStringLiteral("Image"), false, QStringLiteral("100.0 / 20.0")},
        {"tool", vectorLayers[30], QStringLiteral("Tool"), false, QString()},
    };
    for (const Row &t : table) {
        SCOPED_TRACE(t.name);
        const int r = rowOf(t.setting);
        ASSERT_GE(r, 0);
        EXPECT_EQ(row(r)->text(2), t.modeText);
        EXPECT_EQ(mode(r) != nullptr, t.modeBox);
        // The tool row leaves this text empty to skip the comparison. Its column 3 holds the Frame
        // box, which is checked after the loop.
        if (!t.speedPower.isEmpty())
            EXPECT_EQ(row(r)->text(3), t.speedPower);
    }
    // A tool row has a Frame switch and no Output or Air switch.
    const int tool = rowOf(vectorLayers[30]);
    ASSERT_NE(box(tool, 3), nullptr);
    EXPECT_EQ(box(tool, 3)->text(), QStringLiteral("Frame"));
    EXPECT_TRUE(box(tool, 4)->isHidden());
    EXPECT_TRUE(box(tool, 6)->isHidden());
    EXPECT_FALSE(box(tool, 5)->isHidden());
    EXPECT_EQ(row(rowOf(image))->text(0), QStringLiteral("C03"));
    EXPECT_EQ(row(tool)->toolTip(0), QStringLiteral("T1"));
}

// Each default flag replaces its own half of the text: the speed first, then the power as well.
// Without a protocol the flags are ignored and the stored 100.0 and 35.0 are shown.
TEST_F(CutLayerListTest, DeviceDefaultsShowDashes)
{
    Protocol_Ruida ruida;
    CurrentProtocol = &ruida;
    SubLayer &sub = vectorLayers[1]->subLayers.first();
    sub.defaultSpeed = true;
    sub.maxPower = 35.0f;
    EXPECT_EQ(CutLayerList::speedPowerText(vectorLayers[1], &ruida), QStringLiteral("--- / 35.0"));
    sub.defaultPower1 = true;
    EXPECT_EQ(CutLayerList::speedPowerText(vectorLayers[1], &ruida), QStringLiteral("--- / ---"));
    EXPECT_EQ(CutLayerList::speedPowerText(vectorLayers[1], nullptr), QStringLiteral("100.0 / 35.0"));
}

TEST_F(CutLayerListTest, WheelOverModeScrollsInsteadOfChanging)
{
    addRect(1);
    rebuild();
    ASSERT_NE(mode(0), nullptr);
    const int before = mode(0)->currentIndex();
    // An angle of -120 is one notch of an ordinary wheel. A plain QComboBox would step to another
    // entry on it, so an unchanged index shows that the event was kept away from the box.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(mode(0), &wheel);
    EXPECT_EQ(mode(0)->currentIndex(), before);
    EXPECT_EQ(undoCount(), 0);
}

// Each edit must add exactly one step, and undo and redo must switch the layer's value back and
// forth. The edits build on one another in the same row, so the count is compared with its value
// before each edit.
TEST_F(CutLayerListTest, CellEditsAreUndoSteps)
{
    addRect(1);
    rebuild();
    CutSetting *s = vectorLayers[1];
    struct Row
    {
        const char *name;
        std::function<void()> edit;
        std::function<bool()> done;
    };
    // The Show, Output and Air boxes start checked, so one click turns each off. For Show this
    // means that hide becomes true.
    const Row rows[] = {
        {"hide", [this] { box(0, 5)->click(); }, [s] { return s->hide; }},
        {"output off", [this] { box(0, 4)->click(); }, [s] { return !s->doOutput; }},
        {"air off", [this] { box(0, 6)->click(); }, [s] { return !s->subLayers.first().runBlower; }},
        {"fill", [this] { mode(0)->setCurrentIndex(1); }, [s] { return s->subLayers.first().type == 1; }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const int before = undoCount();
        r.edit();
        EXPECT_EQ(undoCount(), before + 1);
        EXPECT_TRUE(r.done());
        checkUndoRedo([&] { EXPECT_TRUE(r.done()); }, [&] { EXPECT_FALSE(r.done()); });
    }
    // Checking Show again clears hide.
    box(0, 5)->click();
    EXPECT_FALSE(s->hide);
    EXPECT_TRUE(box(0, 5)->isChecked());
}

TEST_F(CutLayerListTest, DraggingTheThirdRowToTheTopIsOneStep)
{
    addRect(1);
    addRect(2);
    addRect(3);
    rebuild();
    ASSERT_EQ(rowNames(), (QStringList{"C01", "C02", "C03"}));
    auto *drag = qobject_cast<QDragTreeWidget *>(tree());
    // The move below needs the drag widget's itemMoved signal, so the tree has to be of that type.
    ASSERT_NE(drag, nullptr);
    // What the widget's drop does: move the row, then announce it.
    QTreeWidgetItem *moved = drag->takeTopLevelItem(2);
    drag->insertTopLevelItem(0, moved);
    emit drag->itemMoved(2, 0);
    // Moving C03 to the top also shifts C01 and C02 down by one. The new priorities still have to
    // form a single step.
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Change cut priority"));
    const QStringList after{"C03", "C01", "C02"};
    EXPECT_EQ(rowNames(), after);
    checkUndoRedo([&] { EXPECT_EQ(rowNames(), after); },
                  [&] { EXPECT_EQ(rowNames(), (QStringList{"C01", "C02", "C03"})); });
}

// Model 5 gets the plain on/off tip, models 6 and 7 the one for high and low air. The tip is set
// while a row is built, hence the rebuild after each change of model.
TEST_F(CutLayerListTest, AirTipAndColumnFollowTheDevice)
{
    addRect(1);
    Protocol_Ruida ruida;
    CurrentProtocol = &ruida;
    const struct { int model; const char *tip; } rows[] = {
        {5, "Enable/Disable air assist for this layer"},
        {6, "Set high/low air assist for this layer"},
        {7, "Set high/low air assist for this layer"},
    };
    for (const auto &r : rows) {
        ruida.controllerModel = r.model;
        rebuild();
        EXPECT_EQ(box(0, 6)->toolTip(), QLatin1String(r.tip)) << r.model;
    }
    window->fitLayerListToDevice();
    EXPECT_FALSE(tree()->isColumnHidden(6));
    Protocol_JCZFiber galvo;
    CurrentProtocol = &galvo;
    // The column is fitted to the current protocol when this is called, so it has to be called
    // again after the device changes.
    window->fitLayerListToDevice();
    EXPECT_TRUE(tree()->isColumnHidden(6));
}

// A linked layer showed the library's values after a rebuild but its own after a row refresh.
TEST_F(CutLayerListTest, LinkedRowReadsTheSameAfterRebuildAndRefresh)
{
    CutLibraryEntry entry;
    entry.material = QStringLiteral("Ply");
    entry.thickness = 3.0f;
    entry.description = QStringLiteral("Cut");
    // The entry differs from the layer's own values set below in speed, 7 against 50, and in
    // power, 90 against 10. The text thus shows which of the two was read.
    entry.setting.subLayers.first().speed = 7.0f;
    entry.setting.subLayers.first().maxPower = 90.0f;
    entry.setting.subLayers.first().runBlower = false;
    linkedEntry = &entry;
    FindCutLibraryEntry = &findLinked;
    CutSetting *s = vectorLayers[1];
    s->LinkPath = entry.path();
    s->subLayers.first().speed = 50.0f;
    s->subLayers.first().maxPower = 10.0f;
    addRect(1);
    rebuild();
    // Puts the text, the mode and the air box, with their enabled states, into one list, so that a
    // single comparison covers the whole row.
    auto look = [this] {
        return QStringList{row(0)->text(3), QString::number(mode(0)->currentIndex()),
                           QString::number(mode(0)->isEnabled()), QString::number(box(0, 6)->isChecked()),
                           QString::number(box(0, 6)->isEnabled())};
    };
    const QStringList rebuilt = look();
    EXPECT_EQ(rebuilt.first(), QStringLiteral("7.0 / 90.0"));
    // This event refreshes the one row in place, where rebuild() makes the list anew. Both ways
    // must read the values through the link.
    SendLaserEvent(LE_CutSettingChanged, s);
    EXPECT_EQ(look(), rebuilt);
    // The entry is a local of this test, so the global lookup must not lead to it once the test
    // has returned.
    FindCutLibraryEntry = nullptr;
    linkedEntry = nullptr;
}

// Two shapes on layer 2 select its row. Shapes on layers 1 and 2 have no row in common, and the
// list then keeps the row it had.
TEST_F(CutLayerListTest, SelectionOfShapesSelectsTheirCommonRow)
{
    RectShape *a = addRect(1);
    RectShape *b = addRect(2);
    RectShape *c = addRect(2);
    rebuild();
    select({b, c});
    SendLaserEvent(LE_SelectionChanged);
    EXPECT_EQ(window->selectedCutSetting(), vectorLayers[2]);
    select({a, b});
    SendLaserEvent(LE_SelectionChanged);
    EXPECT_EQ(window->selectedCutSetting(), vectorLayers[2]) << "no common layer leaves the list";
    // The selected layer survives a rebuild.
    rebuild();
    EXPECT_EQ(window->selectedCutSetting(), vectorLayers[2]);
}

TEST_F(CutLayerListTest, HeaderMenuOffersTheColumnsCommands)
{
    EXPECT_EQ(window->cutLayerList()->buildHeaderMenu(QPoint(1, 1)), nullptr) << "no rows, no menu";
    addRect(1);
    rebuild();
    // The left edge of column 5 plus 2 pixels lies inside that header section. The position
    // decides which column's commands the menu offers.
    const int x = tree()->header()->sectionViewportPosition(5) + 2;
    // The caller owns the menu that is returned, so it is held in a unique_ptr.
    std::unique_ptr<QMenu> menu(window->cutLayerList()->buildHeaderMenu(QPoint(x, 2)));
    ASSERT_NE(menu, nullptr);
    QStringList names;
    // The object names are compared in menu order, so a command that is missing, added or moved
    // fails the test.
    for (QAction *a : menu->actions())
        names << a->objectName();
    EXPECT_EQ(names, (QStringList{"actionShow_all_cut_layers", "actionHide_all_cut_layers",
                                  "actionInvert_visible_cut_layers", "actionSort_Cuts_Last"}));
}
