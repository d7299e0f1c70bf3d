// A profile list file as a user or another program may leave it, through the reader and the
// uses the profile manager makes of its entries.
#include "AppFolders.h"
#include "Profiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// The configuration location lies in a folder removed when the fuzzer exits.
void home()
{
    static QTemporaryDir dir;
    static bool ready = [](QTemporaryDir *d) {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(d->path()));
        static int argc = 1;
        static char name[] = "fuzz_profile_list";
        static char *argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Zentrel"));
        QDir().mkpath(d->path() + QStringLiteral("/Zentrel"));
        return true;
    }(&dir);
    (void)ready;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    home();
    {
        QFile f(ProfilesFile());
        if (!f.open(QIODevice::WriteOnly))
            std::abort();
        f.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    QVariantMap list;
    QString error;
    const bool ok = ReadProfiles(list, error);
    if (!ok && error.isEmpty())
        std::abort(); // a refused list always says why
    for (auto it = list.constBegin(); it != list.constEnd(); ++it) {
        const QVariantMap entry = it.value().toMap();
        (void)entry.value(QStringLiteral("name")).toString();
        (void)entry.value(QStringLiteral("icon")).toString();
        // Whatever the file says, only program-made keys may name folders.
        if (EnsureProfileDir(it.key()) && !it.key().isEmpty() && !IsValidProfileKey(it.key()))
            std::abort();
    }
    QString key, name, icon;
    bool isDefault = false;
    CurrentProfile(ProfileDir(QString()), key, name, icon, isDefault);
    return 0;
}
