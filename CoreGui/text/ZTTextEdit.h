#pragma once

#include <QTextEdit>

// The text dialog's editor: pastes plain text only, with tabs expanded to the next multiple of
// four columns.
class ZTTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit ZTTextEdit(QWidget *parent = nullptr);

    // Text as it is pasted at a column: each tab becomes blanks up to the next multiple of 4.
    static QString expandTabs(const QString &text, int column);

protected:
    void insertFromMimeData(const QMimeData *source) override;
};
