// The design by keyboard alone: which widget holds the keys after the file commands, how the keys
// come back to the canvas from the docks, and where Delete acts while a dock holds the focus.
#include "WindowStepsFixture.h"

#include "CutLibrary.h"
#include "DockTabs.h"
#include "ProjectFile.h"

#include <QDockWidget>
#include <QTabBar>
#include <QTreeWidget>

namespace {

// Two squares 10 mm wide, SVG x 10..20 and 30..40.
const QByteArray TwoSquaresSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\">"
    "<rect x=\"10\" y=\"80\" width=\"10\" height=\"10\" fill=\"none\" stroke=\"#000000\"/>"
    "<rect x=\"30\" y=\"80\" width=\"10\" height=\"10\" fill=\"none\" stroke=\"#000000\"/></svg>";

Rect2 boundsOfAll()
{
    Rect2 box = CurrentDocument->firstShape()->boundingBox();
    for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
        box.include(s->boundingBox());
    return box;
}

class CanvasKeysTest : public WindowStepsTest
{
protected:
    void SetUp() override
    {
        WindowStepsTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        LoadedCutLibrary() = CutLibrary();
        window->resize(1200, 800);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        canvas = child<EditWindow>("ewEdit");
        ASSERT_NE(canvas, nullptr);
        keysOnCanvasAtStart = canvasHasKeys();
        // A machine connected: its console and the Laser panel's job buttons take the focus.
        ASSERT_NE(connectMachine(), nullptr);
    }
    void TearDown() override
    {
        WindowStepsTest::TearDown();
        LoadedCutLibrary() = CutLibrary();
    }
    // A key to whatever holds the focus, as the keyboard sends it.
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *target = QApplication::focusWidget();
        QTest::keyClick(target ? target : window.get(), key, mods);
    }
    bool canvasHasKeys()
    {
        return QTest::qWaitFor([&] { return QApplication::focusWidget() == canvas; }, 5000);
    }
    // The widget of a dock, its tab raised, with the focus.
    QWidget *focusIn(const char *dockName, const char *widgetName)
    {
        auto *dock = window->findChild<QDockWidget *>(QLatin1String(dockName));
        EXPECT_NE(dock, nullptr) << dockName;
        if (!dock)
            return nullptr;
        dock->show();
        dock->raise();
        auto *w = dock->findChild<QWidget *>(QLatin1String(widgetName));
        EXPECT_NE(w, nullptr) << widgetName;
        if (!w)
            return nullptr;
        if (dock->isFloating())
            dock->activateWindow();
        w->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == w; }, 5000)) << widgetName;
        return w;
    }
    QString file(const QString &name, const QByteArray &bytes) const
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        return path;
    }
    // A project holding one 10 mm square with its lower-left corner at (10, 20).
    QString squareProject() const
    {
        ProjectDocument doc;
        auto *r = new RectShape(10, 10);
        r->translate(Point2(15, 25));
        r->cutSetting = layerCutSetting(1, false);
        doc.addShape(r, true);
        const QString path = dir.filePath(QStringLiteral("square.ztrl2"));
        QString error;
        EXPECT_TRUE(ProjectFile::saveProjectFile(doc, path, 1, QString(), &error)) << error.toStdString();
        return path;
    }

    QTemporaryDir dir;
    EditWindow *canvas = nullptr;
    bool keysOnCanvasAtStart = false;
};

} // namespace

// Each file command leaves the keys on the canvas, wherever they were before (the Laser panel's
// Pause button is where they sat after Open, and the arrows walked along its buttons): the design
// is then selected and moved by keys alone. With the nudge step at 2.5 mm, Right three times moves
// everything 7.5 mm to the right and not up or down.
TEST_F(CanvasKeysTest, FileCommandsLeaveTheKeysOnTheCanvasSoThatArrowsNudge)
{
    EXPECT_TRUE(keysOnCanvasAtStart) << "the new design at start has the keys";
    GlobalPrefs->normalMoveIncrement = 2.5f;
    GlobalPrefs->groupImportedShapes = false;
    const QString project = squareProject();
    const QString svg = file(QStringLiteral("two.svg"), TwoSquaresSvg);
    const struct
    {
        const char *what;
        Qt::Key key;
        QString answer; // the file the dialog returns; none for New
        int shapes;     // in the design afterwards
    } rows[] = {
        {"File New", Qt::Key_N, QString(), 0},
        {"File Open", Qt::Key_O, project, 1},
        {"File Import", Qt::Key_I, svg, 3},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NE(focusIn("dwLaser", "pbPause"), nullptr);
        if (!row.answer.isEmpty())
            script.answerFiles({row.answer});
        press(row.key, Qt::ControlModifier);
        ASSERT_EQ(CurrentDocument->shapeCount(), row.shapes);
        EXPECT_TRUE(canvasHasKeys());
        if (row.shapes == 0)
            continue;
        press(Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(CurrentSelection->count(), row.shapes);
        const Rect2 before = boundsOfAll();
        for (int n = 0; n < 3; ++n)
            press(Qt::Key_Right);
        const Rect2 after = boundsOfAll();
        EXPECT_NEAR(after.x - before.x, 7.5f, 1e-3f);
        EXPECT_NEAR(after.y - before.y, 0.0f, 1e-3f);
        EXPECT_NEAR(after.width, before.width, 1e-3f);
        EXPECT_EQ(QApplication::focusWidget(), canvas);
    }
}

// Tab reaches the canvas from the Laser panel's buttons. The canvas took the focus only from a
// click, so no key brought the keys back to the design.
TEST_F(CanvasKeysTest, TheCanvasIsATabStop)
{
    QWidget *start = focusIn("dwLaser", "pbPause");
    ASSERT_NE(start, nullptr);
    QStringList walked;
    for (int n = 0; n < 200 && QApplication::focusWidget() != canvas; ++n) {
        press(Qt::Key_Tab);
        walked << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("-"));
    }
    EXPECT_EQ(QApplication::focusWidget(), canvas) << walked.join(' ').toStdString();
}

// Escape in a dock's list or button gives the canvas the keys and leaves the selection for the
// keys that follow (a docked or a floating dock alike); a box that takes typed text keeps Escape.
TEST_F(CanvasKeysTest, EscapeInADocksListOrButtonGivesTheCanvasTheKeys)
{
    Shape *a = rect("A", 0, 0);
    const struct
    {
        const char *dock;
        const char *widget;
        bool floating;
        bool toCanvas;
    } rows[] = {
        {"dwLaser", "pbPause", false, true},           {"dwLaser", "pbDevices", false, true},
        {"dwCuts", "tvCutSettings", false, true},      {"dwCuts", "pbIncPriority", false, true},
        {"dwCutLibrary", "twCuts", false, true},       {"dwCutLibrary", "pbLoad", false, true},
        {"dwConsole", "teConsole", false, true},       {"dwConsole", "pbMacro_0", false, true},
        {"dwArtBrowser", "lwContent", false, true},    {"dwCutLibrary", "twCuts", true, true},
        {"dwConsole", "leCommand", false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.dock) + " " + row.widget + (row.floating ? " floating" : ""));
        auto *dock = window->findChild<QDockWidget *>(QLatin1String(row.dock));
        ASSERT_NE(dock, nullptr);
        dock->setFloating(row.floating);
        select({a});
        QWidget *holder = focusIn(row.dock, row.widget);
        ASSERT_NE(holder, nullptr);
        press(Qt::Key_Escape);
        if (row.toCanvas)
            EXPECT_TRUE(canvasHasKeys());
        else
            EXPECT_EQ(QApplication::focusWidget(), holder);
        EXPECT_TRUE(CurrentSelection->contains(a)) << "the selection stays";
        dock->setFloating(false);
    }
    // On the canvas Escape deselects, as before.
    canvas->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(canvasHasKeys());
    press(Qt::Key_Escape);
    EXPECT_FALSE(CurrentSelection->contains(a));
}

// Delete and Backspace in a list that deletes its own rows act there (the material library asks
// about its entry) or not at all, and in the console never: they once fell through to the window
// and deleted the design's selection. On the canvas they delete the selection.
TEST_F(CanvasKeysTest, DeleteInAListWithItsOwnDeleteOrInTheConsoleLeavesTheDesign)
{
    CutLibrary lib;
    lib.addEntry(QStringLiteral("Ply"), 3.0f, QStringLiteral("Cut"), QString(), CutSetting(), false);
    lib.addEntry(QStringLiteral("Ply"), 3.0f, QStringLiteral("Score"), QString(), CutSetting(), false);
    const QString libraryPath = dir.filePath(QStringLiteral("lib.czt"));
    ASSERT_TRUE(lib.save(libraryPath));
    script.answerFiles({libraryPath});
    child<QPushButton>("pbLoad")->click();
    ASSERT_EQ(LoadedCutLibrary().filePath, libraryPath);
    auto *library = child<QTreeWidget>("twCuts");
    const auto entryItem = [&](const QString &text) -> QTreeWidgetItem * {
        const QList<QTreeWidgetItem *> found = library->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    };
    ASSERT_NE(entryItem(QStringLiteral("Cut")), nullptr);
    rect("A", 0, 0);
    rect("B", 20, 0);
    const struct
    {
        const char *what;
        const char *dock;
        const char *widget;
        Qt::Key key;
        const char *entry;  // the library entry made current first; none: no entry
        int answer;         // to the library's question: -1 none asked
        int entriesAfter;   // in the loaded library
        bool designDeleted; // the two squares gone
    } rows[] = {
        {"library list, entry, Delete, No", "dwCutLibrary", "twCuts", Qt::Key_Delete, "Cut", 0, 2, false},
        {"library list, entry, Backspace, Yes", "dwCutLibrary", "twCuts", Qt::Key_Backspace, "Score", 1, 1, false},
        {"library list, no entry", "dwCutLibrary", "twCuts", Qt::Key_Delete, nullptr, -1, 1, false},
        {"console line", "dwConsole", "leCommand", Qt::Key_Delete, nullptr, -1, 1, false},
        {"console line, Backspace", "dwConsole", "leCommand", Qt::Key_Backspace, nullptr, -1, 1, false},
        {"console text", "dwConsole", "teConsole", Qt::Key_Delete, nullptr, -1, 1, false},
        {"console macro button", "dwConsole", "pbMacro_0", Qt::Key_Backspace, nullptr, -1, 1, false},
        {"art library list", "dwArtBrowser", "lwContent", Qt::Key_Backspace, nullptr, -1, 1, false},
        {"canvas", nullptr, "ewEdit", Qt::Key_Delete, nullptr, -1, 1, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        select({CurrentDocument->firstShape(), CurrentDocument->firstShape()->nextShape()});
        QWidget *holder = nullptr;
        if (row.dock) {
            holder = focusIn(row.dock, row.widget);
        } else {
            holder = canvas;
            canvas->setFocus(Qt::TabFocusReason);
            EXPECT_TRUE(canvasHasKeys());
        }
        ASSERT_NE(holder, nullptr);
        library->setCurrentItem(row.entry ? entryItem(QLatin1String(row.entry)) : nullptr);
        if (!row.entry)
            library->clearSelection();
        if (row.answer >= 0)
            script.answerMessage(row.answer == 1);
        auto *line = qobject_cast<QLineEdit *>(holder);
        if (line) {
            line->setText(QStringLiteral("G0"));
            line->setCursorPosition(1);
        }
        const int asked = script.questions().size();
        press(row.key);
        QStringList titles;
        for (int q = asked; q < script.questions().size(); ++q)
            titles << script.questions().at(q).title;
        EXPECT_EQ(titles, row.answer >= 0 ? QStringList{QStringLiteral("Delete Library Entry")} : QStringList());
        EXPECT_EQ(LoadedCutLibrary().entriesById.size(), row.entriesAfter);
        EXPECT_EQ(CurrentDocument->shapeCount(), row.designDeleted ? 0 : 2);
        if (line) // the key is the line's own
            EXPECT_EQ(line->text(), row.key == Qt::Key_Delete ? QStringLiteral("G") : QStringLiteral("0"));
        EXPECT_EQ(QApplication::focusWidget(), holder) << "the focus stays where it was";
        if (CurrentDocument->shapeCount() != 2)
            action("actionUndo")->trigger();
        ASSERT_EQ(CurrentDocument->shapeCount(), 2) << "both squares back for the next row";
    }
}

// Tab on the canvas walks the design's shapes (Shift+Tab back) and, with no shape after the
// selection (or before it), passes the focus on, to a dock's widget the user sees; Tab and
// Shift+Tab from there come round to the canvas again. The walk went round the shapes for good
// (and an empty design kept the keys), so the docks were out of the keyboard's reach.
TEST_F(CanvasKeysTest, TabWalksTheShapesAndThenLeavesTheCanvasForTheDocks)
{
    // A widget of a dock, or the tabs of a group of docks, shown.
    const auto inADock = [this](QWidget *w) {
        if (!w || !w->isVisible() || !w->isEnabled())
            return false;
        if (qobject_cast<QTabBar *>(w) && w->parentWidget() == window.get())
            return true;
        for (QWidget *p = w; p; p = p->parentWidget())
            if (qobject_cast<QDockWidget *>(p))
                return true;
        return false;
    };
    const struct
    {
        const char *what;
        int shapes;
        Qt::KeyboardModifiers mods;
        QVector<int> walk; // the shape selected after each key before the canvas lets go
    } rows[] = {
        {"Tab, empty design", 0, Qt::NoModifier, {}},
        {"Shift+Tab, empty design", 0, Qt::ShiftModifier, {}},
        {"Tab, three shapes", 3, Qt::NoModifier, {0, 1, 2}},
        {"Shift+Tab, three shapes", 3, Qt::ShiftModifier, {2, 1, 0}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        CurrentSelection->clear();
        while (Shape *s = CurrentDocument->firstShape()) {
            CurrentDocument->removeShape(s, true);
            delete s;
        }
        QVector<Shape *> shapes;
        for (int k = 0; k < row.shapes; ++k)
            shapes << rect(QString::number(k), 20.0f * k, 0);
        canvas->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(canvasHasKeys());
        for (int k : row.walk) {
            press(Qt::Key_Tab, row.mods);
            ASSERT_EQ(QApplication::focusWidget(), canvas);
            EXPECT_EQ(CurrentSelection->shapes, QVector<Shape *>{shapes.at(k)});
        }
        press(Qt::Key_Tab, row.mods);
        QWidget *reached = QApplication::focusWidget();
        ASSERT_NE(reached, canvas) << "the canvas lets go";
        EXPECT_TRUE(inADock(reached)) << reached->metaObject()->className() << " " << reached->objectName().toStdString();
        if (!row.walk.isEmpty())
            EXPECT_EQ(CurrentSelection->shapes, QVector<Shape *>{shapes.at(row.walk.last())}) << "kept";
        QStringList walked;
        for (int n = 0; n < 300 && QApplication::focusWidget() != canvas; ++n) {
            press(Qt::Key_Tab, row.mods);
            walked << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("-"));
        }
        EXPECT_EQ(QApplication::focusWidget(), canvas) << walked.join(' ').toStdString();
    }
}

namespace {

// What the user sees of a widget: it is shown and some of it lies on the window (a dock tabbed
// behind another stays shown, moved off the window).
bool seenOnWindow(QWidget *w)
{
    return w && w->isVisible() && !w->visibleRegion().isEmpty();
}

// A stop by its name, after its dock's (two docks have a "pbSave"), or by its class.
QString stopName(QWidget *w)
{
    if (!w)
        return QStringLiteral("(no focus)");
    QString name = w->objectName().isEmpty() ? QLatin1String(w->metaObject()->className()) : w->objectName();
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<QDockWidget *>(p))
            return p->objectName() + QLatin1Char('.') + name;
    return name;
}

} // namespace

// Every stop of the Tab round is a control the user sees, in the default layout and in the
// laptop's (a window taller than its screen: the Laser dock is one of the Cuts tabs). The docks
// tabbed behind the raised one are passed over: the round took 87 keys, about 60 of them on the
// Move, Console, Variable Text, Camera and material library docks with nothing shown, and on the
// laptop the Laser dock's Home took the keys unseen, so that Space homed the machine. Shift+Tab
// walks the same round backwards. A dock tabbed behind is reached by its tab: raised with the
// arrow keys, its controls join the round and those of the dock it covers leave it.
TEST_F(CanvasKeysTest, TheTabRoundStopsOnlyOnControlsTheUserSees)
{
    const auto walk = [this](Qt::KeyboardModifiers mods, QStringList &stops, QStringList &unseen) {
        stops.clear();
        unseen.clear();
        canvas->setFocus(Qt::MouseFocusReason);
        if (!canvasHasKeys())
            return false;
        for (int n = 0; n < 300; ++n) {
            press(Qt::Key_Tab, mods);
            QWidget *holder = QApplication::focusWidget();
            if (holder == canvas)
                return true;
            stops << stopName(holder);
            if (!seenOnWindow(holder))
                unseen << stopName(holder);
            if (!holder)
                return false;
        }
        return false;
    };
    // The dock tabs with that title, raised by the keys: Tab to them, then the arrows.
    const auto raiseByKeys = [this](const QString &title) {
        canvas->setFocus(Qt::MouseFocusReason);
        if (!canvasHasKeys())
            return false;
        for (int n = 0; n < 300; ++n) {
            press(Qt::Key_Tab);
            auto *tabs = qobject_cast<QTabBar *>(QApplication::focusWidget());
            if (!tabs)
                continue;
            int wanted = -1;
            for (int k = 0; k < tabs->count(); ++k)
                if (tabs->tabText(k) == title)
                    wanted = k;
            if (wanted < 0)
                continue;
            for (int k = 0; k < tabs->count() && tabs->currentIndex() != wanted; ++k)
                press(tabs->currentIndex() < wanted ? Qt::Key_Right : Qt::Key_Left);
            QCoreApplication::processEvents();
            return tabs->currentIndex() == wanted;
        }
        return false;
    };
    auto *cuts = child<QDockWidget>("dwCuts");
    auto *laser = child<QDockWidget>("dwLaser");
    const struct
    {
        const char *what;
        bool laptop;       // the layout laid anew on a screen lower than the window
        const char *raise; // the title of the dock tab raised by the keys
        QStringList in, out;
    } rows[] = {
        // In this order: the laptop layout, once laid, stays.
        {"default layout", false, nullptr,
         {"dwCuts.tvCutSettings", "dwLaser.pbHome", "dwLaser.pbStop", "dwLaser.pbDevices"},
         {"dwMove.pbJogXPos", "dwMove.pbHomeXY", "dwConsole.leCommand", "dwConsole.pbMacro_0", "dwVariableText.sbCurrent",
          "dwCamera.cbCamera", "dwCutLibrary.twCuts"}},
        {"default layout, the Move tab raised", false, "Move",
         {"dwMove.pbJogXPos", "dwMove.pbHomeXY", "dwLaser.pbHome"},
         {"dwCuts.tvCutSettings", "dwConsole.leCommand"}},
        {"laptop layout", true, nullptr,
         {"dwCuts.tvCutSettings", "dwCuts.pbDeleteLayer"},
         {"dwLaser.pbHome", "dwLaser.pbStop", "dwLaser.pbFrame", "dwLaser.pbDevices", "dwMove.pbJogXPos",
          "dwConsole.leCommand", "dwCutLibrary.twCuts"}},
        {"laptop layout, the Laser tab raised", true, "Laser",
         {"dwLaser.pbHome", "dwLaser.pbStop", "dwLaser.pbDevices"},
         {"dwCuts.tvCutSettings", "dwMove.pbJogXPos"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        if (row.laptop && !window->tabifiedDockWidgets(cuts).contains(laser)) {
            action("actionReset_to_Default_Layout")->trigger();
            QCoreApplication::processEvents();
            ASSERT_TRUE(window->tabifiedDockWidgets(cuts).contains(laser)) << "the laptop's layout";
            ASSERT_TRUE(seenOnWindow(cuts));
            ASSERT_FALSE(seenOnWindow(laser)) << "the Laser dock behind the Cuts";
        }
        if (row.raise)
            ASSERT_TRUE(raiseByKeys(QLatin1String(row.raise)));
        QStringList forward, backward, unseen;
        EXPECT_TRUE(walk(Qt::NoModifier, forward, unseen)) << "Tab comes round to the canvas: "
                                                           << forward.join(' ').toStdString();
        EXPECT_TRUE(unseen.isEmpty()) << "Tab stops out of sight: " << unseen.join(' ').toStdString();
        EXPECT_TRUE(walk(Qt::ShiftModifier, backward, unseen)) << "Shift+Tab comes round to the canvas: "
                                                               << backward.join(' ').toStdString();
        EXPECT_TRUE(unseen.isEmpty()) << "Shift+Tab stops out of sight: " << unseen.join(' ').toStdString();
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(backward, forward) << "the same round both ways";
        for (const QString &stop : row.in)
            EXPECT_TRUE(forward.contains(stop)) << stop.toStdString() << " in " << forward.join(' ').toStdString();
        for (const QString &stop : row.out)
            EXPECT_FALSE(forward.contains(stop)) << stop.toStdString() << " in " << forward.join(' ').toStdString();
    }
}

// The keys on a control of a dock that goes out of sight go to the canvas: when another tab of
// its group is clicked (the tab bar takes no keys from a click), when it is closed, and when the
// layout is laid anew with it behind the Cuts tabs. They stayed on the Laser dock's Home, so that
// Space homed a machine nobody saw the button of.
TEST_F(CanvasKeysTest, TheKeysLeaveADockThatGoesOutOfSight)
{
    auto *laser = child<QDockWidget>("dwLaser");
    auto *home = laser->findChild<QWidget *>(QStringLiteral("pbHome"));
    ASSERT_NE(home, nullptr);
    const auto clickTab = [this](const QString &title) {
        int index = -1;
        QTabBar *tabs = tabsWith(window.get(), title, index);
        if (!tabs)
            return false;
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(index).center());
        return tabs->currentIndex() == index;
    };
    const struct
    {
        const char *what;
        std::function<void()> hide;
    } rows[] = {
        {"the material library's tab clicked",
         [&] { ASSERT_TRUE(clickTab(child<QDockWidget>("dwCutLibrary")->windowTitle())); }},
        {"closed from the Window menu", [&] { laser->toggleViewAction()->trigger(); }},
        // Last: the laptop's layout stays.
        {"laid behind the Cuts tabs by Reset to Default Layout (a screen lower than the window)",
         [&] {
             action("actionReset_to_Default_Layout")->trigger();
             ASSERT_TRUE(window->tabifiedDockWidgets(child<QDockWidget>("dwCuts")).contains(laser));
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        if (!laser->isVisible())
            laser->toggleViewAction()->trigger();
        ASSERT_TRUE(clickTab(laser->windowTitle()));
        ASSERT_TRUE(seenOnWindow(home));
        // Home by the keys: Tab from the canvas.
        canvas->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(canvasHasKeys());
        for (int n = 0; n < 300 && QApplication::focusWidget() != home; ++n)
            press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), home);
        row.hide();
        QCoreApplication::processEvents();
        ASSERT_FALSE(seenOnWindow(home)) << "the dock out of sight";
        EXPECT_EQ(QApplication::focusWidget(), canvas) << stopName(QApplication::focusWidget()).toStdString();
    }
}

// The control Tab leaves the canvas for draws its focus, as every later stop does: the canvas
// hands the keys on from its Tab shortcut, and the first stop (the Cuts dock's Delete Layer) was
// drawn as if it had none, so the user lost the focus at once.
TEST_F(CanvasKeysTest, TheFirstStopAfterTheCanvasShowsItsFocus)
{
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_TRUE(canvasHasKeys());
    press(Qt::Key_Tab);
    QWidget *stop = QApplication::focusWidget();
    ASSERT_TRUE(stop && stop != canvas && seenOnWindow(stop));
    const QImage focused = stop->grab().toImage();
    // The same control without the keys.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_TRUE(canvasHasKeys());
    const QImage plain = stop->grab().toImage();
    EXPECT_NE(focused, plain) << stopName(stop).toStdString() << " looks the same with the keys as without";
}

// The canvas shows when it holds the keys, as every other stop of the round does: a frame along
// its edge in the highlight colour, gone when Shift+Tab hands the keys on (to the round's last
// stop) and back when Tab returns them. It drew none, so the round seemed to lose the focus there.
TEST_F(CanvasKeysTest, TheCanvasShowsWhenItHoldsTheKeys)
{
    const QColor highlight = canvas->palette().color(QPalette::Highlight);
    // The middle of the left edge and of the bottom edge, inside the frame.
    const auto framed = [&] {
        const QImage shot = canvas->grab().toImage();
        const int w = EditWindow::FocusFrameWidth;
        return shot.pixelColor(w - 1, shot.height() / 2) == highlight
               && shot.pixelColor(shot.width() / 2, shot.height() - w) == highlight;
    };
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_TRUE(canvasHasKeys());
    EXPECT_TRUE(framed()) << "no frame with the keys";
    press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_NE(QApplication::focusWidget(), canvas);
    EXPECT_FALSE(framed()) << "a frame without the keys";
    press(Qt::Key_Tab);
    ASSERT_TRUE(canvasHasKeys());
    EXPECT_TRUE(framed()) << "no frame with the keys back by Tab";
}
