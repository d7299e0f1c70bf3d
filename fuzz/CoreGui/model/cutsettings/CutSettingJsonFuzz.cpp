// Reads a cut setting from an arbitrary JSON object and writes it again.
#include "CutSetting.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument doc = QJsonDocument::fromJson(
            QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    if (!doc.isObject())
        return 0;
    CutSetting s;
    CutSetting::readJson(doc.object(), &s);
    QJsonObject out;
    s.writeJson(out, true);
    CutSetting back;
    CutSetting::readJson(out, &back);
    return 0;
}
