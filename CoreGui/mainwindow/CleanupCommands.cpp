/*
 * Edits the open design on command and records the outcome as steps on the context's UndoManager.
 * Targets come from workingList(), selectedArray(), croppedBitmap() or the two ends of the
 * selection. The two clean-up commands search first and change the design only after a yes.
 * Commands that need several steps put them between beginGroup() and endGroup(), which must stay
 * paired on every path. Nesting differs: it hands the shapes to NestHelper. The context's pointers
 * are borrowed, and the commands that read the selection directly need it to be set.
 */
#include "CleanupCommands.h"

#include "ArrayShape.h"
#include "BitmapShape.h"
#include "DuplicateFinder.h"
#include "MainWindowTr.h"
#include "MessageBoxes.h"
#include "NestHelper.h"
#include "PathShape.h"
#include "ProjectDocument.h"
#include "Shape.h"
#include "ShapeJoiner.h"
#include "ShapeList.h"
#include "TextShape.h"
#include "UndoApplyCropToImage.h"
#include "UndoApplyPathToText.h"
#include "UndoConvertToPath.h"
#include "UndoDeleteListOfShapes.h"
#include "UndoDeleteOverlappingLines.h"
#include "UndoDeleteShapes.h"
#include "UndoFlattenImageCrop.h"
#include "UndoImportShape.h"
#include "UndoManager.h"
#include "UndoRemoveBackupPath.h"
#include "UndoRemoveCropFromImage.h"
#include "UndoReplaceShapes.h"

#include <QCoreApplication>

#include <memory>

namespace {

// Null matches no kind, so callers may pass usedBy, a missing piece or an array that was not found
// without a check of their own.
bool isKind(const Shape *s, int kind)
{
    return s && s->type() == kind;
}

} // namespace

// The context holds the address of a document pointer, not the document, so each call sees the
// project open at that moment. Null when either pointer is null.
ProjectDocument *CleanupCommands::document() const
{
    return m_context.document ? *m_context.document : nullptr;
}

QVector<Shape *> CleanupCommands::workingList() const
{
    if (m_context.selection && m_context.selection->count() > 0)
        return m_context.selection->shapes;
    QVector<Shape *> all;
    // With neither a selection nor a document the list stays empty, which nestSelected() checks
    // for.
    if (ProjectDocument *doc = document())
        for (Shape *s = doc->firstShape(); s; s = s->nextShape())
            all.append(s);
    return all;
}

void CleanupCommands::deleteDuplicates()
{
    ProjectDocument *doc = document();
    if (!doc || !doc->firstShape())
        return;
    // Auto-save is held off for the search alone and let go before any message box, so it does not
    // wait for the user's answer. A return added between the two calls would leave it paused.
    if (m_context.pauseAutoSave)
        m_context.pauseAutoSave(true);
    DuplicateFinder finder;
    collectLeafShapes(&finder.shapes, workingList());
    QVector<Shape *> duplicates;
    finder.findDuplicates(duplicates);
    if (m_context.pauseAutoSave)
        m_context.pauseAutoSave(false);
    if (duplicates.isEmpty()) {
        ShowInfoMessage(tr("No duplicates found"), tr("No duplicate shapes found"));
        return;
    }
    if (ShowQuestionMessage(tr("Duplicates found"),
                            tr("%1 duplicate shapes were found - would you like to delete them?")
                                    .arg(duplicates.size()),
                            true, false))
        m_context.undo->addUndo(new UndoDeleteListOfShapes(duplicates));
}

void CleanupCommands::deleteOverlappingLines()
{
    ProjectDocument *doc = document();
    if (!doc || !doc->firstShape())
        return;
    DuplicateFinder finder;
    collectLeafShapes(&finder.shapes, workingList());
    QVector<DuplicateFinder::OverlapEntry> overlaps;
    finder.findOverlappingLines(overlaps, duplicateTolerance, nullptr, 0, 1);
    // Counts segments, not shapes: one entry with 3 indices and another with 2 ask about 5 lines.
    int total = 0;
    for (const auto &entry : qAsConst(overlaps))
        total += entry.primIndices.size();
    if (total == 0) {
        ShowInfoMessage(tr("No overlaps found"), tr("No overlapping lines found"));
        return;
    }
    if (!ShowQuestionMessage(tr("Overlaps found"),
                             tr("%1 overlapping lines were found - would you like to delete them?").arg(total),
                             true, false))
        return;
    // Paths lose their segments in place; another top-level shape becomes the path of its
    // outline without them. A shape left with no segment goes altogether.
    QVector<PathShape *> paths;
    // Runs parallel to paths: segments[i] holds the indices to delete from paths[i], so both are
    // appended together. The lists replaced and replacements pair up in the same way.
    QVector<QVector<int>> segments;
    QVector<Shape *> replaced, replacements, emptied;
    for (const auto &entry : qAsConst(overlaps)) {
        Shape *s = entry.shape;
        PathShape *outline = s ? s->toPath() : nullptr;
        if (!outline)
            continue;
        // Tested before the kind, so a path that would lose everything is deleted whole as well.
        // With an outline of 4 segments, 4 indices empty the shape and 3 leave one segment. The
        // comparison relies on no index being listed twice.
        if (entry.primIndices.size() >= outline->prims.size()) {
            emptied.append(s);
        } else if (s->type() == Shape::Kind_Path) {
            paths.append(static_cast<PathShape *>(s));
            segments.append(entry.primIndices);
        } else if (!s->parent && doc->indexOfShape(s)) {
            // The segments are cut from a clone, whose indices still match the outline's; the
            // shape itself stays as it is until the undo step swaps it.
            auto *copy = static_cast<PathShape *>(outline->clone());
            copy->copyBaseFrom(*s);
            // Set after copyBaseFrom(), so the outline's transform is the one that remains. The
            // world transform fits because the shape has no parent.
            copy->setTransform(outline->worldTransform());
            DuplicateFinder::OverlapEntry onCopy{copy, entry.primIndices};
            DuplicateFinder::removePrims(onCopy);
            replaced.append(s);
            replacements.append(copy);
        }
    }
    UndoManager *undo = m_context.undo;
    // An entry went into at most one of the three kinds of list, so the steps below do not compete
    // for it. The group lets a single undo bring everything back.
    undo->beginGroup();
    undo->setGroupName(tr("Delete overlapping lines"));
    if (!replaced.isEmpty())
        undo->addUndo(new UndoReplaceShapes(replaced, replacements, tr("Delete overlapping lines")));
    if (!paths.isEmpty())
        undo->addUndo(new UndoDeleteOverlappingLines(paths, segments));
    if (!emptied.isEmpty())
        undo->addUndo(new UndoDeleteListOfShapes(emptied));
    undo->endGroup();
}

void CleanupCommands::applyCropPath()
{
    const QVector<Shape *> &shapes = m_context.selection->shapes;
    if (shapes.isEmpty())
        return;
    Shape *image = nullptr, *path = nullptr;
    // Only the ends of the selection count, and the last is tried first. With a rectangle, a
    // circle and a bitmap selected in that order, the rectangle crops the bitmap and the circle is
    // left alone.
    if (isKind(shapes.last(), Shape::Kind_Bitmap)) {
        image = shapes.last();
        path = shapes.first();
    } else if (isKind(shapes.first(), Shape::Kind_Bitmap)) {
        image = shapes.first();
        path = shapes.last();
    }
    // A lone bitmap is both first and last, so it comes out as its own path and is turned away
    // here, as are two bitmaps.
    if (!image || isKind(path, Shape::Kind_Bitmap) || isKind(path, Shape::Kind_BarCode))
        return;
    m_context.undo->addUndo(new UndoApplyCropToImage(static_cast<BitmapShape *>(image), path));
}

void CleanupCommands::applyPathToText()
{
    const QVector<Shape *> &shapes = m_context.selection->shapes;
    if (shapes.isEmpty())
        return;
    Shape *text = nullptr, *path = nullptr;
    if (isKind(shapes.last(), Shape::Kind_Text)) {
        text = shapes.last();
        path = shapes.first();
    } else if (isKind(shapes.first(), Shape::Kind_Text)) {
        text = shapes.first();
        path = shapes.last();
    }
    // The ends are chosen as in applyCropPath(); a lone text would be text and path at once and is
    // refused here.
    if (!text || isKind(path, Shape::Kind_Bitmap) || isKind(path, Shape::Kind_Group) || isKind(path, Shape::Kind_Text))
        return;
    UndoManager *undo = m_context.undo;
    if (isKind(path, Shape::Kind_Path)) {
        undo->addUndo(new UndoApplyPathToText(static_cast<TextShape *>(text), path));
        return;
    }
    // A rectangle, ellipse or other outlined shape is offered as a path too: it becomes its
    // outline first, or the step would record "Apply Path to Text" and lay nothing.
    if (!path->toPath())
        return;
    undo->beginGroup();
    undo->setGroupName(QCoreApplication::translate("UndoApplyPathToText", "Apply Path to Text",
                                                   "undo name for 'Apply Path to Text'"));
    auto *converted = new UndoConvertToPath(path);
    undo->addUndo(converted);
    // Null when the conversion made no piece; isKind() then fails and the group holds the
    // conversion alone.
    Shape *outline = converted->pieces().value(0);
    if (isKind(outline, Shape::Kind_Path))
        undo->addUndo(new UndoApplyPathToText(static_cast<TextShape *>(text), outline));
    undo->endGroup();
}

// Accepts the bitmap alone, its crop path alone, or a pair with exactly one bitmap. A bitmap
// without a mask gives null, so removeCrop() can pass the mask on unchecked.
BitmapShape *CleanupCommands::croppedBitmap() const
{
    const QVector<Shape *> &shapes = m_context.selection->shapes;
    Shape *image = nullptr;
    if (shapes.size() == 1) {
        Shape *s = shapes.first();
        // A crop path leads back to its image through usedBy; comparing it with the image's mask
        // confirms that the link is a crop.
        if (isKind(s, Shape::Kind_Bitmap))
            image = s;
        else if (s->testUser(Shape::linkedPartner) && isKind(s->usedBy, Shape::Kind_Bitmap)
                 && static_cast<BitmapShape *>(s->usedBy)->mask == s)
            image = s->usedBy;
    } else if (shapes.size() == 2) {
        const bool first = isKind(shapes.at(0), Shape::Kind_Bitmap);
        const bool second = isKind(shapes.at(1), Shape::Kind_Bitmap);
        if (first != second)
            image = first ? shapes.at(0) : shapes.at(1);
    }
    auto *bitmap = static_cast<BitmapShape *>(image);
    return bitmap && bitmap->mask ? bitmap : nullptr;
}

void CleanupCommands::removeCrop()
{
    if (BitmapShape *bitmap = croppedBitmap())
        m_context.undo->addUndo(new UndoRemoveCropFromImage(bitmap, bitmap->mask));
}

void CleanupCommands::flattenCrop()
{
    if (BitmapShape *bitmap = croppedBitmap())
        m_context.undo->addUndo(new UndoFlattenImageCrop(bitmap));
}

void CleanupCommands::removeBackupPaths()
{
    // Copied, so the loop runs over a fixed list even if a step alters the selection.
    const QVector<Shape *> shapes = m_context.selection->shapes;
    UndoManager *undo = m_context.undo;
    undo->beginGroup();
    undo->setGroupName(QStringLiteral("Convert to Text"));
    for (Shape *s : shapes)
        if (isKind(s, Shape::Kind_Text) && static_cast<TextShape *>(s)->backupOutline)
            undo->addUndo(new UndoRemoveBackupPath(static_cast<TextShape *>(s)));
    undo->endGroup();
}

ArrayShape *CleanupCommands::selectedArray() const
{
    const ShapeList *selection = m_context.selection;
    if (!selection || selection->count() == 0)
        return nullptr;
    if (selection->count() == 1 && isKind(selection->shapes.first(), Shape::Kind_VirtualArray))
        return static_cast<ArrayShape *>(selection->shapes.first());
    bool found = false, mixed = false;
    Shape *array = nullptr;
    // Reached with several shapes, or with one that is not itself an array. A mixed selection
    // gives null instead of a guess at the array meant.
    selection->splitForArray(&found, &mixed, nullptr, &array);
    return found && !mixed && isKind(array, Shape::Kind_VirtualArray) ? static_cast<ArrayShape *>(array) : nullptr;
}

void CleanupCommands::flattenArray()
{
    ArrayShape *array = selectedArray();
    if (!array)
        return;
    // Taken while the array still exists. An array without instances is left in the design, as
    // deleting it would put nothing in its place.
    const QVector<Shape *> instances = array->instances();
    if (instances.isEmpty())
        return;
    UndoManager *undo = m_context.undo;
    undo->beginGroup();
    undo->setGroupName(QStringLiteral("Flatten Virtual Grid Array"));
    // Grouped so that one undo takes the instances out and brings the array back together.
    undo->addUndo(new UndoImportShape(instances, QStringLiteral("Flatten Grid Array")));
    undo->addUndo(new UndoDeleteShapes(QVector<Shape *>{array}, false));
    undo->endGroup();
}

void CleanupCommands::nestSelected()
{
    const QVector<Shape *> shapes = workingList();
    if (shapes.isEmpty() || !m_context.nestHost)
        return;
    NestHelper helper;
    helper.host = m_context.nestHost;
    if (m_context.nestToolUrl)
        helper.toolUrl = m_context.nestToolUrl();
    // Asked at each run, so the mirroring is the one in force now. An unset function counts as not
    // mirrored.
    helper.mirrorX = m_context.mirrorX && m_context.mirrorX();
    helper.mirrorY = m_context.mirrorY && m_context.mirrorY();
    helper.nestSelected(shapes);
}
