/*
 * Keeps the history in lists with the newest step at the head, and a step's owner changes with the
 * list it is in. New steps enter through addUndo, which clears the redo list, tries to cancel or
 * merge, and inserts into the innermost open group or else the undo list. endGroup and
 * mergeLastTwo repack steps and send the result through addUndo again, so a closed inner group
 * lands in the group around it. Undo and redo carry the head step from one list to the other.
 */
#include "UndoManager.h"

#include "LaserEvent.h"
#include "ProgramPointers.h"
#include "UndoGroup.h"
#include "UndoNode.h"

UndoManager GlobalUndoManager;

namespace {

void deleteAll(MinList &list)
{
    while (list.head)
        delete list.remove(list.head);
}

UndoNode *headOf(const MinList &list)
{
    return static_cast<UndoNode *>(list.head);
}

} // namespace

UndoManager::~UndoManager()
{
    deleteAll(openGroups);
    deleteAll(redoList);
    deleteAll(undoList);
}

UndoNode *UndoManager::newestUndo() const
{
    return headOf(undoList);
}

UndoNode *UndoManager::newestRedo() const
{
    return headOf(redoList);
}

QString UndoManager::undoText() const
{
    return undoList.head ? newestUndo()->name() : QString();
}

QString UndoManager::redoText() const
{
    return redoList.head ? newestRedo()->name() : QString();
}

void UndoManager::clearRedo()
{
    deleteAll(redoList);
}

MinList &UndoManager::target()
{
    if (openGroups.head)
        return static_cast<UndoGroup *>(openGroups.head)->children;
    return undoList;
}

void UndoManager::addUndo(UndoNode *step)
{
    if (!step)
        return;
    clearRedo();
    m_document = CurrentDocument;
    MinList &list = target();
    auto *previous = headOf(list);
    // A plain step on either side skips the handshake. The list of a group just opened is empty,
    // so its first step cannot merge with one recorded before the group.
    if (step->kind() != UndoNode::Kind_Plain && previous
        && previous->kind() != UndoNode::Kind_Plain) {
        // Both steps are already performed, so they are undone newest first and then deleted;
        // neither enters the history.
        if (step->cancelsWith(previous)) {
            step->undo();
            previous->undo();
            delete list.remove(previous);
            delete step;
            SendLaserEvent(LE_Repaint);
            SendLaserEvent(LE_UndoAdded);
            notifyHistory();
            return;
        }
        // After a merge the new step covers both edits, so the previous one must go before the new
        // one is inserted.
        if (step->mergeWith(previous))
            delete list.remove(previous);
    }
    list.insertAfter(nullptr, step);
    SendLaserEvent(LE_Repaint);
    SendLaserEvent(LE_UndoAdded);
    // Only top-level steps count, and the oldest sits at the tail: with a limit of 3, the fourth
    // push deletes the first step.
    if (undoLimit > 0 && undoList.count > undoLimit)
        delete undoList.remove(undoList.tail);
    notifyHistory();
}

void UndoManager::beginGroup()
{
    openGroups.insertAfter(nullptr, new UndoGroup());
}

void UndoManager::setGroupName(const QString &name)
{
    if (openGroups.tail)
        static_cast<UndoGroup *>(openGroups.tail)->groupName = name;
}

void UndoManager::endGroup()
{
    if (!openGroups.head)
        return;
    // The group must leave openGroups before addUndo runs, or target() would pick the group's own
    // list and insert it into itself.
    auto *group = static_cast<UndoGroup *>(openGroups.remove(openGroups.head));
    if (group->children.count >= 2) {
        addUndo(group);
        return;
    }
    // A node has a single pair of list links, so the lone child is taken out of the group before
    // the group is deleted and the child pushed by itself.
    UndoNode *only = group->newestChild();
    if (only)
        group->children.remove(only);
    delete group;
    if (only)
        addUndo(only);
}

void UndoManager::appendToLastUndo(UndoNode *step)
{
    if (!step)
        return;
    if (openGroups.head || !undoList.head) {
        addUndo(step);
        return;
    }
    // What was undone was recorded against the state before the newest step; once that step
    // grows, redoing it would no longer fit the document.
    const bool hadRedo = !redoList.isEmpty();
    clearRedo();
    m_document = CurrentDocument;
    auto *newest = headOf(undoList);
    UndoGroup *group = nullptr;
    if (newest->kind() == UndoNode::Kind_Group) {
        group = static_cast<UndoGroup *>(newest);
    } else {
        // The newest step moves into a new group under its own name, so the undo text stays the
        // same. It goes in before the added step, which leaves the added one at the head, to be
        // undone first.
        undoList.remove(newest);
        group = new UndoGroup(newest->name());
        group->children.insertAfter(nullptr, newest);
        undoList.insertAfter(nullptr, group);
    }
    group->children.insertAfter(nullptr, step);
    if (hadRedo)
        SendLaserEvent(LE_UndoAdded);
    notifyHistory();
}

void UndoManager::mergeLastTwo()
{
    if (undoList.count < 2)
        return;
    auto *newer = static_cast<UndoNode *>(undoList.remove(undoList.head));
    auto *older = static_cast<UndoNode *>(undoList.remove(undoList.head));
    // Each branch keeps the newer step nearer the head. An older group gains the newer step at its
    // head, a newer group gains the older step at its tail, and two single steps share a new group
    // named after the older one.
    if (older->kind() == UndoNode::Kind_Group) {
        static_cast<UndoGroup *>(older)->children.insertAfter(nullptr, newer);
        addUndo(older);
    } else if (newer->kind() == UndoNode::Kind_Group) {
        static_cast<UndoGroup *>(newer)->children.append(older);
        addUndo(newer);
    } else {
        auto *group = new UndoGroup(older->name());
        group->children.insertAfter(nullptr, older);
        group->children.insertAfter(nullptr, newer);
        addUndo(group);
    }
}

void UndoManager::undo()
{
    if (!undoList.head)
        return;
    // The step is in neither list while its undo runs; the history callback comes last, when both
    // lists are complete again.
    auto *step = static_cast<UndoNode *>(undoList.remove(undoList.head));
    step->undo();
    redoList.insertAfter(nullptr, step);
    SendLaserEvent(LE_Repaint);
    SendLaserEvent(LE_UndoRedone);
    notifyHistory();
}

void UndoManager::redo()
{
    if (!redoList.head)
        return;
    auto *step = static_cast<UndoNode *>(redoList.remove(redoList.head));
    step->redo();
    undoList.insertAfter(nullptr, step);
    SendLaserEvent(LE_Repaint);
    SendLaserEvent(LE_UndoRedone);
    notifyHistory();
}

void UndoManager::clear()
{
    deleteAll(undoList);
    deleteAll(redoList);
    m_document = nullptr;
    notifyHistory();
}

void UndoManager::notifyHistory()
{
    if (historyChanged)
        historyChanged();
}
