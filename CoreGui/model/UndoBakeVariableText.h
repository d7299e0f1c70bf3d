#pragma once

#include "UndoNode.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

class BarCodeShape;
class Shape;
class TextShape;

// Freezes variable texts and bar codes to the values they have now. Only the shapes of the
// list itself count: groups are not entered.
class UndoBakeVariableText : public UndoNode
{
public:
    explicit UndoBakeVariableText(const QList<Shape *> &shapes);

    QString name() const override;
    void undo() override;
    void redo() override;

    struct TextEntry
    {
        TextShape *text = nullptr;
        QString oldText;
        QString evaluated;
        qint32 oldEvalType = 0;
    };
    struct BarCodeEntry
    {
        BarCodeShape *barCode = nullptr;
        QByteArray oldContent;
        QByteArray evaluated;
        qint32 oldMode = 0;
    };
    QVector<TextEntry> texts;
    QVector<BarCodeEntry> barCodes;
};
