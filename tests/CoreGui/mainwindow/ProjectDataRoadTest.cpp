// The project's own data through the window's commands: what Save writes when a number is still
// being typed, and what Copy and Paste give with the program's private clipboard.
#include "CanvasDrag.h"
#include "LayerWindowFixture.h"

#include "LaserEvent.h"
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
#include <QDockWidget>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// The window shown, one 20 x 10 rectangle centred at (100, 100) made as a step (on the given
// layer), chosen with the selection tool.
RectShape *shownWithASelectedRect(MainWindow &window, CutSetting *layer = nullptr)
{
    window.resize(1200, 800);
    window.show();
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *rect = new RectShape(20, 10);
    if (layer)
        rect->cutSetting = layer;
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

// Types 150 over the position's X without Enter: the box keeps the focus, the value still being typed.
void typeXWithoutEnter(MainWindow &window, QNumEntry *&x)
{
    x = positionX(window);
    ASSERT_NE(x, nullptr);
    x->setFocus();
    x->selectAll();
    QTest::keyClicks(x, QStringLiteral("150"));
    ASSERT_TRUE(x->hasFocus());
}

Point2 centreOf(const Rect2 &b)
{
    return Point2(b.x + b.width / 2, b.y + b.height / 2);
}

// The first sub-layer's interval of the layer of the given index as a project file holds it (the
// default when the file leaves it out); -1 when the file has no such layer.
float savedInterval(const QString &path, int layerIndex)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1.0f;
    QXmlStreamReader r(&file);
    int depth = 0; // within a layer's element: 1 on it, 2 on its own values
    int index = -1;
    float interval = SubLayer().interval;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            if (depth == 0 && r.name() != QLatin1String("CutSetting"))
                continue;
            if (++depth == 1) {
                index = -1;
                interval = SubLayer().interval;
            } else if (depth == 2) {
                const QString value = r.attributes().value(QLatin1String("Value")).toString();
                if (r.name() == QLatin1String("index"))
                    index = value.toInt();
                else if (r.name() == QLatin1String("interval"))
                    interval = value.toFloat();
            }
        } else if (r.isEndElement() && depth > 0 && --depth == 0 && index == layerIndex) {
            return interval;
        }
    }
    return -1.0f;
}

// The dock floating in a window of its own, the active one, as after the user dragged it out and
// clicked into it.
void floatAndActivate(QDockWidget *dock)
{
    ASSERT_NE(dock, nullptr);
    dock->setFloating(true);
    dock->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dock));
    QApplication::setActiveWindow(dock);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dock));
}

} // namespace

// Save first takes the focus from the field: a position typed without Enter is in the file, and the
// file's folder becomes the one the next Save offers.
TEST_F(LayerWindowTest, SaveTakesTheNumberStillBeingTyped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    RectShape *rect = shownWithASelectedRect(*window);
    QNumEntry *x = nullptr;
    ASSERT_NO_FATAL_FAILURE(typeXWithoutEnter(*window, x));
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

// Save takes a value still being typed in a floating panel too, by menu command and by key: the
// canvas taking the focus would not take it, as the panel's window, not the canvas's, is active.
TEST_F(LayerWindowTest, SaveTakesTheValueTypedInAFloatingPanel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    enum Road { SaveCommand, SaveAsCommand, CtrlShiftS, CtrlS };
    const struct {
        const char *what;
        Road road;
    } rows[] = {
        {"File > Save", SaveCommand},
        {"File > Save As", SaveAsCommand},
        {"Ctrl+Shift+S", CtrlShiftS},
        {"Ctrl+S", CtrlS},
    };
    CutSetting *layer = vectorLayers[1];
    SubLayer &sub = layer->subLayers.first();
    sub.type = 1;
    sub.interval = 0.1f;
    shownWithASelectedRect(*window, layer);
    SendLaserEvent(LE_LayersChanged);
    selectRow(layer);
    floatAndActivate(child<QDockWidget>("dwCuts"));
    auto *box = child<QAbstractSpinBox>("sbInterval");
    ASSERT_TRUE(box && box->isEnabled());
    int n = 0;
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        // Each row types a value of its own: 0.05, 0.06, ...
        const float typed = 0.04f + 0.01f * float(++n);
        const QString file = dir.filePath(QStringLiteral("floating%1.ztrl2").arg(n));
        const int asked = script.questions().size();
        type(box, QString::number(double(typed), 'f', 2), false);
        ASSERT_TRUE(box->hasFocus());
        ASSERT_NE(sub.interval, typed) << "nothing taken before the save";
        // Save asks for a name only the first time, Save As every time.
        const bool asksForName = n == 1 || r.road == SaveAsCommand || r.road == CtrlShiftS;
        if (asksForName)
            script.answerFiles({file});
        switch (r.road) {
        case SaveCommand:
            child<QAction>("action_Save")->trigger();
            break;
        case SaveAsCommand:
            child<QAction>("actionSave_As")->trigger();
            break;
        case CtrlShiftS:
        case CtrlS:
            QTest::keyPress(box, Qt::Key_S,
                            r.road == CtrlS ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
            // Every key let go, so that nothing after reads Ctrl held.
            QTest::keyRelease(box, Qt::Key_S);
            break;
        }
        EXPECT_EQ(script.questions().size(), asked + (asksForName ? 1 : 0));
        EXPECT_FLOAT_EQ(sub.interval, typed);
        EXPECT_FALSE(CurrentDocument->modified);
        EXPECT_FLOAT_EQ(savedInterval(CurrentDocument->filePath, 1), typed);
    }
    CurrentSelection->clear();
}

// The value still being typed when the project is closed is in the file that Save at "Save
// Project?" writes, whichever road closes it: the box takes it before the question, not when the
// window hides after it. Typed as the only change since the last save, it is a change to ask about.
// A width of 200 typed over 20 (aspect unlocked) leaves the height at 10; an interval of 0.05 typed
// over the layer's 0.1 is the layer's in the file.
TEST_F(LayerWindowTest, ClosingTheProjectSavesTheValueStillBeingTyped)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString other = dir.filePath(QStringLiteral("other.ztrl2"));
    {
        ProjectDocument empty;
        QString error;
        ASSERT_TRUE(ProjectFile::saveProjectFile(empty, other, 1, QString(), &error)) << error.toStdString();
    }
    enum Road { CloseWindow, FileNew, FileOpen };
    enum Box { ToolBarWidth, LayerInterval, FloatingLayerInterval };
    const struct {
        const char *what;
        Road road;
        Box box;
        bool savedBefore;
    } rows[] = {
        {"window closed, width in the tool bar", CloseWindow, ToolBarWidth, false},
        {"window closed, width the only change since Save", CloseWindow, ToolBarWidth, true},
        {"window closed, interval in the layer panel", CloseWindow, LayerInterval, false},
        {"window closed, interval in the floating layer panel", CloseWindow, FloatingLayerInterval, false},
        {"File > New, width in the tool bar", FileNew, ToolBarWidth, false},
        {"File > New, interval in the layer panel", FileNew, LayerInterval, false},
        {"File > Open, width in the tool bar", FileOpen, ToolBarWidth, false},
        {"File > Open, interval in the floating layer panel", FileOpen, FloatingLayerInterval, false},
    };
    int n = 0;
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        if (n > 0) {
            // A window of its own, whose layout no earlier row left (a floating dock).
            CurrentSelection->clear();
            window.reset();
            removeStoredPrefs();
            window = std::make_unique<MainWindow>();
            GlobalUndoManager.clear();
        }
        const QString file = dir.filePath(QStringLiteral("typed%1.ztrl2").arg(++n));
        CutSetting *layer = vectorLayers[1];
        SubLayer &sub = layer->subLayers.first();
        sub.type = 1;
        sub.interval = 0.1f;
        RectShape *rect = shownWithASelectedRect(*window, layer);
        if (child<QAction>("actionLock_Aspect")->isChecked())
            child<QAction>("actionLock_Aspect")->trigger();
        if (r.savedBefore) {
            script.answerFiles({file});
            child<QAction>("action_Save")->trigger();
            ASSERT_FALSE(CurrentDocument->modified);
        }
        QAbstractSpinBox *box = nullptr;
        if (r.box == ToolBarWidth) {
            const QList<QXYControl *> controls = window->findChildren<QXYControl *>();
            ASSERT_GE(controls.size(), 2);
            box = controls.at(1)->xEntry();
            type(box, QStringLiteral("200"), false);
        } else {
            SendLaserEvent(LE_LayersChanged);
            selectRow(layer);
            if (r.box == FloatingLayerInterval)
                floatAndActivate(child<QDockWidget>("dwCuts"));
            box = child<QAbstractSpinBox>("sbInterval");
            ASSERT_TRUE(box && box->isEnabled());
            type(box, QStringLiteral("0.05"), false);
        }
        ASSERT_TRUE(box->hasFocus());
        ASSERT_NEAR(rect->boundingBox().width, 20.0f, 1e-3f) << "nothing taken before the close";
        ASSERT_FLOAT_EQ(sub.interval, 0.1f) << "nothing taken before the close";
        const int asked = script.questions().size();
        if (r.road == FileOpen)
            script.answerFiles({other});
        script.answerChoice(0); // "Save Project?": Save
        if (!r.savedBefore)
            script.answerFiles({file});
        switch (r.road) {
        case CloseWindow:
            EXPECT_TRUE(window->close());
            break;
        case FileNew:
            child<QAction>("action_New")->trigger();
            break;
        case FileOpen:
            child<QAction>("action_Open")->trigger();
            break;
        }
        QStringList titles;
        for (int q = asked; q < script.questions().size(); ++q)
            titles << script.questions().at(q).title;
        EXPECT_TRUE(titles.contains(QStringLiteral("Save Project?"))) << titles.join(QLatin1Char('|')).toStdString();
        if (r.box == ToolBarWidth) {
            ProjectDocument back;
            ASSERT_TRUE(ProjectFile::readProjectFile(back, file));
            ASSERT_NE(back.firstShape(), nullptr);
            EXPECT_NEAR(back.firstShape()->boundingBox().width, 200.0f, 1e-3f);
            EXPECT_NEAR(back.firstShape()->boundingBox().height, 10.0f, 1e-3f);
        } else {
            EXPECT_FLOAT_EQ(savedInterval(file, 1), 0.05f);
        }
    }
    CurrentSelection->clear();
}

// The window deleted while a position is still being typed, as when the program ends with the
// box holding the focus: the box lets its focus go while the widgets are deleted, after the
// window's own members, and must report to nothing (the sanitizer builds saw the gone window).
TEST_F(LayerWindowTest, DeletedWhileANumberIsBeingTypedReportsToNothingGone)
{
    shownWithASelectedRect(*window);
    QNumEntry *x = nullptr;
    ASSERT_NO_FATAL_FAILURE(typeXWithoutEnter(*window, x));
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
