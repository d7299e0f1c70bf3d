#pragma once

#include <QMainWindow>
#include <QString>
#include <QTabBar>

// The shown tab bar of the window's tabbed docks that has a tab of the title, and that tab's
// index (-1 and none when no shown bar has it).
inline QTabBar *tabsWith(QMainWindow *window, const QString &title, int &index)
{
    for (QTabBar *tabs : window->findChildren<QTabBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (!tabs->isVisible())
            continue;
        for (index = 0; index < tabs->count(); ++index)
            if (tabs->tabText(index) == title)
                return tabs;
    }
    index = -1;
    return nullptr;
}
