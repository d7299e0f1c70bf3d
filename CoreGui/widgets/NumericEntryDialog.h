#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class NumericEntryDialog;
}

// Asks for one whole number in a spin box under a label; after exec() accepted, value() is the
// number the user entered.
class NumericEntryDialog : public QDialog
{
    Q_OBJECT

public:
    explicit NumericEntryDialog(QWidget *parent = nullptr);
    ~NumericEntryDialog() override;

    void setLabelText(const QString &text);
    void setRange(int minimum, int maximum);
    void setValue(int value);
    int value() const;
    // Selects the spin box's text, so that typing replaces it.
    void selectText();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::NumericEntryDialog> ui;
    bool textSelected = false;
};
