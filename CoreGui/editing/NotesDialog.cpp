/*
 * Fills the form with the current project's notes and show flag, and on acceptance writes both
 * back before announcing the change.
 */
#include "NotesDialog.h"

#include "LaserEvent.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ui_NotesDialog.h"

NotesDialog::NotesDialog(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::NotesDialog>())
{
    const int showOnLoad = CurrentDocument ? CurrentDocument->showNotesOnLoad : 0;
    const QString notes = CurrentDocument ? CurrentDocument->notes : QString();
    ui->setupUi(this);
    // Only the value 1 ticks the box; with no document it stays clear and the text empty.
    ui->checkBox->setChecked(showOnLoad == 1);
    ui->textEdit->setPlainText(notes);
}

NotesDialog::~NotesDialog() = default;

void NotesDialog::on_buttonBox_accepted()
{
    if (!CurrentDocument)
        return;
    CurrentDocument->setShowNotesOnLoad(ui->checkBox->isChecked() ? 1 : 0);
    CurrentDocument->setNotes(ui->textEdit->toPlainText());
    SendLaserEvent(LE_DocumentModified);
}
