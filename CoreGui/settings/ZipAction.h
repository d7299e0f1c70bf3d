#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

class ZipWriter;

// One node of a bundle's entry tree: its keys, and for exported entries the step that writes
// its member. The tree owns its children.
struct ZipAction
{
    using Writer = std::function<bool(ZipWriter &, const QMap<QString, QVariant> &)>;

    ZipAction() = default;
    ~ZipAction();
    ZipAction(const ZipAction &) = delete;
    ZipAction &operator=(const ZipAction &) = delete;

    QMap<QString, QVariant> properties;
    ZipAction *parent = nullptr;
    QVector<ZipAction *> children;
    Writer writer;

    // All walks cover the nodes below this one, in pre-order, never this node.
    ZipAction *find(const QString &key, const QVariant &value) const;
    void collect(const QString &key, const QVariant &value, QVector<ZipAction *> &list) const;
    void forEach(const std::function<void(ZipAction *)> &operation) const;
    int row() const;
    void clearChildren();
};
