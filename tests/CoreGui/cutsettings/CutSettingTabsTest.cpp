/*
 * Drives the tab controls of the cut setting dialog and checks both what the boxes show and what
 * they write. A test opens the dialog on one layer and changes a control; the edit lands at once
 * in the layer's shapeTabs record, while layerTabs keeps its old values until OK is pressed. The
 * fixture points the program's global window and document at test objects, so that repaint
 * requests can be counted and shapes on the layer can be added.
 */
#include "CutSettingEditFixture.h"

#include "LaserEvent.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "RectShape.h"

#include <QGroupBox>

namespace {

class TabsTest : public CutSettingEditTest
{
protected:
    void SetUp() override
    {
        CutSettingEditTest::SetUp();
        previousWindow = CurrentMainWindow;
        CurrentMainWindow = &repaints;
        CurrentDocument = &doc;
    }
    void TearDown() override
    {
        // The dialog was opened on a raw pointer to the setting and under the swapped globals, so
        // it is destroyed before either goes away.
        dialog.reset();
        CurrentDocument = nullptr;
        CurrentMainWindow = previousWindow;
        CutSettingEditTest::TearDown();
    }
    // A line layer with tabs on, automatic by even spacing.
    void openTabs(int count, int maximum, bool limit)
    {
        setting = layer(2);
        setting->subLayers[0].tabsEnabled = true;
        TabSettings &t = setting->layerTabs;
        t.manualTabs = false;
        t.tabsUseSpacing = true;
        t.tabCount = count;
        t.tabCountMax = maximum;
        t.limitMaxTabs = limit;
        setting->updateTabsEnabled();
        open({setting.get()}, 0, nullptr);
    }
    RectShape *addShape(bool manualTabs)
    {
        auto *r = new RectShape(20.0f, 20.0f);
        // The shape refers to the same layer object the dialog edits, which ties its hand-placed
        // tabs to that layer.
        r->cutSetting = setting.get();
        doc.addShape(r, true);
        if (manualTabs)
            r->setTabs({Point2(10.0f, 0.0f), Point2(-10.0f, 0.0f)}, true);
        return r;
    }

    Repaints repaints;
    QObject *previousWindow = nullptr;
    std::unique_ptr<CutSetting> setting;
    ProjectDocument doc; // after the setting: its shapes let go of it first
};

} // namespace

TEST_F(TabsTest, CountAndMaximumFollowEachOther)
{
    openTabs(2, 4, true);
    QSpinBox *count = ibox("sbTabCount");
    QSpinBox *maximum = ibox("sbTabCountMax");
    // Taken after opening, so only repaints caused by the edit count. The check below asks for
    // more, not for exactly one, because one edit may change two boxes.
    const int before = repaints.count;
    count->setValue(6);
    EXPECT_EQ(maximum->value(), 6);
    EXPECT_EQ(setting->shapeTabs.tabCount, 6) << "written into the layer's tab record at once";
    EXPECT_EQ(setting->shapeTabs.tabCountMax, 6);
    EXPECT_GT(repaints.count, before);
    // The pair moves both ways: a count of 6 pulled the maximum of 4 up to 6, and a maximum of 3
    // now pulls the count down to 3.
    maximum->setValue(3);
    EXPECT_EQ(count->value(), 3);
    EXPECT_EQ(setting->shapeTabs.tabCount, 3);
    EXPECT_EQ(setting->layerTabs.tabCount, 2) << "the layer's own values wait for OK";
    pressOk();
    EXPECT_EQ(dialog->cutSettings[0].layerTabs.tabCount, 3);
    EXPECT_EQ(dialog->cutSettings[0].layerTabs.tabCountMax, 3);
}

TEST_F(TabsTest, CheckingTheLimitRaisesTheMaximumToTheCount)
{
    // With the limit off, a count of 5 may stand above a maximum of 2. Only turning the limit on
    // has to settle the two, and the count wins.
    openTabs(5, 2, false);
    w<QCheckBox>("cbTabsLimitMax")->click();
    EXPECT_TRUE(setting->shapeTabs.limitMaxTabs);
    EXPECT_EQ(ibox("sbTabCountMax")->value(), 5);
    EXPECT_EQ(setting->shapeTabs.tabCountMax, 5);
    EXPECT_TRUE(ibox("sbTabCountMax")->isEnabled());
}

TEST_F(TabsTest, ManualTabsDisableTheAutomaticControls)
{
    openTabs(2, 4, true);
    // click() is used because setChecked() would not emit clicked().
    w<QRadioButton>("rbTabsManual")->click();
    EXPECT_TRUE(setting->shapeTabs.manualTabs);
    for (const char *name : {"sbTabCount", "sbTabSpacing", "cbTabsLimitMax", "sbTabCountMax", "rbTabUseSpacing",
                             "rbTabUseCount", "cbSkipInner"})
        EXPECT_FALSE(w<QWidget>(name)->isEnabled()) << name;
    w<QRadioButton>("rbTabsAuto")->click();
    EXPECT_FALSE(setting->shapeTabs.manualTabs);
    for (const char *name : {"sbTabCount", "sbTabSpacing", "cbTabsLimitMax", "sbTabCountMax"})
        EXPECT_TRUE(w<QWidget>(name)->isEnabled()) << name;
    EXPECT_EQ(w<QLabel>("lblMinTabs")->text(), QStringLiteral("Min Tabs"));
    // With even spacing the count is a lower bound, hence "Min Tabs"; with a fixed count it is the
    // number itself, so the label changes and the spacing box goes grey.
    w<QRadioButton>("rbTabUseCount")->click();
    EXPECT_EQ(w<QLabel>("lblMinTabs")->text(), QStringLiteral("Tab Count"));
    EXPECT_FALSE(setting->shapeTabs.tabsUseSpacing);
    EXPECT_FALSE(w<QWidget>("sbTabSpacing")->isEnabled());
}

TEST_F(TabsTest, SwitchingToAutomaticAsksOnceWhenTabsWerePlacedByHand)
{
    openTabs(2, 4, true);
    // openTabs() loads an automatic layer, so the flag is changed and the dialog opened again to
    // make it start in manual mode.
    setting->layerTabs.manualTabs = true;
    open({setting.get()}, 0, nullptr);
    addShape(true);
    addShape(true);
    ASSERT_TRUE(w<QRadioButton>("rbTabsManual")->isChecked());
    // The question is asked inside click(), so its answer must be queued beforehand.
    script.answerMessage(false);
    w<QRadioButton>("rbTabsAuto")->click();
    ASSERT_EQ(script.questions().size(), 1) << "one question for every shape";
    EXPECT_EQ(script.questions().first().title, QStringLiteral("Switch to Automatic Tabs"));
    EXPECT_TRUE(w<QRadioButton>("rbTabsManual")->isChecked()) << "No keeps manual tabs";
    EXPECT_TRUE(setting->shapeTabs.manualTabs);
    script.answerMessage(true);
    w<QRadioButton>("rbTabsAuto")->click();
    // The script keeps counting over both clicks: one question from the refused switch and one
    // from the accepted switch.
    EXPECT_EQ(script.questions().size(), 2);
    EXPECT_FALSE(setting->shapeTabs.manualTabs);
}

TEST_F(TabsTest, TheTabSizeSetsTheSmallestSpacing)
{
    for (int units : {0, 3}) {
        SCOPED_TRACE(units);
        SetDisplayUnits(units);
        openTabs(2, 4, false);
        // The box takes display units, so the scale must be read after SetDisplayUnits(). In
        // inches 3 mm is entered as 0.1181, which reads back as 2.9997 mm; half a step of the last
        // decimal is 0.00127 mm, within the tolerance.
        dbox("sbTabSize")->setValue(3.0 * DistanceScale);
        EXPECT_NEAR(setting->shapeTabs.tabSize, 3.0f, 2e-3f) << "to the box's four inch decimals";
        QDoubleSpinBox *spacing = dbox("sbTabSpacing");
        // A 3 mm tab gives a smallest spacing of 4 mm. In inches that is 0.15748, held by the
        // four-decimal box as 0.1575.
        EXPECT_NEAR(spacing->minimum(), units == 0 ? 4.0 : 0.1575, 1e-9);
        EXPECT_EQ(spacing->decimals(), units == 0 ? 2 : 4);
        spacing->setValue(spacing->maximum());
        EXPECT_NEAR(setting->shapeTabs.tabSpacing, 2000.0f, 0.01f) << "the record keeps millimetres";
    }
}

TEST_F(TabsTest, SwitchingTheGroupOffStoresItAndRepaints)
{
    openTabs(2, 4, false);
    QGroupBox *group = w<QGroupBox>("grp_Tabs");
    ASSERT_TRUE(group->isChecked());
    const int before = repaints.count;
    // setChecked() changes the state but does not emit clicked(), so the signal a user's click
    // would send is emitted by hand.
    group->setChecked(false);
    emit group->clicked(false);
    EXPECT_FALSE(dialog->current.subLayers[0].tabsEnabled);
    EXPECT_FALSE(setting->shapeTabs.active) << "a pass without tabs shows none";
    EXPECT_GT(repaints.count, before);
}
