/*
 * Turns a folder of tab-separated tables into the XML of a Qt Designer form. readTables() loads
 * and checks the tables in order of dependency, filling member lists plus indexes that map an
 * object name to its position. write() then starts at the first widget row and descends through
 * the children, with writeWidget(), writeLayout() and writeChildItem() calling one another. The
 * first problem stops the reading and leaves its message in m_error. Call write() only after
 * readTables() has returned true, since it relies on the names having been resolved there.
 */
#include "MainWindowFormWriter.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <QXmlStreamWriter>

namespace {

// A table cell: "\n", "\t" and "\\" stand for a line break, a tab and a backslash; the cell "" is
// a text that is set and empty, an empty cell is no text at all.
QString unescape(const QString &cell)
{
    QString out;
    // An escape only ever shrinks, so the result never outgrows the cell.
    out.reserve(cell.size());
    for (int i = 0; i < cell.size(); ++i) {
        const QChar c = cell.at(i);
        // A backslash at the very end has nothing to escape, fails the bound check and is kept as
        // it is.
        if (c == QLatin1Char('\\') && i + 1 < cell.size()) {
            // Advancing i consumes the escaped character, so two backslashes followed by n give
            // one backslash and the letter n, not a line break. An escape other than n or t yields
            // the character itself.
            const QChar n = cell.at(++i);
            if (n == QLatin1Char('n'))
                out += QLatin1Char('\n');
            else if (n == QLatin1Char('t'))
                out += QLatin1Char('\t');
            else
                out += n;
        } else {
            out += c;
        }
    }
    return out;
}

// Tests the raw cell, before unescape(). A cell that writes the quotes with backslashes is
// therefore not taken for the marker and comes out as two literal quotes.
bool isSetEmpty(const QString &cell)
{
    return cell == QLatin1String("\"\"");
}

// The rows of a table file: comment lines (#) and blank lines are skipped; each row keeps its
// line number for messages.
bool readRows(const QString &path, QVector<QPair<int, QStringList>> *rows, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    QTextStream in(&file);
    in.setCodec("UTF-8");
    int number = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Counted before any line is skipped, so the number in a message is the line's 1-based
        // number in the file.
        ++number;
        // Only a # in the first column starts a comment; after a leading space or tab the line is
        // read as data.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Empty cells are kept, so the columns stay in position: a name, two tabs and a flag give
        // three cells, the middle one empty.
        rows->append({number, line.split(QLatin1Char('\t'))});
    }
    return true;
}

// Properties written as strings whatever their value looks like. A text of "5" or "true" would
// otherwise be typed by its shape in writeValue() and become a number or a bool.
const QSet<QString> &stringProperties()
{
    static const QSet<QString> names{
        QStringLiteral("text"),        QStringLiteral("toolTip"),     QStringLiteral("statusTip"),
        QStringLiteral("title"),       QStringLiteral("windowTitle"), QStringLiteral("currentText"),
        QStringLiteral("styleSheet"),
    };
    return names;
}

// Properties whose value is written as width x height, such as "320x200".
const QSet<QString> &sizeProperties()
{
    static const QSet<QString> names{
        QStringLiteral("minimumSize"), QStringLiteral("maximumSize"), QStringLiteral("baseSize"),
        QStringLiteral("iconSize"),    QStringLiteral("sizeHint"),
    };
    return names;
}

// Element attributes of a layout rather than properties.
const QSet<QString> &layoutAttributes()
{
    static const QSet<QString> names{QStringLiteral("stretch"), QStringLiteral("columnstretch"),
                                     QStringLiteral("rowstretch")};
    return names;
}

// The limits, step and value of a double spin box are doubles even when written without a point.
bool isDoubleValue(const QString &className, const QString &property)
{
    static const QSet<QString> names{QStringLiteral("minimum"), QStringLiteral("maximum"),
                                     QStringLiteral("singleStep"), QStringLiteral("value")};
    // A maximum of "5" becomes a double on a QDoubleSpinBox and a number on a QSpinBox. The class
    // is compared exactly, so a subclass under another name is not covered.
    return className == QLatin1String("QDoubleSpinBox") && names.contains(property);
}

bool isInteger(const QString &value)
{
    static const QRegularExpression re(QStringLiteral("^-?\\d+$"));
    return re.match(value).hasMatch();
}

bool isDecimal(const QString &value)
{
    // Digits are required on both sides of the point: "0.5" and "-2.50" match, ".5" does not.
    static const QRegularExpression re(QStringLiteral("^-?\\d+\\.\\d+$"));
    return re.match(value).hasMatch();
}

void writeString(QXmlStreamWriter &xml, const QString &text, bool translatable)
{
    if (text.isEmpty()) {
        // The stream writer keeps an empty element open until the next write, so the attribute
        // below still lands in it. The notr mark tells uic not to make the text translatable.
        xml.writeEmptyElement(QStringLiteral("string"));
        if (!translatable)
            xml.writeAttribute(QStringLiteral("notr"), QStringLiteral("true"));
        return;
    }
    xml.writeStartElement(QStringLiteral("string"));
    if (!translatable)
        xml.writeAttribute(QStringLiteral("notr"), QStringLiteral("true"));
    xml.writeCharacters(text);
    xml.writeEndElement();
}

// For the texts of actions, which are always translatable; widget properties go through
// writeProperty() and carry their own flag.
void writeStringProperty(QXmlStreamWriter &xml, const QString &name, const QString &text)
{
    xml.writeStartElement(QStringLiteral("property"));
    xml.writeAttribute(QStringLiteral("name"), name);
    writeString(xml, text, true);
    xml.writeEndElement();
}

// kind is the name of the value's element: "enabled", "bool" and "false" give a property named
// enabled that holds a bool element with the text false.
void writeSimpleProperty(QXmlStreamWriter &xml, const QString &name, const QString &kind,
                         const QString &value)
{
    xml.writeStartElement(QStringLiteral("property"));
    xml.writeAttribute(QStringLiteral("name"), name);
    xml.writeTextElement(kind, value);
    xml.writeEndElement();
}

void writeIconSet(QXmlStreamWriter &xml, const QString &normalOff, const QString &normalOn)
{
    xml.writeStartElement(QStringLiteral("iconset"));
    xml.writeTextElement(QStringLiteral("normaloff"), normalOff);
    // The second picture is for the checked state; without it the element is left out altogether.
    if (!normalOn.isEmpty())
        xml.writeTextElement(QStringLiteral("normalon"), normalOn);
    xml.writeEndElement();
}

// "Role,Role:red,green,blue": the roles solid in that colour in every colour group.
void writePalette(QXmlStreamWriter &xml, const QString &value)
{
    // "Window,Base:255,0,0" gives the roles Window and Base and the red, green and blue values
    // 255, 0 and 0. With two roles and three groups, six colorrole elements are written. value()
    // returns an empty string for a part that is absent.
    const QStringList rolesAndColour = value.split(QLatin1Char(':'));
    const QStringList roles = rolesAndColour.value(0).split(QLatin1Char(','));
    const QStringList rgb = rolesAndColour.value(1).split(QLatin1Char(','));
    xml.writeStartElement(QStringLiteral("palette"));
    for (const char *group : {"active", "inactive", "disabled"}) {
        xml.writeStartElement(QLatin1String(group));
        for (const QString &role : roles) {
            xml.writeStartElement(QStringLiteral("colorrole"));
            xml.writeAttribute(QStringLiteral("role"), role);
            xml.writeStartElement(QStringLiteral("brush"));
            xml.writeAttribute(QStringLiteral("brushstyle"), QStringLiteral("SolidPattern"));
            xml.writeStartElement(QStringLiteral("color"));
            xml.writeAttribute(QStringLiteral("alpha"), QStringLiteral("255"));
            xml.writeTextElement(QStringLiteral("red"), rgb.value(0));
            xml.writeTextElement(QStringLiteral("green"), rgb.value(1));
            xml.writeTextElement(QStringLiteral("blue"), rgb.value(2));
            // Closes color, brush and colorrole, innermost first; each start element needs its own
            // end call.
            xml.writeEndElement();
            xml.writeEndElement();
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

QString iconPath(const QString &file)
{
    // A leading colon marks a complete resource path, which is kept; "open.png" becomes
    // ":/res/icons/open.png".
    return file.startsWith(QLatin1Char(':')) ? file : QStringLiteral(":/res/icons/") + file;
}

} // namespace

// Returns false at all times, so a reader can record its message and give up in one return
// statement.
bool MainWindowFormWriter::fail(const QString &message)
{
    m_error = message;
    return false;
}

bool MainWindowFormWriter::readTables(const QString &tableDir)
{
    // Kept for readWidgets(), which loads style files from the same folder.
    m_tableDir = tableDir;
    m_error.clear();
    // The chain stops at the first failure, and its order matters. Widgets are compared with the
    // action names, check() needs both the declared classes and the widgets, and the entries and
    // the tab order refer to names loaded before them.
    return readActions(tableDir + QStringLiteral("/actions.tsv"))
        && readCustomWidgets(tableDir + QStringLiteral("/customwidgets.tsv"))
        && readWidgets(tableDir + QStringLiteral("/widgets.tsv")) && check()
        && readEntries(tableDir + QStringLiteral("/entries.tsv"))
        && readTabOrder(tableDir + QStringLiteral("/taborder.txt"));
}

bool MainWindowFormWriter::readActions(const QString &path)
{
    QVector<QPair<int, QStringList>> rows;
    if (!readRows(path, &rows, &m_error))
        return false;
    static const QSet<QString> knownFlags{QStringLiteral("checkable"), QStringLiteral("checked"),
                                          QStringLiteral("disabled"), QStringLiteral("norole")};
    for (const auto &row : rows) {
        QStringList cells = row.second;
        // Trailing columns may be left off a row; padding to eight cells keeps the indexing below
        // in range.
        while (cells.size() < 8)
            cells.append(QString());
        Action a;
        a.name = cells[0];
        a.text = unescape(cells[1]);
        a.shortcut = unescape(cells[2]);
        // An empty cell gives no flags. The parts are not trimmed, so a space after a comma makes
        // the flag unknown.
        a.flags = cells[3].split(QLatin1Char(','), Qt::SkipEmptyParts);
        a.icon = cells[4];
        a.iconOn = cells[5];
        a.toolTip = unescape(cells[6]);
        // Three cases: an empty cell means no status tip, a cell of two quotes means one that is
        // set and empty, and other content is its text. The flag keeps the first two apart, as
        // both leave statusTip empty.
        a.hasStatusTip = !cells[7].isEmpty();
        a.statusTip = isSetEmpty(cells[7]) ? QString() : unescape(cells[7]);
        const QString where = QStringLiteral("%1:%2: ").arg(path).arg(row.first);
        if (a.name.isEmpty() || a.text.isEmpty())
            return fail(where + QStringLiteral("an action needs a name and a text"));
        if (m_actionIndex.contains(a.name))
            return fail(where + QStringLiteral("action %1 appears twice").arg(a.name));
        for (const QString &flag : a.flags) {
            if (!knownFlags.contains(flag))
                return fail(where + QStringLiteral("unknown flag %1").arg(flag));
        }
        if (a.flags.contains(QStringLiteral("checked")) && !a.flags.contains(QStringLiteral("checkable")))
            return fail(where + QStringLiteral("%1 is checked but not checkable").arg(a.name));
        // The size before the append is the position the action is about to take, so these two
        // lines must keep their order.
        m_actionIndex.insert(a.name, m_actions.size());
        m_actions.append(a);
    }
    return true;
}

bool MainWindowFormWriter::readWidgets(const QString &path)
{
    QVector<QPair<int, QStringList>> rows;
    if (!readRows(path, &rows, &m_error))
        return false;
    for (const auto &row : rows) {
        const QStringList &cells = row.second;
        const QString where = QStringLiteral("%1:%2: ").arg(path).arg(row.first);
        if (cells.size() < 2 || cells[0].isEmpty() || cells[1].isEmpty())
            return fail(where + QStringLiteral("a row needs an object and a class"));
        Node node;
        node.name = cells[0];
        node.className = cells[1];
        // value() gives an empty string where the row is shorter, so the window's row may end
        // after its class.
        node.parent = cells.value(2);
        node.cell = cells.value(3);
        node.line = row.first;
        // From the fifth column on, each cell is one name=value property; empty cells between them
        // are allowed.
        for (int i = 4; i < cells.size(); ++i) {
            if (cells[i].isEmpty())
                continue;
            // Only the first equals sign divides the cell: "text=a=b" sets text to "a=b".
            const int eq = cells[i].indexOf(QLatin1Char('='));
            // Rejects a missing equals sign (-1) as well as an empty name (0).
            if (eq <= 0)
                return fail(where + QStringLiteral("property without a value: %1").arg(cells[i]));
            Property p;
            p.name = cells[i].left(eq);
            const QString raw = cells[i].mid(eq + 1);
            // Both prefixes are five characters long, and one at most is removed. "notr:text=mm"
            // gives an untranslated text, "attr:title=Cut" a title written as an attribute element
            // instead of a property.
            if (p.name.startsWith(QLatin1String("notr:"))) {
                p.translatable = false;
                p.name = p.name.mid(5);
            } else if (p.name.startsWith(QLatin1String("attr:"))) {
                p.attribute = true;
                p.name = p.name.mid(5);
            }
            if (p.name == QLatin1String("styleSheet"))
                p.translatable = false;
            // After @ comes the name of a style file. Its content is used as read, without
            // unescape(), so backslashes in the style sheet survive.
            if (raw.startsWith(QLatin1Char('@'))) {
                // The longer message is put together before fail() overwrites m_error, so the
                // row's position is added in front of the style's own error.
                if (!readStyle(m_tableDir, raw.mid(1)))
                    return fail(where + m_error);
                p.value = m_styles.value(raw.mid(1));
            } else {
                p.value = isSetEmpty(raw) ? QString() : unescape(raw);
            }
            node.properties.append(p);
        }
        // Widgets, layouts and actions share one set of names, because uic turns them into members
        // of the same generated class.
        if (m_nodeIndex.contains(node.name) || m_actionIndex.contains(node.name))
            return fail(where + QStringLiteral("object %1 appears twice").arg(node.name));
        if (m_nodes.isEmpty()) {
            if (!node.parent.isEmpty())
                return fail(where + QStringLiteral("the first row is the window and has no parent"));
        } else {
            // A parent must stand on an earlier row. This also rules out cycles, so the recursion
            // in write() comes to an end.
            const auto parent = m_nodeIndex.constFind(node.parent);
            if (parent == m_nodeIndex.constEnd())
                return fail(where + QStringLiteral("unknown parent %1").arg(node.parent));
            // The reference is valid only until m_nodes grows, so the child has to be added to it
            // before the append at the end of the loop.
            Node &p = m_nodes[*parent];
            if (p.className == QLatin1String("spacer"))
                return fail(where + QStringLiteral("a spacer holds nothing"));
            const bool gridParent = p.className == QLatin1String("QGridLayout");
            // An error in both mismatches: a grid's item without a cell, and a cell given under a
            // parent that is not a grid.
            if (gridParent != !node.cell.isEmpty())
                return fail(where + QStringLiteral("a grid cell is given exactly for the items of a grid"));
            // A widget takes a single layout. Layouts inside another layout are exempt, since
            // there they are ordinary items.
            if (isLayout(node.className) && !isLayout(p.className)) {
                for (const QString &sibling : p.children) {
                    if (isLayout(m_nodes[m_nodeIndex.value(sibling)].className))
                        return fail(where + QStringLiteral("%1 has two layouts").arg(p.name));
                }
            }
            // Children are held by name, as positions in memory change while m_nodes grows. Their
            // row order becomes their order in the form.
            p.children.append(node.name);
        }
        m_nodeIndex.insert(node.name, m_nodes.size());
        m_nodes.append(node);
    }
    if (m_nodes.isEmpty())
        return fail(path + QStringLiteral(": no window"));
    return true;
}

bool MainWindowFormWriter::readStyle(const QString &dir, const QString &name)
{
    // A style shared by several widgets is read from disk once.
    if (m_styles.contains(name))
        return true;
    // Only a plain name within the table folder is accepted; a slash or two dots in a row is an
    // error.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1String("..")))
        return fail(QStringLiteral("bad style name %1").arg(name));
    QFile file(dir + QLatin1Char('/') + name + QStringLiteral(".qss"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("style %1: %2").arg(name, file.errorString()));
    QString text = QString::fromUtf8(file.readAll());
    // The line breaks that end the file do not become part of the property.
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    m_styles.insert(name, text);
    return true;
}

bool MainWindowFormWriter::readEntries(const QString &path)
{
    QVector<QPair<int, QStringList>> rows;
    if (!readRows(path, &rows, &m_error))
        return false;
    QSet<QString> seen;
    for (const auto &row : rows) {
        const QString where = QStringLiteral("%1:%2: ").arg(path).arg(row.first);
        const QString container = row.second.value(0);
        const auto node = m_nodeIndex.constFind(container);
        if (node == m_nodeIndex.constEnd())
            return fail(where + QStringLiteral("unknown container %1").arg(container));
        const QString cls = m_nodes[*node].className;
        if (cls != QLatin1String("QMenu") && cls != QLatin1String("QToolBar") && cls != QLatin1String("QMenuBar"))
            return fail(where + QStringLiteral("%1 takes no entries").arg(container));
        if (seen.contains(container))
            return fail(where + QStringLiteral("%1 is listed twice").arg(container));
        // One row per container, so that writeWidget() finds a single list for it with the whole
        // order of its entries.
        seen.insert(container);
        const QStringList entries = row.second.value(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const QString &entry : entries) {
            // A vertical bar stands for a separator; in "actOpen | actSave" it parts two actions.
            if (entry == QLatin1String("|")) {
                if (cls == QLatin1String("QMenuBar"))
                    return fail(where + QStringLiteral("the menu bar takes no separators"));
                continue;
            }
            // The order of the two lookups does not matter, as readWidgets() refuses a widget that
            // has an action's name.
            if (m_actionIndex.contains(entry)) {
                if (cls == QLatin1String("QMenuBar"))
                    return fail(where + QStringLiteral("the menu bar holds menus only"));
                continue;
            }
            const auto menu = m_nodeIndex.constFind(entry);
            if (menu == m_nodeIndex.constEnd() || m_nodes[*menu].className != QLatin1String("QMenu"))
                return fail(where + QStringLiteral("unknown entry %1").arg(entry));
            // A menu can be entered only in the container that is its parent in the widget table,
            // so the list of entries and the tree agree.
            if (m_nodes[*menu].parent != container)
                return fail(where + QStringLiteral("menu %1 is not a child of %2").arg(entry, container));
        }
        // Stored only after every entry of the row has been resolved; writeWidget() does not look
        // the names up again.
        m_entries.append({container, entries});
    }
    return true;
}

bool MainWindowFormWriter::readCustomWidgets(const QString &path)
{
    QVector<QPair<int, QStringList>> rows;
    if (!readRows(path, &rows, &m_error))
        return false;
    for (const auto &row : rows) {
        if (row.second.size() < 3)
            return fail(QStringLiteral("%1:%2: class, base class and header").arg(path).arg(row.first));
        m_customWidgets.append({row.second[0], row.second[1], row.second[2]});
    }
    return true;
}

bool MainWindowFormWriter::readTabOrder(const QString &path)
{
    QVector<QPair<int, QStringList>> rows;
    if (!readRows(path, &rows, &m_error))
        return false;
    for (const auto &row : rows) {
        const QString name = row.second.value(0).trimmed();
        if (!m_nodeIndex.contains(name))
            return fail(QStringLiteral("%1:%2: unknown widget %3").arg(path).arg(row.first).arg(name));
        // The order of the rows is the tab order.
        m_tabOrder.append(name);
    }
    return true;
}

// Every class that is not Qt's own must be declared, so uic includes its header.
bool MainWindowFormWriter::check()
{
    QSet<QString> custom;
    for (const CustomWidget &w : m_customWidgets)
        custom.insert(w.className);
    for (const Node &node : m_nodes) {
        // Not a class but a marker for the form's own spacer element, so there is nothing to
        // declare.
        if (node.className == QLatin1String("spacer"))
            continue;
        if (!node.className.startsWith(QLatin1Char('Q')) && !custom.contains(node.className))
            return fail(QStringLiteral("widgets.tsv:%1: class %2 is not declared in customwidgets.tsv")
                            .arg(node.line)
                            .arg(node.className));
    }
    return true;
}

bool MainWindowFormWriter::isLayout(const QString &className)
{
    // Goes by the ending alone: QVBoxLayout and QGridLayout match, and so would any other class
    // whose name ends in Layout.
    return className.endsWith(QLatin1String("Layout"));
}

const MainWindowFormWriter::Node *MainWindowFormWriter::root() const
{
    // The first row is the window, as readWidgets() enforces. writeWidget() compares addresses
    // with this pointer, so it has to point into m_nodes and not to a copy.
    return m_nodes.isEmpty() ? nullptr : &m_nodes.first();
}

QByteArray MainWindowFormWriter::write()
{
    const Node *window = root();
    if (!window)
        return QByteArray();
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("ui"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("4.0"));
    // uic names the generated form class after this text.
    xml.writeTextElement(QStringLiteral("class"), window->name);
    writeWidget(xml, *window);

    // A declared custom class is listed only if some widget uses it, so customwidgets.tsv may hold
    // more classes than the form needs.
    QSet<QString> used;
    for (const Node &node : m_nodes)
        used.insert(node.className);
    xml.writeStartElement(QStringLiteral("customwidgets"));
    for (const CustomWidget &w : m_customWidgets) {
        if (!used.contains(w.className))
            continue;
        xml.writeStartElement(QStringLiteral("customwidget"));
        xml.writeTextElement(QStringLiteral("class"), w.className);
        xml.writeTextElement(QStringLiteral("extends"), w.extends);
        xml.writeTextElement(QStringLiteral("header"), w.header);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("tabstops"));
    for (const QString &name : m_tabOrder)
        xml.writeTextElement(QStringLiteral("tabstop"), name);
    xml.writeEndElement();
    xml.writeEmptyElement(QStringLiteral("resources"));
    xml.writeEmptyElement(QStringLiteral("connections"));
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

void MainWindowFormWriter::writeWidget(QXmlStreamWriter &xml, const Node &node)
{
    xml.writeStartElement(QStringLiteral("widget"));
    xml.writeAttribute(QStringLiteral("class"), node.className);
    xml.writeAttribute(QStringLiteral("name"), node.name);
    for (const Property &p : node.properties)
        writeProperty(xml, node, p);
    // A layout placed directly in a widget gets no item element around it; items belong to layouts
    // and are written by writeChildItem().
    for (const QString &childName : node.children) {
        const Node &child = m_nodes[m_nodeIndex.value(childName)];
        if (isLayout(child.className))
            writeLayout(xml, child);
        else
            writeWidget(xml, child);
    }
    for (const auto &entries : m_entries) {
        if (entries.first != node.name)
            continue;
        for (const QString &entry : entries.second) {
            xml.writeEmptyElement(QStringLiteral("addaction"));
            // "separator" is the reserved name that uic turns into a separator instead of an
            // action.
            xml.writeAttribute(QStringLiteral("name"),
                               entry == QLatin1String("|") ? QStringLiteral("separator") : entry);
        }
    }
    // The actions are defined once, inside the window's element; menus and tool bars only refer to
    // them by name.
    if (&node == root()) {
        for (const Action &a : m_actions)
            writeAction(xml, a);
    }
    xml.writeEndElement();
}

void MainWindowFormWriter::writeLayout(QXmlStreamWriter &xml, const Node &node)
{
    xml.writeStartElement(QStringLiteral("layout"));
    xml.writeAttribute(QStringLiteral("class"), node.className);
    xml.writeAttribute(QStringLiteral("name"), node.name);
    // Two passes are needed: attributes have to be written before the first child element, because
    // that closes the start tag. Otherwise a stretch listed after a margin could no longer be
    // added.
    for (const Property &p : node.properties) {
        if (layoutAttributes().contains(p.name))
            xml.writeAttribute(p.name, p.value);
    }
    for (const Property &p : node.properties) {
        if (!layoutAttributes().contains(p.name))
            writeProperty(xml, node, p);
    }
    for (const QString &childName : node.children)
        writeChildItem(xml, m_nodes[m_nodeIndex.value(childName)]);
    xml.writeEndElement();
}

void MainWindowFormWriter::writeChildItem(QXmlStreamWriter &xml, const Node &child)
{
    xml.writeStartElement(QStringLiteral("item"));
    if (!child.cell.isEmpty()) {
        // "2,0,1,3" gives row 2, column 0, rowspan 1 and colspan 3. With "2,0" only row and column
        // are written, and parts after the fourth are ignored.
        const QStringList cell = child.cell.split(QLatin1Char(','));
        static const char *const names[] = {"row", "column", "rowspan", "colspan"};
        for (int i = 0; i < cell.size() && i < 4; ++i)
            xml.writeAttribute(QLatin1String(names[i]), cell[i].trimmed());
    }
    if (child.className == QLatin1String("spacer"))
        writeSpacer(xml, child);
    else if (isLayout(child.className))
        writeLayout(xml, child);
    else
        writeWidget(xml, child);
    xml.writeEndElement();
}

void MainWindowFormWriter::writeSpacer(QXmlStreamWriter &xml, const Node &node)
{
    xml.writeStartElement(QStringLiteral("spacer"));
    xml.writeAttribute(QStringLiteral("name"), node.name);
    for (const Property &p : node.properties)
        writeProperty(xml, node, p);
    xml.writeEndElement();
}

void MainWindowFormWriter::writeProperty(QXmlStreamWriter &xml, const Node &node, const Property &p)
{
    // Not a real property but shorthand for column headings: "Name,Speed" writes two column
    // elements, each with its own text. A heading therefore cannot contain a comma.
    if (p.name == QLatin1String("columns")) {
        for (const QString &text : p.value.split(QLatin1Char(','))) {
            xml.writeStartElement(QStringLiteral("column"));
            xml.writeStartElement(QStringLiteral("property"));
            xml.writeAttribute(QStringLiteral("name"), QStringLiteral("text"));
            writeString(xml, text, p.translatable);
            xml.writeEndElement();
            xml.writeEndElement();
        }
        return;
    }
    xml.writeStartElement(p.attribute ? QStringLiteral("attribute") : QStringLiteral("property"));
    xml.writeAttribute(QStringLiteral("name"), p.name);
    writeValue(xml, node, p);
    xml.writeEndElement();
}

void MainWindowFormWriter::writeValue(QXmlStreamWriter &xml, const Node &node, const Property &p)
{
    const QString &v = p.value;
    // The property's name decides first, and the shape of the value only when no name matches. So
    // the bar between two icon files is not taken for a set of flags, and a text of "true" stays a
    // string.
    if (stringProperties().contains(p.name)) {
        writeString(xml, v, p.translatable);
    } else if (sizeProperties().contains(p.name)) {
        const QStringList wh = v.split(QLatin1Char('x'));
        xml.writeStartElement(QStringLiteral("size"));
        xml.writeTextElement(QStringLiteral("width"), wh.value(0));
        xml.writeTextElement(QStringLiteral("height"), wh.value(1));
        xml.writeEndElement();
    } else if (p.name == QLatin1String("geometry")) {
        const QStringList r = v.split(QLatin1Char(','));
        xml.writeStartElement(QStringLiteral("rect"));
        xml.writeTextElement(QStringLiteral("x"), r.value(0));
        xml.writeTextElement(QStringLiteral("y"), r.value(1));
        xml.writeTextElement(QStringLiteral("width"), r.value(2));
        xml.writeTextElement(QStringLiteral("height"), r.value(3));
        xml.writeEndElement();
    } else if (p.name == QLatin1String("sizePolicy")) {
        const QStringList hv = v.split(QLatin1Char(','));
        xml.writeStartElement(QStringLiteral("sizepolicy"));
        xml.writeAttribute(QStringLiteral("hsizetype"), hv.value(0));
        xml.writeAttribute(QStringLiteral("vsizetype"), hv.value(1));
        // The table holds only the two policies, horizontal then vertical; both stretch factors
        // are fixed at 0.
        xml.writeTextElement(QStringLiteral("horstretch"), QStringLiteral("0"));
        xml.writeTextElement(QStringLiteral("verstretch"), QStringLiteral("0"));
        xml.writeEndElement();
    } else if (p.name == QLatin1String("font")) {
        xml.writeStartElement(QStringLiteral("font"));
        // The value is the point size alone.
        xml.writeTextElement(QStringLiteral("pointsize"), v);
        xml.writeEndElement();
    } else if (p.name == QLatin1String("icon")) {
        // "a.png|b.png" names the picture for the unchecked and the checked state; a single name
        // gives only the first.
        const QStringList files = v.split(QLatin1Char('|'));
        writeIconSet(xml, iconPath(files.value(0)), files.size() > 1 ? iconPath(files[1]) : QString());
    } else if (p.name == QLatin1String("palette")) {
        writePalette(xml, v);
    } else if (v == QLatin1String("true") || v == QLatin1String("false")) {
        xml.writeTextElement(QStringLiteral("bool"), v);
    } else if (v.contains(QLatin1Char('|'))) {
        // Flags joined by a bar, such as "Qt::AlignLeft|Qt::AlignTop".
        xml.writeTextElement(QStringLiteral("set"), v);
    } else if (isDecimal(v) || (isInteger(v) && isDoubleValue(node.className, p.name))) {
        xml.writeTextElement(QStringLiteral("double"), v);
    } else if (isInteger(v)) {
        xml.writeTextElement(QStringLiteral("number"), v);
    } else {
        // Whatever is left is taken for an enumerator such as "Qt::Horizontal". A new text
        // property must be added to stringProperties(), or an ordinary word in it ends up here.
        xml.writeTextElement(QStringLiteral("enum"), v);
    }
}

void MainWindowFormWriter::writeAction(QXmlStreamWriter &xml, const Action &a)
{
    xml.writeStartElement(QStringLiteral("action"));
    xml.writeAttribute(QStringLiteral("name"), a.name);
    if (a.flags.contains(QStringLiteral("disabled")))
        writeSimpleProperty(xml, QStringLiteral("enabled"), QStringLiteral("bool"), QStringLiteral("false"));
    // Written ahead of checked, so the action is already checkable when the generated code sets
    // its checked state.
    if (a.flags.contains(QStringLiteral("checkable")))
        writeSimpleProperty(xml, QStringLiteral("checkable"), QStringLiteral("bool"), QStringLiteral("true"));
    if (a.flags.contains(QStringLiteral("checked")))
        writeSimpleProperty(xml, QStringLiteral("checked"), QStringLiteral("bool"), QStringLiteral("true"));
    // NoRole keeps Qt on macOS from moving the action into the application menu because of its
    // text.
    if (a.flags.contains(QStringLiteral("norole")))
        writeSimpleProperty(xml, QStringLiteral("menuRole"), QStringLiteral("enum"), QStringLiteral("QAction::NoRole"));
    if (!a.icon.isEmpty()) {
        xml.writeStartElement(QStringLiteral("property"));
        xml.writeAttribute(QStringLiteral("name"), QStringLiteral("icon"));
        writeIconSet(xml, iconPath(a.icon), a.iconOn.isEmpty() ? QString() : iconPath(a.iconOn));
        xml.writeEndElement();
    }
    writeStringProperty(xml, QStringLiteral("text"), a.text);
    if (!a.toolTip.isEmpty())
        writeStringProperty(xml, QStringLiteral("toolTip"), a.toolTip);
    // Tests the flag and not the text, so a status tip that is set and empty is still written, as
    // an empty string.
    if (a.hasStatusTip)
        writeStringProperty(xml, QStringLiteral("statusTip"), a.statusTip);
    if (!a.shortcut.isEmpty())
        writeStringProperty(xml, QStringLiteral("shortcut"), a.shortcut);
    xml.writeEndElement();
}
