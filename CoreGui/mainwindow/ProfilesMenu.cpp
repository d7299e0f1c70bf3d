#include "ProfilesMenu.h"

#include "AppFolders.h"
#include "GlobalTables.h"
#include "Profiles.h"

#include <QAction>
#include <QIcon>
#include <QMenu>

namespace ProfilesMenu {

void fill(QMenu *menu, QAction *manager, const QVariantMap &profiles,
          const std::function<void(const QString &key)> &chosen)
{
    menu->clear();
    if (manager)
        menu->addAction(manager);
    if (profiles.isEmpty())
        return;
    menu->addSeparator();
    for (auto it = profiles.cbegin(); it != profiles.cend(); ++it) {
        if (it.key() == ProfileShowAtStartKey)
            continue;
        const QVariantMap entry = it.value().toMap();
        auto *action = new QAction(QIcon(QStringLiteral(":/res/icons/%1.svg").arg(entry.value(QStringLiteral("icon")).toString())),
                                   entry.value(QStringLiteral("name")).toString(), menu);
        action->setData(it.key());
        const QString key = it.key();
        QObject::connect(action, &QAction::triggered, menu, [chosen, key] {
            if (chosen)
                chosen(key);
        });
        menu->addAction(action);
    }
}

QString folderForKey(const QString &key)
{
    if (key.isEmpty())
        return QString();
    if (key == ProfileDefaultKey)
        return ProfileDir(QString());
    // A key from the profile file becomes part of a path: only the program's own keys do.
    if (!IsValidProfileKey(key))
        return QString();
    return ProfileDir(key);
}

bool launch(const QString &key)
{
    const QString folder = folderForKey(key);
    if (folder.isEmpty())
        return false;
    LaunchInstance(folder, false, QString());
    return true;
}

} // namespace ProfilesMenu
