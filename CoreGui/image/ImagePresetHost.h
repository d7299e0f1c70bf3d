#pragma once

#include <QDateTime>

class BitmapShape;
class CutSetting;

// What the image presets need of the dialog that shows them: the bitmap and its own layer
// being edited, the refill of the controls, the preview and a clock for import names.
class ImagePresetHost
{
public:
    virtual ~ImagePresetHost() = default;
    virtual CutSetting *presetLayer() = 0;
    virtual BitmapShape *presetBitmap() = 0;
    virtual void loadControls() = 0;
    virtual void updatePreview(bool original, bool processed, bool resize) = 0;
    virtual QDateTime presetClock() const { return QDateTime::currentDateTime(); }
};
