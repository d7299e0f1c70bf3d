#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

class QAction;
class QWidget;

// The one program-wide table of the main window's actions and their keyboard shortcuts. It is
// built before main and stays empty until the main window registers its actions.
class HotKeyManager
{
public:
    // The actions of one top-level menu or tool bar; the unnamed category holds the rest.
    struct Category
    {
        QString name;
        QWidget *container = nullptr; // the menu or tool bar; none for the unnamed category
        QMap<QString, QAction *> actions; // by object name
    };

    static HotKeyManager &instance();

    const QMap<QString, Category> &categories() const { return m_categories; }
    bool isEmpty() const { return m_categories.isEmpty(); }

    // Registers the actions of the window's menus, tool bars and other widgets, keeps their
    // built-in shortcuts, then applies hotkeysFile.
    void init(QWidget *mainWindow, const QString &hotkeysFile);
    // The same for loose actions: each one in the category of every menu or tool bar showing it.
    void init(const QList<QAction *> &actions, const QString &hotkeysFile);
    // Forgets the categories and actions; the built-in shortcuts stay until the next init.
    void clear();
    // The walk of init: the widget's actions into its category, then its child widgets.
    void collectActions(QWidget *widget, int depth);

    static QString actionLabel(const QAction *action);
    QAction *actionByName(const QString &name) const;
    QAction *actionForShortcut(const QKeySequence &sequence) const;
    void setShortcut(QAction *action, const QKeySequence &sequence);
    QList<QAction *> search(const QString &text) const;
    // False when the file cannot be opened or is not JSON.
    bool loadFile(const QString &path);
    // Written through a save file: a failed save leaves the earlier file whole.
    bool saveFile(const QString &path, QString *message = nullptr) const;
    void resetAll();

    HotKeyManager(const HotKeyManager &) = delete;
    HotKeyManager &operator=(const HotKeyManager &) = delete;

private:
    HotKeyManager() = default;
    friend class HotKeyManagerInstance;

    // The category a widget's actions go to; false for a widget to skip with its children.
    static bool categoryOf(QWidget *widget, QString &name);
    Category &category(const QString &name, QWidget *container);
    void addAction(Category &category, QAction *action);
    // Every shortcut's owner keeps it as its built-in one; a shortcut two actions share is
    // built-in only for the one that owns the table entry.
    void recordBuiltIn();

    QMap<QString, Category> m_categories;
    QMap<QString, QAction *> m_actions;               // by object name
    QSet<QAction *> m_registered;
    QHash<QAction *, QKeySequence> m_builtIn;
    QHash<QString, QAction *> m_byShortcut;           // by portable text
};
