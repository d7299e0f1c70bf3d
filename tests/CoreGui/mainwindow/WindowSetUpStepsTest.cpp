// The real window as a first start shows it (no saved window state): the tool bars and docks in
// their default places, the menu bar's menus in order, the tab chain through the laser and layer
// controls, and the layer panel on its first page.
#include "LayerWindowFixture.h"

#include "SettingsCommandRun.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QDir>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>

namespace {

class WindowSetUpSteps : public LayerWindowTest
{
protected:
    void SetUp() override
    {
        // No window state of an earlier case: the arrangement is the first start's.
        QDir(CachedPrefsDir()).removeRecursively();
        QDir().mkpath(CachedPrefsDir());
        LayerWindowTest::SetUp();
    }
    // The widget the keyboard focus goes to from w with Tab, its own inner parts skipped.
    static QWidget *nextTabStop(QWidget *w)
    {
        QWidget *n = w->nextInFocusChain();
        while (n && n != w && (w->isAncestorOf(n) || !(n->focusPolicy() & Qt::TabFocus) || n->focusProxy()))
            n = n->nextInFocusChain();
        return n;
    }
};

} // namespace

TEST_F(WindowSetUpSteps, FirstStartShowsTheDefaultArrangementAndTabChain)
{
    const struct
    {
        const char *bar;
        Qt::ToolBarArea area;
    } bars[] = {
        {"tbMain", Qt::TopToolBarArea},      {"tbArrangement", Qt::TopToolBarArea}, {"tbArrangeLong", Qt::TopToolBarArea},
        {"tbNumericEdits", Qt::TopToolBarArea}, {"tbText", Qt::TopToolBarArea},  {"tbModes", Qt::TopToolBarArea},
        {"tbDocking", Qt::TopToolBarArea},   {"tbBoolTools", Qt::LeftToolBarArea}, {"tbTools", Qt::LeftToolBarArea},
        {"tbCutPalette", Qt::BottomToolBarArea},
    };
    for (const auto &b : bars) {
        SCOPED_TRACE(b.bar);
        auto *bar = child<QToolBar>(b.bar);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(window->toolBarArea(bar), b.area);
    }
    // Two rows at the top: the second starts at the numeric edits.
    EXPECT_TRUE(window->toolBarBreak(child<QToolBar>("tbNumericEdits")));
    EXPECT_TRUE(child<QToolBar>("tbArrangeLong")->isHidden());
    EXPECT_EQ(child<QToolBar>("tbDocking")->allowedAreas(), Qt::TopToolBarArea | Qt::BottomToolBarArea);
    EXPECT_EQ(window->dockWidgetArea(child<QDockWidget>("dwCuts")), Qt::RightDockWidgetArea);
    EXPECT_EQ(window->dockWidgetArea(child<QDockWidget>("dwLaser")), Qt::RightDockWidgetArea);

    QStringList menus;
    for (QAction *a : window->menuBar()->actions())
        if (a->menu())
            menus << a->menu()->objectName();
    EXPECT_EQ(menus, (QStringList{"menu_File", "menuEdit", "menuTools", "menuAlignArrange", "menuLaser_Tools",
                                  "menuWindow", "menuKivlaser2", "menuLanguage", "menuTivane", "menuProfiles",
                                  "menuHelp"}));

    const char *chain[] = {"pbPause", "pbStop", "pbFrame", "pbOFrame", "pbRunFile", "pbHome", "pbGotoUserOrigin",
                           "cbCutOrigin", "cbCutSelected", "cbSelectionOrigin", "cbOptimize", "pbShowLaserPos",
                           "pbOptimizationSettings", "pbDevices", "cbSerialPort", "cbDeviceList", "tvCutSettings",
                           "pbDecPriority", "pbIncPriority", "pbCopyCut", "pbPasteCut", "sbNumberOfPasses",
                           "sbInterval", "sbSupportHeight", "sbSpeed", "sbMaxPower", "sbMinPower", "sbMaterialHeight"};
    for (size_t i = 0; i + 1 < std::size(chain); ++i) {
        SCOPED_TRACE(chain[i]);
        QWidget *from = child<QWidget>(chain[i]);
        ASSERT_NE(from, nullptr);
        QWidget *to = nextTabStop(from);
        ASSERT_NE(to, nullptr);
        EXPECT_EQ(to->objectName(), QLatin1String(chain[i + 1]));
    }

    EXPECT_EQ(child<QStackedWidget>("stackCutInfo")->currentWidget(), child<QWidget>("gbCutInfoBox"));

    // The window takes dropped files; the canvas in the central area follows the pointer, takes
    // the focus on a click and by Tab (so that the keyboard alone reaches the design) and opens
    // its own context menu.
    EXPECT_EQ(window->objectName(), QLatin1String("MainWindow"));
    EXPECT_TRUE(window->acceptDrops());
    QWidget *canvas = child<QWidget>("ewEdit");
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(window->centralWidget(), child<QWidget>("centralWidget"));
    EXPECT_TRUE(window->centralWidget()->isAncestorOf(canvas));
    EXPECT_TRUE(canvas->hasMouseTracking());
    EXPECT_EQ(canvas->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(canvas->contextMenuPolicy(), Qt::CustomContextMenu);
    EXPECT_TRUE(canvas->autoFillBackground());
}

// A language chosen in the Language menu retranslates the window's texts; the icon-only layer
// buttons, the colour swatch and the panel's title stay empty, and the two file buttons keep
// their fixed texts.
TEST_F(WindowSetUpSteps, LanguageChangeKeepsTheEmptyAndTheFixedTexts)
{
    auto entry = [this](const char *code) -> QAction * {
        for (QAction *a : child<QMenu>("menuLanguage")->actions())
            if (a->data().toString() == QLatin1String(code))
                return a;
        return nullptr;
    };
    QAction *esperanto = entry("eo");
    ASSERT_NE(esperanto, nullptr) << "the test program's languages folder holds eo";
    // English has no file of its own, so no entry: the slot the entries run takes it back.
    QAction english;
    english.setData(QStringLiteral("en"));
    const QString saveText = child<QPushButton>("pbSaveToUFile")->text();
    const QString runText = child<QPushButton>("pbRunFile")->text();

    // Checked while Esperanto is in force; its file translates the two fixed texts too, so a
    // lookup of either would show.
    esperanto->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QAction>("actionSelect_All")->text(), QStringLiteral("Elekti &ĉion"))
        << "texts are looked up in the MainWindow context";
    for (const char *button : {"pbDecPriority", "pbIncPriority", "pbDeleteLayer", "pbCopyCut", "pbPasteCut"})
        EXPECT_TRUE(child<QAbstractButton>(button)->text().isEmpty()) << button;
    EXPECT_TRUE(child<QLabel>("lblCutColor")->text().isEmpty());
    EXPECT_TRUE(child<QLabel>("lblLaser12Spacer")->text().isEmpty());
    EXPECT_TRUE(child<QGroupBox>("gbCutInfoBox")->title().isEmpty());
    EXPECT_EQ(child<QPushButton>("pbSaveToUFile")->text(), saveText);
    EXPECT_EQ(child<QPushButton>("pbRunFile")->text(), runText);

    window->slotLanguageChanged(&english);
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QAction>("actionSelect_All")->text(), QStringLiteral("Select &All")) << "English again";
}

// The icon size chosen in the Settings dialog sizes the Move dock's nine jog buttons: step 5
// gives 32 x 32 icons on buttons of 40 x 38.
TEST_F(WindowSetUpSteps, IconSizeFromTheSettingsSizesTheJogPad)
{
    ASSERT_TRUE(runSettingsCommand(*window, [](SettingsDialog *d) { d->form()->hsIconSize->setValue(5); }));
    EXPECT_EQ(GlobalPrefs->toolButtonSize, 5);
    auto *move = child<QDockWidget>("dwMove");
    ASSERT_NE(move, nullptr);
    for (const char *name : {"pbJogANeg", "pbJogYPos", "pbJogAPos", "pbJogXNeg", "pbHomeXY", "pbJogXPos", "pbJogZNeg",
                             "pbJogYNeg", "pbJogZPos"}) {
        SCOPED_TRACE(name);
        auto *b = namedChild<QPushButton>(move, name);
        EXPECT_EQ(b->iconSize(), QSize(32, 32));
        EXPECT_EQ(b->minimumSize(), QSize(40, 38));
        EXPECT_EQ(b->maximumSize(), QSize(40, 38));
    }
    GlobalPrefs->toolButtonSize = Prefs().toolButtonSize; // the next window starts as usual
}
