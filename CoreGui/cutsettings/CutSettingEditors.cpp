#include "CutSettingEditors.h"

#include "CutSettingEdit.h"

bool RunCutSettingEditor(QWidget *parent, const QVector<CutSetting *> &layers, int current, Protocol *protocol,
                         QVector<CutSetting> &copies)
{
    if (layers.isEmpty() || current < 0 || current >= layers.size())
        return false;
    CutSettingEdit editor(parent);
    editor.setLayers(layers, current, protocol);
    if (editor.exec() != QDialog::Accepted)
        return false;
    copies = editor.cutSettings;
    return true;
}
