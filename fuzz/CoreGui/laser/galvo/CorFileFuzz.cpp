// A lens correction file as a user may pick it: the header and the tables are read without a
// crash, a valid file has a usable field size and tables come whole.
#include "GalvoCorrectionFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("lens.cor"));
    {
        QFile f(path);
        const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            std::abort();
    }
    GalvoCorrectionFile file;
    file.setFileName(path);
    if (!file.isValid())
        return 0;
    if (file.format == 2 && !(std::isfinite(file.fieldSize) && file.fieldSize > 0.0))
        std::abort();
    QVector<uint16_t> first, second;
    if (file.tables(first, second)) {
        if (!file.hasTable() || first.size() != GalvoCorrectionFile::GridPoints
            || second.size() != GalvoCorrectionFile::GridPoints)
            std::abort();
    }
    return 0;
}
