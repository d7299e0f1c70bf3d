#include "NumericEntryDialog.h"

#include "ui_NumericEntryDialog.h"

#include <QShowEvent>

NumericEntryDialog::NumericEntryDialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::NumericEntryDialog>())
{
    ui->setupUi(this);
    ui->sbValue->setFocus();
}

NumericEntryDialog::~NumericEntryDialog() = default;

void NumericEntryDialog::setLabelText(const QString &text)
{
    ui->lblPrompt->setText(text);
}

void NumericEntryDialog::setRange(int minimum, int maximum)
{
    ui->sbValue->setRange(minimum, maximum);
}

void NumericEntryDialog::setValue(int value)
{
    ui->sbValue->setValue(value);
}

int NumericEntryDialog::value() const
{
    return ui->sbValue->value();
}

void NumericEntryDialog::selectText()
{
    textSelected = true;
    ui->sbValue->selectAll();
}

void NumericEntryDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ui->sbValue->setFocus();
    // Showing may move the cursor; the selection is what lets typing replace the value.
    if (textSelected)
        ui->sbValue->selectAll();
}
