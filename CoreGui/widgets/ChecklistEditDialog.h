#pragma once

#include <QDialog>

class DeviceProfile;
class QPlainTextEdit;

// Modal editor of a device's job checklist text.
class ChecklistEditDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ChecklistEditDialog(QWidget *parent = nullptr);

    // Loads the profile's checklist and remembers it as the unchanged text.
    void setChecklist(DeviceProfile *profile);
    QString checklist() const;
    bool isChanged() const;

private:
    QPlainTextEdit *teChecklist = nullptr;
    QString m_loaded;
};
