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

ImagePresets::ImagePresets(ImagePresetHost *host, QComboBox *cmbPreset, QWidget *dialogParent)
    : QObject(dialogParent), m_host(host), m_list(cmbPreset), m_parent(dialogParent)
{
    runDialog = [](QDialog &d) { return d.exec(); };
}

QString ImagePresets::builtInPath()
{
    return QStringLiteral(":/res/misc/ImagePresets.ztimg");
}

QString ImagePresets::fileFilter()
{
    return QStringLiteral("%1 Image Presets (%2)").arg(QStringLiteral("Zentrel"), QStringLiteral("*.ztimg"));
}

bool ImagePresets::loadPresets()
{
    initImagePresetResources();
    builtInFile = JsonVariantFile(builtInPath());
    if (builtInFile.root().userType() == QMetaType::QVariantMap) {
        builtInPresets = builtInFile.root().toMap();
    } else {
        qDebug() << "Failed to load Image Presets.";
        qDebug().noquote() << builtInFile.errorText();
    }
    userFile = JsonVariantFile(UserImagePresetsPath());
    if (userFile.root().userType() != QMetaType::QVariantMap)
        userFile.setRoot(QVariantMap());
    userPresets = userFile.root().toMap();
    return !userPresets.isEmpty();
}

void ImagePresets::refreshPresetList()
{
    loadPresets();
    if (!m_list)
        return;
    m_list->clear();
    m_list->addItem(QString());
    m_list->addItem(presetText("-----Built-In Presets-----"), false);
    for (auto it = builtInPresets.constBegin(); it != builtInPresets.constEnd(); ++it)
        m_list->addItem(it.key(), true);
    m_list->addItem(presetText("-------User Presets-------"), false);
    for (auto it = userPresets.constBegin(); it != userPresets.constEnd(); ++it)
        m_list->addItem(it.key(), it.key());
    m_list->setCurrentIndex(0);
}

bool ImagePresets::saveUserPresets()
{
    userFile.setRoot(userPresets);
    return userFile.save();
}

QList<ImagePresets::Field> ImagePresets::fieldsOfPreset(const QVariantMap &preset)
{
    const QMetaEnum e = QMetaEnum::fromType<Field>();
    QList<Field> fields;
    for (auto it = preset.constBegin(); it != preset.constEnd(); ++it) {
        bool ok = false;
        const int v = e.keyToValue(it.key().toLatin1().constData(), &ok);
        if (ok && it.key() == QLatin1String(e.valueToKey(v)))
            fields.append(Field(v));
    }
    return fields;
}

void ImagePresets::applyPresetValues(const QVariantMap &preset, CutSetting *layer, BitmapShape *bitmap,
                                     bool linked)
{
    for (auto it = preset.constBegin(); it != preset.constEnd(); ++it) {
        const QList<Field> one = fieldsOfPreset(QVariantMap{{it.key(), QVariant()}});
        if (one.isEmpty())
            continue;
        const Field f = one.first();
        const QVariant &value = it.value();
        const auto number = [&] { return clampedPresetNumber(f, value); };
        switch (f) {
        case SaveImagePresetDialog::ImgMode:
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
        if (v.isValid())
            preset.insert(presetKey(f), v);
    }
    return preset;
}

void ImagePresets::applyPreset(int index)
{
    if (!m_list || index < 0 || index >= m_list->count())
        return;
    const QVariant data = m_list->itemData(index);
    const QString name = m_list->itemText(index);
    QVariantMap preset;
    if (data.userType() == QMetaType::Bool && data.toBool()) {
        if (!builtInPresets.contains(name))
            return;
        preset = builtInPresets.value(name).toMap();
    } else if (data.userType() == QMetaType::QString) {
        if (!userPresets.contains(data.toString()))
            return;
        preset = userPresets.value(data.toString()).toMap();
    } else {
        return;
    }
    CutSetting *layer = m_host ? m_host->presetLayer() : nullptr;
    BitmapShape *bitmap = m_host ? m_host->presetBitmap() : nullptr;
    if (!layer || !bitmap)
        return;
    const bool linked = layer->resolveLibraryLink();
    applyPresetValues(preset, layer, bitmap, linked);
    m_host->loadControls();
    // A property write marks the processed image out of date; gamma goes through unchanged.
    bitmap->setFloatProperty(3, bitmap->gamma);
    bitmap->markChanged();
    bitmap->notifyOwnerArray();
    m_host->updatePreview(false, true, false);
}

QString ImagePresets::currentUserName() const
{
    if (!m_list)
        return QString();
    const QVariant data = m_list->currentData();
    return data.userType() == QMetaType::QString ? data.toString() : QString();
}

void ImagePresets::savePreset()
{
    CutSetting *layer = m_host ? m_host->presetLayer() : nullptr;
    BitmapShape *bitmap = m_host ? m_host->presetBitmap() : nullptr;
    if (!layer || !bitmap || !m_list)
        return;
    SaveImagePresetDialog dialog(m_parent);
    QString name;
    QVariantMap proposal;
    const QVariant data = m_list->currentData();
    if (data.userType() == QMetaType::QString) {
        name = data.toString();
        proposal = userPresets.value(name).toMap();
    } else if (data.userType() == QMetaType::Bool && data.toBool()) {
        const QString builtIn = m_list->currentText();
        name = builtIn + presetText(" (copy)");
        proposal = builtInPresets.value(builtIn).toMap();
    }
    QList<Field> fields = fieldsOfPreset(proposal);
    if (fields.isEmpty())
        fields = dialog.allFields();
    dialog.setup(name, fields, builtInPresets.keys(), userPresets.keys());
    if (runDialog(dialog) != QDialog::Accepted)
        return;
    const QString chosen = dialog.presetName;
    userPresets.insert(chosen, presetFromValues(dialog.selectedFields, layer, bitmap));
    saveUserPresets();
    refreshPresetList();
    for (int i = 0; i < m_list->count(); ++i) {
        const QVariant d = m_list->itemData(i);
        if (d.userType() == QMetaType::QString && d.toString() == chosen) {
            m_list->setCurrentIndex(i);
            break;
        }
    }
}

void ImagePresets::deletePreset()
{
    const QString name = currentUserName();
    if (name.isNull() || !userPresets.contains(name))
        return;
    if (!ShowWarningMessage(presetText("Delete Image Preset"),
                            presetText("Are you sure you want to delete the preset \"%1\"?").arg(name), true,
                            false, m_parent))
        return;
    userPresets.remove(name);
    saveUserPresets();
    refreshPresetList();
}

void ImagePresets::exportPresets()
{
    if (userPresets.isEmpty())
        return;
    const QString title = presetText("Export Image Presets");
    const QString current = currentUserName();
    PresetExportChooserDialog chooser(title, userPresets.keys(), true,
                                      current.isNull() ? QStringList() : QStringList{current}, m_parent);
    if (runDialog(chooser) != QDialog::Accepted)
        return;
    QString folder = GlobalPrefs ? GlobalPrefs->lastExportPath : QString();
    if (folder.isEmpty())
        folder = DocumentsDir();
    int filterIndex = 0;
    const QStringList paths =
            RunFileDialog(m_parent, title, {fileFilter()}, filterIndex, folder, FileDialog_Save);
    if (paths.isEmpty() || paths.first().isEmpty())
        return;
    const QString path = paths.first();
    if (GlobalPrefs)
        GlobalPrefs->lastExportPath = QFileInfo(path).absolutePath();
    QVariantMap exported;
    for (const QString &name : qAsConst(chooser.selectedNames))
        if (userPresets.contains(name))
            exported.insert(name, userPresets.value(name));
    JsonVariantFile file{QVariant(exported)};
    if (!file.save(path))
        ShowCriticalMessage(presetText("Error exporting presets"), file.errorText(), false, true, m_parent);
}

void ImagePresets::importPresets()
{
    const QString title = presetText("Import Image Presets");
    QString folder = GlobalPrefs ? GlobalPrefs->lastExportPath : QString();
    if (folder.isEmpty())
        folder = DocumentsDir();
    int filterIndex = 0;
    const QStringList paths =
            RunFileDialog(m_parent, title, {fileFilter()}, filterIndex, folder, FileDialog_Open);
    if (paths.isEmpty() || paths.first().isEmpty())
        return;
    const QString path = paths.first();
    if (GlobalPrefs)
        GlobalPrefs->lastExportPath = QFileInfo(path).absolutePath();
    const QString errorTitle = presetText("Error importing presets");
    // Presets are small; a huge file is no preset file and would only hold the program up.
    if (QFileInfo(path).size() > maxImportBytes) {
        ShowCriticalMessage(errorTitle, presetText("The preset file is too large to import."), false, true,
                            m_parent);
        return;
    }
    const JsonVariantFile file(path);
    const QVariant data = file.root();
    if (!data.isValid() || data.isNull()) {
        ShowCriticalMessage(errorTitle, file.errorText(), false, true, m_parent);
        return;
    }
    if (data.userType() != QMetaType::QVariantMap) {
        ShowCriticalMessage(errorTitle, presetText("Image preset import data is invalid."), false, true,
                            m_parent);
        return;
    }
    const QVariantMap imported = data.toMap();
    if (imported.isEmpty()) {
        ShowCriticalMessage(errorTitle, presetText("No data found in preset import file."), false, true,
                            m_parent);
        return;
    }
    QStringList names = imported.keys();
    if (names.size() >= 2) {
        PresetExportChooserDialog chooser(title, names, false, names, m_parent);
        names = runDialog(chooser) == QDialog::Accepted ? chooser.selectedNames : QStringList();
    }
    if (names.isEmpty())
        return;
    const QDateTime now = m_host ? m_host->presetClock() : QDateTime::currentDateTime();
    for (const QString &name : qAsConst(names)) {
        const QString stored = userPresets.contains(name)
                ? QStringLiteral("%1 (%2)").arg(name, QLocale::system().toString(now, QStringLiteral("MMM d, hh:mm:ss")))
                : name;
        userPresets.insert(stored, imported.value(name));
    }
    saveUserPresets();
    refreshPresetList();
}
