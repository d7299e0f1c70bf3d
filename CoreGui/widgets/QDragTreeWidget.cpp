#include "QDragTreeWidget.h"

#include <QDropEvent>

QDragTreeWidget::QDragTreeWidget(QWidget *parent) : QTreeWidget(parent) {}

void QDragTreeWidget::dragEnterEvent(QDragEnterEvent *event)
{
    m_draggedItem = currentItem();
    QTreeWidget::dragEnterEvent(event);
}

// The row is moved here rather than by the view, so the owner hears of it as one move.
void QDragTreeWidget::dropEvent(QDropEvent *event)
{
    event->ignore();
    const QModelIndex target = indexAt(event->pos());
    if (!target.isValid())
        return;
    QTreeWidgetItem *item = m_draggedItem;
    m_draggedItem = nullptr;
    if (!item || item->parent())
        return;
    const int from = indexOfTopLevelItem(item);
    // The target row is taken before anything moves: moved down, the item lands just after the
    // row it was dropped on; moved up, just before it.
    const int to = target.parent().isValid() ? indexOfTopLevelItem(itemFromIndex(target.parent()))
                                             : target.row();
    if (from < 0 || from == to)
        return;
    takeTopLevelItem(from);
    insertTopLevelItem(to, item);
    setCurrentItem(item);
    // Handled, but not as a move: a drag that ends in a move makes its source view remove the
    // selected rows, which are already in their new place.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    emit itemMoved(from, to);
}
