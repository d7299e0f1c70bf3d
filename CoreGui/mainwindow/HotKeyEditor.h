#pragma once

#include <QDialog>
#include <QSet>

#include <memory>

class QAction;
class QTreeWidgetItem;

namespace Ui {
class HotKeyEditor;
}

// Browses the commands by menu and tool bar, assigns or clears their shortcuts, exports and
// imports shortcut files; OK saves "hotkeys.json".
class HotKeyEditor : public QDialog
{
    Q_OBJECT

public:
    explicit HotKeyEditor(QWidget *parent = nullptr);
    ~HotKeyEditor() override;

    void loadCategories();
    // Where OK saves; the preferences folder's "hotkeys.json" unless set otherwise.
    void setSavePath(const QString &path) { m_savePath = path; }

private slots:
    void on_lwCategories_currentRowChanged(int currentRow);
    void on_twCommands_itemSelectionChanged();
    void on_ksEditKey_editingFinished();
    void on_pbClear_clicked();
    void on_leSearch_textChanged(const QString &arg1);
    void on_pbExport_clicked();
    void on_pbImport_clicked();
    void on_pbResetAll_clicked();
    void on_HotKeyEditor_accepted();

private:
    void addCommandRow(QAction *action);
    void rejectSequence(const QString &format, const QKeySequence &sequence);

    std::unique_ptr<Ui::HotKeyEditor> ui;
    QSet<QString> m_allowedPlainKeys;
    QString m_searchText;
    QString m_uncategorizedLabel;
    QAction *m_selected = nullptr;
    QString m_savePath;
};
