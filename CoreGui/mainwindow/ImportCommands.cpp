/*
 * Brings files into the design and writes shapes or pictures out. importFile turns one file into a
 * shape the caller owns: a picture is decoded into a BitmapShape, anything else goes to a
 * Translator chosen by extension, with reading and parsing off the GUI thread. openOrImportProject
 * puts that shape into the document, as an undo group or directly, and importCommand runs it for
 * each chosen file. exportCommand sends the selection, or else the whole project, to a Translator
 * or to exportBitmap. The document, preferences and most callbacks come from the context, which is
 * checked before use because parts of it may be unset.
 */
#include "ImportCommands.h"

#include "AITranslator.h"
#include "AppFolders.h"
#include "BackgroundWork.h"
#include "BitmapShape.h"
#include "DebugLog.h"
#include "FileDialogs.h"
#include "GroupShape.h"
#include "KeyboardModifiers.h"
#include "MainWindowTr.h"
#include "MessageBoxes.h"
#include "NumericEntryDialog.h"
#include "Palette.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectCommands.h"
#include "ProgressReporter.h"
#include "ProjectDocument.h"
#include "SaveFileWriter.h"
#include "Shape.h"
#include "ShapeList.h"
#include "Translator.h"
#include "TranslatorDescriptor.h"
#include "UndoChangeSelection.h"
#include "UndoImportShape.h"
#include "UndoManager.h"
#include "UndoUngroupShapes.h"
#include "VariableTextFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QDebug>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QMetaObject>
#include <QSaveFile>
#include <QThread>

#include <atomic>
#include <exception>
#include <memory>

namespace {

const QString Program = QStringLiteral("Zentrel");

// A reader's questions asked from the import's worker thread: each is put to the questions in
// place before, on the GUI thread, and the worker waits for the answer.
class GuiThreadImportQuestions : public ImportQuestions
{
public:
    explicit GuiThreadImportQuestions(ImportQuestions *previous) : m_previous(previous) {}
    ImportQuestions *previous() const { return m_previous; }

    bool controlHeld() override
    {
        bool held = false;
        // The worker is blocked until the call returns, so capturing the local by reference is
        // sound.
        onGuiThread([&] { held = m_previous->controlHeld(); });
        return held;
    }
    int askPageNumber(int count) override
    {
        int page = 0;
        BackgroundWork::askOnGuiThread([&] { page = m_previous->askPageNumber(count); });
        // Page 0 stands for Cancel, as ImportCommands::askPageNumber returns it. The flag lets
        // importFile tell a cancelled question from a file without shapes.
        if (page <= 0)
            m_declined = true;
        return page;
    }
    // A question was answered with Cancel: an empty result is the user's, not the file's.
    bool declined() const { return m_declined; }

private:
    template <typename F>
    static void onGuiThread(F ask)
    {
        QCoreApplication *app = QCoreApplication::instance();
        // A blocking queued call to the thread it is made from would wait for itself for ever, so
        // on the GUI thread the question is asked directly.
        if (!app || QThread::currentThread() == app->thread())
            ask();
        else
            QMetaObject::invokeMethod(app, ask, Qt::BlockingQueuedConnection);
    }

    ImportQuestions *m_previous;
    // Atomic because the question may be answered on the worker while the flag is read on the GUI
    // thread.
    std::atomic<bool> m_declined{false};
};

} // namespace

ImportCommands::ImportCommands(Context context) : m_ctx(std::move(context))
{
    // Tests may hand in a factory of their own. The direction is 1 for an import and 0 for an
    // export, as importFile and exportCommand pass it.
    if (!m_ctx.createTranslator)
        m_ctx.createTranslator = [](const QString &extension, int direction) {
            return TranslatorDescriptor::createTranslator(extension, direction);
        };
}

void ImportCommands::message(const QString &text, int kind)
{
    if (m_ctx.postMessage)
        m_ctx.postMessage(text, kind);
}

QString ImportCommands::openFailedText(const QString &path, const QString &reason)
{
    const QString text = tr("There was an error opening %1").arg(path);
    // With no reason known, the text ends after the path instead of with a colon and an empty
    // line.
    return reason.isEmpty() ? text : text + QStringLiteral(":\n") + reason;
}

// The result counts only when this returns true; after a read error the bytes may hold just the
// first part of the file. The error pointer may be null.
bool ImportCommands::readWholeFile(const QString &path, QByteArray *bytes, QString *error)
{
    // Read, not mapped: a file cut short under a mapping would fault on access. Only a regular
    // file: a pipe or a device would keep the reader waiting for ever.
    const QFileInfo info(path);
    if (!info.isFile()) {
        if (error)
            *error = info.exists() ? tr("%1 is not a file").arg(path) : tr("The file does not exist.");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    *bytes = file.readAll();
    // readAll returns what it got even when reading broke off, so the file's error state has to be
    // asked separately.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

void ImportCommands::centreOn(Shape *shape, Point2 point)
{
    if (!shape)
        return;
    const Point2 centre = shape->boundingBox().center();
    // Moves by the difference of the centres: a box centred on (10, 5) sent to (50, 50) is
    // translated by (40, 45).
    shape->translate(Point2(point.x - centre.x, point.y - centre.y));
}

bool ImportCommands::controlHeld()
{
    return KeyboardModifiers::ctrlHeld();
}

int ImportCommands::askPageNumber(int count)
{
    NumericEntryDialog dialog(m_ctx.parent);
    dialog.setWindowTitle(QCoreApplication::translate("PDF_Import", "Enter page number"));
    dialog.setLabelText(QCoreApplication::translate("PDF_Import", "Page Number (1 to %1)").arg(count));
    dialog.setRange(1, count);
    dialog.setValue(1);
    dialog.selectValue();
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    // Returns 1 to count, or 0 for Cancel, which the caller takes as declined.
    return qMin(dialog.value(), count);
}

// Returns a shape the caller has to place or delete, or null when the file failed, held nothing or
// was cancelled. Quiet replaces the boxes about the file with status messages or silence and asks
// the reader's questions of nobody.
Shape *ImportCommands::importFile(const QString &path, Point2 point, bool centreOnPoint, bool quiet)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // A pipe or a device would block the reader for good, a folder is no design.
    if (info.exists() && !info.isFile()) {
        if (!quiet)
            ShowCriticalMessage(tr("Open failed"), tr("'%1' is not a file and was not opened.").arg(path), false,
                                true, m_ctx.parent);
        return nullptr;
    }
    // Pictures are handled before the translator lookup, so they need no translator for their
    // extension.
    if (imageFileKind(path)) {
        auto bitmap = std::make_unique<BitmapShape>();
        bitmap->cutSetting = currentLayerCutSetting(true);
        // A large picture takes seconds to decode: that runs off the GUI thread like any other
        // import; only storing the decoded image (into the document's cache) runs here.
        QByteArray bytes;
        QImage decoded;
        bool read = false;
        QString reason;
        ProgressReporter::Options options;
        options.label = tr("Importing %1...").arg(info.fileName());
        options.maximum = 0;
        options.minimumDurationMs = 500;
        options.cancellable = true;
        const bool finished = BackgroundWork::run(options, [&](BackgroundWork::Control &control) {
            // The worker touches only the locals declared above, which outlive the run. The chain
            // stops at the first failure, and a cancel after reading saves the decoding.
            read = readWholeFile(path, &bytes, &reason) && !control.canceled()
                   && BitmapShape::decodeImageData(bytes, &decoded, &reason);
        });
        // Tested before read, because a cancelled run also leaves read false and would otherwise
        // be reported as a failed open.
        if (!finished) {
            message(tr("Import cancelled"), 0);
            return nullptr;
        }
        bitmap->fileName = path;
        // The undecoded bytes go along with the image. If storing fails after a good decode,
        // reason may be empty, and openFailedText then names just the path.
        if (!read || !bitmap->loadDecodedImage(decoded, bytes, true)) {
            if (!quiet)
                ShowCriticalMessage(tr("Open failed"), openFailedText(path, reason), false, true, m_ctx.parent);
            return nullptr;
        }
        // A picture has no coordinates of its own: it lands on the point whatever the caller's
        // centring wish (the command port's import asks none), unless Shift is held.
        if (!KeyboardModifiers::shiftHeld())
            centreOn(bitmap.get(), point);
        // Ownership passes to the caller here; until now an early return frees the bitmap.
        return bitmap.release();
    }
    std::unique_ptr<Translator> translator(m_ctx.createTranslator(suffix, 1));
    if (!translator) {
        if (!quiet)
            ShowCriticalMessage(tr("Open failed"),
                                tr("%1 doesn't recognize the extension %2\nin filename: %3").arg(Program, suffix, path),
                                false, true, m_ctx.parent);
        return nullptr;
    }
    // Preferences and document are set on the GUI thread before the worker starts using the
    // translator.
    translator->setPrefs(m_ctx.prefs);
    translator->setDocument(m_ctx.document ? m_ctx.document() : nullptr);
    // Reading and parsing run off the GUI thread, so a large file leaves the window painting;
    // its progress shows after half a second, and Cancel drops whatever was read, leaving the
    // design as it was. A reader's question goes to the GUI thread and waits for its answer.
    QElapsedTimer timer;
    timer.start();
    bool read = false;
    QString reason;
    Shape *shape = nullptr;
    QString thrown;
    bool threw = false;
    ProgressReporter::Options options;
    options.label = tr("Importing %1...").arg(info.fileName());
    options.maximum = 0;
    options.minimumDurationMs = 500;
    options.cancellable = true;
    bool finished = false;
    bool declined = false;
    {
        // A quiet import asks nothing: the reader takes its defaults (a PDF's first page).
        GuiThreadImportQuestions questions(this);
        // The questions object lives only in this block while the translator lives on, so the
        // pointer is set back to null before the block ends.
        translator->questions = quiet ? nullptr : &questions;
        finished = BackgroundWork::run(options, [&](BackgroundWork::Control &control) {
            QByteArray bytes;
            read = readWholeFile(path, &bytes, &reason);
            // A cancel that arrives during reading is noticed here, before the parser starts.
            if (!read || control.canceled())
                return;
            // An exception must not leave the worker's function. It is kept as a flag and a text,
            // and the box is shown later on the GUI thread.
            try {
                shape = translator->importShapes(bytes.constData(), bytes.size());
            } catch (const std::exception &e) {
                threw = true;
                thrown = QString::fromLocal8Bit(e.what());
            } catch (...) {
                threw = true;
                thrown = QStringLiteral("an unknown exception");
            }
        });
        translator->questions = nullptr;
        declined = questions.declined();
    }
    // The order of these tests matters. A cancelled run comes first, and a shape finished in spite
    // of it is deleted. A declined question counts as cancelled only without a shape and without
    // an exception: Cancel in the page dialog gives "Import cancelled", not "No shapes could be
    // read", while a reader that threw is still reported below.
    if (!finished || (declined && !shape && !threw)) {
        delete shape;
        message(tr("Import cancelled"), 0);
        return nullptr;
    }
    if (!read) {
        if (!quiet)
            ShowCriticalMessage(tr("Open failed"), openFailedText(path, reason), false, true, m_ctx.parent);
        return nullptr;
    }
    if (threw) {
        qWarning() << "Import of" << path << "threw:" << thrown;
        if (!quiet)
            ShowCriticalMessage(tr("Import Crash"),
                                tr("The import failed spectacularly.\nThe crash has been averted, but we recommend "
                                   "that you save and restart %1.")
                                    .arg(Program),
                                false, true, m_ctx.parent);
        return nullptr;
    }
    if (!shape) {
        message(tr("Nothing imported"), 0);
        // A reader that set a title explains the empty result itself. Otherwise the general text
        // is used, with the reader's message added if there is one.
        if (!quiet && !translator->nullTitle.isEmpty()) {
            ShowCriticalMessage(translator->nullTitle, translator->nullMessage, false, true, m_ctx.parent);
        } else if (!quiet) {
            QString text = tr("No shapes could be read from '%1'.").arg(QDir::toNativeSeparators(path));
            if (!translator->nullMessage.isEmpty())
                text += QStringLiteral("\n\n") + translator->nullMessage;
            ShowWarningMessage(tr("Nothing imported"), text, false, true, m_ctx.parent);
        }
        return nullptr;
    }
    // The time runs from before the worker started, so it includes any wait for the user's answer
    // to a reader's question.
    const qint64 ms = timer.elapsed();
    if (DebugLogging())
        qDebug() << "Import: " << ms << " msecs";
    message(tr("File imported in %1 milliseconds").arg(ms), 0);
    // What the reader had to leave out is said, not passed over.
    if (!translator->importNotes.isEmpty()) {
        const QString notes = translator->importNotes.join(QLatin1Char('\n'));
        if (quiet)
            message(notes, 0);
        else
            ShowWarningMessage(tr("Imported in part"),
                               tr("Not all of '%1' could be imported.").arg(QDir::toNativeSeparators(path))
                                   + QStringLiteral("\n\n") + notes,
                               false, true, m_ctx.parent);
    }
    // The reader's notes and messages have been used by now; from here on only the shape is
    // needed.
    translator.reset();
    const Rect2 box = shape->boundingBox();
    // Either side alone is enough, and a size exactly at the limit still passes. The shape is
    // imported at its size all the same; the text only points to the likely cause.
    if (box.width > MaxShownSizeMm || box.height > MaxShownSizeMm) {
        const QString text = tr("'%1' is %2 mm wide and %3 mm high, more than the Width and Height fields can show "
                                "(%4 mm). Check the units the file was drawn in.")
                                 .arg(QDir::toNativeSeparators(path), QString::number(double(box.width), 'f', 1),
                                      QString::number(double(box.height), 'f', 1))
                                 .arg(double(MaxShownSizeMm), 0, 'f', 0);
        if (quiet)
            message(text, 0);
        else
            ShowWarningMessage(tr("Large design"), text, false, true, m_ctx.parent);
    }
    // Unlike a picture, a design has coordinates of its own and keeps them unless the caller asks
    // for centring. Holding Shift keeps them too.
    if (centreOnPoint && !KeyboardModifiers::shiftHeld())
        centreOn(shape, point);
    if (shape->type() == Shape::Kind_Group && m_ctx.prefs && m_ctx.prefs->groupImportedShapes) {
        auto *group = static_cast<GroupShape *>(shape);
        // A group around a single shape serves no purpose, so the child takes its place. The child
        // is detached before the group is deleted, and the group's transform is folded into its
        // own so that it stays where it was. With the grouping preference off this is left to
        // openOrImportProject, which ungroups.
        if (group->childCount() == 1) {
            Shape *child = group->firstChild();
            group->removeChild(child, false);
            child->setTransform(child->transform * group->transform);
            delete group;
            shape = child;
        }
    }
    return shape;
}

bool ImportCommands::openOrImportProject(const QString &path, Point2 point, bool asUndoStep, bool unattended)
{
    const QFileInfo info(path);
    ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr;
    // Asked only when a project file is about to be imported into an empty or absent document and
    // a user is there to answer. With shapes already present, an import is taken as meant.
    if (ProjectCommands::isProjectPath(path) && (!doc || doc->shapeCount() == 0) && !unattended) {
        const int answer = ShowWarningChoice(
            tr("Import %1 Project?").arg(Program),
            tr("You are about to import the vectors from another %1 project into your\nempty project. This will lose "
               "the cut settings and import ONLY the shapes.\nDid you mean to 'Open' the project file instead?")
                .arg(Program),
            tr("&Open"), tr("&Import"), tr("&Cancel"), 0, m_ctx.parent);
        if (answer == 0) {
            if (m_ctx.openProject)
                m_ctx.openProject(path);
            // The path was handed over for opening, so there is nothing left to import. Cancel
            // returns true as well, while a failed or cancelled importFile returns false.
            return true;
        }
        if (answer != 1)
            return true;
    }
    // An unattended import is quiet and keeps the file's own coordinates; an attended one is
    // centred on the point.
    Shape *shape = importFile(path, point, !unattended, unattended);
    if (!shape)
        return false;
    // Fetched again, since the import in between waited on a worker and perhaps on dialogs.
    doc = m_ctx.document ? m_ctx.document() : nullptr;
    const bool select = m_ctx.prefs && m_ctx.prefs->selectImportedShapes;
    const bool ungroup =
        shape->type() == Shape::Kind_Group && !(m_ctx.prefs && m_ctx.prefs->groupImportedShapes);
    if (asUndoStep) {
        const QString name = tr("Import ") + info.completeBaseName();
        // The steps form one group, so a single undo takes back the whole import. The shape has to
        // be imported before it can be selected or ungrouped.
        GlobalUndoManager.beginGroup();
        GlobalUndoManager.addUndo(new UndoImportShape(shape, name));
        if (select)
            GlobalUndoManager.addUndo(new UndoChangeSelection(shape));
        if (ungroup)
            GlobalUndoManager.addUndo(new UndoUngroupShapes({shape}, select));
        GlobalUndoManager.setGroupName(name);
        GlobalUndoManager.endGroup();
    } else if (doc) {
        // A design opened as a project arrives as its shapes, whatever the grouping preference.
        doc->addShape(shape, true);
        // The ungroup step is built and deleted at once without going to the undo manager, so
        // opening leaves no undo entry for it.
        if (shape->type() == Shape::Kind_Group)
            delete new UndoUngroupShapes({shape}, false);
        if (CurrentSelection)
            CurrentSelection->clear();
    } else {
        // No document took the shape, so it is still owned here and has to be freed.
        delete shape;
        return false;
    }
    if (doc)
        doc->internAllPathData();
    return true;
}

void ImportCommands::importCommand()
{
    int filter = 0;
    const QString folder = m_ctx.prefs ? m_ctx.prefs->lastImportPath : QString();
    const QStringList files =
        RunFileDialog(m_ctx.parent, tr("Import a file"), ImportFileFilters(), filter, folder, FileDialog_OpenMany);
    if (files.isEmpty() || files.first().isEmpty())
        return;
    // The folder is remembered as soon as files are chosen, whether or not they import.
    if (m_ctx.prefs)
        m_ctx.prefs->lastImportPath = QFileInfo(files.first()).absolutePath();
    const Point2 centre = m_ctx.viewCentre ? m_ctx.viewCentre() : Point2(0, 0);
    bool imported = false;
    for (const QString &file : files)
        imported = openOrImportProject(file, centre, true, false) || imported;
    // The keys go to the imported shapes, so that they can be moved by keys at once.
    if (imported && m_ctx.focusCanvas)
        m_ctx.focusCanvas();
}

QStringList ImportCommands::exportFileFilters(bool singleBitmap)
{
    // The picture formats are offered only for a lone bitmap, because exportCommand writes them
    // from that one shape's image and not by drawing the design.
    QStringList filters = TranslatorDescriptor::exportFilters();
    if (singleBitmap)
        filters << QStringLiteral("PNG file (*.png)") << QStringLiteral("JPG file (*.jpg)")
                << QStringLiteral("BMP file (*.bmp)");
    return filters;
}

void ImportCommands::exportCommand()
{
    QVector<Shape *> shapes = m_ctx.selectedShapes ? m_ctx.selectedShapes() : QVector<Shape *>();
    const bool selected = !shapes.isEmpty();
    // Without a selection the document's top-level shapes are exported, in their list order.
    if (!selected) {
        if (ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr)
            for (Shape *s = doc->firstShape(); s; s = static_cast<Shape *>(s->next))
                shapes.append(s);
    }
    const QString caption = selected ? tr("Export selected vectors to file") : tr("Export project vectors to file");
    const bool singleBitmap = shapes.size() == 1 && shapes.first()->type() == Shape::Kind_Bitmap;
    const QStringList filters = exportFileFilters(singleBitmap);
    // The index is -1 when there are no preferences or the remembered type is not on offer now,
    // such as a PNG filter remembered from a bitmap when vectors are exported. The range check
    // after the dialog covers that value.
    int filter = m_ctx.prefs ? filters.indexOf(m_ctx.prefs->lastExportType) : -1;
    QString folder = m_ctx.prefs ? m_ctx.prefs->lastExportPath : QString();
    if (folder.isEmpty())
        folder = DocumentsDir();
    const QStringList chosen = RunFileDialog(m_ctx.parent, caption, filters, filter, folder, FileDialog_Save);
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return;
    QString path = chosen.first();
    const QString selectedFilter = filter >= 0 && filter < filters.size() ? filters.at(filter) : QString();
    if (m_ctx.prefs) {
        m_ctx.prefs->lastExportPath = QFileInfo(path).absolutePath();
        m_ctx.prefs->lastExportType = selectedFilter;
    }
    // A name typed without an extension gets the one of the chosen filter. This must come before
    // the suffix is read below, since the suffix picks the writer.
    if (QFileInfo(path).suffix().isEmpty()) {
        QString extension;
        AppendFilterExtension(path, extension, selectedFilter);
    }
    const QString suffix = QFileInfo(path).suffix();
    if (singleBitmap && (suffix == QLatin1String("jpg") || suffix == QLatin1String("png")
                         || suffix == QLatin1String("bmp"))) {
        exportBitmap(shapes.first(), path);
        return;
    }
    std::unique_ptr<Translator> translator(m_ctx.createTranslator(suffix, 0));
    if (!translator) {
        ShowCriticalMessage(tr("Export failed"),
                            tr("%1 cannot export files with the extension '%2'.").arg(Program, suffix), false, true,
                            m_ctx.parent);
        return;
    }
    ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr;
    translator->setPrefs(m_ctx.prefs);
    translator->setDocument(doc);
    // The flag is set before the content is updated, so that variable text is exported as its
    // evaluated result. After the export both are done again with the flag off, which returns the
    // document to its normal display.
    ShowEvaluatedVariableText = true;
    if (doc)
        doc->updateVariableContent();
    QString reason;
    const bool written = translator->exportToFile(shapes, path, &reason);
    ShowEvaluatedVariableText = false;
    if (doc)
        doc->updateVariableContent();
    if (!written)
        ShowCriticalMessage(tr("Export failed"),
                            tr("%1 could not export to '%2':\n%3").arg(Program, path, reason), false, true,
                            m_ctx.parent);
}

bool ImportCommands::exportBitmap(Shape *shape, const QString &path)
{
    auto *bitmap = static_cast<BitmapShape *>(shape);
    QImage image = bitmap->outputImage();
    // Without an output image the source picture is written instead. If there is none either, the
    // image stays null and saveBitmap reports the failure.
    if (image.isNull() && bitmap->sourceImage)
        image = *bitmap->sourceImage;
    float angle = 0, skew = 0;
    Point2 translation, scale;
    shape->worldTransform().decompose(angle, translation, scale, skew);
    // The mirror preferences turn the sign of the scale, so a shape mirrored once by its transform
    // and once by the preference comes out unmirrored.
    if (m_ctx.prefs && m_ctx.prefs->mirrorX)
        scale.x = -scale.x;
    if (m_ctx.prefs && m_ctx.prefs->mirrorY)
        scale.y = -scale.y;
    // Image rows run down, world y runs up: an unmirrored bitmap is flipped once.
    image = image.mirrored(scale.x < 0, scale.y >= 0);
    return saveBitmap(image, path);
}

bool ImportCommands::saveBitmap(const QImage &image, QString path)
{
    // An empty path asks the user; a given one, as from exportBitmap, is used without a dialog.
    // Cancelling returns false without an error box.
    if (path.isEmpty()) {
        int filter = 0;
        QString folder = m_ctx.prefs ? m_ctx.prefs->lastExportPath : QString();
        if (folder.isEmpty())
            folder = DocumentsDir();
        const QStringList chosen = RunFileDialog(m_ctx.parent, tr("Save bitmap"),
                                                 {tr("Bitmap files (*.png *.bmp)")}, filter, folder,
                                                 FileDialog_Save, QString(), QStringLiteral("png"));
        if (chosen.isEmpty() || chosen.first().isEmpty())
            return false;
        path = chosen.first();
    }
    if (m_ctx.prefs)
        m_ctx.prefs->lastExportPath = QFileInfo(path).absolutePath();
    // The suffix names the image format, in lower case, so "photo.PNG" is written as png.
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    // A null image fails before the writer is called, so an existing file under that name is not
    // touched.
    const bool ok = !image.isNull() && SaveFileWriter::write(path, [&](QSaveFile &file) {
                                           return image.save(&file, format.constData());
                                       });
    if (!ok) {
        ShowCriticalMessage(tr("Export failed"),
                            tr("%1 could not save the image '%2'.").arg(Program, path), false, true, m_ctx.parent);
    }
    return ok;
}
