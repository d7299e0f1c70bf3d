#pragma once

#include "CanvasViewState.h"
#include "Point2.h"
#include "SnapResult.h"

#include <QObject>
#include <QRect>
#include <QString>

class EditWindow;
class Prefs;
class QKeyEvent;
class QPainter;

// The base of every canvas tool: it gets the pointer in world millimetres, unsnapped, and the
// keys the canvas does not keep, paints its overlay and adds to the read-out. Tools change
// the document only through undo steps.
class UITool : public QObject
{
public:
    // Entries of the shared cursor set.
    enum CursorEntry {
        Cursor_Point = 0,
        Cursor_Intersection = 1,
        Cursor_Line = 2,
        Cursor_LineCenter = 3,
        Cursor_FilletPoint = 4,
        Cursor_FilletNoCurved = 5,
        Cursor_FilletNoSpace = 6,
        Cursor_PointCorner = 7,
        Cursor_Bend = 8,
        Cursor_TwoPointRotate = 9,
        Cursor_Invalid = 10,
        Cursor_InsertTab = 11,
        Cursor_MoveTab = 12,
        Cursor_Trim = 13,
        Cursor_IBeam = 14,
        Cursor_BarCode = 15,
        Cursor_Arrow = 16,
        Cursor_Count = 17,
    };

    // Sets the canvas's pick radius and cursor scale from "NodeCursorSize".
    explicit UITool(EditWindow *canvas);
    ~UITool() override;

    // The canvas's preferences; the defaults without a canvas.
    Prefs &canvasPrefs() const;

    virtual void mouseDown(Point2 world) = 0;
    // Re-runs the last pointer move, e.g. after a modifier key changed.
    virtual void refresh() = 0;
    virtual void mouseMove(Point2 world) = 0;
    virtual void mouseUp(Point2 world) = 0;
    // While true Space starts no pan and Delete is left to the tool.
    virtual bool hasActiveEdit() { return false; }
    // While false undo, redo and delete do nothing.
    virtual bool isIdle() { return true; }
    virtual bool mouseDoubleClick(Point2 world);
    virtual void viewChanged() {}
    virtual void selectionChanged() {}
    // True when something was pending.
    virtual bool finishEdit() { return false; }
    // Screen coordinates; called after the document is drawn.
    virtual void paint(QPainter *painter) = 0;
    virtual bool statusText(QString &text);
    virtual bool keyPress(QKeyEvent *event);
    virtual bool keyRelease(QKeyEvent *event);
    virtual bool inputText(const QString &text);
    virtual const char *name() const = 0;

    // Builds the shared cursor set when it is missing or was built at another scale.
    static void loadCursors(float scale);
    // The entry at the scale as the canvas shows it: colour-inverted on the preferences' dark
    // background.
    static QCursor cursor(int entry, float scale, const Prefs &prefs);
    // Frees the shared cursor set; the last canvas calls it before the application goes.
    static void releaseCursors();

    void setCursorEntry(int entry);
    // The entry last set by setCursorEntry; -1 before the first.
    int cursorEntry() const { return m_cursorEntry; }
    void setPointCursor() { setCursorEntry(Cursor_Point); }
    void setIntersectionCursor() { setCursorEntry(Cursor_Intersection); }
    void setLineCursor() { setCursorEntry(Cursor_Line); }
    void setLineCenterCursor() { setCursorEntry(Cursor_LineCenter); }
    void setFilletPointCursor() { setCursorEntry(Cursor_FilletPoint); }
    void setArrowCursor() { setCursorEntry(Cursor_Arrow); }
    // A drawing tool's cursor for the snap it found (centre or crossing, vertex, line,
    // midpoint); fallback when it found none.
    void setSnapCursor(int snapKind, int fallback, int midpoint = Cursor_LineCenter);

    // The rubber band between two world points: green when pulled leftwards on the screen,
    // red when pulled rightwards.
    void paintDragRect(QPainter *painter, Point2 from, Point2 to);

    // The canvas's view state; without a canvas, the defaults.
    const CanvasViewState &viewState() const;

    EditWindow *canvas;
    QRect viewRect;
    SnapResult lastSnap;
    bool repaintRequested = false;

private:
    int m_cursorEntry = -1;
};
