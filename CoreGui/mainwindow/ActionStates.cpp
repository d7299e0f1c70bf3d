/*
 * Decides which menu actions and edit controls are enabled, from a snapshot of the selection and
 * the editor's condition. A constant table ties sets of action names to one rule each; compute
 * runs every rule once and spreads its result over the names of its entry, and enabled looks a
 * name up in that list. Nothing is kept between calls, so the rows are only as current as the
 * Inputs they came from and must be computed again after a change. clipboardHasContent answers
 * separately whether there is something to paste.
 */
#include "ActionStates.h"

#include <QMimeData>

#include <cstring>

namespace {

using Rule = bool (*)(const ActionStates::Inputs &);

// The rules are plain function pointers, so the lambdas in the table cannot capture anything:
// whatever a rule needs must come in through Inputs.
struct Entry
{
    // Slots not filled by an entry are null, and compute stops at the first of them. An entry may
    // fill all 12; a longer list does not compile and needs a larger array or a second entry with
    // the same rule.
    const char *names[12];
    Rule rule;
};

// Terms of the rules: "movable" is a selection with something that may move.
bool movable(const ActionStates::Inputs &in)
{
    // An empty selection is not movable, whatever nothingMovable says about it.
    return in.selection.anySelected && !in.selection.nothingMovable;
}

bool allBitmaps(const ActionStates::Inputs &in)
{
    // The rules pair this with a test that something is selected, in its negated form too, so they
    // do not depend on what the flag holds for an empty selection.
    return in.selection.onlyBitmaps[0];
}

bool exactlyOne(const ActionStates::Inputs &in)
{
    // The first test is needed because an empty selection is not several shapes either.
    return in.selection.anySelected && !in.selection.severalSelected;
}

// The rows, each a set of actions under one rule; most include idle so that nothing starts
// while a tool is in the middle of an edit.
const Entry entries[] = {
    {{"actionCopy"}, [](const ActionStates::Inputs &in) { return in.selection.anySelected; }},
    {{"actionDuplicate", "actionCut", "actionDelete", "actionPush_backward_in_draw_order",
      "actionPush_forward_in_draw_order", "actionPush_to_front", "actionPush_to_back"},
     [](const ActionStates::Inputs &in) { return in.selection.anySelected && in.idle; }},
    {{"actionPaste", "actionPaste_in_place"},
     [](const ActionStates::Inputs &in) { return in.idle && in.canPaste; }},
    // Grouping across two arrays, or of array sources with free shapes, is refused.
    {{"actionGroup"},
     [](const ActionStates::Inputs &in) {
         const SelectionState &s = in.selection;
         // The negated part refuses only a mix: with arrayCount 0 it lets three free shapes
         // through, and with sameArray set it lets members of one array through, but two array
         // members that do not share an array are refused. At least two shapes must be movable, so
         // three selected with one movable leave the action off.
         return s.severalSelected && s.movableCount >= 2 && !(!s.sameArray && s.arrayCount != 0) && in.idle;
     }},
    {{"actionClose_Path", "actionClose_selected_shapes_with_tolerance"},
     [](const ActionStates::Inputs &in) { return in.selection.anyOpenPath && in.idle; }},
    {{"actionAuto_Join_selected_shapes"},
     [](const ActionStates::Inputs &in) { return in.selection.severalOpenPaths && in.idle; }},
    {{"actionUngroup"}, [](const ActionStates::Inputs &in) { return in.selection.anyUnlockedGroup && in.idle; }},
    {{"actionConvert_to_Path"},
     [](const ActionStates::Inputs &in) { return in.selection.anyUnlockedConvertible && in.idle; }},
    {{"actionConvert_to_Bitmap"}, [](const ActionStates::Inputs &in) { return in.selection.anyNonBitmap && in.idle; }},
    {{"actionBreak_apart"},
     [](const ActionStates::Inputs &in) {
         // The count keeps the action off when the selection holds nothing that may move, which
         // noGroupOrBitmap alone does not tell.
         return in.selection.noGroupOrBitmap && in.selection.movableCount > 0 && in.idle;
     }},
    {{"actionApply_Path_to_Text"}, [](const ActionStates::Inputs &in) { return in.selection.textAndPathPair && in.idle; }},
    {{"actionApply_Crop_Path_to_Image", "actionCrop_Image"},
     [](const ActionStates::Inputs &in) { return in.canApplyCropPath && in.idle; }},
    {{"actionCopy_Along_Path"}, [](const ActionStates::Inputs &in) { return in.selection.lastHasPath && in.idle; }},
    {{"actionRefresh_Image"},
     [](const ActionStates::Inputs &in) { return in.selection.anySelected && allBitmaps(in) && in.idle; }},
    // One file replaces one picture.
    {{"actionReplace_Image", "actionReplace_Image_To_Fit"},
     [](const ActionStates::Inputs &in) { return exactlyOne(in) && allBitmaps(in) && in.idle; }},
    {{"sizeControl", "positionControl", "scaleControl", "rotateEdit"},
     [](const ActionStates::Inputs &in) { return movable(in) && in.idle; }},
    {{"actionFrame_Selection"}, [](const ActionStates::Inputs &) { return true; }},
    {{"actionFlip_Horizontal", "actionFlip_Vertical", "actionRotate_90_Clockwise",
      "actionRotate_90_Counter_Clockwise", "actionTwo_Point_Rotate_Scale"},
     [](const ActionStates::Inputs &in) { return movable(in) && in.idle; }},
    {{"actionMirror_Across_Line"},
     [](const ActionStates::Inputs &in) {
         // The last selected shape serves as the mirror line, so it must be straight, and a second
         // shape is needed to have something to mirror.
         return in.selection.severalSelected && (in.selection.lastIsSingleLine || in.selection.lastIsStraightCurve)
             && in.idle;
     }},
    {{"actionAlignment_Tools", "actionAlign_Centers", "actionAlign_Bottom", "actionAlign_Top", "actionAlign_Left",
      "actionAlign_Right", "actionAlign_Horizontal_Centers", "actionAlign_Vertical_Centers",
      "actionAlign_Vertically", "actionAlign_Horizontally"},
     [](const ActionStates::Inputs &in) { return in.selection.severalSelected && in.idle; }},
    {{"actionDistribute_Vertically", "actionDistribute_Horizontally", "actionDistribute_Horizontal_Centered",
      "actionDistribute_Horizontal_Spaced", "actionDistribute_Vertical_Centered",
      "actionDistribute_Vertical_Spaced"},
     [](const ActionStates::Inputs &in) { return in.selection.moreThanTwoSelected && in.idle; }},
    {{"actionMove_H_Together", "actionMove_V_Together", "actionMake_same_width", "actionMake_same_height"},
     [](const ActionStates::Inputs &in) {
         // movable would not be enough here, because it also accepts a single shape, and these
         // actions work between shapes.
         return in.selection.severalSelected && !in.selection.nothingMovable && in.idle;
     }},
    {{"actionMove_Selection", "actionMove_to_Lower_Left", "actionMove_to_Lower_Right", "actionMove_to_Upper_Left",
      "actionMove_to_Upper_Right", "actionMove_to_Left", "actionMove_to_Right", "actionMove_to_Top",
      "actionMove_to_Bottom", "actionMove_to_Page_Center", "actionMove_to_Laser_Position"},
     [](const ActionStates::Inputs &in) { return movable(in) && in.idle; }},
    // Moving the laser does not touch the document, so a tool's edit does not hold it back.
    {{"actionMove_Laser_to_Selection_Center", "actionMove_Laser_to_Top_of_Selection",
      "actionMove_Laser_to_Bottom_of_Selection", "actionMove_Laser_to_Left_of_Selection",
      "actionMove_Laser_to_Right_of_Selection", "actionMove_Laser_to_Lower_Left_of_Selection",
      "actionMove_Laser_to_Upper_Left_of_Selection", "actionMove_Laser_to_Lower_Right_of_Selection",
      "actionMove_Laser_to_Upper_Right_of_Selection"},
     [](const ActionStates::Inputs &in) { return in.selection.anySelected; }},
    {{"actionDock_Left", "actionDock_Right", "actionDock_Up", "actionDock_Down"},
     [](const ActionStates::Inputs &in) { return movable(in) && in.idle; }},
    {{"actionGrid_Array", "actionCircularArray", "actionWarp_Selection", "actionDeform_Selection",
      "actionRubber_band_outline_from_selection"},
     [](const ActionStates::Inputs &in) { return in.selection.anySelected && in.idle; }},
    {{"actionOffset"},
     [](const ActionStates::Inputs &in) { return in.selection.anySelected && !allBitmaps(in) && in.idle; }},
    {{"actionSet_First_Target_Position", "actionSet_Second_Target_Position"},
     [](const ActionStates::Inputs &in) { return exactlyOne(in) && in.idle; }},
    {{"actionResize_Slots"}, [](const ActionStates::Inputs &in) { return movable(in) && !allBitmaps(in) && in.idle; }},
    {{"actionWeld_Shapes"},
     [](const ActionStates::Inputs &in) {
         // Two separate ways to qualify: several shapes that are all fillable, or one shape with
         // sub-paths to weld among themselves. Three fillable shapes pass; two with one of them
         // not fillable do not, nor does a single shape without sub-paths.
         return in.idle
             && ((in.selection.allFillable && in.selection.severalSelected)
                 || (exactlyOne(in) && in.singleHasSubPaths));
     }},
    {{"actionCut_Shapes"}, [](const ActionStates::Inputs &in) { return in.selection.lastClosed && in.idle; }},
    {{"actionLock_Selected_Shapes"}, [](const ActionStates::Inputs &in) { return in.selection.anyUnlocked; }},
    {{"actionUnlock_Selected_Shapes"}, [](const ActionStates::Inputs &in) { return in.selection.anyLocked; }},
    {{"actionBoolean_Tools", "actionUnion", "actionSubtract", "actionIntersection"},
     [](const ActionStates::Inputs &in) { return in.selection.twoClosedShapes && in.idle; }},
    {{"actionTrace_Image", "actionSave_Processed_Bitmap"},
     [](const ActionStates::Inputs &in) { return exactlyOne(in) && allBitmaps(in) && in.idle; }},
    {{"actionSelect_layer_vectors"}, [](const ActionStates::Inputs &in) { return in.layerRowSelected && in.idle; }},
    {{"actionSelect_Contained_Shapes"},
     [](const ActionStates::Inputs &in) { return in.selection.singleClosedShape && in.idle; }},
    {{"actionAdjust_Image"},
     [](const ActionStates::Inputs &in) { return in.selection.anyBitmap && exactlyOne(in) && in.idle; }},
    {{"actionSelect_shapes_smaller_than_selected"},
     [](const ActionStates::Inputs &in) { return exactlyOne(in) && in.idle; }},
};

} // namespace

// Rows come out in table order, one for each name, disabled ones included, so the result can
// switch actions off as well as on.
QVector<ActionStates::Row> ActionStates::compute(const Inputs &in)
{
    QVector<Row> rows;
    // Larger than the number of names in the table, so appending does not reallocate; going past
    // it would only cost time.
    rows.reserve(128);
    for (const Entry &e : entries) {
        // Evaluated once for the whole entry, so actions that share an entry cannot differ in
        // state.
        const bool on = e.rule(in);
        for (const char *name : e.names) {
            // A null marks the end of a partly filled entry. Without this stop, null names would
            // get into the rows and enabled would pass them to strcmp.
            if (!name)
                break;
            rows.append({name, on});
        }
    }
    return rows;
}

// Compares the text, not the pointer, so name may come from anywhere but must not be null. Case
// counts.
bool ActionStates::enabled(const QVector<Row> &rows, const char *name)
{
    // The first match wins, so a name listed under two rules would follow the earlier entry here.
    for (const Row &r : rows)
        if (std::strcmp(r.name, name) == 0)
            return r.enabled;
    // A name without a row counts as disabled, so a misspelt one looks the same as an action whose
    // rule fails.
    return false;
}

bool ActionStates::clipboardHasContent(bool useSystemClipboard, const QMimeData *systemData, bool privateListEmpty)
{
    // With the private list in use the system clipboard is not consulted, and systemData may be
    // null.
    if (!useSystemClipboard)
        return !privateListEmpty;
    // Null data means nothing to paste. One matching format is enough, and only its presence is
    // tested, not whether the content can be read: any text on the clipboard gives true.
    return systemData
        && (systemData->hasImage() || systemData->hasFormat(QStringLiteral("Zentrel/shapeList"))
            || systemData->hasText() || systemData->hasFormat(QStringLiteral("image/svg+xml")));
}
