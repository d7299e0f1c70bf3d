/*
 * Previews the merge of two cut libraries and saves the outcome under a name the user picks.
 * DoMerge rebuilds the whole list from the merger, and modeClicked runs it again when a radio
 * button changes the rule. The code that opens the dialog loads the merger and sets targetPath
 * beforehand, then reads targetPath afterwards to learn what was saved.
 */
#include "CutLibraryMergeWidget.h"
#include "ui_CutLibraryMergeWidget.h"

#include "CutLibrary.h"
#include "DisplayUnits.h"
#include "FileDialogs.h"
#include "MessageBoxes.h"

#include <QFileInfo>

CutLibraryMergeWidget::CutLibraryMergeWidget(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::CutLibraryMergeWidget>())
{
    ui->setupUi(this);
}

// Defaulted here because unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
CutLibraryMergeWidget::~CutLibraryMergeWidget() = default;

void CutLibraryMergeWidget::DoMerge()
{
    merger.merge(mode);
    ui->twLibrary->clear();
    if (!merger.result)
        return;
    for (const CutLibraryEntry *entry : qAsConst(merger.result->entriesById)) {
        const int status = merger.entryStatus.value(entry);
        auto *item = new QTreeWidgetItem(QStringList(entry->displayName(DistanceScale, DistanceUnitLabel)));
        const bool fromYours = status & CutLibraryMerger::FromYours;
        // Replacing or suffixed entries get the stronger green (yours) or red (new); other new
        // entries are pale green, and your untouched ones stay uncoloured.
        if (status & (CutLibraryMerger::Replaces | CutLibraryMerger::Suffixed))
            item->setBackground(0, QColor(fromYours ? QColor(192, 255, 192) : QColor(255, 192, 192)));
        else if (!fromYours)
            item->setBackground(0, QColor(224, 255, 224));
        item->setToolTip(0, fromYours ? tr("This is a material from your library")
                                      : tr("This is a material from the new library"));
        ui->twLibrary->addTopLevelItem(item);
    }
    ui->twLibrary->sortItems(0, Qt::AscendingOrder);
}

void CutLibraryMergeWidget::modeClicked()
{
    // Starting from the current rule means that clicking the chosen button again recomputes
    // nothing.
    int chosen = mode;
    if (ui->rbKeepNew->isChecked())
        chosen = 0;
    else if (ui->rbRenameNew->isChecked())
        chosen = 1;
    else if (ui->rbKeepOriginal->isChecked())
        chosen = 2;
    else if (ui->rbRenameOriginal->isChecked())
        chosen = 3;
    if (chosen != mode) {
        mode = chosen;
        DoMerge();
    }
}

void CutLibraryMergeWidget::on_rbKeepNew_clicked()
{
    modeClicked();
}

void CutLibraryMergeWidget::on_rbRenameNew_clicked()
{
    modeClicked();
}

void CutLibraryMergeWidget::on_rbKeepOriginal_clicked()
{
    modeClicked();
}

void CutLibraryMergeWidget::on_rbRenameOriginal_clicked()
{
    modeClicked();
}

void CutLibraryMergeWidget::on_buttonBox_accepted()
{
    // The old path only seeds the file dialog. With targetPath cleared first, a cancelled or
    // failed save leaves it empty for the caller.
    const QString start = targetPath;
    targetPath.clear();
    if (!merger.result)
        return;
    const QFileInfo info(start);
    const QStringList files = showFileDialog(this, tr("Save Merged Cut Library"),
                                             {tr("Zentrel Cut Libraries (*.czt)")}, info.absolutePath(),
                                             FileDialog_Save, info.completeBaseName(), QStringLiteral("czt"));
    if (files.isEmpty() || files.first().isEmpty())
        return;
    if (merger.result->save(files.first()))
        targetPath = files.first();
    else
        ShowCriticalMessage(tr("Library save failed"), tr("The merged library failed to save"), false, true, this);
}
