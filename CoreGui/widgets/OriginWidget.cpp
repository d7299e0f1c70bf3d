#include "OriginWidget.h"

#include <QGroupBox>
#include <QVBoxLayout>

OriginWidget::OriginWidget(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_group = new QGroupBox(this);
    layout->addWidget(m_group);
    retranslate();
}

void OriginWidget::setCompactMode()
{
    m_compact = true;
    m_hideTitle = true;
    m_group->setTitle(QString());
    m_group->setFlat(true);
    m_group->setStyleSheet(QStringLiteral("QGroupBox { border: 0px; margin: 0px; padding: 0px; }"));
}

void OriginWidget::retranslate()
{
    m_group->setTitle(m_compact ? QString() : tr("Origin"));
}
