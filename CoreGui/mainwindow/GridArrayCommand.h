#pragma once

class ArrayShape;
class GridArrayDialog;
class ShapeList;

// The grid array command's two ends: which virtual array a selection edits, and the closed
// dialog's result as undo steps.
class GridArrayCommand
{
public:
    // The one virtual array all selected shapes belong to, or null to make a new array.
    static ArrayShape *arrayToEdit(const ShapeList *selection);
    // Accepted: one undo group that creates, edits or flattens the array, or adds the real
    // copies; rejected: the document as it was. The dialog holds no preview afterwards.
    static void finish(GridArrayDialog *dialog, int result);
};
