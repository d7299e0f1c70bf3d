/*
 * Keeps typed properties in a manager and shows them as a two-column tree with an editor in each
 * value row. The manager owns the properties; an edit goes to its setValue, which bounds and
 * stores the value and emits valueChanged, and the browser then refreshes every row of that
 * property. The refresh blocks the editor's signals, so it does not come back as a new edit. The
 * browser owns its rows and finds them by property or by tree item; a property may have several.
 * Clearing the manager announces itself before deleting, so that rows go before the properties
 * they point to.
 */
#include "PropertyBrowser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QLineEdit>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cfloat>
#include <climits>

namespace {

// Outside QVariant's own type numbers.
constexpr int GroupType = 0x7FFF0001;
// An enum's value is an int, the index into its "enumNames" attribute.
constexpr int EnumType = 0x7FFF0002;

bool knownType(int type)
{
    return type == QVariant::Bool || type == QVariant::Int || type == QVariant::Double ||
           type == QVariant::String || type == GroupType || type == EnumType;
}

QVariant initialValue(int type)
{
    switch (type) {
    case QVariant::Bool:
        return false;
    case QVariant::Double:
        return 0.0;
    case QVariant::String:
        return QString();
    // A group holds no value, only an invalid QVariant.
    case GroupType:
        return QVariant();
    // Int and enum both start at 0, an enum even before it has names.
    default:
        return 0;
    }
}

constexpr int SwitchSide = 16;

// Scaled once and kept for the run; a null pixmap when the picture is missing.
const QPixmap &switchPicture(bool value)
{
    // Built on the first call, not at load time, because a QPixmap needs the GUI application to
    // exist.
    static const QPixmap pictures[2] = {
        QPixmap(QStringLiteral(":/res/icons/switch-off-128-r.png"))
            .scaled(SwitchSide, SwitchSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
        QPixmap(QStringLiteral(":/res/icons/switch-on-128-g.png"))
            .scaled(SwitchSide, SwitchSide, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
    };
    return pictures[value ? 1 : 0];
}

// The check box's own indicator gives way to the switch picture; a click anywhere on the
// box still toggles it.
void showSwitch(QCheckBox *box)
{
    box->setIcon(drawSwitchIcon(box->isChecked()));
}

} // namespace

QIcon drawSwitchIcon(bool value)
{
    // The icon has its full size even without a picture; it is then merely transparent.
    QPixmap pixmap(SwitchSide, SwitchSide);
    pixmap.fill(Qt::transparent);
    const QPixmap &picture = switchPicture(value);
    if (!picture.isNull()) {
        QPainter painter(&pixmap);
        painter.drawPixmap(0, 0, SwitchSide, SwitchSide, picture);
    }
    return QIcon(pixmap);
}

QtProperty::~QtProperty() = default;

void QtProperty::addSubProperty(QtProperty *child)
{
    // A property gets one parent at most: adding a child that already has one, here or elsewhere,
    // does nothing.
    if (!child || child == this || child->m_parent || m_children.contains(child))
        return;
    // If A holds B and B holds C, adding A to C gets past the test above, as A has no parent; this
    // walk up from C finds it.
    for (QtProperty *p = m_parent; p; p = p->m_parent)
        if (p == child)
            return; // no cycles
    m_children.append(child);
    child->m_parent = this;
    // Sent once both links are set, since the browser inserts the child, with its own children,
    // under each row of this property.
    if (m_manager)
        emit m_manager->propertyInserted(child, this);
}

void QtVariantProperty::setValue(const QVariant &value)
{
    propertyManager()->setValue(this, value);
}

void QtVariantProperty::setAttribute(const QString &attribute, const QVariant &value)
{
    propertyManager()->setAttribute(this, attribute, value);
}

QtVariantPropertyManager::QtVariantPropertyManager(QObject *parent) : QObject(parent)
{
    // Registering the type lets the pointer travel as an argument of queued signals.
    qRegisterMetaType<QtProperty *>();
}

QtVariantPropertyManager::~QtVariantPropertyManager()
{
    // QObject::destroyed is emitted after this body, so a browser that clears its rows on that
    // signal must not read the properties any more.
    qDeleteAll(m_properties);
}

int QtVariantPropertyManager::groupTypeId() { return GroupType; }

int QtVariantPropertyManager::enumTypeId() { return EnumType; }

QtVariantProperty *QtVariantPropertyManager::addProperty(int propertyType, const QString &name)
{
    // An unsupported type gives null, which the caller has to expect.
    if (!knownType(propertyType))
        return nullptr;
    auto *p = new QtVariantProperty(this, propertyType);
    p->setPropertyName(name);
    // Set directly, without valueChanged.
    p->m_value = initialValue(propertyType);
    m_properties.append(p);
    return p;
}

void QtVariantPropertyManager::clear()
{
    // Must come before the deletion: browsers drop their rows on this signal, and those rows hold
    // plain pointers to the properties.
    emit propertiesCleared();
    qDeleteAll(m_properties);
    m_properties.clear();
}

// Converts a value to the property's type and fits it to its limits; a missing limit does not
// bind. The minimum is applied last and so wins if the two cross: with minimum 10 and maximum 5, a
// 7 becomes 5 and then 10.
QVariant QtVariantPropertyManager::bounded(const QtVariantProperty *p, const QVariant &value) const
{
    const QMap<QString, QVariant> &a = p->m_attributes;
    switch (p->m_type) {
    case QVariant::Bool:
        return value.toBool();
    case QVariant::Int: {
        int v = value.toInt();
        if (a.contains(QStringLiteral("maximum")))
            v = std::min(v, a.value(QStringLiteral("maximum")).toInt());
        if (a.contains(QStringLiteral("minimum")))
            v = std::max(v, a.value(QStringLiteral("minimum")).toInt());
        return v;
    }
    case QVariant::Double: {
        double v = value.toDouble();
        if (a.contains(QStringLiteral("maximum")))
            v = std::min(v, a.value(QStringLiteral("maximum")).toDouble());
        if (a.contains(QStringLiteral("minimum")))
            v = std::max(v, a.value(QStringLiteral("minimum")).toDouble());
        return v;
    }
    case EnumType: {
        const int count = a.value(QStringLiteral("enumNames")).toStringList().size();
        const int v = value.toInt();
        // Without names there is no valid index, hence -1; the test also keeps std::clamp from an
        // upper bound below its lower one. With three names, 7 becomes 2 and -1 becomes 0.
        return count == 0 ? -1 : std::clamp(v, 0, count - 1);
    }
    case QVariant::String:
        return value.toString();
    default:
        return QVariant();
    }
}

void QtVariantPropertyManager::setValue(QtProperty *property, const QVariant &value)
{
    // The cast is unchecked: whatever is passed must really be a QtVariantProperty. Null, a
    // foreign manager's property and a group are ignored.
    auto *p = static_cast<QtVariantProperty *>(property);
    if (!p || p->propertyManager() != this || p->m_type == GroupType)
        return;
    const QVariant v = bounded(p, value);
    // Compared after bounding: at value 100 with maximum 100, setting 150 emits nothing.
    if (v == p->m_value)
        return;
    // Stored before the signal, because listeners read the value back from the property.
    p->m_value = v;
    emit valueChanged(p, v);
}

void QtVariantPropertyManager::setAttribute(QtProperty *property, const QString &attribute,
                                            const QVariant &value)
{
    auto *p = static_cast<QtVariantProperty *>(property);
    if (!p || p->propertyManager() != this)
        return;
    p->m_attributes.insert(attribute, value);
    emit attributeChanged(p, attribute, value);
    // Limits take effect on the value at once, as an editor would show it.
    const QVariant v = bounded(p, p->m_value);
    // With value 50, a new maximum of 20 first sends attributeChanged, which gives editors the new
    // range, and then stores 20 and sends valueChanged.
    if (v != p->m_value) {
        p->m_value = v;
        emit valueChanged(p, v);
    }
}

// Builds the editor for the property's type and wires its changes to the manager; a group gets
// null. The manager is the context of each connection, so they end with it, but the property is
// held as a plain pointer and must live as long as the editor can signal.
QWidget *QtVariantEditorFactory::createEditor(QtVariantProperty *property, QWidget *parent)
{
    QtVariantPropertyManager *manager = property->propertyManager();
    QWidget *editor = nullptr;
    switch (property->propertyType()) {
    case QVariant::Bool: {
        auto *box = new QCheckBox(parent);
        box->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 0px; height: 0px; }"));
        box->setIconSize(QSize(SwitchSide, SwitchSide));
        // The picture is changed by hand, since with the indicator hidden nothing else shows the
        // state.
        connect(box, &QCheckBox::toggled, manager, [manager, property, box](bool on) {
            showSwitch(box);
            manager->setValue(property, on);
        });
        editor = box;
        break;
    }
    case QVariant::Int: {
        auto *box = new QSpinBox(parent);
        // QOverload picks one signal where the class has several of that name.
        connect(box, QOverload<int>::of(&QSpinBox::valueChanged), manager,
                [manager, property](int v) { manager->setValue(property, v); });
        editor = box;
        break;
    }
    case QVariant::Double: {
        auto *box = new QDoubleSpinBox(parent);
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), manager,
                [manager, property](double v) { manager->setValue(property, v); });
        editor = box;
        break;
    }
    case QVariant::String: {
        auto *line = new QLineEdit(parent);
        // Text is written when editing ends, by Enter or loss of focus, not at each key.
        connect(line, &QLineEdit::editingFinished, manager, [manager, property, line] {
            // A read-only line can lose focus as well; its text must not be written back then.
            if (!line->isReadOnly())
                manager->setValue(property, line->text());
        });
        editor = line;
        break;
    }
    default:
        if (property->propertyType() == QtVariantPropertyManager::enumTypeId()) {
            auto *box = new QComboBox(parent);
            connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), manager,
                    [manager, property](int v) {
                        // An index of -1 means no selection; passed on, it would be bounded to 0
                        // and select the first name.
                        if (v >= 0)
                            manager->setValue(property, v);
                    });
            editor = box;
        }
        break;
    }
    // The first fill can follow the connections because updateEditor keeps the editor silent.
    if (editor)
        updateEditor(editor, property);
    return editor;
}

void QtVariantEditorFactory::updateEditor(QWidget *editor, QtVariantProperty *property)
{
    // Without this, setRange or setValue would emit a change and write the editor's interim value
    // to the manager.
    const QSignalBlocker quiet(editor);
    const QVariant v = property->value();
    if (auto *box = qobject_cast<QCheckBox *>(editor)) {
        box->setChecked(v.toBool());
        // The toggled handler is blocked here, so the picture has to be drawn directly.
        showSwitch(box);
    } else if (auto *box = qobject_cast<QSpinBox *>(editor)) {
        // Only what differs is set: setting a spin box rewrites its text, and the user typing
        // into it would lose the digits typed so far.
        const QVariant lo = property->attributeValue(QStringLiteral("minimum"));
        const QVariant hi = property->attributeValue(QStringLiteral("maximum"));
        // Without a limit the whole int range is set, as a spin box by itself only allows 0 to 99.
        const int low = lo.isValid() ? lo.toInt() : INT_MIN;
        const int high = hi.isValid() ? hi.toInt() : INT_MAX;
        if (box->minimum() != low || box->maximum() != high)
            box->setRange(low, high);
        const QVariant step = property->attributeValue(QStringLiteral("singleStep"));
        const int stepSize = step.isValid() ? step.toInt() : 1;
        if (box->singleStep() != stepSize)
            box->setSingleStep(stepSize);
        if (box->value() != v.toInt())
            box->setValue(v.toInt());
    } else if (auto *box = qobject_cast<QDoubleSpinBox *>(editor)) {
        const QVariant decimals = property->attributeValue(QStringLiteral("decimals"));
        // The decimals come first because the box rounds its limits and value to them.
        const int places = decimals.isValid() ? decimals.toInt() : 2;
        if (box->decimals() != places)
            box->setDecimals(places);
        const QVariant lo = property->attributeValue(QStringLiteral("minimum"));
        const QVariant hi = property->attributeValue(QStringLiteral("maximum"));
        const double low = lo.isValid() ? lo.toDouble() : -DBL_MAX;
        const double high = hi.isValid() ? hi.toDouble() : DBL_MAX;
        if (box->minimum() != low || box->maximum() != high)
            box->setRange(low, high);
        const QVariant step = property->attributeValue(QStringLiteral("singleStep"));
        const double stepSize = step.isValid() ? step.toDouble() : 1.0;
        if (box->singleStep() != stepSize)
            box->setSingleStep(stepSize);
        // Compares at the shown precision: with two places 0.126 displays as 0.13, so a box at
        // 0.13 is left alone and the text being typed survives.
        if (box->value() != box->valueFromText(box->textFromValue(v.toDouble())))
            box->setValue(v.toDouble());
    } else if (auto *box = qobject_cast<QComboBox *>(editor)) {
        const QStringList names = property->attributeValue(QStringLiteral("enumNames")).toStringList();
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown.append(box->itemText(i));
        // Rebuilt only when the names differ; clearing loses the selection, which is set again
        // below.
        if (shown != names) {
            box->clear();
            box->addItems(names);
        }
        box->setCurrentIndex(v.toInt());
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->setReadOnly(property->attributeValue(QStringLiteral("readOnly")).toBool());
        line->setText(v.toString());
    }
}

QtTreePropertyBrowser::QtTreePropertyBrowser(QWidget *parent)
    : QWidget(parent), m_tree(new QTreeWidget(this))
{
    qRegisterMetaType<QtBrowserItem *>();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tree);
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tr("Property"), tr("Value")});
    m_tree->setAlternatingRowColors(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tree items without a known row are passed over, so the browser's signals never carry null.
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        if (QtBrowserItem *b = itemOfTreeItem(item))
            emit expanded(b);
    });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) {
        if (QtBrowserItem *b = itemOfTreeItem(item))
            emit collapsed(b);
    });
}

QtTreePropertyBrowser::~QtTreePropertyBrowser()
{
    // The rows are plain objects, not Qt children, so nothing else would delete them; m_tree still
    // exists at this point.
    clear();
}

void QtTreePropertyBrowser::setFactoryForManager(QtVariantPropertyManager *manager,
                                                 QtVariantEditorFactory *factory)
{
    // Dropping the old connections also keeps slots from running twice when the same manager is
    // set again.
    if (m_manager)
        disconnect(m_manager, nullptr, this, nullptr);
    m_manager = manager;
    m_factory = factory;
    if (!manager)
        return;
    connect(manager, &QtVariantPropertyManager::propertyInserted, this,
            &QtTreePropertyBrowser::onPropertyInserted);
    connect(manager, &QtVariantPropertyManager::valueChanged, this,
            [this](QtProperty *p, const QVariant &) { onValueChanged(p); });
    // Limits, names or the read-only flag alter how the editor looks, so an attribute change
    // refreshes it just as a value does.
    connect(manager, &QtVariantPropertyManager::attributeChanged, this,
            [this](QtProperty *p, const QString &, const QVariant &) { onValueChanged(p); });
    connect(manager, &QtVariantPropertyManager::propertiesCleared, this, &QtTreePropertyBrowser::clear);
    // The pointer is reset so that a later setFactoryForManager does not disconnect from a dead
    // object.
    connect(manager, &QObject::destroyed, this, [this] {
        clear();
        m_manager = nullptr;
    });
}

QtBrowserItem *QtTreePropertyBrowser::addProperty(QtProperty *property)
{
    if (!property)
        return nullptr;
    // Adds a top-level row on each call, so the same property can be shown more than once.
    return insertItem(property, nullptr);
}

QtBrowserItem *QtTreePropertyBrowser::insertItem(QtProperty *property, QtBrowserItem *parent)
{
    auto *b = new QtBrowserItem;
    b->m_property = property;
    b->m_parent = parent;
    b->m_item = parent ? new QTreeWidgetItem(parent->m_item) : new QTreeWidgetItem(m_tree);
    b->m_item->setText(0, property->propertyName());
    (parent ? parent->m_children : m_top).append(b);
    // Both maps must know the row before its children are inserted and before signals look it up.
    m_index[property].append(b);
    m_byTreeItem.insert(b->m_item, b);

    auto *variant = static_cast<QtVariantProperty *>(property);
    const bool group = variant->propertyType() == QtVariantPropertyManager::groupTypeId();
    if (group && m_markWithoutValue) {
        QFont bold = b->m_item->font(0);
        bold.setBold(true);
        b->m_item->setFont(0, bold);
        b->m_item->setFirstColumnSpanned(true);
    }
    if (!group && m_factory) {
        b->m_editor = m_factory->createEditor(variant, m_tree);
        if (b->m_editor)
            m_tree->setItemWidget(b->m_item, 1, b->m_editor);
    }
    // New rows open; the programmatic expansion is no user's expansion.
    {
        // The blocker covers the parent's expansion below too, so no expanded signal goes out.
        const QSignalBlocker quiet(m_tree);
        b->m_item->setExpanded(true);
        // The flag is true when setExpanded closed the parent; it then stays closed.
        const bool closedByCaller = parent && parent->m_item->data(0, Qt::UserRole).toBool();
        if (parent && !closedByCaller && !parent->m_item->isExpanded())
            parent->m_item->setExpanded(true);
    }
    // Takes in children attached before this row existed; later ones arrive through
    // onPropertyInserted.
    for (QtProperty *child : property->subProperties())
        insertItem(child, b);
    return b;
}

void QtTreePropertyBrowser::onPropertyInserted(QtProperty *property, QtProperty *parent)
{
    // Works on a copy, as insertItem changes the index. A parent that is not shown has no rows,
    // and nothing happens.
    const QList<QtBrowserItem *> places = m_index.value(parent);
    for (QtBrowserItem *p : places)
        insertItem(property, p);
}

void QtTreePropertyBrowser::onValueChanged(QtProperty *property)
{
    for (QtBrowserItem *b : m_index.value(property)) {
        // Group rows have no editor.
        if (b->m_editor)
            QtVariantEditorFactory::updateEditor(b->m_editor, static_cast<QtVariantProperty *>(property));
    }
}

QtBrowserItem *QtTreePropertyBrowser::itemOfTreeItem(QTreeWidgetItem *item) const
{
    return m_byTreeItem.value(item, nullptr);
}

QList<QtBrowserItem *> QtTreePropertyBrowser::items(QtProperty *property) const
{
    return m_index.value(property);
}

void QtTreePropertyBrowser::deleteItem(QtBrowserItem *item)
{
    // Deletes the row objects from the leaves up; the tree items and editors are left to
    // m_tree->clear().
    for (QtBrowserItem *c : qAsConst(item->m_children))
        deleteItem(c);
    delete item;
}

void QtTreePropertyBrowser::clear()
{
    for (QtBrowserItem *b : qAsConst(m_top))
        deleteItem(b);
    // The maps are emptied before the tree, so a signal raised while it is torn down finds no
    // deleted row.
    m_top.clear();
    m_index.clear();
    m_byTreeItem.clear();
    m_tree->clear();
}

void QtTreePropertyBrowser::setExpanded(QtBrowserItem *item, bool expand)
{
    if (!item || !m_byTreeItem.contains(item->m_item))
        return;
    // Remembered so that rows added later do not open a row the caller closed.
    item->m_item->setData(0, Qt::UserRole, !expand);
    // Signals are not blocked here: a real change of state is reported as expanded or collapsed.
    item->m_item->setExpanded(expand);
}

bool QtTreePropertyBrowser::isExpanded(QtBrowserItem *item) const
{
    return item && m_byTreeItem.contains(item->m_item) && item->m_item->isExpanded();
}

void QtTreePropertyBrowser::setResizeMode(ResizeMode mode)
{
    QHeaderView::ResizeMode m = QHeaderView::Interactive;
    switch (mode) {
    case Stretch:
        m = QHeaderView::Stretch;
        break;
    case Fixed:
        m = QHeaderView::Fixed;
        break;
    case ResizeToContents:
        m = QHeaderView::ResizeToContents;
        break;
    // Any other mode leaves the column for the user to resize.
    default:
        break;
    }
    // Only the name column follows the mode; the value column takes the remaining width.
    m_tree->header()->setSectionResizeMode(0, m);
    m_tree->header()->setStretchLastSection(true);
}

void QtTreePropertyBrowser::setPropertiesWithoutValueMarked(bool mark)
{
    // Read when a row is inserted, so it must be set before the properties are added; existing
    // rows keep their look.
    m_markWithoutValue = mark;
}

void QtTreePropertyBrowser::setRootIsDecorated(bool show)
{
    m_tree->setRootIsDecorated(show);
}
