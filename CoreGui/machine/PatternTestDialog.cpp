#include "PatternTestDialog.h"

#include "CutSetting.h"
#include "Shape.h"

PatternTestDialog::PatternTestDialog(QWidget *parent) : QDialog(parent) {}

PatternTestDialog::~PatternTestDialog()
{
    clearPattern();
}

void PatternTestDialog::clearPattern()
{
    qDeleteAll(m_shapes);
    m_shapes.clear();
    qDeleteAll(m_cutSettings);
    m_cutSettings.clear();
}

void PatternTestDialog::showEvent(QShowEvent *ev)
{
    QDialog::showEvent(ev);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    loadSettings();
}
