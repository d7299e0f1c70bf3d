#include "EditGenericNumberDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

EditGenericNumberDialog::EditGenericNumberDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EditGenericNumberDialog"));
    m_label = new QLabel(this);
    m_box = new QDoubleSpinBox(this);
    m_box->setObjectName(QStringLiteral("sbValue"));
    m_box->setDecimals(2);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->addWidget(m_label);
    row->addWidget(m_box, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

void EditGenericNumberDialog::setLabel(const QString &text)
{
    m_label->setText(text);
}

void EditGenericNumberDialog::setRange(double minimum, double maximum)
{
    m_box->setRange(minimum, maximum);
}

void EditGenericNumberDialog::setDecimals(int decimals)
{
    m_box->setDecimals(decimals);
}

void EditGenericNumberDialog::setValue(double value)
{
    m_box->setValue(value);
}

double EditGenericNumberDialog::value() const
{
    return m_box->value();
}
