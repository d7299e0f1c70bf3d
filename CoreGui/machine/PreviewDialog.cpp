#include "PreviewDialog.h"

#include "CutBuilder.h"
#include "CutSetting.h"
#include "CutTimeEstimator.h"
#include "DebugLog.h"
#include "DisplayUnits.h"
#include "FileDialogs.h"
#include "KeyboardModifiers.h"
#include "MessageBoxes.h"
#include "Prefs.h"
#include "ScreenFit.h"
#include "ProgramPointers.h"
#include "Protocol.h"
#include "SimulationWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QCursor>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <cmath>

QString FormatDuration(float seconds)
{
    if (!std::isfinite(seconds) || seconds < 0.0f)
        seconds = 0.0f;
    const int m = int(seconds / 60.0f);
    const int s = int(seconds - 60.0f * m);
    const int h = m / 60;
    if (h > 0)
        return QString::asprintf("%d:%02d:%02d", h, m % 60, s);
    return QString::asprintf("%d:%02d", m, s);
}

namespace {

QCheckBox *previewCheck(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(tip);
    return box;
}

QPushButton *previewButton(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(tip);
    button->setAutoDefault(false);
    return button;
}

QAction *previewAction(QObject *parent, const char *name, const char *icon, const QString &text)
{
    auto *action = new QAction(QIcon(QLatin1String(icon)), text, parent);
    action->setObjectName(QLatin1String(name));
    return action;
}

long previewRound(float v)
{
    return std::isfinite(v) ? std::lround(v) : 0;
}

} // namespace

PreviewDialog::PreviewDialog(QWidget *parent) : QDialog(parent)
{
    buildForm();
    const Prefs *prefs = GlobalPrefs;
    cbShowTraversals->setChecked(prefs ? prefs->previewShowTraversals : true);
    cbShadeByPower->setChecked(prefs ? prefs->previewShadeByPower : false);
    cbInvert->setChecked(prefs ? prefs->previewInverted : false);
    m_view->setShowTraversals(cbShowTraversals->isChecked());
    m_view->setShadeByPower(cbShadeByPower->isChecked());
    m_view->setInverted(cbInvert->isChecked());
    QMetaObject::connectSlotsByName(this);
    hsPlaySpeed->setValue(prefs ? prefs->previewPlaySpeed : 0);
    pbRunFromHere->setEnabled(false);
    m_timerId = startTimer(50);
}

PreviewDialog::~PreviewDialog() = default;

void PreviewDialog::buildForm()
{
    setObjectName(QStringLiteral("PreviewDialog"));
    setWindowTitle(tr("Preview"));
    resize(744, 558);
    setSizeGripEnabled(true);

    m_view = new SimulationWidget(this);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    hsProgress = new QSlider(Qt::Horizontal, this);
    hsProgress->setObjectName(QStringLiteral("hsProgress"));
    hsProgress->setToolTip(tr("Move this control to display the cut over time"));

    lblCutStats = new QLabel(tr("Cut distance and time estimates"), this);
    lblCutStats->setObjectName(QStringLiteral("lblCutStats"));
    lblCutStats->setAlignment(Qt::AlignCenter);

    auto *speedCaption = new QLabel(tr("Playback Speed"), this);
    speedCaption->setObjectName(QStringLiteral("label_2"));
    speedCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    hsPlaySpeed = new QSlider(Qt::Horizontal, this);
    hsPlaySpeed->setObjectName(QStringLiteral("hsPlaySpeed"));
    hsPlaySpeed->setRange(-3, 5);
    hsPlaySpeed->setPageStep(1);
    hsPlaySpeed->setValue(0);
    lblPlaySpeed = new QLabel(QStringLiteral("1.0x"), this);
    lblPlaySpeed->setObjectName(QStringLiteral("lblPlaySpeed"));

    cbShowTraversals = previewCheck(this, "cbShowTraversals", tr("Show traversal moves"),
                                    tr("Toggles the display of non-cutting rapid moves as pale red lines"));
    cbShowTraversals->setChecked(true);
    cbShadeByPower = previewCheck(this, "cbShadeByPower", tr("Shade according to power"),
                                  tr("Make cut lines darker or lighter according the power settings applied"));
    cbInvert = previewCheck(this, "cbInvert", tr("Invert"),
                            tr("When enabled, draws the engraving as white lines on black,\nuseful for previewing "
                               "engraving on dark materials like slate or granite."));
    lblTime = new QLabel(QStringLiteral("0:00.0"), this);
    lblTime->setObjectName(QStringLiteral("lblTime"));

    auto *legend = new QLabel(tr("Black lines are cuts, Red lines are moves between cuts"), this);
    legend->setObjectName(QStringLiteral("label"));

    pbRunFromHere = previewButton(this, "pbRunFromHere", tr("Start here"),
                                  tr("Start or save a job from the current point in the preview"));
    pbSaveImage = previewButton(this, "pbSaveImage", tr("Save Image"),
                                tr("Save the current preview to a file\nHold Shift to save with a transparent "
                                   "background"));
    pbPlay = previewButton(this, "pbPlay", tr("Play"), tr("Run the simulation"));
    pbPlay->setCheckable(true);
    pbOk = previewButton(this, "pbOk", tr("Ok"), QString());

    actionStartFromHere = previewAction(this, "actionStartFromHere", ":/res/icons/play-128.png",
                                        tr("Start job on laser from here"));
    actionSendFromHere = previewAction(this, "actionSendFromHere", ":/res/icons/arrow-up-6-128.svg",
                                       tr("Send job to laser from here"));
    actionSaveFromHere = previewAction(this, "actionSaveFromHere", ":/res/icons/save-128.png",
                                       tr("Save job for running later, from here"));
    actionSaveFromHere->setToolTip(tr("Save laser file for running later, from here"));

    auto *options = new QHBoxLayout;
    options->addWidget(speedCaption);
    options->addWidget(hsPlaySpeed);
    options->addWidget(lblPlaySpeed);
    options->addWidget(cbShowTraversals);
    options->addWidget(cbShadeByPower);
    options->addWidget(cbInvert);
    options->addWidget(lblTime);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(pbRunFromHere);
    buttons->addWidget(pbSaveImage);
    buttons->addWidget(pbPlay);
    buttons->addWidget(pbOk);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    layout->addWidget(hsProgress);
    layout->addWidget(lblCutStats);
    layout->addLayout(options);
    layout->addWidget(legend);
    layout->addLayout(buttons);

    setTabOrder(pbOk, hsProgress);
    setTabOrder(hsProgress, hsPlaySpeed);
    setTabOrder(hsPlaySpeed, cbShowTraversals);
    setTabOrder(cbShowTraversals, cbShadeByPower);
    setTabOrder(cbShadeByPower, cbInvert);
    setTabOrder(cbInvert, pbRunFromHere);
    setTabOrder(pbRunFromHere, pbSaveImage);
    setTabOrder(pbSaveImage, pbPlay);
}

void PreviewDialog::setCutPlan(CutBuilder *plan, Point2 start)
{
    m_view->setCutPlan(plan, start, true);
    m_jobTicks = m_view->jobTicks();
    {
        const QSignalBlocker quiet(hsProgress);
        hsProgress->setRange(0, m_jobTicks);
        hsProgress->setPageStep(m_jobTicks / 100);
        hsProgress->setValue(m_jobTicks);
    }
    lblTime->setText(FormatDuration(float(m_jobTicks) / SimulationWidget::TicksPerSecond));
    pbRunFromHere->setEnabled(false);

    int layers = 0, negativeImages = 0;
    if (plan) {
        for (const CutSetting *cs : qAsConst(plan->planSettings)) {
            if (!cs)
                continue;
            ++layers;
            if (cs->mainType() == 4 && cs->negative)
                ++negativeImages;
        }
    }
    if (negativeImages > 0 && negativeImages >= layers - 1) {
        cbInvert->setChecked(true);
        m_view->setInverted(true);
    }
    writeSummary();
}

void PreviewDialog::writeSummary()
{
    const bool inches = DisplayUnitsIndex >= 2;
    const float scale = inches ? 1.0f / 25.4f : 1.0f;
    const QString text =
        inches ? tr("Cut distance: %1 in (~%2)   Rapid moves: %3 in (~%4)   Total time estimated: %5",
                    "preview info in inches")
               : tr("Cut distance: %1 mm (~%2)   Rapid moves: %3 mm (~%4)   Total time estimated: %5",
                    "preview info in mm");
    lblCutStats->setText(text.arg(previewRound(m_view->cutDistance * scale))
                             .arg(FormatDuration(m_view->cutTime))
                             .arg(previewRound(m_view->rapidDistance * scale))
                             .arg(FormatDuration(m_view->rapidTime))
                             .arg(FormatDuration(m_view->totalTime)));
}

void PreviewDialog::on_pbOk_clicked()
{
    accept();
}

void PreviewDialog::on_hsProgress_valueChanged(int value)
{
    if (value < m_view->progress() || m_view->progress() == 0)
        m_view->resetPlayback();
    m_view->setProgress(value);
    lblTime->setText(FormatDuration(float(value) / SimulationWidget::TicksPerSecond));
    pbRunFromHere->setEnabled(value < m_jobTicks);
}

void PreviewDialog::on_cbShowTraversals_clicked(bool checked)
{
    m_view->setShowTraversals(checked);
    if (GlobalPrefs)
        GlobalPrefs->previewShowTraversals = checked;
}

void PreviewDialog::on_cbShadeByPower_clicked(bool checked)
{
    m_view->setShadeByPower(checked);
    if (GlobalPrefs)
        GlobalPrefs->previewShadeByPower = checked;
}

void PreviewDialog::on_cbInvert_clicked(bool checked)
{
    m_view->setInverted(checked);
}

void PreviewDialog::on_PreviewDialog_finished(int result)
{
    Prefs *prefs = GlobalPrefs;
    if (!prefs)
        return;
    if (result == QDialog::Accepted) {
        prefs->previewShowTraversals = cbShowTraversals->isChecked();
        prefs->previewShadeByPower = cbShadeByPower->isChecked();
        prefs->previewInverted = cbInvert->isChecked();
        prefs->previewPlaySpeed = hsPlaySpeed->value();
    }
    if (DebugLogging())
        qDebug() << "storing preview window";
    prefs->previewPosX = float(pos().x());
    prefs->previewPosY = float(pos().y());
    prefs->previewSizeX = float(width());
    prefs->previewSizeY = float(height());
}

void PreviewDialog::on_pbSaveImage_clicked()
{
    const bool transparent = KeyboardModifiers::current() == Qt::ShiftModifier;
    const QString folder = GlobalPrefs ? GlobalPrefs->lastExportPath : QString();
    const QStringList chosen =
        showFileDialog(this, tr("Save Image"), {tr("Image files (*.png *.jpg)")}, folder, 1);
    const QString path = chosen.isEmpty() ? QString() : chosen.first();
    if (path.isEmpty())
        return;
    if (GlobalPrefs)
        GlobalPrefs->lastExportPath = QFileInfo(path).absolutePath();
    if (!m_view->saveImage(path, transparent))
        ShowWarningMessage(tr("Save Image"), tr("Unable to save the image to %1").arg(QDir::toNativeSeparators(path)),
                           false, true, this);
}

void PreviewDialog::on_pbPlay_clicked(bool checked)
{
    if (checked) {
        if (hsProgress->value() == m_jobTicks)
            hsProgress->setValue(0);
        pbPlay->setText(tr("Pause", "Pause playback of the preview"));
        m_playing = true;
        m_clock.restart();
        m_lastTickMs = m_clock.elapsed();
    } else {
        m_playing = false;
        pbPlay->setText(tr("Play", "Begin playing the preview"));
    }
}

void PreviewDialog::on_hsPlaySpeed_valueChanged(int value)
{
    static const float factors[] = {0.1f, 0.2f, 0.5f, 1.0f, 2.0f, 5.0f, 10.0f, 20.0f, 40.0f};
    if (value >= -3 && value <= 5)
        m_speedFactor = factors[value + 3];
    if (m_speedFactor < 1.0f)
        lblPlaySpeed->setText(QString::asprintf("/ %d", int(1.0f / m_speedFactor + 0.4f)));
    else
        lblPlaySpeed->setText(QString::asprintf("x %d", int(m_speedFactor)));
}

QList<QAction *> PreviewDialog::fromHereActions() const
{
    QList<QAction *> actions{actionStartFromHere};
    Protocol *p = CurrentProtocol;
    if (p && p->CanSendFile())
        actions.append(actionSendFromHere);
    if (p && p->CanSaveJobFile())
        actions.append(actionSaveFromHere);
    return actions;
}

void PreviewDialog::on_pbRunFromHere_clicked()
{
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("fromHereMenu"));
    menu.addActions(fromHereActions());
    menu.exec(QCursor::pos());
}

void PreviewDialog::fromHere(int mode)
{
    int a = 0, b = 0, c = 0;
    if (!m_view->estimator().currentSegmentInfo(a, b, c))
        return;
    moveId[0] = a;
    moveId[1] = b;
    moveId[2] = c;
    fromHereMode = mode;
    fromHereRequested = true;
    accept();
}

void PreviewDialog::on_actionStartFromHere_triggered()
{
    fromHere(FromHere_Start);
}

void PreviewDialog::on_actionSendFromHere_triggered()
{
    fromHere(FromHere_Send);
}

void PreviewDialog::on_actionSaveFromHere_triggered()
{
    fromHere(FromHere_Save);
}

void PreviewDialog::stopPlaying()
{
    pbPlay->setChecked(false);
    pbPlay->setText(tr("Play", "Begin playing the preview"));
    m_playing = false;
}

void PreviewDialog::advancePlayback(qint64 deltaMs)
{
    const int advance = int(m_speedFactor * 200.0f * float(deltaMs) / 1000.0f + 0.5f);
    const qint64 target = qint64(hsProgress->value()) + advance;
    if (target <= m_jobTicks) {
        hsProgress->setValue(int(target));
    } else {
        hsProgress->setValue(m_jobTicks);
        stopPlaying();
    }
}

void PreviewDialog::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timerId) {
        QDialog::timerEvent(event);
        return;
    }
    if (!m_playing)
        return;
    const qint64 now = m_clock.elapsed();
    const qint64 delta = now - m_lastTickMs;
    m_lastTickMs = now;
    advancePlayback(delta);
}

void PreviewDialog::keyPressEvent(QKeyEvent *event)
{
    const QString text = event->text();
    if (text == QLatin1String("+") || text == QLatin1String("="))
        m_view->zoomBy(1.25f);
    else if (text == QLatin1String("-"))
        m_view->zoomBy(0.8f);
    else if (event->key() == Qt::Key_Escape)
        accept();
}

void PreviewDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    const Prefs *prefs = GlobalPrefs;
    if (!prefs || KeyboardModifiers::shiftHeld() || !(prefs->previewSizeX > 0.0f))
        return;
    if (DebugLogging())
        qDebug() << "restoring preview window";
    const QPoint at(int(prefs->previewPosX), int(prefs->previewPosY));
    QScreen *screen = QGuiApplication::screenAt(at);
    if (!screen || !screen->availableGeometry().contains(at))
        return;
    move(at);
    resize(int(prefs->previewSizeX), int(prefs->previewSizeY));
    // A place kept from a larger screen is held to this one.
    ScreenFit::fit(this);
}
