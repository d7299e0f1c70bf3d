// The file dialogs: the helper program's request and answer, the fall-back to Qt's dialog, and
// the extension a saved name receives.
#include "FileDialogs.h"

#include "DialogScript.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A stand-in helper: keeps a copy of the request, then answers as the script says.
QString writeHelper(const QTemporaryDir &dir, const QByteArray &answerCommands)
{
    const QString path = dir.path() + QStringLiteral("/ZTFileDialog");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\ncp \"$1\" \"$(dirname \"$0\")/request.copy\"\nstat -c %a \"$1\" > \"$(dirname \"$0\")/request.mode\"\n");
    f.write(answerCommands);
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QByteArray slurp(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct HelperCase
{
    const char *what;
    const char *commands;
    QStringList expected;
    int expectedIndex;
    bool qtDialogShown;
};

} // namespace

TEST(FileDialogHelper, AnswersFallBackAndCancel)
{
    const QStringList filters{QStringLiteral("Zentrel Files (*.ztrl *.ztrl2)"), QStringLiteral("SVG (*.svg)"),
                              QStringLiteral("All (*)")};
    const HelperCase rows[] = {
        {"three files", "printf '\\357\\273\\277/d/a.ztrl\\n/d/b c.svg\\n\\n/d/back\\\\slash.ztrl\\n' > \"$1\"\nexit 2\n",
         {QStringLiteral("/d/a.ztrl"), QStringLiteral("/d/b c.svg"), QStringLiteral("/d/back\\slash.ztrl")}, 2, false},
        // Blanks at either end of a name are part of it; only the line end goes.
        {"blanks kept", "printf '\\357\\273\\277/d/ lead.ztrl\\r\\n/d/trail.ztrl \\n' > \"$1\"\nexit 0\n",
         {QStringLiteral("/d/ lead.ztrl"), QStringLiteral("/d/trail.ztrl ")}, 0, false},
        {"unanswered", "exit 0\n", {}, 1, true},
        {"cancelled", "exit 255\n", {}, 1, false},
    };
    SetFileDialogSettingsSource([] {
        FileDialogSettings s;
        s.havePrefs = true;
        s.useExternalFileDialog = true;
        return s;
    });
    for (const HelperCase &r : rows) {
        QTemporaryDir dir;
        SetFileDialogHelperPath(writeHelper(dir, r.commands));
        bool shown = false;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                shown = true;
                dialog->reject();
            }
        });
        closer.start(20);
        int index = 1;
        const QStringList got = RunFileDialog(nullptr, QStringLiteral("Open"), filters, index, QStringLiteral("/d"),
                                              FileDialog_OpenMany, QString(), QString());
        closer.stop();
        EXPECT_EQ(got, r.expected) << r.what;
        EXPECT_EQ(index, r.expectedIndex) << r.what;
        EXPECT_EQ(shown, r.qtDialogShown) << r.what;

        const QByteArray request = slurp(dir.path() + QStringLiteral("/request.copy"));
        EXPECT_TRUE(request.startsWith("ZTDLG\nH:0\nM:O\nO:M\nT:Open\n")) << r.what << request.constData();
        EXPECT_TRUE(request.contains("\nF:Zentrel Files (*.ztrl *.ztrl2)|*.ztrl;*.ztrl2|SVG (*.svg)|*.svg|All (*)|*\n"))
            << request.constData();
        EXPECT_TRUE(request.contains("\nI:1\nP:/d\n")) << request.constData();
        // Private to the user.
        EXPECT_EQ(slurp(dir.path() + QStringLiteral("/request.mode")).trimmed(), QByteArray("600")) << r.what;
    }
    SetFileDialogHelperPath(QString());
    SetFileDialogSettingsSource(nullptr);
}

TEST(FileDialogHelper, RequestFileIsNotAtAFixedName)
{
    QTemporaryDir dir;
    SetFileDialogHelperPath(writeHelper(dir, "echo \"$1\" > \"$(dirname \"$0\")/request.name\"\nexit 255\n"));
    int index = 0;
    RunFileDialog(nullptr, QStringLiteral("Open"), {QStringLiteral("All (*)")}, index, QStringLiteral("/"), FileDialog_Open);
    const QString name = QString::fromUtf8(slurp(dir.path() + QStringLiteral("/request.name"))).trimmed();
    EXPECT_TRUE(QFileInfo(name).fileName().startsWith(QStringLiteral("ZentrelFileDialog_"))) << name.toStdString();
    EXPECT_NE(QFileInfo(name).fileName(),
              QStringLiteral("ZentrelFileDialog_%1.txt").arg(QCoreApplication::applicationPid(), 0, 16));
    EXPECT_FALSE(QFile::exists(name));
    SetFileDialogHelperPath(QString());
}

TEST(FileDialogHelper, AMissingHelperShowsTheQtDialog)
{
    QTemporaryDir dir;
    SetFileDialogHelperPath(dir.path() + QStringLiteral("/ZTFileDialog"));
    SetFileDialogSettingsSource([] {
        FileDialogSettings s;
        s.havePrefs = true;
        s.useExternalFileDialog = true;
        return s;
    });
    bool shown = false;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            shown = true;
            dialog->reject();
        }
    });
    closer.start(20);
    int index = 0;
    EXPECT_TRUE(RunFileDialog(nullptr, QStringLiteral("Open"), {QStringLiteral("All (*)")}, index, dir.path(),
                              FileDialog_Open)
                    .isEmpty());
    closer.stop();
    EXPECT_TRUE(shown);
    SetFileDialogHelperPath(QString());
    SetFileDialogSettingsSource(nullptr);
}

TEST(FileDialogs, SavedNameGetsTheExtension)
{
    const struct {
        const char *chosen;
        QStringList filters;
        int index;
        const char *extension;
        const char *expected;
    } rows[] = {
        {"/d/name", {QStringLiteral("Zentrel (*.ztrl)")}, 0, "ztrl", "/d/name.ztrl"},
        {"/d/a.svg", {QStringLiteral("Zentrel (*.ztrl)"), QStringLiteral("SVG (*.svg)")}, 0, "ztrl", "/d/a.svg"},
        {"/d/a.svg", {QStringLiteral("Zentrel (*.ztrl)")}, 0, "ztrl", "/d/a.svg.ztrl"},
        {"/d/a.ZTRL", {QStringLiteral("Zentrel (*.ztrl)")}, 0, "ztrl", "/d/a.ZTRL"},
        // Without a default extension the chosen filter's first pattern.
        {"/d/cut", {QStringLiteral("G-code (*.nc *.gc)")}, 0, "", "/d/cut.nc"},
        {"/d/cut.gc", {QStringLiteral("G-code (*.nc *.gc)")}, 0, "", "/d/cut.gc"},
        {"/d/cut", {QStringLiteral("G-code (*.nc *.gc)")}, 3, "", "/d/cut"},
    };
    for (const auto &r : rows) {
        DialogScript script;
        script.answerFiles({QString::fromLatin1(r.chosen)});
        int index = r.index;
        const QStringList got = RunFileDialog(nullptr, QStringLiteral("Save"), r.filters, index, QStringLiteral("/d"),
                                              FileDialog_Save, QString(), QString::fromLatin1(r.extension));
        ASSERT_EQ(got.size(), 1) << r.chosen;
        EXPECT_EQ(got.first(), QString::fromLatin1(r.expected)) << r.chosen << " " << r.extension;
    }
}

TEST(FileDialogs, AppendFilterExtensionTakesTheFirstPattern)
{
    const struct {
        const char *name, *extension, *filter, *expectedName, *expectedExtension;
    } rows[] = {
        {"job", "", "Zentrel Files (*.ztrl *.ztrl2)", "job.ztrl", "ztrl"},
        {"job.", "", "SVG (*.svg)", "job.svg", "svg"},
        {"job", "dxf", "SVG (*.svg)", "job", "dxf"},
        {"job", "", "All files (*)", "job", ""},
    };
    for (const auto &r : rows) {
        QString name = QString::fromLatin1(r.name), extension = QString::fromLatin1(r.extension);
        AppendFilterExtension(name, extension, QString::fromLatin1(r.filter));
        EXPECT_EQ(name, QString::fromLatin1(r.expectedName)) << r.filter;
        EXPECT_EQ(extension, QString::fromLatin1(r.expectedExtension)) << r.filter;
    }
}

namespace {

// The real helper program, built beside the test's program, with its script of what to choose.
struct RealHelper
{
    RealHelper()
    {
        SetFileDialogHelperPath(QStringLiteral(ZTFILEDIALOG_PROGRAM));
        SetFileDialogSettingsSource([] {
            FileDialogSettings s;
            s.havePrefs = true;
            s.useExternalFileDialog = true;
            return s;
        });
        qputenv("ZT_FILEDIALOG_SCRIPT", QFile::encodeName(script()));
        for (const char *name : {"a.ztrl", " lead and trail .ztrl", "b.svg"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    ~RealHelper()
    {
        qunsetenv("ZT_FILEDIALOG_SCRIPT");
        SetFileDialogHelperPath(QString());
        SetFileDialogSettingsSource(nullptr);
    }
    QString script() const { return dir.filePath(QStringLiteral("script.txt")); }
    void choose(const QStringList &lines)
    {
        QFile f(script());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    }
    // The helper's dialog set-up, "key=value" lines.
    QStringList setUp() const
    {
        QFile f(script());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                           : QStringList();
    }
    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

} // namespace

TEST(FileDialogHelper, TheRealHelperAnswersTheLauncher)
{
    RealHelper h;
    const QStringList filters{QStringLiteral("Zentrel Files (*.ztrl *.ztrl2)"), QStringLiteral("SVG (*.svg)")};
    const struct {
        const char *what;
        int mode;
        const char *defaultName;
        const char *defaultExtension;
        QStringList script;
        QStringList expected;
        QStringList setUp;
    } rows[] = {
        {"one file", FileDialog_Open, "", "", {"select " + h.file("a.ztrl")}, {h.file("a.ztrl")},
         {"mode=open", "files=one", "title=Open Project", "filter=Zentrel Files (*.ztrl *.ztrl2)", "filter=SVG (*.svg)",
          "folder=" + h.dir.path()}},
        {"blanks round a name", FileDialog_Open, "", "", {"select " + h.file(" lead and trail .ztrl")},
         {h.file(" lead and trail .ztrl")}, {}},
        {"several files", FileDialog_OpenMany, "", "", {"select " + h.file("a.ztrl"), "select " + h.file(" lead and trail .ztrl")},
         {h.file("a.ztrl"), h.file(" lead and trail .ztrl")}, {"files=many"}},
        {"save with its suffix", FileDialog_Save, "job", "ztrl", {"select " + h.file("new")}, {h.file("new.ztrl")},
         {"mode=save", "confirm-overwrite=yes", "name=job", "suffix=ztrl"}},
        {"cancelled", FileDialog_Open, "", "", {"cancel"}, {}, {"mode=open"}},
    };
    for (const auto &r : rows) {
        h.choose(r.script);
        const QStringList got = showFileDialog(nullptr, QStringLiteral("Open Project"), filters, h.dir.path(), r.mode,
                                               QString::fromLatin1(r.defaultName), QString::fromLatin1(r.defaultExtension));
        EXPECT_EQ(got, r.expected) << r.what;
        const QStringList setUp = h.setUp();
        for (const QString &line : r.setUp)
            EXPECT_TRUE(setUp.contains(line)) << r.what << ": " << line.toStdString() << " in "
                                              << setUp.join(QStringLiteral(" | ")).toStdString();
    }
}
