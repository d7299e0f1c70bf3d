/*
 * Runs one boolean operation at a time on two shapes and keeps at most one result applied. Clicks,
 * and hovers when the shapes are small enough, end in perform(), which undoes the result on show,
 * writes the operands to the shared selection list and calls the window's command. m_mode and
 * m_applied record what is on show and whether there is a step to undo. If the constructor finds
 * the context unfit, m_swappedSelection stays empty, and perform(), reset and Cancel return early
 * on that.
 */
#include "BooleanHelper.h"
#include "ui_BooleanHelper.h"

#include "HelpPage.h"
#include "KeyboardModifiers.h"
#include "Prefs.h"
#include "Shape.h"
#include "ShapeList.h"
#include "UndoManager.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QtDebug>

BooleanHelper::BooleanHelper(Context context, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::BooleanHelper>()), m_context(std::move(context))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    const struct
    {
        HoverPushButton *button;
        void (BooleanHelper::*click)();
        void (BooleanHelper::*hover)();
    } buttons[] = {
        {ui->pbUnion, &BooleanHelper::doUnion, &BooleanHelper::doUnion_hover},
        {ui->pbIntersection, &BooleanHelper::doIntersection, &BooleanHelper::doIntersection_hover},
        {ui->pbDiff1, &BooleanHelper::doDifference1, &BooleanHelper::doDifference1_hover},
        {ui->pbDiff2, &BooleanHelper::doDifference2, &BooleanHelper::doDifference2_hover},
        {ui->pbReset, &BooleanHelper::doReset, &BooleanHelper::doReset_hover},
    };
    // Copied because perform() overwrites the live list; Cancel puts back this whole selection,
    // including shapes after the second.
    if (m_context.selection)
        m_savedSelection = m_context.selection->shapes;
    // Without two shapes there is nothing to combine, and no second operand to swap in.
    const bool fits = m_savedSelection.size() >= 2 && m_context.undo && m_context.applyBoolean;
    for (const auto &b : buttons) {
        connect(b.button, &QPushButton::clicked, this, b.click);
        connect(b.button, &HoverPushButton::HoverTrigger, this, b.hover);
        b.button->setEnabled(fits);
    }
    if (fits) {
        Shape *a = m_savedSelection.at(0);
        Shape *b = m_savedSelection.at(1);
        m_swappedSelection = {b, a};
        // The limit itself is excluded: 700 + 799 primitives allow previews, 700 + 800 do not.
        m_previewsAllowed = a->primitiveCount() + b->primitiveCount() < PreviewPrimitiveLimit;
    }
}

BooleanHelper::~BooleanHelper() = default;

QString BooleanHelper::helpPage()
{
    return QStringLiteral("/ModifierTools.html#boolean-assistant.html");
}

QPushButton *BooleanHelper::buttonFor(int mode) const
{
    switch (mode) {
    case Mode_Union: return ui->pbUnion;
    case Mode_Intersection: return ui->pbIntersection;
    case Mode_AMinusB: return ui->pbDiff1;
    case Mode_BMinusA: return ui->pbDiff2;
    default: return nullptr;
    }
}

// A click toggles a checkable button by itself; only the result on show stays checked.
void BooleanHelper::showChecks()
{
    // Relies on the four operations being numbered 1 to 4 without gaps, since buttonFor() returns
    // null for other values. With Mode_None all four end up unchecked.
    for (int m = Mode_Union; m <= Mode_BMinusA; ++m)
        buttonFor(m)->setChecked(m == m_mode);
}

void BooleanHelper::takeBack()
{
    if (!m_applied)
        return;
    m_applied = false;
    m_context.undo->undo();
}

void BooleanHelper::perform(int mode, int booleanMode, const QVector<Shape *> &operands)
{
    if (m_swappedSelection.isEmpty())
        return;
    // A click on a button whose hover preview is already on show lands here: the result stays, and
    // only the check mark toggled by the click is put right.
    if (m_mode == mode) {
        showChecks();
        return;
    }
    // The undo must come first, so that the command works on the original shapes and not on the
    // previous result.
    takeBack();
    m_context.selection->assign(operands);
    const bool done = m_context.applyBoolean(booleanMode);
    // When the command records nothing, Mode_None lets the same choice be tried again, and
    // takeBack() will not undo an unrelated step.
    m_mode = done ? mode : Mode_None;
    m_applied = done;
    showChecks();
}

void BooleanHelper::doUnion() { perform(Mode_Union, 2, m_savedSelection); }
void BooleanHelper::doIntersection() { perform(Mode_Intersection, 1, m_savedSelection); }
void BooleanHelper::doDifference1() { perform(Mode_AMinusB, 0, m_savedSelection); }
// B - A is the same difference command as A - B; only the operand order changes.
void BooleanHelper::doDifference2() { perform(Mode_BMinusA, 0, m_swappedSelection); }

void BooleanHelper::doReset()
{
    if (m_swappedSelection.isEmpty())
        return;
    takeBack();
    m_mode = Mode_None;
    showChecks();
}

void BooleanHelper::doUnion_hover()
{
    if (m_previewsAllowed)
        doUnion();
}

void BooleanHelper::doIntersection_hover()
{
    if (m_previewsAllowed)
        doIntersection();
}

void BooleanHelper::doDifference1_hover()
{
    if (m_previewsAllowed)
        doDifference1();
}

void BooleanHelper::doDifference2_hover()
{
    if (m_previewsAllowed)
        doDifference2();
}

void BooleanHelper::doReset_hover()
{
    if (m_previewsAllowed)
        doReset();
}

void BooleanHelper::on_BooleanHelper_rejected()
{
    if (m_swappedSelection.isEmpty())
        return;
    takeBack();
    m_mode = Mode_None;
    m_context.selection->assign(m_savedSelection);
}

void BooleanHelper::on_BooleanHelper_finished(int)
{
    if (!m_context.prefs)
        return;
    // The finished signal follows OK as well as Cancel, so the position is stored either way.
    m_context.prefs->boolHelpPosX = float(pos().x());
    m_context.prefs->boolHelpPosY = float(pos().y());
}

void BooleanHelper::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_F1) {
        QDialog::keyPressEvent(event);
        return;
    }
    openHelpPage(m_context.prefs, helpPage());
}

void BooleanHelper::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    // A negative x counts as no stored position, and holding Shift skips restoring for this
    // showing.
    if (!m_context.prefs || KeyboardModifiers::shiftHeld() || m_context.prefs->boolHelpPosX < 0)
        return;
    qDebug() << "restoring preview window";
    const QPoint stored(int(m_context.prefs->boolHelpPosX), int(m_context.prefs->boolHelpPosY));
    // A point outside the current screens, as after a monitor was removed, is ignored so that the
    // dialog does not open out of sight.
    if (QGuiApplication::screenAt(stored))
        move(stored);
}
