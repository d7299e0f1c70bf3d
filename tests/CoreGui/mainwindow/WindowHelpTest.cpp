#include "MainWindow.h"

#include "AppFolders.h"
#include "CheckForUpdatesDialog.h"
#include "DialogLauncher.h"
#include "DialogScript.h"
#include "EditWindow.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "UrlRecorder.h"
#include "VersionFileServer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// The window starts as on a first run: no preferences file.
struct FirstRunPrefsFolder
{
    FirstRunPrefsFolder()
    {
        QDir(CachedPrefsDir()).removeRecursively();
        QDir().mkpath(CachedPrefsDir());
    }
};

struct WindowHelp : ::testing::Test
{
    void SetUp() override
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.dialogLauncher().add(QStringLiteral("HelpDialog"), [this](const DialogLauncher::Inputs &in) {
            helpTabs << in.tab;
            auto *d = new QDialog(in.parent);
            QTimer::singleShot(0, d, &QDialog::accept);
            return d;
        });
    }
    void TearDown() override { QCoreApplication::removePostedEvents(nullptr); }

    void pointAt(QWidget *w) { QCursor::setPos(w->mapToGlobal(w->rect().center())); }

    DialogScript script;
    UrlRecorder urls;
    FirstRunPrefsFolder noPrefs;
    MainWindow window;
    QList<int> helpTabs;
};

// The window with the dialogs it registers itself.
struct WindowOwnDialogs : ::testing::Test
{
    void TearDown() override { QCoreApplication::removePostedEvents(nullptr); }

    DialogScript script;
    UrlRecorder urls;
    FirstRunPrefsFolder noPrefs;
    MainWindow window;
};

} // namespace

TEST_F(WindowHelp, F1OpensThePageUnderThePointerElseHelpAndNotes)
{
    auto *canvas = window.findChild<EditWindow *>(QStringLiteral("ewEdit"));
    ASSERT_NE(canvas, nullptr);
    pointAt(canvas);
    window.setTool(1);
    window.help_action_triggered();
    EXPECT_TRUE(urls.opened.isEmpty());
    // The selection tool has no page: Help and Notes, on its Notes tab since this window found
    // no preferences at start.
    EXPECT_EQ(helpTabs, QList<int>{1});

    window.setTool(2);
    window.help_action_triggered();
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_EQ(urls.opened.first().toString(),
              GlobalPrefs->helpBaseUrl + QStringLiteral("/UI/CreationTools.html#draw-lines-tool"));

    // The documentation lives where the preference says.
    GlobalPrefs->helpBaseUrl = QStringLiteral("http://127.0.0.1:9/docs/");
    auto *tools = window.findChild<QToolBar *>(QStringLiteral("tbTools"));
    auto *select = window.findChild<QAction *>(QStringLiteral("actionSelect"));
    ASSERT_TRUE(tools && select);
    if (QWidget *button = tools->widgetForAction(select); button && button->isVisible()) {
        pointAt(button);
        window.help_action_triggered();
        EXPECT_EQ(urls.opened.last().toString(), QStringLiteral("http://127.0.0.1:9/docs/UI/CreationTools.html#selection-tool"));
    }
    window.on_actionAbout_Zentrel_triggered();
    EXPECT_EQ(helpTabs.last(), 2);
}

TEST_F(WindowHelp, AlarmHintAsksOnlyOutsideAbsoluteCoordsAndDontAskAgainSticks)
{
    auto *startFrom = window.findChild<QComboBox *>(QStringLiteral("cbCutOrigin"));
    ASSERT_NE(startFrom, nullptr);
    startFrom->clear();
    startFrom->addItem(QStringLiteral("Absolute Coords"), 2);
    startFrom->addItem(QStringLiteral("Current Position"), 0);

    startFrom->setCurrentIndex(0);
    window.ShowAlarm2Help();
    EXPECT_TRUE(script.questions().isEmpty()) << "silent with Absolute Coords";

    startFrom->setCurrentIndex(1);
    const struct {
        int answer;
        int pagesOpened;
        bool stillOn;
    } rows[] = {{1, 0, true}, {0, 1, true}, {2, 0, false}};
    for (const auto &r : rows) {
        urls.opened.clear();
        GlobalPrefs->showAlarm2Helper = true;
        script.answerChoice(r.answer);
        window.ShowAlarm2Help();
        EXPECT_EQ(script.questions().last().title, QStringLiteral("ALARM:2 - Common user error"));
        EXPECT_EQ(urls.opened.size(), r.pagesOpened) << r.answer;
        if (r.pagesOpened)
            EXPECT_TRUE(urls.opened.first().toString().endsWith(QLatin1String("/CoordinatesOrigin.html")));
        EXPECT_EQ(GlobalPrefs->showAlarm2Helper, r.stillOn) << r.answer;
    }

    script.answerChoice(2);
    window.ShowConnectionLostHelp();
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Connection Lost - Common hardware issue"));
    EXPECT_FALSE(GlobalPrefs->showConnectionLostHelper);
    EXPECT_TRUE(script.unexpected().isEmpty());
}

TEST_F(WindowHelp, LinksOpenTheirSettingsAddresses)
{
    GlobalPrefs->supportForumUrl = QStringLiteral("http://127.0.0.1:9/forum");
    GlobalPrefs->umbrixCommunityUrl = QStringLiteral("http://127.0.0.1:9/umbrix");
    window.on_actionSupport_Forum_triggered();
    window.on_actionUmbrixCommunity_triggered();
    window.on_actionCorelDraw_macro_setup_help_triggered();
    ASSERT_EQ(urls.opened.size(), 3);
    EXPECT_EQ(urls.opened.at(0), QUrl(QStringLiteral("http://127.0.0.1:9/forum")));
    EXPECT_EQ(urls.opened.at(1), QUrl(QStringLiteral("http://127.0.0.1:9/umbrix")));
    EXPECT_TRUE(urls.opened.at(2).isLocalFile());
    EXPECT_TRUE(urls.opened.at(2).toLocalFile().endsWith(QLatin1String("/Installing the Zentrel macro for CorelDraw.pdf")));
}

// The update check's dialog comes from the factory: shown at once when asked for, hidden when
// automatic, and gone once it finishes.
TEST_F(WindowHelp, UpdateCheckDialogLivesUntilItFinishes)
{
    QList<bool> automaticFlags;
    QPointer<QDialog> made;
    window.dialogLauncher().add(QStringLiteral("CheckForUpdatesDialog"), [&](const DialogLauncher::Inputs &in) {
        automaticFlags << in.flag;
        made = new QDialog(in.parent);
        return made.data();
    });
    for (const bool automatic : {false, true}) {
        if (automatic)
            window.start_auto_update_check();
        else
            window.on_actionCheck_for_Updates_triggered();
        ASSERT_FALSE(made.isNull());
        EXPECT_EQ(made->isVisible(), !automatic);
        made->done(QDialog::Rejected);
        QTest::qWait(10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(made.isNull()) << "deleted once finished";
    }
    EXPECT_EQ(automaticFlags, (QList<bool>{false, true}));
}

TEST_F(WindowOwnDialogs, HelpCommandsOpenHelpAndNotesOnTheirPage)
{
    const struct Row {
        const char *name;
        void (MainWindow::*command)();
        int page;
    } rows[] = {
        // No preferences were found at start: Help and Notes opens on the usage notes.
        {"Help and Notes", &MainWindow::on_actionHelp_and_Notes_triggered, 1},
        {"About", &MainWindow::on_actionAbout_Zentrel_triggered, 2},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        int shownPage = -1;
        QString shownClass;
        QTimer::singleShot(0, &window, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            shownClass = QLatin1String(modal->metaObject()->className());
            if (auto *tabs = modal->findChild<QTabWidget *>(QStringLiteral("tabWidget")))
                shownPage = tabs->currentIndex();
            if (auto *box = modal->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
                box->button(QDialogButtonBox::Ok)->click();
        });
        (window.*r.command)();
        EXPECT_EQ(shownClass, QStringLiteral("HelpDialog"));
        EXPECT_EQ(shownPage, r.page);
    }
}

TEST_F(WindowOwnDialogs, CheckForUpdatesAsksTheConfiguredServerAndEndsWithItsDialog)
{
    VersionFileServer server;
    server.serve(VersionFileServer::InfoPath,
                 R"({"linux64": {"ver": "99.0.0", "file": "https://127.0.0.1:9/zentrel_99.0.0_amd64.deb", "date": 0}})");
    GlobalPrefs->updateServerUrl = server.address();
    window.on_actionCheck_for_Updates_triggered();
    QPointer<CheckForUpdatesDialog> dialog = qobject_cast<CheckForUpdatesDialog *>(window.currentUpdateDialog());
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isAutomatic());
    auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < 500 && box->standardButtons() != (QDialogButtonBox::Yes | QDialogButtonBox::No); ++i)
        QTest::qWait(10);
    EXPECT_EQ(server.requested, QStringList{VersionFileServer::InfoPath});
    ASSERT_EQ(box->standardButtons(), QDialogButtonBox::Yes | QDialogButtonBox::No);

    QTest::mouseClick(box->button(QDialogButtonBox::No), Qt::LeftButton);
    EXPECT_EQ(window.currentUpdateDialog(), nullptr);
    QTest::qWait(10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull()) << "the window deletes the finished dialog";
    EXPECT_TRUE(urls.opened.isEmpty());
}

TEST_F(WindowOwnDialogs, ExportBundleCommandsOpenTheBundleDialog)
{
    const struct Row {
        void (MainWindow::*command)();
        const char *title;
    } rows[] = {
        {&MainWindow::on_actionExport_Bundle_triggered, "Export Bundle"},
        {&MainWindow::on_actionExport_Vendor_Bundle_triggered, "Export Vendor Bundle"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.title);
        QString shownClass, shownTitle;
        QTimer::singleShot(0, &window, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            shownClass = QLatin1String(modal->metaObject()->className());
            shownTitle = modal->windowTitle();
            if (auto *box = modal->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox")))
                box->button(QDialogButtonBox::Cancel)->click();
        });
        (window.*r.command)();
        EXPECT_EQ(shownClass, QStringLiteral("BundleExportDialog"));
        EXPECT_EQ(shownTitle, QLatin1String(r.title));
    }
}
