#include "ChecklistEditDialog.h"

#include "DeviceProfile.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

ChecklistEditDialog::ChecklistEditDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ChecklistEditDialog"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(tr("Job Checklist"));
    resize(420, 320);
    auto *layout = new QVBoxLayout(this);
    auto *label = new QLabel(tr("One task per line; each is shown before a job starts."), this);
    label->setObjectName(QStringLiteral("lblChecklist"));
    layout->addWidget(label);
    teChecklist = new QPlainTextEdit(this);
    teChecklist->setObjectName(QStringLiteral("teChecklist"));
    layout->addWidget(teChecklist);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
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
