#pragma once

#include <QByteArray>
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;

// Asks for one short name: a job's file name in the controller's memory, or an art library name.
// The opener fills it with setup, runs it and reads the name and the overwrite choice back.
class GetTargetFilenameDialog : public QDialog
{
    Q_OBJECT
public:
    explicit GetTargetFilenameDialog(QWidget *parent = nullptr);

    void setup(const QString &title, const QString &label, const QString &name, int maxLength,
               bool overwrite, bool canOverwrite);

    // Taken from the field at set-up and on OK; a cancelled dialog keeps what set-up took.
    QString filename() const { return m_name; }
    // The name as Latin-1 bytes, for controllers that store it so ('?' for what Latin-1 lacks).
    QByteArray nameLatin1() const { return m_nameLatin1; }
    // The check box as it stood on OK.
    bool overwrite() const { return m_overwrite; }

    QLineEdit *nameEdit() const { return edit; }
    QCheckBox *overwriteBox() const { return overwriteCheck; }

private slots:
    void on_GetTargetFilenameDialog_accepted();

private:
    void takeName();

    QLabel *prompt;
    QLineEdit *edit;
    QCheckBox *overwriteCheck;
    QString m_name;
    QByteArray m_nameLatin1;
    bool m_overwrite = false;
};
