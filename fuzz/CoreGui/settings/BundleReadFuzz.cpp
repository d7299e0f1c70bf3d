// Bundles come from other machines and vendors: the archive, its manifest and every member name
// it offers are outside input.
#include "BundleFormat.h"
#include "ZipReader.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    ZipReader reader(bytes, 0);
    QVector<ZipAction *> entries;
    if (ReadBundleManifest(reader, QStringLiteral("1.7.00"), entries)) {
        for (ZipAction *entry : entries) {
            std::unique_ptr<ZipAction> owned(entry);
            const QString name = entry->properties.value(QStringLiteral("filename")).toString();
            if (entry->properties.value(QStringLiteral("status")).toString() == QLatin1String("error"))
                continue;
            if (!IsPlainBundleFileName(name))
                __builtin_trap();
            reader.readMember(name, 65536);
        }
    }
    // Members named by the input itself, through the same case-blind lookup.
    reader.readMember(QStringLiteral("settings.ztprefs"), 65536);
    return 0;
}
