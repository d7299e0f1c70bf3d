/*
 * Steps through print-and-cut alignment by calling the commands in its context and then reading
 * the targets again to pick the page. The targets are reached through a pointer and not copied, so
 * updatePage() sees what a command has just set. The two align buttons close the dialog after
 * their command.
 */
#include "PnCDialog.h"

#include "PrintCutTarget.h"
#include "Rect2.h"
#include "ShapeList.h"

#include "ui_PnCDialog.h"

PnCDialog::PnCDialog(QWidget *parent, Context context)
    : QDialog(parent), ui(std::make_unique<Ui::PnCDialog>()), m_context(std::move(context))
{
    ui->setupUi(this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    updatePage();
}

PnCDialog::~PnCDialog() = default;

void PnCDialog::run(const std::function<void()> &command)
{
    // An empty std::function would throw when called, so an unset command is skipped.
    if (command)
        command();
}

void PnCDialog::updatePage()
{
    const PrintCutTarget *targets = m_context.targets;
    const bool first = targets && targets[0].valid;
    const bool second = targets && targets[1].valid;
    if (first && second) {
        ui->stackedWidget->setCurrentWidget(ui->page_3);
    } else if (first) {
        ui->stackedWidget->setCurrentWidget(ui->page_2);
        // Makes Enter trigger the step that comes next.
        ui->pbSetSecond->setDefault(true);
    } else if (!second) {
        ui->stackedWidget->setCurrentWidget(ui->page);
        ui->pbSetFirst->setDefault(true);
    }
    // A second target without a first one is left to the window's checks.
}

void PnCDialog::on_pbSetFirst_clicked()
{
    run(m_context.setFirstTarget);
    // The page advances only if the command left the target valid.
    updatePage();
}

void PnCDialog::on_pbSetSecond_clicked()
{
    run(m_context.setSecondTarget);
    updatePage();
}

void PnCDialog::on_pbAlignOutput_clicked(bool)
{
    run(m_context.alignScaled);
    close();
}

void PnCDialog::on_pbAlignOutputNoSC_clicked(bool)
{
    run(m_context.alignUnscaled);
    close();
}

void PnCDialog::on_pbReset_clicked()
{
    run(m_context.reset);
    run(m_context.repaint);
    updatePage();
}

void PnCDialog::on_pbJogToSel_clicked()
{
    const ShapeList *selection = m_context.selection;
    if (!selection || selection->count() == 0 || !m_context.moveLaserTo || !m_context.targets)
        return;
    // Only the shift found at the first target: the design may be printed turned or scaled,
    // but the head only has to come near the selection.
    const Rect2 box = selection->bounds();
    const Point2 centre(box.x + box.width * 0.5f, box.y + box.height * 0.5f);
    const PrintCutTarget &first = m_context.targets[0];
    // If the first target was designed at (100, 50) and found at (130, 45), the shift is (30, -5),
    // so a selection centred on (30, 20) sends the head to (60, 15).
    m_context.moveLaserTo(centre + (first.laser - first.design));
}
