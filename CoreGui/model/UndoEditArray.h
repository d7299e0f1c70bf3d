#pragma once

#include "ArrayParams.h"
#include "UndoNode.h"

#include <QList>
#include <QString>

class ArrayShape;
class Shape;

// Creates a virtual array, adds sources to it or removes them, or gives it new parameters.
// Removing the last source takes the array out of the design; the step then owns it.
class UndoEditArray : public UndoNode
{
public:
    // Creating: the array is new and not in the document yet.
    explicit UndoEditArray(ArrayShape *array);
    UndoEditArray(ArrayShape *array, QList<Shape *> shapes, bool remove);
    UndoEditArray(ArrayShape *array, const ArrayParams &params);
    ~UndoEditArray() override;

    QString name() const override { return m_name; }
    void undo() override;
    void redo() override;

    bool ownsArray() const { return m_ownsArray; }

private:
    void addSources(const QList<Shape *> &shapes);
    void removeSources(const QList<Shape *> &shapes);
    void notify() const;

    ArrayShape *m_array;
    bool m_creates = false;
    bool m_changesParams = false;
    bool m_ownsArray = false;
    QList<Shape *> m_add;
    QList<Shape *> m_remove;
    ArrayParams m_newParams;
    ArrayParams m_oldParams;
    QString m_name;
};
