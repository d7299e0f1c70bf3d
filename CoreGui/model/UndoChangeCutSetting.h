#pragma once

#include "UndoNode.h"

#include <QString>

class CutSetting;

// One field of a layer or of one of its passes, named by its field id. The value kind of the
// id decides which constructor records it; a constructor given an id of another kind records
// nothing and the step then changes nothing.
class UndoChangeCutSetting : public UndoNode
{
public:
    enum ValueKind { Kind_None, Kind_Text, Kind_Int, Kind_Float, Kind_Bool };

    UndoChangeCutSetting(CutSetting *setting, int fieldId, const QString &value, int subLayer);
    UndoChangeCutSetting(CutSetting *setting, int fieldId, int value, int subLayer);
    UndoChangeCutSetting(CutSetting *setting, int fieldId, float value, int subLayer);
    UndoChangeCutSetting(CutSetting *setting, int fieldId, bool value, int subLayer);

    static ValueKind valueKind(int fieldId);
    // A performed step that gives field fieldId of setting (sub-layer 0 for pass fields) the
    // value it has in source; null for an id of no kind.
    static UndoChangeCutSetting *matching(CutSetting *setting, const CutSetting &source, int fieldId);
    // Whether the id names a field of the layer itself rather than of a pass.
    static bool isLayerField(int fieldId);

    QString name() const override;
    void undo() override;
    void redo() override;

    // False when the constructor was given an id outside its value kind.
    bool isValid() const { return m_valid; }
    int subLayer() const { return m_subLayer; }

private:
    union Slot {
        int i;
        float f;
        bool b;
    };

    bool begin(ValueKind constructorKind, const char *kindName);
    void settleSubLayer();
    void write(const Slot &value, const QString &text);
    void read(Slot *value, QString *text) const;

    CutSetting *m_setting;
    int m_fieldId;
    int m_subLayer;
    bool m_valid = false;
    Slot m_old{0};
    Slot m_new{0};
    QString m_oldText;
    QString m_newText;
};
