#include "HotKeyManager.h"

#include <QAction>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QSaveFile>
#include <QToolBar>

// Owns the single instance, constructed with the other program-wide tables before main.
class HotKeyManagerInstance
{
public:
    HotKeyManager manager;
};

namespace {
HotKeyManagerInstance theInstance;

// The top-level menu (below the menu bar) or the tool bar that shows the action.
QWidget *containerOf(QAction *action)
{
    for (QWidget *w : action->associatedWidgets()) {
        if (auto *bar = qobject_cast<QToolBar *>(w))
            return bar;
        if (auto *menu = qobject_cast<QMenu *>(w)) {
            QMenu *top = menu;
            while (auto *up = qobject_cast<QMenu *>(top->parentWidget())) {
                if (up->objectName() == QLatin1String("menuBar"))
                    break;
                top = up;
            }
            return top;
        }
    }
    return nullptr;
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
    m_builtIn.clear();
    m_byShortcut.clear();
}

void HotKeyManager::init(const QList<QAction *> &actions, const QString &hotkeysFile)
{
    clear();
    for (QAction *action : actions) {
        const QString name = action->objectName();
        if (name.isEmpty() || name == QLatin1String("actionView_Style")
            || name == QLatin1String("actionTest_Fire_Kivlaser"))
            continue;
        QWidget *container = containerOf(action);
        const QString category = container ? container->objectName() : QString();
        Category &c = m_categories[category];
        c.name = category;
        c.container = container;
        c.actions.insert(name, action);
        m_actions.insert(name, action);
        if (!action->shortcut().isEmpty()) {
            m_builtIn.insert(name, action->shortcut());
            m_byShortcut.insert(action->shortcut().toString(QKeySequence::PortableText), action);
        }
    }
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
    if (m_byShortcut.value(old) == action)
        m_byShortcut.remove(old);
    if (!sequence.isEmpty())
        m_byShortcut.insert(sequence.toString(QKeySequence::PortableText), action);
    action->setShortcut(sequence);
}

QList<QAction *> HotKeyManager::search(const QString &text) const
{
    QList<QAction *> found;
    for (QAction *a : m_actions)
        if (a->text().contains(text, Qt::CaseInsensitive) || a->objectName().contains(text, Qt::CaseInsensitive))
            found.append(a);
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
        setShortcut(action, QKeySequence::fromString(it.value().toString(), QKeySequence::NativeText));
    }
    return true;
}

bool HotKeyManager::saveFile(const QString &path, QString *message) const
{
    QJsonObject root;
    for (QAction *a : m_actions) {
        const QKeySequence builtIn = m_builtIn.value(a->objectName());
        if (a->shortcut() != builtIn)
            root.insert(a->objectName(), a->shortcut().toString(QKeySequence::NativeText));
    }
    QSaveFile file(path);
    const QByteArray data = QJsonDocument(root).toJson(QJsonDocument::Indented);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (message)
            *message = file.errorString();
        return false;
    }
    return true;
}

void HotKeyManager::resetAll()
{
    for (QAction *a : m_actions)
        setShortcut(a, m_builtIn.value(a->objectName()));
}
