// The stored preferences reach the real window: at its start, through File > Import Preferences
// (which also replaces the device profiles), and through the Language menu. The device list and
// start-from choice follow the device chosen in the window's own device list.
#include "MainWindow.h"

#include "AppFolders.h"
#include "BundleExportDialog.h"
#include "BundleImportDialog.h"
#include "DeviceInWindow.h"
#include "ZipActionModel.h"
#include "NextModal.h"
#include "ConnectionKinds.h"
#include "CutLibrary.h"
#include "CutSetting.h"
#include "DeviceProfile.h"
#include "DialogScript.h"
#include "DevicesDialog.h"
#include "EditWindow.h"
#include "FontRegistry.h"
#include "FakeJobProtocol.h"
#include "NamedChild.h"
#include "OriginWidget.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ProtocolDescriptor.h"
#include "QNumEntry.h"
#include "QTextOptions.h"
#include "QZTFontComboBox.h"
#include "RectShape.h"
#include "ShapeList.h"
#include "ShxFontList.h"
#include "../model/ShxFontFixtures.h"
#include "UndoImportShape.h"
#include "UndoManager.h"
#include "LaserEvent.h"
#include "LocaleNumberSeparators.h"
#include "WorkArea.h"
#include "LaserPanel.h"
#include "DeviceSession.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFile>
#include <QFontMetrics>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A device whose start-from choice can be switched off, as on a controller that only runs from
// absolute coordinates.
class StepsMachine : public FakeJobProtocol
{
public:
    StepsMachine() : startFrom(nextStartFrom), comms(nextComms), files(nextFiles)
    {
        type = nextType;
        galvo = nextGalvo;
    }
    // A protocol reads its profile for as long as it lives (its worker threads, its end): a
    // profile freed before it is caught by the sanitizer at this read.
    ~StepsMachine() override
    {
        if (profile)
            networked = profile->IsNetworkConnection();
    }
    bool SupportsStartFrom() override { return startFrom; }
    bool AllowsComms() override { return comms; }
    bool CanSaveJobFile() override { return files; }
    bool HasFileStorage() override { return files; }
    bool startFrom, comms, files;
    static inline bool networked = false;
    static inline bool nextStartFrom = true;
    static inline QString nextType = QStringLiteral("Test");
    static inline bool nextGalvo = false;
    static inline bool nextComms = true;
    static inline bool nextFiles = false;
    static void reset()
    {
        nextStartFrom = true;
        nextType = QStringLiteral("Test");
        nextGalvo = false;
        nextComms = true;
        nextFiles = false;
    }
};

// A type name of its own: the registry keeps the first of two alike, and another test file of
// this program registers a device type of its own.
const ProtocolDescriptor stepsMachineType(QStringLiteral("Preferences Steps Machine"), QString(), 3, 4,
                                          []() -> Protocol * { return new StepsMachine; });

DeviceProfile *stepsDevice(const QString &name, float width = 600.0f, float height = 400.0f)
{
    auto *profile = testDeviceProfile(QStringLiteral("Preferences Steps Machine"), name);
    profile->Width = width;
    profile->Height = height;
    return profile;
}

class PreferencesWindowSteps : public testing::Test
{
protected:
    void SetUp() override
    {
        CurrentDevice = nullptr;
        CurrentProtocol = nullptr;
        QDir(CachedPrefsDir()).removeRecursively();
        QDir().mkpath(CachedPrefsDir());
        savedArea = WorkArea::instance();
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected " << q.kind.toStdString() << ": " << q.title.toStdString();
        };
        // The program's start registers the connection kinds; this test program starts no program.
        registerConnectionKinds();
    }
    void TearDown() override
    {
        CurrentProtocol = nullptr;
        window.reset();
        CurrentDevice = nullptr;
        QCoreApplication::removePostedEvents(nullptr);
        WorkArea::instance() = savedArea;
        StepsMachine::reset();
        LocaleNumberSeparators::current() = LocaleNumberSeparators();
        // The language and devices stay with this test.
        QDir(CachedPrefsDir()).removeRecursively();
        QDir().mkpath(CachedPrefsDir());
    }

    static void writePrefs(const QString &path, const std::function<void(Prefs &)> &configure)
    {
        Prefs prefs;
        configure(prefs);
        ASSERT_TRUE(prefs.saveFile(path));
    }
    // The window starts from the preferences file written here.
    void start(const std::function<void(Prefs &)> &configure)
    {
        writePrefs(CachedPrefsDir() + QStringLiteral("/prefs.ini"), configure);
        window = std::make_unique<MainWindow>();
    }
    // File > Import Preferences with the file chosen and the overwrite confirmed.
    void importThroughTheMenu(const QString &path)
    {
        script.answerFiles({path});
        script.answerMessage(true);
        child<QAction>("actionImport_Prefs")->trigger();
    }

    template <typename T>
    T *child(const char *name)
    {
        return namedChild<T>(window.get(), name);
    }
    QCheckBox *boxTitled(const QString &text)
    {
        for (QCheckBox *box : window->findChildren<QCheckBox *>())
            if (box->text() == text)
                return box;
        return nullptr;
    }
    QNumEntry *dockPadding() { return child<QToolBar>("tbDocking")->findChild<QNumEntry *>(); }
    QStringList deviceNames()
    {
        QStringList names;
        auto *list = child<QComboBox>("cbDeviceList");
        for (int i = 0; i < list->count(); ++i)
            names << list->itemText(i);
        return names;
    }
    QStringList startFromItems()
    {
        QStringList items;
        auto *box = child<QComboBox>("cbCutOrigin");
        for (int i = 0; i < box->count(); ++i)
            items << QStringLiteral("%1=%2").arg(box->itemText(i)).arg(box->itemData(i).toInt());
        return items;
    }
    QMenu *recentMenu()
    {
        for (QMenu *m : window->findChildren<QMenu *>())
            if (m->title() == QStringLiteral("&Recent Projects"))
                return m;
        return nullptr;
    }

    DialogScript script;
    std::unique_ptr<MainWindow> window;
    WorkArea savedArea;
};

} // namespace

// What the preferences file holds is what the window shows when it starts: sizes of the tool
// bars and jog buttons by the clamped step, the font-size rules, the laser panel's boxes, the
// handle and docking switches and the text bar's defaults.
TEST_F(PreferencesWindowSteps, TheStoredPreferencesShapeTheWindowAtStart)
{
    const struct
    {
        const char *name;
        int toolButtonSize;
        int icon, jog; // pixels of the clamped step
        float fontHeight;
        const char *extraStyle; // nullptr: only the base style sheet
        int unitsPointSize;     // 0: the button keeps its font
        bool optimize, showLaser, handles;
        float supportHeight, textHeight, padding;
    } rows[] = {
        {"step -3 is step 0, 7 px adds no rule", -3, 12, 12, 7.0f, nullptr, 0, false, true, false, 12.5f, 10.0f,
         2.5f},
        {"step 9 is step 6, 7.5 px for widgets and 8.5 px for menus", 9, 64, 40, 7.5f,
         "QWidget, QStatusBar {font-size: 7.5px}\nQMenu {font-size: 8.5px}", 7, true, false, true, 3.0f, 4.0f,
         0.0f},
        {"step 2, 10 px", 2, 24, 18, 10.0f, "QWidget, QStatusBar {font-size: 10px}\nQMenu {font-size: 11px}", 10, true,
         true, true, 0.0f, 25.0f, 7.0f},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        start([&](Prefs &p) {
            p.toolButtonSize = row.toolButtonSize;
            p.displayFontHeight = row.fontHeight;
            p.optimizeOptimizeCuts = row.optimize;
            p.showLaserPosition = row.showLaser;
            p.supportHeight = row.supportHeight;
            p.saveDragHandleStates = row.handles;
            p.showMoveHandles = false;
            p.showRotateHandles = true;
            p.showScaleHandles = false;
            p.showShearHandles = false;
            p.defaultFontHeight = row.textHeight;
            p.dockMoveAsGroup = false;
            p.dockLockInner = true;
            p.dockPadding = row.padding;
        });
        for (const char *bar : {"tbArrangement", "tbMain", "tbNumericEdits", "tbText", "tbTools", "tbBoolTools",
                                "tbArrangeLong", "tbCutPalette", "tbModes", "tbDocking"})
            EXPECT_EQ(child<QToolBar>(bar)->iconSize(), QSize(row.icon, row.icon)) << bar;
        EXPECT_EQ(child<QPushButton>("pbJogXPos")->iconSize(), QSize(row.jog, row.jog));
        if (window->physicalDpiX() <= 100) {
            // Qt's own button sizes below 100 DPI: no fixed size.
            QToolBar *bar = child<QToolBar>("tbMain");
            auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(bar->actions().first()));
            ASSERT_NE(button, nullptr);
            EXPECT_NE(button->minimumSize(), button->maximumSize());
        }

        const QString sheet = window->styleSheet();
        if (row.extraStyle) {
            EXPECT_TRUE(sheet.endsWith(QLatin1String(row.extraStyle))) << sheet.right(80).toStdString();
        } else {
            EXPECT_FALSE(sheet.contains(QLatin1String("QWidget, QStatusBar {font-size"))) << sheet.toStdString();
        }
        // The units button is limited to "mm" in the font of the stored size (in points) plus 10.
        auto *units = child<QPushButton>("unitsButton");
        QFont sized = units->font();
        if (row.unitsPointSize)
            sized.setPointSize(row.unitsPointSize);
        EXPECT_EQ(units->maximumWidth(), QFontMetrics(sized).horizontalAdvance(QStringLiteral("mm")) + 10);

        // The box shows what the job road reads.
        EXPECT_EQ(child<QCheckBox>("cbOptimize")->isChecked(), row.optimize);
        EXPECT_EQ(child<QWidget>("pbOptimizationSettings")->isEnabled(), row.optimize);
        EXPECT_EQ(child<QAbstractButton>("pbShowLaserPos")->isChecked(), row.showLaser);
        EXPECT_DOUBLE_EQ(child<QDoubleSpinBox>("sbSupportHeight")->value(), double(row.supportHeight));

        // The stored handle switches come back only when they are kept; otherwise all stay on.
        EXPECT_EQ(child<QCheckBox>("showMoveBox")->isChecked(), !row.handles);
        EXPECT_TRUE(child<QCheckBox>("showRotateBox")->isChecked());
        EXPECT_EQ(child<QCheckBox>("showSizeBox")->isChecked(), !row.handles);
        EXPECT_EQ(child<QCheckBox>("showShearBox")->isChecked(), !row.handles);

        ASSERT_NE(boxTitled(QStringLiteral("Move as group")), nullptr);
        EXPECT_FALSE(boxTitled(QStringLiteral("Move as group"))->isChecked());
        EXPECT_TRUE(boxTitled(QStringLiteral("Lock inner objects"))->isChecked());
        ASSERT_NE(dockPadding(), nullptr);
        EXPECT_FLOAT_EQ(dockPadding()->valueInUnits(QNumEntry::Units_Millimetres), row.padding);

        // A new text takes the stored default height, in millimetres.
        auto *text = window->findChild<QTextOptions *>();
        ASSERT_NE(text, nullptr);
        EXPECT_FLOAT_EQ(text->height, row.textHeight);
        EXPECT_FLOAT_EQ(text->sbHeight->valueInUnits(QNumEntry::Units_Millimetres), row.textHeight);
        window.reset();
    }
}

// Import Preferences replaces the device profiles the active device was made from: the window
// lets go of the old device and activates the imported default, refills the device list, the
// recent projects, the start-from list and the panel mode, and shows the imported values.
TEST_F(PreferencesWindowSteps, ImportedPreferencesBringTheirDevicesAndTheWindowFollows)
{
    start([](Prefs &p) {
        p.deviceList.append(stepsDevice(QStringLiteral("Shop A")));
        p.defaultDevice = 0;
    });
    ASSERT_NE(CurrentDevice, nullptr);
    EXPECT_EQ(CurrentDevice->DisplayName, QStringLiteral("Shop A"));
    auto *text = window->findChild<QTextOptions *>();
    ASSERT_NE(text, nullptr);
    ASSERT_GE(text->fcFont->count(), 1);
    const QString fontName = text->fcFont->itemText(text->fcFont->count() - 1);

    // The palette's slot 9 (dark blue 0000a0) carries its label in white ink while labels are on.
    const auto labelInk = [this] {
        QAction *slot9 = nullptr;
        int slot = 0;
        for (QAction *a : child<QToolBar>("tbCutPalette")->actions())
            if (!a->isSeparator() && slot++ == 9)
                slot9 = a;
        if (!slot9)
            return -1;
        const QImage icon = slot9->icon().pixmap(128, 128).toImage();
        int white = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                white += (icon.pixel(x, y) | 0xff000000u) == 0xffffffffu;
        return white;
    };
    ASSERT_GT(labelInk(), 0) << "labels are on before the import";

    QTemporaryDir dir;
    const QString recent = dir.filePath(QStringLiteral("coasters.ztrl2"));
    const QString imported = dir.filePath(QStringLiteral("shop.ztprefs"));
    writePrefs(imported, [&](Prefs &p) {
        p.deviceList.append(stepsDevice(QStringLiteral("Shop B"), 300.0f, 200.0f));
        p.deviceList.append(stepsDevice(QStringLiteral("Shop C"), 900.0f, 450.0f));
        p.defaultDevice = 1;
        p.recentFiles = QStringList{recent};
        p.cutOriginValue = 1; // User Origin
        p.optimizeOptimizeCuts = false;
        p.defaultFontName = fontName;
        p.defaultFontHeight = 8.0f;
        p.dockMoveAsGroup = false;
        p.dockPadding = 4.0f;
        p.toolButtonSize = 0;
        p.showPaletteLabels = false;
    });
    importThroughTheMenu(imported);
    EXPECT_EQ(labelInk(), 0) << "the palette is drawn again without labels";

    EXPECT_EQ(deviceNames(), QStringList({QStringLiteral("Shop B"), QStringLiteral("Shop C")}));
    EXPECT_EQ(child<QComboBox>("cbDeviceList")->currentText(), QStringLiteral("Shop C"));
    ASSERT_NE(CurrentDevice, nullptr);
    EXPECT_EQ(CurrentDevice->DisplayName, QStringLiteral("Shop C"));
    ASSERT_NE(CurrentProtocol, nullptr);
    // The active device is made from a profile of the imported list, not from a freed one.
    EXPECT_EQ(window->laserPanel()->device().profile(), CurrentDevice);
    EXPECT_FLOAT_EQ(WorkArea::instance().width, 900.0f);
    EXPECT_FLOAT_EQ(WorkArea::instance().height, 450.0f);

    QMenu *menu = recentMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isEnabled());
    bool listed = false;
    for (QAction *a : menu->actions())
        listed = listed || (a->isVisible() && a->data().toString() == recent);
    EXPECT_TRUE(listed) << "the imported recent project is offered";

    // The empty project takes the imported start-from choice.
    EXPECT_EQ(startFromItems(), QStringList({QStringLiteral("Current Position=0"), QStringLiteral("User Origin=1"),
                                             QStringLiteral("Absolute Coords=2")}));
    EXPECT_EQ(child<QComboBox>("cbCutOrigin")->currentData().toInt(), 1);
    EXPECT_TRUE(child<QWidget>("owJobOrigin")->isEnabled());
    EXPECT_EQ(CurrentDocument->options.cutOrigin(), 1);

    EXPECT_FALSE(child<QCheckBox>("cbOptimize")->isChecked());
    EXPECT_FALSE(child<QWidget>("pbOptimizationSettings")->isEnabled());
    EXPECT_EQ(child<QToolBar>("tbMain")->iconSize(), QSize(12, 12));
    EXPECT_FALSE(boxTitled(QStringLiteral("Move as group"))->isChecked());
    EXPECT_FLOAT_EQ(dockPadding()->valueInUnits(QNumEntry::Units_Millimetres), 4.0f);
    EXPECT_EQ(text->font.name, fontName);
    EXPECT_FLOAT_EQ(text->height, 8.0f);
    EXPECT_EQ(child<QDockWidget>("dwLaser")->minimumHeight(), 270) << "full mode";
    EXPECT_EQ(window->windowTitle(), QStringLiteral("<untitled> - Shop C"));

    // A second file in beginner mode: the tool bars fold, the Laser dock shrinks, and the job is
    // optimised as the (now hidden) box says.
    const QString beginner = dir.filePath(QStringLiteral("beginner.ztprefs"));
    writePrefs(beginner, [](Prefs &p) {
        p.deviceList.append(stepsDevice(QStringLiteral("Shop D")));
        p.defaultDevice = 0;
        p.simpleMode = true;
        p.optimizeOptimizeCuts = false;
    });
    importThroughTheMenu(beginner);
    EXPECT_EQ(deviceNames(), QStringList{QStringLiteral("Shop D")});
    ASSERT_NE(CurrentDevice, nullptr);
    EXPECT_EQ(CurrentDevice->DisplayName, QStringLiteral("Shop D"));
    EXPECT_EQ(child<QDockWidget>("dwLaser")->minimumHeight(), 120);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("<untitled> - Shop D (Beginner Mode)"));
    EXPECT_TRUE(child<QToolBar>("tbBoolTools")->actions().contains(child<QAction>("actionBoolean_Tools")));
    EXPECT_FALSE(child<QAction>("actionUnion")->isVisible());
    EXPECT_TRUE(child<QCheckBox>("cbOptimize")->isChecked());
    EXPECT_TRUE(GlobalPrefs->optimizeOptimizeCuts) << "the job road reads the preference";

    // A file without devices leaves the window with no device and its device controls hidden.
    const QString empty = dir.filePath(QStringLiteral("empty.ztprefs"));
    writePrefs(empty, [](Prefs &) {});
    importThroughTheMenu(empty);
    EXPECT_TRUE(deviceNames().isEmpty());
    EXPECT_EQ(CurrentDevice, nullptr);
    EXPECT_EQ(CurrentProtocol, nullptr);
    EXPECT_EQ(window->laserPanel()->device().profile(), nullptr);
    EXPECT_FALSE(child<QAction>("actionMachine_Settings")->isVisible());
    // The test device showed these: with no device they go.
    EXPECT_TRUE(child<QWidget>("pbFrame")->isHidden());
    EXPECT_TRUE(child<QWidget>("pbStart")->isHidden());
}

// The start-from list is refilled for the device chosen in the window's device list: a device
// with the choice offers the three modes and keeps the project's; one without offers only
// Absolute Coords, disables the box and writes 2 into the project.
TEST_F(PreferencesWindowSteps, TheStartFromListFollowsTheChosenDevice)
{
    start([](Prefs &p) {
        p.deviceList.append(stepsDevice(QStringLiteral("Gantry")));
        p.deviceList.append(stepsDevice(QStringLiteral("Fixed Origin")));
        p.defaultDevice = 0;
    });
    auto *devices = child<QComboBox>("cbDeviceList");
    auto *origin = child<QComboBox>("cbCutOrigin");
    // The user picks User Origin on the gantry.
    origin->setCurrentIndex(origin->findData(1));
    EXPECT_EQ(CurrentDocument->options.cutOrigin(), 1);
    CurrentDocument->addShape(new RectShape(10.0f, 10.0f), true);

    StepsMachine::nextStartFrom = false;
    devices->setCurrentIndex(devices->findText(QStringLiteral("Fixed Origin")));
    ASSERT_NE(CurrentDevice, nullptr);
    EXPECT_EQ(CurrentDevice->DisplayName, QStringLiteral("Fixed Origin"));
    EXPECT_EQ(startFromItems(), QStringList{QStringLiteral("Absolute Coords=2")});
    EXPECT_FALSE(origin->isEnabled());
    EXPECT_EQ(CurrentDocument->options.cutOrigin(), 2);
    EXPECT_FALSE(child<QWidget>("owJobOrigin")->isEnabled());

    // Back on the gantry the project keeps the 2 it was given; the user's next choice counts.
    StepsMachine::nextStartFrom = true;
    devices->setCurrentIndex(devices->findText(QStringLiteral("Gantry")));
    EXPECT_EQ(startFromItems(), QStringList({QStringLiteral("Current Position=0"), QStringLiteral("User Origin=1"),
                                             QStringLiteral("Absolute Coords=2")}));
    EXPECT_TRUE(origin->isEnabled());
    EXPECT_EQ(origin->currentData().toInt(), 2);
    EXPECT_FALSE(child<QWidget>("owJobOrigin")->isEnabled());
    origin->setCurrentIndex(origin->findData(0));
    EXPECT_EQ(CurrentDocument->options.cutOrigin(), 0);
    EXPECT_TRUE(child<QWidget>("owJobOrigin")->isEnabled());
}

// The Language menu: a language with a translation file changes the texts and becomes the
// preferred one; the language in use again changes nothing; one without a file takes the
// previous translation away without becoming preferred; "en" is always stored. Numbers keep
// the C locale throughout.
TEST_F(PreferencesWindowSteps, TheLanguageMenuSwitchesStoresAndFallsBack)
{
    start([](Prefs &p) { p.language = QStringLiteral("en"); });
    QAction *entry = nullptr;
    for (QAction *a : child<QMenu>("menuLanguage")->actions())
        if (a->data().toString() == QLatin1String("eo"))
            entry = a;
    ASSERT_NE(entry, nullptr) << "the fixture's translation is offered";
    QAction *selectAll = child<QAction>("actionSelect_All");

    int deviceChanged = 0;
    struct Counter : QObject
    {
        int *count;
        explicit Counter(int *c) : count(c) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Type(1003))
                ++*count;
            return false;
        }
    } counter(&deviceChanged);
    window->installEventFilter(&counter);

    // The separators a change of the system locale to German left in the number fields (the
    // test process cannot change its system locale): the language switch puts the C ones back,
    // so that a typed "1.5" stays 1.5 and does not become 15.
    LocaleNumberSeparators::current().decimalPoint = QLatin1Char(',');
    LocaleNumberSeparators::current().groupSeparator = QLatin1Char('.');
    entry->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(LocaleNumberSeparators::current().decimalPoint, QLatin1Char('.'));
    EXPECT_EQ(LocaleNumberSeparators::current().groupSeparator, QLatin1Char(','));
    float typed = 0.0f;
    ASSERT_TRUE(window->findChild<QNumEntry *>()->evaluate(QStringLiteral("1.5"), &typed));
    EXPECT_FLOAT_EQ(typed, 1.5f);
    EXPECT_EQ(selectAll->text(), QStringLiteral("Elekti &ĉion"));
    EXPECT_EQ(GlobalPrefs->language, QStringLiteral("eo"));
    EXPECT_TRUE(entry->isChecked());
    EXPECT_EQ(QLocale().decimalPoint(), QLatin1Char('.'));
    EXPECT_EQ(QLocale().groupSeparator(), QLatin1Char(','));
    EXPECT_EQ(deviceChanged, 1);

    // A language without a translation file: source texts, the preference stays.
    QAction missing(QStringLiteral("Missing"));
    missing.setData(QStringLiteral("xx"));
    window->slotLanguageChanged(&missing);
    QCoreApplication::processEvents();
    EXPECT_EQ(selectAll->text(), QStringLiteral("Select &All"));
    EXPECT_EQ(GlobalPrefs->language, QStringLiteral("eo"));

    QAction english(QStringLiteral("English"));
    english.setData(QStringLiteral("en"));
    window->slotLanguageChanged(&english);
    QCoreApplication::processEvents();
    EXPECT_EQ(GlobalPrefs->language, QStringLiteral("en"));
    EXPECT_EQ(QLocale().decimalPoint(), QLatin1Char('.'));
    window->removeEventFilter(&counter);
}

// A stored language is switched to when the window starts, and its menu entry is checked.
TEST_F(PreferencesWindowSteps, TheStoredLanguageIsInForceAtStart)
{
    start([](Prefs &p) { p.language = QStringLiteral("eo"); });
    // The language change reaches the window through the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(child<QAction>("actionSelect_All")->text(), QStringLiteral("Elekti &ĉion"));
    QAction *entry = nullptr;
    for (QAction *a : child<QMenu>("menuLanguage")->actions())
        if (a->data().toString() == QLatin1String("eo"))
            entry = a;
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isChecked());
}

// Open with unsaved work: the window asks "Save Project?" first; Cancel keeps the work and opens
// nothing, Discard lets the chosen file be opened; a cancelled file dialog asks nothing more. A
// chosen file that does not open leaves the work in place even after Discard (no design is
// dropped for a file that is not there).
TEST_F(PreferencesWindowSteps, OpenClosesTheModifiedProjectFirst)
{
    start([](Prefs &) {});
    QTemporaryDir dir;
    const QString chosen = dir.filePath(QStringLiteral("coasters.ztrl2"));
    {
        QFile file(chosen);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                   "<Shape Type=\"Rect\" W=\"20\" H=\"10\" Cr=\"0\"/><Shape Type=\"Rect\" W=\"5\" H=\"5\" Cr=\"0\"/>"
                   "</ZentrelProject>\n");
    }
    GlobalUndoManager.clear();
    GlobalUndoManager.addUndo(new UndoImportShape(new RectShape(10.0f, 10.0f), QStringLiteral("Create Rectangle")));
    SendLaserEvent(LE_DocumentModified);
    ProjectDocument *work = CurrentDocument;
    ASSERT_NE(work, nullptr);
    ASSERT_TRUE(work->modified);
    const auto open = [this](const QStringList &files, int answer) {
        const int from = script.questions().size();
        script.answerFiles(files);
        if (answer >= 0)
            script.answerChoice(answer);
        child<QAction>("action_Open")->trigger();
        QStringList titles;
        for (int i = from; i < script.questions().size(); ++i)
            titles << script.questions().at(i).title;
        return titles;
    };

    EXPECT_EQ(open({}, -1), QStringList{QStringLiteral("Open Project")});
    EXPECT_EQ(CurrentDocument, work);

    EXPECT_EQ(open({chosen}, 2), QStringList({QStringLiteral("Open Project"), QStringLiteral("Save Project?")}))
        << "Cancel";
    EXPECT_EQ(CurrentDocument, work);
    EXPECT_EQ(work->shapeCount(), 1);

    EXPECT_EQ(open({dir.filePath(QStringLiteral("gone.ztrl2"))}, 1),
              QStringList({QStringLiteral("Open Project"), QStringLiteral("Save Project?"),
                           QStringLiteral("Project not found")}));
    EXPECT_EQ(CurrentDocument, work);
    EXPECT_EQ(work->shapeCount(), 1);

    EXPECT_EQ(open({chosen}, 1), QStringList({QStringLiteral("Open Project"), QStringLiteral("Save Project?")}))
        << "Discard";
    ASSERT_NE(CurrentDocument, nullptr);
    EXPECT_EQ(CurrentDocument->filePath, chosen);
    EXPECT_EQ(CurrentDocument->shapeCount(), 2);
    EXPECT_EQ(GlobalPrefs->lastProjectPath, dir.path()) << "the next Open starts there";
    GlobalUndoManager.clear();
}

// The first show after a start that left auto-saved work: the user is asked; yes brings the copy
// back under the project's own name, modified; either answer removes the record. Without a
// device profile the device prompt comes as well (the offer still comes, so a new user's work is
// not lost).
TEST_F(PreferencesWindowSteps, TheFirstShowOffersTheAutoSavedWorkAndPromptsForADevice)
{
    static int prompts = 0;
    const MainWindow::DevicePrompt quiet = MainWindow::firstStartDevicePrompt;
    MainWindow::firstStartDevicePrompt = [](MainWindow *) { ++prompts; };
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("coasters_backup.ztrl2"));
    const QString project = dir.filePath(QStringLiteral("coasters.ztrl2"));
    {
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                   "<Shape Type=\"Rect\" W=\"20\" H=\"10\" Cr=\"0\"/></ZentrelProject>\n");
    }
    const struct
    {
        const char *name;
        bool device, yes;
    } rows[] = {{"yes, with a device", true, true}, {"no, without a device", false, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        prompts = 0;
        const QString record = CachedPrefsDir() + QStringLiteral("/restore.zt");
        {
            QFile file(record);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write((project + QLatin1Char('\n') + copy + QLatin1Char('\n')).toUtf8());
        }
        const int from = script.questions().size();
        script.answerMessage(row.yes);
        start([&](Prefs &p) {
            if (row.device) {
                p.deviceList.append(stepsDevice(QStringLiteral("Shop A")));
                p.defaultDevice = 0;
            }
        });
        QDeadlineTimer deadline(30000);
        while (QFile::exists(record) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::processEvents();
        EXPECT_FALSE(QFile::exists(record)) << "the record goes whatever the answer";
        ASSERT_GT(script.questions().size(), from);
        const DialogScript::Question &asked = script.questions().at(from);
        EXPECT_EQ(asked.title, QStringLiteral("Restore File Found"));
        EXPECT_EQ(asked.text, QStringLiteral("It appears your last project wasn't closed properly, but we have a "
                                             "backup.\nWould you like to load it?\nProject: %1")
                                  .arg(project));
        ASSERT_NE(CurrentDocument, nullptr);
        if (row.yes) {
            EXPECT_EQ(CurrentDocument->shapeCount(), 1);
            EXPECT_EQ(CurrentDocument->filePath, project);
            EXPECT_TRUE(CurrentDocument->modified);
        } else {
            EXPECT_TRUE(CurrentDocument->isEmpty());
        }
        EXPECT_TRUE(QFile::exists(copy) || row.yes) << "a refused copy is not the record";
        EXPECT_EQ(prompts, row.device ? 0 : 1);
        window.reset();
    }
    MainWindow::firstStartDevicePrompt = quiet;
}

// The Laser window and the menus shaped for the device chosen in the device list and for
// beginner mode: the head-moving commands only for a head that moves over a connection, the
// galvo commands only for a galvo, Start hidden by a file-storing device's "DisableStart", and
// the drawing assistants and placement controls beginner mode leaves out.
TEST_F(PreferencesWindowSteps, TheLaserPanelFollowsTheDeviceAndTheMode)
{
    struct Device
    {
        const char *name, *type;
        bool galvo, comms, files, disableStart;
    };
    const Device devices[] = {
        {"Gantry", "Test", false, true, false, false},
        {"Galvo", "Test", true, true, false, false},
        {"Offline", "Test", false, false, false, false},
        {"Files", "Test", false, true, true, false},
        {"Files No Start", "Test", false, true, true, true},
        {"Kivlaser", "Kivlaser 2 / Core", false, true, false, false},
    };
    struct Expect
    {
        const char *device;
        bool moveOK, galvo, start, home, homeAlternate, origin, assistants, comms;
        bool files = false;
    };
    const auto check = [this](const Expect &e) {
        SCOPED_TRACE(e.device);
        EXPECT_EQ(child<QMenu>("menuMove_Laser_to_Selection")->isEnabled(), e.moveOK);
        for (const char *name : {"actionMove_Laser_to_Selection_Center", "actionMove_Laser_to_Right_of_Selection",
                                 "actionMove_to_Laser_Position", "actionPosition_Laser"})
            EXPECT_EQ(child<QAction>(name)->isVisible(), e.moveOK) << name;
        EXPECT_EQ(child<QMenu>("menuPrint_and_Cut")->isEnabled(), e.moveOK);
        EXPECT_EQ(child<QAction>("actionPrint_and_Cut")->isVisible(), e.moveOK);
        EXPECT_EQ(child<QAction>("actionCenter_Finder")->isVisible(), e.moveOK);
        EXPECT_EQ(child<QAction>("actionRepeat_Marking")->isVisible(), e.galvo);
        EXPECT_EQ(child<QMenu>("menuCalibrate_Galvo_Lens")->menuAction()->isVisible(), e.galvo);
        EXPECT_EQ(child<QAction>("actionCylinderProject")->isVisible(), e.galvo);
        EXPECT_EQ(!child<QWidget>("sbFrequency")->isHidden(), e.galvo);
        // One laser: laser 1 checked and enabled, the choice hidden.
        for (const char *name : {"cbLaserEnabled", "rbLaser1"}) {
            EXPECT_TRUE(child<QAbstractButton>(name)->isChecked()) << name;
            EXPECT_TRUE(child<QWidget>(name)->isHidden()) << name;
        }
        EXPECT_TRUE(child<QWidget>("rbLaser2")->isHidden());
        EXPECT_TRUE(child<QWidget>("pbRescan")->isHidden()) << "not a bridge connection";
        // The layer list fits the device: a galvo head has no air assist column.
        auto *layers = child<QTreeWidget>("tvCutSettings");
        int air = -1;
        for (int c = 0; c < layers->columnCount(); ++c)
            if (layers->headerItem()->text(c) == QLatin1String("Air"))
                air = c;
        ASSERT_GE(air, 0);
        EXPECT_EQ(layers->isColumnHidden(air), e.galvo);
        EXPECT_EQ(!child<QWidget>("pbStart")->isHidden(), e.start);
        EXPECT_EQ(!child<QWidget>("pbHome")->isHidden(), e.home);
        EXPECT_EQ(!child<QWidget>("pbHomeAlternate")->isHidden(), e.homeAlternate);
        EXPECT_EQ(!child<QWidget>("cbCutOrigin")->isHidden(), e.origin);
        EXPECT_EQ(!child<QWidget>("owJobOrigin")->isHidden(), e.origin);
        EXPECT_EQ(!child<QWidget>("pbGotoUserOrigin")->isHidden(), e.origin) << "the device has a user origin";
        for (const char *name : {"cbOptimize", "cbCutSelected", "pbOptimizationSettings"})
            EXPECT_EQ(!child<QWidget>(name)->isHidden(), e.assistants) << name;
        // The job file buttons of a device that saves and stores files, named by its file type.
        auto *save = child<QPushButton>("pbSaveToUFile");
        auto *run = child<QPushButton>("pbRunFile");
        EXPECT_EQ(!save->isHidden(), e.files && e.assistants);
        EXPECT_EQ(!run->isHidden(), e.files && e.assistants && e.comms);
        EXPECT_EQ(!child<QWidget>("pbSendFile")->isHidden(), e.files);
        if (e.files) {
            EXPECT_TRUE(save->isEnabled() && run->isEnabled());
            EXPECT_EQ(save->text(), QStringLiteral("Save GCode"));
            EXPECT_EQ(run->text(), QStringLiteral("Run GCode"));
        }
        for (const char *name : {"actionStart_Points", "actionMirror_Across_Line", "actionDistribute_Horizontally",
                                 "actionDistribute_Vertical_Spaced", "actionAddTabs"})
            EXPECT_EQ(child<QAction>(name)->isVisible(), e.assistants) << name;
        for (const char *name : {"pbFrame", "pbPause", "pbStop"})
            EXPECT_EQ(!child<QWidget>(name)->isHidden(), e.comms) << name;
        EXPECT_EQ(child<QWidget>("dwCamera")->isEnabled(), e.comms);
        EXPECT_EQ(!child<QWidget>("lsLaserStatus")->isHidden(), e.comms);
        EXPECT_EQ(child<QDockWidget>("dwLaser")->minimumHeight(), e.assistants ? 270 : 120);
    };
    const auto choose = [this, &devices](const char *name) {
        for (const Device &d : devices)
            if (QLatin1String(d.name) == QLatin1String(name)) {
                StepsMachine::nextType = QLatin1String(d.type);
                StepsMachine::nextGalvo = d.galvo;
                StepsMachine::nextComms = d.comms;
                StepsMachine::nextFiles = d.files;
            }
        auto *list = child<QComboBox>("cbDeviceList");
        const int index = list->findText(QLatin1String(name));
        ASSERT_GE(index, 0) << name;
        if (list->currentIndex() == index)
            list->setCurrentIndex(-1);
        list->setCurrentIndex(index);
        ASSERT_NE(CurrentDevice, nullptr);
        ASSERT_EQ(CurrentDevice->DisplayName, QLatin1String(name));
    };
    const auto withDevices = [&devices](bool simple) {
        return [&devices, simple](Prefs &p) {
            for (const Device &d : devices) {
                DeviceProfile *profile = stepsDevice(QLatin1String(d.name));
                if (d.disableStart)
                    profile->SetBool("DisableStart", true);
                p.deviceList.append(profile);
            }
            p.defaultDevice = 0;
            p.simpleMode = simple;
        };
    };

    start(withDevices(false));
    const Expect full[] = {
        // device      moveOK galvo  start  home   alt    origin assist comms
        {"Galvo", false, true, true, false, false, false, true, true},
        {"Offline", false, false, false, false, false, true, true, false},
        {"Files", true, false, true, true, false, true, true, true, true},
        {"Files No Start", true, false, false, true, false, true, true, true, true},
        {"Gantry", true, false, true, true, false, true, true, true},
    };
    for (const Expect &e : full) {
        choose(e.device);
        check(e);
    }
    window.reset();

    start(withDevices(true));
    const Expect simple[] = {
        {"Kivlaser", true, false, true, false, true, false, false, true},
        {"Gantry", true, false, true, true, false, true, false, true},
    };
    for (const Expect &e : simple) {
        choose(e.device);
        check(e);
    }
    // A Kivlaser in beginner mode starts from absolute coordinates.
    choose("Kivlaser");
    EXPECT_EQ(child<QComboBox>("cbCutOrigin")->currentData().toInt(), 2);
}

// The material library goes with the device: the first show opens the default device's library,
// choosing another device in the device list opens that device's one, and a device without a
// library leaves none loaded.
TEST_F(PreferencesWindowSteps, TheMaterialLibraryFollowsTheChosenDevice)
{
    QTemporaryDir dir;
    const auto library = [&dir](const char *name, const char *material) {
        CutLibrary lib;
        lib.addEntry(QLatin1String(material), 3.0f, QStringLiteral("Cut"), QString(), CutSetting(), false);
        const QString path = dir.filePath(QLatin1String(name));
        EXPECT_TRUE(lib.save(path));
        return path;
    };
    const QString birch = library("birch.czt", "Birch");
    const QString acrylic = library("acrylic.czt", "Acrylic");
    LoadedCutLibrary() = CutLibrary();
    start([&](Prefs &p) {
        p.deviceList.append(stepsDevice(QStringLiteral("Shop A")));
        p.deviceList.last()->LastDevLibraryPath = birch;
        p.deviceList.append(stepsDevice(QStringLiteral("Shop B")));
        p.deviceList.last()->LastDevLibraryPath = acrylic;
        p.deviceList.append(stepsDevice(QStringLiteral("Shop C")));
        p.defaultDevice = 0;
    });
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QDeadlineTimer deadline(30000);
    while (LoadedCutLibrary().filePath != birch && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(LoadedCutLibrary().filePath, birch) << "the first show opens the device's library";
    EXPECT_NE(LoadedCutLibrary().findEntry(QStringLiteral("Birch/3.0000/Cut")), nullptr);

    auto *devices = child<QComboBox>("cbDeviceList");
    devices->setCurrentIndex(devices->findText(QStringLiteral("Shop B")));
    EXPECT_EQ(LoadedCutLibrary().filePath, acrylic);
    EXPECT_NE(LoadedCutLibrary().findEntry(QStringLiteral("Acrylic/3.0000/Cut")), nullptr);

    devices->setCurrentIndex(devices->findText(QStringLiteral("Shop C")));
    EXPECT_TRUE(LoadedCutLibrary().filePath.isEmpty());
    EXPECT_EQ(LoadedCutLibrary().findEntry(QStringLiteral("Acrylic/3.0000/Cut")), nullptr);
    window.reset();
    LoadedCutLibrary() = CutLibrary();
}

// Print-and-cut targets are laser positions measured on one machine: choosing another device
// in the device list lets them go, so its jobs are not placed by the first machine's marks.
TEST_F(PreferencesWindowSteps, AnotherDeviceDropsThePrintAndCutTargets)
{
    start([](Prefs &p) {
        p.deviceList.append(stepsDevice(QStringLiteral("Shop A")));
        p.deviceList.append(stepsDevice(QStringLiteral("Shop B")));
        p.defaultDevice = 0;
    });
    auto *machine = dynamic_cast<StepsMachine *>(CurrentProtocol);
    ASSERT_NE(machine, nullptr);
    auto *first = new RectShape(10.0f, 10.0f);
    auto *second = new RectShape(10.0f, 10.0f);
    CurrentDocument->addShape(first, true);
    CurrentDocument->addShape(second, true);
    second->translate(Point2(100.0f, 0.0f));
    machine->positionKnown = true;
    SetCurrentSelection({first});
    machine->position = Point2(10.0f, 10.0f);
    child<QAction>("actionSet_First_Target_Position")->trigger();
    SetCurrentSelection({second});
    machine->position = Point2(110.0f, 10.0f);
    child<QAction>("actionSet_Second_Target_Position")->trigger();
    ASSERT_TRUE(window->printCutTargets()[0].valid);
    ASSERT_TRUE(window->printCutTargets()[1].valid);

    auto *devices = child<QComboBox>("cbDeviceList");
    devices->setCurrentIndex(devices->findText(QStringLiteral("Shop B")));
    ASSERT_NE(CurrentDevice, nullptr);
    EXPECT_EQ(CurrentDevice->DisplayName, QStringLiteral("Shop B"));
    EXPECT_FALSE(window->printCutTargets()[0].valid);
    EXPECT_FALSE(window->printCutTargets()[1].valid);
    EXPECT_FALSE(child<QAction>("actionSet_First_Target_Position")->isChecked());
    EXPECT_FALSE(child<QAction>("actionSet_Second_Target_Position")->isChecked());
    SetCurrentSelection({});
}

// A bundle's settings replace the preferences with copies of the device profiles: the window
// applies them and activates the device again from the new list, not from a freed profile.
TEST_F(PreferencesWindowSteps, ABundlesSettingsReactivateTheDeviceFromTheNewProfiles)
{
    const auto shop = [](int iconStep) {
        return [iconStep](Prefs &p) {
            p.deviceList.append(stepsDevice(QStringLiteral("Shop A")));
            p.deviceList.append(stepsDevice(QStringLiteral("Shop B")));
            p.defaultDevice = 1;
            p.toolButtonSize = iconStep;
        };
    };
    start(shop(0));
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("shop.ztzip"));
    {
        BundleExportDialog d(window.get(), false);
        d.show();
        ASSERT_NE(d.model()->rootAction.find(QStringLiteral("name"), QStringLiteral("Settings")), nullptr);
        script.answerFiles({bundle});
        d.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    }
    ASSERT_TRUE(QFile::exists(bundle));
    // The bundle is opened where the settings differ from it, so that they are replaced.
    window.reset();
    start(shop(3));
    ASSERT_NE(CurrentDevice, nullptr);
    ASSERT_EQ(CurrentDevice->DisplayName, QStringLiteral("Shop B"));
    const DeviceProfile *before = CurrentDevice;

    script.answerFiles({bundle});
    onNextModal<BundleImportDialog>(
        [](BundleImportDialog *d) { d->findChild<QPushButton *>(QStringLiteral("pbImport"))->click(); });
    child<QAction>("actionImport_Bundle")->trigger();
    QCoreApplication::processEvents();

    ASSERT_NE(CurrentDevice, nullptr);
    EXPECT_NE(CurrentDevice, before) << "the settings brought new profiles";
    EXPECT_EQ(child<QToolBar>("tbMain")->iconSize(), QSize(12, 12)) << "the bundle's step 0";
    EXPECT_TRUE(GlobalPrefs->deviceList.contains(CurrentDevice));
    EXPECT_EQ(CurrentDevice->DisplayName, QStringLiteral("Shop B"));
    ASSERT_NE(CurrentProtocol, nullptr);
    EXPECT_EQ(window->laserPanel()->device().profile(), CurrentDevice) << "not a freed profile";
    QStringList names = deviceNames();
    names.removeDuplicates();
    EXPECT_EQ(names.first(), QStringLiteral("Shop A"));
    EXPECT_EQ(child<QComboBox>("cbDeviceList")->currentText(), QStringLiteral("Shop B"));
}

// OK in the device manager replaces the profiles with the manager's copies: the device list is
// refilled and the active device is made from the new profile, not from the one that went.
TEST_F(PreferencesWindowSteps, TheDeviceManagersCopiesBecomeTheActiveDevice)
{
    start([](Prefs &p) {
        p.deviceList.append(stepsDevice(QStringLiteral("Shop A")));
        p.deviceList.append(stepsDevice(QStringLiteral("Shop B")));
        p.defaultDevice = 1;
    });
    ASSERT_NE(CurrentDevice, nullptr);
    const DeviceProfile *before = CurrentDevice;
    onNextModal<DevicesDialog>([](DevicesDialog *d) {
        d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    });
    child<QPushButton>("pbDevices")->click();
    QCoreApplication::processEvents();
    ASSERT_NE(CurrentDevice, nullptr);
    EXPECT_NE(CurrentDevice, before);
    EXPECT_TRUE(GlobalPrefs->deviceList.contains(CurrentDevice));
    EXPECT_EQ(CurrentDevice->DisplayName, QStringLiteral("Shop B"));
    EXPECT_EQ(window->laserPanel()->device().profile(), CurrentDevice);
    EXPECT_EQ(deviceNames(), QStringList({QStringLiteral("Shop A"), QStringLiteral("Shop B")}));
    // The change was announced before the new device was made: the title once lost its name.
    EXPECT_TRUE(window->windowTitle().endsWith(QLatin1String(" - Shop B"))) << window->windowTitle().toStdString();
}

// OK in the device manager with every device removed: the active device goes with its profile,
// so no protocol is left made from a freed profile, and the window fits itself to no device.
TEST_F(PreferencesWindowSteps, TheDeviceManagerWithoutDevicesLeavesNoDeviceActive)
{
    start([](Prefs &p) {
        p.deviceList.append(stepsDevice(QStringLiteral("Shop A")));
        p.deviceList.append(stepsDevice(QStringLiteral("Shop B")));
        p.defaultDevice = 0;
    });
    ASSERT_NE(CurrentProtocol, nullptr);
    ASSERT_FALSE(child<QWidget>("pbFrame")->isHidden());
    onNextModal<DevicesDialog>([](DevicesDialog *d) {
        auto *rows = d->findChild<QListWidget *>(QStringLiteral("lvDevices"));
        while (rows->count() > 0) {
            rows->setCurrentRow(0);
            d->findChild<QPushButton *>(QStringLiteral("pbRemove"))->click();
        }
        d->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    });
    child<QPushButton>("pbDevices")->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(GlobalPrefs->deviceList.isEmpty());
    EXPECT_TRUE(deviceNames().isEmpty());
    EXPECT_EQ(CurrentDevice, nullptr);
    EXPECT_EQ(CurrentProtocol, nullptr);
    EXPECT_EQ(window->laserPanel()->device().protocol(), nullptr);
    EXPECT_EQ(window->laserPanel()->device().profile(), nullptr);
    EXPECT_TRUE(child<QWidget>("pbFrame")->isHidden()) << "no device to frame with";
    EXPECT_TRUE(child<QWidget>("pbStart")->isHidden());
}

// Import Preferences looks at the SHX folder the imported file names: one that is gone is marked
// for the warning, and no folder or an existing one clears the mark again.
TEST_F(PreferencesWindowSteps, AnImportedShxFolderThatIsGoneIsMarked)
{
    start([](Prefs &) {});
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        QString folder;
        bool missing;
    } rows[] = {
        {"a folder that is gone", QStringLiteral("/nonexistent/shx fonts"), true},
        {"no folder", QString(), false},
        {"a folder that is gone again", QStringLiteral("/nonexistent/shx fonts"), true},
        {"an existing folder without fonts", dir.path(), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = dir.filePath(QStringLiteral("shx.ztprefs"));
        writePrefs(file, [&](Prefs &p) { p.shxPath = row.folder; });
        importThroughTheMenu(file);
        EXPECT_EQ(GlobalPrefs->shxPath, row.folder);
        EXPECT_EQ(window->shxFolderMissing, row.missing);
    }
}

// The window itself loads the stored SHX folder as it starts (the text bar's stored default font
// and the favourites name an SHX font of it), and Import Preferences drops those fonts again when
// the imported file names no folder.
TEST_F(PreferencesWindowSteps, TheStoredShxFolderIsLoadedAtTheWindowsStart)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("shx"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/romans.shx"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(ShxFixtures::shapeFont(ShxFixtures::basicGlyphs(), QStringLiteral("Roman Simplex")));
    file.close();
    PrefsFontEntry romans;
    romans.kind = PrefsFontEntry::Kind_Shx;
    romans.name = QStringLiteral("romans");

    auto *text = static_cast<QTextOptions *>(nullptr);
    // The rows of the font list under the "Favorite" header, up to the next header.
    const auto favourites = [&text] {
        QStringList names;
        QZTFontComboBox *box = text->fcFont;
        const int header = box->findText(QStringLiteral("Favorite"));
        const int all = box->findText(QStringLiteral("All Fonts"));
        for (int row = header + 1; header >= 0 && row < all; ++row)
            names << box->itemText(row);
        return names;
    };

    const struct
    {
        const char *name;
        QString folder;
        bool missing;
        QStringList favourites;
    } rows[] = {
        // First: a folder that is gone drops no font loaded before, and this program has none yet.
        {"a stored folder that is gone", dir.filePath(QStringLiteral("gone")), true, {}},
        {"the stored folder", folder, false, {QStringLiteral("romans")}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        start([&](Prefs &p) {
            p.shxPath = row.folder;
            p.fontFavorites = {romans};
            p.defaultFontName = QStringLiteral("romans");
        });
        text = window->findChild<QTextOptions *>();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(window->shxFolderMissing, row.missing);
        EXPECT_EQ(favourites(), row.favourites);
        EXPECT_EQ(FontRegistry::instance().hasShxFont(QStringLiteral("romans")), !row.missing);
        if (!row.missing) {
            // A new text is set in the stored SHX font.
            EXPECT_EQ(text->font.name, QStringLiteral("romans"));
            EXPECT_TRUE(text->font.isShx());
        }
        window.reset();
    }

    start([&](Prefs &p) {
        p.shxPath = folder;
        p.fontFavorites = {romans};
    });
    text = window->findChild<QTextOptions *>();
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(favourites(), QStringList{QStringLiteral("romans")});
    const QString imported = dir.filePath(QStringLiteral("noshx.ztprefs"));
    writePrefs(imported, [&](Prefs &p) { p.fontFavorites = {romans}; });
    importThroughTheMenu(imported);
    EXPECT_FALSE(window->shxFolderMissing);
    EXPECT_FALSE(FontRegistry::instance().hasShxFont(QStringLiteral("romans")));
    EXPECT_TRUE(favourites().isEmpty()) << "the font list follows the dropped fonts";
}

// Import Preferences fits the canvas to the whole work area again: a view the user zoomed into
// comes back to the work area even when the imported file brings no device to activate.
TEST_F(PreferencesWindowSteps, TheCanvasShowsTheWholeWorkAreaAfterAnImport)
{
    start([](Prefs &p) {
        p.deviceList.append(stepsDevice(QStringLiteral("Shop A"), 600.0f, 400.0f));
        p.defaultDevice = 0;
    });
    auto *canvas = child<EditWindow>("ewEdit");
    canvas->resize(800, 600);
    const auto centreOnScreen = [canvas] { return canvas->worldToScreen(Point2(300.0f, 200.0f)); };
    // The whole 600 x 400 work area fits the canvas, its centre in the canvas's centre.
    const auto expectWholeWorkArea = [&] {
        canvas->zoomBy(1.0f); // the transform for the canvas's present size
        EXPECT_NEAR(centreOnScreen().x, 400.0f, 1.0f);
        EXPECT_NEAR(centreOnScreen().y, 300.0f, 1.0f);
        for (const Point2 corner : {Point2(0.0f, 0.0f), Point2(600.0f, 400.0f)}) {
            const Point2 s = canvas->worldToScreen(corner);
            EXPECT_TRUE(s.x >= -1.0f && s.x <= 801.0f && s.y >= -1.0f && s.y <= 601.0f)
                << corner.x << "," << corner.y << " at " << s.x << "," << s.y;
        }
    };
    expectWholeWorkArea();
    const float fitted = canvas->zoom();

    // The user zooms in and moves the view off the centre.
    child<QAction>("actionZoom_In")->trigger();
    child<QAction>("actionZoom_In")->trigger();
    canvas->panByPixels(Point2(150.0f, -90.0f));
    ASSERT_GT(canvas->zoom(), fitted);
    ASSERT_GT(std::abs(centreOnScreen().x - 400.0f), 20.0f);

    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.ztprefs"));
    writePrefs(empty, [](Prefs &) {});
    importThroughTheMenu(empty);
    ASSERT_EQ(CurrentDevice, nullptr) << "no device activation fits the view here";
    ASSERT_FLOAT_EQ(WorkArea::instance().width, 600.0f);
    ASSERT_FLOAT_EQ(WorkArea::instance().height, 400.0f);
    EXPECT_FLOAT_EQ(canvas->zoom(), fitted);
    expectWholeWorkArea();
}

// A bundle's settings bring their start-from choice: the project with shapes open in the window
// takes it, so the box and the next job run from it, after the device was let go and chosen again.
TEST_F(PreferencesWindowSteps, ABundlesStartFromChoiceReachesTheOpenProject)
{
    const auto shop = [](int cutOrigin) {
        return [cutOrigin](Prefs &p) {
            p.deviceList.append(stepsDevice(QStringLiteral("Shop A")));
            p.defaultDevice = 0;
            p.cutOriginValue = cutOrigin;
        };
    };
    start(shop(1)); // User Origin
    ASSERT_EQ(child<QComboBox>("cbCutOrigin")->currentData().toInt(), 1);
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("shop.ztzip"));
    {
        BundleExportDialog d(window.get(), false);
        d.show();
        script.answerFiles({bundle});
        d.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    }
    ASSERT_TRUE(QFile::exists(bundle));
    window.reset();

    start(shop(2)); // Absolute Coords
    auto *origin = child<QComboBox>("cbCutOrigin");
    ASSERT_EQ(origin->currentData().toInt(), 2);
    CurrentDocument->addShape(new RectShape(10.0f, 10.0f), true);
    ASSERT_FALSE(child<QWidget>("owJobOrigin")->isEnabled());

    script.answerFiles({bundle});
    onNextModal<BundleImportDialog>(
        [](BundleImportDialog *d) { d->findChild<QPushButton *>(QStringLiteral("pbImport"))->click(); });
    child<QAction>("actionImport_Bundle")->trigger();
    QCoreApplication::processEvents();

    ASSERT_NE(CurrentProtocol, nullptr);
    EXPECT_EQ(origin->currentData().toInt(), 1);
    EXPECT_EQ(origin->currentText(), QStringLiteral("User Origin"));
    EXPECT_EQ(CurrentDocument->options.cutOrigin(), 1) << "what the next job runs from";
    EXPECT_TRUE(child<QWidget>("owJobOrigin")->isEnabled());
}
