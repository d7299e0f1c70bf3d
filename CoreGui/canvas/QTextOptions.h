#pragma once

#include <QVector>
#include <QWidget>

class Prefs;
class TextShape;

// The text options bar: the font, size and layout options that new texts start from, bound to
// the text being typed on the canvas.
class QTextOptions : public QWidget
{
    Q_OBJECT
public:
    explicit QTextOptions(QWidget *parent = nullptr);

    // A new text in the bar's font and height ("DefaultFontName", "DefaultFontHeight"), with
    // no string yet; the caller owns it.
    TextShape *createTextShape(const Prefs &prefs) const;
    // Binds the bar to the text (none unbinds); existing tells an edited text from a new one.
    void setTextShape(TextShape *text, bool existing);

    // Follows the selected texts (none: follows nothing); the bar's own text stays bound.
    void setTextShapes(const QVector<TextShape *> &texts) { m_selected = texts; }
    const QVector<TextShape *> &selectedTexts() const { return m_selected; }

    TextShape *textShape() const { return m_text; }
    bool textShapeExists() const { return m_existing; }

private:
    TextShape *m_text = nullptr;
    bool m_existing = false;
    QVector<TextShape *> m_selected;
};
