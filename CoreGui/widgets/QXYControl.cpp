/*
 * Shows an X and a Y number in two entry fields and reports finished edits to one listener. The
 * setters fill the fields with m_updating raised, so signals sent meanwhile are not taken for user
 * input. A finished edit of either field goes through entryFinished(), which compares it with the
 * stored value, converts inches to millimetres, stores the result and then calls the listener.
 */
#include "QXYControl.h"

#include "QNumEntry.h"
#include "QXYControlChange.h"
#include "ui_QXYControl.h"

#include <QLineEdit>

namespace {

// With equal and unitless cases gone, the target alone gives the direction: 50.8 mm to inches is
// 2, and 2 in to millimetres is 50.8. A unitless side passes the number through unchanged.
float convertUnits(float v, int from, int to)
{
    if (from == to || from == QNumEntry::Units_Unitless || to == QNumEntry::Units_Unitless)
        return v;
    return to == QNumEntry::Units_Inches ? v / 25.4f : v * 25.4f;
}

} // namespace

QXYControl::QXYControl(QWidget *parent, QXYControlChange *listener)
    : QWidget(parent), ui(new Ui::QXYControl), m_listener(listener)
{
    // setupUi() also connects the on_sbX_ and on_sbY_ slots by name, so renaming those slots or
    // the fields breaks the link silently.
    ui->setupUi(this);
    connect(ui->lblX, &ClickableLabel::clicked, this, &QXYControl::XClicked);
    connect(ui->lblXPostfix, &ClickableLabel::clicked, this, &QXYControl::XClicked);
    connect(ui->lblY, &ClickableLabel::clicked, this, &QXYControl::YClicked);
    connect(ui->lblYPostfix, &ClickableLabel::clicked, this, &QXYControl::YClicked);
}

QXYControl::~QXYControl() = default;

QNumEntry *QXYControl::xEntry() const
{
    return ui ? ui->sbX : nullptr;
}

QNumEntry *QXYControl::yEntry() const
{
    return ui ? ui->sbY : nullptr;
}

// Selecting the whole text lets the next typed character replace the old value.
void QXYControl::XClicked()
{
    ui->sbX->setFocus(Qt::OtherFocusReason);
    ui->sbX->selectAll();
}

void QXYControl::YClicked()
{
    ui->sbY->setFocus(Qt::OtherFocusReason);
    ui->sbY->selectAll();
}

// Without a listener the edit is not stored either, so xValue() and yValue() keep their earlier
// numbers. Example: 12.3456 stored and shown as 12.35 stays 12.3456 when Enter is pressed on it,
// while 0.5 typed in inches is stored and reported as 12.7.
void QXYControl::entryFinished(QNumEntry *entry, bool isX)
{
    if (m_updating || !m_listener)
        return;
    const float typed = entry->value(true);
    float &stored = isX ? m_x : m_y;
    // The stored value is exact, the field rounds it: Enter on what the field shows is no edit.
    if (entry->showsAlike(typed, convertUnits(stored, QNumEntry::Units_Millimetres, entry->units())))
        return;
    float v = typed;
    if (entry->units() == QNumEntry::Units_Inches)
        v *= 25.4f;
    // Stored before the call, so a listener that reads xValue() or yValue() sees the new number.
    stored = v;
    m_listener->xyControlChanged(this, isX, v);
}

void QXYControl::on_sbX_editingFinished()
{
    entryFinished(ui->sbX, true);
}

void QXYControl::on_sbY_editingFinished()
{
    entryFinished(ui->sbY, false);
}

void QXYControl::setRange(float minimum, float maximum, float step, int decimals, int which)
{
    m_updating = true;
    ui->sbX->setRange(minimum, maximum, step, decimals, which);
    ui->sbY->setRange(minimum, maximum, step, decimals, which);
    m_updating = false;
}

void QXYControl::setUnits(int mode)
{
    m_updating = true;
    ui->sbX->setUnits(mode);
    ui->sbY->setUnits(mode);
    const QString suffix = mode == QNumEntry::Units_Millimetres ? QStringLiteral("mm") : QStringLiteral("in");
    ui->lblXPostfix->setText(suffix);
    ui->lblYPostfix->setText(suffix);
    m_updating = false;
}

// setUnits() writes these labels too, so a custom suffix has to be set after it.
void QXYControl::setSuffix(const QString &text)
{
    ui->lblXPostfix->setText(text);
    ui->lblYPostfix->setText(text);
}

void QXYControl::setLabels(const QString &xText, const QString &yText)
{
    ui->lblX->setText(xText);
    ui->lblY->setText(yText);
}

// Given 25.4 in millimetres, a field in inches is filled with 1, while the member keeps the
// unrounded 25.4 for later comparison in entryFinished().
void QXYControl::setValues(float x, float y, int units)
{
    m_updating = true;
    ui->sbX->setValue(convertUnits(x, units, ui->sbX->units()));
    ui->sbY->setValue(convertUnits(y, units, ui->sbY->units()));
    m_x = x;
    m_y = y;
    m_updating = false;
}

// The flag is true for Y, the reverse of the isX passed to entryFinished() and the listener.
void QXYControl::setComponent(float value, bool isY)
{
    m_updating = true;
    if (isY) {
        ui->sbY->setValue(value);
        m_y = value;
    } else {
        ui->sbX->setValue(value);
        m_x = value;
    }
    m_updating = false;
}

void QXYControl::showEvent(QShowEvent *event)
{
    if (m_firstShow) {
        const QFontMetrics fm(font());
        // The label's width less its text is its padding; adding the width of "mm" reserves room
        // for that suffix. With a 30 pixel label, "in" taking 10 and "mm" 20, the minimum becomes
        // 40.
        const int w = ui->lblXPostfix->width() - fm.horizontalAdvance(ui->lblXPostfix->text())
                      + fm.horizontalAdvance(QStringLiteral("mm"));
        ui->lblXPostfix->setMinimumWidth(w);
        ui->lblYPostfix->setMinimumWidth(w);
        m_firstShow = false;
    }
    QWidget::showEvent(event);
}
