/*
 * Checks the life of the preferences file on disk: saving in steps, reading with retries, falling
 * back to the previous copy, laying default files over it and keeping dated backups. Saving writes
 * a .new file, keeps the current one as .old and then puts the new one in place, so that a stop at
 * any step leaves something readable. Prefs::readFile and loadFile deal with exactly one file; the
 * recovery from .old, the setting aside of damaged files and the default files belong to
 * LoadPrefsFrom. The cases build each situation in a temporary folder and compare values, messages
 * and raw bytes.
 */
#include "Prefs.h"

#include "DeviceProfile.h"
#include "ProgramPointers.h"
#include "DisplayUnits.h"
#include "PrefsFile.h"
#include "PrefsTestSupport.h"
#include "TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Hidden files count too, so leftovers are seen whatever their name. The list is sorted by name,
// which puts names with a time stamp in order of age, oldest first. A folder that does not exist
// gives an empty list.
QStringList filesIn(const QString &dir, const QString &pattern = QStringLiteral("*"))
{
    return QDir(dir).entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
}

// Preferences written by a record that differs from the defaults in a few visible values.
QByteArray prefsText(int autoSave, const char *fontName)
{
    // The whole record is written, not just the changed values, so the text is long enough to be
    // cut off in the middle by the tests for damaged files.
    Prefs p;
    p.autoSaveSeconds = autoSave;
    p.defaultFontName = QString::fromLatin1(fontName);
    p.materialLibraries = QStringList{QStringLiteral("/lib/wood.czt")};
    QJsonObject obj;
    return QJsonDocument(p.toJson(obj)).toJson();
}

// The preferences and program folders are separate so that each can hold its own defaultprefs.ini.
// The backup folder is only named here and not created.
class PrefsFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterTestConnectionKinds();
        ASSERT_TRUE(dir.isValid());
        prefsDir = dir.path() + QStringLiteral("/prefs");
        programDir = dir.path() + QStringLiteral("/program");
        backupDir = prefsDir + QStringLiteral("/backup/prefs");
        QDir().mkpath(prefsDir);
        QDir().mkpath(programDir);
        path = prefsDir + QStringLiteral("/prefs.ini");
    }
    // Loading selects the display units and resets the current device, both global, so they are
    // put back for the tests that follow.
    void TearDown() override
    {
        SetDisplayUnits(0);
        CurrentDevice = nullptr;
    }

    QTemporaryDir dir;
    QString prefsDir;
    QString programDir;
    QString backupDir;
    QString path;
};

TEST_F(PrefsFile, RoundTripOfEveryFieldThroughTheFile)
{
    Prefs source;
    // With each stored field off its default, a field that is forgotten on either the writing or
    // the reading side comes back as the default and fails the comparison.
    SetEveryStoredFieldAwayFromDefault(source);
    ASSERT_TRUE(source.saveFile(path));
    Prefs loaded;
    ASSERT_TRUE(loaded.loadFile(path));
    ExpectSameStoredFields(loaded, source);
    EXPECT_EQ(DisplayUnitsIndex, 3);
}

TEST_F(PrefsFile, SaveKeepsThePreviousFileAsOld)
{
    Prefs p;
    p.autoSaveSeconds = 30;
    ASSERT_TRUE(p.saveFile(path));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".old"))) << "nothing to keep on the first save";
    const QByteArray first = readFileBytes(path);

    p.autoSaveSeconds = 60;
    ASSERT_TRUE(p.saveFile(path));
    // Bytes are compared rather than values: the previous file has to be kept exactly as it was,
    // not written anew from the record.
    EXPECT_EQ(readFileBytes(path + QStringLiteral(".old")), first);
    // The new file takes the real name at the end of a save, so none may be left after success.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".new")));
    Prefs q;
    ASSERT_TRUE(q.loadFile(path));
    EXPECT_EQ(q.autoSaveSeconds, 60);
}

// A save stopped after each of its steps, as a crash there would stop it, leaves a folder that
// loads: the values of before the save until the rename, those of the save after it.
PrefsSaveStep stopAfter = PrefsSaveStep::NewFileWritten;
// Returning false tells the save to stop after the given step. The hook is a plain function
// without captures, so the chosen step is passed through stopAfter.
bool stopAtChosenStep(PrefsSaveStep step)
{
    return step != stopAfter;
}

TEST_F(PrefsFile, SaveStoppedBetweenItsStepsLeavesAReadableFile)
{
    // Before the stopped save, prefs.ini holds 30 and .old holds 20; the save brings 60. After the
    // first step nothing visible has changed, after the second .old holds 30 as well, and after
    // the third prefs.ini holds 60.
    struct Row { PrefsSaveStep step; int loaded; };
    for (const Row &row : {Row{PrefsSaveStep::NewFileWritten, 30},
                           Row{PrefsSaveStep::PreviousCopyKept, 30},
                           Row{PrefsSaveStep::FileReplaced, 60}}) {
        SCOPED_TRACE(int(row.step));
        QDir(prefsDir).removeRecursively();
        Prefs p;
        p.autoSaveSeconds = 20;
        ASSERT_TRUE(p.saveFile(path));
        p.autoSaveSeconds = 30;
        ASSERT_TRUE(p.saveFile(path));
        stopAfter = row.step;
        SetPrefsSaveSeam(stopAtChosenStep);
        p.autoSaveSeconds = 60;
        EXPECT_FALSE(p.saveFile(path));
        // The hook is global. Left in place, it would also stop the two preparing saves of the
        // next row.
        SetPrefsSaveSeam(nullptr);

        Prefs loaded;
        QString message;
        ASSERT_TRUE(LoadPrefsFrom(prefsDir, programDir, loaded, &message)) << message.toStdString();
        EXPECT_EQ(loaded.autoSaveSeconds, row.loaded);
        Prefs old;
        ASSERT_TRUE(old.loadFile(path + QStringLiteral(".old")));
        // This separates the first two steps, which load the same 30: .old still has 20 until the
        // copy is made.
        EXPECT_EQ(old.autoSaveSeconds, row.step == PrefsSaveStep::NewFileWritten ? 20 : 30);
    }
}

TEST_F(PrefsFile, MissingFileIsRestoredFromThePreviousCopy)
{
    // What a save that renamed the current file away and stopped before the new one left.
    writeFileBytes(path + QStringLiteral(".old"), prefsText(45, "Kept"));
    // The first 40 bytes stand for an interrupted write. Recovery has to take .old and must not
    // try this fragment.
    writeFileBytes(path + QStringLiteral(".new"), prefsText(90, "Cut").left(40));
    Prefs global;
    QString message;
    ASSERT_TRUE(LoadPrefsFrom(prefsDir, programDir, global, &message));
    EXPECT_EQ(global.autoSaveSeconds, 45);
    EXPECT_EQ(global.defaultFontName, QStringLiteral("Kept"));
    EXPECT_EQ(message, QStringLiteral("The preferences were restored from the previous copy."));
    // Recovery also writes prefs.ini again, so the next start finds a normal file.
    EXPECT_EQ(readFileBytes(path), readFileBytes(path + QStringLiteral(".old")));

    // A damaged previous copy is no better than none.
    QFile::remove(path);
    writeFileBytes(path + QStringLiteral(".old"), "{\"AutoSaveSeconds\": ");
    Prefs fresh;
    // A value that is neither the default nor in a file shows that a failed load does not touch
    // the record it was given.
    fresh.autoSaveSeconds = 9;
    EXPECT_FALSE(LoadPrefsFrom(prefsDir, programDir, fresh, &message));
    EXPECT_EQ(fresh.autoSaveSeconds, 9);
}

TEST_F(PrefsFile, SaveCreatesMissingFolders)
{
    const QString deep = dir.path() + QStringLiteral("/a/b/c/prefs.ini");
    ASSERT_TRUE(Prefs().saveFile(deep));
    EXPECT_TRUE(QFile::exists(deep));
}

TEST_F(PrefsFile, FullDiskLeavesThePreviousFileIntact)
{
    writeFileBytes(path, prefsText(30, "Good"));
    const QByteArray good = readFileBytes(path);
    // Writes to the new file land on a device that is always full.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), path + QStringLiteral(".new")));

    QString message;
    EXPECT_FALSE(Prefs().saveFile(path, &message));
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(readFileBytes(path), good);
    // The copy to .old is made only after the new file was written completely, so a failure this
    // early leaves no .old behind.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".old")));
}

TEST_F(PrefsFile, UnwritableFolderFailsAndSaysSo)
{
    // A path below an ordinary file cannot be created as a folder, which makes the save fail even
    // for a user with full rights, where mere permissions might not.
    const QString blocker = dir.path() + QStringLiteral("/file");
    writeFileBytes(blocker, "not a folder");
    QString message;
    EXPECT_FALSE(Prefs().saveFile(blocker + QStringLiteral("/prefs.ini"), &message));
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(readFileBytes(blocker), QByteArray("not a folder"));
}

TEST_F(PrefsFile, ReadReportsMissingUnreadableAndDamagedFiles)
{
    Prefs p;
    p.autoSaveSeconds = 77;
    QString message;
    EXPECT_EQ(p.readFile(path, &message), PrefsReadStatus::Missing);
    EXPECT_EQ(message, QStringLiteral("No preferences file found"));

    const QByteArray good = prefsText(30, "Good");
    // A truncated file, an empty one and plain text do not parse. The array and the string do, but
    // their root is no object, so they count as corrupt too.
    const QList<QByteArray> damaged = {good.left(good.size() / 2), QByteArray(), "not json at all",
                                       "[1, 2, 3]", "\"text\""};
    for (const QByteArray &bytes : damaged) {
        SCOPED_TRACE(bytes.left(40).constData());
        writeFileBytes(path, bytes);
        message.clear();
        // The message is filled by this call; loadFile below is given none, so the later check for
        // text concerns readFile.
        EXPECT_EQ(p.readFile(path, &message), PrefsReadStatus::Corrupt);
        EXPECT_FALSE(p.loadFile(path));
        EXPECT_FALSE(message.isEmpty());
        EXPECT_EQ(p.autoSaveSeconds, 77) << "a failed read leaves the record untouched";
    }
}

TEST_F(PrefsFile, FileThatNeverOpensFailsAfterRetrying)
{
    QDir().mkpath(path); // a folder in place of the file: it exists but never opens
    QElapsedTimer timer;
    timer.start();
    QString message;
    EXPECT_EQ(Prefs().readFile(path, &message), PrefsReadStatus::Unreadable);
    // The path exists, so this is not the Missing case, and opening is tried again for at least
    // four seconds before giving up.
    EXPECT_GE(timer.elapsed(), 4000);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Couldn't open preferences file for reading")));
}

TEST_F(PrefsFile, FileThatOpensAfterAWhileStillLoads)
{
    QDir().mkpath(path); // unopenable for now, as a file another program holds
    const QByteArray text = prefsText(33, "Later");
    // 1.8 seconds lie within the retry period. The text is written under another name and renamed
    // when complete, so the reader cannot catch a half-written file and report it as corrupt.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1800));
        QDir().rmdir(path);
        QFile f(path + QStringLiteral(".tmp"));
        if (f.open(QIODevice::WriteOnly))
            f.write(text);
        f.close();
        QFile::rename(path + QStringLiteral(".tmp"), path);
    });
    Prefs p;
    const PrefsReadStatus status = p.readFile(path);
    // The thread uses path and text by reference, so it has to end before the test does.
    release.join();
    EXPECT_EQ(status, PrefsReadStatus::Ok);
    EXPECT_EQ(p.autoSaveSeconds, 33);
}

// The two neighbours are valid but must be ignored here. The 120 is the default of a new record.
TEST_F(PrefsFile, OnlyTheNamedFileIsRead)
{
    writeFileBytes(path + QStringLiteral(".new"), prefsText(5, "New"));
    writeFileBytes(path + QStringLiteral(".old"), prefsText(6, "Old"));
    Prefs p;
    EXPECT_FALSE(p.loadFile(path));
    EXPECT_EQ(p.autoSaveSeconds, 120);
}

TEST_F(PrefsFile, LoadAppliesBothDefaultFilesInOrder)
{
    // MoveJogSpeed shows the order: the preferences folder's defaults set 50, then the program
    // folder's set 75, and the last one wins. DefaultFontName is in the first of them alone and
    // replaces "User".
    writeFileBytes(path, R"({"AutoSaveSeconds": 30, "SimpleMode": true, "DefaultFontName": "User",
                       "MaterialLibraries": ["/lib/user.czt"], "units": 2})");
    writeFileBytes(prefsDir + QStringLiteral("/defaultprefs.ini"),
             R"({"DefaultFontName": "Folder", "MoveJogSpeed": 50})");
    writeFileBytes(programDir + QStringLiteral("/defaultprefs.ini"), R"({"MoveJogSpeed": 75})");

    DeviceProfile device;
    CurrentDevice = &device;
    Prefs global;
    QString message;
    ASSERT_TRUE(LoadPrefsFrom(prefsDir, programDir, global, &message));
    EXPECT_TRUE(message.isEmpty()) << qPrintable(message);
    EXPECT_EQ(global.autoSaveSeconds, 30);
    EXPECT_TRUE(global.simpleMode);
    EXPECT_EQ(global.defaultFontName, QStringLiteral("Folder"));
    EXPECT_FLOAT_EQ(global.moveJogSpeed, 75.0f);
    // Keys the override files lack but that reset when absent.
    EXPECT_TRUE(global.materialLibraries.isEmpty());
    // The user file said 2, but the default files are read afterwards without that key, and its
    // absence resets the value to 0. AutoSaveSeconds behaves differently and keeps 30.
    EXPECT_EQ(global.unitsValue, 0);
    EXPECT_EQ(CurrentDevice, nullptr);
}

TEST_F(PrefsFile, LoadWithoutAFileLeavesThePreferences)
{
    writeFileBytes(programDir + QStringLiteral("/defaultprefs.ini"), R"({"MoveJogSpeed": 75})");
    Prefs global;
    global.autoSaveSeconds = 9;
    QString message;
    EXPECT_FALSE(LoadPrefsFrom(prefsDir, programDir, global, &message));
    EXPECT_EQ(global.autoSaveSeconds, 9);
    // The program folder's defaults are an overlay on a loaded file. Without one they are not
    // applied, so the speed stays at 100 instead of 75.
    EXPECT_FLOAT_EQ(global.moveJogSpeed, 100.0f);
    EXPECT_EQ(message, QStringLiteral("No preferences file found"));
}

TEST_F(PrefsFile, DamagedFileIsKeptAsideAndThePreviousCopyUsed)
{
    // The first 200 bytes end inside the JSON object, which makes the file unparseable.
    const QByteArray damaged = prefsText(30, "Damaged").left(200);
    writeFileBytes(path, damaged);
    writeFileBytes(path + QStringLiteral(".old"), prefsText(45, "Previous"));

    Prefs global;
    QString message;
    ASSERT_TRUE(LoadPrefsFrom(prefsDir, programDir, global, &message));
    EXPECT_EQ(global.autoSaveSeconds, 45);
    EXPECT_EQ(global.defaultFontName, QStringLiteral("Previous"));
    EXPECT_TRUE(message.contains(QStringLiteral("damaged"))) << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral("previous copy"))) << qPrintable(message);

    // The name ends in a part that varies, so the file is looked up by pattern.
    const QStringList aside = filesIn(prefsDir, QStringLiteral("prefs.ini.damaged-*"));
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFileBytes(prefsDir + QLatin1Char('/') + aside.first()), damaged);

    // The next save must not destroy either the damaged bytes or the good values.
    ASSERT_TRUE(SavePrefsWithBackupTo(prefsDir, backupDir, global));
    EXPECT_EQ(readFileBytes(prefsDir + QLatin1Char('/') + aside.first()), damaged);
    Prefs reread;
    ASSERT_TRUE(reread.loadFile(path));
    EXPECT_EQ(reread.autoSaveSeconds, 45);
}

TEST_F(PrefsFile, DamagedFileWithoutAGoodCopyFallsBackToDefaults)
{
    for (bool withOld : {false, true}) {
        SCOPED_TRACE(withOld);
        // Emptying the folder leaves exactly one set-aside file to be counted in each pass.
        for (const QString &f : filesIn(prefsDir))
            QFile::remove(prefsDir + QLatin1Char('/') + f);
        writeFileBytes(path, "{\"AutoSaveSeconds\": 3");
        if (withOld)
            writeFileBytes(path + QStringLiteral(".old"), "garbage");

        Prefs global;
        QString message;
        QString keptAs;
        EXPECT_FALSE(LoadPrefsFrom(prefsDir, programDir, global, &message, &keptAs));
        EXPECT_EQ(global.autoSaveSeconds, 120);
        EXPECT_TRUE(message.contains(QStringLiteral("default preferences"), Qt::CaseInsensitive))
            << qPrintable(message);
        EXPECT_FALSE(QFile::exists(path)) << "the damaged file is moved aside";
        const QStringList aside = filesIn(prefsDir, QStringLiteral("prefs.ini.damaged-*"));
        ASSERT_EQ(aside.size(), 1);
        // The path of the moved file is handed back through the last argument.
        EXPECT_EQ(keptAs, prefsDir + QLatin1Char('/') + aside.first()) << "the caller learns that it may write";
        if (withOld)
            EXPECT_EQ(readFileBytes(path + QStringLiteral(".old")), QByteArray("garbage"));
    }
}

TEST_F(PrefsFile, DamagedDefaultFileIsSkippedAndReported)
{
    writeFileBytes(path, R"({"AutoSaveSeconds": 30})");
    // A broken default file does not fail the load: it is named in the message, stays in its
    // folder, and the user's 30 stands.
    writeFileBytes(programDir + QStringLiteral("/defaultprefs.ini"), R"({"AutoSaveSeconds": )");
    Prefs global;
    QString message;
    ASSERT_TRUE(LoadPrefsFrom(prefsDir, programDir, global, &message));
    EXPECT_EQ(global.autoSaveSeconds, 30);
    EXPECT_TRUE(message.contains(QStringLiteral("defaultprefs.ini"))) << qPrintable(message);
    EXPECT_TRUE(QFile::exists(programDir + QStringLiteral("/defaultprefs.ini")));
}

TEST_F(PrefsFile, SaveWithBackupCopiesThePreviousFileUnderATimeStamp)
{
    Prefs p;
    ASSERT_TRUE(SavePrefsWithBackupTo(prefsDir, backupDir, p));
    EXPECT_TRUE(filesIn(backupDir).isEmpty()) << "no prefs.ini yet: no backup";
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".old")));

    // Read before the second save, because the backup must hold the file as it was and not the new
    // values.
    const QByteArray first = readFileBytes(path);
    p.autoSaveSeconds = 5;
    ASSERT_TRUE(SavePrefsWithBackupTo(prefsDir, backupDir, p));
    const QStringList backups = filesIn(backupDir);
    ASSERT_EQ(backups.size(), 1);
    // The name is a date of eight digits and a time of six, so sorting by name sorts by age.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{8}_\\d{6}\\.ztprefs$")).match(backups.first()).hasMatch())
        << qPrintable(backups.first());
    EXPECT_EQ(readFileBytes(backupDir + QLatin1Char('/') + backups.first()), first);
}

// The save's own copy makes the 250th: from 250 old ones on, the oldest go so that 249 stay.
TEST_F(PrefsFile, AtMost250BackupsAreKept)
{
    // With 260 old backups the oldest 11 go, leaving 249, numbers 11 to 259, and the save's own
    // copy makes 250. With 249 nothing has to go, so the first kept is 0.
    struct Row { int before; int firstKept; };
    for (const Row row : {Row{249, 0}, Row{250, 1}, Row{251, 2}, Row{260, 11}}) {
        SCOPED_TRACE(row.before);
        QDir(backupDir).removeRecursively();
        writeFileBytes(path, prefsText(30, "Current"));
        // Zero-padded numbers sort in order of age, and the year 2000 puts them all before the
        // copy made now, which is therefore the last in the list.
        for (int i = 0; i < row.before; ++i)
            writeFileBytes(backupDir + QStringLiteral("/20000101_%1.ztprefs").arg(i, 6, 10, QLatin1Char('0')), "old");
        writeFileBytes(backupDir + QStringLiteral("/notes.txt"), "not a backup");

        ASSERT_TRUE(SavePrefsWithBackupTo(prefsDir, backupDir, Prefs()));
        const QStringList backups = filesIn(backupDir, QStringLiteral("*.ztprefs"));
        ASSERT_EQ(backups.size(), 250);
        EXPECT_EQ(backups.first(), QStringLiteral("20000101_%1.ztprefs").arg(row.firstKept, 6, 10, QLatin1Char('0')))
            << "the 249 newest old ones stay";
        EXPECT_EQ(readFileBytes(backupDir + QLatin1Char('/') + backups.last()), prefsText(30, "Current"));
        // The limit counts and deletes .ztprefs files alone; another file in the folder is neither
        // counted nor removed.
        EXPECT_TRUE(QFile::exists(backupDir + QStringLiteral("/notes.txt")));
    }
}

} // namespace
