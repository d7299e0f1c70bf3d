/*
 * Keeps the table of actions and their shortcuts, and the file that stores the changed ones. Both
 * init variants go through the same order: clear, register actions by category, record the
 * built-in shortcuts, then apply the file. Registering fills four tables that have to agree:
 * categories, actions by name, the registered set and the owners by shortcut text. Later changes
 * must go through setShortcut, which updates the owner table together with the action. The table
 * does not own the actions.
 */
#include "HotKeyManager.h"

#include "SaveFileWriter.h"

#include <QAction>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QToolBar>

// Owns the single instance, constructed with the other program-wide tables before main.
class HotKeyManagerInstance
{
public:
    HotKeyManager manager;
};

namespace {
HotKeyManagerInstance theInstance;

bool isExcluded(const QString &name)
{
    // Actions left out of the table altogether: the editor does not list them and a hotkey file
    // cannot reach them.
    return name == QLatin1String("actionView_Style") || name == QLatin1String("actionTest_Fire_Kivlaser");
}

// Exactly a menu of the window's menus: a subclass (a pop-up of a widget) is no menu tree.
bool isPlainMenu(const QObject *object)
{
    return object != nullptr && object->metaObject() == &QMenu::staticMetaObject
        && object->objectName() != QLatin1String("menuBar");
}

} // namespace

HotKeyManager &HotKeyManager::instance()
{
    return theInstance.manager;
}

void HotKeyManager::clear()
{
    m_categories.clear();
    m_actions.clear();
    m_registered.clear();
    m_byShortcut.clear();
}

bool HotKeyManager::categoryOf(QWidget *widget, QString &name)
{
    name.clear();
    if (isPlainMenu(widget)) {
        // A submenu belongs to its outermost menu.
        QWidget *top = widget;
        // isPlainMenu refuses null, so the climb ends at a menu without a parent as well as at one
        // whose parent is the window.
        while (isPlainMenu(top->parentWidget()))
            top = top->parentWidget();
        name = top->objectName();
    } else if (widget->metaObject() == &QToolBar::staticMetaObject) {
        if (widget->objectName() == QLatin1String("tbArrangement"))
            return false;
        name = widget->objectName();
    }
    // A widget that is neither menu nor tool bar leaves the name empty, which sends its actions to
    // the unnamed category.
    return true;
}

HotKeyManager::Category &HotKeyManager::category(const QString &name, QWidget *container)
{
    auto it = m_categories.find(name);
    if (it == m_categories.end()) {
        it = m_categories.insert(name, Category());
        it->name = name;
        // The widget that first asks for a category stays its container. For a menu it has to be
        // the outermost one, whose title the editor shows.
        it->container = name.isEmpty() ? nullptr : container;
    }
    return *it;
}

void HotKeyManager::addAction(Category &c, QAction *action)
{
    const QString name = action->objectName();
    // The unnamed category takes only actions not registered yet, while a named one also takes an
    // action that another category already holds. Without an object name an action could not be
    // saved or found again, so it is refused.
    if (name.isEmpty() || (c.name.isEmpty() && m_registered.contains(action)) || isExcluded(name)
        || c.actions.contains(name))
        return;
    c.actions.insert(name, action);
    m_registered.insert(action);
    m_actions.insert(name, action);
    if (!action->shortcut().isEmpty())
        m_byShortcut.insert(action->shortcut().toString(QKeySequence::PortableText), action);
}

void HotKeyManager::collectActions(QWidget *widget, int depth)
{
    QString name;
    if (widget == nullptr || !categoryOf(widget, name))
        return;
    // The parent's actions are taken before its children's, so an outermost menu creates its
    // category before its submenus add to it.
    Category &c = category(name, widget);
    for (QAction *action : widget->actions())
        addAction(c, action);
    for (QObject *child : widget->children())
        if (child->isWidgetType())
            collectActions(static_cast<QWidget *>(child), depth + 1);
}

void HotKeyManager::recordBuiltIn()
{
    m_builtIn.clear();
    for (auto it = m_byShortcut.cbegin(); it != m_byShortcut.cend(); ++it)
        m_builtIn.insert(it.value(), QKeySequence::fromString(it.key(), QKeySequence::PortableText));
}

void HotKeyManager::init(QWidget *mainWindow, const QString &hotkeysFile)
{
    clear();
    collectActions(mainWindow, 0);
    // Has to come before loadFile, which changes the owner table this reads. Otherwise the user's
    // shortcuts would count as built-in.
    recordBuiltIn();
    loadFile(hotkeysFile);
}

void HotKeyManager::init(const QList<QAction *> &actions, const QString &hotkeysFile)
{
    clear();
    for (QAction *action : actions) {
        bool shown = false;
        for (QWidget *w : action->associatedWidgets()) {
            QString name;
            if (!categoryOf(w, name))
                continue;
            if (!name.isEmpty()) {
                QWidget *container = w;
                // Climbs to the outermost menu as categoryOf does, so that the container matches
                // the category name.
                while (isPlainMenu(container) && isPlainMenu(container->parentWidget()))
                    container = container->parentWidget();
                addAction(category(name, container), action);
                shown = true;
            }
        }
        // Reached when no menu or tool bar shows the action, or only a skipped one does.
        if (!shown)
            addAction(category(QString(), nullptr), action);
    }
    recordBuiltIn();
    loadFile(hotkeysFile);
}

QString HotKeyManager::actionLabel(const QAction *action)
{
    QString text = action->text().remove(QLatin1Char('&'));
    const QString name = action->objectName();
    if (name == QLatin1String("actionView_Filled_Coarse") || name == QLatin1String("actionView_Filled_Smooth")
        || name == QLatin1String("actionView_Wireframe_Coarse") || name == QLatin1String("actionView_Wireframe_Smooth"))
        text.remove(QStringLiteral("-  "));
    return text;
}

QAction *HotKeyManager::actionByName(const QString &name) const
{
    return m_actions.value(name);
}

QAction *HotKeyManager::actionForShortcut(const QKeySequence &sequence) const
{
    if (sequence.isEmpty())
        return nullptr;
    return m_byShortcut.value(sequence.toString(QKeySequence::PortableText));
}

void HotKeyManager::setShortcut(QAction *action, const QKeySequence &sequence)
{
    if (!action)
        return;
    const QString old = action->shortcut().toString(QKeySequence::PortableText);
    // The old entry goes only if this action still owns it. Say A and B have swapped F5 and F6 and
    // resetAll gives A its F5 back: that entry now belongs to A, and B, on leaving F5, must not
    // remove it.
    if (m_byShortcut.value(old) == action)
        m_byShortcut.remove(old);
    if (!sequence.isEmpty())
        m_byShortcut.insert(sequence.toString(QKeySequence::PortableText), action);
    action->setShortcut(sequence);
}

QList<QAction *> HotKeyManager::search(const QString &text) const
{
    QList<QAction *> found;
    for (QAction *a : m_registered)
        if (a->text().contains(text, Qt::CaseInsensitive) || a->objectName().contains(text, Qt::CaseInsensitive))
            found.append(a);
    // The matches come from a set, so their order is not fixed.
    return found;
}

bool HotKeyManager::loadFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug() << "Hotkey file" << path << "could not be read:" << error.errorString();
        return false;
    }
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        QAction *action = actionByName(it.key());
        if (!action) {
            qDebug() << "Action not found:" << it.key();
            continue;
        }
        // An entry with empty text clears the shortcut. That is how a shortcut the user removed
        // survives a restart.
        setShortcut(action, QKeySequence::fromString(it.value().toString(), QKeySequence::PortableText));
    }
    return true;
}

bool HotKeyManager::saveFile(const QString &path, QString *message) const
{
    QJsonObject root;
    for (QAction *a : m_registered) {
        // An action with no recorded built-in shortcut compares against an empty sequence.
        // Unchanged actions stay out of the file, so loading it leaves them as they are.
        if (a->shortcut() != m_builtIn.value(a))
            root.insert(a->objectName(), a->shortcut().toString(QKeySequence::PortableText));
    }
    return SaveFileWriter::write(path, QJsonDocument(root).toJson(QJsonDocument::Indented), message);
}

void HotKeyManager::resetAll()
{
    for (QAction *a : m_registered) {
        const QKeySequence builtIn = m_builtIn.value(a);
        if (a->shortcut() != builtIn)
            setShortcut(a, builtIn);
    }
}
