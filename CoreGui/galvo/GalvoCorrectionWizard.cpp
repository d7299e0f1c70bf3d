/*
 * Leads the user from field size and test mark through orientation and measurements to the solved
 * lens correction. Start and Frame each rebuild the pattern from the resource and send it through
 * the host, with the shared work area set to 100 x 100 for the length of the call. Entering the
 * last page feeds the twelve readings to the solver, and both the results page and the finish
 * handler read the solver's values from there. The constructor switches a galvo protocol to a
 * neutral correction and the destructor reloads the device settings, so the protocol must outlive
 * the wizard.
 */
#include "GalvoCorrectionWizard.h"
#include "ui_GalvoCorrectionWizard.h"

#include "GalvoResources.h"
#include "CutSetting.h"
#include "DeviceProfile.h"
#include "GroupShape.h"
#include "PatternOutputHost.h"
#include "PatternOutputPrefs.h"
#include "ProjectDocument.h"
#include "ProjectFile.h"
#include "Protocol.h"
#include "Rect2.h"
#include "Shape.h"
#include "WorkArea.h"

#include <QFile>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace {

// The proposed box: 85 % of the field, rounded up to the next 10 mm.
int proposedBox(float field)
{
    // The added 0.5 makes the rounding go up: a field of 300 gives 25.5 + 0.5 = 26, so 260, and
    // one of 200 gives 17 + 0.5, which rounds to 18, so 180.
    return 10 * int(std::round(field * 0.85f / 10.0f + 0.5f));
}

// Bits of index choose the steps. QTransform applies the step added last first, so the mirroring
// acts on the picture before the exchange does.
QTransform orientationTransform(int index)
{
    QTransform t;
    if (index & GalvoCorrectionWizard::Exchange) {
        // Together these two send (x, y) to (-y, -x). As image y runs downwards, that is a plain
        // swap of x and y for axes with y up: the top right corner stays put while top left and
        // bottom right trade places.
        t.rotate(-90);
        t.scale(1, -1);
    }
    t.scale((index & GalvoCorrectionWizard::MirrorX) ? -1 : 1, (index & GalvoCorrectionWizard::MirrorY) ? -1 : 1);
    return t;
}

} // namespace

GalvoCorrectionWizard::GalvoCorrectionWizard(Protocol *protocol, DeviceProfile *profile, QWidget *parent)
    : QWizard(parent), ui(std::make_unique<Ui_GalvoCorrectionWizard>()), m_protocol(protocol), m_profile(profile)
{
    initGalvoResources();
    ui->setupUi(this);
    setPixmap(QWizard::BackgroundPixmap, QPixmap(QStringLiteral(":/res/icons/logo-blur.png")));
    setButtonText(QWizard::NextButton, tr("Next", "go to the next page"));

    // The connected protocol's own profile goes before the one passed in; 300 stands when there is
    // neither.
    float field = 300.0f;
    if (m_protocol && m_protocol->profile)
        field = m_protocol->profile->Width;
    else if (m_profile)
        field = m_profile->Width;
    fieldSize = std::round(field);
    boxSize = float(proposedBox(fieldSize));
    ui->sbFieldSize->setValue(int(fieldSize));
    ui->sbBoxSize->setValue(int(boxSize));
    // setValue emits nothing when the number stays the same, so the slot is called directly to get
    // the percentage label filled in any case.
    on_sbBoxSize_valueChanged(ui->sbBoxSize->value());

    // Only a galvo protocol has a neutral correction to mark the pattern with.
    if (m_protocol && m_protocol->IsGalvo())
        m_protocol->ResetGalvoCorrection();
    setOrientationIcons();
}

// Runs however the wizard was closed, so the neutral correction set in the constructor does not
// outlast it, even after a cancel.
GalvoCorrectionWizard::~GalvoCorrectionWizard()
{
    clearPattern();
    if (m_protocol)
        m_protocol->LoadDeviceSettings();
}

void GalvoCorrectionWizard::on_sbFieldSize_valueChanged(int arg1)
{
    // A new field size replaces the box size, also one typed by hand, with the proposal for that
    // field.
    fieldSize = float(arg1);
    ui->sbBoxSize->setValue(proposedBox(fieldSize));
    on_sbBoxSize_valueChanged(ui->sbBoxSize->value());
}

void GalvoCorrectionWizard::on_sbBoxSize_valueChanged(int arg1)
{
    boxSize = float(arg1);
    ui->lblBoxPercent->setText(tr("%1% of field.  (About 85% to 90% is ideal)")
                                   .arg(double(boxSize) / double(fieldSize) * 100.0, 0, 'f', 1));
}

int GalvoCorrectionWizard::orientation() const
{
    // The order must follow the Exchange, MirrorY and MirrorX bits, because the position is
    // returned as the bit mask: pb_Orient_101 is entry 5, Exchange plus MirrorX.
    const QPushButton *buttons[] = {ui->pb_Orient_000, ui->pb_Orient_001, ui->pb_Orient_010, ui->pb_Orient_011,
                                    ui->pb_Orient_100, ui->pb_Orient_101, ui->pb_Orient_110, ui->pb_Orient_111};
    for (int i = 0; i < 8; ++i)
        if (buttons[i]->isChecked())
            return i;
    return 0;
}

void GalvoCorrectionWizard::setOrientationIcons()
{
    const QImage glyph(QStringLiteral(":/res/graphics/OrientationDragon.png"));
    QPushButton *buttons[] = {ui->pb_Orient_001, ui->pb_Orient_010, ui->pb_Orient_011, ui->pb_Orient_100,
                              ui->pb_Orient_101, ui->pb_Orient_110, ui->pb_Orient_111};
    // Button 000 stands for the untouched picture and is left out, hence the shift by one between
    // orientation and array position.
    for (int i = 1; i < 8; ++i)
        buttons[i - 1]->setIcon(QIcon(QPixmap::fromImage(glyph.transformed(orientationTransform(i)))));
}

void GalvoCorrectionWizard::clearPattern()
{
    // Goes from user to used: the list points at shapes of the document, and the shapes point at
    // the cut setting.
    patternShapes.clear();
    patternDoc.reset();
    patternCut.reset();
}

void GalvoCorrectionWizard::assignCutSetting(Shape *shape)
{
    // Only leaves receive the setting; a group passes it on to its children, however deeply
    // nested.
    if (shape->type() == Shape::Kind_Group) {
        for (Shape *child = static_cast<GroupShape *>(shape)->firstChild(); child;
             child = static_cast<Shape *>(child->next))
            assignCutSetting(child);
        return;
    }
    shape->cutSetting = patternCut.get();
}

bool GalvoCorrectionWizard::loadPattern()
{
    // Reads the pattern afresh each time. buildPattern scales and moves the shapes in place, so a
    // second run on the same shapes would add to the first.
    clearPattern();
    QFile file(QStringLiteral(":/res/misc/GalvoCalibration.ztrl2"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    auto doc = std::make_unique<ProjectDocument>();
    if (!ProjectFile::readProject(*doc, &file))
        return false;
    patternDoc = std::move(doc);
    patternCut = std::make_unique<CutSetting>();
    patternCut->subLayers.first().type = 0;
    for (Shape *shape = patternDoc->firstShape(); shape; shape = static_cast<Shape *>(shape->next)) {
        assignCutSetting(shape);
        patternShapes.append(shape);
    }
    // buildPattern addresses the shapes by position, 0 to 5, so any other count is refused.
    return patternShapes.size() == 6;
}

bool GalvoCorrectionWizard::buildPattern()
{
    if (!loadPattern() || fieldSize <= 0) {
        clearPattern();
        return false;
    }
    // r is the box as a share of the field, and c the gap between field edge and box edge in
    // 100-unit terms. A field of 300 with a box of 260 gives r = 0.867 and c = 6.67.
    const float r = boxSize / fieldSize;
    const float c = 50.0f - 50.0f * r;
    Transform2 glyph = patternShapes[1]->transform;
    glyph.scale(r);
    patternShapes[1]->setTransform(glyph);
    // Each of shapes 2 to 5 moves by c along one axis and keeps its size; only shape 1 is scaled.
    const Point2 moves[] = {Point2(0, c), Point2(c, 0), Point2(0, -c), Point2(-c, 0)};
    for (int i = 0; i < 4; ++i) {
        Transform2 t = patternShapes[2 + i]->transform;
        t.translate(moves[i]);
        patternShapes[2 + i]->setTransform(t);
    }
    // All the shapes share this one setting, so the values of the page reach the whole pattern.
    // With a field of 300, a speed of 600 goes out as 200.
    SubLayer &sub = patternCut->subLayers.first();
    // The job goes out in a 100-unit field, so the speed is scaled into it.
    sub.speed = 100.0f / fieldSize * float(ui->sbSpeed->value());
    sub.minPower = float(ui->sbPower->value());
    sub.maxPower = float(ui->sbPower->value());
    sub.frequency = int(ui->sbFreq->value() * 1000.0);
    sub.QPulseWidth = float(ui->sbQPulse->value());
    // The device's own speeds and lengths are mm on the lens stated here, as the pattern's are:
    // the board scales them into the reset field by the same ratio.
    if (m_protocol)
        m_protocol->SetResetFieldLens(float(fieldSize));
    return true;
}

void GalvoCorrectionWizard::on_pbStart_clicked()
{
    if (!m_host || !buildPattern())
        return;
    PatternOutputPrefs prefs(m_prefs);
    // Both setters hand back the earlier state, which is restored below. With either option left
    // on, the host could treat the pattern differently from a plain job.
    const bool cutSelected = m_host->setCutSelected(false);
    const bool optimize = m_host->setOptimizeChecked(false);
    // The work area is a shared instance, so its size has to be put back on every path; keep early
    // returns out from between the two changes.
    WorkArea &area = WorkArea::instance();
    const float width = area.width, height = area.height;
    area.width = 100.0f;
    area.height = 100.0f;
    m_host->outputShapes(patternShapes, patternShapes[0]->boundingBox(), 1);
    area.width = width;
    area.height = height;
    m_host->setCutSelected(cutSelected);
    m_host->setOptimizeChecked(optimize);
}

void GalvoCorrectionWizard::on_pbFrame_clicked()
{
    if (!m_host || !buildPattern())
        return;
    // The box alone, inside the 100-unit field the pattern is marked in.
    const float side = 100.0f * boxSize / fieldSize;
    const float corner = 50.0f - side / 2.0f;
    WorkArea &area = WorkArea::instance();
    const float width = area.width, height = area.height;
    area.width = 100.0f;
    area.height = 100.0f;
    m_host->frameBounds(patternShapes[0]->boundingBox(), Rect2(corner, corner, side, side), 0.0f, 0.0f, false);
    area.width = width;
    area.height = height;
}

void GalvoCorrectionWizard::on_pbStop_clicked()
{
    if (m_protocol)
        m_protocol->Stop();
}

void GalvoCorrectionWizard::on_GalvoCorrectionWizard_currentIdChanged(int id)
{
    QDoubleSpinBox *all[] = {ui->sb_HPoint1, ui->sb_HPoint2, ui->sb_HPoint3, ui->sb_HPoint4, ui->sb_HPoint5,
                             ui->sb_HPoint6, ui->sb_VPoint1, ui->sb_VPoint2, ui->sb_VPoint3, ui->sb_VPoint4,
                             ui->sb_VPoint5, ui->sb_VPoint6};
    switch (id) {
    case 0:
        ui->sbFieldSize->setFocus();
        break;
    case 1:
        ui->sbSpeed->setFocus();
        // Each reading starts at its ideal value, half the box, 130 for a box of 260. Coming back
        // to this page therefore discards measurements already typed.
        for (QDoubleSpinBox *box : all)
            box->setValue(double(boxSize) / 2.0);
        break;
    case 3:
        ui->sb_HPoint1->setFocus();
        ui->sb_HPoint1->selectAll();
        drawGuide(true);
        break;
    case 4:
        ui->sb_VPoint1->setFocus();
        ui->sb_VPoint1->selectAll();
        drawGuide(false);
        break;
    case 5:
        // Solves anew on each visit, so readings corrected after going back are taken into
        // account.
        solveMeasurements();
        showResults();
        break;
    default:
        break;
    }
}

void GalvoCorrectionWizard::drawGuide(bool horizontal)
{
    const QImage guide(QStringLiteral(":/res/graphics/CalibrationGuide.png"));
    if (guide.isNull())
        return;
    // The guide is turned to look like the user's mark, but the arrows are drawn afterwards at
    // fixed pixels. Arrow 1 thus stays at the top left in every orientation, as solveMeasurements
    // expects.
    QImage picture = guide.transformed(orientationTransform(orientation())).convertToFormat(QImage::Format_ARGB32);
    static const int arrows[2][6][4] = {
        {{39, 35, 234, 35}, {244, 35, 439, 35}, {39, 239, 234, 239}, {244, 239, 439, 239}, {39, 444, 234, 444},
         {244, 444, 439, 444}},
        {{34, 44, 34, 234}, {239, 44, 239, 234}, {444, 44, 444, 234}, {34, 244, 34, 434}, {239, 244, 239, 434},
         {444, 244, 444, 434}},
    };
    {
        QPainter painter(&picture);
        const auto &set = arrows[horizontal ? 0 : 1];
        for (int i = 0; i < 6; ++i)
            drawMeasureArrow(painter, QPointF(set[i][0], set[i][1]), QPointF(set[i][2], set[i][3]), i + 1);
    }
    (horizontal ? ui->lblMeasure_H : ui->lblMeasure_V)->setPixmap(QPixmap::fromImage(picture));
}

void GalvoCorrectionWizard::drawMeasureArrow(QPainter &painter, QPointF a, QPointF b, int number)
{
    const QColor red(128, 0, 0);
    painter.setPen(QPen(red, 2));
    painter.drawLine(a, b);
    const QPointF delta = b - a;
    const double len = std::hypot(delta.x(), delta.y());
    if (len <= 0)
        return;
    // (e, d) is the arrow's direction at a length of 8 pixels. Adding it and its perpendicular
    // gives barbs at 45 degrees: an arrow from (39, 35) to (234, 35) gets its first barbs to (47,
    // 27) and (47, 43).
    const double d = 8.0 * delta.y() / len;
    const double e = 8.0 * delta.x() / len;
    painter.drawLine(a, QPointF(a.x() + e + d, a.y() + d - e));
    painter.drawLine(a, QPointF(a.x() + e - d, a.y() + d + e));
    painter.drawLine(b, QPointF(b.x() - e + d, b.y() - d - e));
    painter.drawLine(b, QPointF(b.x() - e - d, b.y() - d + e));
    painter.setPen(QPen(red));
    // Sets the number 4 pixels off the middle of the line: above a horizontal arrow, to the right
    // of one pointing down.
    painter.drawText(QPointF((a.x() + b.x()) / 2 + d / 2, (a.y() + b.y()) / 2 - e / 2), QString::number(number));
}

void GalvoCorrectionWizard::solveMeasurements()
{
    solver.setField(fieldSize, boxSize / fieldSize);
    auto h = [this](int n) {
        const QDoubleSpinBox *boxes[] = {ui->sb_HPoint1, ui->sb_HPoint2, ui->sb_HPoint3,
                                         ui->sb_HPoint4, ui->sb_HPoint5, ui->sb_HPoint6};
        return float(boxes[n - 1]->value());
    };
    auto v = [this](int n) {
        const QDoubleSpinBox *boxes[] = {ui->sb_VPoint1, ui->sb_VPoint2, ui->sb_VPoint3,
                                         ui->sb_VPoint4, ui->sb_VPoint5, ui->sb_VPoint6};
        return float(boxes[n - 1]->value());
    };
    // Readings are distances from the centre, so the signs come from here: columns run left to
    // right, rows from +y down to -y. Faultless marks with a box of 260 would give (-130, 130) for
    // this point. Points on the middle row and column count as lying exactly on their axis.
    solver.setMeasuredPoint(0, 0, Point2(-h(1), v(1)));
    solver.setMeasuredPoint(1, 0, Point2(0, v(2)));
    solver.setMeasuredPoint(2, 0, Point2(h(2), v(3)));
    solver.setMeasuredPoint(0, 1, Point2(-h(3), 0));
    solver.setMeasuredPoint(1, 1, Point2(0, 0));
    solver.setMeasuredPoint(2, 1, Point2(h(4), 0));
    solver.setMeasuredPoint(0, 2, Point2(-h(5), -v(4)));
    solver.setMeasuredPoint(1, 2, Point2(0, -v(5)));
    solver.setMeasuredPoint(2, 2, Point2(h(6), -v(6)));
    solver.solve();
}

void GalvoCorrectionWizard::showResults()
{
    const int o = orientation();
    // The solver works in the axes of the mark, while the device stores values per galvo; with the
    // exchange bit set, galvo 1 takes the Y results and galvo 2 the X results.
    const bool exch = o & Exchange;
    QString x = tr("X axis");
    QString y = tr("Y axis");
    if (o & MirrorX)
        x += QLatin1Char(' ') + tr("(reversed)", "laser axis is reversed");
    if (o & MirrorY)
        y += QLatin1Char(' ') + tr("(reversed)", "laser axis is reversed");
    if (exch)
        std::swap(x, y);
    ui->lblG1Axis->setText(x);
    ui->lblG2Axis->setText(y);
    auto fixed4 = [](float value) { return QString::number(double(value), 'f', 4); };
    ui->lblG1Bulge->setText(fixed4(exch ? solver.bulgeY : solver.bulgeX));
    ui->lblG1Trapezoid->setText(fixed4(exch ? solver.trapezoidY : solver.trapezoidX));
    ui->lblG2Bulge->setText(fixed4(exch ? solver.bulgeX : solver.bulgeY));
    ui->lblG2Trapezoid->setText(fixed4(exch ? solver.trapezoidX : solver.trapezoidY));
    // The check box has not changed, so its slot is called by hand to fill in the scales and field
    // sizes.
    on_cbMaximizeArea_stateChanged(ui->cbMaximizeArea->checkState());
}

void GalvoCorrectionWizard::maximisedField(float &size, float &sx, float &sy) const
{
    sx = solver.scaleX;
    sy = solver.scaleY;
    size = solver.fieldSize;
    // The larger scale limits the growth. With a field of 300 and scales of 0.96 and 0.94, 300 /
    // 0.96 = 312.5 is cut to the even 312, and the scales become 0.9984 and 0.9776. Cutting
    // instead of rounding keeps the larger one from passing 1; a scale already at 1 or more leaves
    // everything as solved.
    const float larger = sx >= sy ? sx : sy;
    if (ui->cbMaximizeArea->isChecked() && larger < 1.0f && larger > 0.0f) {
        int whole = int(fieldSize / larger);
        whole -= whole % 2;
        size = float(whole);
        sx *= size / fieldSize;
        sy *= size / fieldSize;
    }
}

void GalvoCorrectionWizard::on_cbMaximizeArea_stateChanged(int arg1)
{
    Q_UNUSED(arg1);
    float size = 0, sx = 1, sy = 1;
    maximisedField(size, sx, sy);
    const bool exch = orientation() & Exchange;
    ui->lblG1Scale->setText(QString::number(double(exch ? sy : sx) * 100.0, 'f', 4));
    ui->lblG2Scale->setText(QString::number(double(exch ? sx : sy) * 100.0, 'f', 4));
    ui->lblMaxField->setText(QString::number(double(size), 'g', 6));
    ui->lblRecommended->setText(QString::number(double(solver.fieldSize), 'g', 6));
}

void GalvoCorrectionWizard::on_GalvoCorrectionWizard_finished(int result)
{
    // Result 0 is a cancelled wizard: the profile stays untouched.
    if (result == 0 || !m_profile)
        return;
    // Computed by the same function as the results page, so the size and scales written are the
    // ones shown there.
    float size = 0, sx = 1, sy = 1;
    maximisedField(size, sx, sy);
    const int o = orientation();
    const bool exch = o & Exchange;
    DeviceProfile &p = *m_profile;
    p.Width = size;
    p.Height = size;
    p.SetBool("Galvo_1_is_X", !exch);
    p.SetFloat("Galvo_1_Sign", (o & MirrorX) ? -1.0f : 1.0f);
    p.SetFloat("Galvo_2_Sign", (o & MirrorY) ? -1.0f : 1.0f);
    p.SetFloat("Galvo_1_Scale", exch ? sy : sx);
    p.SetFloat("Galvo_1_Bulge", exch ? solver.bulgeY : solver.bulgeX);
    p.SetFloat("Galvo_1_Trapezoid", exch ? solver.trapezoidY : solver.trapezoidX);
    p.SetFloat("Galvo_2_Scale", exch ? sx : sy);
    p.SetFloat("Galvo_2_Bulge", exch ? solver.bulgeX : solver.bulgeY);
    p.SetFloat("Galvo_2_Trapezoid", exch ? solver.trapezoidX : solver.trapezoidY);
    // Puts the new values into use at once; the destructor's reload comes only when the wizard is
    // deleted.
    if (m_protocol)
        m_protocol->LoadDeviceSettings();
}
