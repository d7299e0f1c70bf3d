#pragma once

#include <QDialog>
#include <QStringList>

class QDialogButtonBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// A list of preset names with a check box each; hands back the names left checked, in the
// given order. The confirming button reads "Export" or "Import" and needs one name checked.
class PresetExportChooserDialog : public QDialog
{
    Q_OBJECT
public:
    PresetExportChooserDialog(const QString &title, const QStringList &names, bool exportMode,
                              const QStringList &namesToCheck, QWidget *parent = nullptr);
    ~PresetExportChooserDialog() override;

    QPushButton *actionButton = nullptr;
    QStringList selectedNames;   // filled when the dialog is accepted

private slots:
    void on_pbAll_clicked();
    void on_pbNone_clicked();
    void on_pbInvert_clicked();
    void on_listSelect_itemChanged(QListWidgetItem *item);
    void on_PresetExportChooserDialog_accepted();

private:
    void setAllChecked(bool checked);

    struct Ui;
    Ui *ui = nullptr;
};
