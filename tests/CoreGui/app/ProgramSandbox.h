#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

// A private home for one in-process run of the program: configuration, data and runtime folders
// of its own, a command port nobody else uses, the offscreen platform, and the program's argv.
// The program works its preferences folder out once per process, so every run in one process
// gets the same folder, emptied: a later run must not look for its preferences in an earlier
// run's folder.
class ProgramSandbox
{
public:
    ProgramSandbox() : home(processHome())
    {
        QDir(home.path()).removeRecursively();
        QDir().mkpath(runtimeDir());
        QFile::setPermissions(runtimeDir(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        set("HOME", home.path());
        set("XDG_RUNTIME_DIR", runtimeDir());
        set("XDG_CONFIG_HOME", home.path() + QStringLiteral("/.config"));
        set("XDG_DATA_HOME", home.path() + QStringLiteral("/.local/share"));
        set("XDG_DOCUMENTS_DIR", home.path() + QStringLiteral("/Documents"));
        set("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
        // Away from the real program's port and from other test processes: the port the shared
        // test main gave this program, free and held for it alone.
        if (qEnvironmentVariableIsEmpty("ZT_COMMAND_PORT"))
            set("ZT_COMMAND_PORT", QString::number(30000 + getpid() % 20000));
        qunsetenv("ZT_SETTINGSFOLDER");
    }

    QString runtimeDir() const { return home.path() + QStringLiteral("/runtime"); }
    QString path(const QString &name) const { return home.filePath(name); }

    bool writeFile(const QString &name, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile f(path(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

    // argv for RunZentrel; the strings live as long as the sandbox.
    char **argv(const QStringList &args)
    {
        m_args.clear();
        m_args.push_back(QByteArray("Zentrel"));
        for (const QString &a : args)
            m_args.push_back(a.toLocal8Bit());
        m_argv.clear();
        for (QByteArray &a : m_args)
            m_argv.push_back(a.data());
        m_argv.push_back(nullptr);
        return m_argv.data();
    }
    int argc() const { return static_cast<int>(m_args.size()); }

    QDir home;

private:
    static QString processHome()
    {
        static QTemporaryDir dir;
        // Without it (a full disk) the path is empty, and emptying "" empties the working folder.
        if (!dir.isValid()) {
            std::fprintf(stderr, "ProgramSandbox: no temporary folder: %s\n", qPrintable(dir.errorString()));
            std::abort();
        }
        return dir.path();
    }
    static void set(const char *name, const QString &value) { qputenv(name, value.toLocal8Bit()); }
    std::vector<QByteArray> m_args;
    std::vector<char *> m_argv;
};
