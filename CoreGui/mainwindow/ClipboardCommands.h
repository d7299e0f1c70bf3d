#pragma once

#include "Point2.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class ImportCommands;
class Prefs;
class ProjectDocument;
class QMimeData;
class Shape;
class ShapeList;
class TextShape;

// Copy, cut and paste of canvas shapes through the system clipboard ("Zentrel/shapeList" and
// foreign SVG, AI, images, files and text) or a private list, and the drops on the canvas.
// Every change to the document is one undo step.
class ClipboardCommands
{
public:
    struct Context
    {
        Prefs *prefs = nullptr;
        std::function<ProjectDocument *()> document;
        std::function<ShapeList *()> selection;
        // The world point at the centre of the canvas view.
        std::function<Point2()> viewCentre;
        ImportCommands *imports = nullptr;
        // Opens a dropped project (added to the recent list, notes shown, device asked).
        std::function<void(const QString &)> openProject;
        // Opens a dropped settings or vendor bundle.
        std::function<void(const QString &)> openSettingsFile;
        // Imports a dropped device profile file; the window activates and announces it.
        std::function<void(const QString &)> importDeviceProfile;
        // A new text in the text bar's font and layout; the caller owns it.
        std::function<TextShape *()> createText;
        // Offers clipboard text to a text being typed on the canvas; true when it took it.
        std::function<bool(const QString &)> offerTextToTool;
        // The clipboard to read and fill; the system clipboard unless a test gives its own.
        std::function<const QMimeData *()> clipboardData;
        std::function<void(QMimeData *)> setClipboardData;
    };

    explicit ClipboardCommands(Context context);
    // What the window handed it, as the wiring checks read it.
    const Context &context() const { return m_ctx; }
    ~ClipboardCommands();

    static constexpr float PasteOffsetX = 5.0f;

    void copySelection();
    // Paste (atCursor) or Paste in place; point is the cursor in world units when pointValid.
    void pasteShapes(bool atCursor, Point2 point, bool pointValid);
    // The first kind of content the data holds that can be pasted; offset is in and out.
    void pasteMimeData(const QMimeData *data, Point2 point, bool pointValid, bool atCursor, Point2 &offset);
    // A shapes document's shapes, mirrored when drawn for other axis directions; false when it
    // held none.
    bool shapesFromProjectBytes(const QByteArray &bytes, bool atCursor, bool pointValid, Point2 &offset,
                                Point2 point);
    void openDroppedFiles(const QMimeData *data, Point2 point);

    // Text that is SVG source: longer than 10, starting "<", with "<svg " and the namespace.
    static bool isSvgText(const QString &text);
    const ShapeList &privateClipboard() const { return *m_shapes; }

private:
    bool pasteTranslated(const QByteArray &bytes, const QString &extension, const QString &stepName, Point2 point,
                         bool pointValid, bool atCursor, Point2 offset);
    void place(Shape *shape, Point2 point, bool pointValid, bool atCursor, Point2 offset);

    Context m_ctx;
    std::unique_ptr<ShapeList> m_shapes;
};
