/*
 * Lays out nine radio buttons in a grid and keeps the chosen column and row as two indices. A
 * click runs the slot tied to the button by its object name, which stores the pair through
 * choose() and emits originChanged with it. Setting the origin from code moves the check mark
 * without that signal.
 */
#include "OriginWidget.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>

OriginWidget::OriginWidget(QWidget *parent) : QFrame(parent)
{
    resize(53, 56);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(2, 0, 2, 0);
    m_group = new QGroupBox(this);
    m_group->setObjectName(QStringLiteral("grpOrigin"));
    layout->addWidget(m_group);
    auto *grid = new QGridLayout(m_group);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    // The names are half of the connection: connectSlotsByName() ties rb_UL to on_rb_UL_clicked(),
    // so a button and its slot must be renamed together.
    static const char *const names[3][3] = {
            {"rb_UL", "rb_UM", "rb_UR"}, {"rb_ML", "rb_MM", "rb_MR"}, {"rb_BL", "rb_BM", "rb_BR"}};
    for (int v = 0; v < 3; ++v)
        for (int h = 0; h < 3; ++h) {
            auto *b = new QRadioButton(m_group);
            b->setObjectName(QLatin1String(names[v][h]));
            grid->addWidget(b, v, h);
            m_buttons[v][h] = b;
        }
    m_buttons[m_v][m_h]->setChecked(true);
    // Must follow the loop, since it finds only children that already exist and have their names.
    QMetaObject::connectSlotsByName(this);
    retranslate();
}

void OriginWidget::setOrigin(int h, int v)
{
    // The pair is stored before the range test, so origin() returns even a pair off the grid.
    // setChecked() does not emit clicked(), which keeps the slots from running.
    m_h = h;
    m_v = v;
    if (h >= 0 && h < 3 && v >= 0 && v < 3)
        m_buttons[v][h]->setChecked(true);
}

void OriginWidget::origin(int &h, int &v) const
{
    h = m_h;
    v = m_v;
}

void OriginWidget::setCompactMode()
{
    m_compact = true;
    m_hideTitle = true;
    applyCompact();
}

void OriginWidget::applyCompact()
{
    m_group->setTitle(QString());
    m_group->setFlat(true);
    m_group->setStyleSheet(QStringLiteral("QGroupBox { border: 0px; margin: 0px; padding: 0px; }"));
    setFrameShape(QFrame::NoFrame);
}

void OriginWidget::retranslate()
{
    setWindowTitle(tr("Frame"));
    m_group->setTitle(tr("Origin"));
    for (auto &row : m_buttons)
        for (QRadioButton *b : row)
            b->setText(QString());
    // The title was just set again above, so the compact form has to be applied once more to
    // remove it.
    if (m_compact)
        applyCompact();
}

void OriginWidget::choose(int h, int v)
{
    // Stored before the signal goes out, so a receiver that calls origin() reads the new pair.
    // Clicking the button that is already checked emits the signal again.
    m_h = h;
    m_v = v;
    emitOriginChanged();
}

void OriginWidget::emitOriginChanged()
{
    // The indices are cast unchanged, so the enumerators of ALIGN_H and ALIGN_V have to be
    // numbered like the grid's columns and rows.
    emit originChanged(ALIGN_H(m_h), ALIGN_V(m_v));
}

// The column comes first here, while m_buttons takes the row first: the upper right button is
// choose(2, 0) but m_buttons[0][2].
void OriginWidget::on_rb_UL_clicked() { choose(0, 0); }
void OriginWidget::on_rb_UM_clicked() { choose(1, 0); }
void OriginWidget::on_rb_UR_clicked() { choose(2, 0); }
void OriginWidget::on_rb_ML_clicked() { choose(0, 1); }
void OriginWidget::on_rb_MM_clicked() { choose(1, 1); }
void OriginWidget::on_rb_MR_clicked() { choose(2, 1); }
void OriginWidget::on_rb_BL_clicked() { choose(0, 2); }
void OriginWidget::on_rb_BM_clicked() { choose(1, 2); }
void OriginWidget::on_rb_BR_clicked() { choose(2, 2); }
