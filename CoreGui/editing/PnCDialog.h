#pragma once

#include "Point2.h"

#include <QDialog>

#include <functional>
#include <memory>

class ShapeList;
struct PrintCutTarget;
namespace Ui { class PnCDialog; }

// The print-and-cut wizard: leads through the first target, the second target and the
// choice of alignment by running the window's print-and-cut commands, and shows the step that
// fits the targets as they are set now.
class PnCDialog : public QDialog
{
    Q_OBJECT

public:
    // The window's commands the wizard runs; each may be empty.
    struct Context
    {
        std::function<void()> setFirstTarget;
        std::function<void()> setSecondTarget;
        // Align the output with or without scaling; nothing unless both targets are set.
        std::function<void()> alignScaled;
        std::function<void()> alignUnscaled;
        std::function<void()> reset;
        std::function<void()> repaint;
        // Sends the head there through the jog panel (clamped to the bed, at the Move speed).
        std::function<void(Point2)> moveLaserTo;
        const ShapeList *selection = nullptr;
        // The window's two targets, which the commands above set; none set while null.
        const PrintCutTarget *targets = nullptr;
    };

    PnCDialog(QWidget *parent, Context context);
    ~PnCDialog() override;

    void updatePage();

private slots:
    void on_pbSetFirst_clicked();
    void on_pbSetSecond_clicked();
    void on_pbAlignOutput_clicked(bool clicked);
    void on_pbAlignOutputNoSC_clicked(bool clicked);
    void on_pbReset_clicked();
    void on_pbJogToSel_clicked();

private:
    void run(const std::function<void()> &command);

    std::unique_ptr<Ui::PnCDialog> ui;
    Context m_context;
};
