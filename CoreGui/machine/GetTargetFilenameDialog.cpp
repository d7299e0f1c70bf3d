#include "GetTargetFilenameDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

GetTargetFilenameDialog::GetTargetFilenameDialog(QWidget *parent)
    : QDialog(parent),
      prompt(new QLabel(this)),
      edit(new QLineEdit(this)),
      overwriteCheck(new QCheckBox(tr("Overwrite an existing file of that name"), this))
{
    edit->setObjectName(QStringLiteral("leFilename"));
    overwriteCheck->setObjectName(QStringLiteral("cbOverwrite"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(edit);
    layout->addWidget(overwriteCheck);
    layout->addWidget(buttons);
    setMinimumWidth(400);
}

void GetTargetFilenameDialog::setup(const QString &title, const QString &label, const QString &name,
                                    int maxLength, bool overwrite, bool overwriteEnabled)
{
    setWindowTitle(title);
    prompt->setText(label);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    edit->setText(name);
    edit->selectAll();
    overwriteCheck->setChecked(overwrite);
    overwriteCheck->setEnabled(overwriteEnabled);
}

QString GetTargetFilenameDialog::filename() const
{
    return edit->text();
}

bool GetTargetFilenameDialog::overwrite() const
{
    return overwriteCheck->isChecked();
}
