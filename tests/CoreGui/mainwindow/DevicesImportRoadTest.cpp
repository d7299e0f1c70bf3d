// The devices dialog's "import preferences" button on the real window: it is offered when there
// is no device yet, so it asks no overwrite question (the menu's import does).
#include "MainWindow.h"

#include "AppFolders.h"
#include "DevicesDialog.h"
#include "DialogScript.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

TEST(DevicesImportRoad, TheDevicesDialogsImportAsksNoOverwriteQuestion)
{
    QFile::remove(CachedPrefsDir() + QStringLiteral("/prefs.ini"));
    MainWindow window;
    QTemporaryDir dir;
    // Not readable as preferences: the import then says so, and nothing is replaced.
    const QString chosen = dir.filePath(QStringLiteral("other.ztprefs"));
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not preferences");
    file.close();

    DialogScript script;
    script.answerFiles({chosen});
    bool pressed = false;
    QTimer::singleShot(0, &window, [&pressed] {
        auto *devices = qobject_cast<DevicesDialog *>(QApplication::activeModalWidget());
        if (!devices)
            return;
        auto *import = devices->findChild<QPushButton *>(QStringLiteral("pbImportPrefs"));
        if (import && !import->isHidden()) {
            import->click();
            pressed = true;
        }
        devices->reject();
    });
    window.findChild<QPushButton *>(QStringLiteral("pbDevices"))->click();
    ASSERT_TRUE(pressed) << "no devices dialog with its import button";
    bool fileAsked = false;
    for (const DialogScript::Question &q : script.questions()) {
        fileAsked = fileAsked || q.kind == QLatin1String("file");
        EXPECT_NE(q.text, QStringLiteral("Current preferences will be overwritten. Continue?"));
    }
    EXPECT_TRUE(fileAsked);
    EXPECT_TRUE(script.unexpected().isEmpty());
}
