/*
 * Turns menu commands on the selection into steps on the undo manager: the methods work out a list
 * of shapes or a new shape, then record steps, and change neither selection nor document directly.
 * Everything they need comes through the context, whose optional parts are tested before use.
 * Commands that also take shapes out of groups, or replace shapes, bracket their steps with
 * beginGroup and endGroup so that one undo reverts them together. The selection step comes last in
 * such a group, after the shapes have reached their final place.
 */
#include "SelectionCommands.h"

#include "ArrayShape.h"
#include "CutSetting.h"
#include "EditCommands.h"
#include "GroupShape.h"
#include "MessageBoxes.h"
#include "PathShape.h"
#include "Prefs.h"
#include "ProjectDocument.h"
#include "PropertyValue.h"
#include "Shape.h"
#include "ShapeIterator.h"
#include "ShapeList.h"
#include "UITool.h"
#include "UndoChangeSelection.h"
#include "UndoChangeShapeLocks.h"
#include "UndoChangeShapeProperties.h"
#include "UndoDeleteShapes.h"
#include "UndoImportShape.h"
#include "UndoManager.h"
#include "UndoUngroupSingleShapes.h"

#include "MainWindowTr.h"
#include "WorkArea.h"

#include <QCoreApplication>
#include <QLineEdit>

#include <memory>

namespace {

// Property number that unlockShapes hands to its undo step to change the lock.
constexpr int lockedProperty = 2;

// Engraving layers only: no line pass, and not an image layer.
bool onScanLayer(const Shape *s)
{
    // A shape without a layer counts as engraving, so the scan-only search keeps it.
    const CutSetting *setting = s->cutSetting;
    if (!setting)
        return true;
    // One line pass is enough to rule the layer out: a layer with a fill pass and a line pass is
    // not a scan layer.
    for (const SubLayer &pass : setting->subLayers)
        if (pass.type == 0)
            return false;
    return setting->mainSubLayer().type != 4;
}

} // namespace

ProjectDocument *SelectionCommands::document() const
{
    // The context holds the address of the window's document pointer, so a document opened later
    // is found here without renewing the context.
    return m_context.document ? *m_context.document : nullptr;
}

void SelectionCommands::deleteSelection(bool cut)
{
    ShapeList *selection = m_context.selection;
    if (!selection || selection->count() == 0)
        return;
    if (UITool *tool = m_context.tool ? m_context.tool() : nullptr) {
        // A tool in the middle of an edit keeps the key for itself.
        if (tool->hasActiveEdit() || !tool->isIdle())
            return;
    }
    // Works on its own copy of the list, and the lock flags are read before the step is recorded,
    // since the step may change both document and selection.
    const QVector<Shape *> shapes = selection->shapes;
    bool anyLocked = false;
    for (Shape *s : shapes)
        anyLocked |= s && s->testUser(Shape::locked);
    // The step leaves locked shapes in place.
    m_context.undo->addUndo(new UndoDeleteShapes(shapes, cut));
    // With preferences the notice appears once and then switches itself off; without them it
    // appears each time.
    if (anyLocked && (!m_context.prefs || m_context.prefs->showLockedShapesWarning)) {
        ShowInfoMessage(tr("Locked shapes"),
                        tr("Some shapes in your selection are locked.\nTo delete, select the shapes, right-click, "
                           "choose 'Unlock Selected Shapes'\nThen you can delete them as usual."));
        if (m_context.prefs)
            m_context.prefs->showLockedShapesWarning = false;
    }
}

void SelectionCommands::selectOnly(Shape *target)
{
    if (target)
        m_context.undo->addUndo(new UndoChangeSelection(target));
}

void SelectionCommands::selectNext()
{
    selectNeighbour(true);
}

void SelectionCommands::selectPrev()
{
    selectNeighbour(false);
}

// The edge is the selected top-level shape nearest the direction of travel. With A B C D in the
// document and B and C selected, forward gives edge C and next D, backward gives edge B and next
// A. At either end of the list next is null, and edge is null too when no top-level shape is
// selected.
SelectionCommands::Neighbour SelectionCommands::neighbour(bool forward) const
{
    Neighbour n;
    ProjectDocument *doc = document();
    if (!doc)
        return n;
    // Forward from the last selected shape, back from the first.
    for (Shape *s = doc->firstShape(); s; s = s->nextShape()) {
        if (!s->testUser(Shape::selected))
            continue;
        // Going forward the loop runs on, so later selected shapes overwrite the edge and the last
        // one remains; going back it stops at the first.
        n.edge = s;
        if (!forward)
            break;
    }
    if (n.edge)
        n.next = forward ? n.edge->nextShape() : static_cast<Shape *>(n.edge->prev);
    return n;
}

bool SelectionCommands::hasNeighbour(bool forward) const
{
    ProjectDocument *doc = document();
    if (!doc || !doc->firstShape() || !m_context.selection)
        return false;
    return m_context.selection->count() == 0 || neighbour(forward).next;
}

void SelectionCommands::selectNeighbour(bool forward)
{
    ProjectDocument *doc = document();
    if (!doc || !doc->firstShape() || !m_context.selection)
        return;
    // Where the step lands when it runs off the end: stepping forward from the last shape gives
    // the first, stepping back from the first gives the last. It is also the starting point when
    // nothing is selected.
    Shape *const wrap = forward ? doc->firstShape() : doc->lastShape();
    if (m_context.selection->count() == 0) {
        selectOnly(wrap);
        return;
    }
    const Neighbour n = neighbour(forward);
    // The selection is not empty but holds no top-level shape, for instance only group members, so
    // there is no place to step from.
    if (!n.edge)
        return;
    selectOnly(n.next ? n.next : wrap);
}

void SelectionCommands::selectOpenShapes(bool scanOnly)
{
    ProjectDocument *doc = document();
    if (!doc || !doc->firstShape())
        return;
    QVector<Shape *> taken;
    QVector<Shape *> inGroups;
    ShapeIterator it(doc->firstShape());
    do {
        // Inside this do-while a continue jumps to the it.next(true) test, so skipped shapes still
        // advance the iterator.
        Shape *s = it.current();
        if (scanOnly && !onScanLayer(s))
            continue;
        if (s->type() == Shape::Kind_Group)
            continue;
        if (s->toPath() && !s->isClosed()) {
            taken.append(s);
            // Shapes with a parent are also listed for ungrouping, which has to come before they
            // are selected.
            if (s->parent)
                inGroups.append(s);
        }
    } while (it.next(true));
    if (taken.isEmpty())
        return;
    UndoManager *undo = m_context.undo;
    undo->beginGroup();
    undo->setGroupName(QStringLiteral("Select open shapes"));
    if (!inGroups.isEmpty())
        undo->addUndo(new UndoUngroupSingleShapes(inGroups));
    undo->addUndo(new UndoChangeSelection(taken));
    undo->endGroup();
}

bool SelectionCommands::applyBoolean(int mode)
{
    ShapeList *selection = m_context.selection;
    if (!selection || selection->count() < 2 || !m_context.combine)
        return false;
    // An unknown mode falls back to 0, the difference, in which the order of selection matters:
    // the second shape is taken from the first.
    if (mode > 3 || mode < 0)
        mode = 0;
    Shape *first = selection->shapes.at(0);
    Shape *second = selection->shapes.at(1);
    if (!first || !second)
        return false;
    // Decides which array the result joins. If both operands share an array, or only one has an
    // array, that one is used. If they sit in two different arrays, a difference stays with the
    // first operand's, as it is what remains of that shape; other modes leave the result in none.
    Shape *owner = nullptr;
    if (first->ownerArray == second->ownerArray || !first->ownerArray)
        owner = second->ownerArray;
    else if (!second->ownerArray)
        owner = first->ownerArray;
    else
        owner = mode == 0 ? first->ownerArray : nullptr;

    if (m_context.setBusy)
        m_context.setBusy(true);
    Shape *result = m_context.combine(first, second, mode);
    if (m_context.setBusy)
        m_context.setBusy(false);
    // Nothing has been recorded up to here, so a boolean without a result leaves the undo history
    // as it was.
    if (!result)
        return false;
    UndoManager *undo = m_context.undo;
    undo->beginGroup();
    undo->setGroupName(QStringLiteral("Weld shapes"));
    undo->addUndo(new UndoImportShape(result, QStringLiteral("Weld"), static_cast<ArrayShape *>(owner)));
    // Only the two operands are consumed; the rest of the selection stays in the document.
    undo->addUndo(new UndoDeleteShapes(QVector<Shape *>{first, second}, false));
    // Selected after the deletion, so the final selection is the result alone and not the
    // operands.
    undo->addUndo(new UndoChangeSelection(result));
    undo->endGroup();
    return true;
}

bool SelectionCommands::booleanCommand(int mode)
{
    ShapeList *selection = m_context.selection;
    if (!selection || selection->count() < 2)
        return false;
    // Failure here means there were two shapes selected but no result, which is what the notices
    // below describe; too small a selection returned earlier without one.
    if (applyBoolean(mode))
        return true;
    if (!m_context.tell)
        return false;
    QString title;
    QString text;
    switch (mode) {
    case 1:
        title = tr("Boolean Intersection");
        text = tr("The two shapes have no area in common: the intersection is empty, nothing was changed.");
        break;
    case 2:
        title = tr("Boolean Union");
        text = tr("The shapes have no closed outline to combine: nothing was changed.");
        break;
    default:
        title = tr("Boolean Subtract");
        text = tr("Nothing is left: the second shape covers the first one, so nothing was changed.\n"
                  "To cut a hole, select the outer shape first, then the shape to take out of it.");
        break;
    }
    m_context.tell(title, text);
    return false;
}

void SelectionCommands::unlockShapes(const QVector<Shape *> &shapes, bool outermost)
{
    UndoManager *undo = m_context.undo;
    // With outermost false the steps go in without a group of their own, so a caller can collect
    // them in a group it has opened.
    if (outermost) {
        undo->beginGroup();
        undo->setGroupName(tr("Unlock Shapes"));
    }
    const PropertyValue unlocked = PropertyValue::fromInt(ShapePropertyInfo::Kind_Bool, 0);
    for (Shape *s : shapes) {
        if (!s)
            continue;
        // The step on a group sets every member at any depth as well.
        if (s->type() == Shape::Kind_Group || s->testUser(Shape::locked))
            undo->addUndo(new UndoChangeShapeProperties(s, lockedProperty, unlocked, true));
    }
    if (outermost)
        undo->endGroup();
}

void SelectionCommands::settle()
{
    if (m_context.settleTool)
        m_context.settleTool();
}

void SelectionCommands::changeSelection(const QVector<Shape *> &shapes)
{
    // The comparison includes order: the same shapes listed in another sequence count as a new
    // selection. Callers must have checked that the selection exists.
    if (shapes == m_context.selection->shapes)
        return;
    m_context.undo->addUndo(new UndoChangeSelection(shapes));
}

// Ungrouping is recorded before selecting. A group entry is opened when there is something to
// ungroup or alwaysGroup asks for it; otherwise there is a single selection step, or none if the
// selection already matches.
void SelectionCommands::selectAndUngroup(const QString &groupName, const QVector<Shape *> &shapes,
                                         const QVector<Shape *> &ungroup, bool alwaysGroup)
{
    UndoManager *undo = m_context.undo;
    const bool grouped = alwaysGroup || !ungroup.isEmpty();
    if (grouped) {
        undo->beginGroup();
        undo->setGroupName(groupName);
    }
    if (!ungroup.isEmpty())
        undo->addUndo(new UndoUngroupSingleShapes(ungroup));
    // Taken out of their groups the shapes are new to the selection even when they were in it.
    if (ungroup.isEmpty())
        changeSelection(shapes);
    else
        undo->addUndo(new UndoChangeSelection(shapes));
    if (grouped)
        undo->endGroup();
}

void SelectionCommands::selectAll(QWidget *focus)
{
    if (QLineEdit *field = EditCommands::focusedNumberField(focus)) {
        field->selectAll();
        return;
    }
    ProjectDocument *doc = document();
    if (!doc || !doc->firstShape() || !m_context.selection)
        return;
    // Settled before the shapes are read, since finishing a pending edit may still change the
    // document.
    settle();
    QVector<Shape *> shapes;
    for (Shape *s = doc->firstShape(); s; s = s->nextShape())
        if (!s->isHidden())
            shapes.append(s);
    changeSelection(shapes);
}

void SelectionCommands::invertSelection()
{
    ProjectDocument *doc = document();
    if (!doc || !doc->firstShape() || !m_context.selection)
        return;
    settle();
    QVector<Shape *> shapes;
    for (Shape *s = doc->firstShape(); s; s = s->nextShape())
        if (!s->testUser(Shape::selected))
            shapes.append(s);
    // With every top-level shape selected the list is empty, and the step recorded clears the
    // selection.
    changeSelection(shapes);
}

void SelectionCommands::selectLayerShapes()
{
    CutSetting *layer = m_context.selectedLayer ? m_context.selectedLayer() : nullptr;
    ProjectDocument *doc = document();
    if (!layer || !doc || !doc->firstShape() || !m_context.selection)
        return;
    QVector<Shape *> shapes;
    QVector<Shape *> ungroup;
    doc->layerShapes(layer, shapes, ungroup);
    // A layer without shapes leaves the current selection alone instead of clearing it.
    if (shapes.isEmpty())
        return;
    selectAndUngroup(QStringLiteral("Select layer shapes"), shapes, ungroup, true);
}

void SelectionCommands::selectSmallerShapes()
{
    ProjectDocument *doc = document();
    if (!doc || !doc->firstShape() || !m_context.selection || m_context.selection->count() != 1)
        return;
    // Compares the areas of bounding boxes, not of outlines. A 20 by 10 reference gives 200, so a
    // 40 by 5 shape also qualifies although it is longer. The reference passes its own test and
    // stays selected unless it is a group or virtual array, which the loop skips.
    const Rect2 reference = m_context.selection->shapes.at(0)->boundingBox();
    const float area = reference.width * reference.height;
    QVector<Shape *> shapes;
    QVector<Shape *> ungroup;
    ShapeIterator it(doc->firstShape());
    do {
        Shape *s = it.current();
        if (s->type() == Shape::Kind_Group || s->type() == Shape::Kind_VirtualArray)
            continue;
        const Rect2 r = s->boundingBox();
        if (r.width * r.height <= area) {
            shapes.append(s);
            if (s->parent)
                ungroup.append(s);
        }
    } while (it.next(true));
    selectAndUngroup(QStringLiteral("Select smaller shapes"), shapes, ungroup, false);
}

void SelectionCommands::selectContainedShapes()
{
    ShapeList *selection = m_context.selection;
    ProjectDocument *doc = document();
    if (!selection || selection->count() == 0 || !doc)
        return;
    Shape *reference = selection->shapes.at(0);
    if (reference->type() == Shape::Kind_Group || reference->type() == Shape::Kind_Bitmap) {
        ShowWarningMessage(tr("Not a compatible shape"),
                           tr("The selected object is either a group or bitmap\nYou must select a basic closed path."));
        return;
    }
    PathShape *outline = reference->toPath();
    if (outline && !outline->hasSeparateSubpaths() && reference->isClosed()) {
        const float tolerance = m_context.prefs ? m_context.prefs->outputTolerance : 0.05f;
        // The converted path is a temporary used only for the containment test and is freed on
        // return; the document keeps the reference as it is. If the conversion yields no path,
        // control falls through to the warning at the end.
        std::unique_ptr<Shape> converted(reference->convertToPath(tolerance));
        if (converted && converted->type() == Shape::Kind_Path) {
            auto *area = static_cast<PathShape *>(converted.get());
            // The reference goes first, so repeating the command measures against the same shape.
            QVector<Shape *> shapes{reference};
            for (Shape *s = doc->firstShape(); s; s = s->nextShape()) {
                if (s == reference)
                    continue;
                PathShape *inner = s->toPath();
                if (inner && area->containsPath(inner))
                    shapes.append(s);
            }
            changeSelection(shapes);
            return;
        }
    }
    ShowWarningMessage(tr("Not a compatible shape"),
                       tr("The selected object is either a compound shape or an open shape\nYou must select a basic "
                          "closed path."));
}

void SelectionCommands::lockSelection(bool lock)
{
    ShapeList *selection = m_context.selection;
    if (!selection)
        return;
    bool anyToChange = false;
    // One shape whose lock differs from the wanted state is enough to record the step, which then
    // covers the whole selection. If all agree already, no undo entry is made.
    for (Shape *s : qAsConst(selection->shapes))
        anyToChange |= s && s->testUser(Shape::locked) != lock;
    if (anyToChange)
        m_context.undo->addUndo(new UndoChangeShapeLocks(selection->shapes, lock));
}

Rect2 SelectionCommands::frameRect() const
{
    if (m_context.selection && m_context.selection->count() > 0)
        return Shape::unionOfBounds(m_context.selection->shapes);
    // Without a selection the bounds take in all top-level shapes, hidden ones included; an empty
    // document falls through to the full work area, measured from 0, 0.
    ProjectDocument *doc = document();
    if (doc && doc->firstShape()) {
        QVector<Shape *> all;
        for (Shape *s = doc->firstShape(); s; s = s->nextShape())
            all.append(s);
        return Shape::unionOfBounds(all);
    }
    const WorkArea &area = WorkArea::instance();
    return Rect2::fromCorners(0, 0, area.areaWidth, area.areaHeight);
}
