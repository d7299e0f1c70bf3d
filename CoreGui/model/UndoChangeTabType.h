#pragma once

#include "Point2.h"
#include "UndoNode.h"

#include <QHash>
#include <QList>
#include <QVector>

class Shape;

// Switches shapes between automatic and manual tabs. The first shape decides for the whole
// list whether anything changes; manual positions are kept so that undo brings them back.
class UndoChangeTabType : public UndoNode
{
public:
    UndoChangeTabType(QList<Shape *> shapes, bool automatic);

    QString name() const override;
    void undo() override;
    void redo() override;

private:
    bool changes() const;

    QList<Shape *> m_shapes;
    bool m_automatic;
    bool m_wasAutomatic = false;
    QHash<Shape *, QVector<Point2>> m_savedTabs;
};
