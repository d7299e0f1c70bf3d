/*
 * Edits the shortcuts held by HotKeyManager. Choosing a category or typing a search fills the
 * command list, selecting a command sets m_selected and loads the key field, and finishing an edit
 * there checks the keys and passes them to the manager. An accepted shortcut works on its action
 * at once; OK adds the save to m_savePath. List rows carry object names and category names instead
 * of pointers, so each step looks its target up in the manager again.
 */
#include "HotKeyEditor.h"

#include "AppFolders.h"
#include "FileDialogs.h"
#include "HotKeyManager.h"
#include "MessageBoxes.h"
#include "ui_HotKeyEditor.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

HotKeyEditor::HotKeyEditor(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::HotKeyEditor>())
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    ui->twCommands->sortByColumn(0, Qt::AscendingOrder);
    m_uncategorizedLabel = tr("Uncategorized");
    // Keys that may be a shortcut without Ctrl or Alt. The text is compared as a whole, so F5
    // passes, while F4 and Shift+F5 do not.
    for (const char *key : {"PgUp", "PgDn", "PrintScrn", "ScrollLock", "Pause", "Break", "F5", "F6", "F7", "F8",
                            "F9", "F10", "F11", "F12"})
        m_allowedPlainKeys.insert(QLatin1String(key));
    m_savePath = CachedPrefsDir() + QStringLiteral("/hotkeys.json");
    loadCategories();
}

HotKeyEditor::~HotKeyEditor() = default;

void HotKeyEditor::loadCategories()
{
    ui->lwCategories->clear();
    const auto &categories = HotKeyManager::instance().categories();
    for (const HotKeyManager::Category &c : categories) {
        // The manager creates a category on meeting its widget, before knowing whether it holds an
        // action, so empty ones are skipped here.
        if (c.actions.isEmpty())
            continue;
        QString label;
        if (c.name.isEmpty())
            label = m_uncategorizedLabel;
        else if (auto *menu = qobject_cast<QMenu *>(c.container))
            label = menu->title().remove(QLatin1Char('&')) + tr(" Menu");
        else if (auto *bar = qobject_cast<QToolBar *>(c.container))
            label = bar->windowTitle() + tr(" Toolbar");
        auto *row = new QListWidgetItem(label, ui->lwCategories);
        // The label is translated and only for display; the category name is the key that
        // on_lwCategories_currentRowChanged looks up. It is empty for the uncategorized row.
        row->setData(Qt::UserRole, c.name);
    }
    ui->ksEditKey->setEnabled(false);
    // Selecting the first row refills the command list through on_lwCategories_currentRowChanged,
    // unless a search is active.
    if (ui->lwCategories->count() > 0)
        ui->lwCategories->setCurrentRow(0);
}

void HotKeyEditor::addCommandRow(QAction *action)
{
    auto *row = new QTreeWidgetItem(ui->twCommands);
    row->setText(0, HotKeyManager::actionLabel(action));
    row->setText(1, action->shortcut().toString(QKeySequence::PortableText));
    row->setToolTip(0, action->toolTip());
    // The object name leads from the row back to the action; labels may repeat or be translated.
    row->setData(0, Qt::UserRole, action->objectName());
}

void HotKeyEditor::on_lwCategories_currentRowChanged(int currentRow)
{
    // While a search is active its results stay in the list. Emptying the search field calls this
    // slot again with the current row.
    if (!m_searchText.isEmpty())
        return;
    ui->twCommands->clear();
    if (currentRow >= 0 && currentRow < ui->lwCategories->count()) {
        const QString name = ui->lwCategories->item(currentRow)->data(Qt::UserRole).toString();
        const auto &categories = HotKeyManager::instance().categories();
        const auto it = categories.find(name);
        if (it != categories.end())
            for (QAction *a : it->actions)
                addCommandRow(a);
    }
    ui->twCommands->resizeColumnToContents(0);
    ui->twCommands->resizeColumnToContents(1);
}

void HotKeyEditor::on_leSearch_textChanged(const QString &arg1)
{
    // Stored before the test below, because on_lwCategories_currentRowChanged returns early as
    // long as m_searchText holds text.
    m_searchText = arg1;
    if (m_searchText.isEmpty()) {
        on_lwCategories_currentRowChanged(ui->lwCategories->currentRow());
        return;
    }
    ui->twCommands->clear();
    for (QAction *a : HotKeyManager::instance().search(m_searchText))
        addCommandRow(a);
    ui->twCommands->resizeColumnToContents(0);
    ui->twCommands->resizeColumnToContents(1);
}

void HotKeyEditor::on_twCommands_itemSelectionChanged()
{
    // Dropped first, so that no edit can reach the previously selected action when nothing, or
    // more than one row, is selected.
    m_selected = nullptr;
    const QList<QTreeWidgetItem *> rows = ui->twCommands->selectedItems();
    if (rows.size() == 1 && rows.first()->data(0, Qt::UserRole).isValid()) {
        m_selected = HotKeyManager::instance().actionByName(rows.first()->data(0, Qt::UserRole).toString());
        if (m_selected) {
            // Filling the field is not an edit by the user, so its signals are held back. The
            // earlier blocking state is put back, not simply switched off.
            const bool held = ui->ksEditKey->blockSignals(true);
            ui->ksEditKey->setKeySequence(m_selected->shortcut());
            ui->ksEditKey->blockSignals(held);
            ui->ksEditKey->setEnabled(true);
        }
        return;
    }
    ui->ksEditKey->clear();
    ui->ksEditKey->setEnabled(false);
}

void HotKeyEditor::rejectSequence(const QString &format, const QKeySequence &sequence)
{
    ui->lblStatus->setText(format.arg(sequence.toString(QKeySequence::PortableText)));
    ui->ksEditKey->clear();
}

void HotKeyEditor::on_ksEditKey_editingFinished()
{
    if (!m_selected)
        return;
    HotKeyManager &manager = HotKeyManager::instance();
    const QKeySequence sequence = ui->ksEditKey->keySequence();
    // An empty sequence has no owner, so clearing a shortcut passes this test. On a conflict the
    // field is emptied but the action keeps its old shortcut and stays selected, ready for another
    // try.
    if (QAction *owner = manager.actionForShortcut(sequence)) {
        ui->lblStatus->setText(tr("%0 is already used by %1")
                                   .replace(QLatin1String("%0"), sequence.toString(QKeySequence::PortableText))
                                   .replace(QLatin1String("%1"), HotKeyManager::actionLabel(owner)));
        ui->ksEditKey->clear();
        return;
    }
    // Split as written: the part after ", " keeps its blank, so a plain second key is refused.
    const QStringList parts = sequence.toString(QKeySequence::NativeText).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Each chord of a sequence has to pass by itself. "Ctrl+K, Ctrl+C" gives "Ctrl+K" and "
    // Ctrl+C", and both contain "Ctrl+"; "Ctrl+K, F5" fails because " F5" with its blank is not in
    // the set. An empty sequence has no parts and passes.
    for (const QString &part : parts) {
        if (!part.contains(QLatin1String("Alt+")) && !part.contains(QLatin1String("Ctrl+"))
            && !m_allowedPlainKeys.contains(part)) {
            ui->lblStatus->setText(tr("%0 uses an un-modified character key")
                                       .replace(QLatin1String("%0"), sequence.toString(QKeySequence::PortableText)));
            ui->ksEditKey->clear();
            return;
        }
    }
    manager.setShortcut(m_selected, sequence);
    const QList<QTreeWidgetItem *> rows = ui->twCommands->selectedItems();
    // The row shows what the action now holds, read back from it rather than from the key field.
    if (rows.size() == 1)
        rows.first()->setText(1, m_selected->shortcut().toString(QKeySequence::PortableText));
}

void HotKeyEditor::on_pbClear_clicked()
{
    if (!m_selected)
        return;
    ui->ksEditKey->clear();
    // Emptying the field in code does not count as finishing an edit, so the slot is called
    // directly. The empty sequence passes its checks and removes the shortcut.
    on_ksEditKey_editingFinished();
}

void HotKeyEditor::on_pbExport_clicked()
{
    const QStringList chosen = showFileDialog(this, tr("Export Hotkeys"),
                                              {tr("%1 Hotkey file (*.%2)").arg(QStringLiteral("Zentrel"), QStringLiteral("zthk"))},
                                              DocumentsDir(), FileDialog_Save, QString(), QStringLiteral("zthk"));
    if (chosen.isEmpty())
        return;
    QString message;
    if (!HotKeyManager::instance().saveFile(chosen.first(), &message))
        ui->lblStatus->setText(tr("The hotkeys could not be exported: %1").arg(message));
}

void HotKeyEditor::on_pbImport_clicked()
{
    const QStringList chosen = showFileDialog(this, tr("Import Hotkeys"),
                                              {tr("%1 Hotkey file (*.%2)").arg(QStringLiteral("Zentrel"), QStringLiteral("zthk"))},
                                              DocumentsDir(), FileDialog_Open);
    if (chosen.isEmpty())
        return;
    // Only actions named in the file change; the others keep their present shortcuts. A file that
    // cannot be read changes nothing.
    if (!HotKeyManager::instance().loadFile(chosen.first())) {
        ui->lblStatus->setText(tr("%1 could not be read as a hotkey file.").arg(chosen.first()));
        return;
    }
    loadCategories();
}

void HotKeyEditor::on_pbResetAll_clicked()
{
    if (!ShowWarningMessage(tr("Are you sure?"),
                            tr("This will reset all shortcut keys back to their original values.\nAre you sure?"),
                            true, false, this))
        return;
    HotKeyManager::instance().resetAll();
    loadCategories();
}

void HotKeyEditor::on_HotKeyEditor_accepted()
{
    QString message;
    if (!HotKeyManager::instance().saveFile(m_savePath, &message)) {
        // The dialog is closing: say it where it is seen.
        ui->lblStatus->setText(tr("The hotkeys could not be saved: %1").arg(message));
        // The box belongs to the parent window, since this dialog is on its way out.
        ShowWarningMessage(tr("Hotkey Editor"), tr("The hotkeys could not be saved: %1").arg(message), false, true,
                           parentWidget());
    }
}
