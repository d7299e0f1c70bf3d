// Tab edits of one shape with the layer changes they need, and switching shapes between
// automatic and manual tabs.
#include "DocumentFixtures.h"
#include "UndoChangeTabType.h"
#include "UndoChangeTabs.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Puts the kind of tabs and the points of the first tab list into one string, such as "manual (1
// 0) (5 0)", so a single comparison covers the flag, the order and any duplicates. The tests
// compare it before and after a step, next to a copy of the layer's setting, because a tab edit
// may change both the shape and its layer. Whole-number coordinates keep the text free of rounding
// digits.
QString tabState(const Shape *s)
{
    QStringList out;
    out << (s->testUser(Shape::manualTabs) ? QStringLiteral("manual") : QStringLiteral("auto"));
    for (Point2 p : s->tabs[0])
        out << QStringLiteral("(%1 %2)").arg(p.x).arg(p.y);
    return out.join(QLatin1Char(' '));
}

class TabSteps : public testing::Test
{
protected:
    TabSteps()
    {
        // The second pass has to exist before tabs are switched off below, so that the call covers
        // both passes.
        layer.setting.subLayers.resize(2);
        layer.setting.layerTabs.manualTabs = false;
        layer.setting.setTabsEnabled(false);
    }

    // The fixture keeps the rectangle, so the returned pointer stays valid until the test ends and
    // must not be deleted by the caller.
    RectShape *shape(bool manual, std::initializer_list<Point2> tabs)
    {
        auto *r = rectOn(&layer, 0, 0);
        r->setTabs(QVector<Point2>(tabs), manual);
        shapes.emplace_back(r);
        return r;
    }
    // The layer compares equal, and sits where it sat.
    void expectLayerAsBefore(const CutSetting &before)
    {
        // A layer step replaces the setting, so equal values are not enough: the pointer back to
        // the layer's record must also still be right.
        EXPECT_TRUE(layer.setting.diff(before).isEmpty());
        EXPECT_EQ(layer.setting.layerTabs, before.layerTabs);
        EXPECT_EQ(layer.setting.layer, &layer.record);
    }

    // Members are destroyed in reverse order, so the shapes go before the layer they were made on.
    // Swapping the two declarations would turn that round.
    TestLayer layer{2};
    std::vector<std::unique_ptr<Shape>> shapes;
    EventRecorder window;
};

TEST_F(TabSteps, AddingATabTurnsTheLayerManualAndOnAndUndoesBoth)
{
    Shape *s = shape(true, {{1, 0}});
    const CutSetting before(layer.setting);
    const QString tabsBefore = tabState(s);

    // The layer starts automatic with tabs off, and a new tab needs it manual and on, which takes
    // two layer steps. They come before the change to the shape, as the order of the events below
    // shows.
    UndoChangeTabs step(s, UndoChangeTabs::Op_AddTab, Point2(5, 0), true);
    EXPECT_EQ(step.name(), QStringLiteral("Add tab"));
    EXPECT_EQ(step.layerStepCount(), 2);
    EXPECT_TRUE(layer.setting.layerTabs.manualTabs);
    EXPECT_TRUE(layer.setting.layerTabs.tabsEnabled);
    EXPECT_TRUE(layer.setting.subLayers[0].tabsEnabled && layer.setting.subLayers[1].tabsEnabled);
    EXPECT_EQ(tabState(s), QStringLiteral("manual (1 0) (5 0)"));
    // Two layer replacements, then the tab notice.
    EXPECT_EQ(window.take(), (QVector<int>{LE_DocumentModified, LE_CutSettingChanged,
                                           LE_DocumentModified, LE_CutSettingChanged,
                                           LE_TabsChanged}));
    const CutSetting after(layer.setting);

    step.undo();
    expectLayerAsBefore(before);
    EXPECT_EQ(tabState(s), tabsBefore);
    step.redo();
    // Still two after a redo: the layer steps must not pile up with each pass through undo and
    // redo.
    EXPECT_EQ(step.layerStepCount(), 2);
    EXPECT_TRUE(layer.setting.diff(after).isEmpty());
    EXPECT_EQ(tabState(s), QStringLiteral("manual (1 0) (5 0)"));
    step.undo();
    expectLayerAsBefore(before);
}

// An added tab costs one layer step if the layer is automatic and the caller asked for manual, and
// one more if tabs are off. With an automatic layer, tabs off and no such request, only the second
// applies, giving 1. Removing a tab can make the layer manual as well, and clearing needs a step
// only if tabs are on.
TEST_F(TabSteps, LayerStepsAreMadeOnlyWhereTheLayerNeedsThem)
{
    struct Case
    {
        const char *what;
        bool layerManual;
        bool tabsOn;
        int operation;
        bool updateManual;
        int layerSteps;
    };
    const Case cases[] = {
        {"add, layer ready", true, true, UndoChangeTabs::Op_AddTab, true, 0},
        {"add, tabs off", true, false, UndoChangeTabs::Op_AddTab, true, 1},
        {"add, not asked to make the layer manual", false, false, UndoChangeTabs::Op_AddTab,
         false, 1},
        {"remove, layer automatic", false, true, UndoChangeTabs::Op_RemoveTab, true, 1},
        {"clear, tabs already off", true, false, UndoChangeTabs::Op_RemoveAllTabs, false, 0},
        {"to manual never touches the layer", false, false, UndoChangeTabs::Op_SetManual, true,
         0},
        {"backup never touches the layer", false, false, UndoChangeTabs::Op_BackupState, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one layer, so both switches are set anew before the copy is taken.
        layer.setting.layerTabs.manualTabs = c.layerManual;
        layer.setting.setTabsEnabled(c.tabsOn);
        const CutSetting before(layer.setting);
        // The tab lies at the very place the operation is given, so an add makes a duplicate and a
        // remove leaves none. Undo has to end with exactly one in either case.
        Shape *s = shape(true, {{2, 0}});
        UndoChangeTabs step(s, c.operation, Point2(2, 0), c.updateManual);
        EXPECT_EQ(step.layerStepCount(), c.layerSteps);
        step.undo();
        expectLayerAsBefore(before);
        EXPECT_EQ(tabState(s), QStringLiteral("manual (2 0)"));
    }
}

TEST_F(TabSteps, RemovingAllTabsSwitchesTabsOffInEveryPass)
{
    layer.setting.layerTabs.manualTabs = true;
    // Only the second pass starts with tabs on. Undo has to bring back this mixed state, not
    // switch both passes on.
    layer.setting.subLayers[1].tabsEnabled = true;
    layer.setting.updateTabsEnabled();
    const CutSetting before(layer.setting);
    Shape *s = shape(true, {{1, 0}, {3, 0}});

    UndoChangeTabs step(s, UndoChangeTabs::Op_RemoveAllTabs, Point2(), false);
    EXPECT_EQ(step.name(), QStringLiteral("Remove all tabs"));
    EXPECT_FALSE(layer.setting.subLayers[0].tabsEnabled);
    EXPECT_FALSE(layer.setting.subLayers[1].tabsEnabled);
    EXPECT_FALSE(layer.setting.layerTabs.tabsEnabled);
    EXPECT_EQ(tabState(s), QStringLiteral("manual"));
    step.undo();
    expectLayerAsBefore(before);
    EXPECT_TRUE(layer.setting.subLayers[1].tabsEnabled);
    EXPECT_EQ(tabState(s), QStringLiteral("manual (1 0) (3 0)"));
    step.redo();
    EXPECT_FALSE(layer.setting.anyTabsEnabled());
}

TEST_F(TabSteps, UndoBringsBackTheShapesOwnKindOfTabs)
{
    // The layer is already manual with tabs on, so the rows deal with the shape alone.
    layer.setting.layerTabs.manualTabs = true;
    layer.setting.setTabsEnabled(true);
    struct Case
    {
        const char *what;
        bool manual;
        QVector<Point2> tabs;
        int operation;
        const char *afterRedo;
        const char *afterUndo;   // for an automatic shape only its kind: its tabs are made anew
    };
    const Case cases[] = {
        {"add to automatic", false, {{1, 0}}, UndoChangeTabs::Op_AddTab, "manual (1 0) (4 4)",
         "auto"},
        {"add to manual", true, {{1, 0}}, UndoChangeTabs::Op_AddTab, "manual (1 0) (4 4)",
         "manual (1 0)"},
        {"remove every tab at the place", true, {{1, 0}, {4, 4}, {4, 4}},
         UndoChangeTabs::Op_RemoveTab, "manual (1 0)", "manual (1 0) (4 4) (4 4)"},
        {"to automatic", true, {{1, 0}, {4, 4}}, UndoChangeTabs::Op_SetAutomatic,
         "auto (1 0) (4 4)", "manual (1 0) (4 4)"},
        {"to manual", false, {{1, 0}}, UndoChangeTabs::Op_SetManual, "manual (1 0)", "auto"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The helper takes a braced list, which the row's vector is not, so the tabs are set in a
        // second call.
        Shape *s = shape(c.manual, {});
        s->setTabs(c.tabs, c.manual);
        UndoChangeTabs step(s, c.operation, Point2(4, 4), true);
        EXPECT_EQ(tabState(s), QString::fromLatin1(c.afterRedo));
        step.undo();
        const QString undone = tabState(s);
        // For an automatic shape only the first word is compared, so "auto (1 0)" counts as
        // "auto".
        EXPECT_EQ(c.manual ? undone : undone.section(QLatin1Char(' '), 0, 0),
                  QString::fromLatin1(c.afterUndo));
        step.redo();
        EXPECT_EQ(tabState(s), QString::fromLatin1(c.afterRedo));
    }
}

TEST_F(TabSteps, ABackupChangesNothingYetUndoRestoresIt)
{
    Shape *s = shape(true, {{1, 1}, {2, 2}});
    UndoChangeTabs backup(s, UndoChangeTabs::Op_BackupState, Point2(), false);
    EXPECT_EQ(backup.name(), QStringLiteral("Backup tab state"));
    EXPECT_EQ(tabState(s), QStringLiteral("manual (1 1) (2 2)"));
    // The backup announces a tab change although the shape is as before.
    EXPECT_EQ(window.take(), (QVector<int>{LE_TabsChanged}));
    // What happens after the backup (the shape moved to another layer) is put right on undo.
    s->setTabs({{9, 9}}, false);
    backup.undo();
    EXPECT_EQ(tabState(s), QStringLiteral("manual (1 1) (2 2)"));

    // 17 is none of the operations used here: the step gets an empty name and leaves the shape
    // alone.
    UndoChangeTabs unknown(s, 17, Point2(), false);
    EXPECT_TRUE(unknown.name().isEmpty());
    EXPECT_EQ(tabState(s), QStringLiteral("manual (1 1) (2 2)"));
}

TEST_F(TabSteps, TabTypeFollowsTheFirstShape)
{
    Shape *a = shape(true, {{1, 0}});
    Shape *b = shape(true, {{2, 0}, {3, 0}});
    Shape *c = shape(false, {});
    window.take();

    // The flag true asks for automatic tabs, false for manual ones. The kind of the first shape
    // decides whether the step acts at all.
    UndoChangeTabType step({a, b, c}, true);
    EXPECT_EQ(step.name(), QStringLiteral("Change tab type"));
    for (Shape *s : {a, b, c})
        EXPECT_FALSE(s->testUser(Shape::manualTabs));
    EXPECT_EQ(window.take(), (QVector<int>{LE_TabsChanged}));
    step.undo();
    EXPECT_EQ(tabState(a), QStringLiteral("manual (1 0)"));
    EXPECT_EQ(tabState(b), QStringLiteral("manual (2 0) (3 0)"));
    // This shape began as automatic, but undo gives the whole list the kind the first shape had.
    EXPECT_EQ(tabState(c), QStringLiteral("manual"));
    EXPECT_EQ(window.take(), (QVector<int>{LE_TabsChanged}));
    step.redo();
    EXPECT_FALSE(b->testUser(Shape::manualTabs));

    // The first shape already automatic: nothing happens, not even to the manual ones.
    Shape *d = shape(true, {{5, 0}});
    window.take();
    // The redo above left the first shape automatic, so there is nothing to switch, and its undo
    // and redo have to stay idle too.
    UndoChangeTabType none({a, d}, true);
    EXPECT_EQ(tabState(d), QStringLiteral("manual (5 0)"));
    none.undo();
    none.redo();
    EXPECT_EQ(tabState(d), QStringLiteral("manual (5 0)"));
    EXPECT_TRUE(window.take().isEmpty());

    // From automatic to manual and back leaves the shapes automatic.
    UndoChangeTabType toManual({a, c}, false);
    EXPECT_TRUE(a->testUser(Shape::manualTabs));
    toManual.undo();
    EXPECT_FALSE(a->testUser(Shape::manualTabs));
    EXPECT_FALSE(c->testUser(Shape::manualTabs));
}

TEST_F(TabSteps, AnEmptyTabTypeListDoesNothing)
{
    UndoChangeTabType step({}, true);
    step.undo();
    step.redo();
    EXPECT_TRUE(window.take().isEmpty());
    // The list is not empty, but its first entry is null, so the step has no shape whose kind it
    // could read and must not touch the pointer.
    UndoChangeTabType nulls({nullptr}, false);
    nulls.redo();
    EXPECT_TRUE(window.take().isEmpty());
}

} // namespace
