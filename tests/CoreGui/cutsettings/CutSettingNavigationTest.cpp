#include "CutSettingEditFixture.h"

#include "CutLibraryEntry.h"
#include "DeviceProfile.h"
#include "LaserEvent.h"
#include "PaletteIcons.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "RectShape.h"

#include <QApplication>
#include <QGroupBox>
#include <QPixmap>
#include <QTest>

namespace {

// Counts the events the editor sends to the main window.
class EventRecorder : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (int(e->type()) >= LE_First && int(e->type()) <= LE_Last) {
            types << int(e->type());
            return true;
        }
        return QObject::event(e);
    }
    QVector<int> types;
};

class NavigationTest : public CutSettingEditTest
{
protected:
    void SetUp() override
    {
        CutSettingEditTest::SetUp();
        // Plain and marked swatches that tell themselves apart.
        paletteIcons.clear();
        paletteSelectedIcons.clear();
        for (int slot = 0; slot < 32; ++slot) {
            QPixmap plain(8, 8), marked(8, 8);
            plain.fill(QColor(slot, 0, 0));
            marked.fill(QColor(slot, 255, 0));
            paletteIcons << QIcon(plain);
            paletteSelectedIcons << QIcon(marked);
        }
        previousWindow = CurrentMainWindow;
        CurrentMainWindow = &recorder;
    }
    void TearDown() override
    {
        CurrentMainWindow = previousWindow;
        CurrentSettingEditLookup = nullptr;
        FindCutLibraryEntry = nullptr;
        paletteIcons.clear();
        paletteSelectedIcons.clear();
        CutSettingEditTest::TearDown();
    }
    bool marked(int row, int slot)
    {
        QListWidgetItem *item = w<QListWidget>("lwPalette")->item(row);
        return item->icon().cacheKey() == paletteSelectedIcons[slot].cacheKey();
    }
    bool plain(int row, int slot)
    {
        QListWidgetItem *item = w<QListWidget>("lwPalette")->item(row);
        return item->icon().cacheKey() == paletteIcons[slot].cacheKey();
    }

    static CutLibraryEntry *findEntry(const QString &path)
    {
        return CurrentSettingEditLookup && path == CurrentSettingEditLookup->path() ? CurrentSettingEditLookup : nullptr;
    }

    EventRecorder recorder;
    QObject *previousWindow = nullptr;
    static CutLibraryEntry *CurrentSettingEditLookup;
};

CutLibraryEntry *NavigationTest::CurrentSettingEditLookup = nullptr;

} // namespace

TEST_F(NavigationTest, ClickingASwatchStoresTheLayerShownAndMarksTheNewOne)
{
    auto a = layer(1), b = layer(2), c = layer(7);
    open({a.get(), b.get(), c.get()}, 0, nullptr);
    dialog->show();
    QListWidget *palette = w<QListWidget>("lwPalette");
    ASSERT_EQ(palette->count(), 3);
    EXPECT_TRUE(marked(0, 1));
    EXPECT_TRUE(plain(2, 7));
    EXPECT_EQ(palette->item(2)->toolTip(), QStringLiteral("C07"));
    EXPECT_EQ(palette->item(2)->data(Qt::UserRole).toInt(), 2);

    dbox("sbSpeed")->setValue(55.0);
    const QRect third = palette->visualItemRect(palette->item(2));
    QTest::mouseClick(palette->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(dialog->currentIndex, 2);
    EXPECT_FLOAT_EQ(dialog->cutSettings[0].subLayers[0].speed, 55.0f) << "the first layer's controls were stored";
    EXPECT_FLOAT_EQ(a->subLayers[0].speed, 100.0f) << "the layer itself waits for the caller";
    EXPECT_TRUE(marked(2, 7));
    EXPECT_TRUE(plain(0, 1));
    EXPECT_EQ(w<QLineEdit>("leLayerName")->text(), QStringLiteral("C07"));
    EXPECT_DOUBLE_EQ(dbox("sbSpeed")->value(), 100.0);
    EXPECT_TRUE(recorder.types.contains(LE_Repaint));
}

TEST_F(NavigationTest, ElevenSubLayersAtMost)
{
    auto s = layer(1);
    s->subLayers.resize(10);
    open({s.get()}, 0, nullptr);
    auto *add = w<QToolButton>("btnAddSubLayer");
    auto *clone = w<QToolButton>("btnCloneSubLayer");
    EXPECT_EQ(tabs()->count(), 10);
    ASSERT_TRUE(add->isEnabled());
    add->click();
    EXPECT_EQ(dialog->current.subLayers.size(), 11);
    EXPECT_EQ(tabs()->count(), 11);
    EXPECT_EQ(tabs()->currentIndex(), 10) << "the new pass is shown";
    EXPECT_FALSE(add->isEnabled());
    EXPECT_FALSE(clone->isEnabled());
    dialog->on_btnAddSubLayer_clicked();
    dialog->on_btnCloneSubLayer_clicked();
    EXPECT_EQ(dialog->current.subLayers.size(), 11) << "refused at the limit";
}

TEST_F(NavigationTest, AddedPassTakesTheDevicesDefaultAndCloneCopiesTheShownOne)
{
    DeviceProfile profile;
    auto def = layer(1);
    def->subLayers[0].speed = 321.0f;
    profile.DefaultCutList.append(def.release());
    CurrentDevice = &profile;
    auto s = layer(1);
    open({s.get()}, 0, nullptr);
    dbox("sbSpeed")->setValue(42.0);
    w<QToolButton>("btnAddSubLayer")->click();
    ASSERT_EQ(dialog->current.subLayers.size(), 2);
    EXPECT_FLOAT_EQ(dialog->current.subLayers[0].speed, 42.0f) << "stored before adding";
    EXPECT_FLOAT_EQ(dialog->current.subLayers[1].speed, 321.0f);
    EXPECT_DOUBLE_EQ(dbox("sbSpeed")->value(), 321.0);
    w<QToolButton>("btnCloneSubLayer")->click();
    ASSERT_EQ(dialog->current.subLayers.size(), 3);
    EXPECT_FLOAT_EQ(dialog->current.subLayers[2].speed, 321.0f);
    CurrentDevice = nullptr;
}

TEST_F(NavigationTest, RemovingTheFirstOfTwoForcesTheLastToOutput)
{
    auto s = layer(1);
    SubLayer second;
    second.type = 1;
    second.suboutput = false;
    s->subLayers << second;
    open({s.get()}, 0, nullptr);
    auto *remove = w<QToolButton>("btnRemoveSubLayer");
    ASSERT_TRUE(remove->isEnabled());
    remove->click();
    ASSERT_EQ(dialog->current.subLayers.size(), 1);
    EXPECT_EQ(dialog->current.subLayers[0].type, 1);
    EXPECT_TRUE(dialog->current.subLayers[0].suboutput);
    EXPECT_FALSE(remove->isEnabled());
    dialog->on_btnRemoveSubLayer_clicked();
    EXPECT_EQ(dialog->current.subLayers.size(), 1) << "the last pass stays";
}

TEST_F(NavigationTest, DraggedTabsRenumberAndThePassesFollow)
{
    auto s = layer(1);
    SubLayer cleanup;
    cleanup.subname = QStringLiteral("Cleanup");
    cleanup.speed = 30.0f;
    s->subLayers << cleanup;
    open({s.get()}, 0, nullptr);
    EXPECT_EQ(tabTexts(), (QStringList{"1 Line", "2 Cleanup"}));
    tabs()->setCurrentIndex(1);
    EXPECT_DOUBLE_EQ(dbox("sbSpeed")->value(), 30.0);
    dbox("sbSpeed")->setValue(77.0);
    tabs()->moveTab(1, 0);
    EXPECT_EQ(tabTexts(), (QStringList{"1 Cleanup", "2 Line"}));
    ASSERT_EQ(dialog->current.subLayers.size(), 2);
    EXPECT_EQ(dialog->current.subLayers[0].subname, QStringLiteral("Cleanup"));
    pressOk();
    const QVector<SubLayer> &passes = dialog->cutSettings[0].subLayers;
    EXPECT_FLOAT_EQ(passes[0].speed, 77.0f) << "the shown pass is stored where it went";
    EXPECT_FLOAT_EQ(passes[1].speed, 100.0f);
    EXPECT_EQ(passes[1].subname, QString());
}

TEST_F(NavigationTest, APassSwitchedOffIsARedTabAlsoAfterARebuild)
{
    auto s = layer(1);
    s->subLayers << SubLayer();
    open({s.get()}, 0, nullptr);
    QCheckBox *output = w<QCheckBox>("cbSubOutput");
    ASSERT_TRUE(output->isEnabled());
    output->setChecked(false);
    EXPECT_FALSE(dialog->current.subLayers[0].suboutput);
    EXPECT_EQ(tabs()->tabTextColor(0), QColor(Qt::red));
    QTest::keyClicks(w<QLineEdit>("txtSubLayerName"), "Score");
    EXPECT_EQ(tabs()->tabText(0), QStringLiteral("1 Score"));
    EXPECT_EQ(tabs()->tabTextColor(0), QColor(Qt::red)) << "kept through the rebuild";
    output->setChecked(true);
    EXPECT_EQ(tabs()->tabTextColor(0), QApplication::palette().color(QPalette::Text));
}

TEST_F(NavigationTest, ALinkedLayerShowsTheEntryUnderItsOwnNameAndIsLocked)
{
    CutLibraryEntry entry;
    entry.material = QStringLiteral("Birch");
    entry.thickness = 3.0f;
    entry.description = QStringLiteral("Cut");
    entry.setting.subLayers[0].speed = 222.0f;
    entry.setting.subLayers[0].maxPower = 81.0f;
    entry.setting.name = QStringLiteral("Library name");
    CurrentSettingEditLookup = &entry;
    FindCutLibraryEntry = &findEntry;

    auto s = layer(6);
    s->priority = 4;
    s->LinkPath = entry.path();
    open({s.get()}, 0, nullptr);
    EXPECT_TRUE(shown("lblLinkPath"));
    EXPECT_EQ(w<QLabel>("lblLinkPath")->text(), QStringLiteral("Linked to: Birch > 3.0000mm > Cut"));
    EXPECT_TRUE(shown("pbUnlink"));
    EXPECT_DOUBLE_EQ(dbox("sbSpeed")->value(), 222.0);
    EXPECT_DOUBLE_EQ(dbox("sbMaxPower")->value(), 81.0);
    EXPECT_EQ(w<QLineEdit>("leLayerName")->text(), QStringLiteral("C06"));
    EXPECT_EQ(dialog->current.priority, 4);
    EXPECT_EQ(dialog->current.layer->index, 6);
    EXPECT_TRUE(w<QWidget>("frColor")->styleSheet().contains(QStringLiteral("#3c141e")));
    ASSERT_EQ(dialog->linkLockedWidgets.size(), 24);
    for (QWidget *locked : qAsConst(dialog->linkLockedWidgets))
        EXPECT_FALSE(locked->isEnabled()) << locked->objectName().toStdString();
    EXPECT_FALSE(w<QGroupBox>("grp_Tabs")->isCheckable());

    w<QPushButton>("pbUnlink")->click();
    EXPECT_FALSE(shown("lblLinkPath"));
    EXPECT_TRUE(dbox("sbSpeed")->isEnabled());

    // Opened as a single setting, the same layer shows no link and its own values.
    dialog = std::make_unique<CutSettingEdit>(&prefs);
    dialog->setCutSetting(s.get(), nullptr);
    EXPECT_FALSE(shown("lblLinkPath"));
    EXPECT_FALSE(shown("pbUnlink"));
    EXPECT_DOUBLE_EQ(dbox("sbSpeed")->value(), 100.0);
    EXPECT_TRUE(dbox("sbSpeed")->isEnabled());
}

namespace {

struct TabsFixture
{
    std::unique_ptr<CutSetting> setting = CutSettingEditTest::layer(2);
    ProjectDocument doc;
    RectShape *rect = nullptr;

    explicit TabsFixture(bool withTabs)
    {
        setting->subLayers[0].tabsEnabled = true;
        setting->layerTabs.manualTabs = true;
        setting->updateTabsEnabled();
        rect = new RectShape(20.0f, 20.0f);
        rect->cutSetting = setting.get();
        doc.addShape(rect, true);
        if (withTabs)
            rect->setTabs({Point2(10.0f, 0.0f), Point2(-10.0f, 0.0f)}, true);
        CurrentDocument = &doc;
    }
    ~TabsFixture() { CurrentDocument = nullptr; }
};

} // namespace

TEST_F(NavigationTest, ClearingTabsAsksOnceAndStaysWhenCancelled)
{
    TabsFixture f(true);
    const CutSetting before(*f.setting);
    ASSERT_FALSE(f.rect->tabPositions(false, false).isEmpty());
    open({f.setting.get()}, 0, nullptr);

    script.answerMessage(false);
    EXPECT_FALSE(dialog->ClearTabs());
    EXPECT_FALSE(f.rect->tabPositions(false, false).isEmpty()) << "No changes nothing";

    script.answerMessage(true);
    w<QPushButton>("pbClearAllTabs")->click();
    ASSERT_EQ(script.questions().size(), 2);
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Clear All Tabs"));
    EXPECT_TRUE(f.rect->tabPositions(false, false).isEmpty());
    EXPECT_TRUE(f.setting->shapeTabs.cleared);
    EXPECT_TRUE(w<QRadioButton>("rbTabsManual")->isChecked());
    pressCancel();
    EXPECT_TRUE(f.rect->tabPositions(false, false).isEmpty()) << "the clearing is not undone by Cancel";
    EXPECT_TRUE(f.setting->diff(before).isEmpty()) << "the cut parameters are unchanged";
}

TEST_F(NavigationTest, ClearingALayerWithoutTabsAsksNothing)
{
    TabsFixture f(false);
    open({f.setting.get()}, 0, nullptr);
    EXPECT_TRUE(dialog->ClearTabs());
    EXPECT_TRUE(script.questions().isEmpty());
}

TEST_F(NavigationTest, ShapeTabRecordsFollowTheShownPass)
{
    auto lines = layer(1), other = layer(2);
    lines->subLayers[0].tabsEnabled = true;
    lines->layerTabs.tabSpacing = 20.0f;
    SubLayer fill;
    fill.type = 1;
    lines->subLayers << fill;
    other->shapeTabs.active = true;
    other->shapeTabs.cleared = true;
    open({lines.get(), other.get()}, 0, nullptr);
    EXPECT_TRUE(lines->shapeTabs.active);
    EXPECT_FLOAT_EQ(lines->shapeTabs.tabSpacing, 20.0f);
    EXPECT_FALSE(other->shapeTabs.active) << "every other layer falls back to the defaults";
    EXPECT_FALSE(other->shapeTabs.cleared) << "a new editor starts uncleared";
    tabs()->setCurrentIndex(1);
    EXPECT_FALSE(lines->shapeTabs.active) << "a fill shows no tabs";
    EXPECT_FLOAT_EQ(lines->shapeTabs.tabSpacing, TabSettings().tabSpacing);
}
