#pragma once

#include <QMap>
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

    HotKeyManager(const HotKeyManager &) = delete;
    HotKeyManager &operator=(const HotKeyManager &) = delete;

private:
    HotKeyManager() = default;
    friend class HotKeyManagerInstance;

    QMap<QString, Category> m_categories;
};
