// Reads arbitrary bytes as a stored device profile, then writes and reads it back.
#include "ConnectionKind.h"
#include "DeviceProfile.h"

#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

// A profile that loads is probed through its typed getters and an offset lookup, goes through JSON
// into a second profile, and is then assigned over that one; no result is compared, so only a
// crash or a sanitizer report fails a run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The list is global and outlives one input, so it is filled once.
    if (connectionKinds().isEmpty()) {
        addConnectionKind({QStringLiteral("Serial"), QString(), QString(), 0, nullptr});
        addConnectionKind({QStringLiteral("UDP"), QString(), QString(), 2, nullptr});
    }
    const QJsonDocument doc =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    DeviceProfile p;
    if (!p.readJson(doc.object()))
        return 0;
    ScanOffsetEntry offset;
    p.ScanOffsetForSpeed(123.0f, offset);
    int i = 0;
    float f = 0.0f;
    QVector<double> list;
    for (const QString &key : p.Settings.keys()) {
        const QByteArray k = key.toLatin1();
        p.GetInt(k.constData(), i);
        p.GetFloat(k.constData(), f);
        p.GetFloatList(k.constData(), list);
    }
    DeviceProfile q;
    q.readJson(p.toJson());
    q = p;
    return 0;
}
