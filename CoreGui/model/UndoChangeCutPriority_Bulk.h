#pragma once

#include "UndoNode.h"

#include <QList>
#include <QVector>

class CutSetting;

// Gives a list of layers new output priorities at once (Sort Layer Order).
class UndoChangeCutPriority_Bulk : public UndoNode
{
public:
    UndoChangeCutPriority_Bulk(QList<CutSetting *> settings, QVector<int> newPriorities);

    QString name() const override;
    void undo() override;
    void redo() override;

private:
    void apply(const QVector<int> &priorities);

    QList<CutSetting *> m_settings;
    QVector<int> m_oldPriorities;
    QVector<int> m_newPriorities;
};
