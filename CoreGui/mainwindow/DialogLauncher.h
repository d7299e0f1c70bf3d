#pragma once

#include <QHash>
#include <QString>

#include <functional>

class DeviceProfile;
class Protocol;
class QDialog;
class QWidget;

// The menu commands' dialogs of other parts of the program, looked up by class name. The window
// fills it with the real dialogs; a dialog the program does not have makes its command do
// nothing. Each run makes the dialog, runs it modally and destroys it.
class DialogLauncher
{
public:
    struct Inputs
    {
        QWidget *parent = nullptr;
        Protocol *protocol = nullptr;
        DeviceProfile *device = nullptr;
        bool flag = false; // the bundle export's vendor flag, the projection's galvo flag
        int tab = 0;       // the tab a tabbed dialog opens on
    };
    using Factory = std::function<QDialog *(const Inputs &)>;
    // Run with the finished dialog before it is destroyed, to read its answer.
    using Reader = std::function<void(QDialog *dialog, int result)>;
    // Run with the new dialog before it is shown, to fill it.
    using Preparer = std::function<void(QDialog *dialog)>;

    void add(const QString &name, Factory factory) { m_factories.insert(name, std::move(factory)); }
    bool has(const QString &name) const { return m_factories.contains(name); }

    // A dialog that stays open beside the window, or null when there is no such dialog.
    QDialog *create(const QString &name, const Inputs &inputs) const;
    // The dialog's result, or -1 when there is no such dialog.
    int run(const QString &name, const Inputs &inputs, const Reader &read = Reader(),
            const Preparer &prepare = Preparer()) const;

private:
    QHash<QString, Factory> m_factories;
};
