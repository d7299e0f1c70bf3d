#pragma once

#include "MinList.h"

#include <QString>

class ProjectDocument;
class UndoGroup;
class UndoNode;

// The program's undo history: the undo list, the redo list and the groups still being filled,
// each newest first. The manager owns every step handed to it.
class UndoManager
{
public:
    UndoManager() = default;
    UndoManager(const UndoManager &) = delete;
    UndoManager &operator=(const UndoManager &) = delete;
    ~UndoManager();

    // Takes a performed step; empties the redo list, lets the step cancel or absorb the newest
    // one, and notifies the main window. A null step is ignored.
    void addUndo(UndoNode *step);
    void beginGroup();
    // Names the outermost open group.
    void setGroupName(const QString &name);
    // Closes the innermost open group: two or more steps are pushed as one, a single step is
    // pushed alone, an empty group disappears.
    void endGroup();
    // Adds a performed step to the newest step so that both undo as one.
    void appendToLastUndo(UndoNode *step);
    void mergeLastTwo();
    void undo();
    void redo();
    // Forgets the undo and redo lists; open groups are kept.
    void clear();

    bool canUndo() const { return !undoList.isEmpty(); }
    bool canRedo() const { return !redoList.isEmpty(); }
    QString undoText() const;
    QString redoText() const;
    bool isGroupOpen() const { return !openGroups.isEmpty(); }

    UndoNode *newestUndo() const;
    UndoNode *newestRedo() const;

    // The document that the recorded steps refer to: the current one at the last push.
    ProjectDocument *historyDocument() const { return m_document; }

    MinList undoList{true};
    MinList redoList{true};
    MinList openGroups{true};   // innermost at the head
    int undoLimit = 0;          // 0: unlimited
    // Called after every change of the undo or redo list (the crash log keeps their names).
    void (*historyChanged)() = nullptr;

private:
    void clearRedo();
    void notifyHistory();
    MinList &target();

    ProjectDocument *m_document = nullptr;
};

// The one history of the program run, empty at start and destroyed at exit.
extern UndoManager GlobalUndoManager;
