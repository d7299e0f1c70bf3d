// Loads arbitrary bytes as a hotkeys.json file into a small set of registered actions.
#include "HotKeyManager.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
// The initializer builds a small menu and registers its three actions with the one shared hotkey
// manager. Each input then overwrites the same temporary file, is loaded from it, and ends with a
// shortcut lookup and a reset.
QMenuBar *bar = nullptr;
QString filePath;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Qt reads this while the application object is constructed, so it has to be set first.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    bar = new QMenuBar;
    bar->setObjectName(QStringLiteral("menuBar"));
    QMenu *menu = bar->addMenu(QStringLiteral("&File"));
    menu->setObjectName(QStringLiteral("menuFile"));
    const char *names[] = {"actionOpen", "actionSave", "actionProfile_Manager"};
    QList<QAction *> actions;
    for (const char *n : names) {
        QAction *a = menu->addAction(QLatin1String(n));
        a->setObjectName(QLatin1String(n));
        actions.append(a);
    }
    actions.first()->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    // Static, because the file is deleted when this object is destroyed; open() is what gives it a
    // name.
    static QTemporaryFile file;
    file.open();
    filePath = file.fileName();
    HotKeyManager::instance().init(actions, QString());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QFile f(filePath);
    // Truncating keeps the tail of a longer earlier input from following a shorter one.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    f.write(reinterpret_cast<const char *>(data), qint64(size));
    f.close();
    HotKeyManager &m = HotKeyManager::instance();
    m.loadFile(filePath);
    m.actionForShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    m.resetAll();
    return 0;
}
