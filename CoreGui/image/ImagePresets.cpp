/*
 * Connects the generic preset collection to image settings: it supplies the collection's paths and
 * texts and translates between a preset's key and value map and the fields of a layer and a
 * bitmap. Applying a preset runs from the list row through applyPresetValues into both objects,
 * then refills the host's controls and asks for a new preview. Saving runs the other way, from the
 * current values through presetFromValues into the user's presets. The host is asked for its layer
 * and bitmap at each command, so neither pointer is kept here.
 */
#include "ImagePresets.h"

#include "AppFolders.h"
#include "BitmapShape.h"
#include "CutSetting.h"
#include "DebugLog.h"
#include "FileDialogs.h"
#include "ImagePresetHost.h"
#include "MessageBoxes.h"
#include "Prefs.h"
#include "PresetExportChooserDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QLocale>
#include <QMetaEnum>

#include <cmath>

// Q_INIT_RESOURCE must run outside any namespace; the reference keeps the built-in presets in
// the static library's link.
static void initImagePresetResources()
{
    // The static's initialiser runs once, however many preset objects are created.
    static const bool done = [] {
        Q_INIT_RESOURCE(imagepresets);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {

QString presetText(const char *text)
{
    return QCoreApplication::translate("AdjustImageDialog", text);
}

// The enumerator's name is the key stored in a preset, so renaming one makes existing presets lose
// that field.
QString presetKey(SaveImagePresetDialog::ImagePresetField f)
{
    return QString::fromLatin1(QMetaEnum::fromType<SaveImagePresetDialog::ImagePresetField>().valueToKey(f));
}

// The controls' widest ranges (galvo lasers allow finer intervals and more cells); imported
// values beyond them would stall the preview (a radius of 10^6 blurs with a kernel of 2r - 1).
struct PresetRange
{
    SaveImagePresetDialog::ImagePresetField field;
    double low;
    double high;
};

const PresetRange presetRanges[] = {
    {SaveImagePresetDialog::HalftoneCells, 10.0, 500.0},
    {SaveImagePresetDialog::HalftoneAngle, -90.0, 90.0},
    {SaveImagePresetDialog::ImgInterval, 0.003, 10.0},
    {SaveImagePresetDialog::Contrast, -1.0, 1.0},
    {SaveImagePresetDialog::EnhanceRadius, 0.0, 50.0},
    {SaveImagePresetDialog::Brightness, -1.0, 1.0},
    {SaveImagePresetDialog::EnhanceAmount, 0.0, 15.0},
    {SaveImagePresetDialog::Gamma, 0.0, 4.0},
};

// Limits a number to its field's range: an angle of -200 becomes -90. Text that is not a number
// converts to 0 and is then limited as well, so it gives 10 halftone cells. A field without a
// table row passes through unchanged.
double clampedPresetNumber(SaveImagePresetDialog::ImagePresetField field, const QVariant &value)
{
    double v = value.toDouble();
    for (const PresetRange &r : presetRanges) {
        if (r.field != field)
            continue;
        if (!(v >= r.low))
            v = r.low;   // NaN too
        if (v > r.high)
            v = r.high;
    }
    return v;
}

} // namespace

QString UserImagePresetsPath()
{
    return PresetsDir() + QStringLiteral("/image_presets.") + QStringLiteral("ztimg");
}

namespace {

PresetCollection::Texts imagePresetTexts()
{
    // The built-in path points into this resource, so it has to be registered before the
    // collection can read it.
    initImagePresetResources();
    PresetCollection::Texts t;
    t.builtInPath = ImagePresets::builtInPath();
    t.userPath = UserImagePresetsPath();
    t.exportTitle = presetText("Export Image Presets");
    t.importTitle = presetText("Import Image Presets");
    t.deleteTitle = presetText("Delete Image Preset");
    t.deleteQuestion = presetText("Are you sure you want to delete the preset \"%1\"?");
    t.fileFilter = ImagePresets::fileFilter();
    t.invalidImport = presetText("Image preset import data is invalid.");
    return t;
}

} // namespace

// The collection base is constructed before m_host and the other members are set, so its texts
// come from a free function that uses none of them.
ImagePresets::ImagePresets(ImagePresetHost *host, QComboBox *cmbPreset, QWidget *dialogParent)
    : QObject(dialogParent), PresetCollection(imagePresetTexts(), cmbPreset, dialogParent), m_host(host),
      m_list(cmbPreset), m_parent(dialogParent)
{
    // The host is looked up when the clock is called, not when it is set; without a host the
    // system time is used.
    clock = [this] { return m_host ? m_host->presetClock() : QDateTime::currentDateTime(); };
}

QString ImagePresets::builtInPath()
{
    return QStringLiteral(":/res/misc/ImagePresets.ztimg");
}

QString ImagePresets::fileFilter()
{
    return QStringLiteral("%1 Image Presets (%2)").arg(QStringLiteral("Zentrel"), QStringLiteral("*.ztimg"));
}

QList<ImagePresets::Field> ImagePresets::fieldsOfPreset(const QVariantMap &preset)
{
    const QMetaEnum e = QMetaEnum::fromType<Field>();
    QList<Field> fields;
    for (auto it = preset.constBegin(); it != preset.constEnd(); ++it) {
        bool ok = false;
        const int v = e.keyToValue(it.key().toLatin1().constData(), &ok);
        // keyToValue also accepts a name qualified with its class; comparing with the plain key
        // drops such spellings. The result follows the map's key order, so Contrast comes before
        // Gamma.
        if (ok && it.key() == QLatin1String(e.valueToKey(v)))
            fields.append(Field(v));
    }
    return fields;
}

void ImagePresets::applyPresetValues(const QVariantMap &preset, CutSetting *layer, BitmapShape *bitmap,
                                     bool linked)
{
    for (auto it = preset.constBegin(); it != preset.constEnd(); ++it) {
        // A map with just this key sends it through the same name check as fieldsOfPreset, so both
        // agree on which keys count.
        const QList<Field> one = fieldsOfPreset(QVariantMap{{it.key(), QVariant()}});
        if (one.isEmpty())
            continue;
        const Field f = one.first();
        const QVariant &value = it.value();
        // Converts only when called, so the mode and the negative flag never pass through the
        // number limits.
        const auto number = [&] { return clampedPresetNumber(f, value); };
        switch (f) {
        case SaveImagePresetDialog::ImgMode:
            // A linked layer keeps its own values here and in the next four cases; the bitmap's
            // adjustments further down are written either way.
            if (!linked && layer)
                layer->ditherMode = ditherModeFromName(value.toString());
            break;
        case SaveImagePresetDialog::Negative:
            if (!linked && layer)
                layer->negative = value.toBool();
            break;
        case SaveImagePresetDialog::HalftoneCells:
            if (!linked && layer)
                layer->cellsPerInch = float(number());
            break;
        case SaveImagePresetDialog::HalftoneAngle:
            if (!linked && layer)
                layer->halftoneAngle = float(number());
            break;
        case SaveImagePresetDialog::ImgInterval:
            // The interval belongs to the first sublayer, and a layer without sublayers skips it.
            if (!linked && layer && !layer->subLayers.isEmpty())
                layer->subLayers.first().interval = float(number());
            break;
        case SaveImagePresetDialog::Contrast:
            if (bitmap)
                bitmap->contrast = float(number());
            break;
        case SaveImagePresetDialog::EnhanceRadius:
            if (bitmap)
                bitmap->enhanceRadius = int(number());
            break;
        case SaveImagePresetDialog::Brightness:
            if (bitmap)
                bitmap->brightness = float(number());
            break;
        case SaveImagePresetDialog::EnhanceAmount:
            if (bitmap)
                bitmap->enhanceAmount = float(number());
            break;
        case SaveImagePresetDialog::Gamma:
            if (bitmap)
                bitmap->gamma = float(number());
            break;
        }
    }
}

// Both pointers must be valid, which savePreset checks before calling. The values are stored as
// they are, without limits; those are applied when a preset is read back.
QVariantMap ImagePresets::presetFromValues(const QList<Field> &fields, const CutSetting *layer,
                                           const BitmapShape *bitmap)
{
    QVariantMap preset;
    for (Field f : fields) {
        QVariant v;
        switch (f) {
        case SaveImagePresetDialog::ImgMode: v = ditherModeName(layer->ditherMode); break;
        case SaveImagePresetDialog::Negative: v = layer->negative; break;
        case SaveImagePresetDialog::HalftoneCells: v = layer->cellsPerInch; break;
        case SaveImagePresetDialog::HalftoneAngle: v = layer->halftoneAngle; break;
        case SaveImagePresetDialog::ImgInterval: v = layer->subLayers.first().interval; break;
        case SaveImagePresetDialog::Contrast: v = bitmap->contrast; break;
        case SaveImagePresetDialog::EnhanceRadius: v = bitmap->enhanceRadius; break;
        case SaveImagePresetDialog::Brightness: v = bitmap->brightness; break;
        case SaveImagePresetDialog::EnhanceAmount: v = bitmap->enhanceAmount; break;
        case SaveImagePresetDialog::Gamma: v = bitmap->gamma; break;
        }
        // A value that is not one of the listed fields leaves v invalid and adds no key.
        if (v.isValid())
            preset.insert(presetKey(f), v);
    }
    return preset;
}

void ImagePresets::applyPreset(int index)
{
    QVariantMap preset;
    if (!presetAt(index, preset))
        return;
    CutSetting *layer = m_host ? m_host->presetLayer() : nullptr;
    BitmapShape *bitmap = m_host ? m_host->presetBitmap() : nullptr;
    if (!layer || !bitmap)
        return;
    // Resolved before anything is written, since the answer decides whether the layer's fields may
    // change.
    const bool linked = layer->resolveLibraryLink();
    applyPresetValues(preset, layer, bitmap, linked);
    // Must follow the writes, because the controls are refilled from the values just stored.
    m_host->loadControls();
    // A property write marks the processed image out of date; gamma goes through unchanged.
    bitmap->setFloatProperty(3, bitmap->gamma);
    bitmap->markChanged();
    bitmap->notifyOwnerArray();
    // Only the processed picture is asked for: no preset field changes the source image or its
    // size.
    m_host->updatePreview(false, true, false);
}

void ImagePresets::savePreset()
{
    CutSetting *layer = m_host ? m_host->presetLayer() : nullptr;
    BitmapShape *bitmap = m_host ? m_host->presetBitmap() : nullptr;
    if (!layer || !bitmap || !m_list)
        return;
    SaveImagePresetDialog dialog(m_parent);
    const QString name = suggestedName(presetText(" (copy)"));
    QVariantMap proposal;
    // The selected preset only suggests which fields to tick. If it yields no known field, all
    // fields are proposed.
    presetAt(m_list->currentIndex(), proposal);
    QList<Field> fields = fieldsOfPreset(proposal);
    if (fields.isEmpty())
        fields = dialog.allFields();
    dialog.setup(name, fields, builtInPresets.keys(), userPresets.keys());
    // Cancelling leaves the stored presets untouched.
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    // The values come from the layer and bitmap being edited, not from the selected preset.
    storeUser(dialog.presetName, presetFromValues(dialog.selectedFields, layer, bitmap));
}
