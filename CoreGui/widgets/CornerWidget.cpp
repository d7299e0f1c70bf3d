#include "CornerWidget.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

CornerWidget::CornerWidget(QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    grpCorner = new QGroupBox(tr("Corner"), this);
    grpCorner->setObjectName(QStringLiteral("grpCorner"));
    outer->addWidget(grpCorner);
    auto *grid = new QGridLayout(grpCorner);
    const auto make = [this, grid](const char *name, int row, int column) {
        auto *rb = new QRadioButton(grpCorner);
        rb->setObjectName(QLatin1String(name));
        grid->addWidget(rb, row, column, Qt::AlignCenter);
        return rb;
    };
    rb_UL = make("rb_UL", 0, 0);
    rb_UR = make("rb_UR", 0, 1);
    rb_BL = make("rb_BL", 1, 0);
    rb_BR = make("rb_BR", 1, 1);
    rb_BL->setChecked(true);
    QMetaObject::connectSlotsByName(this);
}

void CornerWidget::setCorner(int horizontal, int vertical)
{
    m_horizontal = horizontal;
    m_vertical = vertical;
    // A value off the corners is kept but shows no button.
    if ((horizontal != 0 && horizontal != 2) || (vertical != 0 && vertical != 2))
        return;
    const bool right = horizontal == 2;
    const bool top = vertical == 0;
    QRadioButton *rb = top ? (right ? rb_UR : rb_UL) : (right ? rb_BR : rb_BL);
    const bool blocked = rb->blockSignals(true);
    rb->setChecked(true);
    rb->blockSignals(blocked);
}

void CornerWidget::corner(int &horizontal, int &vertical) const
{
    horizontal = m_horizontal;
    vertical = m_vertical;
}

void CornerWidget::setTitle(const QString &text)
{
    grpCorner->setTitle(text);
}

// A click stores the corner the user chose.
void CornerWidget::on_rb_UL_clicked()
{
    m_horizontal = 0;
    m_vertical = 0;
}

void CornerWidget::on_rb_UR_clicked()
{
    m_horizontal = 2;
    m_vertical = 0;
}

void CornerWidget::on_rb_BL_clicked()
{
    m_horizontal = 0;
    m_vertical = 2;
}

void CornerWidget::on_rb_BR_clicked()
{
    m_horizontal = 2;
    m_vertical = 2;
}
