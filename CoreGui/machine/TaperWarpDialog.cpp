/*
 * Bends the selected shapes into a trapezoid to suit a tapered object, with a live preview in the
 * document itself. A change of a value runs applyWarp, which takes the previous preview back,
 * turns the diameters and length into a correction factor, moves one edge of the selection's
 * bounds by it and records the warped copies as an undo group. The opener calls setShapes, and
 * setMirror if wanted, before the dialog is shown, since showing it makes the first preview. To
 * keep the result it calls takeWarpGroup; otherwise the destructor undoes it.
 */
#include "TaperWarpDialog.h"

#include "LaserEvent.h"
#include "Prefs.h"
#include "Shape.h"
#include "ShapeMapping.h"
#include "ShapeWarper.h"
#include "UndoAddNewShapes.h"
#include "UndoChangeSelection.h"
#include "UndoDeleteShapes.h"
#include "UndoGroup.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// The last values, for the rest of the program run.
struct TaperMemory
{
    // Index in cbOrientation: 0 Top, 1 Left, 2 Right.
    int orientation = 0;
    double top = 100.0;
    double length = 150.0;
    double bottom = 90.0;
};
TaperMemory &taperMemory()
{
    static TaperMemory memory;
    return memory;
}

QDoubleSpinBox *taperSpin(QWidget *parent, const char *name, double top, double value)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setDecimals(2);
    // The lower limit of 0.25 keeps the bottom diameter and the length, both divisors in
    // correction(), above zero.
    box->setRange(0.25, top);
    box->setValue(value);
    return box;
}

QLabel *taperLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

TaperWarpDialog::TaperWarpDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TaperWarpDialog"));
    setWindowTitle(tr("Taper Warp"));
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/TaperWarp-Icon.png")));
    resize(441, 247);
    // Held until the remembered values are in the boxes, so that the slots neither store values
    // nor warp while the dialog is being built.
    updating = true;
    auto *grid = new QGridLayout(this);
    cbOrientation = new QComboBox(this);
    cbOrientation->setObjectName(QStringLiteral("cbOrientation"));
    cbOrientation->addItems({tr("Top"), tr("Left"), tr("Right")});
    const TaperMemory &m = taperMemory();
    sbTopDiam = taperSpin(this, "sbTopDiam", 300.0, 100.0);
    sbLength = taperSpin(this, "sbLength", 1000.0, 150.0);
    sbBotDiam = taperSpin(this, "sbBotDiam", 300.0, 90.0);
    grid->addWidget(taperLabel(this, "label_7", tr("Object Top is:")), 0, 0);
    grid->addWidget(cbOrientation, 0, 1);
    grid->addWidget(taperLabel(this, "label", tr("Top Diameter  (T):")), 1, 0);
    grid->addWidget(sbTopDiam, 1, 1);
    grid->addWidget(taperLabel(this, "label_3", tr("Length (L):")), 2, 0);
    grid->addWidget(sbLength, 2, 1);
    grid->addWidget(taperLabel(this, "label_2", tr("Bottom Diameter (B):")), 3, 0);
    grid->addWidget(sbBotDiam, 3, 1);
    auto *image = taperLabel(this, "lblImage", QString());
    image->setPixmap(QPixmap(QStringLiteral(":/res/icons/TaperWarp-Icon.png")));
    grid->addWidget(taperLabel(this, "label_5", tr("Top (T)")), 0, 2);
    grid->addWidget(image, 1, 2, 2, 1);
    grid->addWidget(taperLabel(this, "label_6", tr("Length (L)")), 3, 2);
    grid->addWidget(taperLabel(this, "label_4", tr("Bottom (B)")), 4, 2);
    lblCorrection = taperLabel(this, "lblCorrection", tr("Correction:  0 %"));
    grid->addWidget(lblCorrection, 4, 0, 1, 2);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(buttonBox, 5, 0, 1, 3);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connects the on_<object name>_<signal> slots, so it must come after the boxes exist and have
    // their names; renaming a box disconnects its slot.
    QMetaObject::connectSlotsByName(this);
    cbOrientation->setCurrentIndex(m.orientation);
    sbTopDiam->setValue(m.top);
    sbLength->setValue(m.length);
    sbBotDiam->setValue(m.bottom);
    updating = false;
}

TaperWarpDialog::~TaperWarpDialog()
{
    // A group the opener did not take is taken back with the dialog.
    dropGroup();
}

// Undoes the preview before destroying its group, since the steps have already been carried out.
// Without a group it does nothing.
void TaperWarpDialog::dropGroup()
{
    if (m_group) {
        m_group->undo();
        m_group.reset();
    }
}

// Ownership passes to the caller, and the destructor then leaves the warp in place. Returns null
// when there is no preview, for example when no shape could be warped.
UndoGroup *TaperWarpDialog::takeWarpGroup()
{
    return m_group.release();
}

// From here on these flags replace the mirror preferences in targetQuad.
void TaperWarpDialog::setMirror(bool mirrorX, bool mirrorY)
{
    m_mirrorSet = true;
    m_mirrorX = mirrorX;
    m_mirrorY = mirrorY;
}

// Keeps the pointers without owning them, so the shapes must outlive their use here. Null entries
// are skipped, and the first real box replaces the default rectangle rather than being joined to
// it.
void TaperWarpDialog::setShapes(const QList<Shape *> &shapes)
{
    sources = shapes.toVector();
    bounds = Rect2();
    bool first = true;
    for (Shape *s : qAsConst(sources)) {
        if (!s)
            continue;
        const Rect2 b = s->boundingBox();
        if (first)
            bounds = b;
        else
            bounds.include(b);
        first = false;
    }
    width = bounds.width;
    height = bounds.height;
}

// Scale factor for the changed edge: (T / B - 1) x (b / L) + 1, where b is the selection's size
// along the object's axis, its height for Top and its width for Left or Right. T 100, B 90, L 150
// and a height of 75 give 0.111 x 0.5 + 1 = 1.056. Equal diameters give 1; T 50, B 100, L 100 and
// a height of 200 give 0.
float TaperWarpDialog::correction() const
{
    const int k = cbOrientation->currentIndex();
    const float top = float(sbTopDiam->value());
    const float length = float(sbLength->value());
    const float bottom = float(sbBotDiam->value());
    const float b = k == 0 ? height : (k == 1 || k == 2) ? width : 0.0f;
    return (top / bottom - 1.0f) * (b / length) + 1.0f;
}

// Starts from the corners of the bounds and resizes one edge about its own middle; the opposite
// edge stays. With x = 10, w = 80 and c = 1.05, half is 42 and the edge goes from 10..90 to 8..92.
QVector<Point2> TaperWarpDialog::targetQuad(float c) const
{
    const float x = bounds.x, y = bounds.y, w = bounds.width, h = bounds.height;
    QVector<Point2> q{Point2(x, y), Point2(x, y + h), Point2(x + w, y), Point2(x + w, y + h)};
    const int k = cbOrientation->currentIndex();
    const float a = k == 0 ? width : (k == 1 || k == 2) ? height : 0.0f;
    const float half = c * a / 2.0f;
    const bool mirrorX = m_mirrorSet ? m_mirrorX : (GlobalPrefs && GlobalPrefs->mirrorX);
    const bool mirrorY = m_mirrorSet ? m_mirrorY : (GlobalPrefs && GlobalPrefs->mirrorY);
    if (k == 0) {
        // The edge at y (P0, P2), or at y + h (P1, P3) with Y mirrored.
        const int lo = mirrorY ? 1 : 0, hi = mirrorY ? 3 : 2;
        q[lo].x = (x + w / 2.0f) - half;
        q[hi].x = (x + w / 2.0f) + half;
    } else if (k == 1 || k == 2) {
        // Left: the edge at x + w (P2, P3), or at x with X mirrored; Right the other way.
        const bool atRight = (k == 1) != mirrorX;
        const int lo = atRight ? 2 : 0, hi = atRight ? 3 : 1;
        q[lo].y = (y + h / 2.0f) - half;
        q[hi].y = (y + h / 2.0f) + half;
    }
    return q;
}

void TaperWarpDialog::applyWarp()
{
    const float c = correction();
    lblCorrection->setText(tr("Correction: %0").arg(QString::number(double(c) * 100.0, 'g', 6)));
    // Taken back before anything new is made, so each preview starts from the original shapes and
    // warps do not add up.
    dropGroup();
    // A factor of 0 or less folds the changed edge through itself: the quad crosses.
    const bool usable = c > 0.0f;
    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(usable);
    if (!usable) {
        SendLaserEvent(LE_Repaint);
        return;
    }
    const QVector<Point2> q = targetQuad(c);
    ShapeWarper warper;
    // The corner order must match targetQuad: the first digit picks the X side, the second the Y
    // side.
    warper.sourceRect = bounds;
    warper.corner00 = q[0];
    warper.corner01 = q[1];
    warper.corner10 = q[2];
    warper.corner11 = q[3];
    warper.resampleBitmaps = true;
    // Each source is replaced only by its own warped copy: one the warper could not make (a
    // bitmap too large) stays as it is, and a selection with no area (one straight line) is
    // left alone.
    QVector<Shape *> warpedSources;
    QVector<Shape *> results;
    if (ShapeMapping::usableRect(bounds)) {
        for (Shape *s : qAsConst(sources)) {
            if (Shape *r = s ? warper.warpShape(s) : nullptr) {
                warpedSources.append(s);
                results.append(r);
            }
        }
    }
    // With nothing warped no group is made, so no empty undo step arises.
    if (!results.isEmpty()) {
        m_group = std::make_unique<UndoGroup>(tr("Warp shapes"));
        // Each step performs itself as it is made; the group's newest child sits at its head.
        m_group->children.insertAfter(nullptr, new UndoAddNewShapes(results));
        // The selection moves to the copies before the sources are deleted in the next step.
        m_group->children.insertAfter(nullptr, new UndoChangeSelection(results));
        m_group->children.insertAfter(nullptr, new UndoDeleteShapes(warpedSources, false));
    }
    SendLaserEvent(LE_Repaint);
}

// The first preview waits until now because the constructor has no shapes yet.
void TaperWarpDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    applyWarp();
}

void TaperWarpDialog::on_cbOrientation_currentIndexChanged(int index)
{
    if (updating)
        return;
    // Stored at once, not on OK, so a cancelled dialog also passes its values on to the next one.
    // The three slots below do the same.
    taperMemory().orientation = index;
    applyWarp();
}

void TaperWarpDialog::on_sbTopDiam_valueChanged(double value)
{
    if (updating)
        return;
    taperMemory().top = value;
    applyWarp();
}

// A longer object spreads the taper out and brings the factor nearer to 1: with T 100, B 90 and a
// height of 75, going from 150 to 300 lowers it from 1.056 to 1.028.
void TaperWarpDialog::on_sbLength_valueChanged(double value)
{
    if (updating)
        return;
    taperMemory().length = value;
    applyWarp();
}

// A smaller bottom raises the factor: T 100, B 50, L 150 and a height of 75 give 1.5.
void TaperWarpDialog::on_sbBotDiam_valueChanged(double value)
{
    if (updating)
        return;
    taperMemory().bottom = value;
    applyWarp();
}
