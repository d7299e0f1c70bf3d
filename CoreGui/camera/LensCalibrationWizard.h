#pragma once

#include "LensCalibrator.h"

#include <QDialog>
#include <QImage>
#include <QString>
#include <QVector>

#include <climits>
#include <memory>

class DeviceProfile;
class Protocol;
namespace Ui {
class LensCalibrationWizard;
}

// One entry of the wizard's lens presets: a capture size and our calibration file for it.
struct LensPreset
{
    QString name;
    int width;
    int height;
    QString path; // empty: no file
    bool fisheye;
};

// "Lens Calibration Wizard": picks a camera, lens model and pattern (or a preset), captures the
// printed pattern at nine positions with a score for each, and stores the result in the device
// profile (and on vendor machines that keep lens data).
class LensCalibrationWizard : public QDialog
{
    Q_OBJECT
public:
    explicit LensCalibrationWizard(QWidget *parent = nullptr);
    ~LensCalibrationWizard() override;

    static const QVector<LensPreset> &presets();
    // Reads a preset file's three lens keys into the calibrator; false when it cannot be opened.
    static bool readPresetFile(const QString &path, LensCalibrator &lens);

    Protocol *protocol = nullptr;
    DeviceProfile *profile = nullptr;
    QString initialCameraId;
    QString chosenCameraId;
    bool alignNext = false;

    const LensCalibrator &lens() const { return calibrator; }

private slots:
    void showEvent(QShowEvent *event) override;
    void readyForCapture(bool ready);
    void processCapturedImage(int requestId, QImage picture);
    void imageSaved(int id, QString filename);
    void on_lvCameras_itemSelectionChanged();
    void on_pbNext_clicked();
    void on_pbBack_clicked();
    void on_pbCancel_clicked();
    void on_pbCapture_clicked();
    void on_pbAlignCamera_clicked();
    void on_LensCalibrationWizard_accepted();
    void on_label_8_linkActivated(QString link);
    void on_cbHoneycombCheck_stateChanged(int arg1);

private:
    void fillCameraList();
    void refillPresets();
    bool applyPreset();
    void updatePagePictures();
    void showPositionPicture();
    void afterNext();
    void releaseCamera();
    bool rotate90() const;
    bool onPage(int index) const;
    void goToPage(int index);

    std::unique_ptr<Ui::LensCalibrationWizard> ui;
    LensCalibrator calibrator;
    bool shownOnce = false;
    bool kivlaserMode = false;
    int lastRequestId = INT_MAX;
    bool honeycombCheck = true;
    bool presetApplied = false;
};
