/*
 * Prints documents onto in-memory pages and into a temporary PDF, then judges the outcome by
 * pixels, by the returned count and by the view left behind. Tests add shapes to the fixture's
 * document, let printToImage run the canvas's printPage on a white page, and measure the ink with
 * extentOf. At 10 pixels per millimetre, expected sizes are millimetres times ten unless the
 * design had to shrink. One test goes through the whole print call instead, with a callback in
 * place of the dialog.
 */
#include "CanvasFixture.h"
#include "DocumentFixtures.h"

#include "CanvasViewState.h"
#include "RectShape.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

// Pages are QImages at 10 pixels per millimetre, so lengths read straight off the pixels.
class CanvasPrintTest : public CanvasTest
{
protected:
    // The bounding box of the pixels of the colour.
    static QRect extentOf(const QImage &image, QRgb colour)
    {
        // Joining a null rectangle with a pixel gives that pixel, so the box starts at the first
        // match. Without a match it stays null, which the callers see through isEmpty.
        QRect box;
        for (int y = 0; y < image.height(); ++y) {
            // Reading scan lines as QRgb needs a 32-bit format. The alpha byte of Format_RGB32 is
            // 255, as qRgb sets it, so whole values can be compared.
            const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (row[x] == colour)
                    box |= QRect(x, y, 1, 1);
        }
        return box;
    }

    QImage printToImage(QSizeF pageMm, bool colour)
    {
        QImage page(int(pageMm.width() * 10), int(pageMm.height() * 10), QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels, which could match a searched colour.
        page.fill(Qt::white);
        QPainter painter(&page);
        canvas->printPage(painter, QSizeF(page.size()), pageMm, colour);
        painter.end();
        return page;
    }

    TestLayer scan{1, 1};
    TestLayer cut{2, 0};
    const QSizeF a4{210, 297};
};

TEST_F(CanvasPrintTest, SmallDesignPrintsTrueSizeCentred)
{
    // 100 × 50 mm becomes 1000 × 500 pixels around the middle of a 2100 × 2970 page; the design's
    // own offset of (20, 30) must drop out.
    doc.addShape(rectOn(&scan, 20, 30, 100, 50), false);
    const QRect box = extentOf(printToImage(a4, false), qRgb(0, 0, 0));
    EXPECT_NEAR(box.width(), 1000, 2);
    EXPECT_NEAR(box.height(), 500, 2);
    EXPECT_NEAR(box.center().x(), 1050, 2);
    EXPECT_NEAR(box.center().y(), 1485, 2);
}

TEST_F(CanvasPrintTest, LargeDesignShrinksToTheTighterSide)
{
    // 400 × 100 mm on 210 × 297: the width limits, 2100 / 400 = 5.25 pixels per mm.
    doc.addShape(rectOn(&scan, 0, 0, 400, 100), false);
    const QRect box = extentOf(printToImage(a4, false), qRgb(0, 0, 0));
    EXPECT_NEAR(box.width(), 2100, 2);
    EXPECT_NEAR(box.height(), 525, 2);
}

TEST_F(CanvasPrintTest, ColourAndMonochrome)
{
    scan.record.colour = QColor(0, 0, 255);
    cut.record.colour = QColor(255, 0, 0);
    doc.addShape(rectOn(&scan, 0, 0, 50, 50), false);
    doc.addShape(rectOn(&cut, 100, 0, 50, 50), false);
    const QImage coloured = printToImage(a4, true);
    EXPECT_FALSE(extentOf(coloured, qRgb(0, 0, 255)).isEmpty());
    EXPECT_FALSE(extentOf(coloured, qRgb(255, 0, 0)).isEmpty());

    const QImage mono = printToImage(a4, false);
    EXPECT_TRUE(extentOf(mono, qRgb(0, 0, 255)).isEmpty());
    EXPECT_TRUE(extentOf(mono, qRgb(255, 0, 0)).isEmpty());
    // Page x of the cut rectangle's middle: the design spans 150 mm, 10 px/mm, centred.
    const int x = 1050 - 750 + 1250;
    int inked = 0;
    int rowsInked = 0;
    // Column 1550 is 125 mm into the design, halfway across the cut square, so it meets only the
    // top and bottom edges.
    for (int y = 0; y < mono.height(); ++y) {
        if (mono.pixel(x, y) != qRgb(255, 255, 255)) {
            EXPECT_EQ(mono.pixel(x, y), qRgb(0, 0, 0)) << y;
            ++inked;
            rowsInked |= 1;
        }
    }
    // A one-pixel line at the top and at the bottom edge, the inside left unfilled.
    EXPECT_GE(inked, 2);
    EXPECT_LE(inked, 4);
    EXPECT_EQ(rowsInked, 1);
}

TEST_F(CanvasPrintTest, HiddenLayerDoesNotPrint)
{
    scan.setting.hide = true;
    doc.addShape(rectOn(&scan, 0, 0, 50, 50), false);
    doc.addShape(rectOn(&cut, 100, 0, 50, 50), false);
    // The cut square alone is 500 pixels wide; with the hidden square the ink would span 1500.
    EXPECT_TRUE(extentOf(printToImage(a4, false), qRgb(0, 0, 0)).width() < 600);
}

TEST_F(CanvasPrintTest, PrintReturnsCountAndRestoresTheView)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("design.pdf");
    int asked = 0;
    bool accept = true;
    canvas->printDialog = [&](QPrinter &printer, bool) {
        ++asked;
        // Directing the printer to a PDF in the temporary folder keeps the test independent of
        // installed printers.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPageSize(QPageSize(QPageSize::A4));
        return accept;
    };
    EXPECT_EQ(canvas->print(false), 0);
    EXPECT_EQ(asked, 0);

    doc.addShape(rectOn(&scan, 20, 30, 100, 50), false);
    doc.addShape(groupOf({rectOn(&cut, 0, 0, 5, 5), rectOn(&cut, 10, 0, 5, 5)}), false);
    // Moves the view off its starting state, so a print that merely reset the view would fail the
    // comparisons below.
    canvas->zoomBy(3.0f);
    canvas->panByPixels(Point2(40, -25));
    const float zoom = canvas->zoom();
    const Point2 centre = canvas->viewCentre();
    const float mmPerPixel = canvas->viewState().viewMmPerPixel;
    for (bool accepted : {false, true}) {
        accept = accepted;
        // Counts the rectangle, the group and its two members, 1 + 1 + 2 = 4, whether or not the
        // dialog was accepted. The refused pass runs first, while no file exists yet.
        EXPECT_EQ(canvas->print(true), 4);
        EXPECT_EQ(QFileInfo(file).exists() && QFileInfo(file).size() > 0, accepted);
        EXPECT_EQ(canvas->zoom(), zoom);
        EXPECT_EQ(canvas->viewCentre().x, centre.x);
        EXPECT_EQ(canvas->viewCentre().y, centre.y);
        EXPECT_EQ(canvas->viewState().viewMmPerPixel, mmPerPixel);
    }
    EXPECT_EQ(asked, 2);
}

TEST_F(CanvasPrintTest, DegeneratePageDoesNothing)
{
    doc.addShape(rectOn(&scan, 0, 0, 50, 50), false);
    QImage page(10, 10, QImage::Format_RGB32);
    page.fill(Qt::white);
    const auto whitePixels = [&] {
        int white = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                white += page.pixel(x, y) == qRgb(255, 255, 255);
        return white;
    };
    QPainter painter(&page);
    // A page of no pixels draws nothing.
    canvas->printPage(painter, QSizeF(0, 0), QSizeF(0, 0), false);
    EXPECT_EQ(whitePixels(), 100);
    // A page of unknown paper size fits the 50 mm square of the scan layer into its 10 pixels,
    // filled.
    canvas->printPage(painter, QSizeF(10, 10), QSizeF(0, 0), false);
    painter.end();
    // The corner and the middle both carry ink, which an outline alone would not give.
    EXPECT_NE(page.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_NE(page.pixel(5, 5), qRgb(255, 255, 255));
}

} // namespace
