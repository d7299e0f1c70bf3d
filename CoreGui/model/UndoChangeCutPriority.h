#pragma once

#include "UndoNode.h"

class CutSetting;

// Moves one layer to another place of the output order; the layers between the two places,
// in both layer lists, shift by one to make room.
class UndoChangeCutPriority : public UndoNode
{
public:
    UndoChangeCutPriority(CutSetting *setting, int newPriority);

    QString name() const override;
    void undo() override;
    void redo() override;

private:
    void apply(int from, int to);

    CutSetting *m_setting;
    int m_oldPriority = 0;
    int m_newPriority;
};
