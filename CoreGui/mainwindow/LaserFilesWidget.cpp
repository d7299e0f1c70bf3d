/*
 * Lists the files stored on the laser in a dock and lets the user upload, start, time or delete
 * them. The protocol is looked up anew for each command, and its FilesByIndex decides whether a
 * file is addressed by row index or by name. The rows therefore have to keep the order in which
 * ListFiles gave them, and each row keeps the name's bytes as received. Failed file commands are
 * reported through showStatus, and the list is read again after an upload, a deletion or a time
 * calculation.
 */
#include "LaserFilesWidget.h"
#include "ui_LaserFilesWidget.h"

#include "Core_MachineControl.h"
#include "KeyboardModifiers.h"
#include "ListDeleteKeys.h"
#include "MessageBoxes.h"
#include "ProgramPointers.h"
#include "Protocol.h"

#include <QPointer>
#include <QThread>
#include <QTimer>

namespace {
// The name's bytes as the controller sent them.
const int NameBytesRole = Qt::UserRole + 1;
} // namespace

LaserFilesWidget::LaserFilesWidget(QWidget *parent) : QDockWidget(parent), ui(std::make_unique<Ui::LaserFilesWidget>())
{
    // setupUi also connects the on_widget_signal slots by name, so renaming a widget or such a
    // slot breaks the connection without a compile error.
    ui->setupUi(this);
    // QMainWindow's saveState and restoreState recognise a dock by its object name; a layout
    // stored under another name would not be applied to it.
    setObjectName(QStringLiteral("dwLaserFiles"));
    resize(373, 347);
    ui->twFiles->setColumnWidth(0, 50);
    ui->twFiles->setColumnWidth(1, 100);
    ui->twFiles->setColumnWidth(2, 100);
    ui->pbDownload->hide();
    ListDeleteKeys::bind(ui->twFiles, ui->pbDelete);
}

// Defined here because the unique_ptr needs the complete Ui type to delete it, and the header
// ui_LaserFilesWidget.h supplies that.
LaserFilesWidget::~LaserFilesWidget() = default;

void LaserFilesWidget::status(const QString &text)
{
    if (showStatus)
        showStatus(text);
}

void LaserFilesWidget::setControlsEnabled(bool enabled)
{
    ui->container->setEnabled(enabled);
    ui->pbUpload->setVisible(true);
    // The selection handler called below does not touch this button, whereas the state given to
    // pbRun lasts only until that call.
    ui->pbUpload->setEnabled(true);
    ui->pbRun->setVisible(true);
    ui->pbRun->setEnabled(true);
    // The selection still rules the per-row buttons.
    on_twFiles_itemSelectionChanged();
}

void LaserFilesWidget::setRunButtonTexts()
{
    Protocol *p = CurrentProtocol;
    if (p && p->QueuesJobFiles())
        ui->pbRun->setText(tr("Queue", "Queue selected file for execution"));
    else
        ui->pbRun->setText(tr("Start", "Start running selected file"));
}

void LaserFilesWidget::retranslate()
{
    ui->retranslateUi(this);
    // The form's own text would turn "Queue" back into "Start".
    setRunButtonTexts();
}

// The old rows go at once, since their indices and names belong to the former device. The new
// device's list is not read here.
void LaserFilesWidget::deviceChanged()
{
    ui->twFiles->clearSelection();
    ui->twFiles->clear();
    Protocol *p = CurrentProtocol;
    const bool files = p && p->HasFileStorage();
    setControlsEnabled(files);
    setRunButtonTexts();
}

void LaserFilesWidget::refreshList()
{
    Protocol *p = CurrentProtocol;
    if (!p)
        return;
    QVector<Protocol::FileEntry> files;
    // The list is fetched before the tree is cleared, so a failed read leaves the former rows in
    // place.
    if (!p->ListFiles(files, true)) {
        status(tr("Could not read the file list from the laser"));
        return;
    }
    ui->twFiles->clear();
    for (int i = 0; i < files.size(); ++i) {
        auto *item = new QTreeWidgetItem(ui->twFiles);
        // The number shown starts at 1, while the index sent to the protocol is the row's position
        // from 0.
        item->setText(0, QString::asprintf("%d", i + 1));
        // Some controllers send the name with its closing zero byte: it is not shown.
        const QByteArray &name = files.at(i).first;
        const int end = name.indexOf('\0');
        item->setText(1, QString::fromUtf8(end < 0 ? name : name.left(end)));
        // The bytes are stored uncut, closing zero included, because commands by name send them
        // back as received. The bytes A, B, zero are shown as AB but stored as three bytes.
        item->setData(1, NameBytesRole, files.at(i).first);
        item->setText(2, QString::fromUtf8(files.at(i).second));
    }
    for (int c = 0; c < 3; ++c)
        ui->twFiles->resizeColumnToContents(c);
    // The new rows start unselected, so the buttons are set here directly and do not depend on a
    // selection signal.
    on_twFiles_itemSelectionChanged();
}

// Gives -1 without a selection; with several rows selected, only the first of the selection list
// counts.
int LaserFilesWidget::selectedIndex() const
{
    const QList<QTreeWidgetItem *> rows = ui->twFiles->selectedItems();
    return rows.isEmpty() ? -1 : ui->twFiles->indexOfTopLevelItem(rows.first());
}

QByteArray LaserFilesWidget::selectedName() const
{
    const QList<QTreeWidgetItem *> rows = ui->twFiles->selectedItems();
    return rows.isEmpty() ? QByteArray() : rows.first()->data(1, NameBytesRole).toByteArray();
}

void LaserFilesWidget::on_pbRefresh_clicked()
{
    refreshList();
}

void LaserFilesWidget::on_pbUpload_clicked()
{
    if (uploadMachineFile)
        uploadMachineFile();
    refreshList();
}

void LaserFilesWidget::on_twFiles_itemSelectionChanged()
{
    const int n = ui->twFiles->selectedItems().size();
    Protocol *p = CurrentProtocol;
    // Deletion takes several rows, while the other per-row commands need exactly one.
    ui->pbDelete->setEnabled(n >= 1);
    ui->pbCalcTime->setEnabled(n == 1 && p && p->CanCalcFileTime());
    ui->pbDownload->setEnabled(n == 1 && p && p->CanDownloadFiles());
    ui->pbRun->setEnabled(n == 1);
}

void LaserFilesWidget::on_pbRun_clicked()
{
    Protocol *p = UserCommandProtocol(tr("a machine file"));
    const int index = selectedIndex();
    if (!p || index < 0)
        return;
    // The row index doubles as the controller's file index.
    const bool ok = p->FilesByIndex() ? p->RunFileByIndex(index) : p->RunFileByName(selectedName());
    if (!ok)
        status(tr("The laser did not start the file"));
}

void LaserFilesWidget::on_pbCalcTime_clicked()
{
    Protocol *p = CurrentProtocol;
    if (!p)
        return;
    const QByteArray name = selectedName();
    // A row with an empty name is passed over, even when the protocol works by index.
    if (name.isEmpty())
        return;
    const bool ok = p->FilesByIndex() ? p->CalcFileTimeByIndex(selectedIndex()) : p->CalcFileTimeByName(name);
    if (!ok)
        status(tr("The laser did not calculate the file's time"));
    QPointer<LaserFilesWidget> self(this);
    // The list is read after a delay of calcTimeRefreshMs, also when the laser refused. The widget
    // is the timer's context object, so the call is dropped if the widget is destroyed first.
    QTimer::singleShot(calcTimeRefreshMs, this, [self] {
        if (self)
            self->refreshList();
    });
}

void LaserFilesWidget::on_pbDelete_clicked()
{
    Protocol *p = CurrentProtocol;
    QList<QTreeWidgetItem *> rows = ui->twFiles->selectedItems();
    if (!p || rows.isEmpty())
        return;
    // Holding Shift skips the question.
    if (!KeyboardModifiers::shiftHeld()) {
        const QString text = rows.size() == 1
                                 ? tr("Are you sure you want to delete '%1'?").arg(rows.first()->text(1))
                                 : tr("Are you sure you want to delete the selected files?");
        if (!ShowWarningMessage(tr("Delete file(s)?"), text, true, false, this))
            return;
    }
    // Highest index first, so the indices of the rows still to go stay valid.
    bool failed = false;
    while (!rows.isEmpty()) {
        int pick = 0;
        // The selection list is not sorted, so each round searches for the highest row. Rows 1, 4
        // and 2 go as 4, 2, 1; deleting 1 first would move the controller's file 4 to index 3. The
        // tree keeps its rows during the loop, so their indices do not shift.
        for (int i = 1; i < rows.size(); ++i)
            if (ui->twFiles->indexOfTopLevelItem(rows.at(i)) > ui->twFiles->indexOfTopLevelItem(rows.at(pick)))
                pick = i;
        QTreeWidgetItem *row = rows.at(pick);
        const bool ok = p->FilesByIndex() ? p->DeleteFileByIndex(ui->twFiles->indexOfTopLevelItem(row))
                                          : p->DeleteFileByName(row->data(1, NameBytesRole).toByteArray());
        // The pause follows each delete command, a refused one included, and blocks the window's
        // thread meanwhile.
        QThread::msleep(deletePauseMs);
        if (!ok) {
            failed = true;
            // The first refusal ends the loop, and the rows not yet handled stay on the laser.
            break;
        }
        rows.removeAt(pick);
    }
    if (failed)
        status(tr("The laser did not delete the file"));
    // After a partial deletion too, the list is read from the laser again, as the loop removes no
    // rows from the tree itself.
    refreshList();
}

void LaserFilesWidget::on_pbDeleteAll_clicked()
{
    Protocol *p = CurrentProtocol;
    if (!p)
        return;
    if (!KeyboardModifiers::shiftHeld()
        && !ShowWarningMessage(tr("Delete all files?"), tr("Are you sure you want to delete all hosted files?"), true,
                               false, this))
        return;
    if (!p->DeleteAllFiles())
        status(tr("The laser did not delete the files"));
    // Read again whatever the answer was, so that the rows follow what the laser reports.
    refreshList();
}
