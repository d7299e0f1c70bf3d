#include "ArtContentList.h"

#include <QDataStream>
#include <QMimeData>

ArtContentList::ArtContentList(QWidget *parent) : QListWidget(parent) {}

QMimeData *ArtContentList::dragData(const QList<QListWidgetItem *> &items) const
{
    return mimeData(items);
}

QMimeData *ArtContentList::mimeData(const QList<QListWidgetItem *> items) const
{
    // The list-item format with each item's row and its name alone: icons and tool tips stay
    // behind, so a reader never has to unpack pictures from drag data.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        for (QListWidgetItem *item : items) {
            QMap<int, QVariant> roles;
            roles.insert(Qt::DisplayRole, item->text());
            out << row(item) << 0 << roles;
        }
    }
    auto *data = new QMimeData;
    data->setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), bytes);
    if (completeDragData)
        completeDragData(data);
    return data;
}
