// Feeds arbitrary bytes to the preferences reader, then writes and reads the result again.
#include "ConnectionKind.h"
#include "DisplayUnits.h"
#include "Prefs.h"

#include <QByteArray>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool kindsRegistered = [] {
        addConnectionKind({QStringLiteral("Serial"), QStringLiteral("Serial"), QString(), 0, nullptr});
        addConnectionKind({QStringLiteral("UDP"), QStringLiteral("UDP"), QString(), 2, nullptr});
        return true;
    }();
    (void)kindsRegistered;

    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    Prefs prefs;
    if (prefs.readBytes(bytes) == PrefsReadStatus::Ok) {
        QJsonObject out;
        prefs.toJson(out);
        Prefs again;
        again.fromJson(out);
        Prefs copy;
        copy = again;
    }
    SetDisplayUnits(0);
    return 0;
}
