/*
 * Edits a bitmap and its layer in place and re-renders the burn preview as controls change.
 * setBitmapShape first copies the original values into the public members, then loadControls fills
 * the widgets while the loading flag mutes their slots. Sliders write the bitmap's properties at
 * once, whereas number boxes wait for a timer and then move their slider, so both ways of entry
 * share one path. On finish, pending boxes are settled, the originals are written back, and the
 * members are then overwritten with the chosen results. That order matters because the same
 * members serve as backup first and as output afterwards.
 */
#include "AdjustImageDialog.h"
#include "ui_AdjustImageDialog.h"

#include "BitmapShape.h"
#include "CutLibraryEntry.h"
#include "CutSetting.h"
#include "DisplayUnits.h"
#include "ImagePresets.h"
#include "ImageScanner.h"
#include "KeyboardModifiers.h"
#include "Prefs.h"

#include <QDebug>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTimer>
#include <QTimerEvent>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Milliseconds a number box must stay unchanged before its value is applied, so that typing
// several digits does not render a preview per keystroke.
constexpr int adjustBoxDelayMs = 200;
constexpr float adjustGalvoMinInterval = 0.003f;
// Lower limit in mm for lasers without the galvo flag; 25.4 / 0.02 gives 1270 DPI as the finest
// resolution.
constexpr float adjustMinInterval = 0.02f;

// Returns a reference into the layer's first sublayer, so assigning to the result changes the
// layer itself. The sublayer list must not be empty.
float &adjustMainInterval(CutSetting *layer)
{
    return layer->subLayers.first().interval;
}

// Moves a slider without running its valueChanged slot, so neither the shape nor the preview is
// touched. The blocker restores the former signal state on return.
void setSliderBlocked(QAbstractSlider *slider, int value)
{
    const QSignalBlocker block(slider);
    slider->setValue(value);
}

// Shows a value in a number box without triggering its slot. Otherwise a slider's update of its
// box would start the box's timer, and the interval and DPI boxes would keep recalculating one
// another.
template <typename Box, typename V>
void showBoxBlocked(Box *box, V value)
{
    const QSignalBlocker block(box);
    box->setValue(value);
}

} // namespace

AdjustImageDialog::AdjustImageDialog(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::AdjustImageDialog>())
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Window);
    // Must follow setupUi, because the preset combo box does not exist before it. The dialog
    // passes itself as the host through which presets reach the layer, the bitmap, loadControls
    // and updatePreview.
    presets = new ImagePresets(this, ui->cmbPreset, this);
    presets->refreshPresetList();
    // Disabling the group box disables the widgets inside it too, so this single entry locks the
    // layer settings while a library link is in force.
    linkControls.append(ui->gbLayerSettings);
    for (QWidget *w : {static_cast<QWidget *>(ui->lblMinLevel), static_cast<QWidget *>(ui->sbMinLevel),
                       static_cast<QWidget *>(ui->lblMaxLevel), static_cast<QWidget *>(ui->sbMaxLevel)})
        w->hide();
}

// Defined here because the unique_ptr to the Ui class needs the complete type to delete it, and
// the header only forward-declares that type.
AdjustImageDialog::~AdjustImageDialog()
{
    for (int *id : {&contrastTimer, &brightnessTimer, &gammaTimer, &enhanceRadiusTimer, &enhanceAmountTimer}) {
        if (*id)
            killTimer(*id);
        *id = 0;
    }
}

// Converts a slider position to gamma on two scales that meet at position 40. For example 20 gives
// 0.5, 40 gives 1.0, 60 gives 2.0 and 80 gives 3.0.
float AdjustImageDialog::gammaFromSlider(int s)
{
    if (s < 40)
        return float(s) / 40.0f;
    if (s == 40)
        return 1.0f;
    return float(s - 40) / 20.0f + 1.0f;
}

// Inverse of gammaFromSlider. Gamma 2.0 gives s = 80, and (80 - 40) * 0.5 + 40 = 60. Values
// between two positions are cut down to the lower one: 1.03 gives 40.6, hence position 40, which
// reads back as 1.0.
int AdjustImageDialog::sliderFromGamma(float g)
{
    // A gamma that came from a slider position lands on that position again despite rounding.
    constexpr float slack = 1e-4f;
    const float s = 40.0f * g;
    return s <= 40.0f ? int(s + slack) : int((s - 40.0f) * 0.5f + 40.0f + slack);
}

float AdjustImageDialog::minimumInterval() const
{
    return galvo ? adjustGalvoMinInterval : adjustMinInterval;
}

// Backs up the originals, then loads the widgets and wires the two views together. It connects
// signals on each call, so a second call would make every view change be handled twice. Without a
// bitmap or a layer it stops early, and the slots' null checks keep the dialog inert.
void AdjustImageDialog::setBitmapShape(BitmapShape *bitmap)
{
    shape = bitmap;
    layer = bitmap ? bitmap->cutSetting : nullptr;
    if (!shape || !layer)
        return;
    // These copies must be taken before loadControls runs, since that may write a clamped interval
    // and a matching DPI into the layer.
    imgInterval = adjustMainInterval(layer);
    dpi = layer->dpi;
    halftoneAngle = layer->halftoneAngle;
    cellsPerInch = layer->cellsPerInch;
    negative = layer->negative;
    imgMode = layer->ditherMode;
    linkPath = layer->LinkPath;

    // A resolved link means the library supplies the settings, so the layer controls are enabled
    // only when resolving fails.
    const bool resolved = layer->resolveLibraryLink();
    updateLinkDisplay(!resolved);
    qDebug() << "the setting is linked?" << resolved;
    qDebug() << "the link path is" << layer->LinkPath;

    // The position in the list is the stored mode number, so the two extra entries must be
    // appended in this order to become 10 and 11. The count checks stop them from being added
    // twice.
    if (galvo) {
        if (ui->cbImgMode->count() == 10)
            ui->cbImgMode->addItem(tr("3D Sliced", "image sliced into planes"));
        if (ui->cbImgMode->count() == 11)
            ui->cbImgMode->addItem(tr("Dot Mode", "per-pixel dot firing"));
        ui->sbImgInterval->setRange(adjustGalvoMinInterval, 5.0);
        // The DPI range mirrors the interval range: 25.4 / 0.003 is about 8467 and 25.4 / 5 is
        // about 5.
        ui->sbImgDPI->setRange(5.0, 8467.0);
        ui->sbHalftoneCells->setRange(10.0, 500.0);
    }

    shape->getFloatProperty(4, &contrast);
    shape->getFloatProperty(5, &brightness);
    shape->getFloatProperty(3, &gamma);
    shape->getIntProperty(6, &enhanceRadius);
    shape->getFloatProperty(7, &enhanceAmount);

    loadControls();
    // Taken from the sliders rather than the bitmap because loading can round. A stored enhance
    // amount of 57 puts its slider at 5, which counts as 50, and comparing a result with 57 would
    // look like an edit.
    shownAdjustments = sliderAdjustments();

    ui->bmMapProcessed->pixelSnap = true;
    // Missing preferences count as not mirrored.
    const float sx = GlobalPrefs && GlobalPrefs->mirrorX ? -1.0f : 1.0f;
    const float sy = GlobalPrefs && GlobalPrefs->mirrorY ? -1.0f : 1.0f;
    for (BitmapInteractionWidget *view : {ui->bmMapOriginal, ui->bmMapProcessed}) {
        view->xSign = sx;
        view->ySign = sy;
    }
    BitmapInteractionWidget *orig = ui->bmMapOriginal, *proc = ui->bmMapProcessed;
    connect(orig, &BitmapInteractionWidget::viewCenterChanged, this, &AdjustImageDialog::orig_viewCenterChanged);
    connect(orig, &BitmapInteractionWidget::viewScaleChanged, this, &AdjustImageDialog::orig_viewScaleChanged);
    connect(orig, &BitmapInteractionWidget::viewCenterAndScaleChanged, this,
            &AdjustImageDialog::orig_viewCenterAndScaleChanged);
    connect(proc, &BitmapInteractionWidget::viewCenterChanged, this, &AdjustImageDialog::proc_viewCenterChanged);
    connect(proc, &BitmapInteractionWidget::viewScaleChanged, this, &AdjustImageDialog::proc_viewScaleChanged);
    connect(proc, &BitmapInteractionWidget::viewCenterAndScaleChanged, this,
            &AdjustImageDialog::proc_viewCenterAndScaleChanged);
}

// Fills the widgets from the layer's effective setting and the bitmap's current properties. It is
// also run after a reset, so it reads the live objects and not the backup members.
void AdjustImageDialog::loadControls()
{
    if (!shape || !layer)
        return;
    // This silences the dialog's own signals but not those of its child widgets. The loading flag
    // is what makes the children's slots return early; without it, filling one control would write
    // values back and render previews midway.
    blockSignals(true);
    loading = true;
    // For a linked layer this can be a different object from the layer, and then nothing is
    // written back to it.
    const CutSetting *source = layer->effectiveSetting();
    const bool own = source == layer;

    // A mode the list lacks shows no entry.
    ui->cbImgMode->setCurrentIndex(source->ditherMode < ui->cbImgMode->count() ? source->ditherMode : -1);
    ui->cbNegative->setChecked(source->negative);

    const float minimum = minimumInterval();
    // Written so that a value that is not a number also falls back to the minimum. The result lies
    // between the minimum and 10 mm: without galvo, 0.001 becomes 0.02.
    const float given = source->subLayers.first().interval;
    const float interval = std::min(given > minimum ? given : minimum, 10.0f);
    ui->sbImgInterval->setValue(interval);
    ui->sbImgDPI->setValue(25.4 / interval);
    // The layer takes the clamped interval so that the preview, which reads the setting and not
    // the box, matches what is shown.
    if (own) {
        adjustMainInterval(layer) = interval;
        layer->dpi = 25.4f / interval;
    }

    ui->sbHalftoneAngle->setValue(source->halftoneAngle);
    ui->sbHalftoneCells->setValue(source->cellsPerInch);
    const bool halftone = source->ditherMode == 7;
    ui->sbHalftoneAngle->setEnabled(halftone);
    ui->sbHalftoneCells->setEnabled(halftone);

    float value = 0.0f;
    shape->getFloatProperty(5, &value);
    ui->hsBrightness->setValue(qRound(value));
    ui->sbBrightness->setValue(qRound(value));
    shape->getFloatProperty(4, &value);
    ui->hsContrast->setValue(qRound(value));
    ui->sbContrast->setValue(qRound(value));
    shape->getFloatProperty(3, &value);
    ui->hsGamma->setValue(sliderFromGamma(value));
    ui->sbGamma->setValue(value);
    int radius = 0;
    shape->getIntProperty(6, &radius);
    // A negative stored radius is shown as 0.
    ui->hsEnhanceRadius->setValue(std::max(0, radius));
    ui->sbEnhanceRadius->setValue(std::max(0, radius));
    shape->getFloatProperty(7, &value);
    ui->sbEnhanceAmount->setValue(int(value));
    // The slider counts in tens and drops the remainder, while the box shows the whole percentage:
    // 57 gives 57 in the box and 5 on the slider.
    ui->hsEnhanceAmount->setValue(int(value / 10.0f));

    loading = false;
    blockSignals(false);
}

// Redraws either or both views. The flag first selects the initial setup, in which the original
// view gets its transform and area; later calls replace the pictures and keep the zoom.
void AdjustImageDialog::updatePreview(bool showOriginal, bool showProcessed, bool first)
{
    if (!shape || !layer)
        return;
    BitmapInteractionWidget *orig = ui->bmMapOriginal, *proc = ui->bmMapProcessed;
    if (showOriginal) {
        // Falls back to the output image when the bitmap has no source, and then leaves the input
        // size blank, since the dimensions would not be those of a source picture.
        const QImage image = shape->sourceImage ? *shape->sourceImage : shape->outputImage();
        if (shape->sourceImage)
            ui->lblInputSize->setText(QString::asprintf("%d x %d", image.width(), image.height()));
        else
            ui->lblInputSize->clear();
        if (first) {
            QTransform t;
            float w = 0.0f, h = 0.0f;
            if (SourceTransform(t, w, h)) {
                orig->setImageTransform(t);
                orig->setViewArea(w, h, true);
            }
            orig->setImage(image);
        } else {
            orig->setPixmap(image);
        }
        orig->update();
    }
    if (!showProcessed)
        return;
    QImage preview;
    {
        ImageScanner scanner;
        // The scanner lives for one call, but its canvas is a member of the dialog, so the next
        // preview can reuse it.
        scanner.canvasCache = &previewCanvas;
        // Uses the effective setting, so a linked layer is previewed with the interval of its
        // library entry.
        const float interval = layer->effectiveSetting()->subLayers.first().interval;
        scanner.GenerateTargetImage(shape, interval);
        // If the scanner holds no image for this shape, the preview stays null and the size label
        // below reports the failure.
        const auto it = scanner.targetImages.constFind(shape);
        if (it != scanner.targetImages.constEnd())
            preview = it->image;
    }
    if (preview.width() > 0 && preview.height() > 0)
        ui->lblOutputSize->setText(QString::asprintf("%d x %d", preview.width(), preview.height()));
    else
        ui->lblOutputSize->setText(tr("Out of memory. Try decreasing the line interval or image size."));
    proc->setImageTransform(QTransform::fromScale(1, -1));
    if (first) {
        proc->setImage(preview);
    } else {
        proc->setPixmap(preview);
        // The preview's pixel size changes with the interval, so the view area is set anew each
        // time. The zoom is copied from the original view to keep both at the same magnification,
        // and updateTransform has to come after these changes.
        proc->setViewArea(float(preview.width()), float(preview.height()), false);
        proc->zoomLevel = orig->zoomLevel;
        proc->updateTransform();
    }
    proc->update();
}

// Computes how to draw the source as it lies on the design, with its bounding box moved to the
// origin. The outputs are meaningful only when it returns true.
bool AdjustImageDialog::SourceTransform(QTransform &transform, float &width, float &height)
{
    if (!shape)
        return false;
    try {
        const QImage image = shape->sourceImage ? *shape->sourceImage : shape->outputImage();
        if (image.isNull())
            return false;
        const QTransform W = shape->worldTransform().toQTransform();
        const QRectF R = W.mapRect(QRectF(0, 0, image.width(), image.height()));
        // Qt applies the left factor first: place the picture, shift its bounding box to the
        // origin, then flip y. If W turns a 100 x 50 picture by 90 degrees, the box runs from x =
        // -50 to 0, the shift adds 50, and the reported size is 50 x 100.
        transform = W * QTransform::fromTranslate(-R.x(), -R.y()) * QTransform::fromScale(1, -1);
        width = float(R.width());
        height = float(R.height());
        return true;
    } catch (...) {
        qWarning() << "Unhandled exception in AdjustImageDialog::SourceTransform";
        return false;
    }
}

// Sets the layer controls as told, but works out the link label by itself from the layer. The
// label and the Unlink button appear only if the link resolves and its entry yields a non-empty
// name.
void AdjustImageDialog::updateLinkDisplay(bool enable)
{
    for (QWidget *w : qAsConst(linkControls))
        w->setEnabled(enable);
    QString text;
    if (layer && layer->resolveLibraryLink()) {
        text = layer->libraryEntry->displayName(DistanceScale, DistanceUnitLabel);
        linked = true;
    }
    if (!text.isEmpty()) {
        ui->lblLinkPath->setText(tr("Linked to: ") + text);
        ui->lblLinkPath->show();
        ui->pbUnlink->show();
    } else {
        ui->lblLinkPath->clear();
        ui->lblLinkPath->hide();
        ui->pbUnlink->hide();
    }
}

// Writes the backup members into the layer and the bitmap. It must run before readResults, which
// replaces those members with the chosen values.
void AdjustImageDialog::restoreOriginalValues()
{
    if (layer) {
        layer->ditherMode = imgMode;
        layer->negative = negative;
        adjustMainInterval(layer) = imgInterval;
        layer->dpi = dpi;
        layer->cellsPerInch = cellsPerInch;
        layer->halftoneAngle = halftoneAngle;
        layer->LinkPath = linkPath;
    }
    if (shape) {
        shape->setFloatProperty(3, gamma);
        shape->setFloatProperty(4, contrast);
        shape->setFloatProperty(5, brightness);
        shape->setIntProperty(6, enhanceRadius);
        shape->setFloatProperty(7, enhanceAmount);
    }
    // Setting the index from code does not emit activated, so no preset is applied here.
    ui->cmbPreset->setCurrentIndex(0);
}

// Initial rendering of both views, started by the timer in showEvent.
void AdjustImageDialog::DoFirstUpdate()
{
    updatePreview(true, true, true);
}

// ---- layer settings ------------------------------------------------------------------------

void AdjustImageDialog::on_cbImgMode_currentIndexChanged(int index)
{
    // Index -1 means that no entry is selected, and it must not be stored as a mode.
    if (loading || !layer || index < 0)
        return;
    layer->ditherMode = index;
    ui->sbHalftoneAngle->setEnabled(index == 7);
    ui->sbHalftoneCells->setEnabled(index == 7);
    updatePreview(false, true, false);
}

void AdjustImageDialog::on_sbHalftoneCells_valueChanged(double arg)
{
    if (loading || !layer)
        return;
    layer->cellsPerInch = float(arg);
    updatePreview(false, true, false);
}

void AdjustImageDialog::on_sbHalftoneAngle_valueChanged(double arg)
{
    if (loading || !layer)
        return;
    layer->halftoneAngle = float(arg);
    updatePreview(false, true, false);
}

void AdjustImageDialog::on_cbNegative_stateChanged(int arg)
{
    if (loading || !layer)
        return;
    layer->negative = arg != 0;
    updatePreview(false, true, false);
}

void AdjustImageDialog::on_sbImgInterval_valueChanged(double arg)
{
    // The negated comparison rejects zero, negative values and NaN before the division below.
    if (loading || !layer || !(arg > 0.0))
        return;
    adjustMainInterval(layer) = float(arg);
    // Interval and DPI describe the same spacing and are stored together: 0.1 mm gives 254 DPI.
    // The DPI box is updated with its signals blocked, so its rounded display cannot flow back and
    // alter the typed interval.
    layer->dpi = 25.4f / float(arg);
    showBoxBlocked(ui->sbImgDPI, 25.4 / arg);
    updatePreview(false, true, false);
}

void AdjustImageDialog::on_sbImgDPI_valueChanged(double arg)
{
    if (loading || !layer || !(arg > 0.0))
        return;
    layer->dpi = float(arg);
    adjustMainInterval(layer) = 25.4f / float(arg);
    showBoxBlocked(ui->sbImgInterval, 25.4 / arg);
    updatePreview(false, true, false);
}

// ---- adjustments ---------------------------------------------------------------------------

void AdjustImageDialog::on_hsContrast_valueChanged(int value)
{
    if (loading || !shape)
        return;
    // The slider is the one place where a contrast edit reaches the bitmap; the number box gets
    // there by moving the slider. The other four adjustments work the same way.
    shape->setFloatProperty(4, float(value));
    showBoxBlocked(ui->sbContrast, value);
    updatePreview(false, true, false);
}

void AdjustImageDialog::on_hsBrightness_valueChanged(int value)
{
    if (loading || !shape)
        return;
    shape->setFloatProperty(5, float(value));
    showBoxBlocked(ui->sbBrightness, value);
    updatePreview(false, true, false);
}

void AdjustImageDialog::on_hsGamma_valueChanged(int value)
{
    if (loading || !shape)
        return;
    const float g = gammaFromSlider(value);
    shape->setFloatProperty(3, g);
    showBoxBlocked(ui->sbGamma, double(g));
    updatePreview(false, true, false);
}

void AdjustImageDialog::on_hsEnhanceRadius_valueChanged(int value)
{
    if (loading || !shape)
        return;
    shape->setIntProperty(6, value);
    showBoxBlocked(ui->sbEnhanceRadius, value);
    updatePreview(false, true, false);
}

void AdjustImageDialog::on_hsEnhanceAmount_valueChanged(int value)
{
    if (loading || !shape)
        return;
    // One slider step is ten percent, so position 5 stores 50.
    shape->setFloatProperty(7, float(value * 10));
    showBoxBlocked(ui->sbEnhanceAmount, value * 10);
    updatePreview(false, true, false);
}

// Starts the waiting time over for one box. The id is passed by reference because the member
// doubles as the pending flag: nonzero means a typed value has not been applied yet.
void AdjustImageDialog::restartTimer(int &id)
{
    if (loading)
        return;
    if (id)
        killTimer(id);
    id = startTimer(adjustBoxDelayMs, Qt::CoarseTimer);
}

void AdjustImageDialog::on_sbContrast_valueChanged(int) { restartTimer(contrastTimer); }
void AdjustImageDialog::on_sbBrightness_valueChanged(int) { restartTimer(brightnessTimer); }
void AdjustImageDialog::on_sbGamma_valueChanged(double) { restartTimer(gammaTimer); }
void AdjustImageDialog::on_sbEnhanceRadius_valueChanged(int) { restartTimer(enhanceRadiusTimer); }
void AdjustImageDialog::on_sbEnhanceAmount_valueChanged(int) { restartTimer(enhanceAmountTimer); }

void AdjustImageDialog::on_sbContrast_editingFinished()
{
    // Leaving the box or pressing Enter applies the contrast without waiting. If the timer still
    // fires later, it finds the slider already in place.
    ui->hsContrast->setValue(ui->sbContrast->value());
}

// Applies a box's value once typing has paused. Moving the slider runs its valueChanged slot,
// which stores the property and refreshes the preview.
void AdjustImageDialog::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    // Idle timer members hold 0, so an id of 0 would wrongly match the first of them.
    if (id == 0)
        return;
    // The slider takes the box's value within its range and applies it; the box then shows what
    // was applied, also when the slider did not move.
    if (id == contrastTimer) {
        // Qt timers started by startTimer repeat until killed, and clearing the member marks the
        // box as applied.
        killTimer(id);
        contrastTimer = 0;
        ui->hsContrast->setValue(ui->sbContrast->value());
        showBoxBlocked(ui->sbContrast, ui->hsContrast->value());
    } else if (id == brightnessTimer) {
        killTimer(id);
        brightnessTimer = 0;
        ui->hsBrightness->setValue(ui->sbBrightness->value());
        showBoxBlocked(ui->sbBrightness, ui->hsBrightness->value());
    } else if (id == gammaTimer) {
        killTimer(id);
        gammaTimer = 0;
        // The box ends up on the nearest lower slider step: a typed 1.03 moves the slider to 40
        // and the box then shows 1.0.
        ui->hsGamma->setValue(sliderFromGamma(float(ui->sbGamma->value())));
        showBoxBlocked(ui->sbGamma, double(gammaFromSlider(ui->hsGamma->value())));
    } else if (id == enhanceRadiusTimer) {
        killTimer(id);
        enhanceRadiusTimer = 0;
        ui->hsEnhanceRadius->setValue(ui->sbEnhanceRadius->value());
        showBoxBlocked(ui->sbEnhanceRadius, ui->hsEnhanceRadius->value());
    } else if (id == enhanceAmountTimer) {
        killTimer(id);
        enhanceAmountTimer = 0;
        // Rounds to the nearest ten: 44 becomes 4 and shows 40, while 45 becomes 5 and shows 50.
        ui->hsEnhanceAmount->setValue((ui->sbEnhanceAmount->value() + 5) / 10);
        showBoxBlocked(ui->sbEnhanceAmount, ui->hsEnhanceAmount->value() * 10);
    }
}

// Covers a dialog closed within the delay after typing, when the last entry would otherwise be
// missing from the results.
void AdjustImageDialog::applyPendingBoxes()
{
    // Only the sliders move: the values are read from them right after, and the shape is about
    // to get its originals back.
    if (contrastTimer)
        setSliderBlocked(ui->hsContrast, ui->sbContrast->value());
    if (brightnessTimer)
        setSliderBlocked(ui->hsBrightness, ui->sbBrightness->value());
    if (gammaTimer)
        setSliderBlocked(ui->hsGamma, sliderFromGamma(float(ui->sbGamma->value())));
    if (enhanceRadiusTimer)
        setSliderBlocked(ui->hsEnhanceRadius, ui->sbEnhanceRadius->value());
    if (enhanceAmountTimer)
        setSliderBlocked(ui->hsEnhanceAmount, (ui->sbEnhanceAmount->value() + 5) / 10);
    // Any timer left running could move a slider later and write an edited value into the bitmap
    // after its originals are back.
    for (int *id : {&contrastTimer, &brightnessTimer, &gammaTimer, &enhanceRadiusTimer, &enhanceAmountTimer}) {
        if (*id)
            killTimer(*id);
        *id = 0;
    }
}

// ---- views ---------------------------------------------------------------------------------

namespace {

// The other view takes the centre (relative to its own area) and the zoom it is given, and
// emits nothing back.
void followOtherView(BitmapInteractionWidget *view, const Point2 *relative, const float *zoom)
{
    // A null argument leaves that aspect of the view as it is. The centre is a fraction of the
    // view area because the two pictures can differ in size: 0.5 in an area starting at 0 and 800
    // wide lands at 400.
    if (relative)
        view->centre = Point2(float(view->viewRect.x() + relative->x * view->viewRect.width()),
                              float(view->viewRect.y() + relative->y * view->viewRect.height()));
    if (zoom)
        view->zoomLevel = *zoom;
    // Comes after both fields are set, so one update takes in centre and zoom together.
    view->updateTransform();
    view->update();
}

} // namespace

void AdjustImageDialog::orig_viewCenterChanged(Point2 c) { followOtherView(ui->bmMapProcessed, &c, nullptr); }
void AdjustImageDialog::orig_viewScaleChanged(float s) { followOtherView(ui->bmMapProcessed, nullptr, &s); }
void AdjustImageDialog::orig_viewCenterAndScaleChanged(Point2 c, float s) { followOtherView(ui->bmMapProcessed, &c, &s); }
void AdjustImageDialog::proc_viewCenterChanged(Point2 c) { followOtherView(ui->bmMapOriginal, &c, nullptr); }
void AdjustImageDialog::proc_viewScaleChanged(float s) { followOtherView(ui->bmMapOriginal, nullptr, &s); }
void AdjustImageDialog::proc_viewCenterAndScaleChanged(Point2 c, float s) { followOtherView(ui->bmMapOriginal, &c, &s); }

void AdjustImageDialog::on_cbInvertDisplay_stateChanged(int arg1)
{
    // Changes how the processed view shows its pixels; neither the layer nor the bitmap is
    // modified.
    ui->bmMapProcessed->invertPixels = arg1 != 0;
    updatePreview(false, true, false);
}

// ---- finishing -----------------------------------------------------------------------------

AdjustImageDialog::Adjustments AdjustImageDialog::sliderAdjustments() const
{
    // Uses the same conversions as the slider slots, so the values agree with what those slots
    // store in the bitmap.
    Adjustments a;
    a.contrast = float(ui->hsContrast->value());
    a.brightness = float(ui->hsBrightness->value());
    a.gamma = gammaFromSlider(ui->hsGamma->value());
    a.enhanceRadius = ui->hsEnhanceRadius->value();
    a.enhanceAmount = float(ui->hsEnhanceAmount->value() * 10);
    return a;
}

// Takes the results from the widgets, because by this time the layer and the bitmap already hold
// their original values again.
void AdjustImageDialog::readResults()
{
    // An entry the list lacks was never touched: the layer's mode goes back unchanged.
    const int index = ui->cbImgMode->currentIndex();
    // With no entry selected, imgMode keeps the original mode copied in setBitmapShape.
    if (index >= 0)
        imgMode = index;
    negative = ui->cbNegative->isChecked();
    imgInterval = float(ui->sbImgInterval->value());
    dpi = float(ui->sbImgDPI->value());
    cellsPerInch = float(ui->sbHalftoneCells->value());
    halftoneAngle = float(ui->sbHalftoneAngle->value());
    // Only Unlink drops the link: one the library cannot resolve now is kept.
    if (unlinked)
        linkPath.clear();
    const Adjustments a = sliderAdjustments();
    gamma = a.gamma;
    contrast = a.contrast;
    brightness = a.brightness;
    enhanceRadius = a.enhanceRadius;
    enhanceAmount = a.enhanceAmount;
}

void AdjustImageDialog::on_AdjustImageDialog_finished(int)
{
    // The order is essential. Pending boxes must reach the sliders before these are read, and the
    // originals must be written back before readResults overwrites the members that hold them.
    applyPendingBoxes();
    restoreOriginalValues();
    readResults();
    if (GlobalPrefs) {
        GlobalPrefs->adjustImgPosX = float(pos().x());
        GlobalPrefs->adjustImgPosY = float(pos().y());
        GlobalPrefs->adjustImgSizeX = float(width());
        GlobalPrefs->adjustImgSizeY = float(height());
    }
}

void AdjustImageDialog::on_pbReset_clicked()
{
    // The members still hold the originals while the dialog is open, so a reset can be repeated
    // any number of times.
    restoreOriginalValues();
    // The original link comes back with the rest.
    if (layer && unlinked) {
        // Clearing the flag keeps readResults from dropping the link that has just been restored.
        unlinked = false;
        updateLinkDisplay(!layer->resolveLibraryLink());
    }
    loadControls();
    updatePreview(false, true, false);
}

void AdjustImageDialog::on_pbUnlink_clicked()
{
    if (!layer)
        return;
    // Must precede updateLinkDisplay, which tries to resolve the link again and would go on
    // showing it.
    layer->LinkPath.clear();
    updateLinkDisplay(true);
    linked = false;
    // Remembered separately because the layer's path is restored on finish; this flag is what
    // makes readResults return an empty link path.
    unlinked = true;
}

void AdjustImageDialog::on_pbSavePreset_clicked() { presets->savePreset(); }
void AdjustImageDialog::on_pbDeletePreset_clicked() { presets->deletePreset(); }
void AdjustImageDialog::on_cmbPreset_activated(int index) { presets->applyPreset(index); }
void AdjustImageDialog::on_pbExport_clicked() { presets->exportPresets(); }
void AdjustImageDialog::on_pbImport_clicked() { presets->importPresets(); }
void AdjustImageDialog::on_sbMinLevel_editingFinished() { }
void AdjustImageDialog::on_sbMaxLevel_editingFinished() { }

// ---- window --------------------------------------------------------------------------------

void AdjustImageDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    ui->bmMapOriginal->zoom(1.0f);
}

void AdjustImageDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The code below runs for the first showing alone, so showing the dialog again later keeps its
    // current place and size.
    if (!firstShow)
        return;
    ui->bmMapOriginal->zoom(1.0f);
    ui->bmMapProcessed->zoom(1.0f);
    // Holding Shift while the dialog opens ignores the stored geometry, and a stored width of 0
    // counts as nothing saved.
    if (!KeyboardModifiers::shiftHeld() && GlobalPrefs && GlobalPrefs->adjustImgSizeX > 0) {
        qDebug() << "restoring adjust image window";
        const QPoint at(int(GlobalPrefs->adjustImgPosX), int(GlobalPrefs->adjustImgPosY));
        // Skips a position that lies on no present screen, for example after a monitor was
        // unplugged, so the window cannot open out of sight.
        if (QGuiApplication::screenAt(at)) {
            move(at);
            resize(int(GlobalPrefs->adjustImgSizeX), int(GlobalPrefs->adjustImgSizeY));
        }
    }
    // Delays the first rendering until control is back in the event loop, so the window can appear
    // before the scan starts. Passing this as context cancels the call if the dialog is destroyed
    // first.
    QTimer::singleShot(10, this, &AdjustImageDialog::DoFirstUpdate);
    firstShow = false;
}
