#pragma once

#include <QDialog>
#include <QJsonDocument>

#include <memory>

class QJsonModel;
class QModelIndex;

namespace Ui {
class HelpData;
}

// The support data viewer: a pasted support-data text shown as a key/value tree, copied out as
// readable JSON, or run as a second instance on the preferences it carries.
class HelpData : public QDialog
{
    Q_OBJECT

public:
    explicit HelpData(QWidget *parent = nullptr);
    ~HelpData() override;

    // The pasted text decoded and parsed; empty when it is no JSON.
    QJsonDocument decodedDocument() const;

private slots:
    void on_pbLoad_clicked();
    void on_pbExportJson_clicked();
    void on_pbLaunchWithPrefs_clicked();
    void onCopy();
    void on_treeView_doubleClicked(const QModelIndex &index);
    void ApplyFromClipboard();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::HelpData> ui;
    std::unique_ptr<QJsonModel> m_model; // the tree view's model
    bool m_firstShow;
};
