#pragma once

#include "CutSetting.h"
#include "UndoNode.h"

// A whole layer replaced by an edited copy. The layer object keeps its address (shapes point
// to it); the step's own copy always holds the state the layer does not.
class UndoReplaceCutSetting : public UndoNode
{
public:
    // valuesOnly: only the values change; the name and the layer record stay.
    UndoReplaceCutSetting(CutSetting *target, const CutSetting &replacement, bool valuesOnly);

    QString name() const override;
    void undo() override { swap(); }
    void redo() override { swap(); }

private:
    void swap();

    CutSetting *m_target;
    CutSetting m_other;
    bool m_valuesOnly;
};
