/*
 * Shows a macro's label and text for editing and hands the edits back through two public strings.
 * The caller fills the strings before exec(); showing the dialog copies them into the fields, and
 * OK copies the fields back. After Cancel the strings still hold what the caller put in.
 */
#include "ConsoleMacro.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

ConsoleMacro::ConsoleMacro(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ConsoleMacro"));
    setWindowTitle(tr("Edit Macro"));
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    auto *lblMacroName = new QLabel(tr("Button Label:"), this);
    lblMacroName->setObjectName(QStringLiteral("lblMacroName"));
    leButtonLabel = new QLineEdit(this);
    leButtonLabel->setObjectName(QStringLiteral("leButtonLabel"));
    row->addWidget(lblMacroName);
    row->addWidget(leButtonLabel);
    layout->addLayout(row);
    auto *lblMacro = new QLabel(tr("Macro contents"), this);
    lblMacro->setObjectName(QStringLiteral("lblMacro"));
    layout->addWidget(lblMacro);
    teMacro = new QPlainTextEdit(this);
    teMacro->setObjectName(QStringLiteral("teMacro"));
    // Tab moves on to the buttons instead of being typed into the macro.
    teMacro->setTabChangesFocus(true);
    teMacro->setTabStopDistance(20);
    layout->addWidget(teMacro);
    auto *buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Binds on_buttonBox_accepted through the child's object name, so the children must exist and
    // be named before this call.
    QMetaObject::connectSlotsByName(this);
    // After the slot above, so the texts are read back before the dialog closes.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
}

void ConsoleMacro::showEvent(QShowEvent *ev)
{
    // Refilled at every show, so text left from a cancelled round does not come back.
    leButtonLabel->setText(label);
    teMacro->setPlainText(contents);
    QDialog::showEvent(ev);
}

void ConsoleMacro::on_buttonBox_accepted()
{
    label = leButtonLabel->text();
    contents = teMacro->toPlainText();
}
