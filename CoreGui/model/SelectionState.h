#pragma once

// What the main window needs to know of its selection to enable its actions; recomputed in
// full by ShapeList::updateSelectionState. The last shape is the selection's last entry.
struct SelectionState
{
    bool anySelected = false;
    bool severalSelected = false;
    bool twoSelected = false;
    bool moreThanTwoSelected = false;
    bool lastIsSingleLine = false;      // a path of two vertices and one straight primitive
    bool lastIsStraightCurve = false;   // the same with a cubic that is nearly straight
    bool sameArray = false;
    bool nothingMovable = false;
    bool anyLocked = false;
    bool anyUnlocked = false;
    bool anyBitmap = false;
    int movableCount = 0;
    int arrayCount = 0;
    bool anyUnlockedGroup = false;
    bool anyUnlockedConvertible = false;
    bool anyNonBitmap = false;
    bool noGroupOrBitmap = false;
    // Four flags read by different actions; equal but for the empty selection.
    bool onlyBitmaps[4] = {false, false, false, false};
    bool severalOpenPaths = false;
    bool anyOpenPath = false;
    bool textAndPathPair = false;
    bool lastHasPath = false;
    bool allFillable = false;
    bool twoClosedShapes = false;
    bool lastClosed = false;
    bool singleClosedShape = false;
};

// The one record of the program, overwritten by every recomputation.
extern SelectionState CurrentSelectionState;
