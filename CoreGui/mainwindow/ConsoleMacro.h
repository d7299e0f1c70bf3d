#pragma once

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

// Edits one console macro: its button label and the text it sends.
class ConsoleMacro : public QDialog
{
    Q_OBJECT

public:
    explicit ConsoleMacro(QWidget *parent = nullptr);

    QString label;
    QString contents;

protected:
    void showEvent(QShowEvent *ev) override;

private slots:
    void on_buttonBox_accepted();

private:
    QLineEdit *leButtonLabel;
    QPlainTextEdit *teMacro;
};
