#include "CutSettingEditors.h"

#include "CutSettingEdit.h"
#include "CutSettingEditGalvo.h"
#include "Protocol.h"

#include <memory>

bool RunCutSettingEditor(QWidget *parent, const QVector<CutSetting *> &layers, int current, Protocol *protocol,
                         const Prefs *prefs, QVector<CutSetting> &copies)
{
    if (layers.isEmpty() || current < 0 || current >= layers.size())
        return false;
    std::unique_ptr<CutSettingEditBase> editor;
    if (protocol && protocol->IsGalvo())
        editor = std::make_unique<CutSettingEditGalvo>(prefs, parent);
    else
        editor = std::make_unique<CutSettingEdit>(prefs, parent);
    editor->setLayers(layers, current, protocol);
    if (editor->exec() != QDialog::Accepted)
        return false;
    copies = editor->cutSettings;
    return true;
}
