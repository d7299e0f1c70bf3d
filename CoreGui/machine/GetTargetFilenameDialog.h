#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

// Asks for the name under which a job is stored in the controller's memory.
class GetTargetFilenameDialog : public QDialog
{
    Q_OBJECT
public:
    explicit GetTargetFilenameDialog(QWidget *parent = nullptr);

    void setup(const QString &title, const QString &label, const QString &name, int maxLength,
               bool overwrite, bool overwriteEnabled);

    QString filename() const;
    bool overwrite() const;

    QLineEdit *nameEdit() const { return edit; }
    QCheckBox *overwriteBox() const { return overwriteCheck; }

private:
    QLabel *prompt;
    QLineEdit *edit;
    QCheckBox *overwriteCheck;
};
