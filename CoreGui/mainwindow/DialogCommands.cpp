/*
 * Runs the commands that need a dialog or an editor and turns their answers into undo steps. Each
 * command checks the selection first, pauses auto-save where it waits on a dialog whose result it
 * will apply, and resumes it on the way out. Dialogs and hooks come in through the context, and a
 * command whose dialog is not supplied does nothing. Text editing is split in two: beginTextEdit()
 * keeps a copy of the text, and endTextEdit() uses it to make a step or to undo the edit.
 */
#include "DialogCommands.h"

#include "BitmapShape.h"
#include "CutSetting.h"
#include "GroupShape.h"
#include "LaserEvent.h"
#include "MainWindowTr.h"
#include "MessageBoxes.h"
#include "PathShape.h"
#include "PropertyValue.h"
#include "ShapeList.h"
#include "ShapePropertyInfo.h"
#include "TextShape.h"
#include "UndoChangeSelection.h"
#include "UndoChangeShapeProperties.h"
#include "UndoDeleteShapes.h"
#include "UndoEditTextShape.h"
#include "UndoImportShape.h"
#include "UndoManager.h"
#include "UndoReplaceCutSetting.h"

#include <QCoreApplication>

namespace {

// Looks at the first selected shape alone; a bitmap further on is not found. The type test is what
// makes the static_cast valid.
BitmapShape *firstBitmap(const ShapeList *selection)
{
    if (!selection || selection->count() == 0 || selection->shapes.first()->type() != Shape::Kind_Bitmap)
        return nullptr;
    return static_cast<BitmapShape *>(selection->shapes.first());
}

} // namespace

DialogCommands::DialogCommands(Context context) : m_context(std::move(context)) {}

DialogCommands::~DialogCommands() = default;

// Calls come in pairs, so a command's early returns belong before pause(true) or must resume by
// themselves.
void DialogCommands::pause(bool on) const
{
    if (m_context.pauseAutoSave)
        m_context.pauseAutoSave(on);
}

void DialogCommands::alignTools()
{
    if (!m_context.runAlignTools)
        return;
    AlignToolsHelper::Context c;
    c.undo = m_context.undo;
    c.selection = m_context.selection;
    // The callback captures this, so it must not be called after this object is gone. Modes
    // outside Mode_Left to Mode_HorizontalCenters are ignored.
    c.align = [this](int mode) {
        if (mode >= AlignToolsHelper::Mode_Left && mode <= AlignToolsHelper::Mode_HorizontalCenters
            && m_context.align)
            m_context.align(mode);
    };
    pause(true);
    m_context.runAlignTools(std::move(c));
    pause(false);
}

void DialogCommands::traceSelectedImage()
{
    if (BitmapShape *bitmap = firstBitmap(m_context.selection))
        traceImage(bitmap);
}

void DialogCommands::traceImage(Shape *shape)
{
    if (!shape || shape->type() != Shape::Kind_Bitmap || !m_context.dialogs)
        return;
    auto *bitmap = static_cast<BitmapShape *>(shape);
    pause(true);
    Dialogs::Trace trace = m_context.dialogs->traceImage(bitmap);
    if (trace.accepted && !trace.shapes.isEmpty()) {
        CutSetting *layer = m_context.currentLayer ? m_context.currentLayer() : nullptr;
        auto *group = new GroupShape;
        // The outlines now belong to this function: they either become children of the group or
        // are deleted in the else branch.
        for (Shape *s : qAsConst(trace.shapes)) {
            s->cutSetting = layer;
            group->addChild(s, false);
        }
        group->childrenChanged();
        // The outlines are in pixels of the image that was traced, from its corner: scaled
        // along the bitmap's own axes to its size, then placed as the bitmap is. The tracer
        // traces the source picture; the processed one may be cropped by a mask.
        const QImage traced = bitmap->sourceImage ? *bitmap->sourceImage : QImage();
        // Without a source picture the bitmap's own size stands in, which makes both scales 1.
        const float w = traced.width() > 0 ? float(traced.width()) : bitmap->width;
        const float h = traced.height() > 0 ? float(traced.height()) : bitmap->height;
        const Transform2 &t = bitmap->transform;
        const float sx = w > 0 ? bitmap->width / w : 1.0f;
        const float sy = h > 0 ? bitmap->height / h : 1.0f;
        const float hw = bitmap->width / 2, hh = bitmap->height / 2;
        // The bitmap's transform works from its centre but pixels count from a corner, so half the
        // size, turned by the same matrix, is taken off the offset. For 200 x 100 pixels on a 50 x
        // 25 bitmap placed unrotated at (100, 100), the scales are 0.25 and the offset is (75,
        // 87.5); pixel (100, 50) then lands on (100, 100), the centre.
        Transform2 placed(t.m11 * sx, t.m12 * sx, t.m21 * sy, t.m22 * sy,
                          t.dx - (hw * t.m11 + hh * t.m21), t.dy - (hw * t.m12 + hh * t.m22));
        group->setTransform(placed);
        UndoManager *undo = m_context.undo;
        // Deleting the picture, adding the outlines and selecting them are undone together.
        undo->beginGroup();
        // The camera's captured picture is kept even when the dialog asked to delete the image
        // after tracing.
        Shape *capture = m_context.cameraCapture ? m_context.cameraCapture() : nullptr;
        if (trace.deleteAfterTrace && bitmap != capture)
            undo->addUndo(new UndoDeleteShapes(QVector<Shape *>{bitmap}, false));
        undo->addUndo(new UndoImportShape(group, tr("Trace Bitmap", "undo name for 'Trace Bitmap'")));
        undo->addUndo(new UndoChangeSelection(static_cast<Shape *>(group)));
        undo->endGroup();
    } else {
        qDeleteAll(trace.shapes);
    }
    pause(false);
}

// Gathers the values adjustImage() compares against. Without a layer its fields keep their
// defaults, and a layer without sublayers reports an interval of 0.
DialogCommands::Dialogs::ImageValues DialogCommands::imageValues(const BitmapShape *bitmap)
{
    Dialogs::ImageValues v;
    if (const CutSetting *layer = bitmap->cutSetting) {
        v.ditherMode = layer->ditherMode;
        v.negative = layer->negative;
        v.dpi = layer->dpi;
        v.linkDpiToInterval = layer->linkDPItoInterval;
        v.cellsPerInch = layer->cellsPerInch;
        v.halftoneAngle = layer->halftoneAngle;
        v.interval = layer->subLayers.isEmpty() ? 0.0f : layer->subLayers.first().interval;
        v.linkPath = layer->LinkPath;
    }
    v.gamma = bitmap->gamma;
    v.contrast = bitmap->contrast;
    v.brightness = bitmap->brightness;
    v.enhanceRadius = bitmap->enhanceRadius;
    v.enhanceAmount = bitmap->enhanceAmount;
    return v;
}

// Splits the answer between the layer and the bitmap: layer values go into one replacing step,
// bitmap values into a step each, all in one undo group. A bitmap without a layer still gets its
// own adjustments.
void DialogCommands::adjustImage()
{
    BitmapShape *bitmap = firstBitmap(m_context.selection);
    if (!bitmap || !m_context.dialogs)
        return;
    CutSetting *layer = bitmap->cutSetting;
    if (layer && layer->passThrough) {
        ShowInfoMessage(tr("Pass-through enabled"),
                        tr("The settings layer for this image has Pass-Through mode enabled\nPlease disable "
                           "Pass-Through on the layer before adjusting the image."));
        return;
    }
    pause(true);
    // Read before the dialog opens, so that the answer is measured against the values from before
    // it.
    const Dialogs::ImageValues shown = imageValues(bitmap);
    const Dialogs::Adjust answer = m_context.dialogs->adjustImage(bitmap);
    if (answer.accepted) {
        const Dialogs::ImageValues &v = answer.values;
        UndoManager *undo = m_context.undo;
        undo->beginGroup();
        undo->setGroupName(tr("Adjust Image"));
        const bool layerDiffers = v.ditherMode != shown.ditherMode || v.negative != shown.negative
                                  || v.linkPath != shown.linkPath || v.dpi != shown.dpi
                                  || v.linkDpiToInterval != shown.linkDpiToInterval
                                  || v.cellsPerInch != shown.cellsPerInch || v.halftoneAngle != shown.halftoneAngle
                                  || v.interval != shown.interval;
        if (layer && layerDiffers) {
            // Edits a copy, so the layer itself is changed through the undo step and not here.
            CutSetting copy(*layer);
            copy.ditherMode = v.ditherMode;
            copy.negative = v.negative;
            copy.dpi = v.dpi;
            copy.linkDPItoInterval = v.linkDpiToInterval;
            copy.cellsPerInch = v.cellsPerInch;
            copy.halftoneAngle = v.halftoneAngle;
            if (!copy.subLayers.isEmpty())
                copy.subLayers.first().interval = v.interval;
            copy.LinkPath = v.linkPath;
            undo->addUndo(new UndoReplaceCutSetting(layer, copy, true));
            if (m_context.refreshQuickSettings)
                m_context.refreshQuickSettings();
        }
        // Each changed adjustment is its own step, in property order; floats compare exactly.
        // Contrast, brightness and the enhance amount are percentages as properties.
        const struct { int index; bool changed; PropertyValue value; } properties[] = {
            {3, v.gamma != shown.gamma, PropertyValue::fromFloat(ShapePropertyInfo::Kind_Decimal, v.gamma)},
            {4, v.contrast != shown.contrast, PropertyValue::fromFloat(ShapePropertyInfo::Kind_Decimal, v.contrast * 100.0f)},
            {5, v.brightness != shown.brightness,
             PropertyValue::fromFloat(ShapePropertyInfo::Kind_Decimal, v.brightness * 100.0f)},
            {6, v.enhanceRadius != shown.enhanceRadius,
             PropertyValue::fromInt(ShapePropertyInfo::Kind_Int, v.enhanceRadius)},
            {7, v.enhanceAmount != shown.enhanceAmount,
             PropertyValue::fromFloat(ShapePropertyInfo::Kind_Decimal, v.enhanceAmount * 100.0f)},
        };
        for (const auto &p : properties)
            if (p.changed)
                undo->addUndo(new UndoChangeShapeProperties(bitmap, p.index, p.value, true));
        undo->endGroup();
    }
    pause(false);
}

void DialogCommands::replaceImage(bool fit)
{
    ShapeList *selection = m_context.selection;
    // Needs exactly one selected shape, unlike tracing and adjusting, which take the first of
    // several.
    if (!selection || selection->count() != 1 || selection->shapes.first()->type() != Shape::Kind_Bitmap
        || !m_context.dialogs)
        return;
    auto *bitmap = static_cast<BitmapShape *>(selection->shapes.first());
    const QString path = m_context.dialogs->imageFileName();
    if (path.isEmpty())
        return;
    if (!bitmap->replaceFromFile(path, true, fit))
        ShowWarningMessage(tr("Replace Image"),
                           tr("The image file '%1' could not be read as a picture.").arg(path));
}

void DialogCommands::copyAlongPath()
{
    ShapeList *selection = m_context.selection;
    if (!selection || selection->count() == 0 || !m_context.dialogs)
        return;
    // The selection order decides the roles: the first shape is the one copied and the last is the
    // path it follows. A last shape that toPath() cannot give as a path ends the command.
    Shape *object = selection->shapes.first();
    PathShape *path = selection->shapes.last()->toPath();
    if (!path)
        return;
    pause(true);
    const QVector<Shape *> copies = m_context.dialogs->copyAlongPath(object, path);
    if (!copies.isEmpty())
        m_context.undo->addUndo(
                new UndoImportShape(copies, tr("Copy along path", "undo name for 'Copy along path'")));
    pause(false);
}

// The text is edited in place and written to again at the end, so it must stay alive until
// endTextEdit(). A null text drops an edit in progress without restoring it.
void DialogCommands::beginTextEdit(TextShape *text)
{
    m_text = text;
    m_textBefore.reset();
    if (!text)
        return;
    m_textBefore = std::make_unique<TextShape>();
    m_textBefore->copyFrom(*text);
}

void DialogCommands::endTextEdit(int result)
{
    // The members are emptied before anything else happens, so a repeated call finds no edit and
    // returns.
    TextShape *text = m_text;
    std::unique_ptr<TextShape> before = std::move(m_textBefore);
    m_text = nullptr;
    if (!text || !before)
        return;
    if (result == 1) {
        TextShape edited;
        edited.copyFrom(*text);
        // An emptied editor keeps the string the text had: the step must not redo it empty.
        if (edited.text.isEmpty())
            edited.setText(before->text);
        // The text goes back to its old state before the step is added, and the new state travels
        // in edited. Changing "A" to "AB" leaves the text at "A" here while edited holds "AB".
        text->copyFrom(*before);
        text->invalidate();
        m_context.undo->addUndo(new UndoEditTextShape(text, &edited));
        return;
    }
    // Any result other than 1 cancels. No undo step is added in this case, so the events that
    // refresh the selection and the view are sent directly.
    text->copyFrom(*before);
    text->invalidate();
    SendLaserEvent(LE_SelectionChanged);
    SendLaserEvent(LE_Repaint);
}
