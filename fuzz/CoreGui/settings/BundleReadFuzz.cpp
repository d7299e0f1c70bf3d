// Bundles come from other machines and vendors: the archive, its manifest and every member name
// it offers are outside input.
#include "BundleFormat.h"
#include "BundleImport.h"
#include "VendorInfo.h"
#include "ZipReader.h"

#include <QCoreApplication>
#include <QJsonDocument>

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
            // A device document, as the import check reads it: what it keeps is plain, and the
            // member the next export writes for it is one the import takes.
            const QJsonValue device = DeviceFromDocument(QJsonDocument::fromJson(reader.readMember(name, 65536)));
            if (device.isObject()) {
                const QJsonObject taken = BundleImportedDevice(device.toObject(), QStringLiteral("/nonexistent/CorFiles/"));
                const QString guid = taken.value(QStringLiteral("GUID")).toString();
                if (!guid.isEmpty() && !IsBundleDeviceGuid(guid))
                    __builtin_trap();
                if (!IsPlainBundleFileName(BundlePlainMemberName(guid + QStringLiteral(".ztdev"))))
                    __builtin_trap();
                const QJsonObject settings = taken.value(QStringLiteral("Settings")).toObject();
                if (settings.value(QStringLiteral("CorrectionData")).toString().isEmpty()
                    && !settings.value(QStringLiteral("CorrectionFile")).toString().isEmpty())
                    __builtin_trap();
            }
        }
    }
    // Members named by the input itself, through the same case-blind lookup.
    reader.readMember(QStringLiteral("settings.ztprefs"), 65536);
    // The vendor panel's texts and pictures.
    const QJsonObject vendor = QJsonDocument::fromJson(reader.readMember(QString::fromLatin1(BundleVendorName), 65536)).object();
    VendorDescriptionHtml(vendor);
    PngBase64ToImage(VendorText(vendor, "banner_png"));
    return 0;
}
