/*
 * Parses JSON bytes into a tree of nodes and serves that tree to Qt views. Each valid index
 * carries a raw pointer to its node, so a load that replaces the nodes has to run inside a model
 * reset. The root is not shown as a row; an invalid index stands for it. Edits change the text
 * held in a node, not the JSON it was built from.
 */
#include "QJsonModel.h"

#include "JsonModelNode.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QJsonModel::QJsonModel(QObject *parent) : QAbstractItemModel(parent), m_root(std::make_unique<JsonModelNode>())
{
}

// Defaulted here, where JsonModelNode is a complete type, because unique_ptr needs the full type
// to delete the root.
QJsonModel::~QJsonModel() = default;

bool QJsonModel::loadJson(const QByteArray &json)
{
    // Parsing comes before the reset, so bytes that fail, empty input included, leave the old tree
    // and its indexes in place.
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    if (doc.isNull()) {
        qDebug() << Q_FUNC_INFO << "cannot load json";
        return false;
    }
    beginResetModel();
    const QJsonValue top = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    m_root.reset(JsonModelNode::build(top, nullptr));
    m_root->type = doc.isArray() ? QJsonValue::Array : QJsonValue::Object;
    endResetModel();
    return true;
}

JsonModelNode *QJsonModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<JsonModelNode *>(index.internalPointer()) : m_root.get();
}

QModelIndex QJsonModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    const JsonModelNode *node = nodeOf(parent);
    if (row < 0 || row >= node->children.size())
        return QModelIndex();
    return createIndex(row, column, node->children.at(row));
}

QModelIndex QJsonModel::parent(const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    JsonModelNode *up = nodeOf(index)->parent;
    // Nodes directly under the root report no parent: in {"a":{"b":1}} the parent of b is the row
    // of a, and a has none.
    if (!up || up == m_root.get())
        return QModelIndex();
    return createIndex(up->row(), 0, up);
}

int QJsonModel::rowCount(const QModelIndex &parent) const
{
    // Children hang under the key column only; index() depends on this as well, since hasIndex()
    // asks for this count.
    if (parent.column() > 0)
        return 0;
    return nodeOf(parent)->children.size();
}

int QJsonModel::columnCount(const QModelIndex &) const
{
    return 2;
}

QVariant QJsonModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const JsonModelNode *node = nodeOf(index);
    if (role == Qt::DisplayRole) {
        if (index.column() == 0)
            return node->key;
        if (index.column() == 1)
            return node->value;
    } else if (role == Qt::EditRole && index.column() == 1) {
        return node->value;
    }
    return QVariant();
}

bool QJsonModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() != 1)
        return false;
    // The new value is kept as text, so 5 becomes "5", and the node's type stays what it was.
    nodeOf(index)->value = value.toString();
    emit dataChanged(index, index, {Qt::EditRole});
    return true;
}

QVariant QJsonModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QVariant();
    // A section without a header text yields an empty string.
    return m_headers.value(section);
}

Qt::ItemFlags QJsonModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractItemModel::flags(index);
    if (index.isValid() && index.column() == 1) {
        const QJsonValue::Type type = nodeOf(index)->type;
        if (type != QJsonValue::Array && type != QJsonValue::Object)
            f |= Qt::ItemIsEditable;
    }
    return f;
}
