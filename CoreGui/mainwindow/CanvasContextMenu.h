#pragma once

#include <QPoint>
#include <QStringList>
#include <QVector>

class QAction;
class QMenu;
class QObject;
class QWidget;
class Shape;
class ShapeList;

// Builds the canvas's right-click menu from the window's own actions for the selection.
class CanvasContextMenu
{
public:
    // What the selection holds, read once per menu.
    struct SelectionFacts
    {
        int count = 0;
        bool anyLocked = false;
        bool anyUnlocked = false;
        bool anyBitmap = false;
        int textCount = 0;
        bool anyTextWithBackupPath = false;
        bool singleBarCode = false;
        bool singleText = false;
        bool singleTextHasBackupPath = false;
        // Two shapes, one a text, both with an outline.
        bool textAndPath = false;
        bool canApplyCrop = false;
        bool canRemoveCrop = false;
        bool oneArray = false;
        bool canAddToArray = false;
        bool canRemoveFromArray = false;
    };

    // Whether a shape is a text carrying a backup path; the text shapes answer it.
    using BackupPathTest = bool (*)(Shape *);
    static SelectionFacts readSelection(const ShapeList &selection, BackupPathTest hasBackupPath);

    // The objects whose toggle actions the "Windows" menu lists, in their order.
    static QStringList windowToggleNames();

    // window: where the actions, tool bars and docks are found by object name. The menu is the
    // caller's; it is built anew for each request.
    static QMenu *build(QWidget *window, const SelectionFacts &facts);
};
