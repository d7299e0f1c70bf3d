// The backup browser: time-stamped backups oldest first, the newest current once shown, the
// detail pane and the path it hands back.
#include "BackupBrowser.h"

#include "BackupHandler.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

#include <gtest/gtest.h>

namespace {

// Describes a backup by its file name, so each row's pane shows which file it stands for.
class NameHandler : public BackupHandler
{
public:
    explicit NameHandler(const QString &folder) : BackupHandler(folder, QStringLiteral("ztprefs")) {}
    QString describe(const QFileInfo &file) const override { return QStringLiteral("file ") + file.fileName(); }
    QString title() const override { return QStringLiteral("Pick One"); }
};

// Each test gets a fresh fixture and so its own temporary folder, which is deleted with its
// contents when the fixture goes.
class BackupBrowserTest : public testing::Test
{
protected:
    // Returns void because ASSERT_TRUE needs that; a failed open ends this helper but not the
    // calling test. The file closes at the end of the scope, so its full size is on disk before a
    // browser reads the folder.
    void write(const char *name, const QByteArray &bytes)
    {
        QFile f(dir.path() + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QListWidget *list(BackupBrowser &b) { return b.findChild<QListWidget *>(QStringLiteral("lstBackups")); }
    static QString pane(BackupBrowser &b)
    {
        return b.findChild<QTextBrowser *>(QStringLiteral("txtBackupDetails"))->toPlainText().trimmed();
    }
    // Finds the button by its visible text and gives null when none matches, so the label is part
    // of what is tested.
    static QPushButton *loadButton(BackupBrowser &b)
    {
        for (QAbstractButton *button : b.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->buttons())
            if (button->text() == QStringLiteral("Load"))
                return qobject_cast<QPushButton *>(button);
        return nullptr;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(BackupBrowserTest, RowsOldestFirstAndTheNewestIsChosenWhenShown)
{
    // The newer backup is written first, so rows in order of creation would fail. Of the four
    // files only two get a row: "notes" has the extension but no time stamp, and the .txt file has
    // a stamp but another extension.
    write("20240106_090000.ztprefs", QByteArray(2048, 'x'));
    write("20240105_101500.ztprefs", "{}");
    write("notes.ztprefs", "{}");
    write("20240107_090000.txt", "{}");
    // Declared before the browser, which holds its address, so it is destroyed after it.
    const NameHandler handler(dir.path());
    BackupBrowser browser(&handler);
    EXPECT_EQ(browser.windowTitle(), QStringLiteral("Pick One"));

    QListWidget *rows = list(browser);
    ASSERT_EQ(rows->count(), 2);
    const QLocale locale = browser.locale();
    // Only the bare name is passed, so the expected time comes from the stamp and not from a file
    // on disk.
    const QString first = BackupHandler::backupTime(QFileInfo(QStringLiteral("20240105_101500.ztprefs")));
    EXPECT_EQ(rows->item(0)->text(), QStringLiteral("%1 (%2)").arg(first, locale.formattedDataSize(2, 2, QLocale::DataSizeIecFormat)));
    // 2048 bytes / 1024 = 2.00 KiB.
    EXPECT_TRUE(rows->item(1)->text().endsWith(QStringLiteral("(2.00 KiB)"))) << rows->item(1)->text().toStdString();
    // Until the dialog is shown no row is chosen, so the pane holds a hint and the path is empty.
    EXPECT_EQ(pane(browser), QStringLiteral("Select any item to the left to view details."));
    EXPECT_TRUE(browser.selectedPath().isEmpty());

    browser.show();
    EXPECT_EQ(rows->currentRow(), 1);
    EXPECT_EQ(pane(browser), QStringLiteral("file 20240106_090000.ztprefs"));
    // Every row shows and selects its own file, the one beside "notes" included.
    rows->setCurrentRow(0);
    EXPECT_EQ(pane(browser), QStringLiteral("file 20240105_101500.ztprefs"));
    EXPECT_EQ(browser.selectedPath(), QFileInfo(dir.path() + QStringLiteral("/20240105_101500.ztprefs")).absoluteFilePath());
    rows->setCurrentRow(1);

    // Invoked by name through the meta-object; on the same thread the slot has run before the
    // clipboard is read.
    QMetaObject::invokeMethod(&browser, "on_CopyPath");
    const QString newest = QFileInfo(dir.path() + QStringLiteral("/20240106_090000.ztprefs")).absoluteFilePath();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), newest);
    QMetaObject::invokeMethod(&browser, "on_CopyContent");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString(2048, QLatin1Char('x')));

    ASSERT_TRUE(loadButton(browser));
    QTest::mouseClick(loadButton(browser), Qt::LeftButton);
    EXPECT_EQ(browser.result(), QDialog::Accepted);
    EXPECT_EQ(browser.selectedPath(), newest);
}

TEST_F(BackupBrowserTest, AnEmptyFolderOffersNothing)
{
    write("notes.ztprefs", "{}");
    // A folder without a stamped backup and one that doesn't exist must look the same.
    for (const QString &folder : {dir.path(), dir.path() + QStringLiteral("/missing")}) {
        const NameHandler handler(folder);
        BackupBrowser browser(&handler);
        browser.show();
        EXPECT_EQ(list(browser)->count(), 0);
        EXPECT_EQ(pane(browser), QStringLiteral("No valid backups found."));
        // Load still accepts with nothing to choose, so a caller has to test the path for empty as
        // well as the result.
        QTest::mouseClick(loadButton(browser), Qt::LeftButton);
        EXPECT_EQ(browser.result(), QDialog::Accepted);
        EXPECT_TRUE(browser.selectedPath().isEmpty());
    }
}
