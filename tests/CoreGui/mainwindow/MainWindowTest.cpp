#include "MainWindow.h"

#include "HotKeyManager.h"

#include "EditWindow.h"

#include "DeviceProfile.h"
#include "LaserEvent.h"
#include "ProgramPointers.h"

#include "AppFolders.h"
#include "DialogScript.h"
#include "KeyboardModifiers.h"
#include "Prefs.h"
#include "ProjectDocument.h"
#include "TestHome.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QToolBar>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A dock stand-in that records the LaserEvents passed to it.
class DockRecorder : public QObject
{
public:
    bool event(QEvent *e) override
    {
        if (e->type() >= QEvent::Type(LE_First))
            (*log).push_back({name, int(e->type())});
        return QObject::event(e);
    }
    const char *name = "";
    std::vector<std::pair<std::string, int>> *log = nullptr;
};

// Sees what the window hands to its base class: QObject gives user types to customEvent.
class ProbeWindow : public MainWindow
{
public:
    std::vector<int> base;

protected:
    void customEvent(QEvent *e) override { base.push_back(int(e->type())); }
};

class MainWindowTest : public testing::Test
{
protected:
    void SetUp() override
    {
        material.name = "material";
        material.log = &log;
        properties.name = "properties";
        properties.log = &log;
        window.setMaterialLibraryDock(&material);
        window.setShapePropertiesDock(&properties);
    }
    std::vector<std::pair<std::string, int>> log;
    DockRecorder material, properties;
    ProbeWindow window;
};

} // namespace

TEST(MainWindowLifetime, PublishesItselfWhileItExists)
{
    EXPECT_EQ(CurrentMainWindow, nullptr);
    {
        MainWindow window;
        EXPECT_EQ(CurrentMainWindow, &window);
        EXPECT_TRUE(SendLaserEvent(LE_Repaint));
    }
    EXPECT_EQ(CurrentMainWindow, nullptr);
    EXPECT_FALSE(SendLaserEvent(LE_Repaint));
}

TEST_F(MainWindowTest, HandledTypesReachTheMaterialLibraryDock)
{
    std::vector<int> handled;
    for (int type = 1001; type <= 1034; ++type) {
        if (type != 1004 && type != 1023 && type != 1029 && type != 1030 && type != 1031)
            handled.push_back(type);
    }
    for (int type : handled) {
        SCOPED_TRACE(type);
        log.clear();
        EXPECT_TRUE(SendLaserEvent(type));
        const bool toProperties = type == LE_SelectionChanged || type == LE_ShapePropertiesChanged;
        std::vector<std::pair<std::string, int>> expected;
        // A rebuild of the empty layer list announces the refresh while it runs; the unit
        // labels of 1003 and 1032 rebuild it too.
        if (type == LE_ProjectChanged || type == LE_LayersChanged || type == LE_DeviceChanged
            || type == LE_PreferencesApplied)
            expected.push_back({"material", LE_LayerListRefreshed});
        if (toProperties)
            expected.push_back({"properties", type});
        expected.push_back({"material", type});
        EXPECT_EQ(log, expected);
    }
    EXPECT_TRUE(window.base.empty()) << "handled types never reach the base class";
}

TEST_F(MainWindowTest, OtherTypesGoToTheBaseClassOnly)
{
    for (int type : {1004, 1023, 1029, 1030, 1031, 1035, 1100}) {
        SCOPED_TRACE(type);
        // QObject passes user event types to customEvent and answers true.
        EXPECT_TRUE(SendLaserEvent(type));
    }
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(window.base, (std::vector<int>{1004, 1023, 1029, 1030, 1031, 1035, 1100}));
}

TEST_F(MainWindowTest, LayerListRefreshChangesNothingButReachesTheDock)
{
    const QString title = window.windowTitle();
    EXPECT_TRUE(SendLaserEvent(LE_LayerListRefreshed));
    EXPECT_EQ(window.windowTitle(), title);
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(MainWindowTest, PostedEventsAreHandledInTheEventLoop)
{
    PostLaserEvent(LE_Repaint);
    PostLaserEvent(LE_ShapesModified);
    EXPECT_TRUE(log.empty());
    QCoreApplication::sendPostedEvents(&window);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].second, LE_Repaint);
    EXPECT_EQ(log[1].second, LE_ShapesModified);
}

TEST(MainWindowAutoSave, EditsStartTheAutoSaveTimer)
{
    for (int type : {LE_DocumentModified, LE_MaterialHeightChanged, LE_ShapesModified,
                     LE_ShapePropertiesChanged, LE_TabsChanged}) {
        SCOPED_TRACE(type);
        MainWindow window;
        GlobalPrefs->autoSaveSeconds = 0;
        SendLaserEvent(type);
        EXPECT_FALSE(window.isAutoSaveRunning()) << "an interval of 0 is off";
        GlobalPrefs->autoSaveSeconds = 60;
        SendLaserEvent(type);
        EXPECT_TRUE(window.isAutoSaveRunning());
        EXPECT_EQ(window.windowTitle(), QStringLiteral("<untitled> *"));
    }
    MainWindow window;
    GlobalPrefs->autoSaveSeconds = 60;
    SendLaserEvent(LE_Repaint);
    EXPECT_FALSE(window.isAutoSaveRunning());
}

namespace {

QString prefsFile()
{
    return CachedPrefsDir() + QStringLiteral("/prefs.ini");
}

void clearPrefsFolder()
{
    QDir(CachedPrefsDir()).removeRecursively();
    QDir().mkpath(CachedPrefsDir());
}

QJsonObject readPrefsJson()
{
    QFile f(prefsFile());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

} // namespace

TEST(MainWindowPrefs, LoadedAtConstructionAndSavedWithTheWindowState)
{
    ASSERT_TRUE(CachedPrefsDir().startsWith(TestHome::path()));
    clearPrefsFolder();
    QFile f(prefsFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"AutoSaveSeconds": 30, "WindowSizeX": 1240, "WindowSizeY": 980})");
    f.close();
    EXPECT_EQ(GlobalPrefs, nullptr);
    {
        MainWindow window;
        ASSERT_NE(GlobalPrefs, nullptr);
        EXPECT_FALSE(window.prefsLoadFailed());
        EXPECT_EQ(GlobalPrefs->autoSaveSeconds, 30);
        // The test screen (800 x 600) is smaller than the docks and tool bars need, and a stored
        // place is kept within the screen: the window is let smaller for the check.
        window.setMinimumSize(1, 1);
        window.resize(700, 590);
    }
    EXPECT_EQ(GlobalPrefs, nullptr);
    const QJsonObject saved = readPrefsJson();
    EXPECT_EQ(saved.value("WindowSizeX").toDouble(), 700);
    EXPECT_EQ(saved.value("AutoSaveSeconds").toInt(), 30);
    EXPECT_EQ(QDir(PrefsBackupDir()).entryList({"*.ztprefs"}, QDir::Files).size(), 1)
        << "the previous file was kept as a backup";
}

TEST(MainWindowPrefs, FirstRunSavesTheDefaults)
{
    clearPrefsFolder();
    {
        MainWindow window;
        EXPECT_TRUE(window.prefsLoadFailed());
    }
    EXPECT_TRUE(QFile::exists(prefsFile()));
    EXPECT_FALSE(readPrefsJson().isEmpty());
}

TEST(MainWindowPrefs, AFileThatDidNotLoadIsNeverReplaced)
{
    clearPrefsFolder();
    // Exists, but cannot be read as a file.
    ASSERT_TRUE(QDir().mkpath(prefsFile()));
    {
        MainWindow window;
        EXPECT_TRUE(window.prefsLoadFailed());
        EXPECT_TRUE(SendLaserEvent(LE_StoreWindowState));
    }
    EXPECT_TRUE(QFileInfo(prefsFile()).isDir());
}

// The stored place is taken at the first show, not at construction, and only then.
TEST(MainWindowPrefs, TheStoredPlaceReturnsAtTheFirstShow)
{
    clearPrefsFolder();
    {
        MainWindow window;
        // The test screen (800 x 600) is smaller than the docks and tool bars need, and a stored
        // place is kept within the screen: the window is let smaller for the check.
        window.setMinimumSize(1, 1);
        window.resize(750, 540);
        EXPECT_TRUE(SendLaserEvent(LE_StoreWindowState));
    }
    MainWindow again;
    again.setMinimumSize(1, 1);
    EXPECT_NE(again.size(), QSize(750, 540));
    again.show();
    EXPECT_EQ(again.size(), QSize(750, 540));
    again.resize(700, 560);
    again.hide();
    again.show();
    EXPECT_EQ(again.size(), QSize(700, 560)) << "later shows keep the window as it is";
}

TEST(MainWindowPrefs, StoreWindowStateSavesNow)
{
    clearPrefsFolder();
    MainWindow window;
    // The test screen (800 x 600) is smaller than the docks and tool bars need, and a stored
    // place is kept within the screen: the window is let smaller for the check.
    window.setMinimumSize(1, 1);
    window.resize(721, 534);
    EXPECT_TRUE(SendLaserEvent(LE_StoreWindowState));
    EXPECT_EQ(readPrefsJson().value("WindowSizeX").toDouble(), 721);
}

// A first run writes the file it had not found, and every later store of that run goes there too.
TEST(MainWindowPrefs, AFirstRunKeepsSavingAfterItsFirstSave)
{
    clearPrefsFolder();
    MainWindow window;
    // The test screen (800 x 600) is smaller than the docks and tool bars need, and a stored
    // place is kept within the screen: the window is let smaller for the check.
    window.setMinimumSize(1, 1);
    window.resize(721, 534);
    EXPECT_TRUE(SendLaserEvent(LE_StoreWindowState));
    window.resize(702, 581);
    EXPECT_TRUE(SendLaserEvent(LE_StoreWindowState));
    EXPECT_EQ(readPrefsJson().value("WindowSizeX").toDouble(), 702);
}

// The tree exists before the saved window state is applied, so tool bars and docks find their
// places again.
TEST(MainWindowPrefs, GeneratedTreeTakesTheSavedPlacesOfItsBars)
{
    clearPrefsFolder();
    {
        MainWindow window;
        ASSERT_NE(window.findChild<EditWindow *>(QStringLiteral("ewEdit")), nullptr);
        EXPECT_EQ(window.centralWidget()->objectName(), QStringLiteral("centralWidget"));
        auto *tools = window.findChild<QToolBar *>(QStringLiteral("tbTools"));
        ASSERT_NE(tools, nullptr);
        EXPECT_EQ(window.toolBarArea(tools), Qt::LeftToolBarArea);
        window.addToolBar(Qt::RightToolBarArea, tools);
        EXPECT_TRUE(SendLaserEvent(LE_StoreWindowState));
    }
    MainWindow again;
    again.show();
    auto *tools = again.findChild<QToolBar *>(QStringLiteral("tbTools"));
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(again.toolBarArea(tools), Qt::RightToolBarArea);
}

TEST_F(MainWindowTest, JobCompletedWithAndWithoutADevice)
{
    EXPECT_TRUE(SendLaserEvent(LE_JobCompleted));
    DeviceProfile device;
    device.SetBool("PlayCompletionSound", true);
    CurrentDevice = &device;
    EXPECT_TRUE(SendLaserEvent(LE_JobCompleted)) << "a missing sound file is not an error";
    CurrentDevice = nullptr;
    EXPECT_EQ(log.size(), 2u);
}

TEST(HotKeyManager, OneEmptyTableBeforeTheMainWindowRegistersActions)
{
    EXPECT_EQ(&HotKeyManager::instance(), &HotKeyManager::instance());
    EXPECT_TRUE(HotKeyManager::instance().isEmpty());
    EXPECT_TRUE(HotKeyManager::instance().categories().isEmpty());
}

TEST(MainWindowPrefs, LoadPreferencesBackupImportsTheChosenBackup)
{
    clearPrefsFolder();
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(prefsFile(), R"({"AutoSaveSeconds": 30})");
    write(BackupDir() + QStringLiteral("/loose.ztprefs"), "{}");
    MainWindow window;
    // Backups of the older layout moved aside at start-up.
    EXPECT_TRUE(QFile::exists(BackupDir() + QStringLiteral("/legacy/loose.ztprefs")));
    EXPECT_FALSE(QFile::exists(BackupDir() + QStringLiteral("/loose.ztprefs")));
    write(PrefsBackupDir() + QStringLiteral("/20200101_000000.ztprefs"), R"({"AutoSaveSeconds": 45})");
    QAction *command = window.findChild<QAction *>(QStringLiteral("actionLoad_Prefs_Backup"));
    ASSERT_TRUE(command);

    {
        // Refused while a project is open, without the browser.
        DialogScript script;
        CurrentDocument->filePath = QStringLiteral("/tmp/job.ztrl");
        command->trigger();
        CurrentDocument->filePath.clear();
        ASSERT_EQ(script.questions().size(), 1);
        EXPECT_EQ(script.questions().first().title, QStringLiteral("Load Preferences Backup"));
        EXPECT_EQ(GlobalPrefs->autoSaveSeconds, 30);
    }

    DialogScript script;
    bool browsed = false;
    QTimer picker;
    QObject::connect(&picker, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != QLatin1String("BackupBrowser"))
            return;
        browsed = true;
        // The oldest row is the backup written above; newer ones are the window's own saves.
        modal->findChild<QListWidget *>(QStringLiteral("lstBackups"))->setCurrentRow(0);
        for (QPushButton *b : modal->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("Load"))
                b->click();
    });
    picker.start(20);
    command->trigger();
    picker.stop();
    EXPECT_TRUE(browsed);
    EXPECT_EQ(GlobalPrefs->autoSaveSeconds, 45);
    EXPECT_TRUE(script.unexpected().isEmpty());
}

TEST(MainWindowSupportData, CopiedPlainAndViewedWithCtrlShift)
{
    MainWindow window;
    QAction *command = window.findChild<QAction *>(QStringLiteral("actionGenerate_Support_Data"));
    ASSERT_TRUE(command);
    {
        DialogScript script;
        QApplication::clipboard()->clear();
        command->trigger();
        const QJsonObject report =
            QJsonDocument::fromJson(qUncompress(QByteArray::fromBase64(QApplication::clipboard()->text().toLatin1()))).object();
        EXPECT_TRUE(report.contains(QStringLiteral("prefs")));
        ASSERT_EQ(script.questions().size(), 1);
        EXPECT_EQ(script.questions().first().title, QStringLiteral("Support Data"));
    }
    DialogScript script;
    QString shown;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            shown = modal->objectName();
            modal->close();
        }
    });
    closer.start(20);
    KeyboardModifiers::hold(Qt::ControlModifier | Qt::ShiftModifier);
    command->trigger();
    KeyboardModifiers::release();
    closer.stop();
    EXPECT_EQ(shown, QStringLiteral("HelpData"));
    EXPECT_TRUE(script.questions().isEmpty());
}
