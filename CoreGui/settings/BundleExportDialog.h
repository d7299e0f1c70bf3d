#pragma once

#include <QDialog>
#include <QImage>
#include <QJsonObject>
#include <QVector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

struct ZipAction;
class ZipActionModel;
namespace Ui { class BundleExportDialog; }

// "Export Bundle" and "Export Vendor Bundle": the entries that can go into a bundle, with check
// boxes, written to a file the user chooses.
class BundleExportDialog : public QDialog
{
    Q_OBJECT
public:
    explicit BundleExportDialog(QWidget *parent = nullptr, bool vendorBundle = false);
    ~BundleExportDialog() override;

    void populate();
    void updateLinks(ZipAction *entry);
    QString chooseBundlePath();
    // False, after telling the user which members failed, when no bundle was written.
    bool writeBundle(const QString &path);
    void setAllChecked(bool checked);

    ZipActionModel *model() const { return m_model; }

    // The vendor panel of a vendor bundle.
    void loadVendorInfo();
    void showVendorInfo(const QJsonObject &info);
    void showVendorEditor(const QJsonObject &info);
    void chooseBannerImage();
    void chooseDeviceIcon();
    // False, with the editor left open, when "vendor.json" could not be written.
    bool saveVendorInfo();
    void clearVendorPanel();
    void fitVendorPanel();

    bool vendorBundle = false;
    QJsonObject vendorInfo;
    QImage bannerImage;
    QImage deviceImage;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void addApplicationSettings(QVector<QModelIndex> &added);
    void addFileEntry(QVector<QModelIndex> &added, const QString &path, const QString &name, const QString &group,
                      const QString &action, const QString &icon, bool checked);
    void addDevices(QVector<QModelIndex> &added);
    void addMaterialLibraries(QVector<QModelIndex> &added);
    void addArtLibraries(QVector<QModelIndex> &added);

    Ui::BundleExportDialog *ui;
    ZipActionModel *m_model;
    // The editor's fields while it is open.
    QLineEdit *m_vendorName = nullptr;
    QPlainTextEdit *m_vendorAbout = nullptr;
    QLineEdit *m_vendorUrl = nullptr;
    QLineEdit *m_supportUrl = nullptr;
    QLineEdit *m_supportEmail = nullptr;
    QLabel *m_bannerLabel = nullptr;
    QLabel *m_iconLabel = nullptr;
};
