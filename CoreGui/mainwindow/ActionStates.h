#pragma once

#include "SelectionState.h"

#include <QVector>

class QMimeData;

// Which editing commands of the main window fit the current selection, as rows of (object
// name, enabled) that the window applies; it never hides an action.
class ActionStates
{
public:
    struct Inputs
    {
        SelectionState selection;
        bool idle = true;               // no canvas tool is in the middle of an edit
        bool canPaste = false;          // the clipboard holds something to paste
        bool canApplyCropPath = false;  // ShapeList::canApplyCropPath of the selection
        bool layerRowSelected = false;  // a row of the cut-layer list is selected
        // The one selected shape has an outline made of separate sub-paths.
        bool singleHasSubPaths = false;
    };

    struct Row
    {
        const char *name;
        bool enabled;
    };

    static QVector<Row> compute(const Inputs &in);
    // The enabled state of one named row, false when there is no such row.
    static bool enabled(const QVector<Row> &rows, const char *name);

    // What Paste can take: with the system clipboard an image, shapes of this program, text or
    // SVG; without it the program's own list.
    static bool clipboardHasContent(bool useSystemClipboard, const QMimeData *systemData,
                                    bool privateListEmpty);
};
