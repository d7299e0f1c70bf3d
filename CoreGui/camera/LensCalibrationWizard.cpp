/*
 * Walks the user from choosing a camera, through capturing a printed pattern, to a lens
 * calibration stored in the device profile. A stacked widget holds the current step, and the
 * buttons, camera signals and pictures act according to the page shown. A capture travels from
 * takePhoto through processCapturedImage into the calibrator, whose score decides whether Next may
 * be pressed; Next commits the point sets and Back rolls them back. A usable preset jumps straight
 * to the last page. Callers fill in the public protocol, profile and camera id before the first
 * show, and accepting the dialog does the saving.
 */
#include "LensCalibrationWizard.h"
#include "ui_LensCalibrationWizard.h"

#include "CameraCap.h"
#include "CameraResources.h"
#include "LaserEvent.h"
#include "Prefs.h"
#include "Protocol.h"
#include "ZTCamInfo.h"

#include <QDebug>
#include <QDesktopServices>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidgetItem>
#include <QPixmap>
#include <QUrl>

#include <exception>

namespace {

// The Kivlaser 2's own camera and position pictures carry the machine's short form.
const char *const kKivlaserShort = "K2";
// Zero-based, so positions 0 to 8 make nine captures; Next at 8 goes to the finish page instead of
// counting on.
const int kLastPosition = 8;

// The values are passed to the stacked widget as page indexes, so they must follow the order of
// the pages in the form.
enum Page { Page_Setup = 0, Page_Capture = 1, Page_Finish = 2 };

} // namespace

// The position in this table is what the preset box stores as item data, and applyPreset gives
// entries 0 and 1 a meaning of their own, so these two must stay in front. A width of 0 means the
// entry fits any capture size.
const QVector<LensPreset> &LensCalibrationWizard::presets()
{
    static const QVector<LensPreset> table = {
        {QT_TR_NOOP("(None - do full calibration)"), 0, 0, QString(), false},
        {QT_TR_NOOP("(None - precalibrated camera)"), 0, 1, QString(), false},
        {QStringLiteral("ZT 5MP Camera - 120 degree lens"), 2592, 1944, QStringLiteral(":/res/misc/zt5mp_120.ztcm"), true},
        {QStringLiteral("ZT 5MP Camera - 140 degree lens"), 2592, 1944, QStringLiteral(":/res/misc/zt5mp_140.ztcm"), true},
        {QStringLiteral("ZT 5MP Camera - 160 degree lens"), 2592, 1944, QStringLiteral(":/res/misc/zt5mp_160.ztcm"), true},
        {QStringLiteral("ZT 5MP Camera - 170 degree lens"), 2592, 1944, QStringLiteral(":/res/misc/zt5mp_170.ztcm"), true},
        {QStringLiteral("ZT 5MP Camera - 180 degree lens"), 2592, 1944, QStringLiteral(":/res/misc/zt5mp_180.ztcm"), true},
        {QStringLiteral("ZT 5MP Camera - 200 degree lens"), 2592, 1944, QStringLiteral(":/res/misc/zt5mp_200.ztcm"), true},
        {QStringLiteral("ZT 4K Camera - 160 degree lens"), 3840, 2160, QStringLiteral(":/res/misc/zt4k_160.ztcm"), true},
        {QStringLiteral("ZT 4K Camera - 90 degree lens"), 3840, 2160, QStringLiteral(":/res/misc/zt4k_90.ztcm"), false},
        {QStringLiteral("ZT 4K Camera - 70 degree lens"), 3840, 2160, QStringLiteral(":/res/misc/zt4k_70.ztcm"), false},
        {QStringLiteral("ZT 4K Camera - 180 degree lens"), 3840, 2160, QStringLiteral(":/res/misc/zt4k_180.ztcm"), true},
        {QStringLiteral("ZT 8MP Camera - 75 degree lens"), 3264, 2448, QStringLiteral(":/res/misc/zt8mp_75.ztcm"), false},
        {QStringLiteral("ZT 8MP Camera - 170 degree lens"), 3264, 2448, QStringLiteral(":/res/misc/zt8mp_170.ztcm"), true},
    };
    return table;
}

// A failed open is what returns false. A key missing from the file keeps its default: identity
// matrix, zero distortion, and for the lens model whatever the calibrator already has.
bool LensCalibrationWizard::readPresetFile(const QString &path, LensCalibrator &lens)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // At most 65536 bytes are read; text that does not parse yields an empty object and therefore
    // the defaults.
    const QJsonObject preset = QJsonDocument::fromJson(file.read(64 * 1024)).object();
    cv::Mat matrix = cv::Mat::eye(3, 3, CV_64F);
    cv::Mat distortion = cv::Mat::zeros(5, 1, CV_64F);
    if (preset.contains(QLatin1String("cameraIsFisheye")))
        lens.isFisheye = preset.value(QLatin1String("cameraIsFisheye")).toBool();
    const QJsonArray m = preset.value(QLatin1String("cameraMatrix")).toArray();
    // Column-major; a short list leaves the identity rather than a singular matrix.
    if (m.size() >= 9)
        for (int i = 0; i < 9; ++i)
            matrix.at<double>(i % 3, i / 3) = m.at(i).toDouble();
    // The fisheye flag must have been read by now, because it sets the coefficient count: four for
    // fisheye, up to five otherwise. A fisheye list with two numbers gives those two followed by
    // two zeros.
    if (preset.contains(QLatin1String("distortionMatrix"))) {
        const QJsonArray d = preset.value(QLatin1String("distortionMatrix")).toArray();
        const int n = lens.isFisheye ? 4 : std::min(int(d.size()), 5);
        distortion = cv::Mat::zeros(n, 1, CV_64F);
        for (int i = 0; i < n && i < d.size(); ++i)
            distortion.at<double>(i) = d.at(i).toDouble();
    }
    lens.cameraMatrix = matrix;
    lens.distCoeffs = distortion;
    // The undistortion maps were built from the old matrix and have to be computed again before
    // the next picture.
    lens.mapsStale = true;
    return true;
}

LensCalibrationWizard::LensCalibrationWizard(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::LensCalibrationWizard>())
{
    initCameraResources();
    // Besides creating the widgets this connects the on_widget_signal slots by name, so renaming
    // such a slot or its widget breaks the connection without a compile error.
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    ui->stackedWidget->setCurrentIndex(Page_Setup);
    // The base address ends up inside an HTML attribute, hence the escaping; without preferences
    // the label keeps the text from the form.
    if (GlobalPrefs)
        ui->label_8->setText(QStringLiteral("<a href=\"%1/camera\">%2</a>")
                                 .arg(GlobalPrefs->helpBaseUrl.toHtmlEscaped(),
                                      tr("Click here to download the calibration pattern")));
    CameraCap &cap = CameraCap::instance();
    connect(&cap, &CameraCap::readyForCapture, this, &LensCalibrationWizard::readyForCapture);
    connect(&cap, &CameraCap::processCapturedImage, this, &LensCalibrationWizard::processCapturedImage);
    connect(&cap, &CameraCap::imageSaved, this, &LensCalibrationWizard::imageSaved);
}

LensCalibrationWizard::~LensCalibrationWizard()
{
    // The ui member is still alive in the destructor body, which matters because releasing the
    // camera also updates buttons and the preset list.
    releaseCamera();
}

// Reports "not ready" itself after closing, so the current page disables Next or Capture without
// waiting for a signal from the camera.
void LensCalibrationWizard::releaseCamera()
{
    CameraCap::instance().closeCamera();
    readyForCapture(false);
}

bool LensCalibrationWizard::rotate90() const
{
    return GlobalPrefs && GlobalPrefs->cameraRotate90;
}

bool LensCalibrationWizard::onPage(int index) const
{
    return ui->stackedWidget->currentIndex() == index;
}

void LensCalibrationWizard::goToPage(int index)
{
    ui->stackedWidget->setCurrentIndex(index);
}

void LensCalibrationWizard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The setup waits for the first show because protocol and initialCameraId are still at their
    // defaults in the constructor. Later shows keep the user's choice of camera.
    if (shownOnce)
        return;
    shownOnce = true;
    kivlaserMode = protocol && protocol->MakerHeadCommands() == Protocol::MakerHead::Kivlaser2;
    fillCameraList();
    updatePagePictures();
}

void LensCalibrationWizard::fillCameraList()
{
    CameraCap &cap = CameraCap::instance();
    {
        // Clearing and filling the list would otherwise fire the selection handler and open or
        // close cameras midway. The block ends with this scope, so the setCurrentRow below does
        // reach the handler.
        const QSignalBlocker quiet(ui->lvCameras);
        ui->lvCameras->clear();
        ui->lvCameras->addItem(tr("None"));
        cap.refreshCameraList();
        for (const ZTCamInfo &info : qAsConst(cap.cameraList)) {
            auto *item = new QListWidgetItem(info.name, ui->lvCameras);
            item->setData(Qt::UserRole, QVariant::fromValue(info));
        }
    }
    // Row 0 is "None", so the camera at index 1 sits in row 2. The id given by the caller wins;
    // the search by name runs in kivlaserMode when that id found nothing.
    int row = -1;
    for (int i = 0; i < cap.cameraList.size() && row < 0; ++i)
        if (!initialCameraId.isEmpty() && cap.cameraList.at(i).id == initialCameraId)
            row = i + 1;
    const QString ownCamera = QLatin1String(kKivlaserShort) + QStringLiteral(" Camera");
    for (int i = 0; kivlaserMode && i < cap.cameraList.size() && row < 0; ++i) {
        const QString &name = cap.cameraList.at(i).name;
        if (name == ownCamera || name == QLatin1String("PC Camera"))
            row = i + 1;
    }
    // No match leaves -1, which becomes row 0, "None".
    ui->lvCameras->setCurrentRow(std::max(row, 0));
}

void LensCalibrationWizard::on_lvCameras_itemSelectionChanged()
{
    CameraCap &cap = CameraCap::instance();
    const QList<QListWidgetItem *> selected = ui->lvCameras->selectedItems();
    const QVariant data = selected.isEmpty() ? QVariant() : selected.first()->data(Qt::UserRole);
    // The "None" row carries no camera data, so it lands here just like an empty selection: the
    // camera is closed and the presets are hidden.
    if (!data.canConvert<ZTCamInfo>()) {
        releaseCamera();
        refillPresets();
        return;
    }
    const ZTCamInfo info = data.value<ZTCamInfo>();
    chosenCameraId = info.id;
    // The previous camera is closed before the next one opens, which also disables Next until the
    // new camera reports that it is ready.
    releaseCamera();
    cap.openCamera(info.id, ui->swPreview);
    cap.startPreview();
    refillPresets();
}

void LensCalibrationWizard::readyForCapture(bool ready)
{
    if (onPage(Page_Setup)) {
        ui->pbNext->setEnabled(ready);
        refillPresets();
    } else if (onPage(Page_Capture)) {
        ui->pbCapture->setEnabled(ready);
    }
}

// Starts the list afresh, which drops the current choice, and offers the entries that fit the
// running preview. An unknown capture size (w still 0) lets every entry through.
void LensCalibrationWizard::refillPresets()
{
    CameraCap &cap = CameraCap::instance();
    ui->cbCameraPreset->clear();
    const bool previewing = cap.isPreviewing();
    int w = 0, h = 0;
    // With a preset no picture is processed, so this is where the size saved with it comes from. A
    // turned camera swaps the sides: 2592 x 1944 is kept as 1944 x 2592.
    if (previewing && cap.captureSize(w, h)) {
        calibrator.cameraSizeX = rotate90() ? h : w;
        calibrator.cameraSizeY = rotate90() ? w : h;
    }
    // A turned picture fits none of the presets' sizes.
    const bool offer = previewing && !rotate90();
    ui->lblUsePreset->setVisible(offer);
    ui->cbCameraPreset->setVisible(offer);
    ui->lblUsePresetDesc->setVisible(offer);
    if (!offer)
        return;
    const QVector<LensPreset> &table = presets();
    for (int i = 0; i < table.size(); ++i) {
        const LensPreset &p = table.at(i);
        // The table index goes along as item data because filtering shifts the rows. At 3840 x
        // 2160 the first 4K preset is row 2 of the box but entry 8 of the table.
        if (p.width == 0 || w == 0 || (p.width == w && p.height == h))
            ui->cbCameraPreset->addItem(tr(qPrintable(p.name)), i);
    }
}

// Returns false for entry 0, the full calibration, and for an empty box, whose data does not
// convert to a number; on_pbNext_clicked then goes on to the capture page.
bool LensCalibrationWizard::applyPreset()
{
    bool ok = false;
    const int entry = ui->cbCameraPreset->currentData().toInt(&ok);
    if (!ok || entry < 1 || entry >= presets().size())
        return false;
    const LensPreset &preset = presets().at(entry);
    // Entry 1 is for a camera whose picture is already corrected: an identity matrix with zero
    // distortion counts as its calibration.
    if (preset.width == 0) {
        calibrator.cameraMatrix = cv::Mat::eye(3, 3, CV_64F);
        calibrator.distCoeffs = cv::Mat::zeros(5, 1, CV_64F);
        calibrator.isFisheye = false;
        calibrator.isCalibrated = true;
        calibrator.mapsStale = true;
        return true;
    }
    return readPresetFile(preset.path, calibrator);
}

void LensCalibrationWizard::on_pbNext_clicked()
{
    if (onPage(Page_Setup)) {
        // A preset file that cannot be read leaves presetApplied false and leads to the normal
        // captures. The flag is needed again on accept, where a preset must not be replaced by a
        // new calibration.
        presetApplied = !ui->cbCameraPreset->isHidden() && ui->cbCameraPreset->currentIndex() > 0 && applyPreset();
        if (presetApplied) {
            goToPage(Page_Finish);
            ui->pbNext->setText(tr("Finish"));
        } else {
            // The index is used directly as the pattern type, so the order of the box must match
            // the calibrator's pattern values.
            calibrator.patternType = ui->cbCalibrationPattern->currentIndex();
            ui->cbHoneycombCheck->setVisible(calibrator.patternType == LensCalibrator::Pattern_Circles);
            calibrator.isFisheye = ui->rbFisheyeLens->isChecked();
            goToPage(Page_Capture);
        }
    } else if (onPage(Page_Capture)) {
        // Also runs when a position is skipped: the same set count is then committed twice, so one
        // press of Back still undoes one position.
        calibrator.commitSample();
        // captureIndex stays at 8 on the finish page, so Back returns to the last position without
        // changing it.
        if (calibrator.captureIndex >= kLastPosition) {
            goToPage(Page_Finish);
            ui->pbNext->setText(tr("Finish"));
        } else {
            ++calibrator.captureIndex;
        }
        qDebug() << "Next:" << calibrator.captureIndex;
    } else {
        accept();
        return;
    }
    afterNext();
}

void LensCalibrationWizard::afterNext()
{
    // A good enough calibration after five positions may skip the rest, one position a press.
    if (onPage(Page_Capture) && calibrator.captureIndex >= 5 && calibrator.totalAvgError <= 0.3f)
        ui->pbNext->setText(tr("Skip"));
    else
        ui->pbNext->setEnabled(false);
    // Must come after Next was disabled above, because on the finish page this call enables it
    // again.
    updatePagePictures();
}

void LensCalibrationWizard::on_pbBack_clicked()
{
    if (onPage(Page_Capture)) {
        // Drops the sets of the position before along with any pending ones. With one set per
        // position, Back at index 3 returns to index 2 with two sets left, and index 2 is captured
        // anew.
        calibrator.rollbackSample(true);
        if (calibrator.captureIndex < 1)
            goToPage(Page_Setup);
        else
            --calibrator.captureIndex;
    } else if (onPage(Page_Finish)) {
        // The last position's sets become pending again, to be replaced by a new capture.
        calibrator.rollbackSample(false);
        goToPage(Page_Capture);
        ui->pbNext->setText(tr("Next"));
    }
    ui->pbNext->setEnabled(false);
    updatePagePictures();
}

void LensCalibrationWizard::on_pbCancel_clicked()
{
    releaseCamera();
    reject();
}

void LensCalibrationWizard::on_pbAlignCamera_clicked()
{
    // Accepting takes the same path as Finish, so the calibration is stored first; the flag tells
    // the caller to go on with the alignment.
    alignNext = true;
    accept();
}

void LensCalibrationWizard::updatePagePictures()
{
    if (onPage(Page_Setup)) {
        refillPresets();
        // Coming back from the capture page has just disabled Next, and a camera that is already
        // running need not announce itself again.
        if (CameraCap::instance().isPreviewing())
            ui->pbNext->setEnabled(true);
        ui->pbBack->setEnabled(false);
        ui->lblTicTac->clear();
        ui->lblCaptureAngle->hide();
    } else if (onPage(Page_Capture)) {
        showPositionPicture();
        ui->lblCapResult->clear();
        if (!kivlaserMode) {
            const char *angle = calibrator.captureIndex == 0 ? ":/res/graphics/capture_angle_overhead.png"
                                : calibrator.isFisheye        ? ":/res/graphics/capture_angle_overhead_facing.png"
                                                              : ":/res/graphics/capture_angle_overhead_flat.png";
            ui->lblCaptureAngle->setPixmap(QPixmap(QLatin1String(angle)));
        }
        ui->lblCaptureAngle->show();
        ui->lblCaptureStatus->clear();
        ui->pbBack->setEnabled(true);
    } else {
        ui->lblTicTac->clear();
        ui->lblCaptureAngle->hide();
        ui->pbNext->setEnabled(true);
    }
}

void LensCalibrationWizard::showPositionPicture()
{
    // The picture files are numbered from 1, the capture index from 0.
    const int position = calibrator.captureIndex + 1;
    const QString path = kivlaserMode ? QStringLiteral(":/res/kivlaser/%1_tictac_%2.jpg")
                                            .arg(QLatin1String(kKivlaserShort))
                                            .arg(position)
                                      : QStringLiteral(":/res/graphics/tictac_%1.jpg").arg(position);
    const QPixmap picture(path);
    // The label is cleared so that it does not go on showing an earlier position; leaving here
    // also keeps a zero height out of the division below.
    if (picture.isNull()) {
        qDebug().noquote() << path << "not found";
        ui->lblTicTac->clear();
        return;
    }
    // The width follows from the fixed height of 120: a 640 x 480 picture becomes 160 x 120.
    ui->lblTicTac->setPixmap(picture.scaled(picture.width() * 120 / picture.height(), 120, Qt::IgnoreAspectRatio,
                                            Qt::SmoothTransformation));
}

void LensCalibrationWizard::on_pbCapture_clicked()
{
    // A new try at this position replaces the sets of the one before.
    calibrator.revertSample();
    // A refused photo leaves the button ready for another press. Otherwise it stays disabled until
    // processCapturedImage turns it back on.
    if (!CameraCap::instance().takePhoto(true))
        return;
    ui->pbCapture->setText(tr("Capturing image..."));
    ui->pbCapture->setEnabled(false);
}

void LensCalibrationWizard::imageSaved(int id, QString filename)
{
    Q_UNUSED(id);
    // Captures are not kept on disk.
    if (QFile::exists(filename))
        QFile::remove(filename);
}

void LensCalibrationWizard::processCapturedImage(int requestId, QImage picture)
{
    // A repeated id means this picture was already handled, so just the button is restored; adding
    // it again would count the same points twice. The initial INT_MAX lets the first picture
    // through.
    if (requestId == lastRequestId) {
        ui->pbCapture->setText(tr("Capture"));
        ui->pbCapture->setEnabled(true);
        return;
    }
    ui->pbCapture->setText(tr("Processing image..."));
    // The calibration runs inside this call and holds up the event loop, so the new text has to be
    // painted right away.
    ui->pbCapture->repaint();
    lastRequestId = requestId;
    const bool turned = rotate90();
    const int w = turned ? picture.height() : picture.width();
    const int h = turned ? picture.width() : picture.height();
    // The first position starts a new series. This clears the sets and counters but keeps the
    // pattern, lens model and matrices.
    if (calibrator.captureIndex == 0)
        calibrator.reset();

    QImage result;
    bool found = false;
    int markers = 0;
    const float score = calibrator.processImage(picture, result, found, markers, turned,
                                                ui->cbHoneycombCheck->isChecked());
    QString status;
    // 9990 is the constant processImage returns for a noisy picture, passed through unchanged, so
    // comparing for equality works.
    if (calibrator.patternType == LensCalibrator::Pattern_Circles)
        status = score == 9990.0f ? tr("Noisy image (honeycomb visible?)")
                 : found          ? tr("Pattern found")
                                  : tr("Pattern NOT found");
    else
        status = found ? tr("%1 Markers found").arg(markers) : tr("Pattern NOT found");
    QString line = tr("Image %1 (%2 x %3) %4").arg(calibrator.imageCount).arg(w).arg(h).arg(status);
    if (found) {
        line += QString::asprintf(" - Score: %1.2f", double(score));
        // The calibrator's high marker scores end up here too: a found pattern rejected as an
        // outlier (8888) asks for another try. A score of 0.42 is "Great", 3.10 "Not bad".
        if (score > 10.0f) {
            line += tr(" - try again");
        } else {
            line += score < 0.5f ? tr(" - Great! Click Next") : tr(" - Not bad! Click Next");
            ui->pbNext->setText(tr("Next"));
            ui->pbNext->setEnabled(true);
        }
    } else {
        line += tr(" - try again");
        // From index 5 on the button may be offering "Skip", which a failed capture should not
        // take away.
        if (calibrator.captureIndex < 5)
            ui->pbNext->setEnabled(false);
    }
    ui->lblCaptureStatus->setText(line);
    qDebug().noquote() << line;
    if (calibrator.isCalibrated && !result.isNull()) {
        const QSize shown = turned ? QSize(300, 400) : QSize(400, 300);
        ui->lblCapResult->setPixmap(
            QPixmap::fromImage(result.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
    ui->pbCapture->setText(tr("Capture"));
    ui->pbCapture->setEnabled(true);
}

void LensCalibrationWizard::on_LensCalibrationWizard_accepted()
{
    if (profile) {
        // A last capture rejected as an outlier leaves the matrices of the run that held it: the
        // kept sets are calibrated again, so that what is stored belongs to them.
        if (!presetApplied && !calibrator.isCalibrated && !calibrator.imagePointSets.empty())
            calibrator.tryCalibrate();
        calibrator.saveCalibration(profile);
        // Machines that keep a copy of the lens data write it; the others answer false. The
        // result is not used.
        if (protocol)
            protocol->WriteLensData();
    }
    // An exception from closing the camera must not keep the events below from being sent.
    try {
        releaseCamera();
    } catch (const std::exception &) {
        qDebug() << "camera close error";
    }
    // Sent after saving, so that a listener reading the profile finds the new values.
    SendLaserEvent(LE_DeviceChanged);
    SendLaserEvent(LE_CameraCalibrationChanged);
}

void LensCalibrationWizard::on_label_8_linkActivated(QString link)
{
    QDesktopServices::openUrl(QUrl(link));
}

void LensCalibrationWizard::on_cbHoneycombCheck_stateChanged(int arg1)
{
    honeycombCheck = arg1 != Qt::Unchecked;
}
