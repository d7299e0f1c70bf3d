/*
 * Wraps a captioned spin box and tells the listener about finished user edits, while the setters
 * raise m_updating so that their own changes are not reported.
 */
#include "QNumEdit.h"

#include "QNumEditChange.h"
#include "ui_QNumEdit.h"

QNumEdit::QNumEdit(QWidget *parent, QNumEditChange *listener)
    : QFrame(parent), ui(new Ui::QNumEdit), m_listener(listener)
{
    // setupUi connects the slots by name, so they could already run while the widgets are being
    // filled.
    m_updating = true;
    ui->setupUi(this);
    m_recordedText = ui->sbValue->text();
    m_updating = false;
}

QNumEdit::~QNumEdit() = default;

void QNumEdit::setCaption(const QString &text)
{
    ui->lblName->setText(text);
}

void QNumEdit::setDecimals(int decimals)
{
    m_updating = true;
    ui->sbValue->setDecimals(decimals);
    m_updating = false;
}

void QNumEdit::setRange(double minimum, double maximum)
{
    m_updating = true;
    ui->sbValue->setRange(minimum, maximum);
    m_updating = false;
}

void QNumEdit::setValue(double value)
{
    if (ui->sbValue->value() == value)
        return;
    m_updating = true;
    ui->sbValue->setValue(value);
    // Read back from the box, since its text is rounded to the decimals; editingFinished compares
    // texts, so merely leaving the field reports nothing.
    m_recordedText = ui->sbValue->text();
    m_updating = false;
}

double QNumEdit::value() const
{
    return ui->sbValue->value();
}

void QNumEdit::on_sbValue_editingFinished()
{
    if (m_updating || !m_listener)
        return;
    if (ui->sbValue->text() != m_recordedText)
        m_listener->numEditChanged(this, static_cast<float>(ui->sbValue->value()));
}

void QNumEdit::on_sbValue_valueChanged(double)
{
}
