#pragma once

#include <QListWidget>

#include <functional>

// The art library's graphics list. Its drag data is the item-model format with each dragged
// row and its name; the dock adds the dragged graphic's shapes document so that any drop target
// that takes shapes can paste it.
class ArtContentList : public QListWidget
{
    Q_OBJECT

public:
    explicit ArtContentList(QWidget *parent = nullptr);

    // Completes drag data before it leaves the list; may be unset.
    std::function<void(QMimeData *)> completeDragData;

    // The drag data of the given items, as a drag would carry it.
    QMimeData *dragData(const QList<QListWidgetItem *> &items) const;

protected:
    QMimeData *mimeData(const QList<QListWidgetItem *> items) const override;
};
