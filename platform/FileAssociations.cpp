#include "FileAssociations.h"

#include "SaveFileWriter.h"
#include "UserKeyStore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

const char *const FileAssociations::MimeType = "application/x-zentrel-project";

namespace {

const char ProgId[] = "Zentrel.Zentrel.1";

bool runDesktopTool(const QString &program, const QStringList &args)
{
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        qDebug().noquote() << QStringLiteral("%1 not found; desktop caches not refreshed").arg(program);
        return false;
    }
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QByteArray mimePackage()
{
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                             "  <mime-type type=\"application/x-zentrel-project\">\n"
                             "    <comment>Zentrel project</comment>\n"
                             "    <sub-class-of type=\"text/plain\"/>\n"
                             "    <glob pattern=\"*.ztrl\"/>\n"
                             "    <glob pattern=\"*.ztrl2\"/>\n"
                             "  </mime-type>\n"
                             "</mime-info>\n");
}

} // namespace

FileAssociations::Paths FileAssociations::defaultPaths()
{
    Paths p;
    p.keyStoreFile = UserKeyStore::defaultPath();
    p.dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    p.programPath = QCoreApplication::applicationFilePath();
    p.runTool = runDesktopTool;
    return p;
}

FileAssociations::FileAssociations(const Paths &paths) : m_paths(paths)
{
}

QString FileAssociations::openCommand(const QString &programPath)
{
    QString path = programPath;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QLatin1Char('"') + path + QLatin1String("\" \"%1\"");
}

// Desktop entry quoting: inside double quotes '"', '`', '$' and '\' take a backslash; then the
// value itself escapes every backslash once more, and '%' is doubled for the field codes.
QString FileAssociations::desktopExecQuote(const QString &programPath)
{
    QString quoted;
    for (QChar c : programPath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted.append(QLatin1Char('\\'));
        quoted.append(c);
    }
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('%'), QLatin1String("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString FileAssociations::mimePackagePath() const
{
    return m_paths.dataHome + QLatin1String("/mime/packages/zentrel-project.xml");
}

QString FileAssociations::desktopEntryPath() const
{
    return m_paths.dataHome + QLatin1String("/applications/zentrel.desktop");
}

// A key of the program's own association store as the log names it: the path below the
// classes folder, with slashes ("Software\\Classes\\.ztrl\\Content Type" is ".ztrl/Content Type").
QString FileAssociations::associationName(const QString &key)
{
    QString name = key;
    const QString classes = QStringLiteral("Software\\Classes\\");
    if (name.startsWith(classes, Qt::CaseInsensitive))
        name.remove(0, classes.size());
    return name.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

bool FileAssociations::deleteRegistryKey(KeyRoot, const QString &key)
{
    UserKeyStore store(m_paths.keyStoreFile);
    QString error;
    switch (store.deleteKey(key, &error)) {
    case UserKeyStore::Status_Ok: qDebug() << "removed old user association"; break;
    case UserKeyStore::Status_NotFound: qDebug() << "no old user association found"; break;
    case UserKeyStore::Status_Error: qDebug().noquote() << error; break;
    }
    return true;
}

bool FileAssociations::setRegistryString(KeyRoot, const QString &key, const QString &value)
{
    UserKeyStore store(m_paths.keyStoreFile);
    QString old;
    int type = UserKeyStore::Type_None;
    QString error;
    const UserKeyStore::Status st = store.readDefault(key, &old, &type, &error);
    if (st == UserKeyStore::Status_Error)
        qDebug().noquote() << QStringLiteral("Error: reading association %1: %2").arg(associationName(key), error);
    const bool existed = st == UserKeyStore::Status_Ok;
    if (existed) {
        if (type != UserKeyStore::Type_String)
            qDebug().noquote() << QStringLiteral("Error: association %1 holds a value of type %2").arg(associationName(key)).arg(type);
        else if (old == value) {
            qDebug().noquote() << QStringLiteral("Association %1 is already \"%2\"").arg(associationName(key), value);
            return false;
        }
    }
    if (!store.createKey(key, &error)) {
        qDebug().noquote() << QStringLiteral("Error: adding association %1: %2").arg(associationName(key), error);
        return true;
    }
    if (!store.setDefault(key, value, &error))
        qDebug().noquote() << QStringLiteral("Error: storing association %1: %2").arg(associationName(key), error);
    if (existed && type == UserKeyStore::Type_String)
        qDebug().noquote() << QStringLiteral("Association %1 changed from \"%2\" to \"%3\"").arg(associationName(key), old, value);
    else
        qDebug().noquote() << QStringLiteral("Association %1 set to \"%2\"").arg(associationName(key), value);
    return true;
}

void FileAssociations::registerAll()
{
    m_notified = false;
    m_toolsRun.clear();
    const QString progId = QLatin1String(ProgId);
    deleteRegistryKey(KeyRoot_CurrentUser,
                      QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.ztrl\\UserChoice"));
    deleteRegistryKey(KeyRoot_CurrentUser,
                      QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.ztrl2\\UserChoice"));

    const QString entries[][2] = {
        {QStringLiteral("Software\\Classes\\.ztrl"), progId},
        {QStringLiteral("Software\\Classes\\.ztrl2"), progId},
        {QStringLiteral("Software\\Classes\\.ztrl\\Content Type"), QStringLiteral("text/plain")},
        {QStringLiteral("Software\\Classes\\.ztrl\\PerceivedType"), QStringLiteral("text")},
        {QStringLiteral("Software\\Classes\\.ztrl2\\Content Type"), QStringLiteral("text/plain")},
        {QStringLiteral("Software\\Classes\\.ztrl2\\PerceivedType"), QStringLiteral("text")},
        {QStringLiteral("Software\\Classes\\.ztrl\\OpenWithProgIds\\") + progId, QString()},
        {QStringLiteral("Software\\Classes\\.ztrl2\\OpenWithProgIds\\") + progId, QString()},
        {QStringLiteral("Software\\Classes\\") + progId, QStringLiteral("Zentrel")},
        {QStringLiteral("Software\\Classes\\") + progId + QStringLiteral("\\Shell\\Open\\Command"),
         openCommand(m_paths.programPath)},
    };
    bool changed = false;
    for (const auto &e : entries)
        changed |= setRegistryString(KeyRoot_CurrentUser, e[0], e[1]);
    changed |= registerDesktopFiles();
    m_notified = changed;
}

bool FileAssociations::writeIfChanged(const QString &path, const QByteArray &content)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content)
        return false;
    existing.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    if (!SaveFileWriter::write(path, content, &error)) {
        qDebug().noquote() << QStringLiteral("Error: cannot write %1: %2").arg(path, error);
        return false;
    }
    return true;
}

// The desktop part never touches mimeapps.list, so a default application the user chose stays.
bool FileAssociations::registerDesktopFiles()
{
    if (m_paths.dataHome.isEmpty())
        return false;
    const bool mimeChanged = writeIfChanged(mimePackagePath(), mimePackage());
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Zentrel\n"
                                         "Comment=Laser cutting and engraving\n"
                                         "Exec=%1 %f\n"
                                         "MimeType=%2;\n"
                                         "Terminal=false\n"
                                         "Categories=Graphics;Engineering;\n")
                              .arg(desktopExecQuote(m_paths.programPath), QLatin1String(MimeType));
    const bool entryChanged = writeIfChanged(desktopEntryPath(), entry.toUtf8());
    if (mimeChanged)
        runTool(QStringLiteral("update-mime-database"), {m_paths.dataHome + QLatin1String("/mime")});
    if (entryChanged)
        runTool(QStringLiteral("update-desktop-database"), {m_paths.dataHome + QLatin1String("/applications")});
    return mimeChanged || entryChanged;
}

void FileAssociations::runTool(const QString &program, const QStringList &args)
{
    m_toolsRun.append(program);
    if (m_paths.runTool && !m_paths.runTool(program, args))
        qDebug().noquote() << QStringLiteral("%1 failed").arg(program);
}

void RegisterFileAssociations()
{
    FileAssociations(FileAssociations::defaultPaths()).registerAll();
}

bool DeleteRegistryKey(KeyRoot root, const QString &key)
{
    return FileAssociations(FileAssociations::defaultPaths()).deleteRegistryKey(root, key);
}

bool SetRegistryString(KeyRoot root, const QString &key, const QString &value)
{
    return FileAssociations(FileAssociations::defaultPaths()).setRegistryString(root, key, value);
}
