#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

// One row of the JSON tree model: a key, the value as text and the rows below it.
struct JsonModelNode
{
    explicit JsonModelNode(JsonModelNode *parentNode = nullptr) : parent(parentNode) {}
    ~JsonModelNode() { qDeleteAll(children); }
    JsonModelNode(const JsonModelNode &) = delete;
    JsonModelNode &operator=(const JsonModelNode &) = delete;

    // Object members in key order, array elements keyed by their index.
    static JsonModelNode *build(const QJsonValue &value, JsonModelNode *parent);
    int row() const { return parent ? parent->children.indexOf(const_cast<JsonModelNode *>(this)) : 0; }

    QString key;
    QString value;
    QJsonValue::Type type = QJsonValue::Null;
    QList<JsonModelNode *> children; // owned
    JsonModelNode *parent;
};
