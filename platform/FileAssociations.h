#pragma once

#include <QString>
#include <QStringList>

#include <functional>

enum KeyRoot { KeyRoot_CurrentUser };

// Registers the project file types for the current user: the key entries in the user's key
// store, and the desktop's way (a shared-mime-info package and a desktop entry in the user's
// data folder). Writes only what differs and refreshes the desktop caches only after a change.
class FileAssociations
{
public:
    // Runs a desktop tool (program, arguments); true when it ran and succeeded.
    using ToolRunner = std::function<bool(const QString &, const QStringList &)>;

    struct Paths
    {
        QString keyStoreFile;
        QString dataHome;    // the user's data folder, holding mime/ and applications/
        QString programPath; // the program file that opens the documents
        ToolRunner runTool;
    };

    static Paths defaultPaths();

    explicit FileAssociations(const Paths &paths);

    void registerAll();

    bool setRegistryString(KeyRoot root, const QString &key, const QString &value);
    bool deleteRegistryKey(KeyRoot root, const QString &key);
    static QString associationName(const QString &key);

    // What the last registerAll did: whether the shell was told, and which tools ran.
    bool notifiedShell() const { return m_notified; }
    QStringList toolsRun() const { return m_toolsRun; }

    static QString openCommand(const QString &programPath);
    static QString desktopExecQuote(const QString &programPath);
    QString mimePackagePath() const;
    QString desktopEntryPath() const;
    static const char *const MimeType;

private:
    bool writeIfChanged(const QString &path, const QByteArray &content);
    bool registerDesktopFiles();
    void runTool(const QString &program, const QStringList &args);

    Paths m_paths;
    bool m_notified = false;
    QStringList m_toolsRun;
};

void RegisterFileAssociations();
bool DeleteRegistryKey(KeyRoot root, const QString &key);
bool SetRegistryString(KeyRoot root, const QString &key, const QString &value);
