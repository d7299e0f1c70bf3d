#include "VerticalScrollArea.h"

#include <QEvent>
#include <QScrollBar>

VerticalScrollArea::VerticalScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
}

QSize VerticalScrollArea::minimumSizeHint() const
{
    QSize least = QScrollArea::minimumSizeHint();
    if (QWidget *page = widget())
        least.setWidth(page->minimumSizeHint().width() + 2 * frameWidth() + verticalScrollBar()->sizeHint().width());
    return least;
}

QSize VerticalScrollArea::sizeHint() const
{
    // Not the few lines a scroll area offers by default: the window's size decides how much shows.
    return widget() ? pageSize() : QScrollArea::sizeHint();
}

QSize VerticalScrollArea::pageSize() const
{
    QWidget *page = widget();
    if (!page)
        return QSize();
    const QSize shown = page->sizeHint().expandedTo(page->minimumSizeHint());
    return QSize(shown.width() + 2 * frameWidth() + verticalScrollBar()->sizeHint().width(),
                 shown.height() + 2 * frameWidth());
}

bool VerticalScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // The page laid out anew (boxes shown or hidden): the window asks for the new sizes.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}
