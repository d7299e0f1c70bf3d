#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

class QAction;
class QMenu;

// The Profiles menu: the profile manager's entry, then one entry per profile, each starting
// another instance of the program on that profile's settings.
namespace ProfilesMenu {

// Clears the menu and refills it from the list (key order, "**ShowAtStart**" left out); each
// profile entry carries its key as data and runs chosen(key) when triggered.
void fill(QMenu *menu, QAction *manager, const QVariantMap &profiles,
          const std::function<void(const QString &key)> &chosen);

// The settings folder a key launches: the core folder for "**default**"; empty (nothing to
// start) for an empty key or one that does not name a profile folder of ours.
QString folderForKey(const QString &key);

// Starts a detached instance on the key's folder, without this instance's arguments or a file.
bool launch(const QString &key);

} // namespace ProfilesMenu
