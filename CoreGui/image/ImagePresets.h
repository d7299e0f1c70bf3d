#pragma once

#include "PresetCollection.h"
#include "SaveImagePresetDialog.h"

#include <QObject>
#include <QVariantMap>

#include <functional>

class BitmapShape;
class CutSetting;
class ImagePresetHost;
class QComboBox;
class QDialog;
class QWidget;

// The user's image presets file: image_presets.ztimg in the presets folder.
QString UserImagePresetsPath();

// Named sets of image settings for the Adjust Image and Trace Image dialogs: the built-in
// resource and the user's file, the preset list's rows, and the apply, save, delete, export
// and import commands that the dialog's preset row forwards here.
class ImagePresets : public QObject, public PresetCollection
{
    Q_OBJECT
public:
    using Field = SaveImagePresetDialog::ImagePresetField;

    ImagePresets(ImagePresetHost *host, QComboBox *cmbPreset, QWidget *dialogParent);

    static QString builtInPath();
    static QString fileFilter();
    static constexpr qint64 maxImportBytes = MaxImportBytes;

    void refreshPresetList() { refreshList(); }

    // The preset row's commands; export and import are the collection's.
    void applyPreset(int index);
    void savePreset();
    void deletePreset() { deleteCurrent(); }

    // Writes a preset's values into the layer (unless it is linked to a library entry) and the
    // bitmap's stored adjustments, each first clamped to the dialog controls' range.
    static void applyPresetValues(const QVariantMap &preset, CutSetting *layer, BitmapShape *bitmap,
                                  bool linked);
    // A preset of the chosen fields from the layer's own values and the bitmap's.
    static QVariantMap presetFromValues(const QList<Field> &fields, const CutSetting *layer,
                                        const BitmapShape *bitmap);
    // The fields named by a preset's keys, ascending; keys that name no field are skipped.
    static QList<Field> fieldsOfPreset(const QVariantMap &preset);

private:
    ImagePresetHost *m_host = nullptr;
    QComboBox *m_list = nullptr;
    QWidget *m_parent = nullptr;
};
