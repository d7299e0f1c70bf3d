/*
 * Builds a tree of nodes from a JSON value by recursion; each node owns its children. The caller
 * owns the returned node, which is not added to the children of the parent passed in.
 */
#include "JsonModelNode.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QVariant>

JsonModelNode *JsonModelNode::build(const QJsonValue &value, JsonModelNode *parent)
{
    auto *node = new JsonModelNode(parent);
    // The calling loop replaces this key for children, so it remains on the outermost node.
    node->key = QStringLiteral("root");
    if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            JsonModelNode *child = build(it.value(), node);
            child->key = it.key();
            // Set here because build fills in the type of plain values only, not of objects and
            // arrays.
            child->type = it.value().type();
            node->children.append(child);
        }
    } else if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (int i = 0; i < array.size(); ++i) {
            JsonModelNode *child = build(array.at(i), node);
            child->key = QString::number(i);
            child->type = array.at(i).type();
            node->children.append(child);
        }
    } else {
        node->value = value.toVariant().toString();
        node->type = value.type();
    }
    return node;
}
