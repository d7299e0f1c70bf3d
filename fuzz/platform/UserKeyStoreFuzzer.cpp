// The per-user key store file as it may be found on disk, through reads, writes and deletes.
#include "UserKeyStore.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

// Each input becomes the whole store file, and the first read picks the path: after an error
// status a write and a delete must leave the bytes untouched, while after any other status a new
// default must be stored and read back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Shared by all runs in the process; opening with WriteOnly truncates, so no tail of a longer
    // earlier input survives.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("userkeys.json"));
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<int>(size));
    {
        // The scope closes the file, flushing the bytes before the store reads the path.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        f.write(bytes);
    }
    UserKeyStore store(path);
    QString value, error;
    int type = 0;
    const UserKeyStore::Status st = store.readDefault(QStringLiteral("Software\\Classes\\.ztrl"), &value, &type, &error);
    if (st == UserKeyStore::Status_Error) {
        // A store that cannot be read is never written over.
        store.setDefault(QStringLiteral("Software\\Classes\\.ztrl"), QStringLiteral("x"), &error);
        // Its result is ignored, since the byte comparison below decides.
        store.deleteKey(QStringLiteral("Software"), &error);
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.readAll() != bytes)
            std::abort();
        return 0;
    }
    if (!store.setDefault(QStringLiteral("Software\\Classes\\.ztrl2"), QStringLiteral("Zentrel.Zentrel.1"), &error))
        std::abort();
    if (store.readDefault(QStringLiteral("Software\\Classes\\.ztrl2"), &value, &type, &error) != UserKeyStore::Status_Ok
        || value != QLatin1String("Zentrel.Zentrel.1"))
        std::abort();
    store.deleteKey(QStringLiteral("Software\\Classes"), &error);
    return 0;
}
