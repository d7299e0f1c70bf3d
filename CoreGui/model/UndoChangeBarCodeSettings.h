#pragma once

#include "BarCodeSettings.h"
#include "UndoNode.h"

#include <QByteArray>

class BarCodeShape;

// A bar code's content, content mode, variable offset and symbology settings set together,
// as the bar-code dialog edits them.
class UndoChangeBarCodeSettings : public UndoNode
{
public:
    UndoChangeBarCodeSettings(BarCodeShape *barCode, const QByteArray &content, int contentMode, int variableOffset,
                              const BarCodeSettings &settings);

    QString name() const override;
    void undo() override;
    void redo() override;

    struct State
    {
        QByteArray content;
        int contentMode = 0;
        int variableOffset = 0;
        BarCodeSettings settings;
    };

    BarCodeShape *barCode = nullptr;
    State before;
    State after;

private:
    void apply(const State &s);
};
