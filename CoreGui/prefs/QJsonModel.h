#pragma once

#include <QAbstractItemModel>
#include <QStringList>

#include <memory>

struct JsonModelNode;

// A two-column (key, value) tree over a JSON document; scalar values can be edited in the model.
class QJsonModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit QJsonModel(QObject *parent = nullptr);
    ~QJsonModel() override;

    // False, with the model unchanged, when the bytes are no JSON document.
    bool loadJson(const QByteArray &json);
    void setHeaders(const QStringList &headers) { m_headers = headers; }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    JsonModelNode *nodeOf(const QModelIndex &index) const;

    std::unique_ptr<JsonModelNode> m_root;
    QStringList m_headers;
};
