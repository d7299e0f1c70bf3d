#include "FileAssociations.h"
#include "UserKeyStore.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QStringList capturedLines;

void captureHandler(QtMsgType, const QMessageLogContext &, const QString &text)
{
    capturedLines.append(text);
}

class CaptureLog
{
public:
    CaptureLog() : m_previous(qInstallMessageHandler(captureHandler)) { capturedLines.clear(); }
    ~CaptureLog() { qInstallMessageHandler(m_previous); }
    int count(const QString &part) const
    {
        int n = 0;
        for (const QString &l : capturedLines)
            n += l.contains(part) ? 1 : 0;
        return n;
    }

private:
    QtMessageHandler m_previous;
};

class FileAssociationsTest : public testing::Test
{
protected:
    FileAssociations::Paths paths(const QString &program = QStringLiteral("/opt/zentrel/bin/Zentrel"))
    {
        FileAssociations::Paths p;
        p.keyStoreFile = dir.filePath(QStringLiteral("config/Zentrel/userkeys.json"));
        p.dataHome = dir.filePath(QStringLiteral("data"));
        p.programPath = program;
        p.runTool = [this](const QString &tool, const QStringList &args) {
            tools.append(tool + QLatin1Char(' ') + args.join(QLatin1Char(' ')));
            return true;
        };
        return p;
    }
    QString readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QTemporaryDir dir;
    QStringList tools;
};

TEST_F(FileAssociationsTest, FirstRunWritesAllEntriesAndRefreshesOnce)
{
    CaptureLog log;
    FileAssociations fa(paths());
    fa.registerAll();
    EXPECT_EQ(log.count(QStringLiteral("no old user association found")), 2);
    EXPECT_EQ(log.count(QStringLiteral(" set to \"")), 10);
    EXPECT_TRUE(fa.notifiedShell());
    ASSERT_EQ(tools.size(), 2);
    EXPECT_TRUE(tools[0].startsWith(QLatin1String("update-mime-database ")));
    EXPECT_TRUE(tools[1].startsWith(QLatin1String("update-desktop-database ")));

    UserKeyStore store(paths().keyStoreFile);
    QString value, error;
    int type = 0;
    ASSERT_EQ(store.readDefault(QStringLiteral("Software\\Classes\\.ztrl2"), &value, &type, &error),
              UserKeyStore::Status_Ok);
    EXPECT_EQ(value, QStringLiteral("Zentrel.Zentrel.1"));
    ASSERT_EQ(store.readDefault(QStringLiteral("Software\\Classes\\Zentrel.Zentrel.1\\Shell\\Open\\Command"),
                                &value, &type, &error),
              UserKeyStore::Status_Ok);
    EXPECT_EQ(value, QStringLiteral("\"\\opt\\zentrel\\bin\\Zentrel\" \"%1\""));

    const QString mime = readFile(fa.mimePackagePath());
    EXPECT_TRUE(mime.contains(QLatin1String("<glob pattern=\"*.ztrl\"/>")));
    EXPECT_TRUE(mime.contains(QLatin1String("<glob pattern=\"*.ztrl2\"/>")));
    const QString entry = readFile(fa.desktopEntryPath());
    EXPECT_TRUE(entry.contains(QLatin1String("MimeType=application/x-zentrel-project;")));
}

TEST_F(FileAssociationsTest, SecondRunChangesNothing)
{
    FileAssociations(paths()).registerAll();
    tools.clear();
    CaptureLog log;
    FileAssociations fa(paths());
    fa.registerAll();
    EXPECT_EQ(log.count(QStringLiteral(" is already \"")), 10);
    EXPECT_EQ(log.count(QStringLiteral("Association .ztrl is already \"Zentrel.Zentrel.1\"")), 1);
    // The log speaks of what happens here, not of another system's registry calls.
    EXPECT_EQ(log.count(QStringLiteral("Reg")), 0);
    EXPECT_FALSE(fa.notifiedShell());
    EXPECT_TRUE(tools.isEmpty());
}

TEST_F(FileAssociationsTest, MovedProgramChangesOnlyTheCommand)
{
    FileAssociations(paths()).registerAll();
    tools.clear();
    CaptureLog log;
    FileAssociations fa(paths(QStringLiteral("/home/u/Zentrel")));
    fa.registerAll();
    EXPECT_EQ(log.count(QStringLiteral(" is already \"")), 9);
    EXPECT_EQ(log.count(QStringLiteral("changed from \"\"\\opt\\zentrel\\bin\\Zentrel\" \"%1\"\" to \"\"\\home\\u\\Zentrel\" \"%1\"\"")), 1);
    EXPECT_TRUE(fa.notifiedShell());
    EXPECT_EQ(tools.size(), 1) << "only the desktop entry changed";
}

TEST_F(FileAssociationsTest, UserChoiceIsRemovedFromOwnStore)
{
    UserKeyStore store(paths().keyStoreFile);
    QString error;
    const QString choice = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.ztrl\\UserChoice");
    ASSERT_TRUE(store.setDefault(choice, QStringLiteral("Other.App"), &error));
    CaptureLog log;
    FileAssociations(paths()).registerAll();
    EXPECT_EQ(log.count(QStringLiteral("removed old user association")), 1);
    EXPECT_EQ(log.count(QStringLiteral("no old user association found")), 1);
    QString value;
    int type;
    EXPECT_EQ(store.readDefault(choice, &value, &type, &error), UserKeyStore::Status_NotFound);
}

TEST_F(FileAssociationsTest, DefaultApplicationChosenByUserIsKept)
{
    const QString mimeapps = dir.filePath(QStringLiteral("data/applications/mimeapps.list"));
    QDir().mkpath(QFileInfo(mimeapps).absolutePath());
    const QByteArray choice = "[Default Applications]\napplication/x-zentrel-project=other.desktop\n";
    {
        QFile f(mimeapps);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(choice);
    }
    FileAssociations(paths()).registerAll();
    QFile f(mimeapps);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), choice);
}

TEST_F(FileAssociationsTest, ProgramPathWithBlanksAndSpecialCharactersIsQuoted)
{
    FileAssociations fa(paths(QStringLiteral("/opt/My Tools/Zen$trel 100%")));
    fa.registerAll();
    const QString entry = readFile(fa.desktopEntryPath());
    EXPECT_TRUE(entry.contains(QLatin1String("Exec=\"/opt/My Tools/Zen\\\\$trel 100%%\" %f\n"))) << entry.toStdString();
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (!validator.isEmpty()) {
        QProcess p;
        p.start(validator, {fa.desktopEntryPath()});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();
    }
}

TEST_F(FileAssociationsTest, OtherValueTypeIsReportedAndReplaced)
{
    {
        QDir().mkpath(dir.filePath(QStringLiteral("config/Zentrel")));
        QFile f(paths().keyStoreFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"({"keys": {"Software\\Classes\\.ztrl": 5}})");
    }
    CaptureLog log;
    FileAssociations fa(paths());
    EXPECT_TRUE(fa.setRegistryString(KeyRoot_CurrentUser, QStringLiteral("Software\\Classes\\.ztrl"),
                                     QStringLiteral("Zentrel.Zentrel.1")));
    EXPECT_EQ(log.count(QStringLiteral("Error: association .ztrl holds a value of type 4")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Association .ztrl set to \"Zentrel.Zentrel.1\"")), 1);
}

TEST_F(FileAssociationsTest, CorruptKeyStoreIsNeverOverwritten)
{
    QDir().mkpath(dir.filePath(QStringLiteral("config/Zentrel")));
    const QByteArray garbage = "{\"keys\": {\"Soft";
    {
        QFile f(paths().keyStoreFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(garbage);
    }
    CaptureLog log;
    FileAssociations fa(paths());
    fa.registerAll();
    EXPECT_EQ(log.count(QStringLiteral("Error: reading association ")), 10);
    EXPECT_EQ(log.count(QStringLiteral("Error: adding association ")), 10);
    QFile f(paths().keyStoreFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), garbage);
}

TEST(UserKeyStore, DeleteRemovesSubkeys)
{
    QTemporaryDir dir;
    UserKeyStore store(dir.filePath(QStringLiteral("k.json")));
    QString error, value;
    int type;
    ASSERT_TRUE(store.setDefault(QStringLiteral("A\\B"), QStringLiteral("1"), &error));
    ASSERT_TRUE(store.setDefault(QStringLiteral("A\\B\\C"), QStringLiteral("2"), &error));
    ASSERT_TRUE(store.setDefault(QStringLiteral("A\\BC"), QStringLiteral("3"), &error));
    EXPECT_EQ(store.deleteKey(QStringLiteral("A\\B"), &error), UserKeyStore::Status_Ok);
    EXPECT_EQ(store.readDefault(QStringLiteral("A\\B\\C"), &value, &type, &error), UserKeyStore::Status_NotFound);
    EXPECT_EQ(store.readDefault(QStringLiteral("A\\BC"), &value, &type, &error), UserKeyStore::Status_Ok);
    EXPECT_EQ(value, QStringLiteral("3"));
    EXPECT_EQ(store.deleteKey(QStringLiteral("A\\B"), &error), UserKeyStore::Status_NotFound);
}

TEST(UserKeyStore, UnwritableFolderReportsError)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("notadir")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    UserKeyStore store(dir.filePath(QStringLiteral("notadir/k.json")));
    QString error;
    EXPECT_FALSE(store.setDefault(QStringLiteral("A"), QStringLiteral("1"), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
