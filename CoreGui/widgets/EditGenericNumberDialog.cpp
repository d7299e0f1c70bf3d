/*
 * Builds a small dialog with a label, a number box and OK and Cancel buttons, and passes the
 * setters straight to the box. The box rounds and clamps as soon as a value arrives, so decimals
 * and range belong before the value. After Cancel, value() still returns what the box holds, so
 * the caller must look at the dialog's result.
 */
#include "EditGenericNumberDialog.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

EditGenericNumberDialog::EditGenericNumberDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EditGenericNumberDialog"));
    setWindowTitle(tr("Dialog"));
    resize(328, 84);
    m_label = new QLabel(tr("Label"), this);
    m_label->setObjectName(QStringLiteral("lblNumberLabel"));
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_box = new QDoubleSpinBox(this);
    m_box->setObjectName(QStringLiteral("sbValue"));
    // One decimal: the box rounds what the caller sets and what the user types.
    m_box->setDecimals(1);
    // The box rounds its limits to its decimals too: at one decimal the upper limit becomes 100.0.
    m_box->setRange(0.0, 99.99);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->addWidget(m_label, 2);
    row->addWidget(m_box, 1);
    row->addItem(new QSpacerItem(15, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // addItem() takes no stretch, so the spacer at index 2 gets its share here, making label, box
    // and gap 2:1:1.
    row->setStretch(2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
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

float EditGenericNumberDialog::value() const
{
    return float(m_box->value());
}
