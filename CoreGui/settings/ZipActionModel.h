#pragma once

#include "ZipAction.h"

#include <QAbstractListModel>
#include <QMap>

// The bundle entry tree shown with four columns: name, size, an empty one and notes.
class ZipActionModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit ZipActionModel(QObject *parent = nullptr);
    ~ZipActionModel() override;

    void loadIcons();
    QModelIndex insertAction(ZipAction *node, const QModelIndex &parentIndex = QModelIndex());
    QModelIndex addToGroup(ZipAction *node, const QString &groupName);
    void actionChanged(ZipAction *node);
    QModelIndex indexOf(ZipAction *node) const;
    // A target path in folder for name that no entry of this bundle has taken and no file holds.
    QString uniqueTargetPath(const QString &folder, const QString &name);
    // Removes every row; node pointers held before are gone.
    void clear();

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    ZipAction rootAction;
    QMap<QString, QVariant> icons;
    QMap<QString, int> reservations;

signals:
    void rowChecked(const QModelIndex &index, bool state);

private:
    ZipAction *nodeOf(const QModelIndex &index) const;
};
