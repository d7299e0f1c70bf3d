/*
 * Looks up a dialog factory by name, then either runs the new dialog modally and destroys it, or
 * hands it to the caller to keep.
 */
#include "DialogLauncher.h"

#include <QDialog>

#include <memory>

int DialogLauncher::run(const QString &name, const Inputs &inputs, const Reader &read, const Preparer &prepare) const
{
    const auto it = m_factories.constFind(name);
    if (it == m_factories.constEnd() || !*it)
        return -1;
    std::unique_ptr<QDialog> dialog((*it)(inputs));
    if (!dialog)
        return -1;
    if (prepare)
        prepare(dialog.get());
    const int result = dialog->exec();
    // The reader is called after a Cancel too, with the result to tell.
    if (read)
        read(dialog.get(), result);
    return result;
}

QDialog *DialogLauncher::create(const QString &name, const Inputs &inputs) const
{
    const auto it = m_factories.constFind(name);
    if (it == m_factories.constEnd() || !*it)
        return nullptr;
    return (*it)(inputs);
}
