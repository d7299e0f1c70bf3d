#pragma once

#include <QDialog>
#include <QFileInfoList>
#include <QMenu>

#include <memory>

class BackupHandler;

namespace Ui {
class BackupBrowser;
}

// Lists one collection of backups, oldest first, with the chosen one's details beside it;
// Load accepts with that backup as the selected path.
class BackupBrowser : public QDialog
{
    Q_OBJECT

public:
    // The handler is borrowed: it outlives the dialog.
    explicit BackupBrowser(const BackupHandler *handler, QWidget *parent = nullptr);
    ~BackupBrowser() override;

    // The absolute path of the backup shown last; empty until one is selected.
    QString selectedPath() const { return m_selectedPath; }

private slots:
    void on_lstBackups_currentRowChanged(int currentRow);
    void on_contextMenu(QPoint point);
    void on_CopyPath();
    void on_CopyContent();

protected:
    // Selects the newest backup.
    void showEvent(QShowEvent *event) override;

private:
    void fillList();
    bool isRow(int row) const { return row >= 0 && row < m_files.size(); }

    std::unique_ptr<Ui::BackupBrowser> ui;
    const BackupHandler *m_handler;
    QFileInfoList m_files; // row n stands for file n
    QMenu m_contextMenu;
    QString m_selectedPath;
};
