/*
 * Two labels that steer a status bar's layout through their size hints. One raises QLabel's hints
 * to a floor width; the other reports a small fixed minimum and shortens its text when painting.
 * Painting and the tooltip both go through shownText, so they agree on what is cut.
 */
#include "StatusLabel.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace {

// Room for a word or two before the text is elided; the bar gives it more by its stretch.
constexpr int ElidedFloorWidth = 60;

} // namespace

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

ElidingStatusLabel::ElidingStatusLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

QSize ElidingStatusLabel::minimumSizeHint() const
{
    // The width ignores the text, so a long message cannot push up the window's minimum width.
    return QSize(ElidedFloorWidth, QLabel::minimumSizeHint().height());
}

QSize ElidingStatusLabel::sizeHint() const
{
    return QLabel::sizeHint().expandedTo(QSize(ElidedFloorWidth, 0));
}

QString ElidingStatusLabel::shownText() const
{
    QString line = text();
    // Elision works on a single line. The replacement also makes a text with line breaks differ
    // from text(), so it gets the tooltip even when it fits.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The same width that paintEvent draws into; change both together.
    const int room = contentsRect().width() - 2 * qMax(margin(), 0);
    return fontMetrics().elidedText(line, Qt::ElideRight, qMax(room, 0));
}

bool ElidingStatusLabel::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (shownText() != text())
            QToolTip::showText(help->globalPos(), text(), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

void ElidingStatusLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    // The flags hold the alignment without a mnemonic flag, so an '&' is drawn literally.
    style()->drawItemText(&painter, room, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), shownText(), foregroundRole());
}
