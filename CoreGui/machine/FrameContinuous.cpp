#include "FrameContinuous.h"

#include "BackgroundWork.h"
#include "DebugLog.h"
#include "JobParameters.h"
#include "Protocol.h"
#include "ProtocolPrompter_Session.h"

#include <QDebug>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QThread>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <functional>

namespace {

// The poller's questions go to the user on the window's thread; once OK ended the framing, a
// question about a pass is declined without asking (the pass is not wanted).
class PollerPrompter : public ProtocolPrompter
{
public:
    PollerPrompter(ProtocolPrompter *inner, std::function<bool()> framing)
        : inner(inner), framing(std::move(framing))
    {
    }
    bool ShowMessage(const QString &title, const QString &text, bool askYesNo, bool defaultYes) override
    {
        if (askYesNo && !framing())
            return false;
        bool answer = !askYesNo;
        BackgroundWork::askOnGuiThread([&] { answer = inner->ShowMessage(title, text, askYesNo, defaultYes); });
        return answer;
    }
    bool AskTargetFilename(const QString &title, const QString &label, int maxLength, QByteArray &name,
                           bool &overwrite, bool canCheckExisting) override
    {
        bool answer = false;
        BackgroundWork::askOnGuiThread(
            [&] { answer = inner->AskTargetFilename(title, label, maxLength, name, overwrite, canCheckExisting); });
        return answer;
    }
    void PlaySound(const QString &url) override
    {
        BackgroundWork::askOnGuiThread([&] { inner->PlaySound(url); });
    }

private:
    ProtocolPrompter *const inner;
    const std::function<bool()> framing;
};

} // namespace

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
    m_pollerPrompter = std::make_unique<PollerPrompter>(m_prompter.get(), [this] { return framing(); });
    ProtocolPrompter::Install(m_pollerPrompter.get());
    // The poller starts once the opener has set the dialog up and runs it.
    m_timerId = startTimer(0);
}

FrameContinuous::~FrameContinuous()
{
    // A pass being traced runs to its end.
    endPasses();
}

void FrameContinuous::done(int result)
{
    m_ended = true;
    QDialog::done(result);
    endPasses();
}

void FrameContinuous::endPasses()
{
    m_ended = true;
    if (m_timerId != 0) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    awaitPoller();
    if (m_poller) {
        m_poller->wait();
        m_poller.reset();
    }
    if (m_pollerPrompter && ProtocolPrompter::Current() == m_pollerPrompter.get())
        ProtocolPrompter::Install(m_prompter->outer);
}

void FrameContinuous::awaitPoller()
{
    if (!m_poller)
        return;
    // The poller may be waiting for the controller's answer to its last request: the window is
    // painted meanwhile, and the user's input waits until the device is free again.
    QEventLoop loop;
    connect(this, &FrameContinuous::pollerEnded, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    if (m_pollerRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void FrameContinuous::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QDialog::timerEvent(event);
        return;
    }
    killTimer(m_timerId);
    m_timerId = 0;
    if (!framing() || m_poller)
        return;
    m_pollerRunning = true;
    m_poller.reset(QThread::create([this] {
        while (framing()) {
            if (!poll()) {
                QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
                break;
            }
            QThread::msleep(PollRestMs);
        }
        m_pollerRunning = false;
        emit pollerEnded();
    }));
    m_poller->start();
}

void FrameContinuous::tick()
{
    if (!poll())
        close();
}

bool FrameContinuous::poll()
{
    if (!protocol || !protocol->CanSend())
        return false;
    Point2 at;
    if (!protocol->GetPositionXY(at.x, at.y))
        return true;
    if (DebugLogging())
        qDebug() << "continuous frame position" << at.x << at.y;
    // A controller that plans ahead reports its head moving even where two readings agree.
    const bool atRest = m_havePosition && (at - m_previous).length() < RestDistanceMm && !protocol->ReportsMotion();
    m_previous = at;
    m_havePosition = true;
    if (!atRest || !passWanted())
        return true;
    const JobParameters fallback;
    // The device asks again just before the pass's first byte: an OK pressed while it waited
    // for the controller (its link settling, a reading the pass needs) leaves the pass unwritten.
    protocol->frameGate = [this] { return passWanted(); };
    protocol->ShowTightFrame(framePoints, frameSettings ? *frameSettings : fallback, speed, power, laserOn, false);
    protocol->frameGate = nullptr;
    return true;
}

bool FrameContinuous::passWanted()
{
    // The user's input that reached the window's thread up to now is taken first: an OK pressed
    // before the controller's last answer came ends the framing, however fast the answer was.
    if (framing() && QThread::currentThread() != thread())
        QMetaObject::invokeMethod(this, [] {}, Qt::BlockingQueuedConnection);
    return framing();
}
