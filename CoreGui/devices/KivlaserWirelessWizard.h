#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVector>
#include <QWizard>

#include <functional>

class QLabel;
class QListWidget;
class QProcess;
class QProgressBar;
class QPushButton;

// What the Wi-Fi search takes from the system; tests put loopback stand-ins here. An empty
// function is the system's own.
struct KivlaserWirelessSeams
{
    // The computer's address on the network to sweep (host byte order), 0 when it has none.
    std::function<quint32()> localAddress;
    // Lines that each hold an IPv4 address and a MAC address (the neighbour table).
    std::function<QByteArray()> neighbourSource;
    std::function<QProcess *(const QString &address)> startPing;
    std::function<void(const QUrl &)> openUrl;
};

// Finds Kivlaser Wi-Fi modules on the local network: a ping sweep of the /24 subnet fills the
// system's neighbour table, whose entries with a known module MAC prefix are listed; the chosen
// module's firmware page opens in the browser.
class KivlaserWirelessWizard : public QWizard
{
    Q_OBJECT

public:
    using Seams = KivlaserWirelessSeams;
    explicit KivlaserWirelessWizard(QWidget *parent = nullptr, Seams seams = Seams());
    ~KivlaserWirelessWizard() override;

    // The last running, non-loopback IPv4 address of the computer; 0 when there is none.
    static quint32 systemLocalAddress();
    // Whether a MAC address (colon-separated, one or two hex digits a byte) begins with a known
    // module prefix; bytes are compared whole.
    static bool isModuleMac(const QString &mac);
    // The module addresses of a neighbour listing, in listing order.
    static QStringList moduleAddresses(const QByteArray &listing);

    void readArpTable(bool final);
    quint32 localAddress() const { return m_local; }
    int scanTimerId() const { return m_scanTimer; }
    int pendingPings() const { return m_pings.size(); }

    static constexpr int MaxPings = 50;

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void on_KivlaserWirelessWizard_currentIdChanged(int id);
    void on_pbRescan_clicked();
    void on_pbUpdate_clicked();
    void on_lwList_itemSelectionChanged();

private:
    struct PendingPing
    {
        QProcess *process = nullptr;
        quint32 address = 0;
    };
    void startSweep();
    void collectPings();
    void showProgress();

    Seams m_seams;
    quint32 m_local = 0;
    QVector<PendingPing> m_pings;
    int m_nextHost = 256;
    int m_scanTimer = 0;
    QLabel *m_scanning = nullptr;
    QListWidget *m_list = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_update = nullptr;
};
