/*
 * Sets several bar code properties in one step through apply, which redo feeds with the new state
 * and undo with the old one.
 */
#include "UndoChangeBarCodeSettings.h"

#include "BarCodeShape.h"
#include "LaserEvent.h"

#include <QCoreApplication>

// The before state is read in the initializer list, ahead of the redo call that overwrites it.
UndoChangeBarCodeSettings::UndoChangeBarCodeSettings(BarCodeShape *b, const QByteArray &content, int contentMode,
                                                     int variableOffset, const BarCodeSettings &settings)
    : barCode(b), before{b->content, b->contentMode, b->variableOffset, b->settings()},
      after{content, contentMode, variableOffset, settings}
{
    redo();
}

QString UndoChangeBarCodeSettings::name() const
{
    return QCoreApplication::translate("UndoChangeBarCodeSettings", "Edit BarCode Settings");
}

void UndoChangeBarCodeSettings::apply(const State &s)
{
    barCode->setContent(s.content);
    barCode->setContentMode(s.contentMode);
    barCode->setVariableOffset(s.variableOffset);
    barCode->setSettings(s.settings);
    SendLaserEvent(LE_ShapesModified);
}

void UndoChangeBarCodeSettings::redo()
{
    apply(after);
}

void UndoChangeBarCodeSettings::undo()
{
    apply(before);
}
