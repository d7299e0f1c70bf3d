#pragma once

#include "UndoNode.h"
#include "ZTFont.h"

#include <QList>
#include <QVector>

class TextShape;

// One property of a list of texts set to one value; each text keeps its own former value.
// Font, height and spacing changes of the same texts merge, so a run of them undoes at once.
class UndoChangeTextProperty : public UndoNode
{
public:
    enum Code {
        Code_Font = 0,
        Code_Height = 1,
        Code_LetterSpacing = 2,
        Code_LineSpacing = 3,
        Code_HAlign = 4,
        Code_VAlign = 5,
        Code_Bold = 6,
        Code_Italic = 7,
        Code_Weld = 8,
        Code_BendDistort = 9,
        Code_ForceUpperCase = 10,
        Code_EvalType = 11,
        Code_VariableOffset = 12,
        Code_RightToLeft = 13,
    };

    // Told of every font a text is given, for the recently used fonts; set by the main window.
    using FontUsedNotifier = void (*)(const ZTFont &font);
    static void setFontUsedNotifier(FontUsedNotifier fn);

    UndoChangeTextProperty(const QList<TextShape *> &texts, const ZTFont &font);
    // Codes 1 to 3.
    UndoChangeTextProperty(const QList<TextShape *> &texts, float value, int code);
    // Codes 6 to 10 and 13.
    UndoChangeTextProperty(const QList<TextShape *> &texts, bool value, int code);
    // Codes 4, 5, 11 and 12.
    UndoChangeTextProperty(const QList<TextShape *> &texts, int value, int code);

    QString name() const override;
    void undo() override;
    void redo() override;
    int kind() const override { return Kind_ChangeTextProperty; }
    bool mergeWith(UndoNode *previous) override;

    static QString nameOf(int code);

    int code = -1;
    QList<TextShape *> texts;
    QVector<ZTFont> oldFonts;
    QVector<float> oldFloats;
    QVector<qint32> oldInts;
    ZTFont newFont;
    float newFloat = 0.0f;
    qint32 newInt = 0;

private:
    void record(const QList<TextShape *> &list, bool served);
    void apply(TextShape *t, int index, bool undoing);
    void finish();
};
