#pragma once

// A small property tree of our own: typed properties held by a manager, shown by a tree
// browser with one editor per value. It offers the calls the settings dialogs make of the
// property-browser kit they were designed against.

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QWidget>

class QIcon;
class QTreeWidget;
class QTreeWidgetItem;
class QtBrowserItem;
class QtVariantPropertyManager;

// A boolean value's picture: the program's green switch for true, its red one for false, 16 x 16
// pixels on transparent ground; wholly transparent when the program's pictures are not there.
QIcon drawSwitchIcon(bool value);

class QtProperty
{
public:
    virtual ~QtProperty();

    QString propertyName() const { return m_name; }
    void setPropertyName(const QString &name) { m_name = name; }
    QList<QtProperty *> subProperties() const { return m_children; }
    QtProperty *parentProperty() const { return m_parent; }
    // Children are not owned: the manager owns every property it made.
    void addSubProperty(QtProperty *child);
    QtVariantPropertyManager *propertyManager() const { return m_manager; }

protected:
    explicit QtProperty(QtVariantPropertyManager *manager) : m_manager(manager) {}

private:
    friend class QtVariantPropertyManager;
    QtVariantPropertyManager *m_manager;
    QString m_name;
    QList<QtProperty *> m_children;
    QtProperty *m_parent = nullptr;
};

class QtVariantProperty : public QtProperty
{
public:
    int propertyType() const { return m_type; }
    QVariant value() const { return m_value; }
    void setValue(const QVariant &value);
    QVariant attributeValue(const QString &attribute) const { return m_attributes.value(attribute); }
    void setAttribute(const QString &attribute, const QVariant &value);

private:
    friend class QtVariantPropertyManager;
    QtVariantProperty(QtVariantPropertyManager *manager, int type) : QtProperty(manager), m_type(type) {}
    int m_type;
    QVariant m_value;
    QMap<QString, QVariant> m_attributes;
};

// Makes and owns properties of the QVariant types bool, int, double and QString, plus the
// group and enum types of its own. Int and double values are held within their "minimum" and
// "maximum" attributes; an enum value is the position in "enumNames".
class QtVariantPropertyManager : public QObject
{
    Q_OBJECT

public:
    explicit QtVariantPropertyManager(QObject *parent = nullptr);
    ~QtVariantPropertyManager() override;

    static int groupTypeId();
    static int enumTypeId();

    // Null for a type it does not know.
    QtVariantProperty *addProperty(int propertyType, const QString &name = QString());
    QList<QtVariantProperty *> properties() const { return m_properties; }
    void clear();

    void setValue(QtProperty *property, const QVariant &value);
    void setAttribute(QtProperty *property, const QString &attribute, const QVariant &value);

signals:
    void valueChanged(QtProperty *property, const QVariant &value);
    void attributeChanged(QtProperty *property, const QString &attribute, const QVariant &value);
    void propertyInserted(QtProperty *property, QtProperty *parent);
    void propertiesCleared();

private:
    friend class QtProperty;
    QVariant bounded(const QtVariantProperty *p, const QVariant &value) const;
    QList<QtVariantProperty *> m_properties;
};

// Makes the editor of a property: a check box showing the switch, spin boxes, a choice box or a line edit.
class QtVariantEditorFactory : public QObject
{
    Q_OBJECT

public:
    explicit QtVariantEditorFactory(QObject *parent = nullptr) : QObject(parent) {}
    // Null for groups; the editor writes back through the property's manager.
    QWidget *createEditor(QtVariantProperty *property, QWidget *parent);
    // Shows the property's current value and limits without echoing a change.
    static void updateEditor(QWidget *editor, QtVariantProperty *property);
};

class QtBrowserItem
{
public:
    QtProperty *property() const { return m_property; }
    QtBrowserItem *parent() const { return m_parent; }
    QList<QtBrowserItem *> children() const { return m_children; }

private:
    friend class QtTreePropertyBrowser;
    QtProperty *m_property = nullptr;
    QtBrowserItem *m_parent = nullptr;
    QList<QtBrowserItem *> m_children;
    QTreeWidgetItem *m_item = nullptr;
    QWidget *m_editor = nullptr;
};

// The tree: one row a property, its name in the first column and its editor in the second.
class QtTreePropertyBrowser : public QWidget
{
    Q_OBJECT

public:
    enum ResizeMode { Interactive, Stretch, Fixed, ResizeToContents };

    explicit QtTreePropertyBrowser(QWidget *parent = nullptr);
    ~QtTreePropertyBrowser() override;

    void setFactoryForManager(QtVariantPropertyManager *manager, QtVariantEditorFactory *factory);
    QtBrowserItem *addProperty(QtProperty *property);
    void clear();
    QList<QtBrowserItem *> topLevelItems() const { return m_top; }
    // The browser items showing property (one per place it was added).
    QList<QtBrowserItem *> items(QtProperty *property) const;
    QWidget *editorOf(QtBrowserItem *item) const { return item ? item->m_editor : nullptr; }

    void setExpanded(QtBrowserItem *item, bool expanded);
    bool isExpanded(QtBrowserItem *item) const;
    void setResizeMode(ResizeMode mode);
    void setPropertiesWithoutValueMarked(bool mark);
    void setRootIsDecorated(bool show);
    QTreeWidget *treeWidget() const { return m_tree; }

signals:
    void expanded(QtBrowserItem *item);
    void collapsed(QtBrowserItem *item);

private:
    QtBrowserItem *insertItem(QtProperty *property, QtBrowserItem *parent);
    void deleteItem(QtBrowserItem *item);
    void onPropertyInserted(QtProperty *property, QtProperty *parent);
    void onValueChanged(QtProperty *property);
    QtBrowserItem *itemOfTreeItem(QTreeWidgetItem *item) const;

    QTreeWidget *m_tree;
    QtVariantPropertyManager *m_manager = nullptr;
    QtVariantEditorFactory *m_factory = nullptr;
    QList<QtBrowserItem *> m_top;
    QMap<QtProperty *, QList<QtBrowserItem *>> m_index;
    QMap<QTreeWidgetItem *, QtBrowserItem *> m_byTreeItem;
    bool m_markWithoutValue = false;
};

Q_DECLARE_METATYPE(QtProperty *)
Q_DECLARE_METATYPE(QtBrowserItem *)
