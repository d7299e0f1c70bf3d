// A new user's unsaved work survives a kill: the real program imports an SVG, saves it, moves
// a shape, auto-saves and is killed; started again it offers the copy, and Save writes the
// project under its own name.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct ChildRun
{
    int exitCode = 0;
    QProcess::ExitStatus status = QProcess::NormalExit;
    QStringList lines;
    QString value(const QString &key) const
    {
        for (const QString &l : lines)
            if (l.startsWith(key + QLatin1Char(' ')))
                return l.mid(key.size() + 1);
        return QString();
    }
};

ChildRun runChild(const QProcessEnvironment &env, const QString &home, const QStringList &args)
{
    QProcess child;
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(home);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QStringLiteral(ZENTREL_AUTOSAVE_CHILD), args);
    ChildRun run;
    if (!child.waitForStarted(30000) || !child.waitForFinished(240000)) {
        child.kill();
        child.waitForFinished(5000);
        run.exitCode = -1;
    } else {
        run.exitCode = child.exitCode();
        run.status = child.exitStatus();
    }
    for (const QByteArray &l : child.readAllStandardOutput().split('\n'))
        if (!l.trimmed().isEmpty())
            run.lines << QString::fromUtf8(l.trimmed());
    return run;
}

} // namespace

TEST(AutoSaveRoad, AKilledNewUsersWorkComesBackAndSavesUnderItsName)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString svg = home.filePath(QStringLiteral("design.svg"));
    const QString project = home.filePath(QStringLiteral("design.ztrl2"));
    {
        QFile f(svg);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
                "<rect x=\"10\" y=\"10\" width=\"20\" height=\"10\" fill=\"none\" stroke=\"#000000\"/></svg>");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), home.filePath(QStringLiteral("Documents")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZT_COMMAND_PORT"), QString::number(30000 + getpid() % 20000));
    env.insert(QStringLiteral("ZT_E2E_SVG"), svg);
    env.insert(QStringLiteral("ZT_E2E_PROJECT"), project);
    env.remove(QStringLiteral("ZT_SETTINGSFOLDER"));
    const QString prefs = home.filePath(QStringLiteral("fresh prefs"));
    const QStringList program = {QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), prefs};

    const ChildRun work = runChild(env, home.path(), QStringList{QStringLiteral("work")} + program);
    EXPECT_EQ(work.status, QProcess::CrashExit) << work.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(work.value(QStringLiteral("IMPORTED")), QStringLiteral("1"));
    EXPECT_EQ(work.value(QStringLiteral("SAVED")), QStringLiteral("1"));
    EXPECT_EQ(work.value(QStringLiteral("AUTOSAVED")), QStringLiteral("1"));
    const QString moved = work.value(QStringLiteral("MOVED"));
    ASSERT_FALSE(moved.isEmpty());
    const QByteArray savedBefore = [&] {
        QFile f(project);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(savedBefore.isEmpty());
    ASSERT_TRUE(QFile::exists(home.filePath(QStringLiteral("design_backup.ztrl2"))));

    const ChildRun again = runChild(env, home.path(), QStringList{QStringLiteral("restore")} + program);
    EXPECT_EQ(again.status, QProcess::NormalExit);
    EXPECT_EQ(again.exitCode, 0) << again.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(again.value(QStringLiteral("RESTORED")), project + QStringLiteral(" modified"));
    EXPECT_EQ(again.value(QStringLiteral("CENTRE")), moved);
    EXPECT_EQ(again.value(QStringLiteral("SAVED")), QStringLiteral("1"));
    for (const QString &l : again.lines)
        EXPECT_FALSE(l.startsWith(QLatin1String("UNEXPECTED Restore"))) << l.toStdString();
    QFile saved(project);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_NE(saved.readAll(), savedBefore) << "the moved shape is in the project now";
    EXPECT_FALSE(QFile::exists(prefs + QStringLiteral("/restore.zt")));
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("design_backup.ztrl2"))))
        << "the copy the project came back from goes with the save";
}
