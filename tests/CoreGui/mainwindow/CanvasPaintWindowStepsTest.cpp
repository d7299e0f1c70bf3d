// What the window's canvas paints and prints, read at the pixels: the canvas grabbed from the real
// window (background, grid, border, origin, markers, the shapes in the outline and filled views),
// and the window's Print and Print Color commands to a PDF printer, rendered back by an
// independent renderer (pdftoppm); the canvas shows the same view afterwards.
#include "LayerWindowFixture.h"

#include "ArrayShape.h"
#include "CanvasDrag.h"
#include "CutCheckBox.h"
#include "CutComboBox.h"
#include "CutLayer.h"
#include "EditWindow.h"
#include "EllipseShape.h"
#include "FakeJobProtocol.h"
#include "GridArrayDialog.h"
#include "LaserEvent.h"
#include "LaserPanel.h"
#include "ModelShape.h"
#include "NextModal.h"
#include "PathFixtures.h"
#include "ProgramPointers.h"
#include "ProtocolDescriptor.h"
#include "DeviceInWindow.h"
#include "WorkArea.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <functional>
#include <type_traits>

namespace {

// Pages rendered at 101.6 dpi: 4 pixels per millimetre.
constexpr double PixelsPerMm = 4.0;

// The window's device: galvo or not as the next one is made.
class PaintMachine : public FakeJobProtocol
{
public:
    PaintMachine() { galvo = nextGalvo; }
    static inline bool nextGalvo = false;
};

const ProtocolDescriptor paintMachineType(QStringLiteral("Paint Steps Machine"), QString(), 3, 4,
                                          []() -> Protocol * { return new PaintMachine; });

class CanvasPaintSteps : public CanvasWindowTest
{
protected:
    void SetUp() override
    {
        // No device or bed from another test: these cases choose their own.
        forgetDevices();
        WorkArea::instance() = WorkArea();
        CanvasWindowTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Whole pixels: a line's pixel has its pen's colour.
        child<QAction>("actionView_Wireframe_Coarse")->trigger();
        ASSERT_FALSE(GlobalPrefs->antialiasing);
        ASSERT_FALSE(GlobalPrefs->filledView);
    }
    void TearDown() override
    {
        canvas->printDialog = nullptr;
        CanvasWindowTest::TearDown();
        WorkArea::instance() = savedArea;
        PaintMachine::nextGalvo = false;
        // The devices chosen here are saved with the preferences: later windows would start with one.
        forgetDevices();
    }
    static void forgetDevices()
    {
        CurrentDevice = nullptr;
        CurrentProtocol = nullptr;
        QDir(CachedPrefsDir()).removeRecursively();
        QDir().mkpath(CachedPrefsDir());
    }
    // A4 with uneven margins: the design is centred on the printable page, not the paper.
    void printToPdf()
    {
        canvas->printDialog = [this](QPrinter &printer, bool offerSelection) {
            ++asked;
            offered = offerSelection;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            printer.setPageSize(QPageSize(QPageSize::A4));
            printer.setPageOrientation(QPageLayout::Portrait);
            printer.setPageMargins(QMarginsF(20, 10, 0, 0), QPageLayout::Millimeter);
            return accept;
        };
    }
    // A device of the test type chosen in the window's own device list, connected.
    PaintMachine *connectMachine(bool galvo)
    {
        PaintMachine::nextGalvo = galvo;
        auto *machine = chooseDeviceInWindow<PaintMachine>(*window, QStringLiteral("Paint Steps Machine"),
                                                           QStringLiteral("Paint"));
        canvas->zoomToRect({-50.0f, -50.0f}, {150.0f, 150.0f});
        return machine;
    }
    QImage shot()
    {
        canvas->repaint();
        return canvas->grab().toImage();
    }
    QPoint at(Point2 world) { return screenPoint(canvas, world); }
    // The pixel within `reach` of p along one axis that stands out most from the background.
    static QColor strongest(const QImage &image, QPoint p, bool alongY, int reach = 1)
    {
        QColor best = image.pixelColor(p);
        int most = -1;
        for (int k = -reach; k <= reach; ++k) {
            const QColor c = image.pixelColor(alongY ? p + QPoint(0, k) : p + QPoint(k, 0));
            const int d = std::abs(c.red() - 248) + std::abs(c.green() - 248) + std::abs(c.blue() - 248);
            if (d > most) {
                most = d;
                best = c;
            }
        }
        return best;
    }
    static bool near(const QColor &c, int r, int g, int b, int tolerance = 3)
    {
        return std::abs(c.red() - r) <= tolerance && std::abs(c.green() - g) <= tolerance
               && std::abs(c.blue() - b) <= tolerance;
    }
    // The colour the canvas gives a layer's shapes.
    static QColor layerColour(const CutSetting *setting)
    {
        return setting && setting->layer && setting->layer->colour.isValid() ? setting->layer->colour
                                                                              : QColor(Qt::black);
    }
    static std::string name(const QColor &c)
    {
        return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue()).toStdString();
    }
    // The cell widget of a layer's row in the layer list, once the row is there.
    template <typename T>
    T *layerCell(CutSetting *setting, int column)
    {
        // As a command that adds shapes tells the window.
        SendLaserEvent(LE_LayersChanged);
        int row = -1;
        (void)QTest::qWaitFor([&] { return (row = window->cutLayerList()->rowSettings().indexOf(setting)) >= 0; }, 30000);
        EXPECT_GE(row, 0) << "the layer has no row";
        if (row < 0)
            return nullptr;
        QWidget *cell = tree()->itemWidget(tree()->topLevelItem(row), column);
        if constexpr (std::is_same_v<T, CutCheckBox>)
            return CutCheckBox::inCell(cell);
        else
            return qobject_cast<T *>(cell);
    }
    // The layer of a palette slot set to a mode through its Mode box in the layer list.
    CutSetting *layerInMode(int slot, int mode)
    {
        CutSetting *setting = layerCutSetting(slot, false);
        auto *box = layerCell<CutComboBox>(setting, 2);
        EXPECT_NE(box, nullptr);
        if (box)
            box->setCurrentIndex(mode);
        return setting;
    }
    // An x by y millimetre rectangle from (x0, y0) on a slot.
    RectShape *rect(int slot, float x0, float y0, float w, float h)
    {
        auto *r = new RectShape(w, h);
        r->cutSetting = layerCutSetting(slot, false);
        CurrentDocument->addShape(r, true);
        const Rect2 b = r->boundingBox();
        r->translate(Point2(x0 - b.x, y0 - b.y));
        return r;
    }
    void clearDesign()
    {
        CurrentSelection->clear();
        while (Shape *s = CurrentDocument->firstShape()) {
            CurrentDocument->removeShape(s, true);
            delete s;
        }
        GlobalUndoManager.clear();
    }
    // The page printed by the action, rendered without smoothing (pure pen colours).
    QImage print(const char *action, const QString &name)
    {
        file = dir.filePath(name + QStringLiteral(".pdf"));
        child<QAction>(action)->trigger();
        if (!QFileInfo(file).exists())
            return {};
        QProcess render;
        render.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QString::number(PixelsPerMm * 25.4), QStringLiteral("-aa"),
                      QStringLiteral("no"), QStringLiteral("-aaVector"), QStringLiteral("no"),
                      QStringLiteral("-singlefile"), file, dir.filePath(name)});
        EXPECT_TRUE(render.waitForFinished(120000));
        return QImage(dir.filePath(name + QStringLiteral(".ppm"))).convertToFormat(QImage::Format_RGB32);
    }
    // The box of the pixels a test picks.
    template <typename Pick>
    static QRect extent(const QImage &page, Pick pick)
    {
        QRect box;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (pick(QColor(page.pixel(x, y))))
                    box |= QRect(x, y, 1, 1);
        return box;
    }
    static bool inked(const QColor &c) { return c != QColor(Qt::white); }

    QTemporaryDir dir;
    QString file;
    const WorkArea savedArea = WorkArea::instance();
    int asked = 0;
    bool offered = false;
    bool accept = true;
};

} // namespace

// Where and how big the design lands on an A4 page (printable part 190 x 287 mm from (20, 10)
// on the paper, so its middle is at (115, 153.5) mm), in black or in the layer colours.
TEST_F(CanvasPaintSteps, TheDesignLandsOnThePageAtTrueSizeOrShrunkToFit)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    printToPdf();
    const QColor fillColour = layerCutSetting(2, false)->layer->colour;
    ASSERT_TRUE(fillColour.isValid());
    ASSERT_NE(fillColour, QColor(Qt::black)) << "the colour print must differ from the black one";
    const struct
    {
        const char *name;
        const char *action;
        float w, h;        // the design, mm
        double pw, ph;     // on paper, mm
        QColor ink;
    } rows[] = {
        // Smaller than the page: true size.
        {"100 x 50 in black", "actionPrint", 100, 50, 100, 50, Qt::black},
        {"100 x 50 in colour", "actionPrint_Color", 100, 50, 100, 50, fillColour},
        // 400 x 100 on 190 x 287: the width limits, 190 / 400 = 0.475 page mm per design mm.
        {"400 x 100 shrunk to the width", "actionPrint", 400, 100, 190, 47.5, Qt::black},
        // 50 x 600: the height limits, 287 / 600.
        {"50 x 600 shrunk to the height", "actionPrint", 50, 600, 50 * 287.0 / 600, 287, Qt::black},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        clearDesign();
        rect(2, 30, 40, row.w, row.h);
        layerInMode(2, 1); // Fill
        ASSERT_TRUE(layerCutSetting(2, false)->hasScan());
        const QImage page = print(row.action, QString::fromLatin1(row.action));
        ASSERT_FALSE(page.isNull());
        ASSERT_NEAR(page.width(), 210 * PixelsPerMm, 2);
        const QColor ink = row.ink;
        const QRect box = extent(page, [&ink](const QColor &c) { return c == ink; });
        EXPECT_NEAR(box.width(), row.pw * PixelsPerMm, 3);
        EXPECT_NEAR(box.height(), row.ph * PixelsPerMm, 3);
        EXPECT_NEAR((box.left() + box.right() + 1) / 2.0, 115 * PixelsPerMm, 3);
        EXPECT_NEAR((box.top() + box.bottom() + 1) / 2.0, 153.5 * PixelsPerMm, 3);
        // Filled: the middle is inked, and nothing else is.
        EXPECT_EQ(QColor(page.pixel(box.center())), ink);
        EXPECT_EQ(extent(page, inked), box);
    }
}

// Line layers print outlines only: one-pixel black lines in a black print, the layer colour in a
// colour print; an open path on a fill layer is not filled; a hidden layer prints nothing.
TEST_F(CanvasPaintSteps, OutlinesOpenPathsAndHiddenLayersPrintAsTheyWouldBurn)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    printToPdf();
    const QColor lineColour = layerCutSetting(1, false)->layer->colour;
    ASSERT_NE(lineColour, QColor(Qt::black));
    // A 100 x 50 outline from (0, 0), and an open "U" on a fill layer to its right, 50 wide:
    // the design spans 160 x 50, so (0, 0) lands at (115 - 80, 153.5 + 25) mm.
    rect(1, 0, 0, 100, 50);
    auto u = makePath({{110, 50}, {110, 0}, {160, 0}, {160, 50}}, {line(0, 1), line(1, 2), line(2, 3)});
    u->cutSetting = layerCutSetting(2, false);
    CurrentDocument->addShape(u.release(), true);
    layerInMode(1, 0);
    layerInMode(2, 1);
    ASSERT_TRUE(layerCutSetting(2, false)->hasScan());
    const auto pagePoint = [](double x, double y) {
        return QPoint(int((35 + x) * PixelsPerMm), int((178.5 - y) * PixelsPerMm));
    };
    const struct
    {
        const char *action;
        QColor line; // the outline's ink
        QColor u;    // the open path's: a fill layer draws no outline
    } rows[] = {{"actionPrint", Qt::black, Qt::white}, {"actionPrint_Color", lineColour, Qt::white}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.action);
        const QImage page = print(row.action, QString::fromLatin1(row.action));
        ASSERT_FALSE(page.isNull());
        // Across the rectangle's top edge at x = 50: the line is one or two rendered pixels
        // (1 printer pixel at 1200 dpi is far below one of them), in the ink.
        const QPoint top = pagePoint(50, 50);
        int lineRows = 0;
        for (int y = top.y() - 8; y <= top.y() + 8; ++y) {
            const QColor c(page.pixel(top.x(), y));
            if (c != QColor(Qt::white)) {
                EXPECT_EQ(c, row.line) << y;
                ++lineRows;
            }
        }
        EXPECT_GE(lineRows, 1);
        EXPECT_LE(lineRows, 2);
        EXPECT_EQ(QColor(page.pixel(pagePoint(50, 25))), QColor(Qt::white)) << "an outline is not filled";
        EXPECT_EQ(QColor(page.pixel(pagePoint(135, 25))), row.u) << "an open path is not filled";
    }

    // The outline's layer hidden through its Show box: only the (unprinted) open path is left.
    auto *show = layerCell<CutCheckBox>(layerCutSetting(1, false), 5);
    ASSERT_NE(show, nullptr);
    show->click();
    ASSERT_TRUE(layerCutSetting(1, false)->hide);
    const QImage hidden = print("actionPrint", QStringLiteral("hidden"));
    ASSERT_FALSE(hidden.isNull());
    EXPECT_TRUE(extent(hidden, inked).isEmpty());
}

// The print dialog offers "Selection" only with a selection; after a print or a cancelled dialog
// the canvas shows the view it showed before.
TEST_F(CanvasPaintSteps, TheDialogOffersTheSelectionAndTheViewComesBack)
{
    printToPdf();
    RectShape *r = rect(2, 20, 20, 60, 30);
    canvas->zoomToRect(Point2(30, 25), Point2(70, 45));
    canvas->repaint();
    const float zoom = canvas->zoom();
    const Point2 centre = canvas->viewCentre();
    const float mmPerPixel = canvas->viewState().viewMmPerPixel;
    const QImage before = canvas->grab().toImage();
    const struct
    {
        const char *name;
        bool selected;
        bool accepted;
    } rows[] = {{"printed, nothing selected", false, true},
                {"cancelled, the rectangle selected", true, false},
                {"printed, the rectangle selected", true, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        select(row.selected ? QVector<Shape *>{r} : QVector<Shape *>{});
        canvas->repaint();
        const QImage shown = canvas->grab().toImage();
        accept = row.accepted;
        asked = 0;
        file = dir.filePath(QString::fromLatin1(row.name) + QStringLiteral(".pdf"));
        child<QAction>("actionPrint_Color")->trigger();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(offered, row.selected);
        EXPECT_EQ(QFileInfo(file).exists(), row.accepted);
        EXPECT_EQ(canvas->zoom(), zoom);
        EXPECT_EQ(canvas->viewCentre().x, centre.x);
        EXPECT_EQ(canvas->viewCentre().y, centre.y);
        EXPECT_EQ(canvas->viewState().viewMmPerPixel, mmPerPixel);
        // A selection's dashes move with time: the picture is compared without one.
        canvas->repaint();
        if (!row.selected)
            EXPECT_TRUE(canvas->grab().toImage() == shown) << "the canvas shows another view";
    }
    select({});
    canvas->repaint();
    EXPECT_TRUE(canvas->grab().toImage() == before);
}

// The canvas's layers bottom up: the background grey, the grid (minor lines fading in between
// 60 and 180 pixels per spacing), the black work-area border, the machine origin's red square and
// its axis labels; a galvo head shows the labels but no square.
TEST_F(CanvasPaintSteps, BackgroundGridBorderAndOriginAreWhereTheyBelong)
{
    // Grid shade 224, spacing 10 mm: minor lines (248 + 224) / 2 = 236 at full strength.
    ASSERT_EQ(GlobalPrefs->gridShade(), 224);
    ASSERT_FLOAT_EQ(GlobalPrefs->gridSpacing(), 10.0f);
    ASSERT_NE(connectMachine(false), nullptr); // a 600 x 400 mm bed
    ASSERT_LT(canvas->viewState().viewPixelsPerMm * 10.0f, 60.0f) << "the view is meant to show no minor lines";
    QImage image = shot();
    EXPECT_TRUE(near(image.pixelColor(at({-30.0f, -30.0f})), 248, 248, 248, 0)) << "off the bed: background";
    QColor c = strongest(image, at({100.0f, 0.0f}), true);
    EXPECT_TRUE(near(c, 0, 0, 0, 0)) << "the bed's bottom edge " << name(c);
    c = strongest(image, at({50.0f, 25.0f}), false);
    EXPECT_TRUE(near(c, 224, 224, 224, 0)) << "a major line " << name(c);
    c = strongest(image, at({55.0f, 25.0f}), false);
    EXPECT_TRUE(near(c, 248, 248, 248, 0)) << "no minor line below 60 pixels per spacing " << name(c);

    // The machine origin: a 6-pixel red square into the bed, "X" to its right, "Y" above it. The
    // job origin marker may lie over its first 4 pixels.
    // square: 1 shown, 0 not, -1 not read.
    const auto originShows = [&](const QImage &im, int square, bool xLabel = true, bool yLabel = true) {
        const QPoint o = at({0.0f, 0.0f});
        const QColor inside = im.pixelColor(o + QPoint(5, -5));
        if (square >= 0)
            EXPECT_EQ(near(inside, 192, 0, 0, 0), square == 1) << name(inside);
        const auto reddish = [&](QRect area) {
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor p = im.pixelColor(x, y);
                    if (p.red() - p.green() > 30)
                        return true;
                }
            return false;
        };
        // "X" with its baseline at (o.x + 26, o.y + 10); "Y" at (o.x - 7, o.y - 25).
        EXPECT_EQ(reddish(QRect(o + QPoint(24, 0), o + QPoint(40, 11))), xLabel) << "the X label";
        EXPECT_EQ(reddish(QRect(o + QPoint(-10, -38), o + QPoint(-1, -24))), yLabel) << "the Y label";
    };
    originShows(image, 1);

    // Zoomed to 10 mm in 180 pixels or more: minor lines every millimetre at full strength.
    canvas->zoomToRect({0.0f, 0.0f}, {20.0f, 20.0f});
    ASSERT_GE(canvas->viewState().viewPixelsPerMm * 10.0f, 180.0f);
    image = shot();
    c = strongest(image, at({5.0f, 5.5f}), false);
    EXPECT_TRUE(near(c, 236, 236, 236, 0)) << "a minor line " << name(c);
    c = strongest(image, at({10.0f, 5.5f}), false);
    EXPECT_TRUE(near(c, 224, 224, 224, 0)) << name(c);
    EXPECT_TRUE(near(image.pixelColor(at({5.5f, 5.5f})), 248, 248, 248, 0));

    // About 12 pixels per millimetre, B near 120: t = (B - 60) / 120, shade round(248 - 12 t) at
    // alpha round(10 + 245 t) over the background.
    const float span = float(std::min(canvas->width(), canvas->height())) / 12.0f;
    canvas->zoomToRect({0.0f, 0.0f}, {span, span});
    const double B = canvas->viewState().viewPixelsPerMm * 10.0;
    ASSERT_GT(B, 60.0);
    ASSERT_LT(B, 180.0);
    const double t = (B - 60.0) / 120.0;
    const double shade = std::round(248 - 12 * t);
    const double alpha = std::round(10 + 245 * t);
    const int expected = int(std::lround(248 + (shade - 248) * alpha / 255.0));
    c = strongest(shot(), at({5.0f, 5.5f}), false);
    EXPECT_NEAR(c.red(), expected, 1) << "B = " << B;
    EXPECT_EQ(c.red(), c.green());

    // A dark background: grey 72, grid lines 72 + trunc((2 x 224 - 496) / 3) = 56.
    GlobalPrefs->darkBackground = true;
    canvas->zoomToRect({-50.0f, -50.0f}, {150.0f, 150.0f});
    image = shot();
    EXPECT_TRUE(near(image.pixelColor(at({-30.0f, -30.0f})), 72, 72, 72, 0));
    bool darkLine = false;
    for (int dx = -1; dx <= 1; ++dx)
        darkLine = darkLine || near(image.pixelColor(at({50.0f, 25.0f}) + QPoint(dx, 0)), 56, 56, 56, 0);
    EXPECT_TRUE(darkLine) << name(image.pixelColor(at({50.0f, 25.0f})));
    GlobalPrefs->darkBackground = false;

    // The centre cross: black, dashed 5 on 5, through the middle of the 600 x 400 bed.
    GlobalPrefs->showCenterCross = true;
    canvas->zoomToRect({250.0f, 150.0f}, {350.0f, 250.0f});
    image = shot();
    const QPoint middle = at({300.0f, 200.0f});
    int most = 0;
    for (int dx = -1; dx <= 1; ++dx) {
        int black = 0;
        for (int y = middle.y() - 100; y < middle.y() + 100; ++y)
            black += image.pixelColor(middle.x() + dx, y) == QColor(Qt::black);
        most = std::max(most, black);
    }
    EXPECT_NEAR(most, 100, 12) << "half of 200 pixels";
    GlobalPrefs->showCenterCross = false;

    // Zoomed out: "X" only while 600 mm x zoom > 20, "Y" while 400 mm x zoom > 20.
    const struct
    {
        float zoom;
        bool x, y;
    } zooms[] = {{0.06f, true, true}, {0.04f, true, false}, {0.03f, false, false}};
    for (const auto &z : zooms) {
        SCOPED_TRACE(z.zoom);
        canvas->zoomBy(z.zoom / canvas->zoom());
        ASSERT_NEAR(canvas->zoom(), z.zoom, 1e-4f);
        originShows(shot(), -1, z.x, z.y);
    }
    canvas->zoomToRect({-50.0f, -50.0f}, {150.0f, 150.0f});

    // A galvo head has no origin square; the labels stay.
    ASSERT_NE(connectMachine(true), nullptr);
    ASSERT_TRUE(window->laserPanel()->protocolIsGalvo());
    originShows(shot(), 0);
}

// The job origin marker: a green square at the output's job origin (the edge the preferences
// align to), at the world origin when the job starts from absolute coordinates, none for a
// galvo head; the full-span cursor follows the pointer.
TEST_F(CanvasPaintSteps, TheMarkersShowTheJobOriginAndTheCursor)
{
    PaintMachine *machine = connectMachine(false);
    ASSERT_NE(machine, nullptr);
    RectShape *r = rect(2, 20.0f, 20.0f, 40.0f, 20.0f);
    ASSERT_TRUE(r->cutSetting->doOutput);
    auto *origin = window->findChild<QComboBox *>(QStringLiteral("cbCutOrigin"));
    ASSERT_NE(origin, nullptr);
    // (0, 192, 0) at alpha 128 over 248: 248 x 127 / 255 = 123.5 and 123.5 + 192 x 128 / 255 = 219.9.
    const auto markerAt = [&](const QImage &im, Point2 world, QPoint away) {
        return near(im.pixelColor(at(world) + away), 124, 220, 124, 3);
    };
    const int user = origin->findData(0);
    const int absolute = origin->findData(2);
    ASSERT_GE(absolute, 0);
    ASSERT_GE(user, 0);
    ASSERT_NE(user, absolute);
    {
        origin->setCurrentIndex(user);
        ASSERT_NE(window->laserPanel()->startFromMode(), 2);
        const Point2 job = GlobalPrefs->alignPoint(r->boundingBox());
        // Of four points inside the square's border, one lies off the rectangle and its outline.
        QPoint away;
        const QRect shape(at({20.0f, 40.0f}), at({60.0f, 20.0f}));
        for (const QPoint d : {QPoint(-2, -2), QPoint(2, -2), QPoint(-2, 2), QPoint(2, 2)})
            if (!shape.adjusted(-1, -1, 1, 1).contains(at(job) + d))
                away = d;
        ASSERT_FALSE(away.isNull());
        EXPECT_TRUE(markerAt(shot(), job, away)) << name(shot().pixelColor(at(job) + away));
    }
    // Absolute coordinates: the world origin; left of and below it lies off the bed.
    origin->setCurrentIndex(absolute);
    ASSERT_EQ(window->laserPanel()->startFromMode(), 2);
    QImage image = shot();
    EXPECT_TRUE(markerAt(image, {0.0f, 0.0f}, {-2, 2})) << name(image.pixelColor(at({0.0f, 0.0f}) + QPoint(-2, 2)));

    // The full-span cursor, dashed 3 on 3 in grey 128, through the pointer's point.
    const auto cursorPixels = [&](const QImage &im, Point2 world) {
        const QPoint p = at(world);
        int most = 0;
        for (int dx = -1; dx <= 1; ++dx) {
            int n = 0;
            for (int y = 80; y < im.height() - 80; ++y)
                n += im.pixelColor(p.x() + dx, y) == QColor(128, 128, 128);
            most = std::max(most, n);
        }
        return std::make_pair(most, im.height() - 160);
    };
    const Point2 pointer(70.3f, 90.3f);
    moveHeld(canvas, pointer, Qt::NoButton);
    EXPECT_EQ(cursorPixels(shot(), pointer).first, 0) << "the cursor is off by default";
    GlobalPrefs->showFullSpanCursor = true;
    moveHeld(canvas, pointer, Qt::NoButton);
    const auto [grey, all] = cursorPixels(shot(), pointer);
    EXPECT_GT(grey, all / 3) << "about half the column is the dash";
    EXPECT_LT(grey, all * 2 / 3) << "the line is dashed";
    GlobalPrefs->showFullSpanCursor = false;

    // The laser marker where a jog left the head: a 4-pixel square, (128, 0, 0) at alpha 128
    // over the grey (188, 124, 124), and black ticks at half strength (124) 6 to 12 pixels out
    // (read 7 pixels out, clear of the grid lines 5 mm away at this zoom).
    auto *showLaser = child<QPushButton>("pbShowLaserPos");
    ASSERT_NE(showLaser, nullptr);
    ASSERT_FALSE(showLaser->isChecked());
    QTest::mouseClick(showLaser, Qt::LeftButton);
    ASSERT_TRUE(canvas->laserMarkerShown());
    child<QDockWidget>("dwMove")->findChild<QDoubleSpinBox *>(QStringLiteral("sbJogDistance"))->setValue(5.0);
    // Midway between grid lines, so that no tick lies on one.
    machine->position = Point2(100.0f, 65.0f);
    child<QAction>("actionJog_Laser_Right")->trigger();
    const auto laserShown = [&](const QImage &im, Point2 head) {
        const QPoint l = at(head);
        const bool square = near(im.pixelColor(l), 188, 124, 124, 3);
        int ticks = 0;
        for (const QPoint d : {QPoint(0, 7), QPoint(-7, 0), QPoint(0, -7), QPoint(7, 0)})
            ticks += near(strongest(im, l + d, d.y() == 0), 124, 124, 124, 3);
        return square && ticks == 4;
    };
    image = shot();
    EXPECT_TRUE(laserShown(image, {105.0f, 65.0f})) << name(image.pixelColor(at({105.0f, 65.0f})));

    // A galvo head: no job origin marker and no laser marker.
    ASSERT_NE(connectMachine(true), nullptr);
    origin->setCurrentIndex(origin->findData(2));
    image = shot();
    EXPECT_FALSE(markerAt(image, {0.0f, 0.0f}, {-2, 2})) << name(image.pixelColor(at({0.0f, 0.0f}) + QPoint(-2, 2)));
    EXPECT_TRUE(showLaser->isChecked() && canvas->laserMarkerShown()) << "the marker stays switched on";
    EXPECT_FALSE(laserShown(shot(), {105.0f, 65.0f}));
}

// Shapes by layer: outlines in the layer colour, a tool layer dashed 3 on 1 and a selected shape
// 7.5 on 2.5, a shape under a pixel as one dot; the filled view fills the closed shapes of fill
// layers (faded while the layer does not output) and leaves open paths and line layers unfilled.
TEST_F(CanvasPaintSteps, ShapesShowByLayerInTheOutlineAndFilledViews)
{
    RectShape *filled = rect(2, 20.0f, 20.0f, 40.0f, 20.0f);
    RectShape *outline = rect(1, 70.0f, 20.0f, 40.0f, 20.0f);
    RectShape *tool = rect(30, 20.0f, 60.0f, 40.0f, 20.0f);
    RectShape *dot = rect(2, 120.4f, 100.4f, 0.1f, 0.1f);
    auto u = makePath({{70, 90}, {70, 60}, {100, 60}, {100, 90}}, {line(0, 1), line(1, 2), line(2, 3)});
    u->cutSetting = layerCutSetting(2, false);
    CurrentDocument->addShape(u.release(), true);
    CutSetting *fill = layerInMode(2, 1);
    ASSERT_TRUE(fill->hasScan());
    ASSERT_EQ(filled->cutSetting, fill);
    ASSERT_TRUE(tool->cutSetting->isTool());
    ASSERT_TRUE(outline->cutSetting->hasLine());
    const QColor fillColour = layerColour(fill);
    const QColor lineColour = layerColour(outline->cutSetting);
    const QColor toolColour = layerColour(tool->cutSetting);

    // Along a horizontal edge from x0 to x1 at height y: the share of its pixels in the colour
    // and the number of gaps.
    const auto dashes = [&](const QImage &im, float x0, float x1, float y, const QColor &colour) {
        const int left = at({x0, y}).x(), right = at({x1, y}).x();
        std::pair<double, int> best{0.0, 0};
        for (int dy = -1; dy <= 1; ++dy) {
            const int row = at({x0, y}).y() + dy;
            int on = 0, gaps = 0;
            bool was = true;
            for (int x = left; x <= right; ++x) {
                const bool is = im.pixelColor(x, row) == colour;
                on += is;
                gaps += was && !is;
                was = is;
            }
            const double share = double(on) / (right - left + 1);
            if (share > best.first)
                best = {share, gaps};
        }
        return best;
    };
    const int length = at({55.0f, 0.0f}).x() - at({25.0f, 0.0f}).x();
    QImage image = shot();
    const auto plain = dashes(image, 75.0f, 105.0f, 40.0f, lineColour);
    EXPECT_GT(plain.first, 0.98) << "a line layer's outline is solid";
    const auto toolDashes = dashes(image, 25.0f, 55.0f, 80.0f, toolColour);
    EXPECT_NEAR(toolDashes.first, 0.75, 0.12) << "3 on, 1 off";
    EXPECT_GT(toolDashes.second, length / 4 - 6);
    EXPECT_TRUE(near(strongest(image, at({40.3f, 40.0f}), true), fillColour.red(), fillColour.green(),
                     fillColour.blue(), 0));
    EXPECT_TRUE(near(image.pixelColor(at({40.3f, 33.3f})), 248, 248, 248, 0)) << "the outline view fills nothing";
    bool dotShown = false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            dotShown = dotShown || image.pixelColor(at({120.45f, 100.45f}) + QPoint(dx, dy)) == fillColour;
    EXPECT_TRUE(dotShown) << "a shape under a pixel shows as one dot";
    ASSERT_LT(dot->boundingBox().width * canvas->viewState().viewPixelsPerMm, 1.0f);

    select({outline});
    const auto selected = dashes(shot(), 75.0f, 105.0f, 40.0f, lineColour);
    EXPECT_NEAR(selected.first, 0.75, 0.12) << "7.5 on, 2.5 off";
    EXPECT_GT(selected.second, length / 10 - 3);
    EXPECT_LT(selected.second, length / 10 + 3);
    select({});

    child<QAction>("actionView_Filled_Coarse")->trigger();
    ASSERT_TRUE(GlobalPrefs->filledView);
    image = shot();
    QColor c = image.pixelColor(at({40.3f, 33.3f}));
    EXPECT_EQ(c, fillColour) << "a closed shape on a fill layer is filled " << name(c);
    c = image.pixelColor(at({85.3f, 75.3f}));
    EXPECT_TRUE(near(c, 248, 248, 248, 0)) << "an open path is not filled " << name(c);
    c = strongest(image, at({70.0f, 75.3f}), false);
    EXPECT_EQ(c, fillColour) << "but outlined " << name(c);
    c = image.pixelColor(at({90.3f, 33.3f}));
    EXPECT_TRUE(near(c, 248, 248, 248, 0)) << "a line layer is not filled " << name(c);

    auto *output = layerCell<CutCheckBox>(fill, 4);
    ASSERT_NE(output, nullptr);
    output->click();
    ASSERT_FALSE(fill->doOutput);
    c = shot().pixelColor(at({40.3f, 33.3f}));
    EXPECT_EQ(c, QColor((fillColour.red() + 2 * 248) / 3, (fillColour.green() + 2 * 248) / 3,
                        (fillColour.blue() + 2 * 248) / 3))
            << "two thirds of the way to the background " << name(c);
}

// A picture shows and prints the right way up: its top row at the top, on the canvas and on the
// page, whether it was dropped on the canvas as a file or pasted from the clipboard (a pasted
// picture once came in upside down); on the canvas it shows at full strength while its layer
// outputs, at 0.2 while not.
TEST_F(CanvasPaintSteps, APictureShowsAndPrintsTheRightWayUp)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        GTEST_SKIP() << "pdftoppm is not installed";
    printToPdf();
    // 2 x 2 pixels at 50 dots per metre: 40 x 40 mm; the top row black, the bottom row white.
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    picture.setPixel(1, 0, qRgb(0, 0, 0));
    picture.setPixel(0, 1, qRgb(255, 255, 255));
    picture.setPixel(1, 1, qRgb(255, 255, 255));
    picture.setDotsPerMeterX(50);
    picture.setDotsPerMeterY(50);
    const QString png = dir.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(picture.save(png));
    const struct
    {
        const char *name;
        std::function<void()> bringIn;
    } rows[] = {
        {"dropped as a file",
         [&] {
             QMimeData data;
             data.setUrls({QUrl::fromLocalFile(png)});
             const QPoint where = canvas->mapTo(window.get(), at({80.0f, 60.0f}));
             QDragEnterEvent enter(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(window.get(), &enter);
             QDropEvent drop(where, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
             QCoreApplication::sendEvent(window.get(), &drop);
         }},
        {"pasted",
         [&] {
             QApplication::clipboard()->setImage(picture);
             child<QAction>("actionPaste")->trigger();
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        clearDesign();
        canvas->zoomToRect({-50.0f, -50.0f}, {150.0f, 150.0f});
        row.bringIn();
        ASSERT_TRUE(QTest::qWaitFor([] { return CurrentDocument->firstShape() != nullptr; }, 10000));
        Shape *brought = CurrentDocument->firstShape();
        ASSERT_EQ(brought->type(), Shape::Kind_Bitmap);
        auto *bitmap = static_cast<BitmapShape *>(brought);
        const Rect2 b = bitmap->boundingBox();
        ASSERT_NEAR(b.width, 40.0f, 0.01f);
        ASSERT_NEAR(b.height, 40.0f, 0.01f);
        ASSERT_TRUE(bitmap->cutSetting->isImage());
        canvas->zoomToRect(Point2(b.x - 10, b.y - 10), Point2(b.x + b.width + 10, b.y + b.height + 10));

        // Quarter points of the picture: one in its top half, one in its bottom half.
        const Point2 upper(b.x + 10.0f, b.y + 30.0f), lower(b.x + 10.0f, b.y + 10.0f);
        const QImage image = shot();
        QColor top = image.pixelColor(at(upper));
        const QColor bottom = image.pixelColor(at(lower));
        EXPECT_LT(qGray(top.rgb()), 10) << "the top row shows at the top " << name(top);
        EXPECT_GT(qGray(bottom.rgb()), 245) << name(bottom);

        const QImage page = print("actionPrint", QString::fromLatin1(row.name));
        ASSERT_FALSE(page.isNull());
        // On the page (the design's middle at (115, 153.5) mm): the top half 10 mm above it.
        EXPECT_LT(qGray(page.pixel(int(115 * PixelsPerMm), int(143.5 * PixelsPerMm))), 10) << "printed upside down";
        EXPECT_GT(qGray(page.pixel(int(115 * PixelsPerMm), int(163.5 * PixelsPerMm))), 245);
        const QRect inked = extent(page, [](const QColor &c) { return qGray(c.rgb()) < 128; });
        EXPECT_NEAR(inked.width(), 40 * PixelsPerMm, 3);
        EXPECT_NEAR(inked.height(), 20 * PixelsPerMm, 3);

        // The layer's Output box cleared: 0.2 of black over the grey, 248 x 0.8 = 198.4.
        auto *output = layerCell<CutCheckBox>(bitmap->cutSetting, 4);
        ASSERT_NE(output, nullptr);
        output->click();
        ASSERT_FALSE(bitmap->cutSetting->doOutput);
        top = shot().pixelColor(at(upper));
        EXPECT_NEAR(top.red(), 198, 2) << name(top);
        EXPECT_EQ(top.red(), top.blue());
        output->click();
        ASSERT_TRUE(bitmap->cutSetting->doOutput);
    }
}

// The print-and-cut target rings, 5 pixels wide round each target at half its size: red for the
// first, blue for the second, both green while the output is aligned to them with scaling and
// both cyan while it is aligned without.
TEST_F(CanvasPaintSteps, PrintAndCutTargetsRingTheirPointsInTheStateColours)
{
    PaintMachine *machine = connectMachine(false);
    ASSERT_NE(machine, nullptr);
    machine->positionKnown = true;
    RectShape *first = rect(2, 20.0f, 20.0f, 10.0f, 10.0f);
    RectShape *second = rect(2, 80.0f, 60.0f, 10.0f, 10.0f);
    canvas->zoomToRect({0.0f, 0.0f}, {110.0f, 90.0f});
    // Straight above a target's centre, half its 10 mm side out.
    const auto ring = [&](const QImage &im, RectShape *target) {
        const Rect2 b = target->boundingBox();
        return im.pixelColor(at(Point2(b.x + b.width / 2, b.y + b.height / 2 + 5.0f)));
    };
    const auto is = [](const QColor &c, const QColor &want) {
        return std::abs(c.red() - want.red()) < 40 && std::abs(c.green() - want.green()) < 40
               && std::abs(c.blue() - want.blue()) < 40;
    };
    select({first});
    machine->position = Point2(25.0f, 25.0f);
    child<QAction>("actionSet_First_Target_Position")->trigger();
    select({second});
    machine->position = Point2(85.0f, 65.0f);
    child<QAction>("actionSet_Second_Target_Position")->trigger();
    select({});
    ASSERT_TRUE(window->printCutTargets()[0].valid);
    ASSERT_TRUE(window->printCutTargets()[1].valid);
    QImage image = shot();
    EXPECT_TRUE(is(ring(image, first), Qt::red)) << name(ring(image, first));
    EXPECT_TRUE(is(ring(image, second), Qt::blue)) << name(ring(image, second));

    const struct
    {
        const char *action;
        QColor both;
    } rows[] = {{"actionAlign_Output_to_Targets", Qt::green}, {"actionAlign_Output_to_Targets_no_scaling", Qt::cyan}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.action);
        QAction *align = child<QAction>(row.action);
        align->trigger();
        ASSERT_TRUE(align->isChecked());
        image = shot();
        for (RectShape *target : {first, second})
            EXPECT_TRUE(is(ring(image, target), row.both)) << name(ring(image, target));
        align->trigger();
        ASSERT_FALSE(align->isChecked());
    }
    window->on_actionReset_Print_Cut_triggered();
    image = shot();
    EXPECT_FALSE(is(ring(image, first), Qt::red)) << "no target, no ring";
}

// The rulers label the ticks of a step that keeps 50 to 100 pixels between them (10 mm doubled
// or halved): a label over x = 0 at the top and the bottom edge and beside y = 0 at the left and
// the right edge, none half a step away.
TEST_F(CanvasPaintSteps, TheRulersLabelEveryStepAlongAllFourEdges)
{
    const double q = canvas->viewState().viewPixelsPerMm;
    double c = 10.0, D = 10.0 * q;
    while (50.0 > D) {
        D *= 2;
        c *= 2;
    }
    while (100.0 < D) {
        D /= 2;
        c /= 2;
    }
    const QImage image = shot();
    const int w = image.width(), h = image.height();
    // Text pixels (the grey 130 pen, smoothed) in a band.
    const auto text = [&](int x0, int x1, int y0, int y1) {
        for (int y = std::max(0, y0); y <= std::min(h - 1, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(w - 1, x1); ++x)
                if (qGray(image.pixel(x, y)) < 200)
                    return true;
        return false;
    };
    const int s0 = at({0.0f, 0.0f}).x(), sHalf = at({float(c / 2), 0.0f}).x();
    EXPECT_TRUE(text(s0 - 6, s0 + 6, 4, 22)) << "top, x = 0";
    EXPECT_TRUE(text(s0 - 6, s0 + 6, h - 22, h - 4)) << "bottom, x = 0";
    EXPECT_FALSE(text(sHalf - 2, sHalf + 2, 4, 22)) << "top, half a step of " << c << " mm";
    const int t0 = at({0.0f, 0.0f}).y(), tHalf = at({0.0f, float(c / 2)}).y();
    EXPECT_TRUE(text(4, 24, t0 - 4, t0 + 4)) << "left, y = 0";
    EXPECT_TRUE(text(w - 24, w - 4, t0 - 4, t0 + 4)) << "right, y = 0";
    EXPECT_FALSE(text(4, 24, tHalf - 2, tHalf + 2)) << "left, half a step";
}

// Without a stand-in the window's Print opens the print dialog on the canvas, titled "Print your
// design" and offering the Selection only with one; a cancelled dialog prints nothing.
TEST_F(CanvasPaintSteps, ThePrintDialogIsTitledAndOffersTheSelection)
{
    canvas->printDialog = nullptr;
    RectShape *r = rect(2, 20.0f, 20.0f, 60.0f, 30.0f);
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "a selection" : "no selection");
        select(selected ? QVector<Shape *>{r} : QVector<Shape *>{});
        QString title;
        bool offers = !selected;
        bool seen = false;
        QWidget *parent = nullptr;
        onNextModal<QPrintDialog>([&](QPrintDialog *d) {
            seen = true;
            title = d->windowTitle();
            offers = d->testOption(QAbstractPrintDialog::PrintSelection);
            parent = d->parentWidget();
            d->reject();
        });
        child<QAction>("actionPrint")->trigger();
        EXPECT_TRUE(seen);
        EXPECT_EQ(title, QStringLiteral("Print your design"));
        EXPECT_EQ(offers, selected);
        EXPECT_EQ(parent, canvas);
    }
    select({});
}

// A virtual array made with the window's Grid Array command: its copies show in the layer colour
// with a contrast pass of 20-on-20 dashes (black over a light colour); the original shows plain.
// In the filled view a fill layer's copies are filled faded.
TEST_F(CanvasPaintSteps, VirtualArrayCopiesShowWithTheirContrastPass)
{
    RectShape *source = rect(2, 20.0f, 20.0f, 10.0f, 10.0f);
    const QColor colour = layerColour(source->cutSetting);
    ASSERT_GT(colour.value(), 80) << "the contrast pass is black over this colour";
    select({source});
    child<QAction>("actionGrid_Array")->trigger();
    auto *dialog = window->findChild<GridArrayDialog *>();
    ASSERT_NE(dialog, nullptr);
    auto *virtualBox = dialog->findChild<QCheckBox *>(QStringLiteral("cbVirtualArray"));
    ASSERT_NE(virtualBox, nullptr);
    if (!virtualBox->isChecked())
        virtualBox->click();
    dialog->findChild<QSpinBox *>(QStringLiteral("sbCols"))->setValue(3);
    dialog->findChild<QSpinBox *>(QStringLiteral("sbRows"))->setValue(1);
    dialog->accept();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ArrayShape *array = nullptr;
    for (Shape *s = CurrentDocument->firstShape(); s; s = s->nextShape())
        if (s->type() == Shape::Kind_VirtualArray)
            array = static_cast<ArrayShape *>(s);
    ASSERT_NE(array, nullptr) << "no virtual array was made";
    const Rect2 all = array->boundingBox();
    const float step = (all.width - 10.0f) / 2.0f;
    ASSERT_GT(step, 10.0f);

    // Along a top edge (y = 30) of the original and of the first copy: colour and black pixels.
    const auto along = [&](const QImage &im, float x0) {
        const int left = at({x0 + 0.5f, 30.0f}).x(), right = at({x0 + 9.5f, 30.0f}).x();
        int coloured = 0, black = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int x = left; x <= right; ++x) {
                const QColor c = im.pixelColor(x, at({x0, 30.0f}).y() + dy);
                coloured += c == colour;
                black += c == QColor(Qt::black);
            }
        return std::make_pair(coloured, black);
    };
    select({});
    QImage image = shot();
    const auto original = along(image, 20.0f);
    const auto copy = along(image, 20.0f + step);
    EXPECT_GT(original.first, 0);
    EXPECT_EQ(original.second, 0) << "the original has no contrast pass";
    EXPECT_GT(copy.first, 0) << "the copy's own colour between the dashes";
    EXPECT_GT(copy.second, 0) << "the copy's contrast dashes";

    // Filled view, the layer set to Fill: the original filled in its colour, a copy faded.
    CutSetting *fill = layerInMode(2, 1);
    ASSERT_TRUE(fill->hasScan());
    child<QAction>("actionView_Filled_Coarse")->trigger();
    image = shot();
    EXPECT_EQ(image.pixelColor(at({25.3f, 25.3f})), colour);
    EXPECT_EQ(image.pixelColor(at({25.3f + step, 25.3f})),
              QColor((colour.red() + 2 * 248) / 3, (colour.green() + 2 * 248) / 3, (colour.blue() + 2 * 248) / 3));
    EXPECT_GT(along(image, 20.0f + step).second, 0) << "the copy's contrast dashes in the filled view";
    EXPECT_EQ(along(image, 20.0f).second, 0);
}

// A circle's curves are flattened to the display tolerance: its outline passes through the
// circle's 45-degree point, not along the chord between its quarter points. Under Debug Drawing
// the curve ends show as magenta dots (Bezier Points) and the closing primitive as a magenta
// chord (Closing Prim), each only while its row is on.
TEST_F(CanvasPaintSteps, CurvesAreFlattenedAndTheirDebugMarksFollowTheRows)
{
    auto *circle = new EllipseShape(20.0f, 20.0f);
    circle->cutSetting = layerCutSetting(2, false);
    CurrentDocument->addShape(circle, true);
    const Rect2 b0 = circle->boundingBox();
    circle->translate(Point2(20.0f - b0.x, 80.0f - b0.y)); // centre (40, 100), radius 20
    ASSERT_NEAR(circle->boundingBox().width, 40.0f, 0.01f);
    ASSERT_NEAR(circle->boundingBox().y + circle->boundingBox().height, 120.0f, 0.01f);
    const QColor colour = layerColour(circle->cutSetting);
    const float d = 20.0f * float(M_SQRT1_2);
    QImage image = shot();
    bool onCircle = false;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            onCircle = onCircle || image.pixelColor(at({40.0f + d, 100.0f + d}) + QPoint(dx, dy)) == colour;
    EXPECT_TRUE(onCircle) << "the outline passes through the circle's own point";
    EXPECT_TRUE(near(image.pixelColor(at({50.0f, 110.0f})), 248, 248, 248, 0)) << "not along the chord";

    const auto magenta = [](const QColor &c) { return c.red() - c.green() > 60 && c.blue() - c.green() > 60; };
    // Magenta near a world point (within two pixels).
    const auto marked = [&](const QImage &im, Point2 p) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (magenta(im.pixelColor(at(p) + QPoint(dx, dy))))
                    return true;
        return false;
    };
    const Point2 ends[] = {{60, 100}, {40, 120}, {20, 100}, {40, 80}};
    const Point2 chords[] = {{50, 110}, {30, 110}, {30, 90}, {50, 90}};
    const auto count = [&](const QImage &im, const Point2 *points) {
        int n = 0;
        for (int k = 0; k < 4; ++k)
            n += marked(im, points[k]);
        return n;
    };
    child<QAction>("actionDebug_Drawing")->trigger();
    ASSERT_TRUE(canvas->debugDrawing);
    child<QAction>("actionDebug_BoundingBox")->trigger(); // its box would touch the four ends
    ASSERT_FALSE(canvas->debugBoundingBox);
    image = shot();
    EXPECT_EQ(count(image, ends), 4) << "Bezier points at the four curve ends";
    EXPECT_EQ(count(image, chords), 1) << "one closing primitive";
    child<QAction>("actionDebug_BezierPoints")->trigger();
    child<QAction>("actionDebug_ClosingPrim")->trigger();
    image = shot();
    EXPECT_EQ(count(image, ends), 0);
    EXPECT_EQ(count(image, chords), 0);
    child<QAction>("actionDebug_BezierPoints")->trigger();
    child<QAction>("actionDebug_ClosingPrim")->trigger();
    child<QAction>("actionDebug_BoundingBox")->trigger();
    child<QAction>("actionDebug_Drawing")->trigger();
    ASSERT_FALSE(canvas->debugDrawing);
}

// The outline view shows a 3-D model as its wireframe (the projected edges, the face diagonal
// among them) and nothing for a model not shown as a wireframe (it drew its bounding box).
TEST_F(CanvasPaintSteps, AModelShowsOnlyAsItsWireframe)
{
    auto *model = new ModelShape;
    model->vertices = {Point3(0, 0, 0), Point3(40, 0, 0), Point3(40, 40, 0), Point3(0, 40, 0)};
    ModelFace lower, upper;
    lower.indices = {0, 1, 2};
    lower.normal = Point3(0, 0, 1);
    upper.indices = {0, 2, 3};
    upper.normal = Point3(0, 0, 1);
    model->faces = {lower, upper};
    model->cutSetting = layerCutSetting(2, false);
    model->meshChanged();
    CurrentDocument->addShape(model, true);
    model->translate(Point2(60.0f, 60.0f)); // away from the origin's markers
    const QColor colour = layerColour(model->cutSetting);
    const auto drawnNear = [&](const QImage &im, Point2 p) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (im.pixelColor(at(p) + QPoint(dx, dy)) == colour)
                    return true;
        return false;
    };
    const struct
    {
        bool wireframe;
        bool shown;
    } rows[] = {{true, true}, {false, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.wireframe ? "wireframe" : "not a wireframe");
        model->wireframe = row.wireframe;
        model->meshChanged();
        const Rect2 b = model->boundingBox();
        ASSERT_NEAR(b.width, 40.0f, 0.01f);
        ASSERT_NEAR(b.x, 40.0f, 0.01f);
        const QImage image = shot();
        // The middle of the diagonal edge and of the bottom edge.
        EXPECT_EQ(drawnNear(image, {b.x + 20.0f, b.y + 20.0f}), row.shown);
        EXPECT_EQ(drawnNear(image, {b.x + 20.0f, b.y}), row.shown);
    }
}

// A picture shown at fewer screen pixels than it has (but no fewer than a quarter) is smoothed:
// a one-pixel checkerboard shows grey, not a moire of pure black and white pixels; at more
// screen pixels than it has its pixels stay pure.
TEST_F(CanvasPaintSteps, APictureShownSmallerThanItsPixelsIsSmoothed)
{
    const double q = canvas->viewState().viewPixelsPerMm;
    // 200 x 200 pixels at half a screen pixel each: 2 q pixels per mm, 2000 q per metre.
    const int dpm = int(std::lround(2000.0 * q));
    QImage checker(200, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            checker.setPixel(x, y, (x + y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    checker.setDotsPerMeterX(dpm);
    checker.setDotsPerMeterY(dpm);
    QApplication::clipboard()->setImage(checker);
    child<QAction>("actionPaste")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return CurrentDocument->firstShape() != nullptr; }, 10000));
    Shape *picture = CurrentDocument->firstShape();
    ASSERT_EQ(picture->type(), Shape::Kind_Bitmap);
    select({});
    // The share of pure black or white pixels inside the picture, from one fraction of its
    // width and height to another.
    const auto pure = [&](const QImage &im, float from, float to) {
        const Rect2 b = picture->boundingBox();
        const QPoint a = at({b.x + b.width * from, b.y + b.height * to});
        const QPoint c = at({b.x + b.width * to, b.y + b.height * from});
        int n = 0, all = 0;
        for (int y = a.y(); y <= c.y(); ++y)
            for (int x = a.x(); x <= c.x(); ++x) {
                const int g = qGray(im.pixel(x, y));
                n += g < 20 || g > 235;
                ++all;
            }
        return double(n) / std::max(all, 1);
    };
    const Rect2 b = picture->boundingBox();
    ASSERT_NEAR(b.width * q / 200.0, 0.5, 0.02) << "half a screen pixel per picture pixel";
    EXPECT_LT(pure(shot(), 0.25f, 0.75f), 0.2) << "smoothed to grey";
    // Zoomed in five times, 2.5 screen pixels per picture pixel: the pixels show pure.
    canvas->zoomToRect({b.x + b.width * 0.4f, b.y + b.height * 0.4f}, {b.x + b.width * 0.6f, b.y + b.height * 0.6f});
    ASSERT_GT(b.width * canvas->viewState().viewPixelsPerMm / 200.0, 1.0);
    EXPECT_GT(pure(shot(), 0.45f, 0.55f), 0.6);
}

// A cubic whose two ends are level shows as the arch it burns, not as its chord (sized by its
// vertices alone, the curve was 0 pixels high and drawn straight); closed, it fills as a dome.
// The SVG "M 55 50 C 65 35, 85 35, 95 50" in millimetres: the curve's middle is
// (75, (50 + 3 x 35 + 3 x 35 + 50) / 8) = (75, 38.75), 11.25 mm above the ends; imported
// centred on the view's centre (50, 50), the arch spans x 30 to 70, its ends at y 44.375 and
// its top at 55.625. The samples stand 1 mm right of the middle, off the grid line at x = 50
// (the arch is 0.03 mm lower there: 45 mm per unit of t, curvature 90 mm).
TEST_F(CanvasPaintSteps, ALevelCurveShowsAsTheArchItBurns)
{
    ASSERT_EQ(canvas->viewCentre(), Point2(50.0f, 50.0f));
    const auto import = [&](const QByteArray &path) -> Shape * {
        const QString file = dir.filePath(QStringLiteral("arch.svg"));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200mm\" height=\"100mm\" "
                  "viewBox=\"0 0 200 100\"><path d=\"" + path + "\" fill=\"none\" stroke=\"#000000\"/></svg>");
        out.close();
        script.answerFiles({file});
        child<QAction>("actionImport")->trigger();
        EXPECT_EQ(CurrentDocument->shapeCount(), 1);
        return CurrentDocument->firstShape();
    };
    Shape *arch = import("M 55 50 C 65 35, 85 35, 95 50");
    ASSERT_NE(arch, nullptr);
    const Rect2 b = arch->boundingBox();
    ASSERT_NEAR(b.height, 11.25f, 0.05f);
    ASSERT_NEAR(b.y, 44.375f, 0.05f);
    QTest::keyClick(canvas, Qt::Key_Escape); // a selected outline is dashed
    ASSERT_EQ(CurrentSelection->count(), 0);
    const QColor colour = layerColour(arch->cutSetting);
    QImage image = shot();
    QColor c = strongest(image, at({51.0f, 55.625f}), true);
    EXPECT_EQ(c, colour) << "the top of the arch " << name(c);
    c = strongest(image, at({51.0f, 44.375f}), true);
    EXPECT_TRUE(near(c, 248, 248, 248, 0)) << "nothing along the chord " << name(c);
    clearDesign();

    // Closed on a fill layer, in the filled view: the dome is filled inside the arch.
    Shape *dome = import("M 55 50 C 65 35, 85 35, 95 50 Z");
    ASSERT_NE(dome, nullptr);
    ASSERT_NEAR(dome->boundingBox().y, 44.375f, 0.05f);
    select({dome});
    paletteAction(2)->trigger();
    CutSetting *fill = layerInMode(2, 1);
    ASSERT_EQ(dome->cutSetting, fill);
    ASSERT_TRUE(fill->hasScan());
    QTest::keyClick(canvas, Qt::Key_Escape);
    child<QAction>("actionView_Filled_Coarse")->trigger();
    ASSERT_TRUE(GlobalPrefs->filledView);
    c = shot().pixelColor(at({51.0f, 52.3f}));
    EXPECT_EQ(c, layerColour(fill)) << "inside the dome " << name(c);
}
