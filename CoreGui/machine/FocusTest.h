#pragma once

#include "PatternTestDialog.h"

class Protocol;
class Rect2;

namespace Ui {
class FocusTest;
}

// The "Focus Test" dialog: a row of short lines, each cut at another Z height and labelled with
// it, built outside the project document and handed to the window's job output or framing.
class FocusTest : public PatternTestDialog
{
    Q_OBJECT

public:
    explicit FocusTest(QWidget *parent = nullptr);
    ~FocusTest() override;

    void setProtocol(Protocol *p) { m_protocol = p; }

    // Replaces the pattern and returns the union of its shapes' bounds; shapes() then holds
    // line i at 2i, its label at 2i + 1.
    Rect2 generatePattern();
    void outputPattern(const Rect2 &bounds, int mode);

private slots:
    void on_pbPreview_clicked();
    void on_pbStart_clicked();
    void on_pbSave_clicked();
    void on_pbFrame_clicked();
    void on_FocusTest_accepted();
    void on_cbHighPowerLaser_stateChanged(int arg1);

private:
    void loadSettings() override;
    // High power labels are perforated, so a non-G-code controller's layer count limits the steps.
    void applyStepLimit();

    Ui::FocusTest *ui;
    Protocol *m_protocol = nullptr;
};
