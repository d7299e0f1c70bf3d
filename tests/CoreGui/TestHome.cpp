/*
 * Picks one home folder per process on the first call of root and publishes it through environment
 * variables before any test runs.
 */
#include "TestHome.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QString root()
{
    // Stays null when the path was inherited, so a process deletes only a folder it created
    // itself.
    static std::unique_ptr<QTemporaryDir> owned;
    static const QString path = [] {
        const QByteArray inherited = qgetenv("ZT_TEST_HOME");
        if (inherited.isEmpty())
            owned = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zt-test-home-XXXXXX"));
        const QString p = inherited.isEmpty() ? owned->path() : QFile::decodeName(inherited);
        const QByteArray r = QFile::encodeName(p);
        qputenv("ZT_TEST_HOME", r);
        qputenv("HOME", r);
        qputenv("XDG_CONFIG_HOME", r + "/.config");
        qputenv("XDG_DATA_HOME", r + "/.local/share");
        qputenv("XDG_CACHE_HOME", r + "/.cache");
        qputenv("ZT_SETTINGSFOLDER", r + "/settings");
        return p;
    }();
    return path;
}

class TestHomeEnvironment : public testing::Environment
{
public:
    void SetUp() override { root(); }
};

// Registered during static initialisation, since environments must be added before the tests
// start; GoogleTest takes ownership.
const auto *registered = testing::AddGlobalTestEnvironment(new TestHomeEnvironment);

} // namespace

QString TestHome::path(const QString &relative)
{
    return relative.isEmpty() ? root() : QDir(root()).filePath(relative);
}
