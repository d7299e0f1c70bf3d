/*
 * Checks that the writer turns a directory of text tables into the expected form, and that it
 * refuses tables that don't fit together. One test reads the tables in the source tree and
 * compares the result with the stored form. The others start from a small consistent set held in
 * memory, write it to a temporary directory and let the writer read it from there. A failing case
 * replaces or removes one table of that set. In each test readTables() comes first; write()
 * follows where reading succeeded, errorString() explains where it did not.
 */
#include "MainWindowFormWriter.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString sourceDir()
{
    // The macro must expand to a plain string literal, because QStringLiteral builds its data at
    // compile time.
    return QStringLiteral(ZT_MAINWINDOW_SOURCE_DIR);
}

// ASSERT_TRUE needs a function returning void, and on failure it leaves only this helper, so the
// caller carries on. The file is flushed and closed when f goes out of scope, before the writer
// opens it.
void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// The smallest consistent set of tables: one menu with one action shown twice around a separator.
struct Tables
{
    Tables()
    {
        // Escapes are resolved twice, by the compiler and then by the writer: four backslashes
        // here are two in the table and one in the form, while \\n reaches the table as a
        // backslash and an n. The cell holding two quotes stands for a text that is present but
        // empty.
        files = {
            {"actions.tsv", "# name\ttext\nactionA\t&A\tCtrl+\\\\\tcheckable\tblank.png\t\tTip\\nmore\t\"\"\n"},
            {"widgets.tsv", "W\tQMainWindow\t\t\twindowTitle=Win\nmenuBar\tQMenuBar\tW\nmenuX\tQMenu\tmenuBar\t\ttitle=X\n"
                            "c\tQWidget\tW\nlay\tQGridLayout\tc\npb\tQPushButton\tlay\t0,1\tnotr:text=Fixed\n"},
            {"entries.tsv", "menuBar\tmenuX\nmenuX\tactionA | actionA\n"},
            {"customwidgets.tsv", "# class\tbase\theader\n"},
            {"taborder.txt", "pb\n"},
        };
    }
    // The returned path is valid only while dir lives, since QTemporaryDir deletes the directory
    // when destroyed.
    QString write(const QTemporaryDir &dir) const
    {
        for (auto it = files.begin(); it != files.end(); ++it)
            writeFile(dir.filePath(QString::fromLatin1(it.key())), it.value());
        return dir.path();
    }
    QMap<QByteArray, QByteArray> files;
};

} // namespace

// The committed form is what the tables give; a table edited without writing the form again
// (build.sh update_mainwindow_form) fails here.
TEST(MainWindowFormWriter, CommittedFormMatchesItsTables)
{
    MainWindowFormWriter writer;
    ASSERT_TRUE(writer.readTables(sourceDir() + QStringLiteral("/form")))
        << qPrintable(writer.errorString());
    const QByteArray generated = writer.write();
    QFile committed(sourceDir() + QStringLiteral("/MainWindow.ui"));
    // Opened without QIODevice::Text, so the comparison is byte for byte and a change of line
    // endings counts as a difference.
    ASSERT_TRUE(committed.open(QIODevice::ReadOnly));
    const QByteArray stored = committed.readAll();
    if (generated != stored) {
        const QList<QByteArray> a = generated.split('\n');
        const QList<QByteArray> b = stored.split('\n');
        int line = 0;
        while (line < a.size() && line < b.size() && a[line] == b[line])
            ++line;
        FAIL() << "MainWindow.ui differs from its tables at line " << line + 1 << ":\n  tables: "
               << a.value(line).constData() << "\n  form:   " << b.value(line).constData();
    }
}

TEST(MainWindowFormWriter, WritesActionsEntriesAndUntranslatedTexts)
{
    QTemporaryDir dir;
    MainWindowFormWriter writer;
    ASSERT_TRUE(writer.readTables(Tables().write(dir))) << qPrintable(writer.errorString());
    const QString form = QString::fromUtf8(writer.write());
    EXPECT_TRUE(form.contains(QStringLiteral("<string>Ctrl+\\</string>"))) << "a doubled backslash is one";
    EXPECT_TRUE(form.contains(QStringLiteral("<string>Tip\nmore</string>")));
    // The line break and four spaces are part of the match, so a change of indentation in the
    // writer fails here too.
    EXPECT_TRUE(form.contains(QStringLiteral("<property name=\"statusTip\">\n    <string/>")));
    EXPECT_TRUE(form.contains(QStringLiteral("<string notr=\"true\">Fixed</string>")));
    EXPECT_TRUE(form.contains(QStringLiteral("<item row=\"0\" column=\"1\">")));
    EXPECT_TRUE(form.contains(QStringLiteral("<normaloff>:/res/icons/blank.png</normaloff>")));
    // The entry "actionA | actionA" must give two references, not one merged.
    EXPECT_EQ(form.count(QStringLiteral("<addaction name=\"actionA\"/>")), 2);
    EXPECT_TRUE(form.contains(QStringLiteral("<addaction name=\"separator\"/>")));
    EXPECT_TRUE(form.contains(QStringLiteral("<tabstop>pb</tabstop>")));
    EXPECT_TRUE(form.contains(QStringLiteral("&amp;A")));
}

// Each row spoils one table; the writer refuses with a message that names the fault.
TEST(MainWindowFormWriter, RefusesInconsistentTables)
{
    struct Case
    {
        const char *file;
        QByteArray text;
        // Part of the expected error text, not the whole of it.
        const char *message;
    };
    const Case cases[] = {
        {"entries.tsv", "menuBar\tmenuX\nmenuX\tactionB\n", "unknown entry actionB"},
        {"entries.tsv", "menuBar\tmenuX |\n", "no separators"},
        {"entries.tsv", "menuBar\tactionA\n", "menus only"},
        {"entries.tsv", "menuBar\tmenuX\nmenuX\tactionA\nmenuX\tactionA\n", "listed twice"},
        {"entries.tsv", "pb\tactionA\n", "takes no entries"},
        {"actions.tsv", "actionA\tA\nactionA\tB\n", "appears twice"},
        {"actions.tsv", "actionA\tA\t\tchecked\n", "checked but not checkable"},
        {"actions.tsv", "actionA\tA\t\tsticky\n", "unknown flag"},
        {"actions.tsv", "actionA\n", "needs a name and a text"},
        {"widgets.tsv", "W\tQMainWindow\nm\tQMenu\tnowhere\n", "unknown parent nowhere"},
        {"widgets.tsv", "W\tQMainWindow\nc\tQWidget\tW\nl\tQVBoxLayout\tc\nb\tQPushButton\tl\t0,0\n", "grid cell"},
        {"widgets.tsv", "W\tQMainWindow\nc\tQWidget\tW\nl\tQGridLayout\tc\nb\tQPushButton\tl\n", "grid cell"},
        {"widgets.tsv", "W\tQMainWindow\nc\tQWidget\tW\nl\tQVBoxLayout\tc\nk\tQHBoxLayout\tc\n", "two layouts"},
        {"widgets.tsv", "W\tQMainWindow\nx\tEditCanvas\tW\n", "not declared"},
        {"widgets.tsv", "W\tQMainWindow\nx\tQWidget\tW\t\tstyleSheet=@missing\n", "style missing"},
        {"widgets.tsv", "W\tQMainWindow\nx\tQWidget\tW\t\tstyleSheet=@../secret\n", "bad style name"},
        {"widgets.tsv", "W\tQMainWindow\nx\tQWidget\tW\t\tbroken\n", "property without a value"},
        {"taborder.txt", "nobody\n", "unknown widget nobody"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        Tables tables;
        // The spoilt widgets.tsv texts also lack menuBar and pb, which entries.tsv and
        // taborder.txt still name, so these cases pass only if the widget fault is the one
        // reported.
        tables.files[c.file] = c.text;
        QTemporaryDir dir;
        MainWindowFormWriter writer;
        EXPECT_FALSE(writer.readTables(tables.write(dir)));
        EXPECT_TRUE(writer.errorString().contains(QLatin1String(c.message))) << qPrintable(writer.errorString());
    }
}

TEST(MainWindowFormWriter, MissingTableNamesTheFile)
{
    QTemporaryDir dir;
    const QString path = Tables().write(dir);
    QFile::remove(dir.filePath(QStringLiteral("taborder.txt")));
    MainWindowFormWriter writer;
    EXPECT_FALSE(writer.readTables(path));
    EXPECT_TRUE(writer.errorString().contains(QStringLiteral("taborder.txt")));
}
