/*
 * Applies one value to one property of several texts, with a code choosing the property. Each
 * constructor takes one value type, lets record() save the former values if the code fits that
 * type, and then runs redo(). Old values go into the font, float or integer list, whichever the
 * code calls for, at the same index as their text. Undo and redo both run through apply(), which
 * picks the old or the new value.
 */
#include "UndoChangeTextProperty.h"

#include "LaserEvent.h"
#include "TextShape.h"

#include <QCoreApplication>

namespace {

// Shared by all steps; while it is null, font changes are simply not reported.
UndoChangeTextProperty::FontUsedNotifier fontUsedNotifier = nullptr;

bool isFloatCode(int code)
{
    // A range test, so it depends on the order of the enum: height, letter spacing and line
    // spacing must stay next to each other.
    return code >= UndoChangeTextProperty::Code_Height && code <= UndoChangeTextProperty::Code_LineSpacing;
}

bool isBoolCode(int code)
{
    // Bold to force upper case are consecutive codes; right-to-left lies apart from them and is
    // tested by itself.
    return (code >= UndoChangeTextProperty::Code_Bold && code <= UndoChangeTextProperty::Code_ForceUpperCase)
           || code == UndoChangeTextProperty::Code_RightToLeft;
}

bool isIntCode(int code)
{
    return code == UndoChangeTextProperty::Code_HAlign || code == UndoChangeTextProperty::Code_VAlign
           || code == UndoChangeTextProperty::Code_EvalType || code == UndoChangeTextProperty::Code_VariableOffset;
}

// Returns null for any code outside the three float ones, so callers check isFloatCode() before
// they dereference the result.
float *floatField(TextShape *t, int code)
{
    switch (code) {
    case UndoChangeTextProperty::Code_Height: return &t->height;
    case UndoChangeTextProperty::Code_LetterSpacing: return &t->letterSpacing;
    case UndoChangeTextProperty::Code_LineSpacing: return &t->lineSpacing;
    default: return nullptr;
    }
}

// Flags come back as 0 or 1, which lets oldInts hold them alongside the alignments and other
// integers.
qint32 intValue(const TextShape *t, int code)
{
    switch (code) {
    case UndoChangeTextProperty::Code_HAlign: return t->hAlign;
    case UndoChangeTextProperty::Code_VAlign: return t->vAlign;
    case UndoChangeTextProperty::Code_Bold: return t->bold;
    case UndoChangeTextProperty::Code_Italic: return t->italic;
    case UndoChangeTextProperty::Code_Weld: return t->weld;
    case UndoChangeTextProperty::Code_BendDistort: return t->bendDistort;
    case UndoChangeTextProperty::Code_ForceUpperCase: return t->forceUpperCase;
    case UndoChangeTextProperty::Code_EvalType: return t->evalType;
    case UndoChangeTextProperty::Code_VariableOffset: return t->variableOffset;
    case UndoChangeTextProperty::Code_RightToLeft: return t->rightToLeft;
    default: return 0;
    }
}

void setIntValue(TextShape *t, int code, qint32 v)
{
    switch (code) {
    case UndoChangeTextProperty::Code_HAlign: t->hAlign = v; break;
    case UndoChangeTextProperty::Code_VAlign: t->vAlign = v; break;
    case UndoChangeTextProperty::Code_Bold: t->bold = v != 0; break;
    case UndoChangeTextProperty::Code_Italic: t->italic = v != 0; break;
    case UndoChangeTextProperty::Code_Weld: t->weld = v != 0; break;
    case UndoChangeTextProperty::Code_BendDistort: t->bendDistort = v != 0; break;
    case UndoChangeTextProperty::Code_ForceUpperCase: t->forceUpperCase = v != 0; break;
    case UndoChangeTextProperty::Code_EvalType: t->evalType = v; break;
    case UndoChangeTextProperty::Code_VariableOffset: t->variableOffset = v; break;
    case UndoChangeTextProperty::Code_RightToLeft: t->rightToLeft = v != 0; break;
    default: break;
    }
}

} // namespace

void UndoChangeTextProperty::setFontUsedNotifier(FontUsedNotifier fn)
{
    fontUsedNotifier = fn;
}

UndoChangeTextProperty::UndoChangeTextProperty(const QList<TextShape *> &list, const ZTFont &font)
    : code(Code_Font), newFont(font)
{
    record(list, true);
    // Called once when the step is made, even with an empty list of texts; a later redo does not
    // report the font again.
    if (fontUsedNotifier)
        fontUsedNotifier(font);
    redo();
}

UndoChangeTextProperty::UndoChangeTextProperty(const QList<TextShape *> &list, float value, int c)
    : code(c), newFloat(value)
{
    record(list, isFloatCode(c));
    redo();
}

UndoChangeTextProperty::UndoChangeTextProperty(const QList<TextShape *> &list, bool value, int c)
    : code(c), newInt(value ? 1 : 0)
{
    record(list, isBoolCode(c));
    redo();
}

// The type of the argument selects the constructor. Passing 1 instead of true with Code_Bold lands
// here, where isIntCode(6) is false, so no text is recorded and nothing is set.
UndoChangeTextProperty::UndoChangeTextProperty(const QList<TextShape *> &list, int value, int c)
    : code(c), newInt(value)
{
    record(list, isIntCode(c));
    redo();
}

void UndoChangeTextProperty::record(const QList<TextShape *> &list, bool served)
{
    // A code the constructor does not serve records no text: the step changes nothing.
    if (!served)
        return;
    for (TextShape *t : list) {
        if (!t)
            continue;
        // A text listed twice is recorded twice, but both entries hold the same former value,
        // because nothing is written until the whole list has been read.
        texts.append(t);
        if (code == Code_Font)
            oldFonts.append(t->font);
        else if (isFloatCode(code))
            oldFloats.append(*floatField(t, code));
        else
            oldInts.append(intValue(t, code));
    }
}

QString UndoChangeTextProperty::nameOf(int code)
{
    // Indexed directly by code, so the strings must follow the enum's order; a new code needs an
    // entry here and a new upper limit in the check below.
    static const char *const names[] = {
            "Set text font",          "Set text height",          "Set text spacing",
            "Set line spacing",       "Set text H-align",         "Set text V-align",
            "Set text bold",          "Set text italic",          "Set text auto-weld",
            "Set text bend distort",  "Set text force upper case", "Set text evaluation type",
            "Set text variable offset", "Set text Right-to-Left"};
    if (code < 0 || code > Code_RightToLeft)
        return QString();
    return QCoreApplication::translate("UndoChangeTextProperty", names[code]);
}

QString UndoChangeTextProperty::name() const
{
    return nameOf(code);
}

void UndoChangeTextProperty::apply(TextShape *t, int i, bool undoing)
{
    // The branches must match those in record(): only the list filled there has an entry at index
    // i.
    if (code == Code_Font)
        t->font = undoing ? oldFonts.at(i) : newFont;
    else if (isFloatCode(code))
        *floatField(t, code) = undoing ? oldFloats.at(i) : newFloat;
    else
        setIntValue(t, code, undoing ? oldInts.at(i) : newInt);
    t->squeezeStale = true;
    t->invalidate();
    t->markModified();
}

void UndoChangeTextProperty::finish()
{
    // Sent once after the loop rather than per text, and also when no text was recorded.
    SendLaserEvent(LE_ShapesModified);
    SendLaserEvent(LE_SelectionGeometryChanged);
}

void UndoChangeTextProperty::redo()
{
    for (int i = 0; i < texts.size(); ++i)
        apply(texts.at(i), i, false);
    finish();
}

void UndoChangeTextProperty::undo()
{
    for (int i = 0; i < texts.size(); ++i)
        apply(texts.at(i), i, true);
    finish();
}

bool UndoChangeTextProperty::mergeWith(UndoNode *previous)
{
    if (!previous || previous->kind() != Kind_ChangeTextProperty)
        return false;
    auto *p = static_cast<UndoChangeTextProperty *>(previous);
    // Only codes 0 to 3 merge, and the lists must hold the same texts in the same order, since the
    // old values are taken over by index.
    if (p->code != code || code < Code_Font || code > Code_LineSpacing || p->texts != texts)
        return false;
    // One of these two lists is empty, depending on the code. Heights 10 to 12 and then 12 to 15
    // merge into one step that undoes from 15 to 10.
    oldFonts = p->oldFonts;
    oldFloats = p->oldFloats;
    return true;
}
