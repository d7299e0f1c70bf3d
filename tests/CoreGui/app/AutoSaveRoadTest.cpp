// A new user's unsaved work survives a kill: the real program imports an SVG, saves it, moves
// a shape, auto-saves and is killed; started again it offers the copy, and Save writes the
// project under its own name.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// What one run of the child program left behind: how it ended, and its stdout lines, which the
// tests read as "KEY value" reports. A run that did not start or finish in time has exitCode -1
// but keeps status NormalExit, so a test expecting a normal end must check the exit code as well
// as the status.
struct ChildRun
{
    int exitCode = 0;
    QProcess::ExitStatus status = QProcess::NormalExit;
    QStringList lines;
    // The first line starting with the key and a space wins: "SAVED 1" gives "1" for the key
    // SAVED. A key that was not reported gives a null string, which compares equal to an empty
    // one; a value compared with another run's must therefore first be checked as not empty.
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
    // Keeps the child's stderr out of the lines that are searched for reports.
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QStringLiteral(ZENTREL_AUTOSAVE_CHILD), args);
    ChildRun run;
    // Up to 30 s to start and four minutes to finish. A child killed by a signal counts as
    // finished and takes the else branch, where its status becomes CrashExit.
    if (!child.waitForStarted(30000) || !child.waitForFinished(240000)) {
        child.kill();
        child.waitForFinished(5000);
        run.exitCode = -1;
    } else {
        run.exitCode = child.exitCode();
        run.status = child.exitStatus();
    }
    // Read in one go once the process has ended. The newline after the last report leaves an empty
    // piece in the split, which the check for blank lines drops.
    for (const QByteArray &l : child.readAllStandardOutput().split('\n'))
        if (!l.trimmed().isEmpty())
            run.lines << QString::fromUtf8(l.trimmed());
    return run;
}

// The program's home, folders and command port, all inside the test's folder.
QProcessEnvironment programEnvironment(const QTemporaryDir &home, quint16 commandPort)
{
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    // Mode 0700: the XDG rules want the runtime folder open to its owner alone, and Qt warns about
    // other modes.
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Starts from the test's own environment, so that PATH, library paths and the like still reach
    // the child; the inserts below then replace what would lead to the user's home.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), home.filePath(QStringLiteral("Documents")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZT_COMMAND_PORT"), QString::number(commandPort));
    // A value inherited from the test's environment would reach the child too; these tests name
    // the preferences folder with --prefsdir instead.
    env.remove(QStringLiteral("ZT_SETTINGSFOLDER"));
    return env;
}

// A missing or unreadable file gives the same empty array as an empty file, so a caller that goes
// on to compare contents has to rule out empty first.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when every byte was accepted. An existing file is replaced, and the bytes are flushed
// as the QFile goes out of scope, before a child is started on them.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// 100 units on 100 mm make one unit a millimetre: the rectangle is 20 x 10 mm with its centre at
// (20, 15) in the SVG's coordinates.
const QByteArray OneRectSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
    "<rect x=\"10\" y=\"10\" width=\"20\" height=\"10\" fill=\"none\" stroke=\"#000000\"/></svg>";

} // namespace

TEST(AutoSaveRoad, AKilledNewUsersWorkComesBackAndSavesUnderItsName)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString svg = home.filePath(QStringLiteral("design.svg"));
    const QString project = home.filePath(QStringLiteral("design.ztrl2"));
    ASSERT_TRUE(writeBytes(svg, OneRectSvg));
    // The port comes from the process id, so that test processes running side by side rarely share
    // one: pid 45123 gives 30000 + 5123 = 35123. The range is 30000 to 49999.
    QProcessEnvironment env = programEnvironment(home, quint16(30000 + getpid() % 20000));
    env.insert(QStringLiteral("ZT_E2E_SVG"), svg);
    env.insert(QStringLiteral("ZT_E2E_PROJECT"), project);
    // The folder does not exist yet, as for a new user, and its name has a space, which arrives
    // intact because QProcess passes arguments as a list and not through a shell.
    const QString prefs = home.filePath(QStringLiteral("fresh prefs"));
    const QStringList program = {QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), prefs};

    const ChildRun work = runChild(env, home.path(), QStringList{QStringLiteral("work")} + program);
    // QProcess reports a process ended by a signal as CrashExit. A child that exits by itself, or
    // that runChild gave up on, has NormalExit and fails here.
    EXPECT_EQ(work.status, QProcess::CrashExit) << work.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(work.value(QStringLiteral("IMPORTED")), QStringLiteral("1"));
    EXPECT_EQ(work.value(QStringLiteral("SAVED")), QStringLiteral("1"));
    EXPECT_EQ(work.value(QStringLiteral("AUTOSAVED")), QStringLiteral("1"));
    // Kept as text and compared literally with the CENTRE of the second run. Without the check for
    // empty, a missing MOVED would match a missing CENTRE.
    const QString moved = work.value(QStringLiteral("MOVED"));
    ASSERT_FALSE(moved.isEmpty());
    const QByteArray savedBefore = fileBytes(project);
    ASSERT_FALSE(savedBefore.isEmpty());
    ASSERT_TRUE(QFile::exists(home.filePath(QStringLiteral("design_backup.ztrl2"))));

    // The same environment and preferences folder as the first run, since what the killed program
    // left there is what this start has to find.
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


// Another program forces a load while there is unsaved work, then forces the close. The work
// stays when the file does not open, is kept when it does, a user's own file of the copy's name
// is left alone, and the next start offers both the project and the edited material library.
TEST(AutoSaveRoad, AForcedLoadAndAForcedCloseLoseNoWork)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString svg = home.filePath(QStringLiteral("design.svg"));
    const QString project = home.filePath(QStringLiteral("design.ztrl2"));
    // Takes the name the copy would get, design_backup, so that the program has to move on to
    // design_backup-2.
    const QString users = home.filePath(QStringLiteral("design_backup.ztrl2"));
    const QString copy = home.filePath(QStringLiteral("design_backup-2.ztrl2"));
    const QString broken = home.filePath(QStringLiteral("broken.ztrl2"));
    const QString other = home.filePath(QStringLiteral("other.ztrl2"));
    ASSERT_TRUE(writeBytes(svg, OneRectSvg));
    ASSERT_TRUE(writeBytes(users, "the user's own file"));
    // Cut off inside an attribute's value, so it cannot be read as XML.
    ASSERT_TRUE(writeBytes(broken, "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">\n<Shape Type=\"Re"));
    ASSERT_TRUE(writeBytes(other, "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                             "<Shape Type=\"Rect\" W=\"20\" H=\"10\" Cr=\"0\"/></ZentrelProject>\n"));
    // Not the other road's port: both may run at once.
    QProcessEnvironment env = programEnvironment(home, quint16(30000 + (getpid() + 7001) % 20000));
    env.insert(QStringLiteral("ZT_E2E_SVG"), svg);
    env.insert(QStringLiteral("ZT_E2E_PROJECT"), project);
    env.insert(QStringLiteral("ZT_E2E_BROKEN"), broken);
    env.insert(QStringLiteral("ZT_E2E_OTHER"), other);
    const QString prefs = home.filePath(QStringLiteral("prefs"));
    const QStringList program = {QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), prefs};

    const ChildRun forced = runChild(env, home.path(), QStringList{QStringLiteral("forced")} + program);
    const std::string log = forced.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(forced.status, QProcess::NormalExit) << log;
    EXPECT_EQ(forced.exitCode, 0) << log;
    EXPECT_EQ(forced.value(QStringLiteral("SAVED")), QStringLiteral("1")) << log;
    const QString moved = forced.value(QStringLiteral("MOVED"));
    ASSERT_FALSE(moved.isEmpty()) << log;
    EXPECT_EQ(forced.value(QStringLiteral("REPLY1")), QStringLiteral("!"));
    // The same path, still modified, with the shape where it was moved to: the refused load has
    // changed nothing.
    EXPECT_EQ(forced.value(QStringLiteral("STATE1")), project + QStringLiteral(" modified ") + moved);
    EXPECT_EQ(forced.value(QStringLiteral("UNDO1")), QStringLiteral("1"));
    EXPECT_EQ(forced.value(QStringLiteral("REPLY2")), QStringLiteral("OK"));
    // Only the start is compared, as what follows "clean" describes the other project's shape.
    EXPECT_TRUE(forced.value(QStringLiteral("STATE2")).startsWith(other + QStringLiteral(" clean ")));
    EXPECT_EQ(forced.value(QStringLiteral("REPLY3")), QStringLiteral("OK"));
    for (const QString &l : forced.lines)
        EXPECT_FALSE(l.startsWith(QLatin1String("UNEXPECTED"))) << l.toStdString();
    EXPECT_EQ(fileBytes(users), QByteArray("the user's own file"));
    // Exactly two lines, the project's path and then its copy's, each ended by a newline.
    EXPECT_EQ(fileBytes(prefs + QStringLiteral("/restore.zt")), (project + QLatin1Char('\n') + copy + QLatin1Char('\n')).toUtf8());
    EXPECT_TRUE(QFile::exists(prefs + QStringLiteral("/restore_library.zt")));

    // Nothing is cleaned up between the runs: this start depends on restore.zt, restore_library.zt
    // and the copy checked above.
    const ChildRun again = runChild(env, home.path(), QStringList{QStringLiteral("forcedrestore")} + program);
    const std::string log2 = again.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(again.status, QProcess::NormalExit) << log2;
    EXPECT_EQ(again.exitCode, 0) << log2;
    EXPECT_EQ(again.value(QStringLiteral("RESTORED")), project + QStringLiteral(" modified"));
    EXPECT_EQ(again.value(QStringLiteral("CENTRE")), moved);
    EXPECT_EQ(again.value(QStringLiteral("LIBRARY")), QStringLiteral("Birch/3.0000/Kept modified")) << log2;
    EXPECT_EQ(again.value(QStringLiteral("SAVED")), QStringLiteral("1"));
    for (const QString &l : again.lines)
        EXPECT_FALSE(l.startsWith(QLatin1String("UNEXPECTED"))) << l.toStdString();
    EXPECT_FALSE(QFile::exists(prefs + QStringLiteral("/restore.zt")));
    EXPECT_FALSE(QFile::exists(prefs + QStringLiteral("/restore_library.zt")));
    EXPECT_FALSE(QFile::exists(copy)) << "the copy the project came back from goes with the save";
    // Checked again after the save, which removes the copy and must not touch the file with the
    // similar name.
    EXPECT_EQ(fileBytes(users), QByteArray("the user's own file"));
}
