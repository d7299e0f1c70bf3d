#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class NumericEntryDialog;
}

// Asks for one whole number; its form is worded for choosing the page of a multi-page document.
// After exec() accepted, value() is the number the user entered (0 until then).
class NumericEntryDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NumericEntryDialog(QWidget *parent = nullptr);
    ~NumericEntryDialog() override;

    void setLabelText(const QString &text);
    void setRange(int minimum, int maximum);
    void setValue(int value);
    // Selects the box's text, so that typing replaces it.
    void selectValue();

    int value() const { return enteredValue; }
    bool wasAccepted() const { return acceptedFlag != 0; }

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_NumericEntryDialog_accepted();

private:
    std::unique_ptr<Ui::NumericEntryDialog> ui;
    int acceptedFlag = 0;
    int enteredValue = 0;
    bool textSelected = false;
};
