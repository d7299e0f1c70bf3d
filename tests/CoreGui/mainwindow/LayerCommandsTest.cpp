/*
 * Drives the layer list and the colour palette of a window, partly through its own actions and
 * buttons and partly through LayerCommands objects built on the window's panel state. The layer
 * lists, the current palette index, the current document and the undo manager are globals that
 * window, commands and tests share. Most tests add shapes, refresh the list with rebuild(), select
 * a row and run a command. They then compare settings, row names and the number of undo steps, and
 * checkUndoRedo() takes one check for the changed state and one for the state before it.
 */
#include "LayerWindowFixture.h"

#include "CutLayer.h"
#include "KeyboardModifiers.h"
#include "LaserEvent.h"
#include "LayerCommands.h"
#include "LayerCutSettings.h"
#include "Protocol_Ruida.h"
#include "UndoGroup.h"

#include <QAction>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

namespace {

class LayerCommandsTest : public LayerWindowTest
{
protected:
    void TearDown() override
    {
        // A held Shift key would otherwise carry over into the next test.
        KeyboardModifiers::release();
        LayerWindowTest::TearDown();
    }
    // Shapes added straight to the document do not show up in the list by themselves. Rows should
    // be read or selected only after this event.
    void rebuild() { SendLaserEvent(LE_LayersChanged); }
};

} // namespace

// A click on a colour either moves the whole selection and becomes one undo step, or changes
// nothing at all. Slots 30 and 31 are tool layers.
TEST_F(LayerCommandsTest, PaletteClicks)
{
    struct Row
    {
        const char *name;
        int slot;
        bool withBitmap;
        bool manualTabs;      // the rectangle has tabs placed by hand on a layer with tabs on
        bool automaticTarget; // the new slot's layer uses automatic tabs
        int answer;           // -1: no question expected
        bool recorded;
    };
    const Row rows[] = {
        {"colour with rectangle and bitmap", 5, true, false, false, -1, true},
        {"tool colour with a bitmap", 30, true, false, false, -1, false},
        {"automatic tabs refused", 6, false, true, true, 0, false},
        {"automatic tabs accepted", 6, false, true, true, 1, true},
        {"tool colour over manual tabs refused", 31, false, true, false, 0, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh window and document per row.
        TearDown();
        // The window, the document and the shapes are all replaced, so pointers from the previous
        // row must not be used after this.
        SetUp();
        RectShape *rect = addRect(0);
        QVector<Shape *> picked{rect};
        BitmapShape *bitmap = nullptr;
        if (row.withBitmap) {
            bitmap = addBitmap(0);
            picked.append(bitmap);
        }
        if (row.manualTabs) {
            // Puts a hand-placed tab on the rectangle while its own layer has tabs on. This is
            // what makes the move to automatic tabs or to a tool layer ask first.
            vectorLayers[0]->setTabsEnabled(true);
            rect->tabs[0] = {Point2(5.0f, 0.0f)};
            rect->setUser(Shape::manualTabs, true);
        }
        vectorLayers[row.slot]->layerTabs.manualTabs = !row.automaticTarget;
        select(picked);
        // An answer is queued only where a question is expected. The questions are then counted as
        // a difference from before the click.
        if (row.answer >= 0)
            script.answerMessage(row.answer == 1);
        const int questionsBefore = script.questions().size();
        paletteAction(row.slot)->trigger();
        EXPECT_EQ(script.questions().size() - questionsBefore, row.answer >= 0 ? 1 : 0);
        EXPECT_EQ(undoCount(), row.recorded ? 1 : 0);
        if (row.recorded) {
            EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Select new cut index"));
            // One slot number leads to two settings: the rectangle takes the one in vectorLayers,
            // the bitmap the one in imageLayers.
            EXPECT_EQ(rect->cutSetting, vectorLayers[row.slot]);
            if (bitmap)
                EXPECT_EQ(bitmap->cutSetting, imageLayers[row.slot]);
            EXPECT_EQ(CurrentPaletteIndex, row.slot);
            if (bitmap) {
                // Vectors and bitmaps of the same slot have separate rows, so the name appears
                // twice.
                EXPECT_EQ(rowNames(), (QStringList{"C05", "C05"}));
            }
            checkUndoRedo([&] { EXPECT_EQ(rect->cutSetting, vectorLayers[row.slot]); },
                          [&] {
                              EXPECT_EQ(rect->cutSetting, vectorLayers[0]);
                              EXPECT_EQ(CurrentPaletteIndex, 0);
                          });
        } else {
            // With a bitmap in the selection the tool colour is turned down without a question,
            // and the rectangle stays behind too, although it could have moved alone.
            EXPECT_EQ(rect->cutSetting, vectorLayers[0]);
            if (bitmap)
                EXPECT_EQ(bitmap->cutSetting, imageLayers[0]);
            EXPECT_EQ(CurrentPaletteIndex, 0);
            EXPECT_TRUE(paletteAction(0)->isChecked()) << "the old colour is checked again";
            EXPECT_FALSE(paletteAction(row.slot)->isChecked());
        }
    }
}

TEST_F(LayerCommandsTest, NothingSelectedOnlyMakesTheColourCurrent)
{
    paletteAction(12)->trigger();
    // Changing the current colour is an undo step of its own, even when no shape is involved.
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Select new cut index"));
    EXPECT_EQ(CurrentPaletteIndex, 12);
    EXPECT_TRUE(paletteAction(12)->isChecked());
    EXPECT_FALSE(paletteAction(0)->isChecked());
    checkUndoRedo([&] { EXPECT_EQ(CurrentPaletteIndex, 12); }, [&] {
        EXPECT_EQ(CurrentPaletteIndex, 0);
        EXPECT_TRUE(paletteAction(0)->isChecked());
        EXPECT_FALSE(paletteAction(12)->isChecked()) << "undo moves the check mark back";
    });
}

TEST_F(LayerCommandsTest, PriorityMovesStopAtTheEnds)
{
    addRect(1);
    addRect(2);
    rebuild();
    // The context is filled by position. Priority moves get along with the panel state, the layer
    // list and the document; the selection is empty and the other entries are null.
    LayerCommands commands(LayerCommands::Context{&window->layerPanelState(), nullptr, window->cutLayerList(),
                                                  [] { return QVector<Shape *>(); }, [] { return CurrentDocument; },
                                                  nullptr, nullptr, nullptr});
    selectRow(vectorLayers[1]);
    commands.decPriority();
    EXPECT_EQ(undoCount(), 0) << "the first row stays";
    selectRow(vectorLayers[2]);
    commands.incPriority();
    EXPECT_EQ(undoCount(), 0) << "the last row stays";
    // Lowering the priority moves a row up, so C02 changes places with C01.
    commands.decPriority();
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(rowNames(), (QStringList{"C02", "C01"}));
}

TEST_F(LayerCommandsTest, SortCutsLastPutsScansFirstAndToolsLast)
{
    // Four kinds of layer are set up: a line layer with three passes, a fill, an untouched line
    // layer and a tool. Each must land in a different place.
    CutSetting *line3 = vectorLayers[1];
    line3->subLayers.first().numPasses = 3;
    CutSetting *fill = vectorLayers[2];
    fill->subLayers.first().type = 1;
    CutSetting *line1 = vectorLayers[3];
    CutSetting *tool = vectorLayers[30];
    // The tool shape is added first, yet the list shows T1 last even before sorting.
    for (int slot : {30, 1, 2, 3})
        addRect(slot);
    rebuild();
    ASSERT_EQ(rowNames(), (QStringList{"C01", "C02", "C03", "T1"}));
    child<QAction>("actionSort_Cuts_Last")->trigger();
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Sort Layer Order"));
    const QStringList sorted{"C02", "C03", "C01", "T1"};
    // The fill comes first, then the untouched line layer, then the one with three passes, and the
    // tool stays last. The priorities are numbered from 0 without gaps.
    EXPECT_EQ(rowNames(), sorted);
    EXPECT_EQ(fill->priority, 0);
    EXPECT_EQ(line1->priority, 1);
    EXPECT_EQ(line3->priority, 2);
    EXPECT_EQ(tool->priority, 3);
    child<QAction>("actionSort_Cuts_Last")->trigger();
    EXPECT_EQ(undoCount(), 1) << "already sorted: nothing recorded";
    checkUndoRedo([&] { EXPECT_EQ(rowNames(), sorted); },
                  [&] { EXPECT_EQ(rowNames(), (QStringList{"C01", "C02", "C03", "T1"})); });
}

TEST_F(LayerCommandsTest, SwitchingAllLayersSkipsToolsAndRecordsOneGroup)
{
    addRect(1);
    addRect(2);
    addRect(30);
    rebuild();
    // One layer starts switched off, so the first "enable all" has exactly one layer to change.
    vectorLayers[1]->doOutput = false;
    struct Row
    {
        const char *action;
        int steps;
        std::function<bool()> after;
    };
    // The rows run on the state the earlier ones leave behind, so their order matters. Output and
    // air change only the two cut layers, which gives 2 steps, while hiding and showing include
    // the tool and give 3. A repeated action finds nothing to change and records nothing.
    const Row rows[] = {
        {"actionEnable_all_cut_layers", 1, [] { return vectorLayers[1]->doOutput && vectorLayers[2]->doOutput; }},
        {"actionEnable_all_cut_layers", 0, [] { return true; }},
        {"actionDisable_all_cut_layers", 2, [] { return !vectorLayers[1]->doOutput && !vectorLayers[30]->doOutput; }},
        {"actionDisable_all_cut_layers", 0, [] { return true; }},
        {"actionInvert_visible_cut_layers", 3, [] { return vectorLayers[30]->hide && vectorLayers[1]->hide; }},
        {"actionShow_all_cut_layers", 3, [] { return !vectorLayers[30]->hide; }},
        {"actionDisable_all_air", 2, [] { return vectorLayers[30]->subLayers.first().runBlower; }},
        {"actionInvert_all_air", 2, [] { return vectorLayers[2]->subLayers.first().runBlower; }},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.action);
        const int before = undoCount();
        child<QAction>(r.action)->trigger();
        EXPECT_EQ(undoCount(), before + (r.steps > 0 ? 1 : 0));
        // Several changes are wrapped in one group with a child for each layer. A single change
        // has no group, so there are no children to count.
        if (r.steps > 1) {
            ASSERT_EQ(GlobalUndoManager.newestUndo()->kind(), UndoNode::Kind_Group);
            EXPECT_EQ(static_cast<UndoGroup *>(GlobalUndoManager.newestUndo())->children.count, r.steps);
        }
        EXPECT_TRUE(r.after());
    }
}

TEST_F(LayerCommandsTest, CopyAndPasteKeepTheTargetsName)
{
    addBitmap(2);
    addBitmap(7);
    rebuild();
    // The speed and the dither mode are changed so that the copied values can be told from those
    // of the target layer, whose dither mode is 4.
    imageLayers[2]->subLayers.first().speed = 321.0f;
    imageLayers[2]->ditherMode = 9;
    auto *copy = child<QPushButton>("pbCopyCut");
    auto *paste = child<QPushButton>("pbPasteCut");
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(paste, nullptr);
    selectRow(imageLayers[2]);
    QTest::mouseClick(copy, Qt::LeftButton);
    // Copying writes to the shared default image setting. That is no change to the document, so
    // the history stays empty.
    EXPECT_FLOAT_EQ(DefaultImgSetting->subLayers.first().speed, 321.0f);
    EXPECT_EQ(undoCount(), 0);
    selectRow(imageLayers[7]);
    QTest::mouseClick(paste, Qt::LeftButton);
    EXPECT_EQ(undoCount(), 1);
    EXPECT_FLOAT_EQ(imageLayers[7]->subLayers.first().speed, 321.0f);
    EXPECT_EQ(imageLayers[7]->ditherMode, 9);
    // Pasting takes over the cut values but leaves the target's name and its palette layer alone;
    // otherwise two rows would be called C02.
    EXPECT_EQ(imageLayers[7]->name, QStringLiteral("C07"));
    EXPECT_EQ(imageLayers[7]->layer, paletteLayers[7]);
    checkUndoRedo([&] { EXPECT_EQ(imageLayers[7]->ditherMode, 9); },
                  [&] { EXPECT_EQ(imageLayers[7]->ditherMode, 4); });
}

TEST_F(LayerCommandsTest, ShiftDeleteRemovesVectorsAndBitmapsInOneStep)
{
    addRect(3);
    addBitmap(3);
    addRect(4);
    rebuild();
    selectRow(vectorLayers[3]);
    // Held before the slot is called, because Shift is what skips the question. TearDown releases
    // it.
    KeyboardModifiers::hold(Qt::ShiftModifier);
    QMetaObject::invokeMethod(window.get(), "on_pbDeleteLayer_clicked");
    EXPECT_TRUE(script.questions().isEmpty());
    EXPECT_EQ(undoCount(), 1);
    // Only the vector row was selected, but the bitmap on the same slot goes with it. Of three
    // shapes, the one on C04 is left.
    EXPECT_EQ(CurrentDocument->shapeCount(), 1);
    EXPECT_EQ(rowNames(), QStringList{"C04"});
    checkUndoRedo([&] { EXPECT_EQ(CurrentDocument->shapeCount(), 1); },
                  [&] { EXPECT_EQ(CurrentDocument->shapeCount(), 3); });
}

TEST_F(LayerCommandsTest, DeleteWithoutShiftAsksFirst)
{
    addRect(3);
    rebuild();
    selectRow(vectorLayers[3]);
    // Answers the question with no, after which the shape must still be there and the history
    // empty.
    script.answerMessage(false);
    QMetaObject::invokeMethod(window.get(), "on_pbDeleteLayer_clicked");
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().title, QStringLiteral("Delete Layer"));
    EXPECT_EQ(CurrentDocument->shapeCount(), 1);
    EXPECT_EQ(undoCount(), 0);
}

TEST_F(LayerCommandsTest, EditorWithoutADeviceSaysSo)
{
    addRect(1);
    rebuild();
    // The double click is delivered by calling the window's slot by name with the index of the
    // first row.
    QMetaObject::invokeMethod(window.get(), "on_tvCutSettings_doubleClicked",
                              Q_ARG(QModelIndex, tree()->model()->index(0, 0)));
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().title, QStringLiteral("No device selected"));
    EXPECT_EQ(script.questions().first().text, QStringLiteral("You cannot change layer settings without a device selected"));
}

TEST_F(LayerCommandsTest, EditorChangesBecomeOneGroup)
{
    CutSetting *a = vectorLayers[1];
    CutSetting *b = vectorLayers[2];
    addRect(1);
    addRect(2);
    struct Row
    {
        const char *name;
        std::function<void(CutSetting &, CutSetting &)> edit;
        int groupChildren;
    };
    // The number of children follows the kind of change: speed and passes make two, while
    // switching tabs on and setting their size together make one.
    const Row rows[] = {
        {"speed and passes",
         [](CutSetting &ca, CutSetting &) {
             ca.subLayers.first().speed = 55.0f;
             ca.subLayers.first().numPasses = 4;
         },
         2},
        {"tabs",
         [](CutSetting &ca, CutSetting &) {
             ca.setTabsEnabled(true);
             ca.layerTabs.tabSize = 1.5f;
         },
         1},
        {"nothing", [](CutSetting &, CutSetting &) {}, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        GlobalUndoManager.clear();
        // Snapshots from before the edit. The first shows that undo restores the layer, the second
        // that the layer nobody edited stays as it was.
        const CutSetting beforeA(*a), beforeB(*b);
        QVector<CutSetting> copies{*a, *b};
        r.edit(copies[0], copies[1]);
        // Layers and copies are matched by position, so copies[0] belongs to a and copies[1] to b.
        LayerCommands::recordEditorChanges({a, b}, copies, CurrentDocument);
        if (r.groupChildren == 0) {
            EXPECT_EQ(undoCount(), 0);
            continue;
        }
        ASSERT_EQ(undoCount(), 1);
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Change cut settings"));
        UndoNode *top = GlobalUndoManager.newestUndo();
        // A single change goes into the history without a group around it and is counted as one
        // here.
        const int children = top->kind() == UndoNode::Kind_Group ? static_cast<UndoGroup *>(top)->children.count : 1;
        EXPECT_EQ(children, r.groupChildren);
        EXPECT_TRUE(a->diff(copies[0]).isEmpty());
        EXPECT_TRUE(b->diff(beforeB).isEmpty());
        checkUndoRedo([&] { EXPECT_TRUE(a->diff(copies[0]).isEmpty()); },
                      [&] { EXPECT_TRUE(a->diff(beforeA).isEmpty()) << a->diff(beforeA).size(); });
        // Takes the edit back, because the next row reads its snapshots from the same two layers.
        GlobalUndoManager.undo();
    }
}

TEST_F(LayerCommandsTest, EditorGetsTheListedLayersWithoutToolsAndItsResultIsRecorded)
{
    RectShape *a = addRect(1);
    RectShape *tool = addRect(30);
    RectShape *c = addRect(2);
    rebuild();
    ASSERT_EQ(rowNames(), (QStringList{"C01", "C02", "T1"}));
    Protocol_Ruida ruida;
    QVector<CutSetting *> given;
    int givenCurrent = -1;
    int tabListDuring = -1;
    bool accept = true;
    LayerCommands::Context context{&window->layerPanelState(), nullptr, window->cutLayerList(),
                                   [] { return QVector<Shape *>(); }, [] { return CurrentDocument; },
                                   nullptr, nullptr, nullptr};
    // Plays the part of the editor dialog and notes what it is given. The tab lists are checked in
    // here because the previews are active only while the editor is open.
    context.runEditor = [&](const QVector<CutSetting *> &layers, int current, QVector<CutSetting> &copies) {
        given = layers;
        givenCurrent = current;
        tabListDuring = a->activeTabList();
        EXPECT_EQ(c->activeTabList(), 1) << "every listed layer's shapes preview";
        EXPECT_EQ(tool->activeTabList(), 0) << "tool rows are not listed";
        // One copy for each layer, in the order given, since the results are matched with the
        // layers by position.
        for (CutSetting *s : layers)
            copies.append(*s);
        copies[current].subLayers.first().speed = 77.0f;
        return accept;
    };
    // Without a protocol openEditor() would only report that no device is selected.
    context.protocol = [&ruida]() -> Protocol * { return &ruida; };
    LayerCommands commands(std::move(context));
    // Row 2 is T1, the tool row.
    commands.openEditor(2);
    EXPECT_TRUE(given.isEmpty()) << "a tool row opens nothing";
    commands.openEditor(1);
    EXPECT_EQ(given, (QVector<CutSetting *>{vectorLayers[1], vectorLayers[2]}));
    EXPECT_EQ(givenCurrent, 1);
    EXPECT_EQ(tabListDuring, 1) << "the previews work on the second tab list";
    // The shapes must be back on their first tab list once the editor has closed, or the preview
    // would stay on the canvas.
    EXPECT_EQ(a->activeTabList(), 0);
    EXPECT_EQ(c->activeTabList(), 0);
    EXPECT_FLOAT_EQ(vectorLayers[2]->subLayers.first().speed, 77.0f);
    // A group of one step goes into the history as that step.
    EXPECT_EQ(undoCount(), 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Set cut speed"));
    GlobalUndoManager.undo();
    EXPECT_FLOAT_EQ(vectorLayers[2]->subLayers.first().speed, 100.0f);
    GlobalUndoManager.clear();
    // The lambda holds accept by reference, so the same commands now meet an editor that is
    // cancelled. It still changes the speed in its copy, and that change must be dropped.
    accept = false;
    commands.openEditor(1);
    EXPECT_EQ(undoCount(), 0) << "a cancelled editor records nothing";
    EXPECT_FLOAT_EQ(vectorLayers[2]->subLayers.first().speed, 100.0f);
}
