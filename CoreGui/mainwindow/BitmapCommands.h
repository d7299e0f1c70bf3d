#pragma once

#include <functional>

class QImage;
class ShapeList;

// The image commands on the first selected bitmap that work with files: read its own file again,
// and save the picture a job would engrave. Failures say why; the design is never changed by a
// file that cannot be read.
class BitmapCommands
{
public:
    struct Context
    {
        const ShapeList *selection = nullptr;
        // Asks for a file and writes the image to it; false when cancelled or not written.
        std::function<bool(const QImage &image)> saveImage;
    };

    explicit BitmapCommands(Context context) : m_ctx(std::move(context)) {}

    // True when the bitmap was read again (one undo step).
    bool refreshImage();
    // True when the processed picture was written.
    bool saveProcessedBitmap();

private:
    Context m_ctx;
};
