/*
 * Sweeps the local /24 subnet with pings so that the system learns its neighbours, then lists
 * those whose MAC address is a module's. Entering the second page or pressing the rescan button
 * resets m_nextHost and starts a timer; each tick collects finished pings and starts new ones.
 * When the hosts are used up and no ping is left, the timer stops and readArpTable makes its final
 * pass. Selecting an address in the list enables the button that opens its firmware page.
 */
#include "KivlaserWirelessWizard.h"

#include "GlobalTables.h"
#include "KivlaserResources.h"
#include "NetworkNeighbours.h"

#include <QDebug>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QListWidget>
#include <QNetworkInterface>
#include <QPixmap>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <QWizardPage>

quint32 KivlaserWirelessWizard::systemLocalAddress()
{
    // The loop has no early exit, so with several networks the last address seen wins. The value
    // is in host byte order, which the subnet mask in timerEvent depends on.
    quint32 local = 0;
    for (const QNetworkInterface &iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (!(flags & QNetworkInterface::IsRunning) || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : iface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                local = entry.ip().toIPv4Address();
        }
    }
    return local;
}

bool KivlaserWirelessWizard::isModuleMac(const QString &mac)
{
    return IsEsp32Address(mac);
}

QStringList KivlaserWirelessWizard::moduleAddresses(const QByteArray &listing)
{
    static const QRegularExpression ipPattern(QStringLiteral("([\\d]{1,3}\\.[\\d]{1,3}\\.[\\d]{1,3}\\.[\\d]{1,3})"));
    static const QRegularExpression macPattern(QStringLiteral(
        "([a-f0-9]{1,2}:[a-f0-9]{1,2}:[a-f0-9]{1,2}:[a-f0-9]{1,2}:[a-f0-9]{1,2}:[a-f0-9]{1,2})"));
    QStringList found;
    // Some systems write MAC addresses with dashes or capitals; after this step AA-BB reads aa:bb
    // and a single lower-case pattern is enough.
    const QString text = QString::fromLocal8Bit(listing).toLower().replace(QLatin1Char('-'), QLatin1Char(':'));
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch ip = ipPattern.match(line);
        const QRegularExpressionMatch mac = macPattern.match(line);
        // Headings and incomplete entries lack one of the two addresses and are skipped.
        if (!ip.hasMatch() || !mac.hasMatch())
            continue;
        qDebug() << ip.captured(1) << mac.captured(1);
        if (isModuleMac(mac.captured(1))) {
            qDebug() << " ^-- Found ESP32 --^ ";
            found.append(ip.captured(1));
        }
    }
    return found;
}

KivlaserWirelessWizard::KivlaserWirelessWizard(QWidget *parent, Seams seams) : QWizard(parent), m_seams(std::move(seams))
{
    // The pictures must be registered before the background pixmap is loaded below.
    initKivlaserResources();
    // After these four checks each seam holds a function, so the rest of the class calls them
    // without testing.
    if (!m_seams.localAddress)
        m_seams.localAddress = [] { return systemLocalAddress(); };
    if (!m_seams.neighbourSource)
        m_seams.neighbourSource = [] { return NetworkNeighbours::neighbourReport(); };
    if (!m_seams.startPing)
        m_seams.startPing = [](const QString &address) { return NetworkNeighbours::startPing(address); };
    if (!m_seams.openUrl)
        m_seams.openUrl = [](const QUrl &url) { QDesktopServices::openUrl(url); };

    // The slot on_KivlaserWirelessWizard_currentIdChanged is found through this object name;
    // changing one without the other leaves the sweep unstarted on page entry.
    setObjectName(QStringLiteral("KivlaserWirelessWizard"));
    setWindowTitle(tr("Kivlaser WiFi scanner"));
    resize(666, 522);
    setPixmap(QWizard::BackgroundPixmap, QPixmap(QStringLiteral(":/res/kivlaser/umbrix_bulb_blur.png")));

    auto *first = new QWizardPage;
    first->setObjectName(QStringLiteral("wizardPage1"));
    auto *firstLayout = new QVBoxLayout(first);
    auto *label = new QLabel(tr("Make sure your Kivlaser 2 is powered on, then click Next"), first);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignCenter);
    firstLayout->addWidget(label);
    addPage(first);

    auto *second = new QWizardPage;
    second->setObjectName(QStringLiteral("wizardPage2"));
    auto *layout = new QVBoxLayout(second);
    m_scanning = new QLabel(tr("Possible Kivlaser devices found:"), second);
    m_scanning->setObjectName(QStringLiteral("lblScanning"));
    m_scanning->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_scanning);
    auto centred = [layout](QWidget *w, int side, int middle) {
        auto *row = new QHBoxLayout;
        row->addStretch(side);
        row->addWidget(w, middle);
        row->addStretch(side);
        layout->addLayout(row);
    };
    m_list = new QListWidget(second);
    m_list->setObjectName(QStringLiteral("lwList"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    centred(m_list, 1, 2);
    m_progress = new QProgressBar(second);
    m_progress->setObjectName(QStringLiteral("pbProgress"));
    // One unit for each of the 256 host numbers, so the bar is full when the sweep has ended.
    m_progress->setRange(0, 256);
    m_progress->setValue(0);
    layout->addWidget(m_progress);
    m_update = new QPushButton(tr("Update WiFi Firmware"), second);
    m_update->setObjectName(QStringLiteral("pbUpdate"));
    m_update->setEnabled(false);
    centred(m_update, 1, 2);
    auto *rescan = new QPushButton(tr("Scan again"), second);
    rescan->setObjectName(QStringLiteral("pbRescan"));
    centred(rescan, 1, 1);
    addPage(second);

    m_local = m_seams.localAddress();
    // This has to come last: it connects the on_ slots by object name and finds only widgets that
    // already sit under the wizard.
    QMetaObject::connectSlotsByName(this);
}

// The pings are deleted here by hand. Each running one is killed and given 100 ms to end, so 50
// pending pings hold up the closing for at most about 5 seconds.
KivlaserWirelessWizard::~KivlaserWirelessWizard()
{
    for (PendingPing &ping : m_pings) {
        if (ping.process->state() != QProcess::NotRunning) {
            ping.process->kill();
            ping.process->waitForFinished(100);
        }
        delete ping.process;
    }
}

void KivlaserWirelessWizard::on_KivlaserWirelessWizard_currentIdChanged(int id)
{
    if (id == 1)
        startSweep();
}

void KivlaserWirelessWizard::on_pbRescan_clicked()
{
    startSweep();
}

void KivlaserWirelessWizard::startSweep()
{
    // A sweep under way goes on from the first address; its pings are collected as before.
    m_nextHost = 0;
    // A second timer would overwrite the id of the first, which could then no longer be stopped.
    if (m_scanTimer == 0)
        m_scanTimer = startTimer(500, Qt::CoarseTimer);
}

void KivlaserWirelessWizard::collectPings()
{
    // Runs from the back because remove shifts the later entries down. The 1 ms wait lets QProcess
    // notice that its program has ended even though the event loop is not running.
    for (int i = m_pings.size() - 1; i >= 0; --i) {
        QProcess *process = m_pings.at(i).process;
        process->waitForFinished(1);
        if (process->state() == QProcess::NotRunning) {
            delete process;
            m_pings.remove(i);
        }
    }
}

void KivlaserWirelessWizard::showProgress()
{
    // A ping counts half when started and whole when collected: 100 hosts started with 50 still
    // pending show as 75, and 256 with none pending fill the bar.
    m_progress->setValue(m_nextHost - m_pings.size() / 2);
}

void KivlaserWirelessWizard::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_scanTimer) {
        QWizard::timerEvent(event);
        return;
    }
    m_scanning->setText(tr("Scanning subnet of %1").arg(QHostAddress(m_local).toString()));
    QElapsedTimer clock;
    clock.start();
    // Each round starts at most one ping, so a tick starts up to ten and 256 hosts need at least
    // 26 ticks. The cap on rounds returns control to the event loop.
    for (int round = 0; round < 10 && (m_nextHost < 256 || !m_pings.isEmpty()); ++round) {
        collectPings();
        showProgress();
        // With all hosts started or MaxPings in flight, the rest waits for the next tick.
        if (m_nextHost >= 256 || m_pings.size() >= MaxPings)
            break;
        const quint32 address = (m_local & 0xFFFFFF00u) | quint32(m_nextHost);
        ++m_nextHost;
        QProcess *process = m_seams.startPing(QHostAddress(address).toString());
        // A null process is not queued; the host counts as done and the sweep goes on.
        if (process != nullptr) {
            process->waitForStarted(1);
            m_pings.append({process, address});
        }
        showProgress();
        // When one tick takes long, the list is refreshed in between so that finds appear before
        // the end.
        if (clock.elapsed() > 500) {
            clock.restart();
            readArpTable(false);
        }
    }
    // Setting the id back to 0 is what allows startSweep to start a timer again.
    if (m_nextHost >= 256 && m_pings.isEmpty()) {
        killTimer(m_scanTimer);
        m_scanTimer = 0;
        readArpTable(true);
    }
}

void KivlaserWirelessWizard::readArpTable(bool final)
{
    const QStringList found = moduleAddresses(m_seams.neighbourSource());
    m_list->clear();
    m_list->addItems(found);
    if (final) {
        if (m_list->count() == 0)
            m_list->addItem(tr("(none found)", "No devices found when scanning"));
        m_scanning->setText(tr("Possible Kivlaser devices found:"));
    }
    // Refilling the list drops the selection, so the button state is worked out anew instead of
    // relying on a signal from clear.
    on_lwList_itemSelectionChanged();
}

void KivlaserWirelessWizard::on_lwList_itemSelectionChanged()
{
    // "(none found)" is no address: there is no firmware page to open for it.
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    const bool address = !selected.isEmpty() && !QHostAddress(selected.first()->text()).isNull();
    m_update->setEnabled(address);
}

void KivlaserWirelessWizard::on_pbUpdate_clicked()
{
    const QList<QListWidgetItem *> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    const QHostAddress host(selected.first()->text());
    // The slot checks the address itself, as the button state only follows the selection; the
    // placeholder entry does not parse and ends here.
    if (host.isNull() || host.protocol() != QAbstractSocket::IPv4Protocol)
        return;
    m_seams.openUrl(QUrl(QStringLiteral("http://") + host.toString() + QStringLiteral("/firmware")));
}
