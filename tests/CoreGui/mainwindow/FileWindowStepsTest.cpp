// The project, import, export and clipboard commands driven from the window's own actions, with
// scripted questions and file dialogs: what the user is asked, which file lands where, and what
// arrives in the design.
#include "LayerWindowFixture.h"

#include "AppFolders.h"
#include "BundleFixture.h"
#include "BundleFormat.h"
#include "BundleImportDialog.h"
#include "CanvasDrag.h"
#include "CommandPort.h"
#include "CutLayer.h"
#include "DeviceInWindow.h"
#include "DrawnRect.h"
#include "GroupShape.h"
#include "FakeJobProtocol.h"
#include "HotKeyManager.h"
#include "KeyboardModifiers.h"
#include "MessageBoxes.h"
#include "NextModal.h"
#include "PathShape.h"
#include "ProgressReporter_Dialog.h"
#include "ProjectFile.h"
#include "ProtocolDescriptor.h"
#include "QTextOptions.h"
#include "TextShape.h"
#include "Translator.h"
#include "TranslatorDescriptor.h"
#include "UndoNode.h"
#include "VariableTextSettings.h"
#include "VariableTextWidget.h"
#include "QNumEntry.h"
#include "QXYControl.h"
#include "WorkArea.h"

#include <QBuffer>
#include <QImageReader>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDate>
#include <QDropEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QUrl>

#include <stdexcept>

namespace {

// Two squares 10 mm wide, their centres 20 mm apart: x 10..20 and 30..40, SVG y 80..90.
const QByteArray TwoSquaresSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
    "<rect x=\"10\" y=\"80\" width=\"10\" height=\"10\" fill=\"none\" stroke=\"#000000\"/>"
    "<rect x=\"30\" y=\"80\" width=\"10\" height=\"10\" fill=\"none\" stroke=\"#000000\"/></svg>";

Point2 centreOf(const Rect2 &b)
{
    return Point2(b.x + b.width / 2, b.y + b.height / 2);
}

class FileWindowSteps : public LayerWindowTest
{
protected:
    void SetUp() override
    {
        LayerWindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        GlobalPrefs->mirrorX = false;
        GlobalPrefs->mirrorY = false;
        GlobalPrefs->lastProjectPath.clear();
        GlobalPrefs->lastImportPath.clear();
        GlobalPrefs->lastExportPath.clear();
        GlobalPrefs->lastExportType.clear();
        GlobalPrefs->recentFiles.clear();
        window->resize(1200, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // The view away from the world's origin: what lands on the view's centre is told apart
        // from what lands on (0, 0).
        child<EditWindow>("ewEdit")->zoomToRect(Point2(200, 100), Point2(300, 200));
        ASSERT_GT(viewCentre().x, 100.0f);
    }
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        GlobalPrefs->mirrorX = false;
        GlobalPrefs->mirrorY = false;
        LayerWindowTest::TearDown();
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    void trigger(const char *action) { child<QAction>(action)->trigger(); }
    // A 10 mm wide square (h high) with its lower-left corner at (x, y), made as a drawing tool makes it.
    RectShape *squareAt(float x, float y, float h = 10.0f) { return drawnRect(x, y, 10.0f, h); }
    QString newestStep() const
    {
        UndoNode *step = GlobalUndoManager.newestUndo();
        return step ? step->name() : QString();
    }
    QByteArray bytesOf(const QString &file) const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A file of the test folder with the bytes; its path.
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString file = path(name);
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()) << file.toStdString();
        return file;
    }
    QStringList filesInDir() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
    void pointerOffTheCanvas() { QCursor::setPos(window->mapToGlobal(QPoint(-500, -500))); }
    Point2 viewCentre() { return child<EditWindow>("ewEdit")->viewCentre(); }
    // A 3 x 2 picture, white with one red pixel in its top-left corner.
    QString cornerPicture()
    {
        QImage source(3, 2, QImage::Format_RGB32);
        source.fill(Qt::white);
        source.setPixel(0, 0, qRgb(255, 0, 0));
        const QString file = path(QStringLiteral("corner.png"));
        EXPECT_TRUE(source.save(file));
        return file;
    }

    QTemporaryDir dir;
};

// A PDF of one page whose content stream is the given bytes.
QByteArray onePagePdf(const QByteArray &content)
{
    return "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
           "2 0 obj\n<< /Type /Pages /Count 1 /Kids [3 0 R] >>\nendobj\n"
           "3 0 obj\n<< /Type /Page /Contents 4 0 R >>\nendobj\n"
           "4 0 obj\n<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n"
           + content + "\nendstream\nendobj\n%%EOF\n";
}

} // namespace

// New asks about a modified project with shapes; Cancel keeps everything, as does Cancel when
// Open asks. Discard gives an empty, unnamed, unmodified project in the device's axis directions,
// with no history, no selection and the selection tool.
TEST_F(FileWindowSteps, NewAndOpenAskBeforeTheyCloseAModifiedProject)
{
    GlobalPrefs->mirrorX = true;
    trigger("actionRectangle");
    ASSERT_NE(window->currentTool(), 1);
    Shape *square = squareAt(0, 0);
    select({square});
    ASSERT_TRUE(CurrentDocument->modified);
    ProjectDocument *before = CurrentDocument;
    const QString other = writeFile(QStringLiteral("other.ztrl2"), "any");

    struct Cancelled { const char *command; bool asksForAFile; };
    for (const Cancelled &row : {Cancelled{"action_New", false}, Cancelled{"action_Open", true}}) {
        SCOPED_TRACE(row.command);
        if (row.asksForAFile)
            script.answerFiles({other});
        script.answerChoice(2); // Cancel
        trigger(row.command);
        const DialogScript::Question &asked = script.questions().last();
        EXPECT_EQ(asked.title, QStringLiteral("Save Project?"));
        EXPECT_EQ(asked.text, QStringLiteral("Your project has been modified\n\nWould you like to save before closing?"));
        EXPECT_EQ(CurrentDocument, before);
        EXPECT_EQ(CurrentDocument->shapeCount(), 1);
        EXPECT_EQ(undoCount(), 1);
        EXPECT_EQ(window->selection()->count(), 1);
        EXPECT_TRUE(CurrentDocument->modified);
    }

    script.answerChoice(1); // Discard
    trigger("action_New");
    ASSERT_NE(CurrentDocument, nullptr);
    EXPECT_EQ(CurrentDocument->shapeCount(), 0);
    EXPECT_TRUE(CurrentDocument->filePath.isEmpty());
    EXPECT_FALSE(CurrentDocument->modified);
    EXPECT_TRUE(CurrentDocument->axisDirectionsKnown);
    EXPECT_TRUE(CurrentDocument->mirrorX);
    EXPECT_FALSE(CurrentDocument->mirrorY);
    EXPECT_EQ(undoCount(), 0);
    EXPECT_EQ(window->selection()->count(), 0);
    EXPECT_EQ(window->currentTool(), 1);

    // A square drawn and deleted leaves the project modified without shapes. The question comes
    // all the same: the project's layer settings and notes are work a silent close would lose.
    select({squareAt(0, 0)});
    trigger("actionDelete");
    ASSERT_EQ(CurrentDocument->shapeCount(), 0);
    ASSERT_TRUE(CurrentDocument->modified);
    script.answerChoice(1); // Discard
    trigger("action_New");
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Save Project?"));
    EXPECT_FALSE(CurrentDocument->modified);
}

// The history belongs to its design: after New, Open or a file handed over by a second start
// (the command port's LOADFILE) replaced a design drawn with the rectangle tool, Edit offers no
// Undo. It went on offering "Undo Create Rect" of the design that was gone, and did nothing.
TEST_F(FileWindowSteps, ADesignReplacedLeavesNothingToUndo)
{
    ProjectDocument saved;
    auto *square = new RectShape(10, 10);
    square->cutSetting = layerCutSetting(1, false);
    saved.addShape(square, true);
    const QString project = path(QStringLiteral("square.ztrl2"));
    QString error;
    ASSERT_TRUE(ProjectFile::saveProjectFile(saved, project, 1, QString(), &error)) << error.toStdString();
    CommandPort *port = window->commandHandlers();
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(port->bind(0)); // a port of this case's own
    auto *canvas = child<EditWindow>("ewEdit");
    QAction *undo = child<QAction>("actionUndo");
    QAction *redo = child<QAction>("actionRedo");
    const struct
    {
        const char *what;
        std::function<void()> replace;
        int shapesAfter;
    } rows[] = {
        {"File New", [&] { trigger("action_New"); }, 0},
        {"File Open",
         [&] {
             script.answerFiles({project});
             trigger("action_Open");
         },
         1},
        {"a file handed over by a second start",
         [&] {
             QUdpSocket sender;
             ASSERT_TRUE(sender.bind(QHostAddress(QHostAddress::LocalHost), 0));
             const QByteArray datagram = "LOADFILE:" + project.toUtf8();
             ASSERT_EQ(sender.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), port->port()),
                       datagram.size());
             ASSERT_TRUE(QTest::qWaitFor([&] { return port->socket()->hasPendingDatagrams(); }, 10000));
             ProjectDocument *before = CurrentDocument;
             window->readCommandData();
             ASSERT_TRUE(QTest::qWaitFor([&] { return CurrentDocument != before; }, 10000));
         },
         1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // Two rectangles drawn and the second undone: both lists hold a step of the design.
        trigger("actionRectangle");
        dragOnCanvas(canvas, Point2(210, 110), Point2(240, 130));
        trigger("actionRectangle");
        dragOnCanvas(canvas, Point2(250, 110), Point2(280, 130));
        trigger("actionUndo");
        ASSERT_TRUE(undo->isEnabled());
        ASSERT_EQ(undo->text(), QStringLiteral("Undo Create Rect"));
        ASSERT_TRUE(redo->isEnabled());
        ASSERT_EQ(redo->text(), QStringLiteral("Redo Create Rect"));
        script.answerChoice(1); // "Save Project?": discard
        row.replace();
        ASSERT_EQ(CurrentDocument->shapeCount(), row.shapesAfter);
        EXPECT_EQ(script.questions().last().title, QStringLiteral("Save Project?"));
        EXPECT_FALSE(undo->isEnabled());
        EXPECT_EQ(undo->text(), QStringLiteral("Undo"));
        EXPECT_FALSE(redo->isEnabled());
        EXPECT_EQ(redo->text(), QStringLiteral("Redo"));
        EXPECT_FALSE(GlobalUndoManager.canUndo());
    }
}

// The camera's picture of the bed goes with the project: kept while the close is cancelled,
// dropped (and Save Background Capture disabled) once the project is closed.
TEST_F(FileWindowSteps, ClosingTheProjectDropsTheCameraPicture)
{
    auto *canvas = child<EditWindow>("ewEdit");
    QAction *save = child<QAction>("actionSave_Background_Capture");
    // As the camera dock hands it over.
    auto *capture = new BitmapShape;
    QImage seen(8, 6, QImage::Format_RGB32);
    seen.fill(Qt::blue);
    capture->setPrivateImage(true, true);
    capture->setImage(seen, true, true, false);
    canvas->setBackgroundCapture(capture);
    ASSERT_TRUE(save->isEnabled());
    squareAt(0, 0);
    script.answerChoice(2); // "Save Project?": cancel
    trigger("action_New");
    EXPECT_EQ(canvas->backgroundCapture(), capture);
    EXPECT_TRUE(save->isEnabled());
    script.answerChoice(1); // discard
    trigger("action_New");
    EXPECT_EQ(canvas->backgroundCapture(), nullptr);
    EXPECT_FALSE(save->isEnabled());
}

// The Save dialog starts in the project's folder with its name, else in the last project folder,
// else in the documents folder; the current format is offered first unless the project came from a
// legacy file while the last save was in the current format. A name typed without extension gets
// the offered format's, and the file holds that format. Cancel changes nothing.
TEST_F(FileWindowSteps, SaveOffersTheFolderNameAndFormatOfTheProject)
{
    squareAt(0, 0);
    // Untitled, no project folder yet: the documents folder, no name.
    window->takeProtocolMessages();
    script.answerFiles({path(QStringLiteral("first"))});
    trigger("action_Save");
    bool told = false;
    for (const ProtocolMessage &m : window->takeProtocolMessages())
        told = told || (m.text == QLatin1String("Project file saved as first.") && m.kind == -1);
    EXPECT_TRUE(told) << "the status line says where the project went";
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Save Project"));
    EXPECT_EQ(script.lastFolder, DocumentsDir());
    EXPECT_EQ(script.lastName, QString());
    EXPECT_EQ(script.lastFilters,
              QStringList({QStringLiteral("Zentrel Legacy Project (*.ztrl)"), QStringLiteral("Zentrel Project (*.ztrl2)")}));
    const QString first = path(QStringLiteral("first.ztrl2"));
    EXPECT_EQ(CurrentDocument->filePath, first);
    EXPECT_TRUE(bytesOf(first).contains("FormatVersion=\"1\""));
    EXPECT_EQ(GlobalPrefs->lastProjectPath, QFileInfo(first).absolutePath());
    EXPECT_EQ(GlobalPrefs->projectSaveVersion, 1);
    EXPECT_FALSE(CurrentDocument->modified);

    // Save of a named project asks nothing and leaves no copy of the old file behind.
    squareAt(20, 0);
    const int asked = script.questions().size();
    trigger("action_Save");
    EXPECT_EQ(script.questions().size(), asked);
    EXPECT_EQ(filesInDir(), QStringList({QStringLiteral("first.ztrl2")}));

    const struct
    {
        const char *before; // the project opened first, or null for the one open
        const char *typed;
        const char *folder; // relative to the test folder
        const char *name;
        const char *written;
        const char *format;
        int saveVersion;
    } rows[] = {
        {nullptr, "legacy.ztrl", "", "first", "legacy.ztrl", "FormatVersion=\"0\"", 0},
        // Saved last as legacy: the current format is offered first.
        {nullptr, "b", "", "legacy", "b.ztrl2", "FormatVersion=\"1\"", 1},
        // A legacy project opened after a save in the current format: legacy is offered.
        {"legacy.ztrl", "c", "", "legacy", "c.ztrl", "FormatVersion=\"0\"", 0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.written);
        if (r.before) {
            script.answerFiles({path(QString::fromLatin1(r.before))});
            trigger("action_Open");
            ASSERT_EQ(CurrentDocument->filePath, path(QString::fromLatin1(r.before)));
        }
        script.answerFiles({path(QString::fromLatin1(r.typed))});
        trigger("actionSave_As");
        EXPECT_EQ(script.lastFolder, QDir(dir.path()).absolutePath());
        EXPECT_EQ(script.lastName, QString::fromLatin1(r.name));
        const QString written = path(QString::fromLatin1(r.written));
        EXPECT_EQ(CurrentDocument->filePath, written);
        EXPECT_TRUE(bytesOf(written).contains(r.format)) << bytesOf(written).left(200).toStdString();
        EXPECT_EQ(GlobalPrefs->projectSaveVersion, r.saveVersion);
    }

    // Cancel: the path, the modified mark and the files stay.
    squareAt(40, 0);
    const QStringList files = filesInDir();
    script.answerFiles({});
    trigger("actionSave_As");
    EXPECT_EQ(CurrentDocument->filePath, path(QStringLiteral("c.ztrl")));
    EXPECT_TRUE(CurrentDocument->modified);
    EXPECT_EQ(filesInDir(), files);

    // An untitled project starts in the folder of the last save.
    script.answerChoice(1); // "Save Project?": discard
    trigger("action_New");
    squareAt(0, 0);
    script.answerFiles({});
    trigger("action_Save");
    EXPECT_EQ(script.lastFolder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(script.lastName, QString());

    // A folder that refuses the file: said so, the design's own name kept (no file has the new
    // one), still modified, and the auto-save timer runs again for the unsaved work.
    writeFile(QStringLiteral("plain"), "not a folder");
    const QString refused = path(QStringLiteral("plain/job.ztrl2"));
    script.answerFiles({refused});
    trigger("actionSave_As");
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Save failed"));
    EXPECT_TRUE(script.questions().last().text.startsWith(QStringLiteral("Zentrel was unable to create '%1'").arg(refused)))
        << script.questions().last().text.toStdString();
    EXPECT_EQ(CurrentDocument->filePath, QString());
    EXPECT_TRUE(CurrentDocument->modified);
    EXPECT_TRUE(window->isAutoSaveRunning());

    // The recent-projects menu lists the saved and opened files, newest first, numbered.
    QMenu *recent = nullptr;
    for (QMenu *menu : window->findChildren<QMenu *>())
        if (menu->title() == QLatin1String("&Recent Projects"))
            recent = menu;
    ASSERT_NE(recent, nullptr);
    EXPECT_TRUE(recent->isEnabled());
    const QStringList newest = {path(QStringLiteral("c.ztrl")), path(QStringLiteral("legacy.ztrl")),
                                path(QStringLiteral("b.ztrl2")), path(QStringLiteral("first.ztrl2"))};
    const QList<QAction *> entries = recent->actions();
    ASSERT_GE(entries.size(), newest.size() + 1);
    for (int i = 0; i < newest.size(); ++i) {
        EXPECT_EQ(entries.at(i)->text(), QStringLiteral("&%1 | %2").arg(i + 1).arg(newest.at(i)));
        EXPECT_EQ(entries.at(i)->data().toString(), newest.at(i));
        EXPECT_TRUE(entries.at(i)->isVisible());
    }
    EXPECT_FALSE(entries.at(newest.size())->isVisible());
}

// Import of two files at once: the folder of the first is remembered, each file is one undo step
// named after it, the pictures go to the image layer of the palette entry in use, each import is
// centred on the view, and with SelectImportedShapes off the selection is left alone.
TEST_F(FileWindowSteps, ImportAddsEachFileAsItsOwnStepCentredOnTheView)
{
    GlobalPrefs->selectImportedShapes = false;
    GlobalPrefs->groupImportedShapes = false;
    const QString from = path(QStringLiteral("from"));
    GlobalPrefs->lastImportPath = from;
    QDir().mkpath(path(QStringLiteral("a")));
    const QString svg = writeFile(QStringLiteral("a/two.svg"), TwoSquaresSvg);
    const QString picture = cornerPicture();
    paletteAction(4)->trigger();
    Shape *kept = squareAt(-100, -100);
    select({kept});
    const int before = undoCount();

    script.answerFiles({svg, picture});
    trigger("actionImport");
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Import a file"));
    EXPECT_EQ(script.lastFolder, from);
    EXPECT_EQ(script.lastFilters, ImportFileFilters());
    EXPECT_EQ(GlobalPrefs->lastImportPath, path(QStringLiteral("a")));
    EXPECT_EQ(undoCount(), before + 2);
    EXPECT_EQ(newestStep(), QStringLiteral("Import corner"));
    ASSERT_EQ(window->selection()->count(), 1);
    EXPECT_TRUE(CurrentSelection->contains(kept));
    // The squares ungrouped, then the picture.
    ASSERT_EQ(CurrentDocument->shapeCount(), 4);
    const Point2 centre = viewCentre();
    Rect2 squares;
    bool any = false;
    BitmapShape *bitmap = nullptr;
    for (Shape *s = CurrentDocument->firstShape(); s; s = static_cast<Shape *>(s->next)) {
        if (s == kept)
            continue;
        if (s->type() == Shape::Kind_Bitmap) {
            bitmap = static_cast<BitmapShape *>(s);
            continue;
        }
        EXPECT_NE(s->type(), int(Shape::Kind_Group)) << "no group left";
        if (any)
            squares.include(s->boundingBox());
        else
            squares = s->boundingBox();
        any = true;
    }
    ASSERT_TRUE(any);
    EXPECT_NEAR(squares.width, 30.0f, 0.01f);
    EXPECT_NEAR(centreOf(squares).x, centre.x, 0.01f);
    EXPECT_NEAR(centreOf(squares).y, centre.y, 0.01f);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->cutSetting, layerCutSetting(4, true));
    EXPECT_NEAR(centreOf(bitmap->boundingBox()).x, centre.x, 0.01f);
    EXPECT_NEAR(centreOf(bitmap->boundingBox()).y, centre.y, 0.01f);

    GlobalUndoManager.undo();
    EXPECT_EQ(CurrentDocument->shapeCount(), 3) << "one undo takes the picture";
    GlobalUndoManager.undo();
    EXPECT_EQ(CurrentDocument->shapeCount(), 1) << "the next takes both squares";
    CurrentSelection->clear();
}

// Import with Shift held keeps the file's own coordinates instead of centring on the view: the
// reader turns the squares' y down (80..90 below the page's top) into y up, so they lie at
// x 10..40, y -90..-80, centre (25, -85). Without Shift the same file comes to the view's centre.
TEST_F(FileWindowSteps, ImportWithShiftHeldKeepsTheFilesCoordinates)
{
    GlobalPrefs->groupImportedShapes = true;
    const QString svg = writeFile(QStringLiteral("two.svg"), TwoSquaresSvg);
    const Point2 view = viewCentre();
    const struct
    {
        Qt::KeyboardModifiers held;
        Point2 centre;
    } rows[] = {{Qt::ShiftModifier, Point2(25, -85)}, {Qt::NoModifier, view}};
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << "modifiers " << int(r.held));
        const int shapes = CurrentDocument->shapeCount();
        script.answerFiles({svg});
        // Held as the command reads it, whatever the keyboard of the machine running the test holds.
        KeyboardModifiers::hold(r.held);
        trigger("actionImport");
        KeyboardModifiers::release();
        ASSERT_EQ(CurrentDocument->shapeCount(), shapes + 3) << "a group of the two squares";
        Shape *group = nullptr;
        for (Shape *s = CurrentDocument->firstShape(); s; s = static_cast<Shape *>(s->next))
            group = s;
        ASSERT_NE(group, nullptr);
        const Rect2 b = group->boundingBox();
        EXPECT_NEAR(b.width, 30.0f, 0.01f);
        EXPECT_NEAR(b.height, 10.0f, 0.01f);
        EXPECT_NEAR(centreOf(b).x, r.centre.x, 0.01f);
        EXPECT_NEAR(centreOf(b).y, r.centre.y, 0.01f);
    }
}

// PDF files through the window's Import, Shift held so that the file's own coordinates stay, each
// as poppler draws it: a page that /Rotate turns 90 degrees (the L of the fixture at x 20-60,
// y 80-180 pt; it came in unturned); a page whose only content is a Flate inline picture (it was
// refused as holding no vector content); a page of two content streams, the first ending on "S"
// (the second's rectangle was lost); a form with a /Matrix (drawn unmoved and at its own size);
// a one-bit picture with /Decode [1 0] (came in inverted); a shading inside a clip (left
// nothing); text, which is left out with the window's word for it; layers the file switches off
// (imported); a compatibility section at a line's start (dropped); forms without resources on a
// page that inherits its own (lost in silence); Type 3 text (said with advice that cannot be
// followed). The fixtures and their poppler
// checks are described in tests/CoreGui/formats/data/foreign/README.md.
TEST_F(FileWindowSteps, PdfPagesImportAsPopplerDrawsThem)
{
    GlobalPrefs->groupImportedShapes = false;
    const QString folder = QStringLiteral(ZT_MAINWINDOW_SOURCE_DIR "/../../tests/CoreGui/formats/data/foreign/");
    const float pt = 0.35277778f;
    using Rows = QVector<QVector<int>>;
    const struct {
        const char *file;
        int shapes; // nested ones counted
        int kind;
        float x, y, w, h;
        Rows picture;
        QString notice;
    } cases[] = {
        {"pdf-rotate-90-inherited.pdf", 2, Shape::Kind_Path, 20 * pt, 80 * pt, 40 * pt, 100 * pt, {}, {}},
        // Kept bottom row first; poppler's rows from the top are 16 64 128 192 / 192 128 64 16.
        {"pdf-inline-flate.pdf", 1, Shape::Kind_Bitmap, 25.4f, 25.4f, 25.4f, 12.7f,
         {{16, 64, 128, 192}, {192, 128, 64, 16}}, {}},
        {"pdf-contents-array.pdf", 2, Shape::Kind_Path, 10 * pt, 10 * pt, 170 * pt, 80 * pt, {}, {}},
        // The form's group of its corner, and the page's line after it.
        {"pdf-form-matrix.pdf", 3, -1, 10 * pt, 10 * pt, 200 * pt, 100 * pt, {}, {}},
        {"pdf-decode-1bit.pdf", 1, Shape::Kind_Bitmap, 25.4f, 25.4f, 25.4f, 12.7f,
         {{0, 0, 255, 255, 255, 255, 0, 0}, {255, 255, 0, 0, 0, 0, 255, 255}}, {}},
        {"pdf-shading-clip.pdf", 1, Shape::Kind_Path, 25.4f, 25.4f, 25.4f, 12.7f, {}, {}},
        {"pdf-text-left-out.pdf", 1, Shape::Kind_Path, 25.4f, 25.4f, 25.4f, 0.0f, {},
         QStringLiteral("Text shown with Tj was left out: text is not imported from PDF files. Convert the text to "
                        "outlines in the program that made the file to import it.")},
        // Two lines show; what the layer that is off holds stays out, and is counted.
        {"pdf-layer-off.pdf", 2, Shape::Kind_Path, 25.4f, 25.4f, 25.4f, 25.4f, {},
         QStringLiteral("5 shapes on layers that the file switches off were left out.")},
        {"pdf-layer-base-off.pdf", 2, Shape::Kind_Path, 25.4f, 25.4f, 25.4f, 25.4f, {},
         QStringLiteral("2 shapes on layers that the file switches off were left out.")},
        // The shading's clip filled and the line, each in a compatibility section.
        {"pdf-compatibility-section.pdf", 2, Shape::Kind_Path, 25.4f, 25.4f, 25.4f, 25.4f, {}, {}},
        // Fm0's group of its line and Fm1's group, which holds Fm2's group of the other line.
        {"pdf-form-resources.pdf", 5, -1, 25.4f, 25.4f, 25.4f, 25.4f, {},
         QStringLiteral("The file names Missing but does not hold it; what it would draw was left out.")},
        {"pdf-type3-text.pdf", 1, Shape::Kind_Path, 25.4f, 25.4f, 25.4f, 0.0f, {},
         QStringLiteral("Text drawn with a Type 3 font and shown with Tj was left out: text is not imported from "
                        "PDF files.")},
        // Operators glued to their operands ("]TJ", "(!)Tj"): the text is said (it was not).
        {"pdf-text-glued.pdf", 1, Shape::Kind_Path, 25.4f, 25.4f, 25.4f, 0.0f, {},
         QStringLiteral("Text shown with TJ, Tj was left out: text is not imported from PDF files. Convert the text "
                        "to outlines in the program that made the file to import it.")},
        // A viewport clip of 72-144 x 72-108 pt: the four page paths, the form's group and its
        // line come in whole, x and y 0-200 pt, and the three that reach past it are said.
        {"pdf-clip-past.pdf", 6, -1, 0.0f, 0.0f, 200 * pt, 200 * pt, {},
         QStringLiteral("3 shapes reach past the clip that would hide part of them: clips are not applied, so they "
                        "were imported whole.")},
        // Fm0's group holds the group of the Fm1 of its own resources, the line at 144 pt.
        {"pdf-form-own-resources.pdf", 3, -1, 25.4f, 50.8f, 25.4f, 0.0f, {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const int before = CurrentDocument->shapeCount();
        int topLevelBefore = 0;
        for (Shape *s = CurrentDocument->firstShape(); s; s = static_cast<Shape *>(s->next))
            ++topLevelBefore;
        const int asked = script.questions().size();
        const QString file = folder + QString::fromLatin1(c.file);
        KeyboardModifiers::hold(Qt::ShiftModifier);
        script.answerFiles({file});
        trigger("actionImport");
        KeyboardModifiers::release();
        ASSERT_EQ(CurrentDocument->shapeCount(), before + c.shapes);
        // The top-level shapes after those that were there.
        QVector<Shape *> added;
        for (Shape *s = CurrentDocument->firstShape(); s; s = static_cast<Shape *>(s->next))
            added << s;
        added = added.mid(topLevelBefore);
        Rect2 box = added.first()->boundingBox();
        for (Shape *s : added) {
            if (c.kind >= 0)
                EXPECT_EQ(s->type(), c.kind);
            box.include(s->boundingBox());
        }
        EXPECT_NEAR(box.x, c.x, 1e-3);
        EXPECT_NEAR(box.y, c.y, 1e-3);
        EXPECT_NEAR(box.width, c.w, 1e-3);
        EXPECT_NEAR(box.height, c.h, 1e-3);
        if (!c.picture.isEmpty()) {
            ASSERT_EQ(added.first()->type(), int(Shape::Kind_Bitmap));
            auto *picture = static_cast<BitmapShape *>(added.first());
            ASSERT_TRUE(picture->sourceImage);
            const QImage img = picture->sourceImage->mirrored(false, true);
            ASSERT_EQ(img.height(), c.picture.size());
            for (int y = 0; y < img.height(); ++y) {
                QVector<int> row;
                for (int x = 0; x < img.width(); ++x)
                    row << qGray(img.pixel(x, y));
                EXPECT_EQ(row, c.picture.at(y)) << "row " << y;
            }
        }
        if (c.notice.isEmpty()) {
            EXPECT_EQ(script.questions().size(), asked + 1) << "the file dialog alone";
            continue;
        }
        ASSERT_EQ(script.questions().size(), asked + 2) << "the file dialog and the notice";
        const DialogScript::Question &said = script.questions().last();
        EXPECT_EQ(said.title, QStringLiteral("Imported in part"));
        // The notes after the file's name, whole: no other advice beside them.
        EXPECT_TRUE(said.text.endsWith(QStringLiteral("\n\n") + c.notice)) << said.text.toStdString();
    }
}

// SVG and DXF files through the window's Import, Shift held so that the file's own coordinates
// stay (y up; the SVG's y turned): shapes styled none with blanks stay out, and so do shapes
// whose stroke and fill are none inside a painted group (they came in as outlines in its
// colour), a style sheet is read past the rules it cannot apply and wherever it stands (after the
// drawing, in a later or nested defs, in a group), !important ranks as in CSS,
// hidden layers and shapes stay out with a word, pictures keep their aspect, a clip path is found
// in a later defs, markers, patterns and sheet rules that are not applied are named, a block
// inserted from below the drawing plane lands mirrored, a spline of fit points alone comes in, a
// polygon mesh comes in as its grid, and entities that cannot be drawn (splines of the wrong knot
// count too) are named in "Imported in part". The fixtures and their librsvg and ezdxf
// checks are described in tests/CoreGui/formats/data/foreign/README.md.
TEST_F(FileWindowSteps, SvgAndDxfFilesImportAsLibrsvgAndEzdxfDrawThem)
{
    GlobalPrefs->groupImportedShapes = false;
    const QString folder = QStringLiteral(ZT_MAINWINDOW_SOURCE_DIR "/../../tests/CoreGui/formats/data/foreign/");
    // The box of the shapes each file adds.
    const struct
    {
        const char *file;
        int shapes;
        float left, bottom, right, top;
        QString notice; // the text after "Not all of '…' could be imported.", empty: no notice
        int edges = -1; // the primitives of the one path the file adds, where the row counts them
        QVector<QRgb> layers = {}; // the colours of the layers the shapes are on, where the row names them
    } rows[] = {
        {"svg-style-blanks.svg", 2, 10, -20, 60, -10, QString()},
        {"svg-none-in-painted-group.svg", 3, 10, -20, 90, -10, QString()},
        // A sheet read past its @font-face and element rules: the page frame of fill none stays
        // out; fill: none !important paints nothing and an important sheet rule beats the style.
        {"svg-sheet-at-rules.svg", 4, 10, -20, 80, -10, QString()},
        {"svg-important.svg", 4, 10, -20, 80, -10, QString()},
        // A hidden layer and hidden shapes are not cut, and the user is told.
        {"svg-hidden.svg", 2, 10, -20, 80, -10,
         QStringLiteral("7 shapes that the drawing hides (display: none or visibility: hidden) were left out. "
                        "Hidden layers: Reference.")},
        // Pictures keep their aspect: the nine align values, slice cut to its box, none stretched.
        {"svg-image-align.svg", 18, 10, -50, 410, -10, QString()},
        {"svg-image-slice-none.svg", 5, 10, -80, 150, -60, QString()},
        // A nested viewport's and a symbol's view box fitted as preserveAspectRatio's default
        // says: 100 x 50 px centred in the 100 x 120 px viewport.
        {"svg-nested-viewbox.svg", 1, 0, -22.49f, 26.46f, -9.26f, QString()},
        {"svg-symbol-viewbox.svg", 1, 0, -22.49f, 26.46f, -9.26f, QString()},
        // Colours of alpha 0 and opacities of 0 paint nothing: the badge's three shapes alone.
        {"svg-transparent-paint.svg", 3, 10, -30, 90, -10, QString()},
        // The outline; the linked pictures and the other file are named.
        {"svg-linked-pictures.svg", 1, 10, -40, 50, -10,
         QStringLiteral("Linked pictures are not loaded and were left out: photo.jpg, logo big.png. Embed them in the "
                        "drawing to import them.\nShapes used from other files are not loaded and were left out: "
                        "parts.svg.")},
        // The nested viewport's clip and the clip paths are not applied: two shapes reach past each.
        {"svg-viewport-clip.svg", 4, 10, -90, 80, -10,
         QStringLiteral("2 shapes reach past the clip that would hide part of them: clips are not applied, so they "
                        "were imported whole.")},
        {"svg-clip-path.svg", 3, 10, -70, 80, -15,
         QStringLiteral("2 shapes reach past the clip that would hide part of them: clips are not applied, so they "
                        "were imported whole.")},
        // A chart as Matplotlib saves it: its clip path in a second defs after the figure is found,
        // and the data line past the axes is said.
        {"svg-matplotlib-clip.svg", 8, 0, -38.1f, 50.8f, 0,
         QStringLiteral("One shape reaches past the clip that would hide part of it: clips are not applied, so it "
                        "was imported whole.")},
        // Arrowheads, a hatch and the sheet rules that are not applied are named.
        {"svg-inkscape-markers.svg", 3, 10, -30, 95, -10,
         QStringLiteral("Markers (such as arrowheads) are not drawn and were left out of 2 shapes: Arrow1Lend, "
                        "Arrow1Lstart.")},
        {"svg-inkscape-pattern.svg", 3, 10, -40, 95, -10,
         QStringLiteral("Pattern fills are not drawn: 2 shapes painted with a pattern (Strips1_1) came in as their "
                        "outlines alone.")},
        {"svg-sheet-selectors.svg", 5, 0, -50, 100, 0,
         QStringLiteral("Style-sheet rules that are not applied were left out: rect, rect.bar, #hit, "
                        "[data-kind=\"grid\"]. Only class rules (.name) are applied, so the shapes these rules style "
                        "came in without them.")},
        // Sheets after the drawing, in a later or nested defs and in a group style all of it: the
        // guide they hide stays out and the parts are on the sheet's layers (3 black shapes came in).
        {"svg-sheet-late-defs.svg", 2, 15, -45, 85, -15,
         QStringLiteral("1 shape that the drawing hides (display: none or visibility: hidden) was left out."), -1,
         {qRgb(255, 0, 0)}},
        {"svg-sheet-anywhere.svg", 4, 10, -40, 90, -10,
         QStringLiteral("1 shape that the drawing hides (display: none or visibility: hidden) was left out.\n"
                        "Style-sheet rules that are not applied were left out: line. Only class rules (.name) are "
                        "applied, so the shapes these rules style came in without them."),
         -1, {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 224, 0), qRgb(0, 224, 224)}},
        {"dxf-insert-extrusion.dxf", 6, -42, 0, 100, 32, QString()},
        // Polygon meshes come in as one path of their grid each: 17 and 24 edges, where the
        // vertices joined in order gave 11 and 12 (each edge is checked in the format's tests).
        {"dxf-polygon-mesh-open.dxf", 1, 0, 0, 30, 20, QString(), 17},
        {"dxf-polygon-mesh-closed.dxf", 1, 20, 20, 80, 80, QString(), 24},
        // The first curve dips below its lowest fit point, as ezdxf's flattening does.
        {"dxf-spline-fit-points.dxf", 2, 0, -0.0733f, 30, 30, QString()},
        {"dxf-left-out.dxf", 3, 0, 0, 15, 5,
         QStringLiteral("Entities that could not be drawn were left out: POINT (4), SOLID (1), TRACE (1).")},
        // The spline of 10 knots alone, the four of the wrong knot count named: the three of
        // surplus knots were drawn, out to x 4.7 × 10^10 mm, with no word.
        {"dxf-spline-knot-counts.dxf", 1, 0, 0, 70, 20,
         QStringLiteral("Entities that could not be drawn were left out: SPLINE (4).")},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.file);
        Shape *before = nullptr;
        for (Shape *s = CurrentDocument->firstShape(); s; s = static_cast<Shape *>(s->next))
            before = s;
        const QString file = folder + QLatin1String(r.file);
        const int asked = script.questions().size();
        KeyboardModifiers::hold(Qt::ShiftModifier);
        script.answerFiles({file});
        trigger("actionImport");
        KeyboardModifiers::release();
        Shape *first = before ? static_cast<Shape *>(before->next) : CurrentDocument->firstShape();
        ASSERT_NE(first, nullptr);
        Rect2 box = first->boundingBox();
        int leaves = 0;
        QVector<QRgb> layers;
        for (Shape *s = first; s; s = static_cast<Shape *>(s->next)) {
            box.include(s->boundingBox());
            const QVector<Shape *> own =
                s->type() == Shape::Kind_Group ? static_cast<GroupShape *>(s)->leafShapes() : QVector<Shape *>{s};
            leaves += own.size();
            for (Shape *leaf : own) {
                const QRgb colour = leaf->cutSetting && leaf->cutSetting->layer ? leaf->cutSetting->layer->colour.rgb() : 0;
                if (!layers.contains(colour))
                    layers << colour;
            }
        }
        EXPECT_EQ(leaves, r.shapes);
        if (!r.layers.isEmpty()) {
            QVector<QRgb> want = r.layers;
            std::sort(layers.begin(), layers.end());
            std::sort(want.begin(), want.end());
            EXPECT_EQ(layers, want);
        }
        if (r.edges >= 0) {
            ASSERT_EQ(first->type(), int(Shape::Kind_Path));
            EXPECT_EQ(static_cast<PathShape *>(first)->prims.size(), r.edges);
        }
        EXPECT_NEAR(box.x, r.left, 0.01);
        EXPECT_NEAR(box.x + box.width, r.right, 0.01);
        EXPECT_NEAR(box.y, r.bottom, 0.01);
        EXPECT_NEAR(box.y + box.height, r.top, 0.01);
        if (r.notice.isEmpty()) {
            EXPECT_EQ(script.questions().size(), asked + 1) << "only the file dialog";
        } else {
            ASSERT_EQ(script.questions().size(), asked + 2) << "the file dialog and the notice";
            EXPECT_EQ(script.questions().last().title, QStringLiteral("Imported in part"));
            EXPECT_EQ(script.questions().last().text, QStringLiteral("Not all of '%1' could be imported.\n\n%2")
                                                          .arg(QDir::toNativeSeparators(file), r.notice));
        }
    }
}

// A file of nothing the readers import is refused with why: a PDF page of text whose operators are
// glued to their operands (it was refused as holding no vector content), an SVG drawing of a
// linked picture alone (it was said to hold nothing) and a G-code file that never turns the laser
// on. The design stays as it was.
TEST_F(FileWindowSteps, FilesOfWhatIsNotImportedAreRefusedWithWhy)
{
    const QString folder = QStringLiteral(ZT_MAINWINDOW_SOURCE_DIR "/../../tests/CoreGui/formats/data/foreign/");
    const struct
    {
        const char *file;
        QString why;
    } rows[] = {
        {"pdf-text-only-glued.pdf",
         QStringLiteral("Text shown with TJ was left out: text is not imported from PDF files. Convert the text to "
                        "outlines in the program that made the file to import it.")},
        {"svg-linked-only.svg", QStringLiteral("The drawing holds only linked pictures, which are not loaded: "
                                               "photo.jpg. Embed them in the drawing to import them.")},
        // Moves and arcs with no M3 or M4: it said only that no shapes could be read.
        {"gcode-laser-never-on.gcode", QStringLiteral("The file turns the laser on nowhere: it has no M3 or M4, and "
                                                      "only the moves made with the laser on are imported.")},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.file);
        const int shapes = CurrentDocument->shapeCount();
        const int asked = script.questions().size();
        const QString file = folder + QLatin1String(r.file);
        script.answerFiles({file});
        trigger("actionImport");
        EXPECT_EQ(CurrentDocument->shapeCount(), shapes);
        ASSERT_EQ(script.questions().size(), asked + 2) << "the file dialog and the refusal";
        EXPECT_EQ(script.questions().last().title, QStringLiteral("Nothing imported"));
        EXPECT_EQ(script.questions().last().text, QStringLiteral("No shapes could be read from '%1'.\n\n%2")
                                                      .arg(QDir::toNativeSeparators(file), r.why));
    }
}

// A design larger than the Width and Height fields show is said after the import, not shown as
// the fields' 20000 mm in silence; one that fits asks nothing more than the file dialog.
TEST_F(FileWindowSteps, ADesignLargerThanTheSizeFieldsIsSaid)
{
    GlobalPrefs->groupImportedShapes = false;
    const struct
    {
        const char *name;
        const char *line; // the LINE's pairs after its start (0, 0), in millimetres
        QString said;     // empty: nothing said
    } rows[] = {
        {"30 m wide", "11\n30000\n21\n0.5\n", QStringLiteral("is 30000.0 mm wide and 0.5 mm high")},
        {"25 m high", "11\n10\n21\n25000\n", QStringLiteral("is 10.0 mm wide and 25000.0 mm high")},
        {"20 m wide, the fields' largest", "11\n20000\n21\n10\n", QString()},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        const QString file = writeFile(QStringLiteral("%1.dxf").arg(QLatin1String(r.name)),
                                       QByteArray("0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n") + r.line
                                           + "0\nENDSEC\n0\nEOF\n");
        const int shapes = CurrentDocument->shapeCount();
        const int asked = script.questions().size();
        script.answerFiles({file});
        trigger("actionImport");
        EXPECT_EQ(CurrentDocument->shapeCount(), shapes + 1) << "imported all the same";
        if (r.said.isEmpty()) {
            EXPECT_EQ(script.questions().size(), asked + 1) << "only the file dialog";
            continue;
        }
        ASSERT_EQ(script.questions().size(), asked + 2) << "the file dialog and the word on the size";
        EXPECT_EQ(script.questions().last().title, QStringLiteral("Large design"));
        EXPECT_EQ(script.questions().last().text,
                  QStringLiteral("'%1' %2, more than the Width and Height fields can show (20000 mm). Check the units "
                                 "the file was drawn in.")
                      .arg(QDir::toNativeSeparators(file), r.said));
    }

    // From the command port, which asks nothing, the same words go to the console.
    window->takeProtocolMessages();
    CommandPort *port = window->commandHandlers();
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(port->bind(0)); // a port of this case's own
    const QString file = path(QStringLiteral("30 m wide.dxf"));
    const int asked = script.questions().size();
    const int steps = undoCount();
    QUdpSocket sender;
    ASSERT_TRUE(sender.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const QByteArray datagram = "IMPORT:" + file.toUtf8();
    ASSERT_EQ(sender.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), port->port()), datagram.size());
    ASSERT_TRUE(QTest::qWaitFor([&] { return port->socket()->hasPendingDatagrams(); }, 10000));
    window->readCommandData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return undoCount() > steps; }, 10000));
    const QString words = QStringLiteral("'%1' is 30000.0 mm wide and 0.5 mm high, more than the Width and Height fields "
                                         "can show (20000 mm). Check the units the file was drawn in.")
                              .arg(QDir::toNativeSeparators(file));
    QStringList console;
    for (const ProtocolMessage &m : window->takeProtocolMessages())
        if (m.kind == 0)
            console << m.text;
    EXPECT_TRUE(console.contains(words)) << console.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(script.questions().size(), asked) << "no box";
}

// The largest design imported in silence shows whole in inches too: 20000 mm is 787.4016 in
// (20000 / 25.4 = 787.40157), where the field's inch range had stopped at 780 in (19812 mm).
TEST_F(FileWindowSteps, TheLargestDesignSaidNothingOfShowsWholeInInches)
{
    GlobalPrefs->groupImportedShapes = false;
    const QString file = writeFile(QStringLiteral("20 m wide.dxf"),
                                   "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n20000\n21\n10\n0\nENDSEC\n0\nEOF\n");
    const int asked = script.questions().size();
    script.answerFiles({file});
    trigger("actionImport");
    ASSERT_EQ(script.questions().size(), asked + 1) << "only the file dialog";
    ASSERT_EQ(window->selection()->count(), 1) << "the import selected";
    const QList<QXYControl *> controls = window->findChildren<QXYControl *>();
    ASSERT_EQ(controls.size(), 3); // position, size, scale
    QXYControl *size = controls.at(1);
    auto *units = child<QPushButton>("unitsButton");
    const int before = GlobalPrefs->units();
    // Each click switches on the window's timer: the next waits for its switch.
    const auto click = [&] {
        const int was = GlobalPrefs->units();
        QTest::mouseClick(units, Qt::LeftButton);
        return QTest::qWaitFor([&] { return GlobalPrefs->units() != was; }, 30000);
    };
    for (int k = 0; k < 8 && GlobalPrefs->units() != 4; ++k)
        ASSERT_TRUE(click());
    ASSERT_EQ(GlobalPrefs->units(), 4) << "inches";
    EXPECT_EQ(size->xEntry()->text(), QStringLiteral("787.4016"));
    for (int k = 0; k < 8 && GlobalPrefs->units() != before; ++k)
        ASSERT_TRUE(click());
    EXPECT_EQ(GlobalPrefs->units(), before);
}

// A picture whose filter no reader knows is left out with a word, not in silence: the line beside
// it is imported and the window says which filter it could not read.
TEST_F(FileWindowSteps, APdfPictureThatCannotBeReadIsSaid)
{
    GlobalPrefs->groupImportedShapes = false;
    const QByteArray content = "0 0 m 72 0 l S q 72 0 0 36 72 72 cm BI /W 2 /H 1 /CS /G /BPC 8 /F /Zip ID xy EI Q";
    const QString file = writeFile(QStringLiteral("zip.pdf"), onePagePdf(content));
    const int asked = script.questions().size();
    script.answerFiles({file});
    trigger("actionImport");
    ASSERT_EQ(CurrentDocument->shapeCount(), 1);
    EXPECT_EQ(CurrentDocument->firstShape()->type(), int(Shape::Kind_Path));
    ASSERT_EQ(script.questions().size(), asked + 2) << "the file dialog and the notice";
    const DialogScript::Question &said = script.questions().last();
    EXPECT_EQ(said.title, QStringLiteral("Imported in part"));
    EXPECT_EQ(said.text, QStringLiteral("Not all of '%1' could be imported.\n\nA picture encoded with Zip could not "
                                        "be read and was left out.")
                             .arg(QDir::toNativeSeparators(file)));

    // A page of nothing but that picture is refused, and the refusal names it.
    const QByteArray alone = "q 72 0 0 36 72 72 cm BI /W 2 /H 1 /CS /G /BPC 8 /F /Zip ID xy EI Q";
    const QString only = writeFile(QStringLiteral("zip-alone.pdf"), onePagePdf(alone));
    script.answerFiles({only});
    trigger("actionImport");
    EXPECT_EQ(CurrentDocument->shapeCount(), 1);
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Nothing imported"));
    EXPECT_TRUE(script.questions().last().text.endsWith(
        QStringLiteral("A picture encoded with Zip could not be read and was left out.")))
        << script.questions().last().text.toStdString();
}

// A DXF read off the GUI thread with the program's progress dialogs in force: the two lines that
// meet at (10, 0) are joined into one path, the circle stays, and no dialog is made on the
// reader's thread (a Qt thread warning fails the test).
TEST_F(FileWindowSteps, ADxfImportJoinsItsLinesWithoutAWidgetOnTheReadersThread)
{
    GlobalPrefs->groupImportedShapes = false;
    ProgressReporter::setFactory(&ProgressReporter_Dialog::make); // as the program's start does
    const QString dxf = writeFile(QStringLiteral("corner.dxf"), "0\nSECTION\n2\nTABLES\n"
                                                                 "0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nCut\n62\n1\n70\n0\n0\nENDTAB\n"
                                                                 "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                                                                 "0\nLINE\n8\nCut\n10\n0\n20\n0\n11\n10\n21\n0\n"
                                                                 "0\nLINE\n8\nCut\n10\n10\n20\n0\n11\n10\n21\n10\n"
                                                                 "0\nCIRCLE\n8\nCut\n10\n30\n20\n0\n40\n5\n"
                                                                 "0\nENDSEC\n0\nEOF\n");
    script.answerFiles({dxf});
    trigger("actionImport");
    ProgressReporter::setFactory(nullptr);
    ASSERT_EQ(CurrentDocument->shapeCount(), 2);
    int paths = 0;
    for (Shape *s = CurrentDocument->firstShape(); s; s = static_cast<Shape *>(s->next)) {
        if (s->type() != Shape::Kind_Path)
            continue;
        ++paths;
        EXPECT_EQ(static_cast<PathShape *>(s)->verts.size(), 3) << "one path through the corner";
    }
    EXPECT_EQ(paths, 1);
}

// Open of a design file: the shapes arrive ungrouped and unselected in a new project centred on
// the work area, without undo steps, whatever "Group imported shapes" says (with it on, the
// drawing stayed one group); the project is named after the design in its folder, the recent
// list gets the design's own path and the import folder is the design's.
TEST_F(FileWindowSteps, OpeningADesignMakesAProjectOfItWithoutSteps)
{
    GlobalPrefs->selectImportedShapes = true;
    const QString svg = writeFile(QStringLiteral("two.svg"), TwoSquaresSvg);
    for (bool grouped : {false, true}) {
        SCOPED_TRACE(grouped ? "grouping imports" : "not grouping imports");
        GlobalPrefs->groupImportedShapes = grouped;
        script.answerFiles({svg});
        trigger("action_Open");
        ASSERT_EQ(CurrentDocument->shapeCount(), 2);
        int topLevel = 0;
        for (Shape *s = CurrentDocument->firstShape(); s; s = static_cast<Shape *>(s->next), ++topLevel)
            EXPECT_NE(s->type(), int(Shape::Kind_Group)) << "ungrouped at once";
        EXPECT_EQ(topLevel, 2);
        EXPECT_EQ(window->selection()->count(), 0);
        EXPECT_EQ(undoCount(), 0);
        EXPECT_FALSE(CurrentDocument->modified);
        EXPECT_EQ(CurrentDocument->filePath, path(QStringLiteral("two.ztrl2")));
        ASSERT_FALSE(GlobalPrefs->recentFiles.isEmpty());
        EXPECT_EQ(GlobalPrefs->recentFiles.first(), svg);
        EXPECT_EQ(GlobalPrefs->lastImportPath, QDir(dir.path()).absolutePath());
        Rect2 all;
        bool any = false;
        for (Shape *s = CurrentDocument->firstShape(); s; s = static_cast<Shape *>(s->next)) {
            if (any)
                all.include(s->boundingBox());
            else
                all = s->boundingBox();
            any = true;
        }
        const WorkArea &area = WorkArea::instance();
        EXPECT_NEAR(centreOf(all).x, area.width * 0.5f, 0.01f);
        EXPECT_NEAR(centreOf(all).y, area.height * 0.5f, 0.01f);
    }
}

// Export offers the last export type and starts in the last export folder (the documents folder
// before the first); a name typed without extension gets the offered type's; the folder and the
// type are remembered. Nothing selected exports every shape; Cancel writes nothing.
TEST_F(FileWindowSteps, ExportOffersTheLastTypeAndFolder)
{
    squareAt(0, 0);
    squareAt(30, 0);
    CurrentSelection->clear();
    QDir().mkpath(path(QStringLiteral("out")));
    const struct
    {
        const char *lastFolder; // relative to the test folder; null: none yet
        const char *lastType;
        const char *typed;
        const char *written;
        const char *marker;
    } rows[] = {
        {nullptr, "AutoCAD DXF Files (*.dxf)", "out/plan", "out/plan.dxf", "ENTITIES"},
        {"out", "SVG Files (*.svg)", "out/picture", "out/picture.svg", "<svg"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.written);
        GlobalPrefs->lastExportPath = r.lastFolder ? path(QString::fromLatin1(r.lastFolder)) : QString();
        GlobalPrefs->lastExportType = QString::fromLatin1(r.lastType);
        script.answerFiles({path(QString::fromLatin1(r.typed))});
        trigger("actionExport");
        EXPECT_EQ(script.questions().last().title, QStringLiteral("Export project vectors to file"));
        EXPECT_EQ(script.lastFolder, r.lastFolder ? path(QString::fromLatin1(r.lastFolder)) : DocumentsDir());
        EXPECT_EQ(script.lastName, QString());
        EXPECT_EQ(script.lastFilters, TranslatorDescriptor::exportFilters()) << "no bitmap types for two squares";
        const QByteArray written = bytesOf(path(QString::fromLatin1(r.written)));
        EXPECT_TRUE(written.contains(r.marker)) << written.left(200).toStdString();
        EXPECT_EQ(GlobalPrefs->lastExportPath, path(QStringLiteral("out")));
        EXPECT_EQ(GlobalPrefs->lastExportType, QString::fromLatin1(r.lastType));
    }
    const QStringList files = QDir(path(QStringLiteral("out"))).entryList(QDir::Files);
    GlobalPrefs->lastExportPath = path(QStringLiteral("elsewhere"));
    script.answerFiles({});
    trigger("actionExport");
    EXPECT_EQ(QDir(path(QStringLiteral("out"))).entryList(QDir::Files), files);
    EXPECT_EQ(GlobalPrefs->lastExportPath, path(QStringLiteral("elsewhere")));
}

// One selected picture exported as a picture follows the device's mirror flags: the red corner of
// the 3 x 2 picture moves to the right with MirrorX and to the bottom with MirrorY.
TEST_F(FileWindowSteps, AnExportedPictureFollowsTheMirrorFlags)
{
    script.answerFiles({cornerPicture()});
    trigger("actionImport");
    ASSERT_EQ(CurrentDocument->shapeCount(), 1);
    select({CurrentDocument->firstShape()});
    const struct { bool mirrorX, mirrorY; int x, y; } rows[] = {
        {false, false, 0, 0}, {true, false, 2, 0}, {false, true, 0, 1}, {true, true, 2, 1}};
    int n = 0;
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << "mirror " << r.mirrorX << r.mirrorY);
        GlobalPrefs->mirrorX = r.mirrorX;
        GlobalPrefs->mirrorY = r.mirrorY;
        const QString out = path(QStringLiteral("back%1.png").arg(n++));
        script.answerFiles({out});
        trigger("actionExport");
        const QImage back(out);
        ASSERT_EQ(back.size(), QSize(3, 2));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(qGray(back.pixel(x, y)) < 200, x == r.x && y == r.y) << x << "," << y;
    }
    CurrentSelection->clear();
}

// Save Processed Bitmap asks for a bitmap file in the export folder (the documents folder before
// the first), adds ".png" to a name without extension, writes the picture and remembers the folder.
TEST_F(FileWindowSteps, SaveProcessedBitmapAsksForABitmapFile)
{
    script.answerFiles({cornerPicture()});
    trigger("actionImport");
    ASSERT_EQ(CurrentDocument->shapeCount(), 1);
    select({CurrentDocument->firstShape()});
    QDir().mkpath(path(QStringLiteral("shots")));
    script.answerFiles({path(QStringLiteral("shots/processed"))});
    trigger("actionSave_Processed_Bitmap");
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Save bitmap"));
    EXPECT_EQ(script.lastFilters, QStringList({QStringLiteral("Bitmap files (*.png *.bmp)")}));
    EXPECT_EQ(script.lastFolder, DocumentsDir());
    EXPECT_EQ(script.lastName, QString());
    const QImage saved(path(QStringLiteral("shots/processed.png")));
    EXPECT_FALSE(saved.isNull());
    EXPECT_EQ(GlobalPrefs->lastExportPath, path(QStringLiteral("shots")));

    script.answerFiles({});
    trigger("actionSave_Processed_Bitmap");
    EXPECT_EQ(script.lastFolder, path(QStringLiteral("shots")));
    CurrentSelection->clear();
}

// Shapes copied in an instance whose device mirrors X arrive mirrored in one that does not: about
// the centre of all of them, so the tall square on the right lands on the left. Paste in place
// moves them no further.
TEST_F(FileWindowSteps, ShapesCopiedForOtherAxisDirectionsArriveMirrored)
{
    const bool system = GlobalPrefs->useSystemClipboard;
    GlobalPrefs->useSystemClipboard = true;
    GlobalPrefs->mirrorX = true;
    Shape *low = squareAt(30, 0);
    Shape *tall = squareAt(0, 0, 20.0f); // together (0..40, 0..20), centre x = 20
    select({low, tall});
    trigger("actionCopy");
    GlobalPrefs->mirrorX = false;
    CurrentSelection->clear();
    trigger("actionPaste_in_place");
    ASSERT_EQ(window->selection()->count(), 2);
    for (Shape *s : CurrentSelection->shapes) {
        const Rect2 b = s->boundingBox();
        const bool isTall = b.height > 15.0f;
        SCOPED_TRACE(isTall ? "tall" : "low");
        EXPECT_NEAR(b.x, isTall ? 30.0f : 0.0f, 0.01f);
        EXPECT_NEAR(b.y, 0.0f, 0.01f);
    }
    CurrentSelection->clear();
    GlobalPrefs->useSystemClipboard = system;
}

// Foreign content on the system clipboard: SVG source (with its namespace) and Illustrator data are
// imported as one step, a picture becomes a bitmap on the image layer in use, other text a text shape. Paste
// with the pointer off the canvas centres an import on the view; Paste in place keeps the file's
// own coordinates.
TEST_F(FileWindowSteps, ForeignClipboardContentIsPlacedOnTheView)
{
    const bool system = GlobalPrefs->useSystemClipboard;
    GlobalPrefs->useSystemClipboard = true;
    paletteAction(3)->trigger();
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::black);
    const Point2 view = viewCentre();
    const struct
    {
        const char *content; // "svg", "image" or text
        const char *action;
        const char *step;
        bool centredOnView;
        Point2 centre; // when not on the view
    } rows[] = {
        {"svg", "actionPaste", "Paste SVG", true, {}},
        // The reader turns y down into y up about the page's top: (10..40, -90..-80).
        {"svg", "actionPaste_in_place", "Paste SVG", false, {25, -85}},
        {"image", "actionPaste", "Paste Bitmap", true, {}},
        {"ai", "actionPaste", "Paste AI", true, {}},
        {"<svg width=\"1\">no namespace</svg>", "actionPaste", "Paste Text", false, {}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << r.content << " " << r.action);
        auto *data = new QMimeData;
        if (QLatin1String(r.content) == QLatin1String("svg"))
            data->setText(QString::fromUtf8(TwoSquaresSvg));
        else if (QLatin1String(r.content) == QLatin1String("image"))
            data->setImageData(picture);
        else if (QLatin1String(r.content) == QLatin1String("ai")) // one line an inch long
            data->setData(QStringLiteral("ADOBE AI3"), "%!PS-Adobe-3.0\n%AI5_FileFormat 4.0\n%%EndComments\n0 0 m 72 0 L S\n");
        else
            data->setText(QString::fromLatin1(r.content));
        QGuiApplication::clipboard()->setMimeData(data);
        pointerOffTheCanvas();
        CurrentSelection->clear();
        const int shapes = CurrentDocument->shapeCount();
        trigger(r.action);
        EXPECT_EQ(newestStep(), QString::fromLatin1(r.step));
        ASSERT_GT(CurrentDocument->shapeCount(), shapes);
        Shape *added = nullptr;
        for (Shape *s = CurrentDocument->firstShape(); s; s = static_cast<Shape *>(s->next))
            added = s;
        ASSERT_NE(added, nullptr);
        if (QLatin1String(r.step) == QLatin1String("Paste Text")) {
            EXPECT_EQ(added->type(), int(Shape::Kind_Text));
            continue;
        }
        if (QLatin1String(r.step) == QLatin1String("Paste Bitmap"))
            EXPECT_EQ(added->cutSetting, layerCutSetting(3, true));
        const Point2 c = centreOf(added->boundingBox());
        const Point2 want = r.centredOnView ? view : r.centre;
        EXPECT_NEAR(c.x, want.x, 0.01f);
        EXPECT_NEAR(c.y, want.y, 0.01f);
    }
    CurrentSelection->clear();
    GlobalPrefs->useSystemClipboard = system;
}

// A broken shapes document under the program's own type pastes nothing, asks nothing and adds
// no step: it is not taken for text either.
TEST_F(FileWindowSteps, ABrokenShapesDocumentOnTheClipboardPastesNothing)
{
    const bool system = GlobalPrefs->useSystemClipboard;
    GlobalPrefs->useSystemClipboard = true;
    squareAt(0, 0);
    auto *data = new QMimeData;
    data->setData(QStringLiteral("Zentrel/shapeList"), "<ZentrelShapes><Shape Type=\"Rect\" W=");
    QGuiApplication::clipboard()->setMimeData(data);
    pointerOffTheCanvas();
    const int asked = script.questions().size();
    const int steps = undoCount();
    trigger("actionPaste");
    EXPECT_EQ(CurrentDocument->shapeCount(), 1);
    EXPECT_EQ(undoCount(), steps);
    EXPECT_EQ(script.questions().size(), asked);
    GlobalPrefs->useSystemClipboard = system;
}

// A change starts the auto-save timer; on its tick past "AutoSaveSeconds" the untitled project is
// copied to "AutoSave_<process id in hex>.ztrl2" in the documents folder in the current format
// without a device name, the restore record names "<untitled>" and the copy, the project stays
// modified and untitled, and the timer runs on. Save takes both files away and stops the timer;
// a named project's copy lies beside it and goes with a discarding close.
TEST_F(FileWindowSteps, AnUntitledProjectIsCopiedOnTheAutoSaveTick)
{
    const int seconds = GlobalPrefs->autoSaveSeconds;
    GlobalPrefs->autoSaveSeconds = 1;
    window->stopAutoSaveTimer();
    const QString copy = QDir(DocumentsDir()).filePath(
        QStringLiteral("AutoSave_%1.ztrl2").arg(QString::number(QCoreApplication::applicationPid(), 16)));
    const QString record = CachedPrefsDir() + QStringLiteral("/restore.zt");
    QFile::remove(copy);
    QFile::remove(record);
    EXPECT_FALSE(window->isAutoSaveRunning()) << "nothing changed, nothing to copy";
    squareAt(0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isAutoSaveRunning(); }, 30000)) << "a change starts the timer";
    // The first tick comes after ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(record) && QFile::exists(copy); }, 60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bytesOf(record) == ("<untitled>\n" + copy + "\n").toUtf8(); }, 10000))
        << bytesOf(record).toStdString();
    const QByteArray copied = bytesOf(copy);
    EXPECT_TRUE(copied.contains("FormatVersion=\"1\"")) << copied.left(300).toStdString();
    EXPECT_TRUE(copied.contains("DeviceName=\"\"")) << copied.left(300).toStdString();
    EXPECT_TRUE(CurrentDocument->modified);
    EXPECT_TRUE(CurrentDocument->filePath.isEmpty());
    EXPECT_TRUE(window->isAutoSaveRunning());

    script.answerFiles({path(QStringLiteral("named.ztrl2"))});
    trigger("action_Save");
    EXPECT_FALSE(QFile::exists(copy));
    EXPECT_FALSE(QFile::exists(record));
    EXPECT_FALSE(window->isAutoSaveRunning()) << "stopped until the next change";

    // Named now: the next copy lies beside the project; a close that discards the work takes the
    // copy and the record away as well.
    squareAt(20, 0);
    const QString named = path(QStringLiteral("named.ztrl2"));
    const QString beside = path(QStringLiteral("named_backup.ztrl2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bytesOf(record) == (named + "\n" + beside + "\n").toUtf8(); }, 60000))
        << bytesOf(record).toStdString();
    EXPECT_TRUE(QFile::exists(beside));
    script.answerChoice(1); // "Save Project?": discard
    trigger("action_New");
    EXPECT_FALSE(QFile::exists(beside));
    EXPECT_FALSE(QFile::exists(record));
    GlobalPrefs->autoSaveSeconds = seconds;
}

// Open through the File menu. A file that is missing, that the reader refuses, or of a newer
// version the user declines, leaves the open design as it was (its shapes and its name: an empty project in its place would
// drop the user's design over a file that never opened). A project that opens is named by its
// file, remembered, unmodified, and says how long it took; one with warnings shows them.
TEST_F(FileWindowSteps, OpenReadsTheProjectOrSaysWhyAndKeepsTheDesign)
{
    squareAt(0, 0);
    const QString mine = path(QStringLiteral("mine.ztrl2"));
    script.answerFiles({mine});
    trigger("action_Save");
    ASSERT_FALSE(CurrentDocument->modified);
    const QByteArray rect = "<Shape Type=\"Rect\" W=\"20\" H=\"10\" Cr=\"0\"/>";
    const QString newer = writeFile(QStringLiteral("newer.ztrl2"),
                                "<?xml version=\"1.0\"?>\n<ZentrelProject AppVersion=\"99.0.0\" FormatVersion=\"1\">" + rect
                                    + "</ZentrelProject>\n");
    const QString plain = writeFile(QStringLiteral("plain.ztrl2"),
                                "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">" + rect + rect
                                    + "</ZentrelProject>\n");
    const QString warned = writeFile(QStringLiteral("warned.ztrl2"),
                                 "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">\n"
                                 "<Shape Type=\"Bitmap\" W=\"10\" H=\"10\" Data=\"bm90IGFuIGltYWdl\"/>\n"
                                 "</ZentrelProject>\n");
    const QString missing = path(QStringLiteral("gone.ztrl2"));
    const QString other = writeFile(QStringLiteral("other.ztrl2"), "<?xml version=\"1.0\"?>\n<Other/>\n");
    const struct
    {
        const char *name;
        QString file;
        int answer; // to the newer-version question, -1 when none comes
        const char *title;
        const char *text;
        bool opens;
        int shapes;
    } rows[] = {
        {"missing", missing, -1, "Project not found", "The file '%1' could not be found", false, 1},
        // The reader's reason: an empty project in place of the design would say nothing.
        {"refused by the reader", other, -1, "Open failed",
         "The project '%1' could not be opened.\nThe file is not a Zentrel project (its content is \"Other\").", false,
         1},
        {"newer, declined", newer, 0, "Project created with newer version",
         "This file was saved with a newer version of Zentrel (99.0.0).\nIt may not load correctly and resaving it "
         "could cause data loss.\nContinue?",
         false, 1},
        {"newer, accepted", newer, 1, "Project created with newer version", nullptr, true, 1},
        {"warnings", warned, -1, "Project file warnings:", nullptr, true, 1},
        {"plain", plain, -1, nullptr, nullptr, true, 2},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        const QString before = CurrentDocument->filePath;
        window->takeProtocolMessages();
        const int asked = script.questions().size();
        script.answerFiles({r.file});
        if (r.answer >= 0)
            script.answerMessage(r.answer == 1);
        trigger("action_Open");
        // The file dialog, then the question or message of the row.
        ASSERT_EQ(script.questions().size(), asked + (r.title ? 2 : 1));
        if (r.title) {
            const DialogScript::Question &q = script.questions().at(asked + 1);
            EXPECT_EQ(q.title, QString::fromLatin1(r.title));
            if (r.text)
                EXPECT_EQ(q.text, QString::fromLatin1(r.text).arg(r.file));
            if (QLatin1String(r.name) == QLatin1String("warnings"))
                EXPECT_TRUE(q.text.contains(QStringLiteral("could not be read"))) << q.text.toStdString();
        }
        EXPECT_EQ(CurrentDocument->shapeCount(), r.shapes);
        EXPECT_FALSE(CurrentDocument->modified);
        if (!r.opens) {
            EXPECT_EQ(CurrentDocument->filePath, before);
            continue;
        }
        EXPECT_EQ(CurrentDocument->filePath, r.file);
        const QString name = QFileInfo(r.file).completeBaseName();
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->windowTitle().contains(name); }, 30000))
            << "the title names the opened project: " << window->windowTitle().toStdString();
        EXPECT_EQ(GlobalPrefs->recentFiles.value(0), r.file);
        EXPECT_EQ(GlobalPrefs->lastProjectPath, QDir(dir.path()).absolutePath());
        QStringList said;
        for (const ProtocolMessage &m : window->takeProtocolMessages())
            said << m.text;
        const bool loaded = !said.filter(QRegularExpression(QStringLiteral("^Project loaded in \\d+ milliseconds$"))).isEmpty();
        EXPECT_EQ(loaded, QLatin1String(r.name) != QLatin1String("warnings")) << said.join('|').toStdString();
    }
}

// Paste while the text tool edits a text types the clipboard's text into it, even when the
// clipboard holds shapes too; nothing else is pasted.
TEST_F(FileWindowSteps, PasteIntoATextBeingTypedTakesTheClipboardText)
{
    const bool system = GlobalPrefs->useSystemClipboard;
    GlobalPrefs->useSystemClipboard = true;
    select({squareAt(-100, -100)});
    trigger("actionCopy");
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->formats(), QStringList{QStringLiteral("Zentrel/shapeList")})
        << "the program's own type alone";
    const QByteArray shapes = QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("Zentrel/shapeList"));
    ASSERT_TRUE(shapes.contains("ZentrelShapes")) << shapes.left(200).toStdString();
    auto *both = new QMimeData;
    both->setData(QStringLiteral("Zentrel/shapeList"), shapes);
    both->setText(QStringLiteral("yo"));
    QGuiApplication::clipboard()->setMimeData(both);
    CurrentSelection->clear();

    trigger("actionEditText");
    ASSERT_EQ(window->currentTool(), 6);
    auto *canvas = child<EditWindow>("ewEdit");
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->rect().center());
    QTest::keyClicks(canvas, QStringLiteral("Hi"));
    trigger("actionPaste");
    window->setTool(1);
    ASSERT_EQ(CurrentDocument->shapeCount(), 2) << "the square and the text, no pasted copy";
    TextShape *text = nullptr;
    for (Shape *s = CurrentDocument->firstShape(); s; s = static_cast<Shape *>(s->next))
        if (s->type() == Shape::Kind_Text)
            text = static_cast<TextShape *>(s);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, QStringLiteral("Hiyo"));
    CurrentSelection->clear();
    GlobalPrefs->useSystemClipboard = system;
}

// Files on the clipboard are imported as dropped files are, one step each, centred on the view
// when the pointer is off the canvas; a file of a kind no reader takes is passed over without a word.
TEST_F(FileWindowSteps, FilesOnTheClipboardAreImportedAndOtherKindsSkipped)
{
    const bool system = GlobalPrefs->useSystemClipboard;
    GlobalPrefs->useSystemClipboard = true;
    GlobalPrefs->selectImportedShapes = true;
    GlobalPrefs->groupImportedShapes = true;
    const QString notes = writeFile(QStringLiteral("notes.txt"), "just words");
    const QString svg = writeFile(QStringLiteral("two.svg"), TwoSquaresSvg);
    auto *data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(notes), QUrl::fromLocalFile(svg)});
    QGuiApplication::clipboard()->setMimeData(data);
    pointerOffTheCanvas();
    const int asked = script.questions().size();
    const int steps = undoCount();
    trigger("actionPaste");
    EXPECT_EQ(script.questions().size(), asked);
    EXPECT_EQ(undoCount(), steps + 1);
    EXPECT_EQ(newestStep(), QStringLiteral("Import two"));
    ASSERT_EQ(CurrentDocument->shapeCount(), 3) << "the group of two squares";
    ASSERT_EQ(window->selection()->count(), 1);
    const Point2 c = centreOf(CurrentSelection->bounds());
    EXPECT_NEAR(c.x, viewCentre().x, 0.01f);
    EXPECT_NEAR(c.y, viewCentre().y, 0.01f);
    CurrentSelection->clear();
    GlobalPrefs->useSystemClipboard = system;
}

// An import that gives nothing says why and leaves the design and its history as they were: a
// suffix no reader takes, a file that is not there, a picture cut short (its decoder's reason,
// once only in the log), a file with no shapes in it, a plain EPS file, a drawing whose uses
// would copy one square past the shape limit.
TEST_F(FileWindowSteps, AnImportThatGivesNothingSaysWhy)
{
    squareAt(0, 0);
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QByteArray png;
    QBuffer sink(&png);
    ASSERT_TRUE(sink.open(QIODevice::WriteOnly) && picture.save(&sink, "PNG"));
    const QByteArray cut = png.left(png.size() / 2);
    const QString truncated = writeFile(QStringLiteral("cut short.png"), cut);
    // What the decoder says of those bytes.
    QBuffer source;
    source.setData(cut);
    source.open(QIODevice::ReadOnly);
    QImageReader decoder(&source);
    ASSERT_TRUE(decoder.read().isNull());
    const QString reason = decoder.errorString();
    ASSERT_FALSE(reason.isEmpty());
    const QString unknown = writeFile(QStringLiteral("design.qqq"), "whatever");
    const QString empty = writeFile(QStringLiteral("empty.svg"),
                                "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10mm\" height=\"10mm\"></svg>");
    const QString missing = path(QStringLiteral("gone.svg"));
    // PostScript with the EPS mark and no Illustrator version: a drawing this reader refuses.
    const QString eps = writeFile(QStringLiteral("plain.eps"), "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 72\n"
                                                               "%%EndComments\n0 0 m 72 0 L S\n");
    // Made by the formats tests' fixture script: twenty levels of two uses each.
    const QString nested = QDir::cleanPath(QStringLiteral(ZT_MAINWINDOW_SOURCE_DIR
                                                          "/../../tests/CoreGui/formats/data/foreign/svg-nested-use-limit.svg"));
    ASSERT_TRUE(QFileInfo(nested).isFile()) << nested.toStdString();
    const struct
    {
        QString file;
        const char *title;
        QString text;
        int picture;
    } rows[] = {
        {unknown, "Open failed", QStringLiteral("Zentrel doesn't recognize the extension qqq\nin filename: %1").arg(unknown),
         MessagePicture_Critical},
        {missing, "Open failed", QStringLiteral("There was an error opening %1:\nThe file does not exist.").arg(missing),
         MessagePicture_Critical},
        {truncated, "Open failed", QStringLiteral("There was an error opening %1:\n%2").arg(truncated, reason),
         MessagePicture_Critical},
        {empty, "Nothing imported", QString(), MessagePicture_Warning},
        {eps, "Unsupported file type",
         QStringLiteral("This file is an Embedded PostScript file, and is not supported by Zentrel"),
         MessagePicture_Critical},
        {nested, "Nothing imported",
         QStringLiteral("No shapes could be read from '%1'.\n\nthe drawing has more than 1000000 shapes").arg(nested),
         MessagePicture_Warning},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.file.toStdString());
        const int steps = undoCount();
        window->takeProtocolMessages();
        script.answerFiles({r.file});
        trigger("actionImport");
        EXPECT_EQ(script.questions().last().title, QString::fromLatin1(r.title));
        if (!r.text.isEmpty())
            EXPECT_EQ(script.questions().last().text, r.text);
        EXPECT_EQ(script.questions().last().picture, r.picture);
        EXPECT_EQ(CurrentDocument->shapeCount(), 1);
        EXPECT_EQ(undoCount(), steps);
    }
    QStringList said;
    for (const ProtocolMessage &m : window->takeProtocolMessages())
        said << m.text;
    EXPECT_TRUE(said.contains(QStringLiteral("Nothing imported"))) << said.join('|').toStdString();
}

// A project imported into an empty project asks whether it was meant to be opened: Open opens it
// (named, no undo step), Import takes its shapes as one step, Cancel does nothing. Into a project
// with shapes it imports without asking.
TEST_F(FileWindowSteps, AProjectImportedIntoAnEmptyProjectAsksFirst)
{
    const QString project = writeFile(QStringLiteral("other.ztrl2"),
                                      "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                      "<Shape Type=\"Rect\" W=\"20\" H=\"10\" Cr=\"0\"/></ZentrelProject>\n");
    const struct
    {
        const char *name;
        int answer;
        int shapes;
        bool opened;
        int steps;
    } rows[] = {{"Open", 0, 1, true, 0}, {"Import", 1, 1, false, 1}, {"Cancel", 2, 0, false, 0}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        if (CurrentDocument->modified)
            script.answerChoice(1); // "Save Project?": discard
        trigger("action_New");
        ASSERT_EQ(CurrentDocument->shapeCount(), 0);
        script.answerFiles({project});
        script.answerChoice(r.answer);
        trigger("actionImport");
        const DialogScript::Question &q = script.questions().last();
        EXPECT_EQ(q.title, QStringLiteral("Import Zentrel Project?"));
        EXPECT_EQ(q.text, QStringLiteral("You are about to import the vectors from another Zentrel project into your\n"
                                         "empty project. This will lose the cut settings and import ONLY the shapes.\n"
                                         "Did you mean to 'Open' the project file instead?"));
        EXPECT_EQ(CurrentDocument->shapeCount(), r.shapes);
        EXPECT_EQ(CurrentDocument->filePath == project, r.opened);
        EXPECT_EQ(undoCount(), r.steps);
    }
    squareAt(0, 0);
    const int asked = script.questions().size();
    script.answerFiles({project});
    trigger("actionImport");
    EXPECT_EQ(script.questions().size(), asked + 1) << "only the file dialog";
    EXPECT_EQ(CurrentDocument->shapeCount(), 2);
    EXPECT_EQ(newestStep(), QStringLiteral("Import other"));
}

// Files dropped on the canvas as a file manager drops them: a design is imported centred on the
// point of the drop, as one step; a project among them opens (after the question about the
// modified design) and the files after it are left.
TEST_F(FileWindowSteps, FilesDroppedOnTheCanvasAreImportedAtTheDropOrOpenTheProject)
{
    GlobalPrefs->selectImportedShapes = true;
    GlobalPrefs->groupImportedShapes = true;
    const QString first = writeFile(QStringLiteral("first.svg"), TwoSquaresSvg);
    const QString after = writeFile(QStringLiteral("after.svg"), TwoSquaresSvg);
    const QString project = writeFile(QStringLiteral("dropped.ztrl2"),
                                  "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                  "<Shape Type=\"Rect\" W=\"20\" H=\"10\" Cr=\"0\"/></ZentrelProject>\n");
    auto *canvas = child<EditWindow>("ewEdit");
    const QPoint at = canvas->rect().center() + QPoint(-120, 80);
    const Point2 target = canvas->screenToWorld(at);
    const auto drop = [&](const QStringList &files) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &f : files)
            urls << QUrl::fromLocalFile(f);
        data.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &dropped);
    };

    drop({first});
    EXPECT_EQ(newestStep(), QStringLiteral("Import first"));
    ASSERT_EQ(window->selection()->count(), 1);
    const Point2 c = centreOf(CurrentSelection->bounds());
    EXPECT_NEAR(c.x, target.x, 0.01f);
    EXPECT_NEAR(c.y, target.y, 0.01f);

    script.answerChoice(1); // "Save Project?": discard the imported squares
    drop({first, project, after});
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Save Project?"));
    EXPECT_EQ(CurrentDocument->filePath, project);
    EXPECT_EQ(CurrentDocument->shapeCount(), 1) << "the project's rectangle alone";
    EXPECT_EQ(undoCount(), 0);
    EXPECT_EQ(GlobalPrefs->recentFiles.value(0), project);
}

// Export writes variable text as its output: a date text "yyyy" exports as the year's digits, the
// very outlines of a text typed as those digits at the same place, and shows "yyyy" again after.
TEST_F(FileWindowSteps, ExportWritesVariableTextAsItsOutput)
{
    auto *canvas = child<EditWindow>("ewEdit");
    const QPoint at = canvas->rect().center();
    const auto typeText = [&](const QString &typed) {
        trigger("actionEditText");
        QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
        QTest::keyClicks(canvas, typed);
        window->setTool(1);
        TextShape *text = nullptr;
        for (Shape *s = CurrentDocument->firstShape(); s; s = static_cast<Shape *>(s->next))
            if (s->type() == Shape::Kind_Text)
                text = static_cast<TextShape *>(s);
        return text;
    };
    const auto exportSvg = [&](Shape *shape, const QString &name) {
        select({shape});
        script.answerFiles({path(name)});
        trigger("actionExport");
        const QByteArray svg = bytesOf(path(name));
        const int d = svg.indexOf(" d=\"");
        return d < 0 ? QByteArray() : svg.mid(d, svg.indexOf('"', d + 4) - d);
    };
    TextShape *dated = typeText(QStringLiteral("yyyy"));
    ASSERT_NE(dated, nullptr);
    select({dated});
    auto *bar = child<QTextOptions>("QTextOptions");
    bar->cbEvalType->setCurrentIndex(1); // date and time
    ASSERT_EQ(dated->evalType, 1);
    const QByteArray output = exportSvg(dated, QStringLiteral("dated.svg"));
    ASSERT_FALSE(output.isEmpty());
    EXPECT_EQ(dated->evaluatedText(), QStringLiteral("yyyy")) << "the design shows its source again";

    select({dated});
    trigger("actionDelete");
    ASSERT_EQ(CurrentDocument->shapeCount(), 0);
    TextShape *digits = typeText(QDate::currentDate().toString(QStringLiteral("yyyy")));
    ASSERT_NE(digits, nullptr);
    EXPECT_EQ(exportSvg(digits, QStringLiteral("digits.svg")), output);
    CurrentSelection->clear();
}

// Save Processed Bitmap writes the picture as the job engraves it, turned as the device's mirror
// flags turn the output: a black block in the top-left corner of the picture is top-left in the
// file, on the right with MirrorX and at the bottom with MirrorY.
TEST_F(FileWindowSteps, TheProcessedBitmapFollowsTheMirrorFlags)
{
    QImage source(60, 40, QImage::Format_RGB32);
    source.fill(Qt::white);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            source.setPixel(x, y, qRgb(0, 0, 0));
    const QString in = path(QStringLiteral("block.png"));
    ASSERT_TRUE(source.save(in));
    script.answerFiles({in});
    trigger("actionImport");
    ASSERT_EQ(CurrentDocument->shapeCount(), 1);
    select({CurrentDocument->firstShape()});
    const struct { bool mirrorX, mirrorY, right, bottom; } rows[] = {
        {false, false, false, false}, {true, false, true, false}, {false, true, false, true}};
    int n = 0;
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << "mirror " << r.mirrorX << r.mirrorY);
        GlobalPrefs->mirrorX = r.mirrorX;
        GlobalPrefs->mirrorY = r.mirrorY;
        const QString out = path(QStringLiteral("processed%1.png").arg(n++));
        script.answerFiles({out});
        trigger("actionSave_Processed_Bitmap");
        const QImage saved(out);
        ASSERT_FALSE(saved.isNull());
        // The darkest quarter of the file.
        double darkest = 256;
        int right = -1, bottom = -1;
        for (int qy = 0; qy < 2; ++qy)
            for (int qx = 0; qx < 2; ++qx) {
                double sum = 0;
                int count = 0;
                for (int y = qy * saved.height() / 2; y < (qy + 1) * saved.height() / 2; ++y)
                    for (int x = qx * saved.width() / 2; x < (qx + 1) * saved.width() / 2; ++x, ++count)
                        sum += qGray(saved.pixel(x, y));
                if (count && sum / count < darkest) {
                    darkest = sum / count;
                    right = qx;
                    bottom = qy;
                }
            }
        EXPECT_EQ(right == 1, r.right) << saved.width() << "x" << saved.height();
        EXPECT_EQ(bottom == 1, r.bottom);
    }
    CurrentSelection->clear();
}

// With GroupImportedShapes on, a file of one shape arrives as that shape and a file of several as
// one group; with it off the group is taken apart. Each import is one step either way.
TEST_F(FileWindowSteps, ImportedShapesAreGroupedAsThePreferenceSays)
{
    GlobalPrefs->selectImportedShapes = true;
    const QString one = writeFile(QStringLiteral("one.svg"),
                                  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" "
                                  "viewBox=\"0 0 100 100\"><rect x=\"10\" y=\"10\" width=\"20\" height=\"10\" "
                                  "fill=\"none\" stroke=\"#000000\"/></svg>");
    const QString two = writeFile(QStringLiteral("two.svg"), TwoSquaresSvg);
    const struct
    {
        bool group;
        QString file;
        int topLevel;
        bool isGroup;
    } rows[] = {{true, one, 1, false}, {true, two, 1, true}, {false, two, 2, false}};
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << r.group << " " << r.file.toStdString());
        GlobalPrefs->groupImportedShapes = r.group;
        if (CurrentDocument->modified)
            script.answerChoice(1); // "Save Project?": discard
        trigger("action_New");
        script.answerFiles({r.file});
        trigger("actionImport");
        int topLevel = 0;
        for (Shape *s = CurrentDocument->firstShape(); s; s = static_cast<Shape *>(s->next)) {
            ++topLevel;
            EXPECT_EQ(s->type() == Shape::Kind_Group, r.isGroup);
        }
        EXPECT_EQ(topLevel, r.topLevel);
        EXPECT_EQ(window->selection()->count(), r.topLevel) << "the import selected";
        EXPECT_EQ(undoCount(), 1);
        GlobalUndoManager.undo();
        EXPECT_EQ(CurrentDocument->shapeCount(), 0);
    }
}

// The variable text's data file and counter belong to the project: New, and Open of a project that
// names none, start without the open design's (its rows would be engraved into the other design);
// an Open that fails keeps them.
TEST_F(FileWindowSteps, NewAndOpenStartTheVariableTextAfresh)
{
    auto *dock = child<VariableTextWidget>("dwVariableText");
    const QString csv = writeFile(QStringLiteral("names.csv"), "Anna\nBen\nCleo\n");
    const QString plain = writeFile(QStringLiteral("plain.ztrl2"),
                                    "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
                                    "<Shape Type=\"Rect\" W=\"20\" H=\"10\" Cr=\"0\"/></ZentrelProject>\n");
    // Both found and started on, then given up: the newer-version question declined, a file
    // broken half-way through its shapes.
    const QString newer = writeFile(QStringLiteral("newer.ztrl2"),
                                    "<?xml version=\"1.0\"?>\n<ZentrelProject AppVersion=\"99.0.0\" FormatVersion=\"1\">"
                                    "<Shape Type=\"Rect\" W=\"20\" H=\"10\" Cr=\"0\"/></ZentrelProject>\n");
    const QString broken = writeFile(QStringLiteral("broken.ztrl2"),
                                     "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\"><Shape Type=\"Rect\" W=");
    const VariableTextSettings fresh;
    const struct
    {
        const char *command;
        QString file; // for Open
        bool kept;
        bool declineNewer = false;
    } rows[] = {{"action_New", QString(), false},
                {"action_Open", plain, false},
                {"action_Open", path(QStringLiteral("gone.ztrl2")), true},
                {"action_Open", newer, true, true},
                {"action_Open", broken, true}};
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << r.command << " " << r.file.toStdString());
        script.answerFiles({csv});
        dock->pbBrowse->click();
        ASSERT_EQ(dock->lblFilename->text(), QStringLiteral("names.csv"));
        dock->sbCurrent->setValue(2);
        ASSERT_EQ(GlobalVariableText.current, 2);
        if (!r.file.isEmpty())
            script.answerFiles({r.file});
        if (CurrentDocument->modified)
            script.answerChoice(1); // "Save Project?": discard
        if (r.declineNewer)
            script.answerMessage(false); // asked after the close
        trigger(r.command);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(GlobalVariableText.fileName.isEmpty(), !r.kept);
        EXPECT_EQ(GlobalVariableText.rows.size(), r.kept ? 3 : 0) << "the data file's three rows";
        EXPECT_EQ(dock->lblFilename->text(), r.kept ? QStringLiteral("names.csv") : QString());
        EXPECT_EQ(dock->sbCurrent->value(), r.kept ? 2 : fresh.current);
    }
    GlobalVariableText = VariableTextSettings();
}

// A bundle dropped on the canvas as a file manager drops it opens the bundle import over the window
// for that file, whatever the case of its ending (an upper-case ending was once taken for a
// preferences file); Import there carries out its entries: here a hotkey that the window's action
// then has.
TEST_F(FileWindowSteps, ABundleDroppedOnTheCanvasOpensItsImport)
{
    const QJsonObject hotkeys{{"action", "import-hotkeys"}, {"name", "Hotkeys"}, {"filename", "hotkeys.json"},
                              {"source", "hotkeys.json"}, {"group", "Application"}};
    const QString stored = CachedPrefsDir() + QStringLiteral("/hotkeys.json");
    QFile::remove(stored);
    // The window's actions known to the hotkeys as the program's start makes them known; let go
    // of again before the window goes.
    struct Hotkeys
    {
        Hotkeys(QWidget *w, const QString &file) { HotKeyManager::instance().init(w, file); }
        ~Hotkeys() { HotKeyManager::instance().clear(); }
    } hotkeysOf(window.get(), stored);
    auto *canvas = child<EditWindow>("ewEdit");
    const QPoint at = canvas->rect().center();
    for (const char *name : {"shop.ztzip", "Vendor.ZTVENDOR"}) {
        SCOPED_TRACE(name);
        const QString bundle = handMadeZip(path(QLatin1String(name)),
                                           {{"hotkeys.json", R"({"actionImport": "Ctrl+Alt+F9"})"},
                                            {BundleManifestName, bundleManifestBytes(QJsonArray{hotkeys})}});
        ASSERT_FALSE(bundle.isEmpty());
        QFile::remove(stored);
        HotKeyManager::instance().resetAll();
        ASSERT_NE(child<QAction>("actionImport")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+F9")));
        const int shapes = CurrentDocument->shapeCount();
        const int steps = undoCount();
        const int asked = script.questions().size();
        QString title;
        QWidget *over = nullptr;
        bool listed = false;
        onNextModal<BundleImportDialog>([&](BundleImportDialog *d) {
            title = d->windowTitle();
            over = d->parentWidget();
            listed = d->model()->rootAction.find(QStringLiteral("name"), QStringLiteral("Hotkeys")) != nullptr;
            d->findChild<QPushButton *>(QStringLiteral("pbImport"))->click();
        });
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(bundle)});
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &enter);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &dropped);
        QCoreApplication::processEvents();
        EXPECT_EQ(title, QStringLiteral("Bundle Import"));
        EXPECT_EQ(over, window.get());
        EXPECT_TRUE(listed) << "the dialog shows the bundle's entry";
        EXPECT_EQ(script.questions().size(), asked) << "no preferences import, no other question";
        EXPECT_EQ(child<QAction>("actionImport")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+F9")));
        EXPECT_TRUE(QFile::exists(stored));
        EXPECT_EQ(CurrentDocument->shapeCount(), shapes) << "a bundle brings no shapes";
        EXPECT_EQ(undoCount(), steps);
    }
    QFile::remove(stored);
    HotKeyManager::instance().resetAll();
}

namespace {

// A reader that throws in the middle of its import, as a broken third-party file can make one do.
class ThrowingReader : public Translator
{
public:
    QString formatName() const override { return QStringLiteral("Throwing"); }
    Shape *importShapes(const char *, qint64) override { throw std::runtime_error("reader blew up"); }
};

// The reader sits in the shared registry for one test only, so other tests' import lists stay as they are.
struct ThrowingReaderRegistered
{
    ThrowingReaderRegistered() { translatorRegistry().append(&descriptor); }
    ~ThrowingReaderRegistered() { translatorRegistry().remove(&descriptor); }
    TranslatorDescriptor descriptor{QStringLiteral("Throwing Test"), {QStringLiteral("ztthrow")}, true, false,
                                    []() -> Translator * { return new ThrowingReader; }};
};

} // namespace

// A reader that throws during File > Import: the user is told of the crash that was averted, the
// design and its history stay, and the next import works.
TEST_F(FileWindowSteps, AReaderThatThrowsTellsTheUserAndKeepsTheDesign)
{
    GlobalPrefs->groupImportedShapes = true;
    ThrowingReaderRegistered registered;
    const QString boom = writeFile(QStringLiteral("boom.ztthrow"), "anything at all");
    const QString svg = writeFile(QStringLiteral("two.svg"), TwoSquaresSvg);
    Shape *kept = squareAt(0, 0);
    const int steps = undoCount();

    script.answerFiles({boom});
    trigger("actionImport");
    ASSERT_FALSE(script.questions().isEmpty());
    const DialogScript::Question &q = script.questions().last();
    EXPECT_EQ(q.title, QStringLiteral("Import Crash"));
    EXPECT_EQ(q.text, QStringLiteral("The import failed spectacularly.\nThe crash has been averted, but we recommend "
                                     "that you save and restart Zentrel."));
    ASSERT_EQ(CurrentDocument->shapeCount(), 1);
    EXPECT_EQ(CurrentDocument->firstShape(), kept);
    EXPECT_EQ(undoCount(), steps);

    script.answerFiles({svg});
    trigger("actionImport");
    EXPECT_EQ(newestStep(), QStringLiteral("Import two"));
    EXPECT_EQ(CurrentDocument->shapeCount(), 4) << "the square and the group of two";
    CurrentSelection->clear();
}

namespace {

// The "RefCount mismatch" lines logged while it lives (the recount check's own words).
struct MismatchLines
{
    MismatchLines() : previous(qInstallMessageHandler(capture)) { lines().clear(); }
    ~MismatchLines() { qInstallMessageHandler(previous); }
    static QStringList &lines()
    {
        static QStringList captured;
        return captured;
    }
    static void capture(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        if (text.startsWith(QLatin1String("RefCount mismatch")))
            lines() << text;
    }
    QtMessageHandler previous;
};

class LayerCountMachine : public FakeJobProtocol
{
};

const ProtocolDescriptor layerCountMachineType(QStringLiteral("Layer Count Machine"), QString(), 3, 4,
                                               []() -> Protocol * { return new LayerCountMachine; });

// The devices chosen in a case are saved with the preferences, and the device's bed is the
// program's work area: both go back when the case ends.
struct ChosenDeviceGuard
{
    ~ChosenDeviceGuard()
    {
        CurrentDevice = nullptr;
        CurrentProtocol = nullptr;
        QDir(CachedPrefsDir()).removeRecursively();
        QDir().mkpath(CachedPrefsDir());
        WorkArea::instance() = area;
    }
    const WorkArea area = WorkArea::instance();
};

} // namespace

// The layers in use are those of the open design: after New none, after Open the opened file's,
// after an Open that fails the kept design's. With a device, whose layers New and Open apply, the
// closed design's shapes counted on and its layers stayed listed until the next recount.
TEST_F(FileWindowSteps, LayerCountsFollowTheOpenDesignAfterNewAndOpen)
{
    ChosenDeviceGuard guard;
    ASSERT_NE(chooseDeviceInWindow<LayerCountMachine>(*window, QStringLiteral("Layer Count Machine"),
                                                      QStringLiteral("Counts")),
              nullptr);
    // Two squares on C03 and one on C04, saved; then a square on C07 that is the open design.
    drawnRect(0, 0, 10, 10, 3);
    drawnRect(20, 0, 10, 10, 3);
    drawnRect(40, 0, 10, 10, 4);
    const QString saved = path(QStringLiteral("layers.ztrl2"));
    script.answerFiles({saved});
    trigger("action_Save");
    ASSERT_FALSE(CurrentDocument->modified);
    const QString missing = path(QStringLiteral("gone.ztrl2"));
    MismatchLines mismatches;
    const struct
    {
        const char *command;
        QString file; // for Open
        QVector<int> counts; // of C03, C04 and C07 afterwards
        QStringList rows;
    } rows[] = {
        {"action_New", QString(), {0, 0, 1}, {QStringLiteral("C07")}},
        {"action_Open", saved, {2, 1, 0}, {QStringLiteral("C03"), QStringLiteral("C04")}},
        {"action_New", QString(), {0, 0, 1}, {QStringLiteral("C07")}},
        // Not found: the design with its square on C07 stays, counted once.
        {"action_Open", missing, {0, 0, 1}, {QStringLiteral("C07")}},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(testing::Message() << r.command << " " << r.file.toStdString());
        if (CurrentDocument->modified)
            script.answerChoice(1); // "Save Project?": discard
        if (!r.file.isEmpty())
            script.answerFiles({r.file});
        trigger(r.command);
        QCoreApplication::sendPostedEvents();
        // The command's own result; the row's square on C07 comes after New, as the user draws it.
        if (QLatin1String(r.command) == QLatin1String("action_New")) {
            for (CutSetting *s : vectorLayers + imageLayers)
                EXPECT_EQ(s->refCount, 0) << s->name.toStdString();
            EXPECT_TRUE(rowNames().isEmpty());
            drawnRect(0, 0, 10, 10, 7);
            QCoreApplication::sendPostedEvents();
        }
        EXPECT_EQ(vectorLayers[3]->refCount, r.counts[0]);
        EXPECT_EQ(vectorLayers[4]->refCount, r.counts[1]);
        EXPECT_EQ(vectorLayers[7]->refCount, r.counts[2]);
        EXPECT_EQ(rowNames(), r.rows);
    }
    EXPECT_TRUE(mismatches.lines().isEmpty()) << mismatches.lines().join(QLatin1Char('\n')).toStdString();
}

// The command port's "IMPORT:" from another program: a picture lands centred on the work area
// (the 600 x 400 mm bed, so on (300, 200)), not on the world's origin three quarters off the bed;
// a vector design keeps the file's own coordinates (x 10..40, y -90..-80). One undo step each.
TEST_F(FileWindowSteps, ACommandPortImportPlacesAPictureOnTheWorkAreaCentre)
{
    ChosenDeviceGuard guard;
    ASSERT_NE(chooseDeviceInWindow<LayerCountMachine>(*window, QStringLiteral("Layer Count Machine"),
                                                      QStringLiteral("Bed")),
              nullptr);
    QImage image(40, 20, QImage::Format_Grayscale8);
    image.fill(0);
    image.setDotsPerMeterX(3937); // 100 dpi: 40 pixels are 10.16 mm
    image.setDotsPerMeterY(3937);
    const QString picture = path(QStringLiteral("picture.png"));
    ASSERT_TRUE(image.save(picture, "PNG"));
    const QString svg = writeFile(QStringLiteral("two.svg"), TwoSquaresSvg);
    CommandPort *port = window->commandHandlers();
    ASSERT_NE(port, nullptr);
    // A port of this case's own: tests beside it do not share 19840.
    ASSERT_TRUE(port->bind(0));
    const struct
    {
        QString file;
        const char *step;
        Point2 centre;
        float width, height;
    } rows[] = {
        {picture, "Import picture", Point2(300, 200), 10.16f, 5.08f},
        {svg, "Import two", Point2(25, -85), 30.0f, 10.0f},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.file.toStdString());
        CurrentSelection->clear();
        const int steps = undoCount();
        QVector<Shape *> before;
        for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
            before << s;
        QUdpSocket sender;
        ASSERT_TRUE(sender.bind(QHostAddress(QHostAddress::LocalHost), 0));
        const QByteArray datagram = "IMPORT:" + r.file.toUtf8();
        ASSERT_EQ(sender.writeDatagram(datagram, QHostAddress(QHostAddress::LocalHost), port->port()),
                  datagram.size());
        ASSERT_TRUE(QTest::qWaitFor([&] { return port->socket()->hasPendingDatagrams(); }, 10000));
        window->readCommandData();
        ASSERT_TRUE(QTest::qWaitFor([&] { return undoCount() > steps; }, 10000));
        EXPECT_EQ(undoCount(), steps + 1);
        EXPECT_EQ(newestStep(), QLatin1String(r.step));
        QVector<Shape *> added;
        for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
            if (!before.contains(s))
                added << s;
        ASSERT_FALSE(added.isEmpty());
        const Rect2 b = Shape::unionOfBounds(added);
        EXPECT_NEAR(b.width, r.width, 0.01f);
        EXPECT_NEAR(b.height, r.height, 0.01f);
        EXPECT_NEAR(centreOf(b).x, r.centre.x, 0.01f);
        EXPECT_NEAR(centreOf(b).y, r.centre.y, 0.01f);
    }
    CurrentSelection->clear();
}

