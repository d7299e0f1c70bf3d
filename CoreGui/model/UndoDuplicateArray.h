#pragma once

#include "UndoNode.h"

#include <memory>

class ArrayShape;
class UndoDuplicateShapes;

// Duplicates an array with its sources: the copies of the sources become the sources of a
// copy of the array.
class UndoDuplicateArray : public UndoNode
{
public:
    explicit UndoDuplicateArray(ArrayShape *array);
    ~UndoDuplicateArray() override;

    QString name() const override;
    void undo() override;
    void redo() override;

    ArrayShape *copy() const { return m_copy; }

private:
    void discard();

    ArrayShape *m_array;
    std::unique_ptr<UndoDuplicateShapes> m_duplicate;
    ArrayShape *m_copy = nullptr;
    bool m_copyInDocument = false;
};
