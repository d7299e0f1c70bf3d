// Feeds arbitrary text to the support-data decoder and parses whatever it gives back.
#include "SupportData.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    const QByteArray json = DecodeSupportData(text);
    QJsonDocument::fromJson(json);
    return 0;
}
