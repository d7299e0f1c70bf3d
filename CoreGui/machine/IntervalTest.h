#pragma once

#include "PatternTestDialog.h"

class Rect2;

namespace Ui {
class IntervalTest;
}

// The "Interval Test" dialog: a grid of filled squares, each scanned at another line interval
// and labelled with it, built outside the project document and handed to the window's job
// output or framing.
class IntervalTest : public PatternTestDialog
{
    Q_OBJECT

public:
    explicit IntervalTest(QWidget *parent = nullptr);
    ~IntervalTest() override;

    // Replaces the pattern and returns the union of its shapes' bounds; shapes() then holds
    // square i at 2i, its label at 2i + 1.
    Rect2 generatePattern();
    void outputPattern(int mode);

private slots:
    void on_IntervalTest_accepted();
    void on_pbPreview_clicked();
    void on_pbFrame_clicked();
    void on_pbStart_clicked();
    void on_pbSave_clicked();
    void on_pbSend_clicked();

private:
    void loadSettings() override;

    Ui::IntervalTest *ui;
};
