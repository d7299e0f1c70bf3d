/*
 * Edits the global variable text settings through a dock of counters, step buttons and a CSV file
 * choice. The settings object holds the state and the widgets mirror it: value slots write into
 * it, while showState and showCurrent copy it back with muted set so that those slots stay silent.
 * Changes are announced with LE_DocumentModified. The test button switches a global flag while it
 * is held and has the variable content rendered again, and baking hands the variable shapes to the
 * undo manager.
 */
#include "VariableTextWidget.h"

#include "BarCodeShape.h"
#include "FileDialogs.h"
#include "GlobalTables.h"
#include "LaserEvent.h"
#include "MessageBoxes.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "ShapeIterator.h"
#include "TextShape.h"
#include "UndoBakeVariableText.h"
#include "UndoManager.h"
#include "VariableTextFormat.h"
#include "VariableTextSettings.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The object name is more than a label: connectSlotsByName pairs it with the on_<name>_<signal>
// slots, so renaming a box here silently cuts off its slot. The same holds for the buttons of
// dockButton.
QSpinBox *counterBox(QWidget *parent, const char *name, int minimum, int maximum)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(minimum, maximum);
    return box;
}

QPushButton *dockButton(QWidget *parent, const char *name, const char *icon = nullptr)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    if (icon)
        button->setIcon(QIcon(QLatin1String(icon)));
    return button;
}

void rerenderVariableContent()
{
    // The content is updated before the repaint is requested, so the repaint shows the new text.
    // Without a document only the repaint is sent.
    if (CurrentDocument)
        CurrentDocument->updateVariableContent();
    SendLaserEvent(LE_Repaint);
}

} // namespace

VariableTextWidget::VariableTextWidget(QWidget *parent) : QDockWidget(parent)
{
    muted = true;
    setObjectName(QStringLiteral("dwVariableText"));
    auto *body = new QWidget(this);
    auto *layout = new QVBoxLayout(body);
    auto *grid = new QGridLayout;
    startLabel = new QLabel(body);
    endLabel = new QLabel(body);
    currentLabel = new QLabel(body);
    incrementLabel = new QLabel(body);
    // The upper limit of 2000000000 still fits a 32-bit int, whose maximum is 2147483647.
    sbCurrent = counterBox(body, "sbCurrent", 0, 2000000000);
    sbStart = counterBox(body, "sbStart", 0, 2000000000);
    sbEnd = counterBox(body, "sbEnd", 0, 2000000000);
    // The step is at least 1, so a value entered here always moves the sequence.
    sbIncrement = counterBox(body, "sbIncrement", 1, 10000000);
    grid->addWidget(currentLabel, 0, 0);
    grid->addWidget(sbCurrent, 0, 1);
    grid->addWidget(incrementLabel, 0, 2);
    grid->addWidget(sbIncrement, 0, 3);
    grid->addWidget(startLabel, 1, 0);
    grid->addWidget(sbStart, 1, 1);
    grid->addWidget(endLabel, 1, 2);
    grid->addWidget(sbEnd, 1, 3);
    layout->addLayout(grid);

    auto *steps = new QHBoxLayout;
    pbPrev = dockButton(body, "pbPrev", ":/res/icons/arrow-88-left-128.svg");
    pbNext = dockButton(body, "pbNext", ":/res/icons/arrow-24-right-128.svg");
    pbTest = dockButton(body, "pbTest", ":/res/icons/desktop-2-128.png");
    pbReset = dockButton(body, "pbReset", ":/res/icons/ccw-2-128.svg");
    for (QPushButton *b : {pbPrev, pbNext, pbTest, pbReset})
        steps->addWidget(b);
    layout->addLayout(steps);

    auto *options = new QHBoxLayout;
    cbAutoAdvance = new QCheckBox(body);
    cbAutoAdvance->setObjectName(QStringLiteral("cbAutoAdvance"));
    cbAutoAdvance->setStyleSheet(SwitchStyleSheet);
    cbAutoAdvance->setChecked(true);
    pbBake = dockButton(body, "pbBake", ":/res/icons/letter-a-128.png");
    options->addWidget(cbAutoAdvance);
    options->addStretch();
    options->addWidget(pbBake);
    layout->addLayout(options);

    groupBox = new QGroupBox(body);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *file = new QHBoxLayout(groupBox);
    lblFilename = new QLabel(groupBox);
    lblFilename->setObjectName(QStringLiteral("lblFilename"));
    pbBrowse = dockButton(groupBox, "pbBrowse");
    pbClear = dockButton(groupBox, "pbClear");
    file->addWidget(lblFilename, 1);
    file->addWidget(pbBrowse);
    file->addWidget(pbClear);
    layout->addWidget(groupBox);
    layout->addStretch();
    // The dock shares its area with taller docks: it scrolls rather than raise their minimum.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    setWidget(scroll);

    // Each call links one pair, so the calls form a chain and every pair starts where the one
    // before ended. The focus goes through current, start and end before the increment, unlike the
    // grid, where the increment stands beside the current value.
    setTabOrder(sbCurrent, sbStart);
    setTabOrder(sbStart, sbEnd);
    setTabOrder(sbEnd, sbIncrement);
    setTabOrder(sbIncrement, pbPrev);
    setTabOrder(pbPrev, pbNext);
    setTabOrder(pbNext, pbTest);
    setTabOrder(pbTest, pbReset);
    setTabOrder(pbReset, cbAutoAdvance);
    setTabOrder(cbAutoAdvance, pbBrowse);
    setTabOrder(pbBrowse, pbClear);
    retranslate();
    lblFilename->setText(tr("(None)"));
    // The lookup searches the dock's descendants by object name, so it has to follow the creation
    // of the controls and their placement in the scroll area. Coming last, it also keeps the
    // initial check of cbAutoAdvance from reaching its slot.
    QMetaObject::connectSlotsByName(this);
    muted = false;
}

// The file name is left out on purpose of this method's reach: it is data, so running this again
// for another language keeps the name shown.
void VariableTextWidget::retranslate()
{
    setWindowTitle(tr("Variable Text"));
    startLabel->setText(tr("Start:"));
    endLabel->setText(tr("End:"));
    currentLabel->setText(tr("Current:"));
    incrementLabel->setText(tr("Advance by:"));
    sbIncrement->setToolTip(tr("How far in the sequence to jump when clicking the Next / Previous buttons"));
    groupBox->setTitle(tr("CSV File"));
    pbClear->setText(tr("Clear"));
    pbClear->setToolTip(tr("Unload the current CSV file"));
    pbBrowse->setText(tr("Browse"));
    pbBrowse->setToolTip(tr("Open a new CSV file for CSV/Merge text fields"));
    pbPrev->setText(tr("Previous"));
    pbPrev->setToolTip(tr("Go to the previous page of entries"));
    pbNext->setText(tr("Next"));
    pbNext->setToolTip(tr("Go to the next page of entries"));
    pbReset->setText(tr("Reset"));
    pbReset->setToolTip(tr("Reset back to the start of the sequence"));
    pbTest->setText(tr("Test"));
    pbTest->setToolTip(tr("Briefly show what the evaluated text will look like"));
    cbAutoAdvance->setText(tr("Auto-Advance"));
    cbAutoAdvance->setToolTip(tr("Automatically advance the serial text after a job is sent with Start or Send"));
    pbBake->setText(tr("Bake"));
    pbBake->setToolTip(tr("Convert all Variable Text into normal text objects"));
}

void VariableTextWidget::showState()
{
    const VariableTextSettings &v = GlobalVariableText;
    // Without muting, the first setValue that changes a box would run its slot, publish the
    // counter and mark the document modified merely because it was displayed. A stored value
    // outside a box's range is shown clamped, and muting also keeps the clamped number from being
    // written back.
    muted = true;
    sbCurrent->setValue(v.current);
    sbStart->setValue(v.start);
    sbEnd->setValue(v.end);
    sbIncrement->setValue(v.increment);
    cbAutoAdvance->setChecked(v.autoAdvance);
    // The label has room for the bare file name, while the tool tip carries the stored path.
    lblFilename->setText(v.fileName.isEmpty() ? QString() : QFileInfo(v.fileName).fileName());
    lblFilename->setToolTip(v.fileName);
    muted = false;
}

void VariableTextWidget::refresh()
{
    showState();
}

// Called after a step or reset has changed the stored counter. The box is muted while it follows,
// so the modified event is sent here instead of by the value slot.
void VariableTextWidget::showCurrent()
{
    muted = true;
    sbCurrent->setValue(GlobalVariableText.current);
    muted = false;
    SendLaserEvent(LE_DocumentModified);
}

void VariableTextWidget::on_sbCurrent_valueChanged(int arg1)
{
    if (muted)
        return;
    GlobalVariableText.current = arg1;
    // The new value must be stored first, because publishCurrent takes no argument and works from
    // the settings object. The start, end and increment slots store their values without
    // publishing.
    GlobalVariableText.publishCurrent();
    SendLaserEvent(LE_DocumentModified);
}

void VariableTextWidget::on_sbStart_valueChanged(int arg1)
{
    if (muted)
        return;
    GlobalVariableText.start = arg1;
    SendLaserEvent(LE_DocumentModified);
}

void VariableTextWidget::on_sbEnd_valueChanged(int arg1)
{
    if (muted)
        return;
    GlobalVariableText.end = arg1;
    SendLaserEvent(LE_DocumentModified);
}

void VariableTextWidget::on_sbIncrement_valueChanged(int arg1)
{
    if (muted)
        return;
    GlobalVariableText.increment = arg1;
    SendLaserEvent(LE_DocumentModified);
}

void VariableTextWidget::on_cbAutoAdvance_stateChanged(int arg1)
{
    if (muted)
        return;
    // The signal delivers a Qt::CheckState, where checked is 2 and unchecked 0, hence the
    // comparison with zero.
    GlobalVariableText.autoAdvance = arg1 != 0;
    SendLaserEvent(LE_DocumentModified);
}

void VariableTextWidget::on_pbPrev_clicked()
{
    GlobalVariableText.previous();
    showCurrent();
}

void VariableTextWidget::on_pbNext_clicked()
{
    GlobalVariableText.advance();
    showCurrent();
}

void VariableTextWidget::on_pbReset_clicked()
{
    GlobalVariableText.resetToStart();
    showCurrent();
}

void VariableTextWidget::on_pbClear_clicked()
{
    GlobalVariableText.unload();
    lblFilename->clear();
    SendLaserEvent(LE_DocumentModified);
}

void VariableTextWidget::on_pbBrowse_clicked()
{
    const QString folder = GlobalPrefs ? GlobalPrefs->lastCSVPath : QString();
    const QStringList chosen =
            showFileDialog(this, tr("Open CSV file"), {tr("CSV files (*.csv *.txt)")}, folder, 0);
    // A cancelled dialog returns an empty list and leaves settings, remembered folder and document
    // state untouched.
    if (chosen.isEmpty())
        return;
    VariableTextSettings &v = GlobalVariableText;
    v.fileName = chosen.first();
    // loadFile receives no path, so fileName has to be assigned before the call.
    const int result = v.loadFile(true);
    // The folder is remembered whatever the result, so after a failed load the next dialog opens
    // at the same place.
    if (GlobalPrefs)
        GlobalPrefs->lastCSVPath = QFileInfo(chosen.first()).absolutePath();
    if (result == VariableTextSettings::LoadBadFields)
        ShowCriticalMessage(tr("Bad CSV formatting"),
                            tr("The CSV file had an error on line %1").arg(v.recordCount + 1));
    else if (result == VariableTextSettings::LoadNotFound)
        ShowCriticalMessage(tr("CSV file not found"), tr("The CSV file was not found, or could not be opened"));
    else
        showState();
    SendLaserEvent(LE_DocumentModified);
}

void VariableTextWidget::on_pbTest_pressed()
{
    // The file is loaded before the flag is set and the content rendered, so CSV fields are
    // evaluated against its records. The result is not examined and no message appears on failure.
    GlobalVariableText.loadFile(false);
    ShowEvaluatedVariableText = true;
    rerenderVariableContent();
}

void VariableTextWidget::on_pbTest_released()
{
    // Evaluated text lasts only while the button is held. The flag is global, so it must be
    // cleared and the content rendered again, or the evaluated text would stay on view.
    ShowEvaluatedVariableText = false;
    rerenderVariableContent();
}

void VariableTextWidget::on_pbBake_clicked()
{
    if (!CurrentDocument)
        return;
    // The shapes are gathered first and handed over after the walk, so the iterator never runs
    // over a document that is being changed.
    QList<Shape *> variable;
    for (ShapeIterator it(CurrentDocument->firstShape()); it.current(); it.next(true)) {
        Shape *s = it.current();
        // The type is tested before each cast, and the short-circuit keeps the cast from being
        // applied to another kind of shape. An evaluation type or content mode of 0 marks ordinary
        // content, which is left out.
        if ((s->type() == Shape::Kind_Text && static_cast<TextShape *>(s)->evalType != 0)
            || (s->type() == Shape::Kind_BarCode && static_cast<BarCodeShape *>(s)->contentMode != 0))
            variable.append(s);
    }
    // All shapes go into a single undo step, and a document without variable content adds none to
    // the history.
    if (!variable.isEmpty())
        GlobalUndoManager.addUndo(new UndoBakeVariableText(variable));
}
