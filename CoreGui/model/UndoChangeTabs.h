#pragma once

#include "Point2.h"
#include "UndoNode.h"

#include <QVector>

#include <memory>
#include <vector>

class Shape;
class UndoReplaceCutSetting;

// One tab edit of a shape. Where the edit needs the layer to have manual tabs or tabs on, the
// layer change is a sub-step of this one and is undone with it.
class UndoChangeTabs : public UndoNode
{
public:
    enum Operation {
        Op_AddTab = 0,
        Op_RemoveTab = 1,
        Op_RemoveAllTabs = 2,
        Op_SetAutomatic = 3,
        Op_SetManual = 4,
        Op_BackupState = 5,
    };

    UndoChangeTabs(Shape *shape, int operation, Point2 position, bool updateLayerManualTabs);

    // The shape's active tab list is one the user edited by hand.
    static bool activeListManual(const Shape *s);
    ~UndoChangeTabs() override;

    QString name() const override;
    void undo() override;
    void redo() override;

    int layerStepCount() const { return int(m_layerSteps.size()); }

private:
    void makeLayerManual();
    void setLayerTabsEnabled(bool on);

    Shape *m_shape;
    QVector<Point2> m_savedTabs;
    bool m_wasManual = false;
    Point2 m_position;
    int m_operation;
    bool m_updateLayerManualTabs;
    std::vector<std::unique_ptr<UndoReplaceCutSetting>> m_layerSteps;
};
