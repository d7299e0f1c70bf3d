/*
 * Shows framing segments one at a time: showSegment turns the rotary and starts a 50 ms timer, and
 * timerEvent then sends the outline to the red light and watches for refusals and the stop input.
 * Work starts with the first show, and each step by button or key comes back to showSegment, which
 * first puts the light out. currentSegment is the segment asked for, shownSegment the one whose
 * outline was sent. protocol must be null or still valid when the dialog is destroyed, because the
 * destructor may have to stop the light.
 */
#include "RotaryRunner_Frame.h"

#include "ArrowKeyHandler.h"
#include "ExternalAxisTest.h"
#include "NamedWidget.h"
#include "Protocol.h"

#include <QFont>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTimerEvent>
#include <QVBoxLayout>

RotaryRunner_Frame::RotaryRunner_Frame(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("RotaryRunner_Frame"));
    setWindowTitle(tr("Rotary Framing"));
    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    auto *prev = namedWidget<QPushButton>(this, "pbPrevSlice", tr("Previous Slice"));
    auto *next = namedWidget<QPushButton>(this, "pbNextSlice", tr("Next Slice"));
    buttons->addWidget(prev);
    buttons->addWidget(next);
    layout->addLayout(buttons);
    lblStatus = namedWidget<QLabel>(this, "lblStatus", tr("Framing slice 1 of 5"));
    layout->addWidget(lblStatus);
    lblRedLightStatus = namedWidget<QLabel>(this, "lblRedLightStatus",
                                            tr("The red light did not start: the laser stayed busy."));
    lblRedLightStatus->setWordWrap(true);
    QFont bold = lblRedLightStatus->font();
    bold.setBold(true);
    lblRedLightStatus->setFont(bold);
    lblRedLightStatus->hide();
    layout->addWidget(lblRedLightStatus);
    keyHandler = new ArrowKeyHandler(this);
    keyHandler->setParent(this);
    // A focused push button handles arrow keys itself to move the focus; the filter sees them
    // before the button does.
    prev->installEventFilter(keyHandler);
    next->installEventFilter(keyHandler);
    QMetaObject::connectSlotsByName(this);
}

RotaryRunner_Frame::~RotaryRunner_Frame() { stopLight(); }

void RotaryRunner_Frame::stopLight()
{
    // The timer id also tells whether the light was started, so a second call does nothing.
    if (!previewTimerId)
        return;
    killTimer(previewTimerId);
    previewTimerId = 0;
    if (protocol)
        protocol->StopRedLightLoop();
}

void RotaryRunner_Frame::setSegments(const QVector<RotaryFrameSegment> &list)
{
    segments = list;
    // The index stays put after a removal, since the next item moves into its place. The size
    // check keeps the last item even when all hulls are empty.
    for (int i = 0; i < segments.size() && segments.size() > 1;) {
        if (segments.at(i).hull.isEmpty())
            segments.removeAt(i);
        else
            ++i;
    }
    segmentCount = segments.size();
}

void RotaryRunner_Frame::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!firstShow)
        return;
    firstShow = false;
    showSegment(0);
}

void RotaryRunner_Frame::on_pbPrevSlice_clicked() { showSegment(-1); }
void RotaryRunner_Frame::on_pbNextSlice_clicked() { showSegment(1); }

void RotaryRunner_Frame::keyPressEvent(QKeyEvent *event)
{
    // Up and right go forward, down and left back. Other keys must still reach QDialog, which
    // closes on Escape.
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        showSegment(-1);
        return;
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
        showSegment(1);
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void RotaryRunner_Frame::showSegment(int delta)
{
    stopLight();
    // The words belong to the segment whose light did not start.
    lblRedLightStatus->hide();
    moveRefused = false;
    if (segmentCount < 1 || !protocol)
        return;
    // Steps wrap round at both ends: with 5 segments, -1 from segment 0 gives 4 and +1 from 4
    // gives 0. A delta of 0 starts the current segment again.
    currentSegment += delta;
    while (currentSegment < 0)
        currentSegment += segmentCount;
    currentSegment %= segmentCount;
    const RotaryFrameSegment &segment = segments.at(currentSegment);
    Protocol *p = protocol;
    const int limit = 50 * pollMs;
    // axisSteps begins at INT_MAX, so the first segment is moved to even when its steps are 0. It
    // changes only after an accepted move, so a refused turn is tried again on the next visit.
    if (segment.steps != axisSteps) {
        // The window keeps painting while the machine finishes and the rotary turns.
        waitInEventLoop(limit, [p] { return !p->IsBusy(); });
        if (p->MoveExternalAxis(0, settings.minSpeed, settings.maxSpeed, settings.accelTime, segment.steps,
                                false)) {
            axisSteps = segment.steps;
            lblStatus->setText(tr("Framing segment %0 of %1").arg(currentSegment + 1).arg(segmentCount));
            waitInEventLoop(limit, [p] { return p->ExternalAxisReady() && !p->IsBusy(); });
        } else {
            // The light still starts, but not where the segment will be marked.
            moveRefused = true;
        }
    }
    // No segment has the index -1, so the next tick sends the outline even when the same segment
    // is shown again.
    shownSegment = -1;
    previewTimerId = startTimer(50, Qt::CoarseTimer);
    p->BeginRedLightPreview();
}

void RotaryRunner_Frame::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != previewTimerId || !protocol || !protocol->IsConnected())
        return;
    if (currentSegment != shownSegment) {
        protocol->SetRedLightShapes({segments.at(currentSegment).hull}, 0.0f, 0.0f, true);
        protocol->StartRedLightLoop();
        shownSegment = currentSegment;
    }
    // The dialog showed framing while a refused start traced nothing; the light stays off until
    // the user steps to a segment again. The start may give up some seconds later.
    QStringList words;
    if (moveRefused)
        words << tr("The rotary did not turn: the laser stayed busy.");
    if (protocol->RedLightLoopRefused())
        words << tr("The red light did not start: the laser stayed busy.");
    lblRedLightStatus->setText(words.join(QLatin1Char('\n')));
    lblRedLightStatus->setVisible(!words.isEmpty());
    if (protocol->IsStopMarkInputActive())
        reject();
}
