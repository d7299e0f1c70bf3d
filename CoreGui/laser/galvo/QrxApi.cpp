/*
 * Fills the process-wide function table from a shared library opened at run time, or from a
 * substitute fill function. The loader state holds the opened library between load and unload,
 * because the table's pointers lead into its code. The loaded flag turns a repeated load or unload
 * away early.
 */
#include "QrxApi.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include <memory>

namespace {

const char libraryFile[] = "libqrx2dllx64.so";

struct LoaderState
{
    std::unique_ptr<QLibrary> library;
    QString pathOverride;
    QrxFakeLibrary fake = nullptr;
};

LoaderState &loader()
{
    static LoaderState s;
    return s;
}

std::unique_ptr<QLibrary> openLibrary()
{
    QStringList candidates;
    if (!loader().pathOverride.isEmpty()) {
        candidates << loader().pathOverride;
    } else {
        // The program's folder is known only once an application object exists; without one, just
        // the bare name is tried.
        if (QCoreApplication::instance())
            candidates << QDir(QCoreApplication::applicationDirPath()).filePath(QLatin1String(libraryFile));
        candidates << QLatin1String(libraryFile);
    }
    for (const QString &file : candidates) {
        auto lib = std::make_unique<QLibrary>(file);
        if (lib->load())
            return lib;
    }
    return nullptr;
}

} // namespace

int QrxApi::entryCount()
{
    int n = 0;
#define QRX_API_COUNT(name) ++n;
    QRX_API_ENTRIES(QRX_API_COUNT)
#undef QRX_API_COUNT
    return n;
}

int QrxApi::setEntryCount() const
{
    int n = 0;
// The comparison binds tighter than +=, so a set entry adds 1 and a null one 0.
#define QRX_API_SET(name) n += name != nullptr;
    QRX_API_ENTRIES(QRX_API_SET)
#undef QRX_API_SET
    return n;
}

QrxApi &qrxApi()
{
    static QrxApi api;
    return api;
}

int loadQrxLibrary()
{
    QrxApi &api = qrxApi();
    if (api.loaded)
        return -2;
    if (loader().fake) {
        loader().fake(api);
        api.loaded = true;
        return 0;
    }
    std::unique_ptr<QLibrary> lib = openLibrary();
    if (!lib)
        return -1;
    // A name the library does not export leaves its entry empty.
#define QRX_API_RESOLVE(name) api.name = reinterpret_cast<QrxFn_##name>(lib->resolve(#name));
    // Assigns every entry, so pointers left from an earlier load are overwritten.
    QRX_API_ENTRIES(QRX_API_RESOLVE)
#undef QRX_API_RESOLVE
    loader().library = std::move(lib);
    api.loaded = true;
    return 0;
}

void unloadQrxLibrary()
{
    QrxApi &api = qrxApi();
    if (!api.loaded)
        return;
    // Null after a substitute fill, which opened no file.
    if (loader().library)
        loader().library->unload();
    loader().library.reset();
    api.loaded = false;
}

void setQrxLibraryPath(const QString &path)
{
    // Read only when a file is opened, so a held library stays as it is.
    loader().pathOverride = path;
}

void setQrxFakeLibrary(QrxFakeLibrary fill)
{
    loader().fake = fill;
}
