/*
 * Moves shapes between the design and a clipboard, and takes in dropped files. The
 * useSystemClipboard preference picks the store: a serialized shapes document in the system's MIME
 * data, or clones in m_shapes; copy and paste both follow it. System data is tried from the
 * program's own format down to plain text. Pasted shapes are built, put in their place and then
 * added through GlobalUndoManager, while files go to the context's open and import functions.
 * Those functions are called at the time of use, so document, selection and view centre are the
 * current ones.
 */
#include "ClipboardCommands.h"

#include "BitmapShape.h"
#include "ImportCommands.h"
#include "MainWindowTr.h"
#include "Palette.h"
#include "Prefs.h"
#include "ProjectDocument.h"
#include "ProjectFile.h"
#include "Shape.h"
#include "ShapeList.h"
#include "TextShape.h"
#include "Translator.h"
#include "TranslatorDescriptor.h"
#include "UndoImportShape.h"
#include "UndoManager.h"
#include "UndoPasteShapes.h"
#include "UndoScaleShapes.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QUrl>

#include <exception>
#include <memory>

ClipboardCommands::ClipboardCommands(Context context)
    : m_ctx(std::move(context)), m_shapes(std::make_unique<ShapeList>(ShapeList::Kind_Owning))
{
    // Both clipboard functions are filled in here, so the rest of the class calls them without a
    // test. The context's other functions may stay unset and are tested before each use.
    if (!m_ctx.clipboardData)
        m_ctx.clipboardData = [] { return QGuiApplication::clipboard()->mimeData(); };
    if (!m_ctx.setClipboardData)
        m_ctx.setClipboardData = [](QMimeData *data) {
            QGuiApplication::clipboard()->clear();
            // QClipboard takes ownership of the data, so copySelection() must not delete it.
            QGuiApplication::clipboard()->setMimeData(data);
        };
}

// Defined here, where ShapeList is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
ClipboardCommands::~ClipboardCommands() = default;

bool ClipboardCommands::isSvgText(const QString &text)
{
    const QString t = text.trimmed();
    // Only the first character is tied to the start, so an XML declaration or a comment may stand
    // before the svg element.
    return t.size() > 10 && t.startsWith(QLatin1Char('<')) && t.contains(QLatin1String("<svg "))
           && t.contains(QLatin1String("xmlns=\"http://www.w3.org/2000/svg\""));
}

void ClipboardCommands::copySelection()
{
    ShapeList *selection = m_ctx.selection ? m_ctx.selection() : nullptr;
    ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr;
    if (!selection || !doc)
        return;
    if (m_ctx.prefs && m_ctx.prefs->useSystemClipboard) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        ProjectFile::writeShapes(*doc, &buffer, selection->shapes);
        auto *data = new QMimeData;
        data->setData(ProjectFile::shapesMimeType(), buffer.data());
        m_ctx.setClipboardData(data);
        return;
    }
    // Clones, so later edits of the originals do not reach the clipboard. The old content goes
    // first, so copying an empty selection empties the private list.
    m_shapes->clear();
    for (Shape *s : selection->shapes)
        if (s)
            m_shapes->add(s->clone());
}

void ClipboardCommands::pasteShapes(bool atCursor, Point2 point, bool pointValid)
{
    // A text being typed is offered the clipboard's text first, whichever store is in use; when it
    // accepts, no shape is pasted.
    if (m_ctx.offerTextToTool) {
        const QMimeData *data = m_ctx.clipboardData();
        if (data && data->hasText() && !data->text().isEmpty() && m_ctx.offerTextToTool(data->text()))
            return;
    }
    // For Paste this is a fallback: the private list lands 5 to the right when there is no valid
    // cursor point. The system clipboard's branches work out their own target.
    Point2 offset = atCursor ? Point2(PasteOffsetX, 0) : Point2(0, 0);
    if (m_ctx.prefs && m_ctx.prefs->useSystemClipboard) {
        if (const QMimeData *data = m_ctx.clipboardData())
            pasteMimeData(data, point, pointValid, atCursor, offset);
        return;
    }
    if (m_shapes->count() == 0)
        return;
    if (atCursor && pointValid) {
        // The list moves as a whole by its common centre: centre (10, 20) and cursor (50, 30) give
        // the offset (40, 10).
        const Point2 centre = m_shapes->bounds().center();
        offset = Point2(point.x - centre.x, point.y - centre.y);
    }
    GlobalUndoManager.addUndo(new UndoPasteShapes(m_shapes->shapes, offset));
}

// For Paste the offset passed in is replaced by the way from the shape's centre to the target. For
// Paste in place it is used as given and the point is ignored.
void ClipboardCommands::place(Shape *shape, Point2 point, bool pointValid, bool atCursor, Point2 offset)
{
    const Point2 target = pointValid ? point : (m_ctx.viewCentre ? m_ctx.viewCentre() : Point2(0, 0));
    if (atCursor) {
        const Point2 centre = shape->boundingBox().center();
        offset = Point2(target.x - centre.x, target.y - centre.y);
    }
    shape->translate(offset);
}

// True means that a translator took the data, not that something was pasted: data that throws or
// yields no shape also gives true, and the caller stops there. False, when the extension has no
// translator, lets the caller go on to files and text.
bool ClipboardCommands::pasteTranslated(const QByteArray &bytes, const QString &extension, const QString &stepName,
                                        Point2 point, bool pointValid, bool atCursor, Point2 offset)
{
    std::unique_ptr<Translator> translator(TranslatorDescriptor::createTranslator(extension, 1));
    if (!translator)
        return false;
    translator->setPrefs(m_ctx.prefs);
    translator->setDocument(m_ctx.document ? m_ctx.document() : nullptr);
    Shape *shape = nullptr;
    try {
        shape = translator->importShapes(bytes.constData(), bytes.size());
    } catch (...) {
        // Foreign data must never take the program down; the paste gives nothing.
        qWarning() << "Paste of" << extension << "data threw";
        shape = nullptr;
    }
    if (!shape)
        return true;
    // Moved before the step is made, so the move needs no undo entry of its own.
    place(shape, point, pointValid, atCursor, offset);
    GlobalUndoManager.addUndo(new UndoImportShape(shape, stepName));
    return true;
}

void ClipboardCommands::pasteMimeData(const QMimeData *data, Point2 point, bool pointValid, bool atCursor,
                                      Point2 &offset)
{
    if (!data)
        return;
    // Rows dragged from the art library arrive with the art library.
    if (data->hasFormat(ProjectFile::shapesMimeType())) {
        shapesFromProjectBytes(data->data(ProjectFile::shapesMimeType()), atCursor, pointValid, offset, point);
        return;
    }
    // SVG may come under its own format or as plain text. It is looked for before text, so copied
    // SVG source becomes shapes and not a text shape.
    QByteArray svg;
    if (data->hasFormat(QStringLiteral("image/svg+xml")))
        svg = data->data(QStringLiteral("image/svg+xml"));
    else if (data->hasText() && isSvgText(data->text()))
        svg = data->text().trimmed().toUtf8();
    if (!svg.isEmpty()) {
        if (pasteTranslated(svg, QStringLiteral("svg"), tr("Paste SVG"), point, pointValid, atCursor, offset))
            return;
    } else if (data->hasFormat(QStringLiteral("ADOBE AI3"))) {
        if (pasteTranslated(data->data(QStringLiteral("ADOBE AI3")), QStringLiteral("ai"), tr("Paste AI"), point,
                            pointValid, atCursor, offset))
            return;
    } else if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        // Held by the unique_ptr until release() hands it to the undo step, so a bitmap that
        // refuses the image is freed.
        auto bitmap = std::make_unique<BitmapShape>();
        bitmap->cutSetting = currentLayerCutSetting(true);
        // Stored the world's way round, as a picture file is when imported.
        if (!image.isNull() && bitmap->setImage(image, true, false, false)) {
            bitmap->resetImage(false);
            place(bitmap.get(), point, pointValid, atCursor, offset);
            GlobalUndoManager.addUndo(new UndoImportShape(bitmap.release(), tr("Paste Bitmap")));
        }
        // An image ends the search even when it could not be read; files and text beside it are
        // not tried.
        return;
    }
    if (data->hasUrls()) {
        // Without a point on the canvas (Paste from the menu) the files come to the view's centre,
        // as other pasted content does, not to the world's origin.
        openDroppedFiles(data, pointValid ? point : (m_ctx.viewCentre ? m_ctx.viewCentre() : Point2(0, 0)));
        return;
    }
    if (data->hasText() && !data->text().isEmpty() && m_ctx.createText) {
        TextShape *text = m_ctx.createText();
        if (!text)
            return;
        text->setText(data->text());
        text->cutSetting = currentLayerCutSetting(false);
        // The text's own origin goes to the point, not its centre, and atCursor plays no part.
        text->translate(pointValid ? point : (m_ctx.viewCentre ? m_ctx.viewCentre() : Point2(0, 0)));
        GlobalUndoManager.addUndo(new UndoImportShape(text, tr("Paste Text")));
    }
}

bool ClipboardCommands::shapesFromProjectBytes(const QByteArray &bytes, bool atCursor, bool pointValid,
                                               Point2 &offset, Point2 point)
{
    auto temp = std::make_unique<ProjectDocument>();
    // QBuffer needs a non-const array to work on, hence the copy.
    QByteArray copy = bytes;
    QBuffer device(&copy);
    device.open(QIODevice::ReadOnly);
    if (!ProjectFile::ReadShapes(*temp, &device, false) || !temp->firstShape())
        return false;
    QVector<Shape *> shapes;
    for (Shape *s = temp->firstShape(); s; s = static_cast<Shape *>(s->next))
        shapes.append(s);
    const Rect2 bounds = Shape::unionOfBounds(shapes);
    const bool deviceX = m_ctx.prefs && m_ctx.prefs->mirrorX;
    const bool deviceY = m_ctx.prefs && m_ctx.prefs->mirrorY;
    // If the source mirrors X, this device does not, and Y agrees, the factors are (-1, 1). The
    // common centre is the fixed point, so the drawing flips where it lies.
    if (temp->axisDirectionsKnown && (temp->mirrorX != deviceX || temp->mirrorY != deviceY)) {
        // Drawn by an instance with other axis directions: mirrored to look the same here.
        const Point2 factors(temp->mirrorX != deviceX ? -1.0f : 1.0f, temp->mirrorY != deviceY ? -1.0f : 1.0f);
        // Used for its effect alone: constructing the step scales the shapes, and deleting it at
        // once keeps the mirroring out of the undo history.
        delete new UndoScaleShapes(shapes, factors, bounds.center());
    }
    if (atCursor) {
        const Point2 target = pointValid ? point : (m_ctx.viewCentre ? m_ctx.viewCentre() : Point2(0, 0));
        const Point2 centre = Shape::unionOfBounds(shapes).center();
        offset = Point2(target.x - centre.x, target.y - centre.y);
    }
    GlobalUndoManager.addUndo(new UndoPasteShapes(shapes, offset));
    if (ProjectDocument *doc = m_ctx.document ? m_ctx.document() : nullptr)
        doc->internAllPathData();
    return true;
}

void ClipboardCommands::openDroppedFiles(const QMimeData *data, Point2 point)
{
    if (!data)
        return;
    // Ordinary files are imported one after another, but the first project, bundle or device
    // profile ends the loop. Of art.svg, job.ztrl and logo.png, the first is imported, the second
    // opened and the third left out.
    for (const QUrl &url : data->urls()) {
        // Empty for a URL that is not a local file; such an entry is passed over.
        const QString path = url.toLocalFile();
        if (path.isEmpty())
            continue;
        const QString suffix = QFileInfo(path).suffix().toLower();
        if (suffix == QLatin1String("ztrl") || suffix == QLatin1String("ztrl2")) {
            if (m_ctx.openProject)
                m_ctx.openProject(path);
            return;
        }
        if (suffix == QLatin1String("ztzip") || suffix == QLatin1String("ztvendor")) {
            if (m_ctx.openSettingsFile)
                m_ctx.openSettingsFile(path);
            return;
        }
        if (suffix == QLatin1String("ztdev")) {
            if (m_ctx.importDeviceProfile)
                m_ctx.importDeviceProfile(path);
            return;
        }
        if (TranslatorDescriptor::canImport(suffix) && m_ctx.imports)
            m_ctx.imports->openOrImportProject(path, point, true, false);
    }
}
