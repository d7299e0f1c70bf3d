#pragma once

#include "AlignToolsHelper.h"

#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class BitmapShape;
class CutSetting;
class PathShape;
class Shape;
class ShapeList;
class TextShape;
class UndoManager;

// The commands that run an editing dialog on the selection and turn its answer into undo
// steps: tracing and adjusting a bitmap, copying along a path, and the close of the text
// dialog. The dialogs come through a small seam, so the rules run without them.
class DialogCommands
{
public:
    // What the dialogs answer; the window implements it with the real dialogs.
    class Dialogs
    {
    public:
        virtual ~Dialogs() = default;

        struct Trace
        {
            bool accepted = false;
            QVector<Shape *> shapes;        // in image pixels; the caller takes them
            bool deleteAfterTrace = false;
        };
        virtual Trace traceImage(BitmapShape *bitmap) = 0;

        // The layer's image values as shown and the bitmap's adjustments.
        struct ImageValues
        {
            int ditherMode = 0;
            bool negative = false;
            float dpi = 0;
            bool linkDpiToInterval = false;
            float cellsPerInch = 0;
            float halftoneAngle = 0;
            float interval = 0;             // of the layer's first pass
            QString linkPath;
            float gamma = 1;
            float contrast = 0;
            float brightness = 0;
            int enhanceRadius = 0;
            float enhanceAmount = 0;
        };
        struct Adjust
        {
            bool accepted = false;
            ImageValues values;
        };
        virtual Adjust adjustImage(BitmapShape *bitmap) = 0;

        // The accepted copies (the caller takes them), or none.
        virtual QVector<Shape *> copyAlongPath(Shape *object, PathShape *path) = 0;

        // The picture file a replacement loads, or an empty string for Cancel.
        virtual QString imageFileName() { return QString(); }
    };

    struct Context
    {
        UndoManager *undo = nullptr;
        ShapeList *selection = nullptr;
        Dialogs *dialogs = nullptr;
        // Stops the auto-save while a dialog is up (true) and lets it run again (false).
        std::function<void(bool pause)> pauseAutoSave;
        std::function<CutSetting *()> currentLayer;
        // The canvas's camera background capture, never deleted by a trace.
        std::function<Shape *()> cameraCapture;
        std::function<void()> refreshQuickSettings;
        // The window's align command of an AlignToolsHelper mode, Mode_Left to Mode_HorizontalCenters.
        std::function<void(int mode)> align;
        // Runs the alignment tools dialog modally with the context given.
        std::function<void(AlignToolsHelper::Context)> runAlignTools;
        // The information boxes' seam is the program's message boxes.
    };

    explicit DialogCommands(Context context);
    // What the window handed it, as the wiring checks read it.
    const Context &context() const { return m_context; }
    ~DialogCommands();

    void traceSelectedImage();
    void traceImage(Shape *bitmap);
    void adjustImage();
    // Loads a chosen file into the one selected bitmap as one undo step; fit sizes the new
    // picture into the old extent, otherwise it takes its own size at the old scale.
    void replaceImage(bool fit);
    void copyAlongPath();
    // The alignment tools dialog over the selection; its buttons run the window's align commands.
    void alignTools();

    // The text dialog edits the text live: the state before is kept to restore it.
    void beginTextEdit(TextShape *text);
    // Accepted (1): the edit becomes one undo step; otherwise the text is as it was.
    void endTextEdit(int result);
    TextShape *editedText() const { return m_text; }

    // The values the dialog starts from.
    static Dialogs::ImageValues imageValues(const BitmapShape *bitmap);

private:
    void pause(bool on) const;

    Context m_context;
    TextShape *m_text = nullptr;
    std::unique_ptr<TextShape> m_textBefore;
};
