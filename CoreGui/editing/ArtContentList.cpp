#include "ArtContentList.h"

#include <QMimeData>

ArtContentList::ArtContentList(QWidget *parent) : QListWidget(parent) {}

QMimeData *ArtContentList::dragData(const QList<QListWidgetItem *> &items) const
{
    return mimeData(items);
}

QMimeData *ArtContentList::mimeData(const QList<QListWidgetItem *> items) const
{
    QMimeData *data = QListWidget::mimeData(items);
    if (data && completeDragData)
        completeDragData(data);
    return data;
}
