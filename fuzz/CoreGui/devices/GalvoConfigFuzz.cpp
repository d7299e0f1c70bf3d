// A configuration file of another marking program as a user may pick it, read by both galvo
// imports (the EZCad one also as its pen library): neither may crash, and what they write into
// the pending device must be galvo device keys holding finite values.
#include "EzCadConfigImport.h"
#include "GalvoDeviceKeys.h"
#include "NewDeviceWizard.h"
#include "TolvexConfigImport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>

namespace {

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        std::abort();
}

void check(const NewDeviceRecord &device)
{
    if (!std::isfinite(device.width) || !std::isfinite(device.height))
        std::abort();
    for (auto it = device.settings.constBegin(); it != device.settings.constEnd(); ++it) {
        if (!findGalvoDeviceKey(it.key()))
            std::abort();
        if (it.value().isDouble() && !std::isfinite(it.value().toDouble()))
            std::abort();
    }
}

void run(GalvoConfigImport &import, const QString &path)
{
    import.load(path);
    if (!import.isValid())
        return;
    const QString page = import.summaryHtml();
    if (!page.endsWith(QLatin1String("</ul>\n")))
        std::abort();
    NewDeviceRecord device;
    import.applyToDevice(device);
    check(device);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const QString config = [] {
        qInstallMessageHandler(quiet);
        QDir().mkpath(dir.filePath(QStringLiteral("EZCad/plug")));
        QDir().mkpath(dir.filePath(QStringLiteral("EZCad/PARAM")));
        return dir.filePath(QStringLiteral("EZCad/plug/markcfg"));
    }();
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    writeAll(config, bytes);
    writeAll(dir.filePath(QStringLiteral("EZCad/PARAM/MarkParam.lib")), bytes);

    EzCadConfigImport ezcad;
    run(ezcad, config);
    TolvexConfigImport tolvex;
    run(tolvex, config);
    return 0;
}
