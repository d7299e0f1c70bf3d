/*
 * Wraps a spin box in a dialog and copies its number out when the dialog is accepted. The caller
 * sets label, range and value before exec() and reads value() afterwards.
 */
#include "NumericEntryDialog.h"

#include "ui_NumericEntryDialog.h"

#include <QShowEvent>

NumericEntryDialog::NumericEntryDialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::NumericEntryDialog>())
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->sbPageIndex->setFocus();
}

// Defined here because the unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
NumericEntryDialog::~NumericEntryDialog() = default;

void NumericEntryDialog::setLabelText(const QString &text)
{
    ui->lblEntryLabel->setText(text);
}

void NumericEntryDialog::setRange(int minimum, int maximum)
{
    ui->sbPageIndex->setRange(minimum, maximum);
}

// The spin box limits the value to its current range, so setRange() has to come first: 150 set
// under a maximum of 99 stays 99 even if the range grows later.
void NumericEntryDialog::setValue(int value)
{
    ui->sbPageIndex->setValue(value);
}

void NumericEntryDialog::selectValue()
{
    // Remembered so that showEvent() can select the text again each time the dialog is shown.
    textSelected = true;
    ui->sbPageIndex->selectAll();
}

void NumericEntryDialog::on_NumericEntryDialog_accepted()
{
    acceptedFlag = 1;
    enteredValue = ui->sbPageIndex->value();
}

void NumericEntryDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui->sbPageIndex->setFocus();
    // Showing may move the cursor; the selection is what lets typing replace the value.
    if (textSelected)
        ui->sbPageIndex->selectAll();
}
