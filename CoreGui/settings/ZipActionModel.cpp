/*
 * Presents the tree of bundle entries under rootAction to Qt's item views in four columns: name,
 * size, an empty one and notes. An index carries its node's pointer, so lookups go straight from
 * index to node, and what a row shows is read from the node's properties on demand. Rows enter
 * through insertAction(), directly or by way of addToGroup(), and the model then owns them. Code
 * outside that edits a node's properties has to call actionChanged() for the views to follow. The
 * record of target names given out is kept apart from the tree.
 */
#include "ZipActionModel.h"

#include "BundleFormat.h"
#include "ProtocolDescriptor.h"

#include <QFileInfo>
#include <QLocale>
#include <QPixmap>

// Q_INIT_RESOURCE must run outside any namespace; a static library's pictures are only linked
// in through it.
static void initBundleIconResources()
{
    Q_INIT_RESOURCE(bundle);
}

ZipActionModel::ZipActionModel(QObject *parent) : QAbstractListModel(parent)
{
}

ZipActionModel::~ZipActionModel() = default;

void ZipActionModel::loadIcons()
{
    initBundleIconResources();
    static const char *const table[][2] = {
        {"default", ":/res/icons/zentrel-square-256.png"},
        {"filetype:preferences", ":/res/icons/zentrel-square-256.png"},
        {"filetype:art-library", ":/res/icons/filetype-art-library-256.png"},
        {"filetype:material-library", ":/res/icons/filetype-material-library-256.png"},
        {"filetype:bit-library", ":/res/icons/filetype-bit-library-256.png"},
        {"filetype:image-presets", ":/res/icons/filetype-image-presets-256.png"},
        {"filetype:materialtest-presets", ":/res/icons/filetype-materialtest-presets-256.png"},
        {"filetype:hotkeys", ":/res/icons/filetype-hotkeys-256.png"},
    };
    for (const auto &row : table) {
        QPixmap pixmap(QString::fromLatin1(row[1]));
        // A picture that fails to load is stored as a null pixmap; scaling it would only print a
        // warning.
        if (!pixmap.isNull())
            pixmap = pixmap.scaledToHeight(32, Qt::SmoothTransformation);
        icons.insert(QString::fromLatin1(row[0]), pixmap);
    }
    // Device rows show their device type's icon.
    for (const ProtocolDescriptor *d = ProtocolDescriptor::First(); d; d = d->Next()) {
        QPixmap pixmap(d->iconPath);
        if (!pixmap.isNull())
            pixmap = pixmap.scaledToHeight(32, Qt::SmoothTransformation);
        icons.insert(QStringLiteral("protocol:") + d->name, pixmap);
    }
}

QModelIndex ZipActionModel::insertAction(ZipAction *node, const QModelIndex &parentIndex)
{
    const QVariant id = node->properties.value(QStringLiteral("id"));
    // The whole tree is searched, so an id is unique across groups. The node belongs to the model
    // from the call on: a duplicate is deleted, and the invalid index tells the caller not to
    // touch it again. Nodes without an id skip the test.
    if (id.isValid() && rootAction.find(QStringLiteral("id"), id)) {
        delete node;
        return QModelIndex();
    }
    ZipAction *parentNode = parentIndex.isValid() ? nodeOf(parentIndex) : &rootAction;
    const int r = parentNode->children.size();
    beginInsertRows(parentIndex, r, r);
    parentNode->children.append(node);
    // The parent link has to be set before endInsertRows(), because views may ask for the new
    // row's parent as soon as that call signals them.
    node->parent = parentNode;
    endInsertRows();
    return createIndex(r, 0, node);
}

QModelIndex ZipActionModel::addToGroup(ZipAction *node, const QString &groupName)
{
    ZipAction *group = rootAction.find(QStringLiteral("group"), groupName);
    QModelIndex groupIndex;
    if (!group) {
        // The group row has no id, so insertAction() cannot refuse it and returns a valid index.
        auto *row = new ZipAction;
        row->properties.insert(QStringLiteral("class"), QStringLiteral("group"));
        row->properties.insert(QStringLiteral("group"), groupName);
        row->properties.insert(QStringLiteral("name"), groupName);
        row->properties.insert(QStringLiteral("icon"), QStringLiteral("group"));
        groupIndex = insertAction(row);
    } else {
        groupIndex = indexOf(group);
    }
    return insertAction(node, groupIndex);
}

QModelIndex ZipActionModel::indexOf(ZipAction *node) const
{
    // The root has no row of its own; views know it as the invalid index.
    if (!node || node == &rootAction)
        return QModelIndex();
    return createIndex(node->row(), 0, node);
}

void ZipActionModel::actionChanged(ZipAction *node)
{
    const QModelIndex first = indexOf(node);
    // Covers the whole row; the empty role list means that any role may have changed.
    emit dataChanged(first, first.siblingAtColumn(3), {});
}

QString ZipActionModel::uniqueTargetPath(const QString &folder, const QString &name)
{
    const QString plain = folder + name;
    // An entry of 0 means the name was not given out; for a plain name it is otherwise the next
    // number to try. Three requests for one free name give the plain name (entry 1), number 1
    // (entry 2) and number 2 (entry 3).
    const int count = reservations.value(plain);
    // exists() follows links and is false for a dangling one, so the link itself is tested as
    // well.
    if (count == 0 && !QFileInfo::exists(plain) && !QFileInfo(plain).isSymLink()) {
        reservations.insert(plain, 1);
        return plain;
    }
    int n = qMax(1, count);
    auto candidate = [&] { return folder + BundleNumberedName(name, n); };
    for (;; ++n) {
        const QString c = candidate();
        if (reservations.value(c) != 0)
            continue;
        if (QFileInfo::exists(c) || QFileInfo(c).isSymLink()) {
            // Marks a name found on disk, so a later search passes over it without asking the file
            // system.
            reservations.insert(c, 1);
            continue;
        }
        break;
    }
    // The lambda reads n by reference, so this is the name the loop stopped at.
    const QString found = candidate();
    reservations.insert(found, 1);
    reservations.insert(plain, n + 1);
    return found;
}

void ZipActionModel::clear()
{
    const int count = rootAction.children.size();
    // beginRemoveRows() needs a last row no smaller than the first, so an empty tree returns
    // early. Target paths stay reserved after clearing. Indexes obtained before must not be used
    // again, as their nodes are gone.
    if (count == 0)
        return;
    beginRemoveRows(QModelIndex(), 0, count - 1);
    rootAction.clearChildren();
    endRemoveRows();
}

ZipAction *ZipActionModel::nodeOf(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<ZipAction *>(index.internalPointer()) : nullptr;
}

QModelIndex ZipActionModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    const ZipAction *parentNode = parent.isValid() ? nodeOf(parent) : &rootAction;
    if (!parentNode || row >= parentNode->children.size() || !parentNode->children.at(row))
        return QModelIndex();
    return createIndex(row, column, parentNode->children.at(row));
}

QModelIndex ZipActionModel::parent(const QModelIndex &index) const
{
    ZipAction *node = nodeOf(index);
    // Top-level nodes point to rootAction but report no parent, matching indexOf().
    if (!node || !node->parent || node->parent == &rootAction)
        return QModelIndex();
    return createIndex(node->parent->row(), 0, node->parent);
}

QModelIndex ZipActionModel::sibling(int row, int column, const QModelIndex &index) const
{
    // The list model base class looks for siblings among the top-level rows. Going through the
    // parent keeps a nested row in its group, which actionChanged() relies on.
    return this->index(row, column, parent(index));
}

int ZipActionModel::rowCount(const QModelIndex &parent) const
{
    const ZipAction *node = parent.isValid() ? nodeOf(parent) : &rootAction;
    return node ? node->children.size() : 0;
}

int ZipActionModel::columnCount(const QModelIndex &) const
{
    return 4;
}

bool ZipActionModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return true;
    const ZipAction *node = nodeOf(parent);
    // Only the first column carries children, which is why parent() answers with column 0.
    return parent.column() == 0 && node && !node->children.isEmpty();
}

QVariant ZipActionModel::data(const QModelIndex &index, int role) const
{
    const ZipAction *node = nodeOf(index);
    if (!node)
        return QVariant();
    const auto &p = node->properties;
    const int column = index.column();
    // A link name wins over the status, and the status over the free note.
    auto notes = [&]() -> QVariant {
        const QVariant link = p.value(QStringLiteral("link-name"));
        if (link.isValid())
            return link;
        const QString status = p.value(QStringLiteral("status")).toString();
        if (status == QLatin1String("done"))
            return tr("already done");
        if (status == QLatin1String("error"))
            return tr("error");
        return p.value(QStringLiteral("note"));
    };
    switch (role) {
    case Qt::DisplayRole:
        if (column == 0)
            return p.value(QStringLiteral("name"));
        if (column == 1) {
            if (!p.contains(QStringLiteral("size")))
                return notes();
            const quint32 size = p.value(QStringLiteral("size")).toUInt();
            // Counts 1024 bytes to the kilobyte, so 1536 shows as 1.50 where the locale uses a
            // decimal point.
            return QLocale().formattedDataSize(size, 2, QLocale::DataSizeTraditionalFormat);
        }
        if (column == 3)
            return notes();
        return QVariant();
    case Qt::DecorationRole:
        if (column == 0) {
            if (p.contains(QStringLiteral("icon-pixmap")))
                return p.value(QStringLiteral("icon-pixmap"));
            const QString key = p.value(QStringLiteral("icon"), QStringLiteral("default")).toString();
            return icons.value(key);
        }
        if (column == 3 && p.value(QStringLiteral("link-name")).isValid())
            return icons.value(QStringLiteral("filetype:material-library"));
        return QVariant();
    case Qt::ToolTipRole:
        return column == 0 ? p.value(QStringLiteral("desc")) : QVariant();
    case Qt::TextAlignmentRole:
        return int((column == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::CheckStateRole:
        if (column == 0 && p.value(QStringLiteral("checkable")).toBool())
            return p.value(QStringLiteral("checked")).toBool() ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    default:
        return QVariant();
    }
}

bool ZipActionModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    ZipAction *node = nodeOf(index);
    if (!node || role != Qt::CheckStateRole || index.column() != 0)
        return false;
    // Any state but Qt::Checked, a partial one included, is stored as false.
    const bool state = value.toInt() == Qt::Checked;
    node->properties.insert(QStringLiteral("checked"), state);
    emit rowChecked(index, state);
    return true;
}

QVariant ZipActionModel::headerData(int section, Qt::Orientation, int role) const
{
    if (role == Qt::DisplayRole) {
        switch (section) {
        case 0: return tr("Name");
        case 1: return tr("Size");
        case 2: return QString();
        case 3: return tr("Notes");
        default: return QVariant();
        }
    }
    if (role == Qt::TextAlignmentRole && section == 1)
        return int(Qt::AlignRight);
    return QVariant();
}

Qt::ItemFlags ZipActionModel::flags(const QModelIndex &index) const
{
    const ZipAction *node = nodeOf(index);
    if (!node)
        return Qt::NoItemFlags;
    const auto &p = node->properties;
    Qt::ItemFlags f = Qt::ItemIsSelectable;
    if (index.column() == 3) {
        // The notes cell depends on link-checked alone, so it can stay enabled on a row whose
        // status is done.
        if (p.value(QStringLiteral("link-checked")).toBool())
            f |= Qt::ItemIsEnabled;
        return f;
    }
    // A finished row is not enabled, so its box cannot be toggled by the user even though it stays
    // checkable.
    if (p.value(QStringLiteral("status")).toString() != QLatin1String("done"))
        f |= Qt::ItemIsEnabled;
    if (index.column() == 0 && p.value(QStringLiteral("checkable")).toBool())
        f |= Qt::ItemIsUserCheckable;
    return f;
}
