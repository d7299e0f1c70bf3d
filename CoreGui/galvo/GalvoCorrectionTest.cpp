/*
 * Turns the six distortion factors into two correction tables and shows what they do to a square
 * test grid. ComputeDistortionCorrection fills the tables, correctPoint interpolates in them, and
 * UpdateView sends the grid through correctPoint twice: once for the logged lengths and once for
 * the picture. Points travel in galvo units, with 0 at the centre and about 32768 at the edge of
 * the field; millimetres exist only at the input and in the log. UpdateView uses the tables as
 * they stand, so a changed factor has to go through UpdateBoth.
 */
#include "GalvoCorrectionTest.h"
#include "ui_GalvoCorrectionTest.h"

#include "GalvoResources.h"
#include "GalvoCorrectionSolver.h"

#include <QDebug>
#include <QLineF>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int GridSide = 65;

// Bit 15 holds the sign and the rest the size, cut to a whole number and capped at 4095: -3
// becomes 0x8003 and -5000 becomes 0x8FFF. Two's complement would be misread by decodeEntry.
quint16 encodeEntry(float value)
{
    const int magnitude = std::min(int(std::fabs(value)), 4095);
    return quint16(value < 0 ? 0x8000 | magnitude : magnitude);
}

float decodeEntry(quint16 entry)
{
    const float magnitude = float(entry & 0x7FFF);
    return (entry & 0x8000) ? -magnitude : magnitude;
}

// One table: u runs along the axis the correction shears with, v along the corrected axis.
void fillTable(QVector<quint16> &table, float trapezoid, float bulge, float skew, bool exchange)
{
    // k scales the bulge term so that its cosine difference, greatest at u = 0 and zero at u = 1
    // or -1, peaks at 4096.
    const float angle = 0.05235988f;
    const float c3 = std::cos(angle);
    const float k = 4096.0f / (1.0f - c3);
    for (int gy = -32; gy <= 32; ++gy) {
        for (int gx = -32; gx <= 32; ++gx) {
            const float u = float(exchange ? gx : gy) / 32.0f;
            const float v = float(exchange ? gy : gx) / 32.0f;
            // Each term vanishes when its factor is 1. With a factor of 1.01, the trapezoid gives
            // 328 at u = v = 1, the bulge 328 at u = 0, v = 1, and the skew 164 at u = 1 whatever
            // v is.
            const float value = std::round(v * (trapezoid - 1.0f) * 8.0f * 4095.0f * u)
                                + std::round(v * (std::cos(std::fabs(u) * angle) - c3) * k * (bulge - 1.0f) * 8.0f)
                                + std::round((skew - 1.0f) * 8.0f * 2047.0f * u);
            table[(gy + 32) * GridSide + gx + 32] = encodeEntry(value);
        }
    }
}

} // namespace

GalvoCorrectionTest::GalvoCorrectionTest(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui_GalvoCorrectionTest>()), tableX(GridSide * GridSide),
      tableY(GridSide * GridSide)
{
    initGalvoResources();
    ui->setupUi(this);
    // The tables start zeroed, which means no correction; the first real update runs from the
    // event loop, after construction.
    QTimer::singleShot(10, this, &GalvoCorrectionTest::UpdateBoth);
}

GalvoCorrectionTest::~GalvoCorrectionTest() = default;

void GalvoCorrectionTest::UpdateBoth()
{
    ComputeDistortionCorrection();
    UpdateView();
}

void GalvoCorrectionTest::ComputeDistortionCorrection()
{
    bulgeX = float(ui->sbXBulge->value());
    bulgeY = float(ui->sbYBulge->value());
    trapezoidX = float(ui->sbXTrap->value());
    trapezoidY = float(ui->sbYTrap->value());
    skewX = float(ui->sbXSkew->value());
    skewY = float(ui->sbYSkew->value());
    // Neutral factors would give zeros in fillTable too; this only spares the two passes.
    if (bulgeX == 1.0f && bulgeY == 1.0f && trapezoidX == 1.0f && trapezoidY == 1.0f && skewX == 1.0f
        && skewY == 1.0f) {
        tableX.fill(0);
        tableY.fill(0);
        return;
    }
    fillTable(tableX, trapezoidX, bulgeX, skewX, false);
    fillTable(tableY, trapezoidY, bulgeY, skewY, true);
}

QPointF GalvoCorrectionTest::correctPoint(QPointF p) const
{
    if (tableX.size() != GridSide * GridSide || tableY.size() != GridSide * GridSide)
        return p;
    // Shifts the centre from 0 to 32768, so that node 32 of 0 to 64 lies on it, with 1024 units to
    // a cell. An x of 512 becomes 33280: cell 32, fraction 0.5, halfway between columns 32 and 33.
    const int x = int(std::round(p.x())) + 32768;
    const int y = int(std::round(p.y())) + 32768;
    // Outside the field the border cells are extrapolated.
    const int cx = std::clamp(x / 1024, 0, 64);
    const int cy = std::clamp(y / 1024, 0, 64);
    const int cx1 = std::min(cx + 1, 64);
    const int cy1 = std::min(cy + 1, 64);
    const double fx = double(x - 1024 * cx) / 1024.0;
    const double fy = double(y - 1024 * cy) / 1024.0;
    auto interpolate = [&](const QVector<quint16> &t) {
        const double e00 = decodeEntry(t[cy * GridSide + cx]);
        const double e01 = decodeEntry(t[cy * GridSide + cx1]);
        const double e10 = decodeEntry(t[cy1 * GridSide + cx]);
        const double e11 = decodeEntry(t[cy1 * GridSide + cx1]);
        const double top = e00 + (e01 - e00) * fx;
        const double bottom = e10 + (e11 - e10) * fx;
        return top + (bottom - top) * fy;
    };
    return QPointF(p.x() + interpolate(tableX), p.y() + interpolate(tableY));
}

void GalvoCorrectionTest::drawCorrectedLine(QPainter &painter, QPointF a, QPointF b) const
{
    // 128 units make a pixel, so -32768 to 32768 spans the 512 pixels of the pixmap.
    auto pixel = [](QPointF q) { return QPointF(q.x() / 128.0 + 256.0, q.y() / 128.0 + 256.0); };
    QPointF last = pixel(correctPoint(a));
    // The correction bends straight lines, so eight short pieces are corrected one by one;
    // correcting just the ends would hide the bend.
    for (int k = 1; k <= 8; ++k) {
        const QPointF next = pixel(correctPoint(a + (b - a) * k / 8.0));
        painter.drawLine(last, next);
        last = next;
    }
}

void GalvoCorrectionTest::UpdateView()
{
    const double field = ui->sbField->value();
    // A field of 0 has no galvo units per millimetre.
    if (field <= 0)
        return;
    const double size = ui->sbSize->value();
    scaleX = float(ui->sbXScale->value() / 100.0);
    scaleY = float(ui->sbYScale->value() / 100.0);
    // Galvo units per millimetre: a field of 100 gives 655.35, so a 50 mm grid at 100 % scale
    // reaches 16383.75 units from the centre.
    const double k = 65535.0 / field;
    auto raw = [&](int gx, int gy) { return QPointF(gx * size / 2 * k * scaleX, gy * size / 2 * k * scaleY); };
    auto corrected = [&](int gx, int gy) { return correctPoint(raw(gx, gy)) / k; };
    auto length = [&](int gx1, int gy1, int gx2, int gy2) {
        return QLineF(corrected(gx1, gy1), corrected(gx2, gy2)).length();
    };
    qDebug().noquote() << QStringLiteral("-------------------------");
    const struct
    {
        const char *name;
        double value;
    } lines[] = {
        {"htop=", length(-1, -1, 1, -1)}, {"hmid=", length(-1, 0, 1, 0)},  {"hbot=", length(-1, 1, 1, 1)},
        {"vlft=", length(-1, -1, -1, 1)}, {"vmid=", length(0, -1, 0, 1)},  {"vrgt=", length(1, -1, 1, 1)},
        {"dia\\=", length(-1, -1, 1, 1)}, {"dia/=", length(-1, 1, 1, -1)},
    };
    for (const auto &line : lines)
        qDebug().noquote() << QLatin1String(line.name) + QString::number(line.value);

    QPixmap pixmap(512, 512);
    pixmap.fill(palette().color(QPalette::Window));
    {
        // The inner block ends the painter before the pixmap is handed to the label.
        QPainter painter(&pixmap);
        for (int gy = -1; gy <= 1; ++gy)
            drawCorrectedLine(painter, raw(-1, gy), raw(1, gy));
        for (int gx = -1; gx <= 1; ++gx)
            drawCorrectedLine(painter, raw(gx, -1), raw(gx, 1));
    }
    ui->lblImage->setPixmap(pixmap);

    GalvoCorrectionSolver check;
    check.setField(175.0f, 0.9142857f);
    const Point2 reference[3][3] = {
        {Point2(-87.5f, 96.0f), Point2(-91.7f, 0.0f), Point2(-87.8f, -96.0f)},
        {Point2(0.0f, 93.5f), Point2(0.0f, 0.0f), Point2(0.0f, -93.5f)},
        {Point2(88.0f, 95.0f), Point2(91.9f, 0.0f), Point2(88.0f, -95.0f)},
    };
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            check.setMeasuredPoint(column, row, reference[column][row]);
    check.solve();
}

// Field, size and scale don't enter the tables, so these four only redraw; the factors below
// rebuild the tables first.
void GalvoCorrectionTest::on_sbField_valueChanged(double) { UpdateView(); }
void GalvoCorrectionTest::on_sbSize_valueChanged(double) { UpdateView(); }
void GalvoCorrectionTest::on_sbXScale_valueChanged(double) { UpdateView(); }
void GalvoCorrectionTest::on_sbYScale_valueChanged(double) { UpdateView(); }
void GalvoCorrectionTest::on_sbXBulge_valueChanged(double) { UpdateBoth(); }
void GalvoCorrectionTest::on_sbYBulge_valueChanged(double) { UpdateBoth(); }
void GalvoCorrectionTest::on_sbXTrap_valueChanged(double) { UpdateBoth(); }
void GalvoCorrectionTest::on_sbYTrap_valueChanged(double) { UpdateBoth(); }
void GalvoCorrectionTest::on_sbXSkew_valueChanged(double) { UpdateBoth(); }
void GalvoCorrectionTest::on_sbYSkew_valueChanged(double) { UpdateBoth(); }
