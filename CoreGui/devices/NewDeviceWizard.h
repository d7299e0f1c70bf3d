#pragma once

#include <QJsonObject>
#include <QPixmap>
#include <QString>
#include <QVector>
#include <QWizard>

class DeviceProfile;
class Prefs;
class QListWidget;
class Ui_NewDeviceWizard;

// The profile the new-device wizard is building. Lengths mm.
struct NewDeviceRecord
{
    QString profilePath;
    QString family;
    QString subType;
    QString guid;
    QString typeName;
    QString displayName;
    int connectionKind = 10;
    QString info;
    float width = 0.0f;
    float height = 0.0f;
    bool mirrorX = false;
    bool mirrorY = false;
    bool homeOnStartup = true;
    QJsonObject settings;
    QJsonObject storedProfile;
};

// Splits the record's profilePath at its first "/" into family and sub-type.
void splitRecordPath(NewDeviceRecord &record);

// Makes id the start page when the wizard has such a page.
void setStartPageIfPresent(QWizard &wizard, int id);

// Builds a device profile page by page from a registered device type, a connection, a bed, an
// origin and, for generic G-code, the flavour options. Never writes into the preferences.
class NewDeviceWizard : public QWizard
{
    Q_OBJECT

public:
    enum PageId { Page_Device = 0, Page_SubDevice, Page_Comm, Page_Address, Page_ConfigImport, Page_Name,
                  Page_Origin, Page_Flavor, Page_Summary };

    // The preferences give the new device its id and the import folder; null: the defaults.
    explicit NewDeviceWizard(Prefs *prefs, QWidget *parent = nullptr);
    ~NewDeviceWizard() override;

    NewDeviceRecord record;
    bool applyTypeOrigin = true;
    bool skipConfigImport = false;
    bool editingExisting = false;
    // The work area is a galvo's square lens field: the height box follows the width.
    bool squareArea = false;
    bool suppressSelection = false;
    QString rememberedConnection;
    QString pathAtShow;
    const QVector<int> networkKinds = {3, 2, 7, 4};

    // A new profile from the record; the caller owns it.
    DeviceProfile *buildProfile() const;
    // Takes a copy of an existing profile to walk through again; releases it.
    void loadProfile(DeviceProfile *profile);

    void initDevicePage();
    void initSubTypePage();
    void initConnectionPage();
    void initAddressPage();
    void initNamePage();
    void initOriginPage();
    void initFlavorPage();
    void initSummaryPage();
    // Page 4: the vendor configuration import of a galvo type.
    void initImportPage();
    bool selectDeviceType(const QString &name);
    void storeFlavorOptions();
    bool isNamePageComplete() const;
    // The port row of the name page: shown for a serial connection, empty or a usable path.
    bool isSerialConnection() const { return record.connectionKind == 0; }
    QString portPathProblemShown() const;
    QPixmap devicePixmap() const;
    void setIntSetting(const QString &key, int value);
    void setBoolSetting(const QString &key, bool value);

    int nextId() const override;
    // The next-page rule for a given page.
    int nextIdFrom(int page) const;
    bool validateCurrentPage() override;

    Ui_NewDeviceWizard *form() const { return ui; }

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_NewDeviceWizard_currentIdChanged(int id);
    void on_lwDevices_itemSelectionChanged();
    void on_lwSubDevices_itemSelectionChanged();
    void on_lw_Comms_itemSelectionChanged();
    void on_lwDevices_doubleClicked();
    void on_lwSubDevices_doubleClicked();
    void on_lw_Comms_doubleClicked();
    void on_tbAddress_textChanged(const QString &text);
    void on_leDevName_textChanged();
    void on_lePortPath_textChanged(const QString &text);
    void on_sbSizeX_valueChanged(double value);
    void on_sbSizeY_valueChanged(double);
    void on_pbFL_clicked();
    void on_pbFR_clicked();
    void on_pbRL_clicked();
    void on_pbRR_clicked();
    void on_cbAutoHome_clicked(bool checked);
    void on_lwSizes_itemSelectionChanged();
    void on_NewDeviceWizard_accepted();
    void on_cmbFlavor_currentIndexChanged(int);
    void on_pbResetFlavorValues_clicked();
    void on_pbImportConfig_clicked();

private:
    void setNextEnabled(bool on);
    QString selectedDeviceType() const;
    void setCorner(bool right, bool rear);
    QString storedPortPath() const;

    Ui_NewDeviceWizard *ui = nullptr;
    Prefs *m_prefs = nullptr;
};
