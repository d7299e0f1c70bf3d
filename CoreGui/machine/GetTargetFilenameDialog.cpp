#include "GetTargetFilenameDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

GetTargetFilenameDialog::GetTargetFilenameDialog(QWidget *parent)
    : QDialog(parent),
      prompt(new QLabel(tr("Filename: "), this)),
      edit(new QLineEdit(this)),
      overwriteCheck(new QCheckBox(tr("Overwrite files by default"), this))
{
    setObjectName(QStringLiteral("GetTargetFilenameDialog"));
    setWindowTitle(tr("Dialog"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(267, 119);
    prompt->setObjectName(QStringLiteral("lblLabel"));
    prompt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setObjectName(QStringLiteral("leEdit"));
    overwriteCheck->setObjectName(QStringLiteral("defaultOverwrite"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QGridLayout(this);
    layout->addWidget(prompt, 0, 0);
    layout->addWidget(edit, 0, 1);
    layout->addWidget(overwriteCheck, 1, 0, 1, 2);
    layout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0, 1, 2);
    layout->addWidget(buttons, 3, 0, 1, 2);
    QMetaObject::connectSlotsByName(this);
}

void GetTargetFilenameDialog::setup(const QString &title, const QString &label, const QString &name,
                                    int maxLength, bool overwrite, bool canOverwrite)
{
    setWindowTitle(title);
    prompt->setText(label);
    overwriteCheck->setChecked(overwrite);
    overwriteCheck->setEnabled(canOverwrite);
    // The box says why it cannot be changed.
    overwriteCheck->setToolTip(canOverwrite ? QString()
                                            : tr("Zentrel can't check existing files in your machine's memory."));
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    edit->setText(name);
    edit->selectAll();
    takeName();
}

void GetTargetFilenameDialog::on_GetTargetFilenameDialog_accepted()
{
    takeName();
    m_overwrite = overwriteCheck->isChecked();
}

void GetTargetFilenameDialog::takeName()
{
    m_name = edit->text();
    m_nameLatin1 = m_name.toLatin1();
}
