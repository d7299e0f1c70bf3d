#include "ZTTextEdit.h"

#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

ZTTextEdit::ZTTextEdit(QWidget *parent) : QTextEdit(parent)
{
}

QString ZTTextEdit::expandTabs(const QString &text, int column)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\t')) {
            const int blanks = 4 - column % 4;
            out += QString(blanks, QLatin1Char(' '));
            column += blanks;
        } else if (c == QLatin1Char('\n')) {
            out += c;
            column = 0;
        } else {
            out += c;
            ++column;
        }
    }
    return out;
}

void ZTTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (!source || !source->hasText())
        return;
    QTextCursor cursor = textCursor();
    cursor.insertText(expandTabs(source->text(), cursor.positionInBlock()));
}
