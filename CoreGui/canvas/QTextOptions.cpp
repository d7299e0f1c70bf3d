/*
 * Makes new text shapes from the preferences and remembers which text the bar is bound to, without
 * owning it.
 */
#include "QTextOptions.h"

#include "FontRegistry.h"
#include "Prefs.h"
#include "TextShape.h"

QTextOptions::QTextOptions(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TextOptions"));
}

TextShape *QTextOptions::createTextShape(const Prefs &prefs) const
{
    auto *text = new TextShape;
    ZTFont font = FontRegistry::instance().findFont(prefs.defaultFontName);
    if (font.name.isEmpty()) {
        // A font the registry does not list is asked of the system by its family.
        font = ZTFont();
        font.family = prefs.defaultFontName;
        font.name = prefs.defaultFontName.toLower();
        font.font = QFont(prefs.defaultFontName);
    }
    text->font = font;
    // A height of zero or less, or NaN, falls back to 25.
    text->height = prefs.defaultFontHeight > 0.0f ? prefs.defaultFontHeight : 25.0f;
    return text;
}

void QTextOptions::setTextShape(TextShape *text, bool existing)
{
    m_text = text;
    // Unbinding with a null text clears the flag, whatever existing says.
    m_existing = text && existing;
}
