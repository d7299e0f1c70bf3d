#pragma once

#include <QTreeWidget>

// A tree whose top-level rows the user reorders by dragging; it moves the row itself and
// announces the move.
class QDragTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit QDragTreeWidget(QWidget *parent = nullptr);

signals:
    // The moved item's old and new top-level row.
    void itemMoved(int from, int to);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QTreeWidgetItem *m_draggedItem = nullptr; // not owned
};
