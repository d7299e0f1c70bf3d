// The selection, conversion and layer commands driven through the window's own actions and
// buttons: what the window hands them (its selection, the row chosen in the layer list, the
// focused field) and what comes back to the user (the selection, the canvas view, the list's
// order, the palette colours).
#include "LayerWindowFixture.h"

#include "CutLayer.h"
#include "DocumentFixtures.h"
#include "EditWindow.h"
#include "FakeJobProtocol.h"
#include "GroupShape.h"
#include "KeyboardModifiers.h"
#include "LaserEvent.h"
#include "MoveDockFakes.h"
#include "Palette.h"
#include "PolylineFixtures.h"
#include "PrintCutTarget.h"
#include "Protocol_JCZFiber.h"
#include "Protocol_Ruida.h"
#include "WorkArea.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <cstdlib>

namespace {

class SelectionAndLayerCommandsRoad : public LayerWindowTest
{
protected:
    void TearDown() override
    {
        if (bedGiven) {
            WorkArea::instance().setBedSize(Point2(0, 0));
            WorkArea::instance().setBedSizeSecondary(Point2(0, 0));
            bedGiven = false;
        }
        KeyboardModifiers::release();
        names.clear();
        LayerWindowTest::TearDown();
    }
    // The 600 x 400 mm bed, as activating such a device gives it (the two calls it makes).
    void giveBed()
    {
        WorkArea::instance().setBedSize(Point2(600, 400));
        WorkArea::instance().setBedSizeSecondary(Point2(600, 400));
        bedGiven = true;
    }
    QPoint rowCentre(int row)
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return tree()->visualRect(tree()->model()->index(row, 0)).center();
    }
    RectShape *rectAt(const QString &name, int slot, float x, float y, float w = 10, float h = 10)
    {
        auto *r = new RectShape(w, h);
        r->translate(Point2(x + w / 2, y + h / 2));
        r->cutSetting = layerCutSetting(slot, false);
        names.insert(r, name);
        return r;
    }
    RectShape *placeRect(const QString &name, int slot, float x, float y, float w = 10, float h = 10)
    {
        RectShape *r = rectAt(name, slot, x, y, w, h);
        CurrentDocument->addShape(r, true);
        return r;
    }
    PathShape *placePath(const QString &name, std::initializer_list<Point2> points, bool closed = false)
    {
        PathShape *p = makePolyline(points, closed);
        p->cutSetting = layerCutSetting(1, false);
        names.insert(p, name);
        CurrentDocument->addShape(p, true);
        return p;
    }
    QString selected() const
    {
        QStringList out;
        for (Shape *s : CurrentSelection->shapes)
            out << names.value(s, QStringLiteral("?"));
        return out.join(QLatin1Char(' '));
    }
    void trigger(const char *action)
    {
        QAction *a = child<QAction>(action);
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
    }
    void rebuild() { SendLaserEvent(LE_LayersChanged); }
    void showWindow()
    {
        window->resize(1200, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    static bool inDocument(const Shape *shape)
    {
        for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
            if (s == shape)
                return true;
        return false;
    }

    QHash<const Shape *, QString> names;
    bool bedGiven = false;
};

} // namespace

// The Edit menu's selection commands take the window's selection and the row chosen in the
// layer list; each step undoes to the selection (and the groups) it started from.
TEST_F(SelectionAndLayerCommandsRoad, SelectionMenuActsOnTheWindowsSelectionAndLayerRow)
{
    vectorLayers[2]->hide = true;
    Shape *a = placeRect("A", 1, 0, 0);                  // 10 x 10 = 100
    placeRect("H", 2, 20, 0);                           // on a hidden layer
    RectShape *m = rectAt("M", 1, 40, 0, 4, 4);          // in a mixed group
    GroupShape *g = groupOf({m, rectAt("N", 3, 60, 0, 30, 30)});
    names.insert(g, QStringLiteral("G"));
    CurrentDocument->addShape(g, true);
    Shape *e = placeRect("E", 3, 100, 0, 20, 5);         // the same area as A
    Shape *big = placeRect("B", 3, 130, 0, 40, 40);
    placeRect("C", 3, 140, 10, 6, 6);                    // inside B
    rebuild();
    ASSERT_EQ(rowNames(), (QStringList{"C01", "C02", "C03"}));

    const struct
    {
        const char *action;
        QVector<Shape *> before;
        CutSetting *row; // the layer row chosen first, or none
        const char *expected;
        const char *undoName;
        int groupMembersAfter; // members left in G after the step
    } rows[] = {
        {"actionSelect_All", {}, nullptr, "A G E B C", "Select objects", 2},
        {"actionInvert_Selection", {a, e}, nullptr, "H G B C", "Select objects", 2},
        {"actionSelect_layer_vectors", {}, vectorLayers[1], "A M", "Select layer shapes", 1},
        {"actionSelect_shapes_smaller_than_selected", {a}, nullptr, "A H M E C", "Select smaller shapes", 1},
        {"actionSelect_Contained_Shapes", {big}, nullptr, "B C", "Select objects", 2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.action);
        // The canvas leaves any other tool for the select tool first.
        trigger("actionRectangle");
        ASSERT_NE(window->currentTool(), 1);
        GlobalUndoManager.clear();
        select(row.before);
        const QString selectedBefore = selected();
        if (row.row)
            selectRow(row.row);
        trigger(row.action);
        EXPECT_EQ(selected(), QString::fromLatin1(row.expected));
        ASSERT_EQ(undoCount(), 1);
        EXPECT_EQ(GlobalUndoManager.undoText(), QString::fromLatin1(row.undoName));
        EXPECT_EQ(g->childCount(), row.groupMembersAfter);
        if (std::string(row.action) == "actionSelect_All" || std::string(row.action) == "actionInvert_Selection")
            EXPECT_EQ(window->currentTool(), 1);
        trigger("actionUndo");
        EXPECT_EQ(selected(), selectedBefore);
        EXPECT_EQ(g->childCount(), 2) << "the member is back in its group";
        EXPECT_EQ(m->parent, g);
        if (row.row)
            tree()->clearSelection();
    }

    // Lock records only when something changes; a second lock on the same shapes records nothing.
    GlobalUndoManager.clear();
    a->setUser(Shape::locked, true);
    select({a, e});
    trigger("actionLock_Selected_Shapes");
    EXPECT_EQ(undoCount(), 1);
    EXPECT_TRUE(e->testUser(Shape::locked));
    trigger("actionLock_Selected_Shapes");
    EXPECT_EQ(undoCount(), 1) << "already all locked";
    trigger("actionUnlock_Selected_Shapes");
    EXPECT_FALSE(a->testUser(Shape::locked));
    EXPECT_FALSE(e->testUser(Shape::locked));
    EXPECT_EQ(undoCount(), 2);
}

// Without a chosen layer row, with one that has nothing on it, or with a reference that is not a
// closed path, the commands change nothing; the last explains itself.
TEST_F(SelectionAndLayerCommandsRoad, SelectionMenuWithNothingToActOnChangesNothingOrExplains)
{
    placeRect("A", 1, 0, 0);
    Shape *open = placePath("P", {{0, 20}, {10, 20}, {10, 30}});
    Shape *bitmap = addBitmap(4);
    names.insert(bitmap, QStringLiteral("I"));
    rebuild();
    tree()->clearSelection();
    trigger("actionSelect_layer_vectors");
    select({});
    trigger("actionSelect_shapes_smaller_than_selected");
    trigger("actionSelect_Contained_Shapes");
    EXPECT_EQ(undoCount(), 0);
    EXPECT_TRUE(script.questions().isEmpty());

    const struct
    {
        Shape *reference;
        const char *text;
    } rows[] = {
        {bitmap, "The selected object is either a group or bitmap\nYou must select a basic closed path."},
        {open, "The selected object is either a compound shape or an open shape\nYou must select a basic closed path."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(names.value(row.reference).toStdString());
        select({row.reference});
        const int asked = script.questions().size();
        trigger("actionSelect_Contained_Shapes");
        ASSERT_EQ(script.questions().size(), asked + 1);
        EXPECT_EQ(script.questions().last().title, QStringLiteral("Not a compatible shape"));
        EXPECT_EQ(script.questions().last().text, QString::fromLatin1(row.text));
        EXPECT_EQ(undoCount(), 0);
        EXPECT_EQ(selected(), names.value(row.reference));
    }
}

// Select All with the keyboard in a number field selects the field's text, not the shapes.
TEST_F(SelectionAndLayerCommandsRoad, SelectAllInTheFocusedSpeedFieldSelectsItsText)
{
    placeRect("A", 1, 0, 0);
    rebuild();
    selectRow(vectorLayers[1]);
    showWindow();
    window->activateWindow();
    auto *speed = child<QDoubleSpinBox>("sbSpeed");
    ASSERT_TRUE(speed->isEnabled());
    speed->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(speed->hasFocus(), 10000);
    auto *edit = speed->findChild<QLineEdit *>();
    ASSERT_NE(edit, nullptr);
    edit->deselect();
    ASSERT_FALSE(edit->text().isEmpty());
    trigger("actionSelect_All");
    EXPECT_EQ(edit->selectedText(), edit->text());
    EXPECT_EQ(CurrentSelection->count(), 0);
    EXPECT_EQ(undoCount(), 0);
}

// Frame Selection centres the canvas on the selection, else on the whole design, else on the
// bed, and zooms so that the rectangle fills 96% of the view.
TEST_F(SelectionAndLayerCommandsRoad, FrameSelectionCentresTheCanvasOnWhatIsFramed)
{
    giveBed();
    showWindow();
    auto *canvas = child<EditWindow>("ewEdit");
    const Point2 view(600, 400);
    const auto expectFramed = [&](float x, float y, float w, float h) {
        trigger("actionFrame_Selection");
        EXPECT_NEAR(canvas->viewCentre().x, x + w / 2, 1e-3f);
        EXPECT_NEAR(canvas->viewCentre().y, y + h / 2, 1e-3f);
        EXPECT_NEAR(canvas->zoom(), std::min(view.x / w, view.y / h) * 0.96f, 1e-3f);
    };
    {
        SCOPED_TRACE("empty design: the bed");
        expectFramed(0, 0, 600, 400);
    }
    Shape *a = placeRect("A", 1, 10, 20, 30, 10);
    Shape *b = placeRect("B", 1, 60, 5, 20, 20);
    placeRect("C", 1, 200, 100, 10, 10);
    {
        SCOPED_TRACE("no selection: the design");
        expectFramed(10, 5, 200, 105);
    }
    {
        SCOPED_TRACE("the selection");
        select({b, a});
        expectFramed(10, 5, 70, 25);
        select({b});
        expectFramed(60, 5, 20, 20);
    }
    EXPECT_EQ(undoCount(), 0);
}

// The priority buttons act after their short delay; the first row does not move up, the last
// does not move down. Two clicks in a row run in click order.
TEST_F(SelectionAndLayerCommandsRoad, PriorityButtonsMoveTheChosenRowAndStopAtTheEnds)
{
    for (int slot : {1, 2, 3})
        placeRect(QStringLiteral("R%1").arg(slot), slot, 20.0f * slot, 0);
    rebuild();
    ASSERT_EQ(rowNames(), (QStringList{"C01", "C02", "C03"}));
    auto *up = child<QAbstractButton>("pbDecPriority");
    auto *down = child<QAbstractButton>("pbIncPriority");
    selectRow(vectorLayers[1]);
    up->click();   // the first row stays
    down->click(); // then moves one down
    QTRY_COMPARE_WITH_TIMEOUT(rowNames(), (QStringList{"C02", "C01", "C03"}), 10000);
    EXPECT_EQ(undoCount(), 1);
    selectRow(vectorLayers[1]);
    down->click();
    QTRY_COMPARE_WITH_TIMEOUT(rowNames(), (QStringList{"C02", "C03", "C01"}), 10000);
    selectRow(vectorLayers[1]);
    down->click(); // the last row stays
    up->click();
    QTRY_COMPARE_WITH_TIMEOUT(rowNames(), (QStringList{"C02", "C01", "C03"}), 10000);
    EXPECT_EQ(undoCount(), 3);
    EXPECT_EQ(vectorLayers[2]->priority, 0);
    EXPECT_EQ(vectorLayers[1]->priority, 1);
    EXPECT_EQ(vectorLayers[3]->priority, 2);
    trigger("actionUndo");
    EXPECT_EQ(rowNames(), (QStringList{"C02", "C03", "C01"}));
}

// Close Path closes the selected open paths whose ends lie within half a millimetre, as one
// step; locked paths and paths with a wider gap are left, and nothing to close records nothing.
TEST_F(SelectionAndLayerCommandsRoad, ClosePathClosesSmallGapsOfUnlockedPathsAsOneStep)
{
    PathShape *nearly = placePath("near", {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {0, 0.3f}});
    PathShape *alsoNearly = placePath("also", {{0, 30}, {20, 30}, {20, 50}, {0.4f, 30}});
    PathShape *locked = placePath("locked", {{30, 0}, {50, 0}, {50, 20}, {30, 20}, {30, 0.3f}});
    locked->setUser(Shape::locked, true);
    PathShape *wide = placePath("wide", {{60, 0}, {80, 0}, {80, 20}, {60, 20}, {60, 2.0f}});
    PathShape *closed = placePath("closed", {{90, 0}, {110, 0}, {110, 20}}, true);
    ASSERT_FALSE(nearly->isClosed());
    select({wide, closed});
    trigger("actionClose_Path");
    EXPECT_EQ(undoCount(), 0) << "nothing to close";
    EXPECT_FALSE(wide->isClosed());

    select({nearly, locked, wide, closed, alsoNearly});
    trigger("actionClose_Path");
    ASSERT_EQ(undoCount(), 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Close paths"));
    EXPECT_TRUE(nearly->isClosed());
    EXPECT_TRUE(alsoNearly->isClosed());
    EXPECT_FALSE(locked->isClosed());
    EXPECT_FALSE(wide->isClosed());
    trigger("actionUndo");
    EXPECT_FALSE(nearly->isClosed());
    EXPECT_FALSE(alsoNearly->isClosed());
}

// A "palette.json" in the preferences folder colours the window's palette when the window is
// made: strings that read as hexadecimal replace their slot's colour, anything else keeps it.
TEST_F(SelectionAndLayerCommandsRoad, PaletteFileColoursThePaletteButtonsAndTheLayerPanel)
{
    const QVector<QColor> compiled = paletteColours;
    const QString path = CachedPrefsDir() + QStringLiteral("/palette.json");
    QDir().mkpath(CachedPrefsDir());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(R"(["ff0000", 5, "zz", "0x00ff00"])");
    }
    TearDown();
    SetUp();
    QFile::remove(path);
    struct Restore
    {
        QVector<QColor> colours;
        ~Restore() { paletteColours = colours; }
    } restore{compiled};

    const struct
    {
        int slot;
        QRgb colour;
    } rows[] = {
        {0, 0xffff0000u},
        {1, defaultPaletteColour(1).rgb()},
        {2, defaultPaletteColour(2).rgb()},
        {3, 0xff00ff00u},
        {4, defaultPaletteColour(4).rgb()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.slot);
        EXPECT_EQ(paletteLayers[row.slot]->colour.rgb(), row.colour);
        const QImage icon = paletteAction(row.slot)->icon().pixmap(128, 128).toImage();
        EXPECT_EQ(icon.pixel(1, 1) | 0xff000000u, row.colour) << "the palette button shows the colour";
    }
    placeRect("A", 3, 0, 0);
    rebuild();
    selectRow(vectorLayers[3]);
    EXPECT_EQ(child<QLabel>("lblCutColor")->styleSheet(), QStringLiteral("QLabel { background-color : #00ff00; }"));
}

// A layer of two sub-layers: the tab bar chooses the sub-layer the panel shows and edits; an
// interval typed but not yet committed goes to the sub-layer it was typed for, not to the next.
TEST_F(SelectionAndLayerCommandsRoad, SubLayerTabsChooseWhatThePanelShowsAndEdits)
{
    CutSetting *s = vectorLayers[1];
    SubLayer &first = s->subLayers.first();
    first.type = 1;
    first.speed = 100.0f;
    first.interval = 0.1f;
    first.numPasses = 1;
    SubLayer second;
    second.type = 1;
    second.speed = 250.0f;
    second.interval = 0.2f;
    second.numPasses = 3;
    s->subLayers.append(second);
    placeRect("A", 1, 0, 0);
    rebuild();
    showWindow();
    window->activateWindow();
    selectRow(s);
    auto *tabs = child<QTabBar>("tabCuts");
    auto *speed = child<QDoubleSpinBox>("sbSpeed");
    auto *passes = child<QSpinBox>("sbNumberOfPasses");
    auto *interval = child<QAbstractSpinBox>("sbInterval");
    ASSERT_TRUE(tabs->isVisible());
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(speed->value(), 100.0);
    EXPECT_EQ(passes->value(), 1);

    type(interval, QStringLiteral("0.05"), false);
    QTRY_VERIFY_WITH_TIMEOUT(interval->hasFocus(), 10000);
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
    ASSERT_EQ(tabs->currentIndex(), 1);
    EXPECT_FLOAT_EQ(s->subLayers.at(0).interval, 0.05f) << "the pending interval is the first sub-layer's";
    EXPECT_FLOAT_EQ(s->subLayers.at(1).interval, 0.2f);
    EXPECT_DOUBLE_EQ(speed->value(), 250.0);
    EXPECT_EQ(passes->value(), 3);
    EXPECT_EQ(interval->text(), QStringLiteral("0.200"));

    type(speed, QStringLiteral("300"));
    type(passes, QStringLiteral("4"));
    EXPECT_FLOAT_EQ(s->subLayers.at(1).speed, 300.0f);
    EXPECT_EQ(s->subLayers.at(1).numPasses, 4);
    EXPECT_FLOAT_EQ(s->subLayers.at(0).speed, 100.0f);
    EXPECT_EQ(s->subLayers.at(0).numPasses, 1);

    // A rebuilt list starts again at the first sub-layer.
    rebuild();
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_DOUBLE_EQ(speed->value(), 100.0);
    // Each typed digit is a value change of its own: undoing them all gives the start back.
    while (GlobalUndoManager.canUndo())
        trigger("actionUndo");
    EXPECT_FLOAT_EQ(s->subLayers.at(0).interval, 0.1f);
    EXPECT_FLOAT_EQ(s->subLayers.at(1).speed, 250.0f);
    EXPECT_EQ(s->subLayers.at(1).numPasses, 3);
}

// On a galvo device that takes a Q-pulse width the panel shows the layer's width and a typed one
// becomes the layer's, undoably.
TEST_F(SelectionAndLayerCommandsRoad, GalvoQPulseWidthShowsAndStoresTheTypedWidth)
{
    Protocol_JCZFiber galvo;
    galvo.laserType = 2; // a MOPA source, as its device settings give it
    ASSERT_TRUE(galvo.SupportsPulseWidth());
    CurrentProtocol = &galvo;
    CutSetting *s = vectorLayers[1];
    s->subLayers.first().QPulseWidth = 8.0f;
    placeRect("A", 1, 0, 0);
    rebuild();
    selectRow(s);
    auto *width = child<QDoubleSpinBox>("sbQPulseWidth");
    EXPECT_DOUBLE_EQ(width->value(), 8.0);
    type(width, QStringLiteral("12"));
    EXPECT_FLOAT_EQ(s->subLayers.first().QPulseWidth, 12.0f);
    while (GlobalUndoManager.canUndo())
        trigger("actionUndo");
    EXPECT_FLOAT_EQ(s->subLayers.first().QPulseWidth, 8.0f);
    EXPECT_DOUBLE_EQ(width->value(), 8.0);
}

// A click on a layer row with Shift held selects the shapes of that layer; a double-click on a
// tool row opens no editor, and the colour rows carry their slot as a tip.
TEST_F(SelectionAndLayerCommandsRoad, LayerRowClicksSelectItsShapesAndAToolRowOpensNoEditor)
{
    FakeJobProtocol device;
    CurrentProtocol = &device;
    Shape *a = placeRect("A", 1, 0, 0);
    placeRect("B", 2, 20, 0);
    Shape *c = placeRect("C", 1, 40, 0);
    placeRect("T", 30, 60, 0);
    rebuild();
    showWindow();
    ASSERT_EQ(rowNames(), (QStringList{"C01", "C02", "T1"}));
    EXPECT_EQ(tree()->topLevelItem(0)->toolTip(0), QStringLiteral("C01"));
    EXPECT_EQ(tree()->topLevelItem(1)->toolTip(0), QStringLiteral("C02"));

    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(0));
    EXPECT_EQ(CurrentSelection->count(), 0) << "a plain click only chooses the row";
    KeyboardModifiers::hold(Qt::ShiftModifier);
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, Qt::ShiftModifier, rowCentre(0));
    KeyboardModifiers::release();
    EXPECT_EQ(window->selectedCutSetting(), vectorLayers[1]);
    EXPECT_EQ(CurrentSelection->shapes, (QVector<Shape *>{a, c}));

    // Any dialog that opens is noted and closed, so a wrong editor cannot hang the test.
    QStringList opened;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            opened << modal->metaObject()->className();
            modal->close();
        }
    });
    closer.start(20);
    const int before = undoCount();
    QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, Qt::NoModifier, rowCentre(2));
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty()) << opened.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(undoCount(), before);
    EXPECT_TRUE(script.questions().isEmpty());
}

// The conversion commands of the Tools menu on the window's selection: weld replaces the
// selection by its outline, auto-group gathers nested shapes under their outer one, the hull
// lands on the current colour, and Cut Shapes explains in the status bar what it needs.
TEST_F(SelectionAndLayerCommandsRoad, ConversionCommandsReplaceTheSelectionOrExplain)
{
    {
        SCOPED_TRACE("weld");
        Shape *a = placeRect("A", 1, 0, 0, 20, 20);
        Shape *b = placeRect("B", 1, 10, 0, 20, 20);
        Shape *open = placePath("P", {{0, 40}, {10, 40}});
        select({a, b, open});
        trigger("actionWeld_Shapes");
        ASSERT_EQ(undoCount(), 1);
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Weld shapes"));
        // The open path was not welded, so it is not deleted either: it would be lost work.
        ASSERT_EQ(CurrentDocument->shapeCount(), 2);
        EXPECT_TRUE(inDocument(open));
        EXPECT_FALSE(inDocument(a));
        EXPECT_FALSE(inDocument(b));
        ASSERT_EQ(CurrentSelection->count(), 1);
        Shape *welded = CurrentSelection->shapes.first();
        EXPECT_TRUE(inDocument(welded));
        const Rect2 box = welded->boundingBox();
        EXPECT_NEAR(box.x, 0.0f, 1e-3f);
        EXPECT_NEAR(box.width, 30.0f, 1e-3f);
        EXPECT_NEAR(box.height, 20.0f, 1e-3f);
        trigger("actionUndo");
        EXPECT_EQ(CurrentDocument->shapeCount(), 3);
        TearDown(); // a fresh window and document for the next command
        SetUp();
    }
    {
        SCOPED_TRACE("auto group");
        Shape *outer = placeRect("O", 1, 0, 0, 100, 100);
        Shape *inner = placeRect("I", 1, 10, 10, 10, 10);
        Shape *lone = placeRect("L", 1, 200, 0);
        trigger("actionAuto_Group");
        ASSERT_EQ(undoCount(), 1);
        ASSERT_EQ(CurrentDocument->shapeCount(), 4) << "the new group and its two members, and the lone shape";
        EXPECT_EQ(lone->parent, nullptr);
        EXPECT_TRUE(inDocument(lone));
        ASSERT_NE(outer->parent, nullptr);
        EXPECT_EQ(inner->parent, outer->parent);
        trigger("actionUndo");
        EXPECT_EQ(CurrentDocument->shapeCount(), 3);
        EXPECT_EQ(outer->parent, nullptr);
        TearDown(); // a fresh window and document for the next command
        SetUp();
    }
    {
        SCOPED_TRACE("hull");
        paletteAction(7)->trigger(); // the colour for what is made next
        GlobalUndoManager.clear();
        Shape *a = placeRect("A", 1, 0, 0, 10, 10);
        Shape *b = placeRect("B", 2, 30, 20, 10, 10);
        select({a, b});
        trigger("actionRubber_band_outline_from_selection");
        ASSERT_EQ(undoCount(), 1);
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Commputed Hull"));
        ASSERT_EQ(CurrentSelection->count(), 1);
        Shape *hull = CurrentSelection->shapes.first();
        EXPECT_EQ(CurrentDocument->shapeCount(), 3);
        EXPECT_EQ(hull->cutSetting, vectorLayers[7]);
        EXPECT_TRUE(hull->isClosed());
        const Rect2 box = hull->boundingBox();
        EXPECT_NEAR(box.x, 0.0f, 0.05f);
        EXPECT_NEAR(box.y, 0.0f, 0.05f);
        EXPECT_NEAR(box.width, 40.0f, 0.05f);
        EXPECT_NEAR(box.height, 30.0f, 0.05f);
        TearDown(); // a fresh window and document for the next command
        SetUp();
    }
    {
        SCOPED_TRACE("cut shapes");
        Shape *a = placeRect("A", 1, 0, 0);
        select({a});
        trigger("actionCut_Shapes");
        EXPECT_EQ(child<QLabel>("messageLabel")->text(),
                  QStringLiteral("You need to select at least one shape to be cut, and one shape as the cutter"));
        Shape *group = groupOf({rectAt("G1", 1, 0, 0), rectAt("G2", 1, 5, 5)});
        CurrentDocument->addShape(group, true);
        select({a, group});
        trigger("actionCut_Shapes");
        EXPECT_EQ(child<QLabel>("messageLabel")->text(),
                  QStringLiteral("The cutting shape must be a single, closed path, not a group, bitmap, or text"));
        EXPECT_EQ(undoCount(), 0);

        Shape *cutter = placeRect("K", 1, 5, -5, 10, 20); // across A's right half
        select({a, cutter});
        trigger("actionCut_Shapes");
        ASSERT_EQ(undoCount(), 1);
        EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Cut Shapes"));
        EXPECT_FALSE(inDocument(a));
        EXPECT_FALSE(inDocument(cutter)) << "the cutter goes";
        ASSERT_EQ(CurrentSelection->count(), 1) << "the outside group is selected";
        const Rect2 outside = CurrentSelection->shapes.first()->boundingBox();
        EXPECT_NEAR(outside.x, 0.0f, 1e-3f);
        EXPECT_NEAR(outside.width, 5.0f, 1e-3f);
    }
}

// The print-and-cut target commands of the menu: one selected shape and the head's reported
// position make a target; what goes wrong is explained, and Reset forgets both targets. The
// check marks always show whether a target is set: a click with nothing or too much selected
// once left the mark on with no target behind it.
TEST_F(SelectionAndLayerCommandsRoad, PrintAndCutTargetsFromTheMenuUseTheHeadPosition)
{
    FakeDockProtocol machine;
    CurrentProtocol = &machine;
    Shape *first = placeRect("F", 1, 0, 0);
    Shape *second = placeRect("S", 1, 100, 50);
    QAction *firstAction = child<QAction>("actionSet_First_Target_Position");
    QAction *secondAction = child<QAction>("actionSet_Second_Target_Position");
    const auto lastQuestion = [&] {
        return script.questions().isEmpty()
                   ? QString()
                   : script.questions().last().title + QLatin1Char('|') + script.questions().last().text;
    };

    const struct
    {
        const char *what;
        const char *action;
        QVector<Shape *> selected;
        bool known;
        Point2 head;
        const char *told; // title|text, or empty for no box
        bool firstSet, secondSet;
    } rows[] = {
        {"nothing selected", "actionSet_First_Target_Position", {}, true, {10, 10}, "", false, false},
        {"two selected", "actionSet_First_Target_Position", {first, second}, true, {10, 10},
         "Print and Cut|Must only have one shape selected. Please group multiple shapes to use as a target", false,
         false},
        {"head not answering", "actionSet_First_Target_Position", {first}, false, {10, 10},
         "Communication failed|Unable to query the current position of the laser", false, false},
        {"first target", "actionSet_First_Target_Position", {first}, true, {12, 14}, "", true, false},
        {"same shape again", "actionSet_Second_Target_Position", {first}, true, {90, 70},
         "Target Set Failed|You need to select a different target for the second position", true, false},
        {"head not moved", "actionSet_Second_Target_Position", {second}, true, {12, 14},
         "Target Set Failed|You must move the laser to the location of the second target", true, false},
        {"second target", "actionSet_Second_Target_Position", {second}, true, {113, 64}, "", true, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        select(row.selected);
        machine.position = row.head;
        machine.positionKnown = row.known;
        const int asked = script.questions().size();
        trigger(row.action);
        if (*row.told) {
            ASSERT_EQ(script.questions().size(), asked + 1);
            EXPECT_EQ(lastQuestion(), QString::fromUtf8(row.told));
        } else {
            EXPECT_EQ(script.questions().size(), asked);
        }
        EXPECT_EQ(window->printCutTargets()[0].valid, row.firstSet);
        EXPECT_EQ(window->printCutTargets()[1].valid, row.secondSet);
        EXPECT_EQ(firstAction->isChecked(), row.firstSet);
        EXPECT_EQ(secondAction->isChecked(), row.secondSet);
    }
    EXPECT_FLOAT_EQ(window->printCutTargets()[0].laser.x, 12.0f);
    EXPECT_FLOAT_EQ(window->printCutTargets()[0].laser.y, 14.0f);
    EXPECT_FLOAT_EQ(window->printCutTargets()[1].laser.x, 113.0f);
    EXPECT_FLOAT_EQ(window->printCutTargets()[1].laser.y, 64.0f);

    trigger("actionReset_Print_Cut");
    EXPECT_FALSE(window->printCutTargets()[0].valid);
    EXPECT_FALSE(window->printCutTargets()[1].valid);
    EXPECT_FALSE(firstAction->isChecked());
    EXPECT_FALSE(secondAction->isChecked());
}

// The clean-up and mask commands of the menus on the window's design: overlapping lines are
// counted and nothing goes without a yes; a closed path masks the selected bitmap, and the path
// alone selected finds its bitmap again to take the mask off; each step undoes.
TEST_F(SelectionAndLayerCommandsRoad, OverlapsAskFirstAndAMaskIsAppliedAndRemovedFromTheMenu)
{
    placePath("L1", {{0, 0}, {20, 0}});
    Shape *copy = placePath("L2", {{0, 0}, {20, 0}});
    script.answerMessage(false);
    trigger("actionDelete_Overlapping_Lines");
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Overlaps found"));
    EXPECT_EQ(script.questions().last().text,
              QStringLiteral("1 overlapping lines were found - would you like to delete them?"));
    EXPECT_EQ(CurrentDocument->shapeCount(), 2) << "No keeps both lines";
    EXPECT_EQ(undoCount(), 0);
    select({copy});
    trigger("actionDelete");
    ASSERT_EQ(CurrentDocument->shapeCount(), 1);
    GlobalUndoManager.clear();
    trigger("actionDelete_Overlapping_Lines");
    ASSERT_EQ(script.questions().size(), 2);
    EXPECT_EQ(script.questions().last().title, QStringLiteral("No overlaps found"));
    EXPECT_EQ(script.questions().last().text, QStringLiteral("No overlapping lines found"));
    EXPECT_EQ(undoCount(), 0);

    BitmapShape *image = addBitmap(4);
    PathShape *mask = placePath("M", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, true);
    select({mask, image});
    trigger("actionApply_Crop_Path_to_Image");
    ASSERT_EQ(undoCount(), 1);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Apply Crop to Image"));
    EXPECT_EQ(image->mask, mask);
    select({mask});
    trigger("actionRemove_Crop_from_Image");
    ASSERT_EQ(undoCount(), 2);
    EXPECT_EQ(GlobalUndoManager.undoText(), QStringLiteral("Remove Crop from Image"));
    EXPECT_EQ(image->mask, nullptr);
    trigger("actionUndo");
    EXPECT_EQ(image->mask, mask);
    trigger("actionUndo");
    EXPECT_EQ(image->mask, nullptr);
}

// A right-click on a layer row flashes that layer's shapes on the canvas: black and white
// outlines by turns for ten ticks, then the layer's own colour again. Other layers stay as
// they are. (The canvas was only repainted, so nothing flashed.)
TEST_F(SelectionAndLayerCommandsRoad, RightClickOnALayerRowFlashesItsShapesOnTheCanvas)
{
    giveBed();
    placeRect("A", 1, 20, 20, 40, 40);
    placeRect("B", 2, 100, 20, 40, 40);
    rebuild();
    showWindow();
    auto *canvas = child<EditWindow>("ewEdit");
    canvas->zoomToRect(Point2(0, 0), Point2(160, 80));
    // Whether a dark grey pixel lies within two pixels of a world point: a black line smoothed over
    // the light background, where the blue layer's own line keeps its blue.
    const auto blackNear = [&](Point2 world) {
        const QImage image = canvas->grab().toImage();
        const Point2 at = canvas->worldToScreen(world);
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const QPoint p(int(at.x) + dx, int(at.y) + dy);
                if (!image.rect().contains(p))
                    continue;
                const QColor c = image.pixelColor(p);
                if (std::max({c.red(), c.green(), c.blue()}) < 160 && std::abs(c.red() - c.blue()) < 16
                    && std::abs(c.green() - c.blue()) < 16)
                    return true;
            }
        return false;
    };
    const Point2 edgeA(20, 40), edgeB(100, 40); // the middle of each left side
    ASSERT_FALSE(blackNear(edgeA)) << "blue before the flash";

    selectRow(vectorLayers[1]);
    const QPoint row = tree()->visualRect(tree()->model()->index(0, 0)).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, row, tree()->viewport()->mapToGlobal(row));
    QCoreApplication::sendEvent(tree()->viewport(), &click);
    EXPECT_EQ(canvas->flashingLayer(), vectorLayers[1]);
    EXPECT_EQ(canvas->flashCountdown(), 10);
    QTRY_VERIFY_WITH_TIMEOUT(canvas->flashCountdown() % 2 == 1, 10000);
    EXPECT_TRUE(blackNear(edgeA)) << "an odd count draws the layer's outlines black";
    EXPECT_FALSE(blackNear(edgeB)) << "another layer keeps its colour";
    QTRY_VERIFY_WITH_TIMEOUT(canvas->flashingLayer() == nullptr, 10000);
    EXPECT_FALSE(blackNear(edgeA)) << "the flash ends in the layer's colour";
    EXPECT_EQ(undoCount(), 0);
}

// The minimum power box is shown for a device with a minimum power (and without a device), not
// for one without; a Ruida layer on the controller's default power has both power boxes off.
TEST_F(SelectionAndLayerCommandsRoad, PowerBoxesFollowTheDeviceAndItsDefaultPower)
{
    FakeJobProtocol plain; // no minimum power
    Protocol_Ruida ruida;
    CutSetting *s = vectorLayers[1];
    placeRect("A", 1, 0, 0);
    auto *minBox = child<QDoubleSpinBox>("sbMinPower");
    auto *maxBox = child<QDoubleSpinBox>("sbMaxPower");
    auto *group = child<QWidget>("gbCutInfoBox");
    const struct
    {
        const char *what;
        Protocol *device;
        bool defaultPower;
        bool minShown, minEnabled, maxEnabled;
    } rows[] = {
        {"no device", nullptr, false, true, true, true},
        {"device without a minimum power", &plain, false, false, true, true},
        {"Ruida", &ruida, false, true, true, true},
        {"Ruida on its default power", &ruida, true, true, false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        CurrentProtocol = row.device;
        s->subLayers.first().defaultPower1 = row.defaultPower;
        rebuild();
        selectRow(s);
        ASSERT_EQ(window->selectedCutSetting(), s);
        EXPECT_EQ(minBox->isVisibleTo(group), row.minShown);
        EXPECT_EQ(child<QLabel>("lblMinPower")->isVisibleTo(group), row.minShown);
        EXPECT_EQ(minBox->isEnabled(), row.minEnabled);
        EXPECT_EQ(maxBox->isEnabled(), row.maxEnabled);
        tree()->clearSelection();
    }
}
