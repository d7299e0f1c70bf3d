#include "BackupBrowser.h"

#include "BackupHandler.h"
#include "ui_BackupBrowser.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>

BackupBrowser::BackupBrowser(const BackupHandler *handler, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::BackupBrowser>()), m_handler(handler)
{
    ui->setupUi(this);
    ui->buttonBox->addButton(tr("Load"), QDialogButtonBox::AcceptRole);
    ui->buttonBox->addButton(QDialogButtonBox::Cancel);
    setWindowTitle(m_handler->title());
    fillList();
    ui->txtBackupDetails->setHtml(
        m_files.isEmpty() ? tr("<br/><br/><br/><center><b>No valid backups found.</b></center>")
                          : tr("<br/><br/><br/><center><b>Select any item to the left to view details.</b></center>"));
    ui->lstBackups->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->lstBackups->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->lstBackups->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->lstBackups, &QWidget::customContextMenuRequested, this, &BackupBrowser::on_contextMenu);
    m_contextMenu.addAction(tr("Copy Backup Path"), this, &BackupBrowser::on_CopyPath);
    m_contextMenu.addAction(tr("Copy Backup Content"), this, &BackupBrowser::on_CopyContent);
}

BackupBrowser::~BackupBrowser() = default;

void BackupBrowser::fillList()
{
    // Only files named by a time stamp are backups; the rest of the folder is not offered.
    const QFileInfoList entries = m_handler->folder.entryInfoList();
    for (const QFileInfo &file : entries) {
        const QString time = BackupHandler::backupTime(file);
        if (time.isEmpty())
            continue;
        m_files.append(file);
        ui->lstBackups->addItem(QStringLiteral("%1 (%2)").arg(time, locale().formattedDataSize(file.size(), 2, QLocale::DataSizeIecFormat)));
    }
}

void BackupBrowser::on_lstBackups_currentRowChanged(int currentRow)
{
    if (!isRow(currentRow))
        return;
    const QFileInfo &file = m_files.at(currentRow);
    ui->txtBackupDetails->setHtml(m_handler->describe(file));
    m_selectedPath = file.absoluteFilePath();
}

void BackupBrowser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_files.isEmpty())
        return;
    ui->lstBackups->setCurrentRow(m_files.size() - 1);
    ui->lstBackups->scrollToBottom();
}

void BackupBrowser::on_contextMenu(QPoint point)
{
    m_contextMenu.popup(ui->lstBackups->mapToGlobal(point));
}

void BackupBrowser::on_CopyPath()
{
    const int row = ui->lstBackups->currentRow();
    if (isRow(row))
        QGuiApplication::clipboard()->setText(m_files.at(row).absoluteFilePath());
}

void BackupBrowser::on_CopyContent()
{
    const int row = ui->lstBackups->currentRow();
    if (!isRow(row))
        return;
    QFile file(m_files.at(row).absoluteFilePath());
    QGuiApplication::clipboard()->setText(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
}
