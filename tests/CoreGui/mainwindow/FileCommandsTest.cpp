// The project file commands, the import and export road and the clipboard, driven through the
// window's services with scripted questions and file dialogs.
#include "MainWindow.h"

#include "AutoSave.h"
#include "BundleImportDialog.h"
#include "ClipboardCommands.h"
#include "CommandPort.h"
#include "AITranslator.h"
#include "DialogScript.h"
#include "FileSizeCap.h"
#include "TwoPagePdf.h"
#include "FirstShow.h"
#include "ForeignSender.h"
#include "GroupShape.h"
#include "ImportCommands.h"
#include "KeyboardModifiers.h"
#include "LocalCommand.h"
#include "NextModal.h"
#include "NumericEntryDialog.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectCommands.h"
#include "ProjectDocument.h"
#include "ProjectFile.h"
#include "RectShape.h"
#include "ScriptedProgress.h"
#include "ShapeList.h"
#include "TestHome.h"
#include "TextShape.h"
#include "Translator.h"
#include "UndoManager.h"
#include "UndoMoveShapes.h"
#include "WaitFor.h"

#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUdpSocket>
#include <QUrl>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <iterator>
#include <stdexcept>

// GoogleTest finds this overload by argument-dependent lookup in the global namespace, where
// QString lives. That is why it stands outside the unnamed namespace below. A failed comparison
// then shows the text in quotes.
void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Tests queue their answers with answerFiles, answerMessage or answerChoice before the action that
// asks. A question DialogScript reports as unexpected becomes a test failure that carries its kind
// and title, so a stray dialog cannot pass unnoticed.
struct StrictScript : DialogScript
{
    StrictScript()
    {
        // ADD_FAILURE records a non-fatal failure, so the test body runs on after a stray question
        // and its later expectations still report.
        onUnexpected = [](const Question &q) {
            ADD_FAILURE() << "unexpected " << q.kind.toStdString() << ": " << q.title.toStdString();
        };
    }
};

// Gives an empty array both for an empty file and for one that does not open. Tests that compare
// old and new content therefore first assert that the old content is not empty, or two failed
// reads would count as equal.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates an existing file, so a shorter text leaves no tail of the old one. The
// QFile's destructor flushes and closes before the caller goes on, so the code under test can read
// the file at once.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Two squares 10 mm wide, their centres 20 mm apart, drawn at (10..20, 10..20) and (30..40, 10..20).
const QByteArray TwoSquaresSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
    "<rect x=\"10\" y=\"80\" width=\"10\" height=\"10\" fill=\"none\" stroke=\"#000000\"/>"
    "<rect x=\"30\" y=\"80\" width=\"10\" height=\"10\" fill=\"none\" stroke=\"#000000\"/></svg>";

// Follows the next links from the first shape and does not descend into a shape, so a group counts
// as one: two loose squares give 2, the same two in one group give 1. A null document gives 0.
int topLevelCount(const ProjectDocument *doc)
{
    int n = 0;
    for (Shape *s = doc ? doc->firstShape() : nullptr; s; s = static_cast<Shape *>(s->next))
        ++n;
    return n;
}

// Each test gets its own folder, script and window, while GlobalPrefs, GlobalUndoManager,
// CurrentDocument and CurrentSelection are shared by the whole process. A test that changes a
// preference SetUp does not set has to put it back itself.
class FileCommands : public testing::Test
{
protected:
    // Runs after the window member is built. It sets the preferences that imports, recent files
    // and auto-save depend on, so that a test does not inherit the values an earlier one left.
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest leave out the test body. Without this check
        // path() would give empty names when the temporary folder could not be made.
        ASSERT_TRUE(dir.isValid());
        GlobalPrefs->autoSaveSeconds = 120;
        GlobalPrefs->groupImportedShapes = false;
        GlobalPrefs->selectImportedShapes = true;
        GlobalPrefs->mirrorX = false;
        GlobalPrefs->mirrorY = false;
        GlobalPrefs->recentFiles.clear();
    }
    void TearDown() override
    {
        // Also covers a test that left through a failed ASSERT between hold and release; otherwise
        // the next import in this process would still see Shift held.
        KeyboardModifiers::release();
        // A null receiver drops the posted events of every object, so a call this test queued does
        // not run in the event loop of the next one.
        QCoreApplication::removePostedEvents(nullptr);
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    ProjectCommands &projects() { return *window.projectCommands(); }
    ImportCommands &imports() { return *window.importCommands(); }
    // Reads the global pointer anew on each call, so after a load or close it gives the document
    // that is current then. Tests that must prove the design was not replaced keep the earlier
    // pointer and compare.
    ProjectDocument *doc() const { return CurrentDocument; }
    // A new empty project, the old one closed without a question.
    void freshProject()
    {
        // Closing an edited design asks "Save Project?", which the strict script would report as a
        // failure. Clearing the flag first drops the edits silently. The null check serves tests
        // that have already closed their project.
        if (doc())
            doc()->modified = false;
        projects().closeProject();
        projects().createNewProject();
    }
    // Lays 2 by 2 squares on a grid of pitch 3, fifty to a row, so they do not touch. Index 53
    // lands in column 3 of row 1, at (9, 3).
    void addSquares(int count)
    {
        for (int k = 0; k < count; ++k) {
            auto *r = new RectShape(2, 2);
            r->translate(Point2(float(k % 50) * 3, float(k / 50) * 3));
            doc()->addShape(r, true);
        }
        // Set by hand, so that the save and close tests start from an edited design whatever
        // addShape does to the flag.
        doc()->modified = true;
    }
    // A project of a few squares saved under the name, and open.
    QString savedProject(const QString &name, int shapes)
    {
        // The path is put straight into the document, so saveProject(false) has a name to write to
        // and no file dialog has to be scripted.
        const QString file = path(name);
        addSquares(shapes);
        doc()->filePath = file;
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile
        // in a function that returns a QString.
        EXPECT_TRUE(projects().saveProject(false));
        return file;
    }
    // The start after this one, reading the restore record of the folder.
    FirstShow nextStart(const QString &prefsFolder)
    {
        // The callbacks lead back to this fixture's window, so a restore loads into the same
        // current document the test looks at. They capture this, so the returned object must not
        // outlive the test.
        FirstShow::Context c;
        c.prefsFolder = prefsFolder;
        c.openProject = [this](const QString &p, bool remember, bool notes, bool silent) {
            return projects().openProject(p, remember, notes, silent);
        };
        c.document = [] { return CurrentDocument; };
        // Called for a restored name the user never chose; it marks the path as derived, and Save
        // then asks before it writes there.
        c.pathNotChosen = [this] { projects().treatPathAsDerived(); };
        return FirstShow(std::move(c));
    }
    // Tests that look for one action's message call this once beforehand and drop the result, so
    // that what they read afterwards belongs to that action.
    QStringList posted()
    {
        QStringList texts;
        for (const ProtocolMessage &m : window.takeProtocolMessages())
            texts << m.text;
        return texts;
    }

    // Members are destroyed in reverse order: the window goes first, while the script can still
    // answer its questions and the folder still holds its files. Moving the window above the
    // others would break that.
    QTemporaryDir dir;
    StrictScript script;
    MainWindow window;
};

} // namespace

// --- Project files ---

TEST_F(FileCommands, SaveAsWritesTheFormatOfTheSuffixAndRemembersIt)
{
    // The suffix picks the format: .ztrl2 writes version 1 and .ztrl version 0. The last row shows
    // that upper case counts the same. The middle row sets the remembered version to 0, so the
    // last also proves that it goes back to 1.
    const struct { const char *name; int formatVersion; int saveVersion; } rows[] = {
        {"job.ztrl2", 1, 1}, {"old.ztrl", 0, 0}, {"Upper.ZTRL2", 1, 1}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        addSquares(1);
        const QString file = path(QString::fromLatin1(r.name));
        // saveProject(true) is Save As and opens the file dialog even when the project has a name;
        // the queued list is what that dialog returns.
        script.answerFiles({file});
        ASSERT_TRUE(projects().saveProject(true));
        EXPECT_EQ(script.lastFilters, (QStringList{QStringLiteral("Zentrel Legacy Project (*.ztrl)"),
                                                   QStringLiteral("Zentrel Project (*.ztrl2)")}));
        const QByteArray bytes = readAll(file);
        // The closing quote belongs to the pattern, so that version 1 is not found in a number
        // such as 10 or 12.
        EXPECT_TRUE(bytes.contains(QByteArray("FormatVersion=\"") + QByteArray::number(r.formatVersion) + '"'));
        EXPECT_EQ(GlobalPrefs->projectSaveVersion, r.saveVersion);
        EXPECT_FALSE(doc()->modified);
        EXPECT_EQ(doc()->filePath, file);
        EXPECT_EQ(GlobalPrefs->recentFiles.value(0), file);
        // The status text leaves out the folder and the last suffix: job.ztrl2 gives "Project file
        // saved as job."
        EXPECT_TRUE(posted().contains(QStringLiteral("Project file saved as %1.").arg(QFileInfo(file).completeBaseName())));
    }
}

TEST_F(FileCommands, SaveOfAnUntitledProjectAsksForAName)
{
    // An empty path and the placeholder "<untitled>" both mean that the project has no name, so
    // plain Save has to fall back to the dialog for either.
    for (const char *untitled : {"", "<untitled>"}) {
        SCOPED_TRACE(untitled);
        addSquares(1);
        doc()->filePath = QString::fromLatin1(untitled);
        // An empty list is a cancelled file dialog. The save then answers false and the design
        // stays modified.
        script.answerFiles({});
        EXPECT_FALSE(projects().saveProject(false));
        EXPECT_EQ(script.questions().last().kind, QStringLiteral("file"));
        EXPECT_EQ(script.questions().last().title, QStringLiteral("Save Project"));
        // The name is relative on purpose: if the placeholder were taken for a real path, the file
        // would appear in the working directory and not in the test's folder.
        EXPECT_FALSE(QFile::exists(QStringLiteral("<untitled>")));
        EXPECT_TRUE(doc()->modified);
    }
}

TEST_F(FileCommands, AWriteThatFailsHalfWayLeavesTheOldFileByteForByte)
{
    const QString file = path(QStringLiteral("good.ztrl2"));
    addSquares(1);
    doc()->filePath = file;
    ASSERT_TRUE(projects().saveProject(false));
    const QByteArray good = readAll(file);
    ASSERT_FALSE(good.isEmpty());

    // The cap below leaves 4096 bytes beyond the old file's size. Two thousand more shapes exceed
    // that even at three bytes each, so the write starts normally and fails on the way.
    addSquares(2000);
    {
        // The cap is a process file size limit, hence rlim_t, and "File too large" is the system's
        // text for a write beyond it. The braces end the limit before the test reads and compares
        // files.
        FileSizeCap limit(rlim_t(good.size()) + 4096);
        script.answerMessage(true);
        // The user's Save, from the window's action.
        QAction *save = window.findChild<QAction *>(QStringLiteral("action_Save"));
        ASSERT_NE(save, nullptr);
        save->trigger();
    }
    ASSERT_FALSE(script.questions().isEmpty());
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Save failed"));
    EXPECT_TRUE(script.questions().last().text.startsWith(
        QStringLiteral("Zentrel encountered an error when saving '%1'").arg(file)));
    // The system's reason, though the disk filled part way through a write (Qt keeps none then).
    EXPECT_TRUE(script.questions().last().text.endsWith(QStringLiteral(": File too large")))
        << qPrintable(script.questions().last().text);
    EXPECT_EQ(readAll(file), good);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("good.ztrl2")})
        << "no half-written file is left beside it";
    EXPECT_EQ(doc()->filePath, file);
    EXPECT_TRUE(doc()->modified);
    // The design is still unsaved after the failed Save, so its periodic copy is now the
    // protection it has and must keep running.
    EXPECT_TRUE(window.isAutoSaveRunning());
}

// A design under the write buffer's size reaches the disk only in the flush before the rename;
// a full disk there must not pass for a saved project.
TEST_F(FileCommands, ASmallDesignCutOffByAFullDiskIsReportedAndTheOldFileKept)
{
    const QString file = savedProject(QStringLiteral("small.ztrl2"), 1);
    const QByteArray good = readAll(file);
    ASSERT_FALSE(good.isEmpty());

    addSquares(2);
    QAction *save = window.findChild<QAction *>(QStringLiteral("action_Save"));
    ASSERT_NE(save, nullptr);
    {
        // The cap is exactly the size of the file with one square. The same design with three
        // squares needs more, so even this small file crosses the limit.
        FileSizeCap limit(rlim_t(good.size()));
        // If the limit did not take effect the Save would succeed, and the expectations below
        // would wrongly point at the save code.
        ASSERT_TRUE(limit.isSet());
        script.answerMessage(true);
        save->trigger();
    }
    ASSERT_FALSE(script.questions().isEmpty());
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Save failed"));
    EXPECT_TRUE(script.questions().last().text.startsWith(
        QStringLiteral("Zentrel encountered an error when saving '%1'").arg(file)))
        << qPrintable(script.questions().last().text);
    EXPECT_TRUE(script.questions().last().text.contains(QStringLiteral("File too large")));
    EXPECT_EQ(readAll(file), good);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("small.ztrl2")});
    EXPECT_EQ(doc()->filePath, file);
    // One square was saved and two were added since; the failed Save takes none of them out of
    // memory.
    EXPECT_EQ(doc()->shapeCount(), 3);
    EXPECT_TRUE(doc()->modified);

    // With room again the same Save writes it; the design was one the buffer held whole.
    save->trigger();
    EXPECT_FALSE(doc()->modified);
    EXPECT_GT(QFileInfo(file).size(), good.size());
    EXPECT_LT(QFileInfo(file).size(), 16384);
}

// The design keeps the name it had: one named after the file that was never written would be
// saved there again by Save, and its title would show a name no file has.
TEST_F(FileCommands, AFolderThatRefusesANewFileIsReportedAndTheDesignKeepsItsName)
{
    // A regular file stands where the path needs a folder. Creating plain/job.ztrl2 fails for that
    // reason even for root, which a missing write permission would not ensure.
    ASSERT_TRUE(writeFile(path(QStringLiteral("plain")), "not a folder"));
    const QString file = path(QStringLiteral("plain/job.ztrl2"));
    const QString svg = path(QStringLiteral("star.svg"));
    ASSERT_TRUE(writeFile(svg, TwoSquaresSvg));
    const struct
    {
        const char *name;
        std::function<void()> open; // the design before the Save As
        bool saveAsks;              // the Save after it asks for a name again
    } rows[] = {
        {"a saved project", [this] { savedProject(QStringLiteral("kept.ztrl2"), 1); }, false},
        {"a design named after its import",
         [&] {
             // The row before leaves its design open. After the fresh project, opening star.svg
             // names the new one star.ztrl2, a name the user has not chosen, which is why the
             // later Save asks.
             freshProject();
             projects().openProject(svg, true, false, false);
         },
         true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        r.open();
        addSquares(1);
        const QString before = doc()->filePath;
        ASSERT_FALSE(before.isEmpty());
        // A marker no save in this test could produce. If the failed Save As stored its folder,
        // the comparison further down would notice.
        GlobalPrefs->lastProjectPath = QStringLiteral("/projects/last");
        (void)posted();
        script.answerFiles({file});
        script.answerMessage(true);
        EXPECT_FALSE(projects().saveProject(true));
        EXPECT_EQ(script.questions().last().title, QStringLiteral("Save failed"));
        EXPECT_TRUE(
            script.questions().last().text.startsWith(QStringLiteral("Zentrel was unable to create '%1'").arg(file)));
        EXPECT_EQ(doc()->filePath, before);
        EXPECT_EQ(GlobalPrefs->lastProjectPath, QStringLiteral("/projects/last"));
        EXPECT_TRUE(doc()->modified);
        // The file that stood in the folder's place keeps its content; the save neither removes
        // nor replaces it to make room.
        EXPECT_EQ(readAll(path(QStringLiteral("plain"))), QByteArray("not a folder"));
        // The status line keeps no earlier save's success.
        EXPECT_TRUE(posted().contains(QString()));

        // Save goes where it went before the failed Save As.
        if (r.saveAsks)
            script.answerFiles({});
        // The first row writes kept.ztrl2 without asking and answers true. The second meets the
        // cancelled dialog and answers false.
        EXPECT_EQ(projects().saveProject(false), !r.saveAsks);
        // In the first row the last question is still the "Save failed" message from before, so
        // its kind is not "file". That shows the Save asked nothing more.
        EXPECT_EQ(script.questions().last().kind == QStringLiteral("file"), r.saveAsks);
        EXPECT_EQ(doc()->modified, r.saveAsks);
    }
}

// A project that is there but does not open says why, not that it is missing; the open design
// stays. Root reads a file whatever its mode bits say, so each row runs only where its file
// really refuses this process.
TEST_F(FileCommands, AProjectThatCannotBeReadSaysWhyAndTheDesignStays)
{
    const QString locked = path(QStringLiteral("locked.ztrl2"));
    ASSERT_TRUE(writeFile(locked, "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\"/>\n"));
    // An empty permission set takes read access from the owner too, which refuses an ordinary user
    // but not root.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    const struct
    {
        const char *name;
        QString file;
    } rows[] = {
        {"a file without read permission", locked},
        // Write-only for everyone, root included.
        {"a kernel setting that is only written", QStringLiteral("/proc/sys/vm/drop_caches")},
    };
    // The design is saved before the loop, so Open has no unsaved work to ask about and the one
    // message queued per row is the error itself.
    const QString work = savedProject(QStringLiteral("work.ztrl2"), 2);
    QAction *open = window.findChild<QAction *>(QStringLiteral("action_Open"));
    ASSERT_NE(open, nullptr);
    QStringList notRun;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QFile probe(row.file);
        // Opens the file with this process's own rights to learn whether the row can show
        // anything. The isFile test comes first, so a path that is no regular file is not opened
        // at all. A row whose file opens is noted and passed by.
        if (!QFileInfo(row.file).isFile() || probe.open(QIODevice::ReadOnly)) {
            notRun << QString::fromLatin1(row.name);
            continue;
        }
        script.answerFiles({row.file});
        script.answerMessage(true);
        open->trigger();
        ASSERT_FALSE(script.questions().isEmpty());
        EXPECT_EQ(script.questions().last().title, QStringLiteral("Open failed"));
        EXPECT_EQ(script.questions().last().text,
                  QStringLiteral("The file '%1' could not be opened: Permission denied").arg(row.file));
        EXPECT_EQ(doc()->filePath, work);
        EXPECT_EQ(doc()->shapeCount(), 2);
        EXPECT_FALSE(doc()->modified);
    }
    // Skips only if no row ran. With one row tested the result counts, since each row proves the
    // message by itself.
    if (notRun.size() == int(std::size(rows)))
        GTEST_SKIP() << "every file opens for this process (root?): " << qPrintable(notRun.join(QStringLiteral(", ")));
}

TEST_F(FileCommands, OpeningADesignFileNamesTheProjectAfterIt)
{
    const QString svg = path(QStringLiteral("x.svg"));
    ASSERT_TRUE(writeFile(svg, TwoSquaresSvg));
    // The three flags are, in the order nextStart names them, remember, notes and silent. With
    // remember set the file enters the recent list, which is checked below.
    EXPECT_TRUE(projects().openProject(svg, true, true, false));
    ASSERT_NE(doc(), nullptr);
    EXPECT_GT(doc()->shapeCount(), 0);
    // The project takes the design's folder and base name with the project suffix, so x.svg gives
    // x.ztrl2. Nothing has been written under that name yet.
    EXPECT_EQ(doc()->filePath, QFileInfo(svg).absolutePath() + QStringLiteral("/x.ztrl2"));
    // The recent list gets the design itself, because x.ztrl2 does not exist and an entry for it
    // could not be opened.
    EXPECT_EQ(GlobalPrefs->recentFiles.value(0), svg);
    EXPECT_EQ(GlobalPrefs->lastImportPath, QFileInfo(svg).absolutePath());
    EXPECT_FALSE(doc()->modified);
    EXPECT_FALSE(GlobalUndoManager.canUndo()) << "the design is the project, not an edit of it";
}

TEST_F(FileCommands, TheNameADesignGivesItsProjectIsOfferedNotWrittenUnasked)
{
    const QString svg = path(QStringLiteral("sign.svg"));
    ASSERT_TRUE(writeFile(svg, TwoSquaresSvg));
    const QString users = path(QStringLiteral("sign.ztrl2"));
    const QByteArray own = "the user's own sign project";
    // The user already has a file at the very name the design will lend its project. Its content
    // is compared after each step to prove that nothing wrote over it.
    ASSERT_TRUE(writeFile(users, own));
    ASSERT_TRUE(projects().openProject(svg, true, true, false));
    EXPECT_EQ(doc()->filePath, QFileInfo(users).absoluteFilePath());
    EXPECT_TRUE(projects().pathIsDerived());
    addSquares(1);

    // Save, and the close's Save, both ask first, offering the name and the design's folder.
    script.answerFiles({});
    EXPECT_FALSE(projects().saveProject(false));
    // Choice 0 at "Save Project?" is Save, which leads on to the file dialog. That is then
    // cancelled, so the close as a whole is called off and the edited design stays open.
    script.answerChoice(0);
    script.answerFiles({});
    EXPECT_FALSE(projects().closeProject());
    // Goes through every question so far, so the dialogs of the plain Save and of the close are
    // both checked, not just the latest.
    for (const DialogScript::Question &q : script.questions())
        if (q.kind == QLatin1String("file"))
            EXPECT_EQ(q.title, QStringLiteral("Save Project"));
    EXPECT_EQ(script.questions().last().kind, QStringLiteral("file"));
    EXPECT_EQ(script.lastFolder, QFileInfo(svg).absolutePath());
    EXPECT_EQ(script.lastName, QStringLiteral("sign"));
    EXPECT_EQ(readAll(users), own);
    EXPECT_TRUE(doc()->modified);

    // A name chosen in the dialog is the project's: Save writes there from then on unasked.
    const QString chosen = path(QStringLiteral("sign final.ztrl2"));
    script.answerFiles({chosen});
    ASSERT_TRUE(projects().saveProject(false));
    EXPECT_FALSE(projects().pathIsDerived());
    addSquares(1);
    // The count before and after shows that the second Save asked nothing: choosing a name in the
    // dialog ended its derived state.
    const int asked = script.questions().size();
    ASSERT_TRUE(projects().saveProject(false));
    EXPECT_EQ(script.questions().size(), asked);
    EXPECT_EQ(readAll(users), own);
    freshProject();
}

TEST_F(FileCommands, AFileThatDoesNotOpenLeavesTheDesignItsHistoryAndItsPath)
{
    const QString work = savedProject(QStringLiteral("work.ztrl2"), 3);
    const QByteArray whole = readAll(work);
    ASSERT_GT(whole.size(), 200);
    const QString truncated = path(QStringLiteral("truncated.ztrl2"));
    // The first half is a valid beginning, so the reader may already have taken in shapes when the
    // text breaks off. This row would show a design that is replaced before the load has
    // succeeded.
    ASSERT_TRUE(writeFile(truncated, whole.left(whole.size() / 2)));
    QByteArray noise;
    // The bytes look random but are the same on each run, so a failure can be repeated. The values
    // start 13, 151, 38 and stay below 251, zero bytes among them.
    for (int k = 0; k < 4096; ++k)
        noise.append(char((k * 7919 + 13) % 251));
    const QString randomProject = path(QStringLiteral("random.ztrl2"));
    ASSERT_TRUE(writeFile(randomProject, noise));
    const QString randomDesign = path(QStringLiteral("random.svg"));
    ASSERT_TRUE(writeFile(randomDesign, noise));
    const QString newer = path(QStringLiteral("newer.ztrl2"));
    // This file is whole and readable; what turns it away is the user's No to the question its
    // AppVersion raises.
    ASSERT_TRUE(writeFile(newer, "<?xml version=\"1.0\"?>\n<ZentrelProject AppVersion=\"99.0.0\" FormatVersion=\"1\">"
                                 "<Shape Type=\"Rect\" W=\"20\" H=\"10\" Cr=\"0\"/></ZentrelProject>\n"));
    // answer: Discard at "Save Project?" for an edited design, No at the newer-version question.
    const struct { QString file; bool modified; int answer; const char *name; } rows[] = {
        {truncated, false, -1, "a truncated project, the design saved"},
        {truncated, true, 1, "a truncated project, the design edited and discarded at the question"},
        {randomProject, false, -1, "random bytes named as a project"},
        {randomDesign, true, 1, "random bytes named as a design"},
        {path(QStringLiteral("missing.ztrl2")), true, 1, "a file that is not there"},
        {newer, false, 0, "a newer version the user declines"},
    };
    // The pointer is kept to show that the same document object survives, and not an equal one
    // loaded again from work.ztrl2.
    ProjectDocument *const design = doc();
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        if (r.modified) {
            // Gives the undo history an entry whose text can be compared. A load that cleared the
            // history too early would lose it even if the shapes survived.
            GlobalUndoManager.addUndo(new UndoMoveShapes(doc()->firstShape(), Point2(7, 3)));
            doc()->modified = true;
        }
        const QString before = GlobalUndoManager.undoText();
        // A row with -1 queues no answer, because a saved design raises no "Save Project?"
        // question.
        if (r.answer >= 0)
            script.answerChoice(r.answer);
        EXPECT_FALSE(projects().openProject(r.file, true, true, false));
        EXPECT_EQ(doc(), design);
        EXPECT_EQ(doc()->filePath, work);
        EXPECT_EQ(doc()->shapeCount(), 3);
        EXPECT_EQ(doc()->modified, r.modified);
        EXPECT_EQ(GlobalUndoManager.undoText(), before);
        EXPECT_NE(GlobalPrefs->recentFiles.value(0), r.file);
        EXPECT_TRUE(script.unexpected().isEmpty());
        // Each row starts from a design that counts as saved; the rows that need an edited one set
        // the flag themselves above.
        doc()->modified = false;
    }
    EXPECT_EQ(readAll(work), whole);
    freshProject();
}

TEST_F(FileCommands, AForcedLoadKeepsTheUnsavedWorkForTheNextStart)
{
    const QString work = savedProject(QStringLiteral("work.ztrl2"), 2);
    const QString other = path(QStringLiteral("other.ztrl2"));
    ASSERT_TRUE(writeFile(other, "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                 "<Shape Type=\"Rect\" W=\"20\" H=\"10\" Cr=\"0\"/></ZentrelProject>\n"));
    const QString truncated = path(QStringLiteral("truncated.ztrl2"));
    // The first 120 bytes of a real project make a file that begins correctly and cannot be read
    // to its end.
    ASSERT_TRUE(writeFile(truncated, readAll(work).left(120)));
    addSquares(1);
    GlobalUndoManager.addUndo(new UndoMoveShapes(doc()->firstShape(), Point2(7, 3)));
    const QString undoText = GlobalUndoManager.undoText();
    ProjectDocument *const design = doc();
    AutoSave *saver = window.autoSave();
    const QString copy = path(QStringLiteral("work_backup.ztrl2"));
    // The exact bytes expected in the restore record: the project's path on one line, its copy's
    // path on the next. The same value is compared after each later step, so any rewrite by the
    // other project shows.
    const QByteArray record = AutoSave::restoreRecord(work, copy);
    CommandPort *port = window.commandHandlers();
    ASSERT_NE(port, nullptr);
    bool stop = false;

    // A file that does not open: the design stays, unsaved, and its copy is on disk.
    EXPECT_EQ(port->handle(LocalCommand::parse(("FORCELOAD:" + truncated).toUtf8()), stop), QByteArray("!"));
    EXPECT_EQ(doc(), design);
    EXPECT_EQ(doc()->filePath, work);
    EXPECT_EQ(doc()->shapeCount(), 3);
    EXPECT_TRUE(doc()->modified);
    EXPECT_EQ(GlobalUndoManager.undoText(), undoText);
    EXPECT_EQ(readAll(saver->restoreFilePath()), record);
    ProjectDocument back;
    // Reading the copy back proves that it is a complete project with all three squares, including
    // the one added after the last save, and not merely a file of that name.
    ASSERT_TRUE(ProjectFile::readProjectFile(back, copy));
    EXPECT_EQ(back.shapeCount(), 3);

    // A file that opens: nothing asked, and the copy and its record outlive the new project's
    // edits, auto-saves, save and close.
    const int asked = script.questions().size();
    EXPECT_EQ(port->handle(LocalCommand::parse(("FORCELOAD:" + other).toUtf8()), stop), QByteArray("OK"));
    EXPECT_EQ(script.questions().size(), asked);
    EXPECT_EQ(doc()->filePath, other);
    EXPECT_EQ(doc()->shapeCount(), 1);
    EXPECT_FALSE(doc()->modified);
    EXPECT_EQ(readAll(saver->restoreFilePath()), record);
    // The saver remembers the forced-out work's copy apart from the copy of the open project. That
    // separation is what the following edit, auto-save, save and close must not disturb.
    EXPECT_EQ(saver->keptCopyPath(), copy);
    addSquares(1);
    saver->autoSave();
    // The copy is written in the background, so the checks on files have to wait for it to finish.
    saver->waitForWrite();
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("other_backup.ztrl2"))));
    EXPECT_EQ(readAll(saver->restoreFilePath()), record);
    ASSERT_TRUE(projects().saveProject(false));
    // A save removes the open project's own copy, since nothing in it is newer than the file. The
    // kept copy of the earlier work is not part of that clean-up.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("other_backup.ztrl2"))));
    freshProject();
    EXPECT_EQ(readAll(saver->restoreFilePath()), record);
    ASSERT_TRUE(ProjectFile::readProjectFile(back, copy));

    // The next start offers it, and the work comes back under its own name, unsaved.
    FirstShow next = nextStart(QFileInfo(saver->restoreFilePath()).absolutePath());
    script.answerMessage(true);
    next.offerRestore();
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Restore File Found"));
    EXPECT_TRUE(script.questions().last().text.endsWith(QStringLiteral("Project: %1").arg(work)));
    EXPECT_EQ(doc()->filePath, work);
    EXPECT_EQ(doc()->shapeCount(), 3);
    EXPECT_TRUE(doc()->modified);
    // Once the work is back in the window the record has served its purpose; left in place it
    // would make the following start offer the same restore again.
    EXPECT_FALSE(QFile::exists(saver->restoreFilePath()));
    freshProject();
}

// "LOADFILE:" of a pipe held the window in open() for good, also while a job ran. A hand-off is
// answered first and opened from the event loop just after; the others answer by the outcome.
TEST_F(FileCommands, APipeHandedToTheCommandPortIsRefusedAtOnce)
{
    const QString work = savedProject(QStringLiteral("work.ztrl2"), 2);
    ProjectDocument *const design = doc();
    CommandPort *port = window.commandHandlers();
    ASSERT_NE(port, nullptr);
    // The answer column is the port's immediate reply and says tells whether a message box
    // follows. LOADFILE replies OK although the open fails later, while FORCELOAD and IMPORT know
    // the outcome and reply "!".
    const struct
    {
        const char *command;
        const char *name;
        bool says;
        const char *answer;
    } rows[] = {
        {"LOADFILE:", "pipe.ztrl2", true, "OK"},
        {"LOADFILE:", "pipe.svg", true, "OK"},
        {"FORCELOAD:", "pipe2.ztrl2", true, "!"},
        // Unattended: the import reports nothing of its own.
        {"IMPORT:", "pipe.dxf", false, "!"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString fifo = path(QString::fromLatin1(row.name));
        // A named pipe with no writer: opening it for reading would block until somebody opened
        // the other end, which nobody does here.
        if (!QFileInfo::exists(fifo))
            ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const int asked = script.questions().size();
        if (row.says)
            script.answerMessage(true);
        QElapsedTimer t;
        t.start();
        bool stop = false;
        EXPECT_EQ(port->handle(LocalCommand::parse(QByteArray(row.command) + fifo.toUtf8()), stop),
                  QByteArray(row.answer));
        // LOADFILE has replied before the file is touched, so its message appears only when the
        // event loop runs. waitFor lets it run until one more question than before was asked.
        if (row.says)
            EXPECT_TRUE(waitFor([&] { return script.questions().size() > asked; }, 10000));
        // The bound takes in both the reply and the message, so a refusal that came only after a
        // long wait on the pipe would fail here.
        EXPECT_LT(t.elapsed(), 5000);
        // The exact count matters in both directions: one message where the row says so, and none
        // at all for the unattended import.
        ASSERT_EQ(script.questions().size(), asked + (row.says ? 1 : 0));
        if (row.says) {
            EXPECT_EQ(script.questions().last().title, QStringLiteral("Open failed"));
            EXPECT_TRUE(script.questions().last().text.contains(QStringLiteral("is not a file"))) << qPrintable(script.questions().last().text);
        }
        EXPECT_EQ(doc(), design);
        EXPECT_EQ(doc()->filePath, work);
        EXPECT_EQ(doc()->shapeCount(), 2);
    }
}

// Another user's process handed the window a project and started it on the laser: it gets no
// answer and the window takes nothing from it.
TEST_F(FileCommands, AnotherUsersLoadFileOpensNothing)
{
    if (!ForeignSender::possible())
        GTEST_SKIP() << "needs root and a user nobody to send as another user";
    const QString other = path(QStringLiteral("theirs.ztrl2"));
    ASSERT_TRUE(writeFile(other, "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                 "<Shape Type=\"Rect\" W=\"20\" H=\"10\" Cr=\"0\"/></ZentrelProject>\n"));
    // Others may read the file, so the expected refusal does not rest on the file's permissions
    // but on who sent the command.
    QFile::setPermissions(other, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    CommandPort *port = window.commandHandlers();
    ASSERT_NE(port, nullptr);
    // Port 0 lets the system pick a free port, which port() then reports to the sender. Tests
    // running side by side do not meet on a fixed number.
    ASSERT_TRUE(port->bind(0));
    ProjectDocument *const design = doc();
    ForeignSender sender;
    // Three datagrams go out: the polite load, the forced load and a start. None of them may have
    // an effect when it comes from another user.
    ASSERT_TRUE(sender.send(port->port(), {"LOADFILE:" + other.toUtf8(), "FORCELOAD:" + other.toUtf8(), "START"}));
    ASSERT_TRUE(waitUntil([&] { return port->socket()->hasPendingDatagrams(); }));
    // The wait above ends with the first datagram. This short pause lets the other two arrive, so
    // that the single read below meets all three.
    QTest::qWait(20);
    window.readCommandData();
    EXPECT_FALSE(port->socket()->hasPendingDatagrams()) << "read and dropped";
    EXPECT_EQ(doc(), design);
    EXPECT_NE(doc()->filePath, other);
    // A dropped file must not be kept for later either; the queue is what gets opened once the
    // window is free.
    EXPECT_TRUE(port->queued().isEmpty());
}

// A second start's file, handed over while the window shows a dialog, is opened once it closes.
TEST_F(FileCommands, AFileHandedOverDuringADialogOpensOnceItCloses)
{
    const QString other = path(QStringLiteral("other.ztrl2"));
    ASSERT_TRUE(writeFile(other, "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                 "<Shape Type=\"Rect\" W=\"20\" H=\"10\" Cr=\"0\"/></ZentrelProject>\n"));
    CommandPort *port = window.commandHandlers();
    ASSERT_NE(port, nullptr);
    // A port of this test's own, so that tests beside it do not share 19840.
    ASSERT_TRUE(port->bind(0));
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    // The braces set the whole address to zero before the three fields are filled in; port and
    // address go in network byte order.
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port->port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const QByteArray datagram = "LOADFILE:" + other.toUtf8();

    // Shown with show() and not exec(), so the window is blocked by a modal dialog while the
    // test's own code goes on.
    QDialog dialog(&window);
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(QApplication::activeModalWidget());
    ASSERT_EQ(::sendto(fd, datagram.constData(), size_t(datagram.size()), 0, reinterpret_cast<sockaddr *>(&to), sizeof to),
              ssize_t(datagram.size()));
    ASSERT_TRUE(waitUntil([&] { return port->socket()->hasPendingDatagrams(); }));
    // Reads the datagram while the dialog is up: the path moves from the socket to the port's
    // queue and the document stays as it is.
    window.readCommandData();
    EXPECT_EQ(port->queued(), QStringList{other});
    EXPECT_NE(doc()->filePath, other);
    // A second read with nothing on the socket must not take the queue as free to open while the
    // dialog still stands.
    window.readCommandData();
    EXPECT_NE(doc()->filePath, other) << "not while the dialog is up";

    dialog.reject();
    ASSERT_FALSE(QApplication::activeModalWidget());
    window.readCommandData();
    // The queued file is not opened inside the read call but from the event loop, so the test lets
    // events run until the document's path changes.
    EXPECT_TRUE(waitFor([&] { return doc()->filePath == other; }, 10000));
    EXPECT_TRUE(port->queued().isEmpty());
    EXPECT_EQ(doc()->shapeCount(), 1);
    ::close(fd);
}

TEST_F(FileCommands, ARestoredProjectsNameNoFileHasYetIsOfferedBySave)
{
    const QString prefs = path(QStringLiteral("prefs"));
    ASSERT_TRUE(QDir().mkpath(prefs));
    const QString copy = path(QStringLiteral("copy.ztrl2"));
    // The two rows differ in whether the project named by the record exists on disk. That alone
    // decides whether the restored path is taken as chosen or as derived.
    const struct { const char *name; bool fileThere; } rows[] = {{"sign.ztrl2", false}, {"saved.ztrl2", true}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        freshProject();
        const QString named = path(QString::fromLatin1(r.name));
        if (r.fileThere)
            ASSERT_TRUE(writeFile(named, "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\"/>\n"));
        ASSERT_TRUE(writeFile(copy, "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                    "<Shape Type=\"Rect\" W=\"20\" H=\"10\" Cr=\"0\"/></ZentrelProject>\n"));
        // Written by hand in the place of an earlier run: the record names the project first and
        // the copy that holds its shapes second.
        ASSERT_TRUE(writeFile(prefs + QStringLiteral("/restore.zt"), AutoSave::restoreRecord(named, copy)));
        FirstShow next = nextStart(prefs);
        script.answerMessage(true);
        next.offerRestore();
        ASSERT_EQ(doc()->filePath, named);
        EXPECT_EQ(projects().pathIsDerived(), !r.fileThere);
        const int asked = script.questions().size();
        if (!r.fileThere)
            script.answerFiles({});
        // With the file present Save writes without asking. Without it the dialog opens, offers
        // "sign", and the empty answer cancels the save.
        EXPECT_EQ(projects().saveProject(false), r.fileThere);
        EXPECT_EQ(script.questions().size(), asked + (r.fileThere ? 0 : 1));
        if (!r.fileThere)
            EXPECT_EQ(script.lastName, QStringLiteral("sign"));
    }
    freshProject();
}

TEST_F(FileCommands, AFileOfANewerVersionIsOpenedOnlyWhenTheUserAgrees)
{
    const QString file = path(QStringLiteral("newer.ztrl2"));
    ASSERT_TRUE(writeFile(file, "<?xml version=\"1.0\"?>\n<ZentrelProject AppVersion=\"99.0.0\" FormatVersion=\"1\">"
                                "<Shape Type=\"Rect\" W=\"20\" H=\"10\" Cr=\"0\"/></ZentrelProject>\n"));
    // Refusal comes first, so its row also shows that the empty, unnamed project stays as it was.
    // The second row then opens the same file.
    for (bool agree : {false, true}) {
        SCOPED_TRACE(agree);
        script.answerMessage(agree);
        EXPECT_EQ(projects().openProject(file, false, false, false), agree);
        EXPECT_EQ(script.questions().last().title, QStringLiteral("Project created with newer version"));
        EXPECT_TRUE(script.questions().last().text.contains(QStringLiteral("(99.0.0)")));
        EXPECT_EQ(doc()->shapeCount(), agree ? 1 : 0);
        EXPECT_EQ(doc()->filePath, agree ? file : QString());
    }
}

TEST_F(FileCommands, AFileTheReaderRefusesSaysWhy)
{
    const QString file = path(QStringLiteral("other.ztrl2"));
    // The text is well-formed XML with a foreign root element, so the refusal comes from the
    // project reader's own check and not from a syntax error.
    ASSERT_TRUE(writeFile(file, "<?xml version=\"1.0\"?>\n<Other/>\n"));
    script.answerMessage(true);
    EXPECT_FALSE(projects().openProject(file, true, true, false));
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Open failed"));
    EXPECT_TRUE(script.questions().last().text.contains(QStringLiteral("not a Zentrel project")))
        << script.questions().last().text.toStdString();
    // Even with nothing open worth keeping, a failed load leaves an empty, unnamed project and no
    // null document for the window to trip over.
    ASSERT_NE(doc(), nullptr);
    EXPECT_TRUE(doc()->isEmpty());
    EXPECT_TRUE(doc()->filePath.isEmpty());
}

TEST(RecentProjectsMenu, EntriesCarryTheirNumberAndPath)
{
    QMenu menu;
    QList<QAction *> actions;
    // More menu entries are made than there are files, so the test also sees what happens to the
    // surplus ones.
    for (int k = 0; k < 24; ++k)
        actions << menu.addAction(QString());
    QStringList files;
    for (int k = 0; k < 10; ++k)
        files << QStringLiteral("/p/%1.ztrl2").arg(k);
    // Fills the first ten entries from the list and hides the other fourteen. Position k shows the
    // number k + 1, so index 0 reads "&1".
    ProjectCommands::fillRecentMenu(&menu, actions, files, true);
    EXPECT_TRUE(menu.isEnabled());
    EXPECT_EQ(actions.at(0)->text(), QStringLiteral("&1 | /p/0.ztrl2"));
    EXPECT_EQ(actions.at(8)->text(), QStringLiteral("&9 | /p/8.ztrl2"));
    // Just the first nine entries carry an ampersand, because a menu shortcut is a single key and
    // ten has two digits.
    EXPECT_EQ(actions.at(9)->text(), QStringLiteral("10 | /p/9.ztrl2"));
    // The bare path is kept in the action's data, free of the number and separator that its text
    // has.
    EXPECT_EQ(actions.at(9)->data().toString(), QStringLiteral("/p/9.ztrl2"));
    EXPECT_TRUE(actions.at(9)->isVisible());
    EXPECT_FALSE(actions.at(10)->isVisible());
    ProjectCommands::fillRecentMenu(&menu, actions, {}, true);
    EXPECT_FALSE(menu.isEnabled());
}

// --- Auto-save ---

namespace {

// Runs AutoSave without a window. Clock, modal state, folders and process number come from this
// struct, so a test moves time by setting now. The callbacks capture this, so a rig must stay
// where it was built.
struct AutoSaveRig
{
    AutoSaveRig()
    {
        prefs.autoSaveSeconds = 120;
        AutoSave::Context c;
        c.prefs = &prefs;
        c.document = [this] { return &doc; };
        c.nowSecs = [this] { return now; };
        c.modalActive = [this] { return modal; };
        c.prefsFolder = dir.filePath(QStringLiteral("prefs"));
        c.documentsFolder = dir.filePath(QStringLiteral("docs"));
        // The process number appears in hexadecimal in an untitled copy's name: 6699 is 0x1a2b,
        // which gives the AutoSave_1a2b.ztrl2 that copyPath() expects.
        c.processId = 6699;
        c.reportFailure = [this](const QString &text) { failures << text; };
        // Both folders are made before the saver exists, so that no copy or record fails merely
        // because its folder is absent.
        QDir().mkpath(c.prefsFolder);
        QDir().mkpath(c.documentsFolder);
        saver = std::make_unique<AutoSave>(std::move(c));
        doc.addShape(new RectShape(20, 10), true);
        // Only unsaved work is copied, so a rig starts out modified with one rectangle; a test for
        // the quiet case clears the flag.
        doc.modified = true;
    }
    QString copyPath() const { return dir.filePath(QStringLiteral("docs/AutoSave_1a2b.ztrl2")); }
    QString record() const { return dir.filePath(QStringLiteral("prefs/restore.zt")); }

    QTemporaryDir dir;
    Prefs prefs;
    ProjectDocument doc;
    qint64 now = 1000;
    bool modal = false;
    QStringList failures;
    // Declared last and so destroyed first, while the document, preferences and folder its
    // callbacks reach are still alive.
    std::unique_ptr<AutoSave> saver;
};

} // namespace

TEST(AutoSave, FileNamesAndTheRestoreRecord)
{
    EXPECT_EQ(AutoSave::untitledFileName(6699), QStringLiteral("AutoSave_1a2b.ztrl2"));
    // Only the last suffix is split off, so the "_backup" goes after "job.v2" and the copy keeps
    // the project suffix.
    EXPECT_EQ(AutoSave::backupPathFor(QStringLiteral("/p/job.v2.ztrl2")), QStringLiteral("/p/job.v2_backup.ztrl2"));
    // Two lines, each ended by a newline: the project's path, or "<untitled>" when it has none,
    // then the path of the copy.
    EXPECT_EQ(AutoSave::restoreRecord(QString(), QStringLiteral("/d/a.ztrl2")), QByteArray("<untitled>\n/d/a.ztrl2\n"));
    EXPECT_EQ(AutoSave::restoreRecord(QStringLiteral("/p/Job ü.ztrl2"), QStringLiteral("/p/Job ü_backup.ztrl2")),
              QStringLiteral("/p/Job ü.ztrl2\n/p/Job ü_backup.ztrl2\n").toUtf8());
}

TEST(AutoSave, TicksCopyOnceTheIntervalPassedAndAModalDialogPostponesIt)
{
    AutoSaveRig rig;
    rig.saver->restart();
    EXPECT_TRUE(rig.saver->isRunning());
    EXPECT_EQ(rig.saver->startSecs(), 1000);
    // The interval is 120 and started at 1000, so at 1110 the copy would be due in 10 seconds.
    rig.now = 1110;
    rig.modal = true;
    rig.saver->tick();
    // The modal dialog moves the start on by 10, to 1010, so the earliest copy shifts from 1120 to
    // 1130.
    EXPECT_EQ(rig.saver->startSecs(), 1010);
    rig.modal = false;
    // At 1129 only 119 seconds have passed since 1010, one short of the interval. The tick at 1130
    // makes it 120, and the copy is written.
    rig.now = 1129;
    rig.saver->tick();
    rig.saver->waitForWrite();
    EXPECT_FALSE(QFile::exists(rig.copyPath()));
    rig.now = 1130;
    rig.saver->tick();
    rig.saver->waitForWrite();
    EXPECT_TRUE(QFile::exists(rig.copyPath()));
    EXPECT_EQ(readAll(rig.record()), AutoSave::restoreRecord(QString(), rig.copyPath()));
    EXPECT_TRUE(rig.doc.modified) << "a copy is not a save";
    EXPECT_TRUE(rig.saver->isRunning());
    ProjectDocument back;
    EXPECT_TRUE(ProjectFile::readProjectFile(back, rig.copyPath()));
    EXPECT_EQ(back.shapeCount(), 1);

    rig.saver->removeFiles();
    EXPECT_FALSE(QFile::exists(rig.copyPath()));
    EXPECT_FALSE(QFile::exists(rig.record()));
    EXPECT_TRUE(rig.failures.isEmpty());
}

TEST(AutoSave, OffWithZeroSecondsAndQuietForAnUnmodifiedProject)
{
    AutoSaveRig rig;
    rig.prefs.autoSaveSeconds = 0;
    rig.saver->restart();
    EXPECT_FALSE(rig.saver->isRunning());
    rig.now = 5000;
    // With the interval at zero a tick does nothing, although the project is modified and 4000
    // seconds have gone by.
    rig.saver->tick();
    rig.doc.modified = false;
    rig.prefs.autoSaveSeconds = 10;
    rig.saver->tick();
    // Waits even though no write is expected; otherwise one that had started wrongly might finish
    // only after the checks below.
    rig.saver->waitForWrite();
    EXPECT_FALSE(QFile::exists(rig.copyPath()));
    EXPECT_FALSE(QFile::exists(rig.record()));
}

TEST(AutoSave, ANamedProjectIsCopiedBesideIt)
{
    AutoSaveRig rig;
    rig.doc.filePath = rig.dir.filePath(QStringLiteral("Job.ztrl2"));
    // Calls the copy directly, which needs neither the clock nor a running timer.
    rig.saver->autoSave();
    rig.saver->waitForWrite();
    const QString copy = rig.dir.filePath(QStringLiteral("Job_backup.ztrl2"));
    EXPECT_TRUE(QFile::exists(copy));
    EXPECT_EQ(readAll(rig.record()), AutoSave::restoreRecord(rig.doc.filePath, copy));
}

TEST(AutoSave, AUsersFileOfTheCopysNameIsNeitherWrittenOverNorDeleted)
{
    // Files beside Job.ztrl2 before the first copy, and the name the copy takes.
    const struct { QStringList users; bool danglingLink; const char *copy; } rows[] = {
        {{}, false, "Job_backup.ztrl2"},
        {{QStringLiteral("Job_backup.ztrl2")}, false, "Job_backup-2.ztrl2"},
        {{QStringLiteral("Job_backup.ztrl2"), QStringLiteral("Job_backup-2.ztrl2")}, false, "Job_backup-3.ztrl2"},
        {{}, true, "Job_backup-2.ztrl2"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.copy);
        AutoSaveRig rig;
        rig.doc.filePath = rig.dir.filePath(QStringLiteral("Job.ztrl2"));
        for (const QString &name : r.users)
            ASSERT_TRUE(writeFile(rig.dir.filePath(name), "mine: " + name.toUtf8()));
        // A link whose target is gone reads as "not there" when its target is asked for. Taking
        // the name for free would write through the link and create gone.ztrl2, so the copy must
        // step to the next number.
        if (r.danglingLink)
            ASSERT_TRUE(QFile::link(rig.dir.filePath(QStringLiteral("gone.ztrl2")),
                                    rig.dir.filePath(QStringLiteral("Job_backup.ztrl2"))));
        const QString copy = rig.dir.filePath(QString::fromLatin1(r.copy));
        // The second round finds the first round's copy on disk. It must know it as its own and
        // reuse the name, not take it for a user's file and move on to a higher number.
        for (int round = 0; round < 2; ++round) {
            rig.saver->autoSave();
            rig.saver->waitForWrite();
            EXPECT_EQ(rig.saver->lastCopyPath(), copy) << "round " << round;
        }
        EXPECT_EQ(readAll(rig.record()), AutoSave::restoreRecord(rig.doc.filePath, copy));
        ProjectDocument back;
        EXPECT_TRUE(ProjectFile::readProjectFile(back, copy));
        rig.saver->removeFiles();
        EXPECT_FALSE(QFile::exists(copy));
        // Removing the auto-save files takes away the copy this saver wrote and leaves the user's
        // files with their bytes unchanged.
        for (const QString &name : r.users)
            EXPECT_EQ(readAll(rig.dir.filePath(name)), "mine: " + name.toUtf8());
        if (r.danglingLink)
            EXPECT_TRUE(QFileInfo(rig.dir.filePath(QStringLiteral("Job_backup.ztrl2"))).isSymLink());
        EXPECT_FALSE(QFile::exists(rig.dir.filePath(QStringLiteral("gone.ztrl2"))));
        EXPECT_TRUE(rig.failures.isEmpty());
    }
}

TEST(AutoSave, TheCopyTheRecordNamesIsThisProgramsOwn)
{
    AutoSaveRig rig;
    rig.doc.filePath = rig.dir.filePath(QStringLiteral("Job.ztrl2"));
    const QString plain = rig.dir.filePath(QStringLiteral("Job_backup.ztrl2"));
    // An earlier run's copy, named by its record: it is written over, not stepped around.
    ASSERT_TRUE(writeFile(plain, "an earlier copy"));
    // The record is what makes the existing file an auto-save copy. Without it the same file would
    // count as the user's and the copy would be named Job_backup-2.ztrl2.
    ASSERT_TRUE(writeFile(rig.record(), AutoSave::restoreRecord(rig.doc.filePath, plain)));
    rig.saver->autoSave();
    rig.saver->waitForWrite();
    EXPECT_EQ(rig.saver->lastCopyPath(), plain);
    EXPECT_NE(readAll(plain), QByteArray("an earlier copy"));

    // Stepped around a user's file, the copy moves back once that name is free; the numbered
    // copy goes with the move.
    rig.saver->removeFiles();
    // removeFiles() has taken both copy and record away, so no record names the file written here
    // and it counts as the user's.
    ASSERT_TRUE(writeFile(plain, "mine"));
    rig.saver->autoSave();
    rig.saver->waitForWrite();
    const QString second = rig.dir.filePath(QStringLiteral("Job_backup-2.ztrl2"));
    EXPECT_EQ(rig.saver->lastCopyPath(), second);
    ASSERT_TRUE(QFile::remove(plain));
    rig.saver->autoSave();
    rig.saver->waitForWrite();
    EXPECT_EQ(rig.saver->lastCopyPath(), plain);
    EXPECT_FALSE(QFile::exists(second));
    EXPECT_EQ(readAll(rig.record()), AutoSave::restoreRecord(rig.doc.filePath, plain));
}

TEST(AutoSave, AFailedCopyKeepsThePreviousFilesAndSaysSo)
{
    AutoSaveRig rig;
    rig.saver->autoSave();
    rig.saver->waitForWrite();
    const QByteArray copy = readAll(rig.copyPath());
    const QByteArray record = readAll(rig.record());
    ASSERT_FALSE(copy.isEmpty());
    for (int k = 0; k < 2000; ++k)
        rig.doc.addShape(new RectShape(4, 4), true);
    {
        // Leaves room for 4096 bytes beyond the one-rectangle copy, far less than two thousand
        // more shapes need, so the background write fails part way.
        FileSizeCap limit(rlim_t(copy.size()) + 4096);
        rig.saver->autoSave();
        rig.saver->waitForWrite();
    }
    EXPECT_EQ(readAll(rig.copyPath()), copy);
    EXPECT_EQ(readAll(rig.record()), record);
    // One failed write gives one report. The record stays untouched as well, so it still names a
    // copy that can be read.
    ASSERT_EQ(rig.failures.size(), 1);
    EXPECT_TRUE(rig.failures.first().startsWith(QStringLiteral("Auto-save failed")));
}

// A forced load or close goes on only once the unsaved work is on disk.
TEST(AutoSave, ACopyNowIsOnDiskWhenItAnswersTrue)
{
    AutoSaveRig rig;
    // Unlike autoSave(), this reports the outcome by its return value, so the files are checked
    // straight away without waitForWrite().
    ASSERT_TRUE(rig.saver->writeCopyNow());
    ProjectDocument back;
    EXPECT_TRUE(ProjectFile::readProjectFile(back, rig.copyPath()));
    EXPECT_EQ(back.shapeCount(), 1);
    EXPECT_EQ(readAll(rig.record()), AutoSave::restoreRecord(QString(), rig.copyPath()));

    for (int k = 0; k < 2000; ++k)
        rig.doc.addShape(new RectShape(4, 4), true);
    {
        // The limit is taken from the good copy just written, so that one fits beneath it and the
        // much larger next one does not.
        FileSizeCap limit(rlim_t(QFileInfo(rig.copyPath()).size()) + 4096);
        EXPECT_FALSE(rig.saver->writeCopyNow()) << "a copy that did not fit is no restore copy";
    }
    rig.doc.modified = false;
    EXPECT_FALSE(rig.saver->writeCopyNow()) << "nothing unsaved, nothing written";
}

TEST_F(FileCommands, SaveAndCloseTakeTheAutoSaveFilesAway)
{
    addSquares(1);
    AutoSave *saver = window.autoSave();
    saver->autoSave();
    // The copy's path is known as soon as autoSave() returns, before the background write has
    // finished; the existence checks still need the wait that follows.
    const QString copy = saver->lastCopyPath();
    saver->waitForWrite();
    ASSERT_TRUE(QFile::exists(copy));
    ASSERT_TRUE(QFile::exists(saver->restoreFilePath()));
    script.answerFiles({path(QStringLiteral("saved.ztrl2"))});
    ASSERT_TRUE(projects().saveProject(false));
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_FALSE(QFile::exists(saver->restoreFilePath()));

    doc()->modified = true;
    saver->autoSave();
    EXPECT_EQ(saver->lastCopyPath(), path(QStringLiteral("saved_backup.ztrl2")));
    // The close waits for the write in flight: no record comes back after it.
    script.answerChoice(1);
    // Choice 1 discards the edits. The close then removes the copy and its record, since discarded
    // work must not be offered again at the next start.
    ASSERT_TRUE(projects().closeProject());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("saved_backup.ztrl2"))));
    EXPECT_FALSE(QFile::exists(saver->restoreFilePath()));
    freshProject();
}

// --- Import and export ---

namespace {

// Throws in place of reading, to show that an exception from a reader ends in a message and does
// not leave the import command.
class ThrowingTranslator : public Translator
{
public:
    QString formatName() const override { return QStringLiteral("Throws"); }
    Shape *importShapes(const char *, qint64) override { throw std::runtime_error("broken reader"); }
};

// A slow reader: it waits until the GUI thread's timer ticked (or 5 s passed), asks for a page
// and gives one square. What it saw outlives it in the test's record.
struct SlowReaderRecord
{
    // Atomic because the GUI thread's timer sets it while the reader polls it on another thread.
    // The other two fields are written by the reader and looked at after the import has returned.
    std::atomic<bool> guiTicked{false};
    bool sawGuiTick = false;
    int page = -1;
};

class SlowTranslator : public Translator
{
public:
    explicit SlowTranslator(SlowReaderRecord &record) : record(record) {}
    QString formatName() const override { return QStringLiteral("Slow"); }
    Shape *importShapes(const char *, qint64) override
    {
        record.sawGuiTick = waitUntil([this] { return record.guiTicked.load(); }, 30000);
        // The result tells three cases apart: -1 if the reader never came this far, -2 if it was
        // given nobody to ask, otherwise the page that was answered.
        record.page = questions ? questions->askPageNumber(3) : -2;
        return new RectShape(4, 4);
    }
    // A reference to the test's record, because the translator is gone by the time the test looks.
    // The record has to outlive every import that uses it.
    SlowReaderRecord &record;
};

// Import commands that answer the page question themselves and note on which thread it came.
class RecordingImportCommands : public ImportCommands
{
public:
    using ImportCommands::ImportCommands;
    // Fixed to false, so that a key held on the machine that runs the test has no influence.
    bool controlHeld() override { return false; }
    int askPageNumber(int) override
    {
        // Notes the thread before answering. The answer 2 differs from both markers in the
        // reader's record, so finding it there proves the reply travelled back to the reader.
        askedOn = QThread::currentThread();
        return 2;
    }
    QThread *askedOn = nullptr;
};

} // namespace

TEST_F(FileCommands, TheImportCommandAddsTheFileAsOneUndoStep)
{
    const QString svg = path(QStringLiteral("squares.svg"));
    ASSERT_TRUE(writeFile(svg, TwoSquaresSvg));
    script.answerFiles({svg});
    // Goes through the window's own slot, so the file dialog, the import and the undo step are
    // tested as one road.
    window.on_actionImport_triggered();
    EXPECT_EQ(script.questions().first().title, QStringLiteral("Import a file"));
    EXPECT_EQ(doc()->shapeCount(), 2);
    EXPECT_EQ(topLevelCount(doc()), 2) << "ungrouped with GroupImportedShapes off";
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Import squares"));
    EXPECT_EQ(GlobalPrefs->lastImportPath, QFileInfo(svg).absolutePath());
    // Both squares must go with a single undo, and afterwards no step may be left over from the
    // import.
    GlobalUndoManager.undo();
    EXPECT_EQ(doc()->shapeCount(), 0) << "one undo takes the whole import";
    EXPECT_FALSE(GlobalUndoManager.canUndo());
}

TEST_F(FileCommands, ImportCentresOnThePointUnlessShiftIsHeld)
{
    const QString svg = path(QStringLiteral("squares.svg"));
    ASSERT_TRUE(writeFile(svg, TwoSquaresSvg));
    const Point2 target(150, 150);
    // The file's own place: x 10..40, and y 80..90 below the page's top read as y up, -90..-80.
    const Point2 fileCentre(25, -85);
    for (bool shift : {false, true}) {
        SCOPED_TRACE(shift);
        freshProject();
        // Both rows hold their keys: left to the platform, "no key" is whatever modifiers the last
        // input event the program saw carried.
        KeyboardModifiers::hold(shift ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_TRUE(imports().openOrImportProject(svg, target, true, false));
        KeyboardModifiers::release();
        QVector<Shape *> shapes;
        // Gathers the top-level shapes, since the import leaves two loose squares and their common
        // centre is what was placed at the target.
        for (Shape *s = doc()->firstShape(); s; s = static_cast<Shape *>(s->next))
            shapes << s;
        const Rect2 b = Shape::unionOfBounds(shapes);
        const Point2 expected = shift ? fileCentre : target;
        EXPECT_NEAR(b.center().x, expected.x, 0.01);
        EXPECT_NEAR(b.center().y, expected.y, 0.01);
        // The squares span x from 10 to 40, so the width is 30 in both rows: the import moves the
        // drawing and does not scale it.
        EXPECT_NEAR(b.width, 30, 0.01);
    }
}

TEST_F(FileCommands, AGroupOfOneIsImportedAsItsOnlyMemberWhenGroupingIsOn)
{
    GlobalPrefs->groupImportedShapes = true;
    const QString svg = path(QStringLiteral("one.svg"));
    ASSERT_TRUE(writeFile(svg, "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"50mm\" height=\"50mm\" "
                               "viewBox=\"0 0 50 50\"><rect x=\"5\" y=\"5\" width=\"10\" height=\"10\" "
                               "fill=\"none\" stroke=\"#000000\"/></svg>"));
    ASSERT_TRUE(imports().openOrImportProject(svg, Point2(20, 20), true, false));
    ASSERT_EQ(topLevelCount(doc()), 1);
    // The file holds one rectangle, so even with grouping on no group is wrapped around it.
    EXPECT_NE(doc()->firstShape()->type(), int(Shape::Kind_Group));
}

TEST_F(FileCommands, AFailedImportSaysWhyAndLeavesTheProjectAsItWas)
{
    addSquares(1);
    // Reduced to 0 or 1 because only the presence of an undo step is compared: a failed import may
    // neither add the first step nor clear the history.
    const int steps = GlobalUndoManager.canUndo() ? 1 : 0;
    const QString garbage = path(QStringLiteral("broken.svg"));
    // Cut off inside a tag, so the suffix is known and the file opens, but the XML reader fails.
    ASSERT_TRUE(writeFile(garbage, "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect x=\"1\""));
    const QString unknown = path(QStringLiteral("file.xyz"));
    ASSERT_TRUE(writeFile(unknown, "data"));
    const struct { QString file; const char *title; QString text; } rows[] = {
        {unknown, "Open failed",
         QStringLiteral("Zentrel doesn't recognize the extension xyz\nin filename: %1").arg(unknown)},
        {path(QStringLiteral("missing.svg")), "Open failed",
         QStringLiteral("There was an error opening %1").arg(path(QStringLiteral("missing.svg")))},
        // One message that names the file and tells why, not a reader's box before it.
        {garbage, "Nothing imported",
         QStringLiteral("No shapes could be read from '%1'.\n\nAn error occurred while reading:\n").arg(garbage)},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.file.toStdString());
        script.answerMessage(true);
        const int asked = script.questions().size();
        EXPECT_FALSE(imports().openOrImportProject(r.file, Point2(0, 0), true, false));
        // Exactly one more question per row. An additional box from the reader would make it two.
        EXPECT_EQ(script.questions().size(), asked + 1);
        EXPECT_EQ(script.questions().last().title, QString::fromLatin1(r.title));
        EXPECT_TRUE(script.questions().last().text.startsWith(r.text)) << script.questions().last().text.toStdString();
        EXPECT_EQ(doc()->shapeCount(), 1);
        EXPECT_EQ(GlobalUndoManager.canUndo() ? 1 : 0, steps);
    }
}

// Tells the two pages of the test PDF apart: the second page's shape is taller than wide. Equal
// sides count as not vertical.
bool isVertical(Shape *shape)
{
    const Rect2 box = shape->boundingBox();
    return box.height > box.width;
}

TEST_F(FileCommands, APdfPageIsAskedWithTheWindowsDialogAndNeverUnattended)
{
    const QString file = path(QStringLiteral("pages.pdf"));
    ASSERT_TRUE(writeFile(file, twoPagePdf()));
    QString title, label, caption;
    int maximum = 0;
    // helpButton starts out true, the opposite of what is expected, so the check can pass only if
    // the dialog was really looked at.
    bool asked = false, helpButton = true;
    // The reader runs off the GUI thread and its question comes later: look for the dialog
    // on every tick until it shows.
    QTimer poll;
    auto answerTwo = [&] {
        // Gives null while there is no modal dialog or a different one, such as a progress window;
        // the timer then simply tries again at its next tick.
        auto *dialog = qobject_cast<NumericEntryDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before the keys are sent, so that no later tick answers the same dialog a second
        // time.
        poll.stop();
        asked = true;
        title = dialog->windowTitle();
        label = dialog->findChild<QLabel *>(QStringLiteral("lblEntryLabel"))->text();
        caption = dialog->findChild<QLabel *>(QStringLiteral("lblCaption"))->text();
        helpButton = dialog->windowFlags().testFlag(Qt::WindowContextHelpButtonHint);
        auto *spin = dialog->findChild<QSpinBox *>(QStringLiteral("sbPageIndex"));
        maximum = spin->maximum();
        // Types and confirms as a user would, so the spin box and the Return key are tested along
        // with the value.
        QTest::keyClicks(spin, QStringLiteral("2"));
        QTest::keyClick(spin, Qt::Key_Return);
    };
    // Never left hanging on a dialog the test did not expect.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget *w = QApplication::activeModalWidget())
            w->close();
    });
    guard.start(10000);

    QObject::connect(&poll, &QTimer::timeout, answerTwo);
    poll.start(10);
    // Returns only after the page was chosen, while the timers above fire inside the call. The
    // shape is handed to the caller and not added to the project, hence the unique_ptr.
    std::unique_ptr<Shape> chosen(imports().importFile(file, Point2(0, 0), false, false));
    ASSERT_TRUE(asked);
    EXPECT_EQ(title, "Enter page number");
    EXPECT_EQ(label, "Page Number (1 to 2)");
    EXPECT_EQ(caption, "The file you are trying to load is a multi-page document.\nWhich page would you like to load?");
    EXPECT_FALSE(helpButton);
    EXPECT_EQ(maximum, 2);
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(isVertical(chosen.get())) << "the second page";

    // The command port imports quietly: the first page, and no dialog opens.
    asked = false;
    // The same poll runs during the quiet import. Should a page dialog open after all, it would be
    // answered and asked would become true.
    poll.start(10);
    std::unique_ptr<Shape> unattended(imports().importFile(file, Point2(0, 0), false, true));
    // Gives a dialog or a timer tick that is still queued its chance to show before the poll
    // stops.
    QCoreApplication::processEvents();
    poll.stop();
    EXPECT_FALSE(asked);
    ASSERT_TRUE(unattended);
    EXPECT_FALSE(isVertical(unattended.get())) << "the first page";
    EXPECT_TRUE(script.questions().isEmpty());
}

TEST_F(FileCommands, AThrowingTranslatorIsCaughtAndReported)
{
    // A second set of import commands over the same document and preferences; only the factory
    // that creates the reader is replaced.
    ImportCommands::Context c;
    c.document = [] { return CurrentDocument; };
    c.prefs = GlobalPrefs;
    c.createTranslator = [](const QString &, int) -> Translator * { return new ThrowingTranslator; };
    ImportCommands throwing(std::move(c));
    const QString file = path(QStringLiteral("any.svg"));
    ASSERT_TRUE(writeFile(file, TwoSquaresSvg));
    addSquares(1);
    script.answerMessage(true);
    EXPECT_FALSE(throwing.openOrImportProject(file, Point2(0, 0), true, false));
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Import Crash"));
    EXPECT_EQ(doc()->shapeCount(), 1);
    // The project stays usable: a real import goes on to work.
    EXPECT_TRUE(imports().openOrImportProject(file, Point2(0, 0), true, false));
    // One square from addSquares and two from the SVG. The failed import before it has added
    // nothing.
    EXPECT_EQ(doc()->shapeCount(), 3);
}

// The reader runs while the window's own timers go on; its page question is asked on the GUI
// thread; Cancel of the progress leaves the project as it was.
TEST_F(FileCommands, ImportReadsOffTheGuiThreadAndCancelKeepsTheProject)
{
    SlowReaderRecord reader;
    QTimer tick;
    // This runs only when the GUI thread gets back to its event loop during the import, which is
    // just what the reader waits to see.
    QObject::connect(&tick, &QTimer::timeout, [&] { reader.guiTicked = true; });
    QStringList messages;
    ImportCommands::Context c;
    c.document = [] { return CurrentDocument; };
    c.prefs = GlobalPrefs;
    c.postMessage = [&](const QString &text, int) { messages << text; };
    c.createTranslator = [&](const QString &, int) -> Translator * { return new SlowTranslator(reader); };
    RecordingImportCommands slow(std::move(c));
    const QString file = path(QStringLiteral("slow.svg"));
    ASSERT_TRUE(writeFile(file, TwoSquaresSvg));
    addSquares(1);
    {
        ScriptedProgress progress;
        tick.start(10);
        EXPECT_TRUE(slow.openOrImportProject(file, Point2(0, 0), true, false));
        EXPECT_EQ(progress.record().made, 1);
        EXPECT_EQ(progress.record().options.minimumDurationMs, 500);
        EXPECT_TRUE(progress.record().options.cancellable);
    }
    EXPECT_TRUE(reader.sawGuiTick) << "the window froze while the reader ran";
    EXPECT_EQ(reader.page, 2);
    // The reader asks from its own thread, but the question must be answered on the application's
    // thread, where dialogs are allowed.
    EXPECT_EQ(slow.askedOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(doc()->shapeCount(), 2);
    // Kept after the successful import, so that the cancelled one can be shown to leave the undo
    // history alone and not only the shapes.
    const bool couldUndo = GlobalUndoManager.canUndo();
    const QString undoText = GlobalUndoManager.undoText();

    tick.stop();
    // Reset, because the flag still stands from the first import and the reader would otherwise
    // return at once.
    reader.guiTicked = false;
    {
        ScriptedProgress progress;
        ScriptedProgress::cancelNow();
        // No tick this time: the reader takes its 5 s, long after Cancel was pressed.
        EXPECT_FALSE(slow.openOrImportProject(file, Point2(0, 0), true, false));
    }
    EXPECT_EQ(doc()->shapeCount(), 2);
    EXPECT_EQ(GlobalUndoManager.canUndo(), couldUndo);
    EXPECT_EQ(GlobalUndoManager.undoText(), undoText);
    EXPECT_TRUE(messages.contains(QStringLiteral("Import cancelled")));
}

// A picture is decoded off the GUI thread under the same progress as any import (whose Cancel
// the test above covers); a path that is no regular file is refused rather than waited on.
TEST_F(FileCommands, BitmapImportRunsUnderProgressAndPipesAreRefused)
{
    const QString picture = path(QStringLiteral("picture.png"));
    QImage image(40, 20, QImage::Format_Grayscale8);
    image.fill(0);
    image.setDotsPerMeterX(3937); // 100 dpi: 40 pixels are 10.16 mm
    image.setDotsPerMeterY(3937);
    ASSERT_TRUE(image.save(picture, "PNG"));
    addSquares(1);
    {
        ScriptedProgress progress;
        EXPECT_TRUE(imports().openOrImportProject(picture, Point2(0, 0), true, false));
        EXPECT_EQ(progress.record().made, 1);
        EXPECT_EQ(progress.record().options.minimumDurationMs, 500);
        EXPECT_TRUE(progress.record().options.cancellable);
    }
    ASSERT_EQ(doc()->shapeCount(), 2);
    // The new picture is the last shape in the list. Its height follows from the same resolution:
    // 20 pixels at 100 dpi are 0.2 inch, or 5.08 mm.
    const Rect2 box = doc()->lastShape()->boundingBox();
    EXPECT_NEAR(box.width, 10.16f, 0.01f);
    EXPECT_NEAR(box.height, 5.08f, 0.01f);

    // One pipe goes by the picture road and one by the vector road, since the two read their files
    // differently but must refuse alike.
    for (const char *name : {"pipe.png", "pipe.svg"}) {
        SCOPED_TRACE(name);
        const QString fifo = path(QString::fromLatin1(name));
        ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        script.answerMessage(true);
        EXPECT_FALSE(imports().openOrImportProject(fifo, Point2(0, 0), true, false));
        EXPECT_EQ(script.questions().last().title, QStringLiteral("Open failed"));
        EXPECT_EQ(doc()->shapeCount(), 2);
    }
}

TEST_F(FileCommands, AProjectImportedIntoAnEmptyProjectAsksFirst)
{
    const QString project = path(QStringLiteral("other.ztrl2"));
    ASSERT_TRUE(writeFile(project, "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                   "<Shape Type=\"Rect\" W=\"20\" H=\"10\" Cr=\"0\"/></ZentrelProject>\n"));
    // Answer 0 opens the file as the project and takes its path, 1 imports its shapes and leaves
    // the path, 2 does neither. The call answers true in all three.
    const struct { int answer; int shapes; bool opened; } rows[] = {{0, 1, true}, {1, 1, false}, {2, 0, false}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.answer);
        freshProject();
        script.answerChoice(r.answer);
        EXPECT_TRUE(imports().openOrImportProject(project, Point2(0, 0), true, false));
        EXPECT_EQ(script.questions().last().title, QStringLiteral("Import Zentrel Project?"));
        EXPECT_EQ(doc()->shapeCount(), r.shapes);
        EXPECT_EQ(doc()->filePath == project, r.opened);
    }
    // Into a project with shapes it imports without asking.
    addSquares(1);
    const int asked = script.questions().size();
    EXPECT_TRUE(imports().openOrImportProject(project, Point2(0, 0), true, false));
    EXPECT_EQ(script.questions().size(), asked);
    EXPECT_EQ(doc()->shapeCount(), 2);
    freshProject();
}

TEST(ExportFilters, TheExportingFormatsInRegistryOrderAndBitmapsForOneBitmap)
{
    const QStringList vectors = {QStringLiteral("Illustrator Files (*.ai)"), QStringLiteral("AutoCAD DXF Files (*.dxf)"),
                                 QStringLiteral("SVG Files (*.svg)")};
    EXPECT_EQ(ImportCommands::exportFileFilters(false), vectors);
    const QStringList bitmaps = {QStringLiteral("PNG file (*.png)"), QStringLiteral("JPG file (*.jpg)"),
                                 QStringLiteral("BMP file (*.bmp)")};
    // For a single bitmap the picture formats follow the vector ones, so the order of the vector
    // filters is the same in both lists.
    EXPECT_EQ(ImportCommands::exportFileFilters(true), vectors + bitmaps);
}

TEST_F(FileCommands, ExportWritesEveryShapeAndAddsTheFiltersExtension)
{
    addSquares(2);
    // The remembered type selects the filter. The scripted name "out" has no suffix, so the export
    // has to add .svg by itself.
    GlobalPrefs->lastExportType = QStringLiteral("SVG Files (*.svg)");
    script.answerFiles({path(QStringLiteral("out"))});
    window.on_actionExport_triggered();
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Export project vectors to file"));
    const QByteArray svg = readAll(path(QStringLiteral("out.svg")));
    EXPECT_TRUE(svg.contains("<svg"));
    EXPECT_EQ(GlobalPrefs->lastExportPath, dir.path());

    // A folder that refuses the file is reported, not passed over.
    ASSERT_TRUE(writeFile(path(QStringLiteral("plain")), "x"));
    script.answerFiles({path(QStringLiteral("plain/out.svg"))});
    script.answerMessage(true);
    window.on_actionExport_triggered();
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Export failed"));
}

// --- Clipboard and drops ---

TEST(ClipboardText, SvgSourceIsRecognisedOnlyWhole)
{
    // The text must be SVG from its first to its last character, apart from outer blanks and an
    // XML declaration. The namespace in double quotes is required and case counts, so single
    // quotes and <SVG> are refused.
    const struct { const char *text; bool svg; } rows[] = {
        {"  <svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\"/>  ", true},
        {"<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\"></svg>", true},
        {"<svg width=\"1\" height=\"1\"></svg>", false},
        {"<svg xmlns='http://www.w3.org/2000/svg' width='1'/>", false},
        {"hello <svg xmlns=\"http://www.w3.org/2000/svg\" />", false},
        {"<svg >", false},
        {"<SVG xmlns=\"http://www.w3.org/2000/svg\" w=\"1\"/>", false},
    };
    for (const auto &r : rows)
        EXPECT_EQ(ClipboardCommands::isSvgText(QString::fromLatin1(r.text)), r.svg) << r.text;
}

namespace {

// A clipboard of the test's own, so that no other program's clipboard is read or changed.
struct ClipboardRig
{
    explicit ClipboardRig(bool system)
    {
        GlobalPrefs->useSystemClipboard = system;
        ClipboardCommands::Context c;
        c.prefs = GlobalPrefs;
        // Looked up at each call and not stored, because freshProject() replaces the current
        // document between the steps of a test.
        c.document = [] { return CurrentDocument; };
        c.selection = [] { return CurrentSelection; };
        c.viewCentre = [] { return Point2(100, 100); };
        c.clipboardData = [this] { return data.get(); };
        // Takes ownership of the new data and deletes the old, while clipboardData above only
        // lends the pointer out.
        c.setClipboardData = [this](QMimeData *d) { data.reset(d); };
        c.createText = [] { return new TextShape; };
        commands = std::make_unique<ClipboardCommands>(std::move(c));
    }
    // Declared before the commands and so destroyed after them, because their callbacks reach this
    // data.
    std::unique_ptr<QMimeData> data;
    std::unique_ptr<ClipboardCommands> commands;
};

Rect2 selectionBounds()
{
    return CurrentSelection->bounds();
}

} // namespace

TEST_F(FileCommands, PasteLandsBesideInPlaceOrAtTheCursor)
{
    // The rectangle's centre is (10, 5). Without a cursor the private list pastes it 5 to the
    // right, at (15, 5), while the system clipboard uses the view centre (100, 100). In place
    // keeps (10, 5), and a valid cursor gives (60, 70).
    const struct { bool system; bool atCursor; bool pointValid; Point2 centre; const char *name; } rows[] = {
        {false, true, false, {15, 5}, "private list, no cursor: 5 mm to the right"},
        {false, false, false, {10, 5}, "private list, in place"},
        {false, true, true, {60, 70}, "private list, at the cursor"},
        {true, true, false, {100, 100}, "system clipboard, no cursor: the view centre"},
        {true, false, false, {10, 5}, "system clipboard, in place"},
        {true, true, true, {60, 70}, "system clipboard, at the cursor"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        freshProject();
        auto *rect = new RectShape(20, 10);
        rect->translate(Point2(10, 5));
        doc()->addShape(rect, true);
        // Only the original is selected before the copy. After the paste the selection must have
        // moved to the new shape, so its bounds measure the copy alone.
        CurrentSelection->assign({rect});
        ClipboardRig rig(r.system);
        rig.commands->copySelection();
        if (r.system)
            ASSERT_TRUE(rig.data && rig.data->hasFormat(QStringLiteral("Zentrel/shapeList")));
        rig.commands->pasteShapes(r.atCursor, Point2(60, 70), r.pointValid);
        ASSERT_EQ(topLevelCount(doc()), 2);
        EXPECT_FALSE(CurrentSelection->contains(rect)) << "the copies are selected";
        EXPECT_NEAR(selectionBounds().center().x, r.centre.x, 0.01);
        EXPECT_NEAR(selectionBounds().center().y, r.centre.y, 0.01);
    }
    // SetUp does not set this preference, so it is put back here for the tests that follow in the
    // same process.
    GlobalPrefs->useSystemClipboard = true;
}

TEST_F(FileCommands, ShapesFromAnInstanceWithOtherAxisDirectionsAreMirrored)
{
    QByteArray bytes;
    {
        ProjectDocument other;
        auto *rect = new RectShape(20, 10);
        rect->translate(Point2(10, 5));
        other.addShape(rect, false);
        // On just while the shapes are written, so the bytes state another axis direction than the
        // one in force when they are read.
        GlobalPrefs->mirrorX = true;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        ProjectFile::writeShapes(other, &out, {rect});
        GlobalPrefs->mirrorX = false;
    }
    ASSERT_TRUE(bytes.contains("MirrorX=\"True\""));
    ClipboardRig rig(true);
    Point2 offset(0, 0);
    ASSERT_TRUE(rig.commands->shapesFromProjectBytes(bytes, false, false, offset, Point2()));
    ASSERT_EQ(topLevelCount(doc()), 1);
    // A negative m11 turns the X axis round, and the positive m22 shows that Y was left alone.
    EXPECT_LT(doc()->firstShape()->transform.m11, 0) << "mirrored along X";
    EXPECT_GT(doc()->firstShape()->transform.m22, 0);
}

TEST_F(FileCommands, ForeignClipboardContentPastesAsItsKind)
{
    // The first row ties the paste to the rule for SVG source: without the namespace the text is
    // pasted as text. TwoSquaresSvg comes once as plain text and once under its own type, with the
    // same result.
    const struct { const char *format; QByteArray bytes; const char *step; } rows[] = {
        {"text/plain", "<svg width=\"1\">not svg without the namespace</svg>", "Paste Text"},
        {"text/plain", TwoSquaresSvg, "Paste SVG"},
        {"image/svg+xml", TwoSquaresSvg, "Paste SVG"},
        {"text/plain", "Hello", "Paste Text"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.step);
        freshProject();
        ClipboardRig rig(true);
        rig.data = std::make_unique<QMimeData>();
        rig.data->setData(QString::fromLatin1(r.format), r.bytes);
        rig.commands->pasteShapes(true, Point2(), false);
        EXPECT_EQ(GlobalUndoManager.undoText(), QString::fromLatin1(r.step));
        EXPECT_GE(topLevelCount(doc()), 1);
    }
    // Garbage under the program's own type pastes nothing and stays quiet.
    freshProject();
    ClipboardRig rig(true);
    rig.data = std::make_unique<QMimeData>();
    // Breaks off inside an attribute. With the strict script in place, any message about it would
    // fail the test.
    rig.data->setData(QStringLiteral("Zentrel/shapeList"), "<ZentrelShapes><Shape Type=\"Rect\" W=");
    rig.commands->pasteShapes(true, Point2(), false);
    EXPECT_EQ(topLevelCount(doc()), 0);
}

TEST_F(FileCommands, ADroppedBundleOpensTheBundleImport)
{
    const QString bundle = path(QStringLiteral("vendor.ztvendor"));
    // The suffix alone leads to the bundle dialog here; the content is no real bundle, and the
    // dialog is rejected before it is needed.
    ASSERT_TRUE(writeFile(bundle, "not a zip"));
    QString opened;
    // Set up before the drop, because the dialog is modal and openDroppedFiles returns only once
    // it has been closed.
    onNextModal<BundleImportDialog>([&](BundleImportDialog *d) {
        opened = d->windowTitle();
        d->reject();
    });
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(bundle)});
    window.clipboardCommands()->openDroppedFiles(&data, Point2(50, 50));
    EXPECT_EQ(opened, QStringLiteral("Bundle Import"));
    QCoreApplication::processEvents();
}

TEST_F(FileCommands, ADroppedProjectOpensAndTheOtherFilesAreLeft)
{
    const QString project = path(QStringLiteral("dropped.ztrl2"));
    ASSERT_TRUE(writeFile(project, "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                   "<Shape Type=\"Rect\" W=\"20\" H=\"10\" Cr=\"0\"/></ZentrelProject>\n"));
    const QString svg = path(QStringLiteral("after.svg"));
    ASSERT_TRUE(writeFile(svg, TwoSquaresSvg));
    QMimeData data;
    // The project comes first and the drawing second. One shape afterwards means the project was
    // opened and the SVG was not imported into it.
    data.setUrls({QUrl::fromLocalFile(project), QUrl::fromLocalFile(svg)});
    window.clipboardCommands()->openDroppedFiles(&data, Point2(50, 50));
    EXPECT_EQ(doc()->filePath, project);
    EXPECT_EQ(doc()->shapeCount(), 1);

    // Other files are imported at the drop point; unknown kinds are skipped quietly.
    const QString text = path(QStringLiteral("notes.txt"));
    ASSERT_TRUE(writeFile(text, "x"));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(text), QUrl::fromLocalFile(svg)});
    window.clipboardCommands()->openDroppedFiles(&files, Point2(50, 50));
    // One shape from the project and two from the SVG; the text file adds nothing and raises no
    // message.
    EXPECT_EQ(doc()->shapeCount(), 3);
}

TEST_F(FileCommands, AProjectOfAnotherDeviceOffersToSwitchToIt)
{
    const QString file = path(QStringLiteral("laser b.ztrl2"));
    ASSERT_TRUE(writeFile(file, "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\" DeviceName=\"Laser B\">"
                                "<Shape Type=\"Rect\" W=\"20\" H=\"10\" Cr=\"0\"/></ZentrelProject>\n"));
    // This set of commands keeps its document here. The holder is declared before the commands,
    // which get its address, so it is destroyed after them.
    std::unique_ptr<ProjectDocument> held;
    QVector<int> switched;
    ProjectCommands::Context c;
    c.prefs = GlobalPrefs;
    c.document = &held;
    c.deviceName = [] { return QStringLiteral("Laser A"); };
    // Knows one other device, at entry 3, and gives -1 for every other name. The switch must pass
    // on the 3 it found here.
    c.findDevice = [](const QString &name) { return name == QLatin1String("Laser B") ? 3 : -1; };
    c.switchDevice = [&switched](int entry) { switched << entry; };
    ProjectCommands commands(std::move(c));
    // Yes switches once, No leaves the device alone, and a silent open switches without asking.
    // The project itself is loaded in all three cases.
    const struct { bool silent; int answer; int switches; } rows[] = {{false, 1, 1}, {false, 0, 0}, {true, -1, 1}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.silent);
        switched.clear();
        const int asked = script.questions().size();
        if (r.answer >= 0)
            script.answerMessage(r.answer == 1);
        EXPECT_TRUE(commands.openProject(file, false, false, r.silent));
        EXPECT_EQ(script.questions().size(), asked + (r.answer >= 0 ? 1 : 0));
        if (r.answer >= 0) {
            EXPECT_EQ(script.questions().last().title, QStringLiteral("Switch devices?"));
            EXPECT_EQ(script.questions().last().text,
                      QStringLiteral("This file was created for the device called Laser B\nWould you like to switch to "
                                     "that device?"));
        }
        EXPECT_EQ(switched.size(), r.switches);
        if (r.switches)
            EXPECT_EQ(switched.first(), 3);
        EXPECT_EQ(held->shapeCount(), 1);
    }
    commands.closeProject();
    window.projectCommands()->createNewProject();
}

TEST(RecentProjectsMenu, FilledFromThePreferencesAtStartAndOpensTheEntry)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("recent.ztrl2"));
    ASSERT_TRUE(writeFile(file, "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                "<Shape Type=\"Rect\" W=\"20\" H=\"10\" Cr=\"0\"/></ZentrelProject>\n"));
    MainWindow window;
    StrictScript script;
    GlobalPrefs->recentFiles = QStringList{file};
    window.updateRecentProjectsMenu();
    QAction *entry = nullptr;
    // Finds the submenu by its visible title, ampersand included, and takes its first entry, which
    // is where the most recent file belongs.
    for (QMenu *menu : window.findChildren<QMenu *>())
        if (menu->title() == QLatin1String("&Recent Projects") && !menu->actions().isEmpty())
            entry = menu->actions().first();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->text(), QStringLiteral("&1 | %1").arg(file));
    // Triggers the entry as a click would, so the path the entry carries has to lead to a real
    // open.
    entry->trigger();
    ASSERT_NE(CurrentDocument, nullptr);
    EXPECT_EQ(CurrentDocument->filePath, file);
    EXPECT_EQ(CurrentDocument->shapeCount(), 1);
    // This test does not use the fixture, so it has to do that part of the clean-up itself.
    QCoreApplication::removePostedEvents(nullptr);
}
