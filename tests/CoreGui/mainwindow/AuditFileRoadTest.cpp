// The project's own data through the window's commands: what Save writes when a number is still
// being typed, and what Copy and Paste give with the program's private clipboard.
#include "CanvasDrag.h"
#include "LayerWindowFixture.h"

#include "Prefs.h"
#include "ProjectCommands.h"
#include "ProjectFile.h"
#include "QNumEntry.h"
#include "QXYControl.h"
#include "UndoImportShape.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The window shown, one 20 x 10 rectangle centred at (100, 100) made as a step, chosen with
// the selection tool.
RectShape *shownWithASelectedRect(MainWindow &window)
{
    window.resize(1200, 800);
    window.show();
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *rect = new RectShape(20, 10);
    GlobalUndoManager.addUndo(new UndoImportShape(rect, QStringLiteral("Create Rectangle")));
    const Rect2 made = rect->boundingBox();
    rect->translate(Point2(100.0f - (made.x + made.width / 2), 100.0f - (made.y + made.height / 2)));
    auto *canvas = namedChild<EditWindow>(&window, "ewEdit");
    canvas->zoomToRect({0.0f, 0.0f}, {200.0f, 200.0f}); // no device: no work area to fit
    dragOnCanvas(canvas, {80.0f, 80.0f}, {120.0f, 120.0f});
    EXPECT_EQ(window.selection()->count(), 1);
    return rect;
}

QNumEntry *positionX(MainWindow &window)
{
    const QList<QXYControl *> controls = window.findChildren<QXYControl *>();
    return controls.isEmpty() ? nullptr : controls.first()->xEntry();
}

Point2 centreOf(const Rect2 &b)
{
    return Point2(b.x + b.width / 2, b.y + b.height / 2);
}

} // namespace

// Save first takes the focus from the field: a position typed without Enter is in the file, and the
// file's folder becomes the one the next Save offers.
TEST_F(LayerWindowTest, SaveTakesTheNumberStillBeingTyped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RectShape *rect = shownWithASelectedRect(*window);
    QNumEntry *x = positionX(*window);
    ASSERT_NE(x, nullptr);
    x->setFocus();
    x->selectAll();
    QTest::keyClicks(x, QStringLiteral("150"));
    ASSERT_TRUE(x->hasFocus());
    const QString file = dir.filePath(QStringLiteral("typed.ztrl2"));
    script.answerFiles({file});
    child<QAction>("action_Save")->trigger();
    EXPECT_NEAR(centreOf(rect->boundingBox()).x, 150.0f, 1e-3f);
    ProjectDocument back;
    ASSERT_TRUE(ProjectFile::readProjectFile(back, file));
    ASSERT_NE(back.firstShape(), nullptr);
    EXPECT_NEAR(centreOf(back.firstShape()->boundingBox()).x, 150.0f, 1e-3f);
    EXPECT_NEAR(centreOf(back.firstShape()->boundingBox()).y, 100.0f, 1e-3f);
    EXPECT_EQ(GlobalPrefs->lastProjectPath, QFileInfo(file).absolutePath());
    EXPECT_FALSE(CurrentDocument->modified);
    CurrentSelection->clear();
}

// The window deleted while a position is still being typed, as when the program ends with the
// box holding the focus: the box lets its focus go while the widgets are deleted, after the
// window's own members, and must report to nothing (the sanitizer builds saw the gone window).
TEST_F(LayerWindowTest, DeletedWhileANumberIsBeingTypedReportsToNothingGone)
{
    shownWithASelectedRect(*window);
    QNumEntry *x = positionX(*window);
    ASSERT_NE(x, nullptr);
    x->setFocus();
    x->selectAll();
    QTest::keyClicks(x, QStringLiteral("150"));
    ASSERT_TRUE(x->hasFocus());
    CurrentSelection->clear();
    QPointer<QNumEntry> box(x);
    window.reset();
    EXPECT_TRUE(box.isNull());
}

// Copy keeps the selection as it is at the copy: a later move of the original is not pasted.
// With the private clipboard Paste puts the copies 5 mm to the right when the pointer is off the
// canvas; through the system clipboard at the centre of the view. Over the canvas the copies are
// centred on the pointer; Paste in Place puts them where they were copied. Each paste selects the
// new copies and is one step; the paste commands are offered once something is copied.
TEST_F(LayerWindowTest, CopyAndPastePasteWhatWasCopied)
{
    const bool system = GlobalPrefs->useSystemClipboard;
    const struct { bool system; Point2 offCanvas; } modes[] = {{false, {105, 100}}, {true, {100, 100}}};
    for (const auto &m : modes) {
        SCOPED_TRACE(m.system ? "system clipboard" : "private clipboard");
        GlobalPrefs->useSystemClipboard = m.system;
        QGuiApplication::clipboard()->clear();
        // A new empty project, the last one closed without a question.
        CurrentDocument->modified = false;
        window->projectCommands()->closeProject();
        window->projectCommands()->createNewProject();
        RectShape *rect = shownWithASelectedRect(*window);
        auto *canvas = child<EditWindow>("ewEdit");
        EXPECT_FALSE(child<QAction>("actionPaste")->isEnabled()) << "nothing copied yet";
        child<QAction>("actionCopy")->trigger();
        EXPECT_TRUE(child<QAction>("actionPaste")->isEnabled());
        EXPECT_TRUE(child<QAction>("actionPaste_in_place")->isEnabled());
        // The original moves after the copy, by a number typed into the tool bar.
        QNumEntry *x = positionX(*window);
        ASSERT_NE(x, nullptr);
        x->setFocus();
        x->selectAll();
        QTest::keyClicks(x, QStringLiteral("20"));
        QTest::keyClick(x, Qt::Key_Return);
        ASSERT_NEAR(centreOf(rect->boundingBox()).x, 20.0f, 1e-3f);
        canvas->setFocus();

        const Point2 onCanvas = canvas->worldToScreen(Point2(60, 70));
        const QPoint pixel(qRound(onCanvas.x), qRound(onCanvas.y));
        const QPoint overCanvas = canvas->mapToGlobal(pixel);
        const Point2 pointer = canvas->screenToWorld(pixel); // (60, 70) to the pixel
        const struct { const char *action; bool pointerOnCanvas; Point2 centre; } rows[] = {
            {"actionPaste", false, m.offCanvas},
            {"actionPaste", true, pointer},
            {"actionPaste_in_place", false, {100, 100}},
        };
        int shapes = 1;
        for (const auto &r : rows) {
            SCOPED_TRACE(testing::Message() << r.action << (r.pointerOnCanvas ? " over the canvas" : ""));
            QCursor::setPos(r.pointerOnCanvas ? overCanvas : window->mapToGlobal(QPoint(-500, -500)));
            const int steps = undoCount();
            child<QAction>(r.action)->trigger();
            ++shapes;
            EXPECT_EQ(CurrentDocument->shapeCount(), shapes);
            ASSERT_EQ(window->selection()->count(), 1);
            EXPECT_FALSE(CurrentSelection->contains(rect)) << "the copy is selected";
            const Rect2 b = CurrentSelection->bounds();
            EXPECT_NEAR(centreOf(b).x, r.centre.x, 1e-3f);
            EXPECT_NEAR(centreOf(b).y, r.centre.y, 1e-3f);
            EXPECT_NEAR(b.width, 20.0f, 1e-3f);
            EXPECT_EQ(undoCount(), steps + 1);
        }
        GlobalUndoManager.undo();
        EXPECT_EQ(CurrentDocument->shapeCount(), shapes - 1) << "one undo takes one paste";
        CurrentSelection->clear();
    }
    QGuiApplication::clipboard()->clear();
    GlobalPrefs->useSystemClipboard = system;
}

// What the window keeps for the next start: the aspect lock and the anchor of the numeric
// read-outs. At the next start the anchor shows as chosen and a typed width keeps
// the chosen corner where it is: the lower left corner of the 20 x 10 rectangle at (90, 95)
// stays put while it grows to 40 mm.
TEST_F(LayerWindowTest, TheReadoutAnchorAndAspectLockComeBackAtTheNextStart)
{
    shownWithASelectedRect(*window);
    auto *anchor = child<QWidget>("tbNumericEdits")->findChild<QAbstractButton *>(QStringLiteral("rb_BL"));
    ASSERT_TRUE(anchor && anchor->isEnabled());
    anchor->click();
    ASSERT_TRUE(anchor->isChecked());
    QAction *lock = child<QAction>("actionLock_Aspect");
    const bool locked = !lock->isChecked();
    lock->trigger();
    ASSERT_EQ(lock->isChecked(), locked);
    script.answerChoice(1); // "Save Project?": discard the rectangle
    window->close();
    CurrentSelection->clear();
    window.reset();

    window = std::make_unique<MainWindow>();
    RectShape *rect = shownWithASelectedRect(*window);
    EXPECT_EQ(child<QAction>("actionLock_Aspect")->isChecked(), locked);
    auto *shown = child<QWidget>("tbNumericEdits")->findChild<QAbstractButton *>(QStringLiteral("rb_BL"));
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isChecked()) << "the anchor the read-outs act about is the one shown";
    if (child<QAction>("actionLock_Aspect")->isChecked())
        child<QAction>("actionLock_Aspect")->trigger();
    const QList<QXYControl *> controls = window->findChildren<QXYControl *>();
    ASSERT_GE(controls.size(), 2);
    QNumEntry *width = controls.at(1)->xEntry();
    width->setFocus();
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("40"));
    QTest::keyClick(width, Qt::Key_Return);
    const Rect2 b = rect->boundingBox();
    EXPECT_NEAR(b.width, 40.0f, 1e-3f);
    EXPECT_NEAR(b.x, 90.0f, 1e-3f);
    EXPECT_NEAR(b.y, 95.0f, 1e-3f);
    CurrentSelection->clear();
}

// A picture imported and exported again as a picture is the same picture, the right way up and
// round: a 3 x 2 image with one red corner pixel comes back with that corner dark (the picture as
// processed for engraving), and the export's folder is remembered.
TEST_F(LayerWindowTest, AnImportedPictureExportsAsTheSamePicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage source(3, 2, QImage::Format_RGB32);
    source.fill(Qt::white);
    source.setPixel(0, 0, qRgb(255, 0, 0));
    const QString in = dir.filePath(QStringLiteral("corner.png"));
    ASSERT_TRUE(source.save(in));
    script.answerFiles({in});
    window->on_actionImport_triggered();
    ASSERT_EQ(CurrentDocument->shapeCount(), 1);
    ASSERT_EQ(CurrentDocument->firstShape()->type(), int(Shape::Kind_Bitmap));
    select({CurrentDocument->firstShape()});
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    const QString out = dir.filePath(QStringLiteral("out/back.png"));
    script.answerFiles({out});
    child<QAction>("actionExport")->trigger();
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Export selected vectors to file"));
    EXPECT_TRUE(script.lastFilters.contains(QStringLiteral("PNG file (*.png)")));
    QImage back(out);
    ASSERT_FALSE(back.isNull()) << "nothing written";
    ASSERT_EQ(back.size(), source.size());
    // The picture as processed for engraving (grey): the red corner is dark, the rest white.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const bool corner = x == 0 && y == 0;
            EXPECT_EQ(qGray(back.pixel(x, y)) < 200, corner) << x << "," << y;
        }
    EXPECT_EQ(GlobalPrefs->lastExportPath, dir.filePath(QStringLiteral("out")));
    CurrentSelection->clear();
}
