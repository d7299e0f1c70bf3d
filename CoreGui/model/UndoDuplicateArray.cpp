/*
 * Makes new copies on each redo instead of keeping the earlier ones: a nested shape duplication
 * copies the sources, and a copy of the array takes those copies as its own. Undo reverses the
 * nested step and takes the array copy out, so a pointer got from the step before an undo is stale
 * after the next redo.
 */
#include "UndoDuplicateArray.h"

#include "ArrayShape.h"
#include "LaserEvent.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "UndoDuplicateShapes.h"

UndoDuplicateArray::UndoDuplicateArray(ArrayShape *array) : m_array(array)
{
    redo();
}

UndoDuplicateArray::~UndoDuplicateArray()
{
    discard();
}

QString UndoDuplicateArray::name() const
{
    return QStringLiteral("Duplicate Array");
}

void UndoDuplicateArray::discard()
{
    // The sub-step deletes the source copies it holds while undone.
    m_duplicate.reset();
    // A copy standing in the document is not the step's to free.
    if (!m_copyInDocument)
        delete m_copy;
    m_copy = nullptr;
}

void UndoDuplicateArray::redo()
{
    if (!m_array)
        return;
    // An undo in between took the earlier copies out of the document.
    discard();
    m_duplicate = std::make_unique<UndoDuplicateShapes>(m_array->sources());
    m_copy = m_array->copyArray();
    m_copy->addSources(m_duplicate->cloneMap.copies);
    if (CurrentDocument) {
        CurrentDocument->addShape(m_copy, true);
        m_copyInDocument = true;
    }
    SendLaserEvent(LE_DocumentModified);
    SendLaserEvent(LE_LayersChanged);
}

void UndoDuplicateArray::undo()
{
    if (!m_copy)
        return;
    // The array copy lets go of its sources before the nested undo takes them out of the document.
    m_copy->detachSources();
    m_duplicate->undo();
    if (m_copyInDocument && CurrentDocument)
        CurrentDocument->removeShape(m_copy, true);
    m_copyInDocument = false;
    SendLaserEvent(LE_DocumentModified);
    SendLaserEvent(LE_LayersChanged);
}
