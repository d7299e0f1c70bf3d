// The built ZTFileDialog program, run as the main program runs it, offscreen: its real dialog's
// set-up is read back through ZT_FILEDIALOG_SCRIPT, which also says what to choose.
#include "FileDialogRequestReader.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray slurp(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void spit(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

struct HelperRun
{
    int exitCode = 1000;
    // The dialog's set-up, key to values in order.
    QMap<QString, QStringList> setUp;
    QByteArray answer;
};

// A folder with files to choose, a request file and a script file.
struct Helper
{
    Helper()
    {
        for (const char *name : {"a.txt", "b c.txt", "pic.png"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
    }
    QString file(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }

    HelperRun run(const QByteArray &request, const QStringList &script, const QStringList *arguments = nullptr)
    {
        spit(requestPath(), request);
        spit(scriptPath(), script.join(QLatin1Char('\n')).toUtf8() + '\n');
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ZT_FILEDIALOG_SCRIPT"), scriptPath());
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(ZTFILEDIALOG_PROGRAM), arguments ? *arguments : QStringList{requestPath()});
        HelperRun r;
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        const QByteArray err = p.readAllStandardError();
        EXPECT_FALSE(err.contains("ERROR: ") || err.contains("runtime error")) << err.constData();
        r.exitCode = p.exitCode();
        for (const QByteArray &line : slurp(scriptPath()).split('\n')) {
            const int eq = line.indexOf('=');
            if (eq > 0)
                r.setUp[QString::fromUtf8(line.left(eq))].append(QString::fromUtf8(line.mid(eq + 1)));
        }
        r.answer = slurp(requestPath());
        return r;
    }
    QString requestPath() const { return dir.filePath(QStringLiteral("ZentrelFileDialog_1.txt")); }
    QString scriptPath() const { return dir.filePath(QStringLiteral("script.txt")); }

    QTemporaryDir dir;
};

QString one(const HelperRun &r, const char *key)
{
    const QStringList v = r.setUp.value(QString::fromLatin1(key));
    return v.size() == 1 ? v.first() : QStringLiteral("<%1 values>").arg(v.size());
}

QByteArray answerOf(const QStringList &paths)
{
    return FileDialogAnswer(paths);
}

} // namespace

TEST(ZTFileDialog, TheRequestSetsUpTheDialog)
{
    Helper h;
    const QString longTitle(300, QLatin1Char('T'));
    const struct {
        const char *what;
        QByteArray request;
        QMap<QString, QString> expected;
    } rows[] = {
        {"header only", "ZTDLG\n",
         {{"mode", "open"}, {"files", "one"}, {"suffix", ""}, {"name", ""}, {"parent", "0"}, {"folder", h.dir.path()}}},
        {"lower-case values", "ZTDLG\nH:0\nM:s\nO:m\n", {{"mode", "open"}, {"files", "one"}}},
        {"save", "ZTDLG\nH:0\nM:S\nT:Save Project\nE:ztrl\nF:Zentrel (*.ztrl)|*.ztrl\nI:0\nP:" + h.dir.path().toUtf8() +
                     "\nN:job.ztrl\n",
         {{"mode", "save"}, {"files", "any"}, {"confirm-overwrite", "yes"}, {"title", "Save Project"},
          {"suffix", "ztrl"}, {"folder", h.dir.path()}, {"name", "job.ztrl"}, {"filter", "Zentrel (*.ztrl)"}}},
        {"several files", "ZTDLG\nM:O\nO:M\n", {{"mode", "open"}, {"files", "many"}}},
        {"two filters, the second first", "ZTDLG\nF:Text (*.txt)|*.txt|All (*)|*\nI:1\n",
         {{"selected-filter", "All (*)"}}},
        {"blanks round the title", "ZTDLG\nT:  Cut job  \n", {{"title", "  Cut job"}}},
        {"300-character title", "ZTDLG\nT:" + longTitle.toUtf8() + "\n", {{"title", longTitle.left(253)}}},
        {"folder and name", "ZTDLG\nP:" + h.dir.path().toUtf8() + "\nN:" + QByteArray(300, 'n') + "\n",
         {{"folder", h.dir.path()}, {"name", QString(300, QLatin1Char('n'))}}},
    };
    for (const auto &r : rows) {
        const HelperRun got = h.run(r.request, {QStringLiteral("cancel")});
        EXPECT_EQ(got.exitCode, 255) << r.what << ": cancelled is -1";
        EXPECT_EQ(got.answer, r.request) << r.what << ": a cancel leaves the request byte for byte";
        for (auto it = r.expected.constBegin(); it != r.expected.constEnd(); ++it)
            EXPECT_EQ(one(got, it.key().toLatin1().constData()), it.value()) << r.what << " " << it.key().toStdString();
    }
    const HelperRun two = h.run("ZTDLG\nF:Text (*.txt)|*.txt|All (*)|*\nI:1\n", {QStringLiteral("cancel")});
    EXPECT_EQ(two.setUp.value(QStringLiteral("filter")), (QStringList{"Text (*.txt)", "All (*)"}));
}

TEST(ZTFileDialog, ChosenPathsAndTheFilterComeBack)
{
    Helper h;
    const QByteArray twoFilters = "ZTDLG\nM:O\nO:S\nF:Text (*.txt)|*.txt|All (*)|*\nI:1\nP:" + h.dir.path().toUtf8() + "\n";
    const QByteArray many = "ZTDLG\nM:O\nO:M\nF:All (*)|*\nP:" + h.dir.path().toUtf8() + "\n";
    const struct {
        const char *what;
        QByteArray request;
        QStringList script;
        int exitCode;
        QStringList paths;
    } rows[] = {
        {"the first filter chosen", twoFilters, {"filter 0", "select " + h.file("a.txt")}, 0, {h.file("a.txt")}},
        {"the preselected second filter", twoFilters, {"select " + h.file("pic.png")}, 1, {h.file("pic.png")}},
        {"one of several allowed", many, {"select " + h.file("b c.txt")}, 0, {h.file("b c.txt")}},
        {"two of one folder", many, {"select " + h.file("a.txt"), "select " + h.file("b c.txt")}, 0,
         {h.file("a.txt"), h.file("b c.txt")}},
        {"a new name to save", "ZTDLG\nM:S\nE:ztrl\nF:Zentrel (*.ztrl)|*.ztrl\nP:" + h.dir.path().toUtf8() + "\n",
         {"select " + h.file("new job")}, 0, {h.file("new job.ztrl")}},
    };
    for (const auto &r : rows) {
        const HelperRun got = h.run(r.request, r.script);
        EXPECT_EQ(got.exitCode, r.exitCode) << r.what;
        EXPECT_EQ(got.answer, answerOf(r.paths)) << r.what;
    }
}

TEST(ZTFileDialog, FailuresGiveTheirCodesAndTouchNothing)
{
    Helper h;
    // A file the open dialog refuses: its message closes, and the dialog ends as cancelled.
    const QByteArray request = "ZTDLG\nM:O\nO:S\nP:" + h.dir.path().toUtf8() + "\n";
    HelperRun got = h.run(request, {"select " + h.file("missing.txt")});
    EXPECT_EQ(got.exitCode, 255);
    EXPECT_EQ(got.answer, request);

    // No argument, no such file, an oversized request: -2 before any dialog.
    const QByteArray big = "ZTDLG\n" + QByteArray(int(MaxFileDialogRequestBytes), 'x');
    const struct {
        const char *what;
        QByteArray request;
        QStringList arguments;
    } rows[] = {
        {"no argument", request, {}},
        {"an empty argument", request, {QString()}},
        {"no such file", request, {h.file("nothing-here.txt")}},
        {"over 1 MiB", big, {h.requestPath()}},
    };
    for (const auto &r : rows) {
        got = h.run(r.request, {QStringLiteral("cancel")}, &r.arguments);
        EXPECT_EQ(got.exitCode, 254) << r.what;
        EXPECT_TRUE(got.setUp.isEmpty()) << r.what << ": no dialog was shown";
        EXPECT_EQ(got.answer, r.request) << r.what;
    }
}
