/*
 * Lets the user choose how output is bent around a cylinder and hands the choice to the protocol.
 * The opener fills the public fields, showEvent() copies them to the widgets and keeps a second
 * copy, and collect_values() reads the widgets back. OK leaves the result in the fields for the
 * opener, while Cancel restores the second copy and sends it to the protocol. "Show Valid
 * Boundary" sends the current values early, has the design checked and draws the resulting area as
 * an undo step.
 */
#include "ProjectionSetupDialog.h"

#include "DisplayUnitsSpinBox.h"
#include "Protocol.h"
#include "Rect2.h"
#include "UndoManager.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The picture only acts as a larger click target for its radio button. It is not checkable, so the
// radio button alone shows the choice, and it is no auto-default button, so Enter does not press
// it.
QPushButton *projectionPicture(QWidget *parent, const char *name, const char *icon, const QString &tip)
{
    auto *b = new QPushButton(QStringLiteral("..."), parent);
    b->setObjectName(QLatin1String(name));
    b->setIcon(QIcon(QLatin1String(icon)));
    b->setIconSize(QSize(96, 96));
    b->setCheckable(false);
    b->setAutoDefault(false);
    b->setToolTip(tip);
    return b;
}

QRadioButton *projectionRadio(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *b = new QRadioButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    return b;
}

} // namespace

ProjectionSetupDialog::ProjectionSetupDialog(Protocol *p, QWidget *parent) : QDialog(parent), protocol(p)
{
    setObjectName(QStringLiteral("ProjectionSetupDialog"));
    setWindowTitle(tr("Cylinder Correction Setup"));
    resize(373, 467);
    auto *layout = new QVBoxLayout(this);
    cbEnable = new QCheckBox(tr("Enable Cylinder Correction"), this);
    cbEnable->setObjectName(QStringLiteral("cbEnable"));
    cbEnable->setToolTip(tr("Apply cylinder correction to all output"));
    QFont bold = cbEnable->font();
    bold.setPointSize(8);
    bold.setBold(true);
    cbEnable->setFont(bold);
    layout->addWidget(cbEnable);

    const QString xTip = tr("The object is oriented such that it curves along the X axis");
    const QString yTip = tr("The object is oriented such that it curves along the Y axis");
    const QString convexTip = tr("Engraving is on the outside of the cylinder");
    const QString concaveTip = tr("Engraving is on the inside of the cylinder");
    rbUseX = projectionRadio(this, "rbUseX", tr("Along X Axis"), xTip);
    rbUseY = projectionRadio(this, "rbUseY", tr("Along Y Axis"), yTip);
    pbUseX = projectionPicture(this, "pbUseX", ":/res/graphics/project_on_x.png", xTip);
    pbUseY = projectionPicture(this, "pbUseY", ":/res/graphics/project_on_y.png", yTip);
    rbConvex = projectionRadio(this, "rbConvex", tr("Convex"), convexTip);
    rbConcave = projectionRadio(this, "rbConcave", tr("Concave"), concaveTip);
    pbConvex = projectionPicture(this, "pbConvex", ":/res/icons/convex.svg", convexTip);
    pbConcave = projectionPicture(this, "pbConcave", ":/res/icons/concave.svg", concaveTip);
    // The four radio buttons share one parent, which would make them a single exclusive set. Two
    // groups let one axis and one side be checked at the same time.
    auto *axisGroup = new QButtonGroup(this);
    axisGroup->setObjectName(QStringLiteral("btnGroupAxis"));
    axisGroup->addButton(rbUseX);
    axisGroup->addButton(rbUseY);
    auto *sideGroup = new QButtonGroup(this);
    sideGroup->setObjectName(QStringLiteral("btnGroupConcaveConvex"));
    sideGroup->addButton(rbConvex);
    sideGroup->addButton(rbConcave);
    auto *pictures = new QGridLayout;
    pictures->addWidget(rbUseX, 0, 0);
    pictures->addWidget(rbUseY, 0, 1);
    pictures->addWidget(pbUseX, 1, 0);
    pictures->addWidget(pbUseY, 1, 1);
    pictures->addWidget(rbConvex, 2, 0);
    pictures->addWidget(rbConcave, 2, 1);
    pictures->addWidget(pbConvex, 3, 0);
    pictures->addWidget(pbConcave, 3, 1);
    layout->addLayout(pictures);

    auto *values = new QGridLayout;
    lblFocus = new QLabel(tr("Mirror Distance (%1)").arg(DistanceUnitLabel), this);
    lblFocus->setObjectName(QStringLiteral("lblFocus"));
    sbFocus = new QDoubleSpinBox(this);
    sbFocus->setObjectName(QStringLiteral("sbFocus"));
    sbFocus->setMaximumWidth(100);
    sbFocus->setToolTip(tr("Distance from focus point to the mirrors in the galvo head"));
    lblDiameter = new QLabel(tr("Object Diameter (%1)").arg(DistanceUnitLabel), this);
    lblDiameter->setObjectName(QStringLiteral("lblDiameter"));
    sbDiameter = new QDoubleSpinBox(this);
    sbDiameter->setObjectName(QStringLiteral("sbDiameter"));
    sbDiameter->setMaximumWidth(100);
    sbDiameter->setToolTip(tr("Diameter of the object being engraved"));
    values->addWidget(lblFocus, 0, 0);
    values->addWidget(sbFocus, 0, 1);
    values->addWidget(lblDiameter, 1, 0);
    values->addWidget(sbDiameter, 1, 1);
    layout->addLayout(values);
    pbShowValid = new QPushButton(tr("Show Valid Boundary"), this);
    pbShowValid->setObjectName(QStringLiteral("pbShowValid"));
    pbShowValid->setAutoDefault(false);
    pbShowValid->setToolTip(tr("Display a tool layer that defines the engravable bounds, given the above settings."));
    layout->addWidget(pbShowValid);
    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &ProjectionSetupDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &ProjectionSetupDialog::reject);
    // Finds the on_<object>_<signal> slots by object name, so it has to run after the widgets
    // exist and have their names. A renamed widget loses its slot without a build error.
    QMetaObject::connectSlotsByName(this);
}

// The drawn rectangle and the check for the previous one must use the same history, so the choice
// between the opener's and the program's is made here.
UndoManager &ProjectionSetupDialog::history() const
{
    return undoManager ? *undoManager : GlobalUndoManager;
}

void ProjectionSetupDialog::showEvent(QShowEvent *event)
{
    // These copies are what reject() goes back to, so they are taken before a widget or a button
    // can change the fields.
    savedEnabled = enabled;
    savedAxis = axis;
    savedDiameter = diameter;
    savedMirrorDistance = mirrorDistance;
    savedConvex = convex;
    // The boxes are set up before they get a value, because a spin box clamps to its current
    // range: a new one stops at 99.99 and would cut a distance of 100.
    SetupDistanceSpinBox(sbDiameter, 1.0f, 1000.0f, 1.0f, 1);
    SetupDistanceSpinBox(sbFocus, 1.0f, 1000.0f, 1.0f, 1);
    sbDiameter->setValue(double(diameter * DistanceScale));
    sbFocus->setValue(double(mirrorDistance * DistanceScale));
    cbEnable->setChecked(enabled);
    showAxis();
    showSide();
    // Called directly because setChecked() emits nothing when the state stays the same. With the
    // correction off at first show, the other widgets would otherwise stay enabled. The argument
    // is not used.
    on_cbEnable_stateChanged(0);
    QDialog::showEvent(event);
}

// Makes the radio buttons follow the axis field; a value other than 1 shows as X. The blockers
// keep this from being reported as a change, and exclusivity in the group still clears the other
// button.
void ProjectionSetupDialog::showAxis()
{
    const QSignalBlocker bx(rbUseX);
    const QSignalBlocker by(rbUseY);
    (axis == 1 ? rbUseY : rbUseX)->setChecked(true);
}

void ProjectionSetupDialog::showSide()
{
    const QSignalBlocker bv(rbConvex);
    const QSignalBlocker bc(rbConcave);
    (convex ? rbConvex : rbConcave)->setChecked(true);
}

// Reads the check box instead of the argument, which lets showEvent() call it with a dummy 0.
void ProjectionSetupDialog::on_cbEnable_stateChanged(int)
{
    const bool on = cbEnable->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{rbUseX, rbUseY, pbUseX, pbUseY, sbDiameter, sbFocus, lblDiameter,
                                                       lblFocus, pbShowValid, rbConvex, rbConcave, pbConvex, pbConcave})
        w->setEnabled(on);
}

// A picture does not check its radio button by itself, so the field is set first and showAxis()
// then moves the mark.
void ProjectionSetupDialog::on_pbUseX_clicked()
{
    axis = 0;
    showAxis();
}

void ProjectionSetupDialog::on_pbUseY_clicked()
{
    axis = 1;
    showAxis();
}

void ProjectionSetupDialog::on_rbUseX_clicked()
{
    axis = 0;
    showAxis();
}

void ProjectionSetupDialog::on_rbUseY_clicked()
{
    axis = 1;
    showAxis();
}

void ProjectionSetupDialog::on_pbConvex_clicked()
{
    convex = true;
    showSide();
}

void ProjectionSetupDialog::on_pbConcave_clicked()
{
    convex = false;
    showSide();
}

void ProjectionSetupDialog::on_rbConvex_clicked()
{
    convex = true;
    showSide();
}

void ProjectionSetupDialog::on_rbConcave_clicked()
{
    convex = false;
    showSide();
}

// Turns the shown units back into the stored ones, the reverse of showEvent(): with a
// DistanceScale of 0.5, a shown 25 becomes 50. Both directions must use the same scale.
void ProjectionSetupDialog::collect_values()
{
    diameter = float(sbDiameter->value()) / DistanceScale;
    mirrorDistance = float(sbFocus->value()) / DistanceScale;
    axis = rbUseX->isChecked() ? 0 : 1;
    enabled = cbEnable->isChecked();
    convex = rbConvex->isChecked();
}

// Without a protocol the dialog can still be filled in and read by the opener; only the sending is
// left out.
void ProjectionSetupDialog::push_values()
{
    if (protocol)
        protocol->SetCylinderCorrection(enabled, axis, diameter, mirrorDistance, convex);
}

// The fields are filled before the dialog closes, so they are current when exec() returns. Nothing
// is sent to the protocol here.
void ProjectionSetupDialog::accept()
{
    collect_values();
    QDialog::accept();
}

// Escape and closing the window end up here too. The saved values are sent even if "Show Valid
// Boundary" was not pressed.
void ProjectionSetupDialog::reject()
{
    // Takes back what "Show Valid Boundary" handed to the machine.
    enabled = savedEnabled;
    axis = savedAxis;
    diameter = savedDiameter;
    mirrorDistance = savedMirrorDistance;
    convex = savedConvex;
    push_values();
    QDialog::reject();
}

// Shapes are collected first, so with nothing to output the protocol keeps its settings. The
// values are then sent before the check runs. If the check does not answer 1, an earlier rectangle
// stays as it is.
void ProjectionSetupDialog::on_pbShowValid_clicked()
{
    QVector<Shape *> shapes;
    if (!collectOutputShapes || !collectOutputShapes(shapes))
        return;
    collect_values();
    push_values();
    Rect2 valid;
    if (!checkCylinderCorrection || checkCylinderCorrection(shapes, valid) != 1)
        return;
    // The rectangle of the previous press goes the way any step goes, so the history cannot
    // take it back a second time. While this dialog is modal it is the newest step.
    UndoManager &undo = history();
    // The stored pointer is only compared with the newest step. If the user has undone the
    // rectangle or another step came after it, nothing is taken back here.
    if (validAreaGroup && undo.newestUndo() == validAreaGroup)
        undo.undo();
    // Without the service this becomes null, and the next press then has no rectangle to undo.
    validAreaGroup = showValidCorrectionArea ? showValidCorrectionArea(valid) : nullptr;
}
