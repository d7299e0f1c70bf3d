/*
 * Covers four edits of one array with a single class: creation, adding sources, removing sources
 * and changing parameters. The constructor fixes which one by its flags and lists, and redo and
 * undo test them in the same order, so both take the same branch. The ownership flag follows the
 * array: it is set while the array is out of the document through this step, and the destructor
 * then frees it.
 */
#include "UndoEditArray.h"

#include "ArrayShape.h"
#include "LaserEvent.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"

UndoEditArray::UndoEditArray(ArrayShape *array)
    : m_array(array), m_creates(true), m_name(QStringLiteral("Create Array"))
{
    redo();
}

UndoEditArray::UndoEditArray(ArrayShape *array, QList<Shape *> shapes, bool remove)
    : m_array(array),
      m_name(remove ? QStringLiteral("Remove Array Shapes") : QStringLiteral("Add Array Shapes"))
{
    (remove ? m_remove : m_add) = std::move(shapes);
    redo();
}

UndoEditArray::UndoEditArray(ArrayShape *array, const ArrayParams &params)
    : m_array(array), m_changesParams(true), m_name(QStringLiteral("Edit Grid Array"))
{
    m_newParams = params;
    // The old parameters must be saved before the redo below overwrites them.
    if (array)
        m_oldParams = array->params;
    redo();
}

UndoEditArray::~UndoEditArray()
{
    if (m_ownsArray)
        delete m_array;
}

void UndoEditArray::notify() const
{
    SendLaserEvent(LE_DocumentModified);
    SendLaserEvent(LE_LayersChanged);
}

void UndoEditArray::addSources(const QList<Shape *> &shapes)
{
    for (Shape *s : shapes) {
        // A shape of another array stays where it is.
        if (!s || s->ownerArray)
            continue;
        // The back pointer and the array's source list are changed together; the other methods
        // rely on the pointer to tell whose source a shape is.
        s->ownerArray = m_array;
        m_array->addSource(s, true);
    }
}

void UndoEditArray::removeSources(const QList<Shape *> &shapes)
{
    for (Shape *s : shapes) {
        // Also reached when an add is undone. A shape that belongs to another array, or to none by
        // now, is left alone.
        if (!s || s->ownerArray != m_array)
            continue;
        s->ownerArray = nullptr;
        m_array->removeSource(s, true);
    }
}

void UndoEditArray::redo()
{
    if (!m_array)
        return;
    if (m_creates) {
        if (CurrentDocument)
            CurrentDocument->addShape(m_array, true);
        m_array->attachSources();
        m_ownsArray = false;
    } else if (m_changesParams) {
        m_array->params = m_newParams;
        m_array->regenerate(true);
    } else if (!m_add.isEmpty()) {
        addSources(m_add);
    } else {
        removeSources(m_remove);
        // Removing 2 of 3 sources leaves the array in place; removing all 3 takes it out and hands
        // it to the step.
        if (m_array->sources().isEmpty() && !m_ownsArray) {
            if (CurrentDocument)
                CurrentDocument->removeShape(m_array, true);
            m_ownsArray = true;
        }
    }
    notify();
}

void UndoEditArray::undo()
{
    if (!m_array)
        return;
    if (m_creates) {
        // The sources are detached before the array goes, as they stay behind in the document.
        m_array->detachSources();
        if (CurrentDocument)
            CurrentDocument->removeShape(m_array, true);
        m_ownsArray = true;
    } else if (m_changesParams) {
        m_array->params = m_oldParams;
        m_array->regenerate(true);
    } else if (!m_add.isEmpty()) {
        removeSources(m_add);
    } else {
        // An array that went with its last source returns to the document first, and then gets its
        // sources back.
        if (m_ownsArray) {
            if (CurrentDocument)
                CurrentDocument->addShape(m_array, true);
            m_ownsArray = false;
        }
        for (Shape *s : qAsConst(m_remove)) {
            if (!s || s->ownerArray)
                continue;
            s->ownerArray = m_array;
            m_array->addSource(s, true);
        }
    }
    notify();
}
