#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

class QXmlStreamWriter;

// Writes the main window's Designer form from the tables kept beside it: the actions, the entries
// of every menu and tool bar, the widget tree with its properties, the custom widget classes, the
// tab order and the style sheets the widgets name.
class MainWindowFormWriter
{
public:
    // Reads every table of `tableDir`; false with a message naming the file and line on a fault.
    bool readTables(const QString &tableDir);
    // The form as uic reads it; empty when the tables are inconsistent (see errorString).
    QByteArray write();
    QString errorString() const { return m_error; }

private:
    struct Property
    {
        QString name;
        QString value;
        bool translatable = true;
        bool attribute = false;
    };
    struct Node
    {
        QString name;
        QString className;
        QString parent;
        QString cell;
        QVector<Property> properties;
        QStringList children;
        int line = 0;
    };
    struct Action
    {
        QString name, text, shortcut, icon, iconOn, toolTip, statusTip;
        bool hasStatusTip = false;
        QStringList flags;
    };
    struct CustomWidget
    {
        QString className, extends, header;
    };

    bool readActions(const QString &path);
    bool readEntries(const QString &path);
    bool readWidgets(const QString &path);
    bool readCustomWidgets(const QString &path);
    bool readTabOrder(const QString &path);
    bool readStyle(const QString &dir, const QString &name);
    bool fail(const QString &message);
    bool check();

    void writeWidget(QXmlStreamWriter &xml, const Node &node);
    void writeLayout(QXmlStreamWriter &xml, const Node &node);
    void writeSpacer(QXmlStreamWriter &xml, const Node &node);
    void writeChildItem(QXmlStreamWriter &xml, const Node &child);
    void writeProperty(QXmlStreamWriter &xml, const Node &node, const Property &property);
    void writeValue(QXmlStreamWriter &xml, const Node &node, const Property &property);
    void writeAction(QXmlStreamWriter &xml, const Action &action);

    static bool isLayout(const QString &className);
    const Node *root() const;

    QVector<Action> m_actions;
    QHash<QString, int> m_actionIndex;
    QVector<QPair<QString, QStringList>> m_entries;
    QVector<Node> m_nodes;
    QHash<QString, int> m_nodeIndex;
    QVector<CustomWidget> m_customWidgets;
    QStringList m_tabOrder;
    QHash<QString, QString> m_styles;
    QString m_tableDir;
    QString m_error;
};
