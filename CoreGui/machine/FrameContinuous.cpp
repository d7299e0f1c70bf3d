#include "FrameContinuous.h"

#include "DebugLog.h"
#include "JobParameters.h"
#include "Protocol.h"
#include "ProtocolPrompter_Session.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDialogButtonBox>
#include <QLabel>
#include <QTimerEvent>
#include <QVBoxLayout>

FrameContinuous::FrameContinuous(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrameContinuous"));
    setWindowTitle(tr("Framing"));
    resize(337, 106);
    auto *hint = new QLabel(tr("Press OK when finished"), this);
    hint->setObjectName(QStringLiteral("label"));
    hint->setAlignment(Qt::AlignCenter);
    auto *title = new QLabel(tr("Framing"), this);
    title->setObjectName(QStringLiteral("label_2"));
    title->setAlignment(Qt::AlignCenter);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(hint);
    layout->addWidget(buttons);
    m_prompter = std::make_unique<ProtocolPrompter_Session>(ProtocolPrompter::Current());
    ProtocolPrompter::Install(m_prompter.get());
    m_timerId = startTimer(0);
}

FrameContinuous::~FrameContinuous()
{
    // A pass being traced runs to its end.
    endPasses();
}

void FrameContinuous::done(int result)
{
    endPasses();
    QDialog::done(result);
}

void FrameContinuous::endPasses()
{
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    if (m_prompter && ProtocolPrompter::Current() == m_prompter.get())
        ProtocolPrompter::Install(m_prompter->outer);
}

void FrameContinuous::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_timerId) {
        // Not again while a tick takes the user's input before a pass.
        if (!m_inTick)
            tick();
    }
    else
        QDialog::timerEvent(event);
}

void FrameContinuous::tick()
{
    if (!protocol || !protocol->CanSend()) {
        close();
        return;
    }
    Point2 at;
    if (!protocol->GetPositionXY(at.x, at.y))
        return;
    if (DebugLogging())
        qDebug() << "continuous frame position" << at.x << at.y;
    // A controller that plans ahead reports its head moving even where two readings agree.
    const bool atRest = m_havePosition && (at - m_previous).length() < RestDistanceMm && !protocol->ReportsMotion();
    m_previous = at;
    m_havePosition = true;
    if (!atRest || !stillFramingAfterInput())
        return;
    const JobParameters fallback;
    // A link opened for each use settles again before the pass goes out: the input that came
    // meanwhile is taken then, just before the pass's first command.
    protocol->frameGate = [this] { return stillFramingAfterInput(); };
    protocol->ShowTightFrame(framePoints, frameSettings ? *frameSettings : fallback, speed, power, laserOn, false);
    protocol->frameGate = nullptr;
}

bool FrameContinuous::stillFramingAfterInput()
{
    // The readings held the event loop: an OK pressed meanwhile is taken before a pass goes out.
    // Timers wait for the next turn of the loop, so no other poll or test runs inside this one.
    m_inTick = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::X11ExcludeTimers, InputFlushMs);
    m_inTick = false;
    return m_timerId != 0;
}
