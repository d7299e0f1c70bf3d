// What a network camera sends: its "/config" document, a resolution text and a picture. The
// first byte picks which reader gets the rest.
#include "CameraNetFormat.h"

#include <QCoreApplication>
#include <QString>

#include <cstdlib>

namespace {

void cameraNetApp()
{
    static int argc = 1;
    static char name[] = "fuzz_camera_net";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    (void)app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    cameraNetApp();
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    switch (data[0] % 3) {
    case 0: {
        int w = -1, h = -1;
        const bool streams = CameraNetFormat::largestStream(bytes, w, h);
        // A size is both sides or neither, never negative; without streams it is 0 x 0.
        if (w < 0 || h < 0 || (w > 0) != (h > 0) || (!streams && (w || h)))
            std::abort();
        break;
    }
    case 1: {
        const QString text = QString::fromUtf8(bytes);
        int w = 0, h = 0;
        if (CameraNetFormat::parseResolution(text, w, h) && !text.contains(QLatin1Char('@')))
            std::abort();
        break;
    }
    default: {
        const QImage picture = CameraNetFormat::decodeBounded(bytes);
        if (!picture.isNull() && qint64(picture.width()) * picture.height() > CameraNetFormat::MaxPicturePixels)
            std::abort();
        break;
    }
    }
    return 0;
}
