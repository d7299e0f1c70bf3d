/*
 * Builds a checkable list of names in code and wires its slots by object name. Each change to a
 * row reaches one handler, which recounts the checks and enables or disables the confirming
 * button. Accepting the dialog copies the checked names into selectedNames before exec returns, so
 * the caller reads them there after checking the result.
 */
#include "PresetExportChooserDialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Plain pointers to widgets that the dialog owns as their Qt parent; the struct itself owns
// nothing.
struct PresetExportChooserDialog::Ui
{
    QListWidget *listSelect = nullptr;
    QPushButton *pbAll = nullptr;
    QPushButton *pbNone = nullptr;
    QPushButton *pbInvert = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
};

PresetExportChooserDialog::PresetExportChooserDialog(const QString &title, const QStringList &names,
                                                     bool exportMode, const QStringList &namesToCheck,
                                                     QWidget *parent)
    : QDialog(parent), ui(new Ui)
{
    // The object names here and below are functional: connectSlotsByName matches them to the
    // on_<name>_<signal> slots. The dialog's own name connects its accepted signal, so renaming it
    // would leave selectedNames empty.
    setObjectName(QStringLiteral("PresetExportChooserDialog"));
    setWindowTitle(tr("Export Selection"));
    auto *layout = new QVBoxLayout(this);
    ui->listSelect = new QListWidget(this);
    ui->listSelect->setObjectName(QStringLiteral("listSelect"));
    layout->addWidget(ui->listSelect);
    auto *row = new QHBoxLayout;
    ui->pbAll = new QPushButton(tr("Select All"), this);
    ui->pbAll->setObjectName(QStringLiteral("pbAll"));
    ui->pbNone = new QPushButton(tr("Select None"), this);
    ui->pbNone->setObjectName(QStringLiteral("pbNone"));
    ui->pbInvert = new QPushButton(tr("Invert Selection"), this);
    ui->pbInvert->setObjectName(QStringLiteral("pbInvert"));
    row->addWidget(ui->pbAll);
    row->addWidget(ui->pbNone);
    row->addWidget(ui->pbInvert);
    layout->addLayout(row);
    ui->buttonBox = new QDialogButtonBox(this);
    ui->buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(ui->buttonBox);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Has to run after the named widgets exist and before the rows are added, or their changes
    // would not reach the item handler.
    QMetaObject::connectSlotsByName(this);

    setWindowTitle(title);
    // The accept role makes a click emit the box's accepted signal, which is connected to accept
    // above.
    actionButton = ui->buttonBox->addButton(exportMode ? tr("Export") : tr("Import"),
                                            QDialogButtonBox::AcceptRole);
    ui->buttonBox->addButton(QDialogButtonBox::Cancel);
    // Every flag and check change below passes through the item handler, so the button starts
    // in step with the marks.
    for (const QString &name : names) {
        auto *item = new QListWidgetItem(name, ui->listSelect);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(namesToCheck.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
}

// Frees only the struct; the widgets go with the dialog as its children.
PresetExportChooserDialog::~PresetExportChooserDialog()
{
    delete ui;
}

// Each changed row fires the item handler, so the button needs no update of its own here.
void PresetExportChooserDialog::setAllChecked(bool checked)
{
    for (int i = 0; i < ui->listSelect->count(); ++i)
        ui->listSelect->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void PresetExportChooserDialog::on_pbAll_clicked()
{
    setAllChecked(true);
}

void PresetExportChooserDialog::on_pbNone_clicked()
{
    setAllChecked(false);
}

void PresetExportChooserDialog::on_pbInvert_clicked()
{
    for (int i = 0; i < ui->listSelect->count(); ++i) {
        QListWidgetItem *item = ui->listSelect->item(i);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

// Counts all rows anew instead of adjusting a total, because the signal also comes for flag
// changes and does not tell the former state.
void PresetExportChooserDialog::on_listSelect_itemChanged(QListWidgetItem *)
{
    int checked = 0;
    for (int i = 0; i < ui->listSelect->count(); ++i)
        checked += ui->listSelect->item(i)->checkState() == Qt::Checked;
    if (actionButton)
        actionButton->setEnabled(checked > 0);
}

// Cleared first, so that a dialog accepted twice does not list names twice. A rejected dialog
// leaves the list as it was.
void PresetExportChooserDialog::on_PresetExportChooserDialog_accepted()
{
    selectedNames.clear();
    for (int i = 0; i < ui->listSelect->count(); ++i) {
        const QListWidgetItem *item = ui->listSelect->item(i);
        if (item->checkState() == Qt::Checked)
            selectedNames.append(item->text());
    }
}
