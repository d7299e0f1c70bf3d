#include "ChecklistEditDialog.h"

#include "DeviceProfile.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

ChecklistEditDialog::ChecklistEditDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ChecklistEditDialog"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(tr("Job Checklist"));
    resize(400, 300);
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("groupBox"));
    group->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *inside = new QVBoxLayout(group);
    auto *label = new QLabel(tr("Enter reminders to yourself below (water, air, etc.)"), group);
    label->setObjectName(QStringLiteral("label"));
    inside->addWidget(label);
    teChecklist = new QPlainTextEdit(group);
    teChecklist->setObjectName(QStringLiteral("teChecklist"));
    inside->addWidget(teChecklist);
    layout->addWidget(group);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ChecklistEditDialog::setChecklist(DeviceProfile *profile)
{
    m_loaded = profile ? profile->Checklist : QString();
    teChecklist->setPlainText(m_loaded);
}

QString ChecklistEditDialog::checklist() const
{
    return teChecklist->toPlainText();
}

bool ChecklistEditDialog::isChanged() const
{
    return checklist() != m_loaded;
}
