// ZTFileDialog: shows the desktop's open or save dialog for the main program. The request file
// named by the only argument is read, the dialog shown, and the chosen paths written back over
// the request; the exit code is the chosen filter, or -1 (cancelled), -2 (request unreadable or
// unwritable), -3 (nothing chosen with several allowed).
#include "FileDialogRequestReader.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace {

// ZT_FILEDIALOG_SCRIPT names a file for tests: it says what to choose ("select <path>" lines,
// "filter <index>", or "cancel"), and the dialog's set-up is written over it before it closes.
struct DialogScript
{
    QString path;
    QStringList select;
    int filter = -1;
    bool cancel = false;
};

bool readScript(DialogScript &script)
{
    script.path = qEnvironmentVariable("ZT_FILEDIALOG_SCRIPT");
    if (script.path.isEmpty())
        return false;
    QFile f(script.path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(QLatin1String("select ")))
            script.select.append(line.mid(7));
        else if (line.startsWith(QLatin1String("filter ")))
            script.filter = line.mid(7).toInt();
        else if (line == QLatin1String("cancel"))
            script.cancel = true;
    }
    return true;
}

void playScript(QFileDialog &dialog, const DialogScript &script)
{
    QStringList setUp;
    setUp << QStringLiteral("mode=") + (dialog.acceptMode() == QFileDialog::AcceptSave ? "save" : "open");
    const char *files = dialog.fileMode() == QFileDialog::ExistingFiles ? "many"
                        : dialog.fileMode() == QFileDialog::AnyFile     ? "any"
                                                                        : "one";
    setUp << QStringLiteral("files=") + QLatin1String(files);
    setUp << QStringLiteral("confirm-overwrite=") +
                 (dialog.testOption(QFileDialog::DontConfirmOverwrite) ? "no" : "yes");
    setUp << QStringLiteral("title=") + dialog.windowTitle();
    for (const QString &f : dialog.nameFilters())
        setUp << QStringLiteral("filter=") + f;
    setUp << QStringLiteral("selected-filter=") + dialog.selectedNameFilter();
    setUp << QStringLiteral("folder=") + dialog.directory().absolutePath();
    const QLineEdit *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    setUp << QStringLiteral("name=") + (name ? name->text() : QString());
    setUp << QStringLiteral("suffix=") + dialog.defaultSuffix();
    const QWindow *parent = dialog.windowHandle() ? dialog.windowHandle()->transientParent() : nullptr;
    setUp << QStringLiteral("parent=%1").arg(parent ? quint64(parent->winId()) : 0);
    QFile out(script.path);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(setUp.join(QLatin1Char('\n')).toUtf8() + '\n');
    out.close();

    if (script.cancel) {
        dialog.reject();
        return;
    }
    if (script.filter >= 0 && script.filter < dialog.nameFilters().size())
        dialog.selectNameFilter(dialog.nameFilters().at(script.filter));
    if (script.select.size() == 1) {
        dialog.selectFile(script.select.first());
    } else if (!script.select.isEmpty()) {
        // Several files of one folder, typed as the user would type them.
        dialog.setDirectory(QFileInfo(script.select.first()).absolutePath());
        QStringList quoted;
        for (const QString &p : script.select)
            quoted.append(QLatin1Char('"') + QFileInfo(p).fileName() + QLatin1Char('"'));
        if (QLineEdit *edit = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(quoted.join(QLatin1Char(' ')));
    }
    // A choice the dialog refuses comes with its own message box, which closes as the user
    // would close it; the dialog then ends as cancelled.
    auto *closer = new QTimer(&dialog);
    QObject::connect(closer, &QTimer::timeout, &dialog, [&dialog] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal != &dialog)
            modal->close();
    });
    closer->start(50);
    // QFileDialog keeps its override protected; the call still reaches it.
    static_cast<QDialog &>(dialog).accept();
    closer->stop();
    if (dialog.isVisible())
        dialog.reject();
}

// The owner window becomes the dialog's transient parent where the platform knows foreign
// windows (X11); elsewhere the dialog stands alone.
std::unique_ptr<QWindow> setOwner(QFileDialog &dialog, qint64 owner)
{
    if (owner == 0 || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    std::unique_ptr<QWindow> foreign(QWindow::fromWinId(WId(owner)));
    if (foreign) {
        dialog.winId();
        if (dialog.windowHandle())
            dialog.windowHandle()->setTransientParent(foreign.get());
    }
    return foreign;
}

int run(const QString &requestPath)
{
    QFile in(requestPath);
    if (requestPath.isEmpty() || !in.open(QIODevice::ReadOnly))
        return -2;
    if (in.size() > MaxFileDialogRequestBytes)
        return -2;
    FileDialogRequestFields request;
    if (!ReadFileDialogRequest(in.read(MaxFileDialogRequestBytes + 1), request))
        return -2;
    in.close();

    QFileDialog dialog(nullptr, request.title);
    DialogScript script;
    const bool scripted = readScript(script);
    // The test's choice goes through the dialog's own widgets.
    if (scripted)
        dialog.setOption(QFileDialog::DontUseNativeDialog);
    const QStringList filters = QtNameFilters(request.filterParts);
    dialog.setNameFilters(filters);
    if (request.filterIndex >= 0 && request.filterIndex < filters.size())
        dialog.selectNameFilter(filters.at(request.filterIndex));
    if (!request.folder.isEmpty())
        dialog.setDirectory(request.folder);
    if (request.save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (!request.extension.isEmpty())
        dialog.setDefaultSuffix(request.extension);
    if (!request.name.isEmpty())
        dialog.selectFile(request.name);

    const std::unique_ptr<QWindow> owner = setOwner(dialog, request.owner);
    if (scripted)
        QTimer::singleShot(0, &dialog, [&dialog, &script] { playScript(dialog, script); });
    // Cancel leaves the request as the main program wrote it.
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    const QStringList chosen = dialog.selectedFiles();
    int index = filters.indexOf(dialog.selectedNameFilter());

    QFile out(requestPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -2;
    if (chosen.isEmpty() && request.multiple)
        return -3;
    QStringList paths;
    for (const QString &p : chosen)
        paths.append(QFileInfo(p).absoluteFilePath());
    if (out.write(FileDialogAnswer(paths)) < 0 || !out.flush())
        return -2;
    out.close();
    // The exit code carries one byte; negative values are the failures.
    return qBound(0, index, 127);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    return run(argc > 1 ? QFile::decodeName(argv[1]) : QString());
}
