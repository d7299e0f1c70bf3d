#include "StatusLabel.h"

StatusLabel::StatusLabel(int floorWidth, QWidget *parent) : QLabel(parent), m_floor(floorWidth)
{
}

QSize StatusLabel::minimumSizeHint() const
{
    return QLabel::minimumSizeHint().expandedTo(QSize(m_floor, 0));
}

QSize StatusLabel::sizeHint() const
{
    return QLabel::sizeHint().expandedTo(QSize(m_floor, 0));
}
