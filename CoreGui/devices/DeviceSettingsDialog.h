#pragma once

#include "DeviceProfile.h"

#include <QDialog>
#include <QHash>
#include <QPair>
#include <QVector>

#include <functional>

class BridgeDiscoveryWizard;
struct DeviceSettingRow;
class GenericGCodeConfig;
class Prefs;
class Protocol;
class QDoubleSpinBox;
class QTreeWidgetItem;
class Ui_DeviceSettingsDialog;
struct MachineDynamics;

// A scanning-offset entry of the dialog's list: speed mm/s, shifts mm.
using ScanOffset = ScanOffsetEntry;

// The number in a list text such as "115 200 baud"; 0 when no digit is there or it overflows.
int parseDigits(const QString &text);

// Edits the settings of a line-laser device profile. The caller sets the profile and protocol
// before showing it; the dialog fills its form when shown and writes back when accepted.
class DeviceSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DeviceSettingsDialog(QWidget *parent = nullptr);
    ~DeviceSettingsDialog() override;

    DeviceProfile *profile = nullptr;   // not owned
    Protocol *protocol = nullptr;       // not owned
    const Prefs *prefs = nullptr;       // not owned; the folder file dialogs start in
    QVector<ScanOffset> scanOffsets;    // ascending speed, one entry per speed
    float userOriginX = 0.0f;
    float userOriginY = 0.0f;
    QVector<QWidget *> hiddenPages;     // owned while out of the tab widget
    GenericGCodeConfig *genericConfig = nullptr; // the form's genericGenericConfig

    void removeTabPage(QWidget *page);
    void insertScanOffset(const ScanOffset &entry);
    // Replaces the working list by a list from outside (profile, file, controller): sorted by
    // speed, a later entry of an equal speed replacing the earlier, as Add does.
    void setScanOffsets(const QVector<ScanOffset> &list);
    void refreshScanOffsetTable();
    bool confirmLargeOffset(const ScanOffset &entry);
    // Cleared by "Don't show this again.". The window keeps one flag for the rest of the run and
    // hands it to each dialog it opens (it outlives them); without one, the dialog keeps its own.
    void setLargeOffsetWarning(bool *pending) { m_largeOffsetWarning = pending ? pending : &m_ownLargeOffsetWarning; }
    bool largeOffsetWarning() const { return *m_largeOffsetWarning; }
    void swapXYFields();

    Ui_DeviceSettingsDialog *form() const { return ui; }
    // The form's profile settings, one row per control, with the current protocol's answers;
    // empty without a profile and a protocol.
    QVector<DeviceSettingRow> settingRows() const;
    // Runs the bridge search; tests drive it themselves.
    std::function<int(BridgeDiscoveryWizard &)> runBridgeSearch;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void on_twScanOffset_itemSelectionChanged();
    void on_pbAddOffset_clicked();
    void on_pbDeleteOffset_clicked();
    void on_DeviceSettingsDialog_accepted();
    void on_twScanOffset_itemDoubleClicked(QTreeWidgetItem *item, int column);
    void on_cbAirAssistM7_clicked();
    void on_cbEnableProcessOffset_clicked(bool checked);
    void on_pbReadSimParams_clicked();
    void on_cbEnableLaser2Offset_toggled(bool checked);
    void on_cbEnableGCodeClustering_clicked(bool checked);
    void on_pbImportOffsets_clicked();
    void on_pbExportOffsets_clicked();
    void on_pbBridgeScan_clicked();
    void on_pbChecklist_clicked();
    void on_cbEnableLaserFire_stateChanged(int arg1);
    void on_cbSwapXYOutput_clicked(bool checked);
    void on_pbReadOffsets_clicked();
    void on_pbWriteOffsets_clicked();

private:
    bool m_ownLargeOffsetWarning = true;
    bool *m_largeOffsetWarning = &m_ownLargeOffsetWarning;

    void loadForm();
    void storeForm();
    void loadRows(const QVector<DeviceSettingRow> &rows);
    void loadBedAndHead();
    void loadController();
    void loadBaudRate();
    void loadMotionAndLaser();
    void loadPages();
    void storeRows(const QVector<DeviceSettingRow> &rows);
    void storeBedAndHead();
    void storeFinishAndOrigin();
    void storeDynamics();
    // Display units per stored unit of a row's unit.
    static float scaleOf(int unit);
    void showDynamics(const MachineDynamics &d);
    bool editEntry(ScanOffset &entry);
    // A box's value in mm (mm/s), or the value it was filled from while the user left it, so
    // that rounding to the shown units does not creep into the profile.
    float takeBack(QDoubleSpinBox *box, float scale) const;
    QDoubleSpinBox *fill(QDoubleSpinBox *box, float stored, float scale);

    Ui_DeviceSettingsDialog *ui = nullptr;
    bool loading = false;
    QHash<QDoubleSpinBox *, QPair<double, float>> filled; // shown value, stored value
};
