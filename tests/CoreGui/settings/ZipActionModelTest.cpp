#include "ZipActionModel.h"
#include "ProtocolDescriptor.h"

#include <QPixmap>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

ZipAction *modelEntry(const QString &id, const QString &name, const QVariantMap &extra = {})
{
    auto *node = new ZipAction;
    node->properties.insert(QStringLiteral("id"), id);
    node->properties.insert(QStringLiteral("name"), name);
    node->properties.insert(QStringLiteral("class"), QStringLiteral("writer"));
    node->properties.insert(QStringLiteral("checkable"), true);
    node->properties.insert(QStringLiteral("checked"), true);
    for (auto it = extra.cbegin(); it != extra.cend(); ++it)
        node->properties.insert(it.key(), it.value());
    return node;
}

QString names(const ZipAction &root)
{
    QStringList out;
    root.forEach([&](ZipAction *n) { out << n->properties.value(QStringLiteral("name")).toString(); });
    return out.join(QLatin1Char(','));
}

} // namespace

TEST(ZipActionTree, WalksInPreOrderBelowTheNode)
{
    ZipActionModel model;
    model.addToGroup(modelEntry("data:a", "a"), "G1");
    model.addToGroup(modelEntry("data:b", "b"), "G2");
    model.addToGroup(modelEntry("data:c", "c"), "G1");
    // Groups in first-use order, entries in adding order.
    EXPECT_EQ(names(model.rootAction), "G1,a,c,G2,b");

    ZipAction *a = model.rootAction.find("name", "a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->row(), 0);
    EXPECT_EQ(model.rootAction.find("name", "c")->row(), 1);
    // The group row is found before its entries, which also carry "group".
    EXPECT_EQ(model.rootAction.find("group", "G1")->properties.value("class").toString(), "group");
    EXPECT_EQ(model.rootAction.find("missing", QVariant()), model.rootAction.children.first());
    EXPECT_FALSE(a->find("name", "a"));

    QVector<ZipAction *> writers;
    model.rootAction.collect("class", "writer", writers);
    ASSERT_EQ(writers.size(), 3);
    EXPECT_EQ(writers.at(1)->properties.value("name").toString(), "c");

    ZipAction orphan;
    EXPECT_EQ(orphan.row(), 0);
    ZipAction stray;
    stray.parent = &orphan;
    EXPECT_EQ(stray.row(), -1);
}

TEST(ZipActionTree, DuplicateIdIsDroppedAndTreeUnchanged)
{
    ZipActionModel model;
    EXPECT_TRUE(model.addToGroup(modelEntry("data:Settings", "first"), "Application").isValid());
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    EXPECT_FALSE(model.addToGroup(modelEntry("data:Settings", "second"), "Application").isValid());
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(names(model.rootAction), "Application,first");
    // Entries without id (read from a manifest) are never dropped.
    auto *r1 = new ZipAction;
    auto *r2 = new ZipAction;
    EXPECT_TRUE(model.addToGroup(r1, "Devices").isValid());
    EXPECT_TRUE(model.addToGroup(r2, "Devices").isValid());
    EXPECT_EQ(model.rowCount(model.indexOf(model.rootAction.find("group", "Devices"))), 2);
}

TEST(ZipActionModelView, NavigationAndCounts)
{
    ZipActionModel model;
    const QModelIndex entry = model.addToGroup(modelEntry("data:a", "a"), "G");
    const QModelIndex group = model.parent(entry);
    ASSERT_TRUE(group.isValid());
    EXPECT_FALSE(model.parent(group).isValid());
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.rowCount(group), 1);
    EXPECT_EQ(model.rowCount(entry), 0);
    EXPECT_EQ(model.rowCount(entry.siblingAtColumn(2)), 0);
    EXPECT_FALSE(model.hasChildren(entry));
    EXPECT_TRUE(model.hasChildren(group));
    EXPECT_FALSE(model.hasChildren(group.siblingAtColumn(1)));
    EXPECT_TRUE(model.hasChildren(QModelIndex()));
    EXPECT_FALSE(model.index(1, 0, group).isValid());
    EXPECT_FALSE(model.index(0, 4, group).isValid());
    EXPECT_EQ(model.sibling(0, 3, entry).internalPointer(), entry.internalPointer());
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(model.rootAction.children.isEmpty());
}

TEST(ZipActionModelView, ColumnsShowSizeNotesAndFlags)
{
    ZipActionModel model;
    model.icons.insert("filetype:material-library", QStringLiteral("lib-icon"));
    struct Case
    {
        const char *what;
        QVariantMap extra;
        QString size;
        QString notes;
        bool enabled;
        bool notesEnabled;
    };
    const Case cases[] = {
        {"plain size", {{"size", 512}}, "512 bytes", "", true, false},
        {"size in KB", {{"size", 1536}}, "1.50 kB", "", true, false},
        {"size in MB", {{"size", 3 * 1048576}}, "3.00 MB", "", true, false},
        {"done", {{"status", "done"}, {"note", "n"}}, "already done", "already done", false, false},
        {"error", {{"status", "error"}}, "error", "error", true, false},
        {"note", {{"status", "merge"}, {"note", "new"}}, "new", "new", true, false},
        {"link wins", {{"status", "done"}, {"link-name", "Lib"}, {"link-checked", true}}, "Lib", "Lib", false, true},
    };
    int i = 0;
    for (const Case &c : cases) {
        const QModelIndex idx = model.addToGroup(modelEntry(QString("data:%1").arg(i++), c.what, c.extra), "G");
        SCOPED_TRACE(c.what);
        EXPECT_EQ(model.data(idx.siblingAtColumn(1)).toString(), c.size);
        EXPECT_EQ(model.data(idx.siblingAtColumn(3)).toString(), c.notes);
        EXPECT_FALSE(model.data(idx.siblingAtColumn(2)).isValid());
        EXPECT_EQ(bool(model.flags(idx) & Qt::ItemIsEnabled), c.enabled);
        EXPECT_TRUE(model.flags(idx) & Qt::ItemIsUserCheckable);
        EXPECT_FALSE(model.flags(idx.siblingAtColumn(1)) & Qt::ItemIsUserCheckable);
        EXPECT_EQ(bool(model.flags(idx.siblingAtColumn(3)) & Qt::ItemIsEnabled), c.notesEnabled);
        EXPECT_EQ(model.data(idx.siblingAtColumn(3), Qt::DecorationRole).isValid(), c.extra.contains("link-name"));
        EXPECT_FALSE(model.flags(idx) & Qt::ItemIsEditable);
    }
    // A group row: no check box, no icon, no size, no notes.
    const QModelIndex group = model.index(0, 0);
    EXPECT_FALSE(model.data(group, Qt::CheckStateRole).isValid());
    EXPECT_FALSE(model.data(group, Qt::DecorationRole).isValid());
    EXPECT_TRUE(model.data(group.siblingAtColumn(1)).toString().isEmpty());
    EXPECT_TRUE(model.data(group.siblingAtColumn(3)).toString().isEmpty());
    // An unregistered device type has no icon.
    const QModelIndex dev = model.addToGroup(modelEntry("data:dev", "dev", {{"icon", "protocol:Nope"}}), "G");
    EXPECT_FALSE(model.data(dev, Qt::DecorationRole).isValid());
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Size");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "");
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), "Notes");
    EXPECT_FALSE(model.headerData(4, Qt::Horizontal).isValid());
    EXPECT_EQ(model.data(dev.siblingAtColumn(1), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
}

TEST(ZipActionModelView, CheckingEmitsRowCheckedOnce)
{
    ZipActionModel model;
    const QModelIndex idx = model.addToGroup(modelEntry("data:a", "a"), "G");
    QSignalSpy spy(&model, &ZipActionModel::rowChecked);
    EXPECT_FALSE(model.setData(idx, Qt::Unchecked, Qt::DisplayRole));
    EXPECT_FALSE(model.setData(idx.siblingAtColumn(1), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(model.setData(idx, Qt::Unchecked, Qt::CheckStateRole));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.at(0).at(1).toBool());
    EXPECT_EQ(model.data(idx, Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_TRUE(model.setData(idx, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(spy.at(1).at(1).toBool());
}

TEST(ZipActionModelView, IconTableIsDrawnAt32Pixels)
{
    ZipActionModel model;
    model.loadIcons();
    for (const char *key : {"default", "filetype:preferences", "filetype:art-library", "filetype:material-library",
                            "filetype:bit-library", "filetype:image-presets", "filetype:materialtest-presets",
                            "filetype:hotkeys"}) {
        const QPixmap p = model.icons.value(key).value<QPixmap>();
        EXPECT_FALSE(p.isNull()) << key;
        EXPECT_EQ(p.height(), 32) << key;
    }
    const QModelIndex plain = model.addToGroup(modelEntry("data:x", "x"), "G");
    EXPECT_FALSE(model.data(plain, Qt::DecorationRole).value<QPixmap>().isNull());
}

TEST(ZipActionModelView, DeviceRowsShowTheirTypesIcon)
{
    const ProtocolDescriptor type("Bundle Test Type", ":/res/icons/filetype-hotkeys-256.png", 2, nullptr);
    ZipActionModel model;
    model.loadIcons();
    EXPECT_EQ(model.icons.value("protocol:Bundle Test Type").value<QPixmap>().height(), 32);
    ZipAction *known = modelEntry("data:a", "a");
    known->properties.insert("icon", "protocol:Bundle Test Type");
    ZipAction *unknown = modelEntry("data:b", "b");
    unknown->properties.insert("icon", "protocol:No Such Type");
    EXPECT_FALSE(model.data(model.addToGroup(known, "Devices"), Qt::DecorationRole).value<QPixmap>().isNull());
    EXPECT_FALSE(model.data(model.addToGroup(unknown, "Devices"), Qt::DecorationRole).isValid());
}
