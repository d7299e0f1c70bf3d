// The Move dock's X and Y steps and the keypad over the canvas on the DSP controllers in the real
// window: each controller is played on 127.0.0.1 (TopWisdom on a pseudo-terminal), chosen in the
// device box and left idle, and the moves are checked at the packets it receives. These
// controllers hold their link open only while a request runs; the steps were once refused
// whenever it was idle, that is always between two clicks. Continuous framing on the same
// controllers, switched on in Device Settings, once never offered for them.
#include "DeviceWindowFixture.h"

#include "DeviceSettingsDialog.h"
#include "FrameContinuous.h"
#include "JobRoad.h"
#include "NextModal.h"
#include "PressAtReading.h"

#include "DspKeyTable.h"
#include "DspNumbers.h"
#include "DspXorPackets.h"
#include "EditWindow.h"
#include "ProtocolDescriptor.h"
#include "ProtocolPrompter_Dialogs.h"
#include "Protocol_Ruida.h"
#include "Protocol_Topwisdom.h"
#include "Protocol_Trocen.h"
#include "RuidaTestPeer.h"
#include "ScriptedPeers.h"
#include "WaitFor.h"
#include "connection/PtyPair.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>

#include <cmath>

#include <functional>
#include <memory>
#include <mutex>

namespace {

// The ports of the controller of the running case; the window makes its protocol from the type.
quint16 jogPeerPort = 0;
quint16 jogLocalPort = 0;
// A controller that answers is given a bound no loaded machine reaches; the silent controller's
// test gives the short one, so that its steps end soon.
constexpr int AnsweringTimeoutMs = 20000;
constexpr int JogTimeoutMs = 1000;
int jogTimeoutMs = AnsweringTimeoutMs;

class JogRuida : public Protocol_Ruida
{
public:
    JogRuida()
    {
        localUdpPort = jogLocalPort;
        controllerUdpPort = jogPeerPort;
        networkTimeout = jogTimeoutMs;
    }
};

class JogTrocen : public Protocol_Trocen
{
public:
    JogTrocen()
    {
        localUdpPort = jogLocalPort;
        controllerUdpPort = jogPeerPort;
        networkTimeout = jogTimeoutMs;
    }
};

const ProtocolDescriptor jogTopwisdomType(QStringLiteral("TopWisdom Jog Window"), QString(), 0, 0,
                                          []() -> Protocol * { return new Protocol_Topwisdom; });
const ProtocolDescriptor jogRuidaType(QStringLiteral("Ruida Jog Window"), QString(), 2, 2,
                                      []() -> Protocol * { return new JogRuida; });
const ProtocolDescriptor jogTrocenType(QStringLiteral("Trocen Jog Window"), QString(), 2, 2,
                                       []() -> Protocol * { return new JogTrocen; });

constexpr uint8_t TrocenKey = 0x21;
constexpr uint8_t TopwisdomKey = 0x17;

// Its head stands at (100, 50) mm: 100000 and 50000 micrometres in its position registers.
const QMap<quint16, qint32> HeadRegisters{{0x0421, 100000}, {0x0431, 50000}};

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QByteArray number35(qint32 v)
{
    QByteArray out;
    dspAppendNumber35(out, v);
    return out;
}

QByteArray signed35(qint32 v)
{
    QByteArray out;
    dspAppendNumber35Signed(out, v);
    return out;
}

// A controller of one dialect as the window meets it: its device profile, and the move commands
// it received, each from its command byte on.
class JogController
{
public:
    virtual ~JogController() = default;
    virtual void configure(DeviceProfile *profile) { Q_UNUSED(profile) }
    // What it received, descrambled.
    virtual QVector<QByteArray> plain() = 0;
    virtual QVector<QByteArray> moves() = 0;
    virtual void goSilent() = 0;
    // Reports a frame being traced (or the head on its way) from now on, or idle again; false
    // where the controller reports no such state.
    virtual bool holdBusy(bool busy) { Q_UNUSED(busy) return false; }
    // When each packet that holds the command came (ms of a steady clock); empty where the peer
    // keeps no times.
    virtual QVector<qint64> timesOf(const QByteArray &command) { Q_UNUSED(command) return {}; }
    bool received(const QByteArray &command)
    {
        for (const QByteArray &p : plain())
            if (p.contains(command))
                return true;
        return false;
    }
};

// The commands of plain packets that start with the command bytes, each cut to length.
QVector<QByteArray> commandsIn(const QVector<QByteArray> &plain, const QByteArray &start, int length)
{
    QVector<QByteArray> out;
    for (const QByteArray &p : plain) {
        for (int at = p.indexOf(start); at >= 0; at = p.indexOf(start, at + length))
            out << p.mid(at, length);
    }
    return out;
}

class RuidaController : public JogController
{
public:
    // With a head, the controller runs the moves it takes on it, and reports its place and,
    // while it moves, the framing bit.
    explicit RuidaController(PlayedHead *head = nullptr)
    {
        if (head)
            peer.onPayload = [this, head](const QByteArray &payload) { play(*head, payload); };
        peer.setMemory(0x057E, 0x65000000);
        peer.setMemory(0x0026, 600000);
        peer.setMemory(0x0036, 400000);
        for (auto r = HeadRegisters.begin(); r != HeadRegisters.end(); ++r)
            peer.setMemory(r.key(), r.value());
        peer.start();
        jogPeerPort = peer.boundPort();
        jogLocalPort = freeUdpPort();
    }
    ~RuidaController() override { peer.stop(); }
    QVector<QByteArray> plain() override { return peer.payloads(); }
    // Its moves travel one to a packet (D9).
    QVector<QByteArray> moves() override
    {
        QVector<QByteArray> out;
        for (const QByteArray &p : plain())
            if (p.startsWith(char(0xD9)))
                out << p;
        return out;
    }
    void goSilent() override { peer.answerLimit = 0; }
    // Bit 17 of its status word: framing.
    bool holdBusy(bool busy) override
    {
        peer.setMemory(0x0400, busy ? 1 << 17 : 0);
        return true;
    }

    RuidaTestPeer peer{0, 0x88};

private:
    static constexpr double RapidMmS = 200.0; // a move at speed 0
    void play(PlayedHead &head, const QByteArray &payload)
    {
        const auto b = [&payload](int i) { return i < payload.size() ? uint8_t(payload.at(i)) : 0; };
        qint32 x = 0, y = 0;
        if (b(0) == 0xC9 && b(1) == 0x02 && dspDecodeNumber35(payload, 2, x)) {
            speedMmS = x / 1000.0;
        } else if (b(0) == 0xD9 && b(1) == 0x10 && b(2) == 0x00 && dspDecodeNumber35(payload, 3, x)
                   && dspDecodeNumber35(payload, 8, y)) {
            head.moveTo(x / 1000.0, y / 1000.0, speedMmS > 0.0 ? speedMmS : RapidMmS);
        } else if (b(0) == 0xC6 && b(1) == 0x01) {
            head.passBegins(); // the frame's powers open each pass
        } else if (payload.size() == 4 && b(0) == 0xDA && b(1) == 0x00) {
            // A read of X is a reading of the head: Y, read next, tells the same place.
            const bool reading = ((b(2) << 8) | b(3)) == 0x0421;
            const PlayedHead::Place p = reading ? head.read() : head.now();
            if (reading) {
                peer.setMemory(0x0421, qint32(std::lround(p.x * 1000.0)));
                peer.setMemory(0x0431, qint32(std::lround(p.y * 1000.0)));
            }
            peer.setMemory(0x0400, p.moving ? 1 << 17 : 0);
        }
    }
    double speedMmS = 0.0;
};

class TrocenController : public JogController
{
public:
    // With a head, the controller runs the moves it takes on it at its own speed, and answers
    // position reads with its place and its status register with whether it moves.
    explicit TrocenController(PlayedHead *head = nullptr)
        : peer([this, head](const QByteArray &in) {
              std::lock_guard<std::mutex> lock(registersMutex);
              if (head)
                  play(*head, in);
              return trocenControllerAnswer(in, TrocenKey, registers);
          })
    {
        setTrocenKeyCandidates({TrocenKey});
        jogPeerPort = peer.port();
        jogLocalPort = freeUdpPort();
    }
    ~TrocenController() override { setTrocenKeyCandidates({}); }
    QVector<QByteArray> plain() override
    {
        QVector<QByteArray> out = peer.received();
        for (QByteArray &p : out)
            dspXorBytes(p, TrocenKey);
        return out;
    }
    // Absolute moves to a point (D8 72, x and y).
    QVector<QByteArray> moves() override { return commandsIn(plain(), bytes({0xD8, 0x72}), 12); }
    void goSilent() override { peer.answerLimit = 0; }
    // Its status register (0x0651) is 0 only when idle.
    bool holdBusy(bool busy) override
    {
        std::lock_guard<std::mutex> lock(registersMutex);
        registers[0x0651] = busy ? 1 : 0;
        return true;
    }

    std::mutex registersMutex;
    QMap<quint16, qint32> registers = HeadRegisters;

private:
    // The speed of its own that it moves at: the program sends none.
    static constexpr double IdleMmS = 100.0;
    // A packet is the four bytes of its number, then its commands.
    void play(PlayedHead &head, QByteArray packet)
    {
        dspXorBytes(packet, TrocenKey);
        const auto b = [&packet](int i) { return i < packet.size() ? uint8_t(packet.at(i)) : 0; };
        qint32 x = 0, y = 0;
        if (b(4) == 0xD8 && b(5) == 0x72 && dspDecodeNumber35(packet, 6, x) && dspDecodeNumber35(packet, 11, y)) {
            // A frame reads where the head is, then opens its pass with the first point; the
            // points after wait for the status register.
            if (lastReadPlace)
                head.passBegins();
            head.moveTo(x / 1000.0, y / 1000.0, IdleMmS);
            lastReadPlace = false;
        } else if (b(4) == 0xD7 && b(5) == 0x00) {
            const quint16 reg = quint16((b(6) << 8) | b(7));
            // X and Y are read in one packet: a reading of the head.
            const PlayedHead::Place p = reg == 0x0421 ? head.read() : head.now();
            if (reg == 0x0421) {
                registers[0x0421] = qint32(std::lround(p.x * 1000.0));
                registers[0x0431] = qint32(std::lround(p.y * 1000.0));
            }
            registers[0x0651] = p.moving ? 1 : 0;
            lastReadPlace = reg == 0x0421;
        }
    }
    bool lastReadPlace = false;

public:
    // Last: its thread uses the members above.
    UdpScriptedPeer peer;
};

class TopwisdomController : public JogController
{
public:
    // With a head, the controller queues the moves it takes on the head at the speed sent before
    // them, and answers position reads with its place; it has no status the program reads.
    explicit TopwisdomController(PlayedHead *head = nullptr)
        : peer(pty.master, [this, head](const QByteArray &in) {
              return topwisdomControllerAnswer(in, TopwisdomKey, head ? play(*head, in) : HeadRegisters);
          })
    {
        setTopwisdomKeyCandidates({TopwisdomKey});
    }
    ~TopwisdomController() override { setTopwisdomKeyCandidates({}); }
    void configure(DeviceProfile *profile) override
    {
        profile->SetString("CommPort", pty.path);
    }
    QVector<QByteArray> plain() override
    {
        QVector<QByteArray> out = peer.received();
        for (QByteArray &p : out)
            dspXorBytes(p, TopwisdomKey);
        return out;
    }
    // Absolute moves to a point (85, x and y).
    QVector<QByteArray> moves() override { return commandsIn(plain(), bytes({0x85}), 11); }
    void goSilent() override { peer.answerLimit = 0; }
    QVector<qint64> timesOf(const QByteArray &command) override
    {
        const QVector<QByteArray> packets = plain();
        const QVector<qint64> times = peer.receivedTimes();
        QVector<qint64> out;
        for (int i = 0; i < packets.size() && i < times.size(); ++i)
            if (packets.at(i).contains(command))
                out << times.at(i);
        return out;
    }

    PtyPair pty;

private:
    // Plays the commands of a chunk on the head; the registers to answer from.
    QMap<quint16, qint32> play(PlayedHead &head, QByteArray packet)
    {
        dspXorBytes(packet, TopwisdomKey);
        QMap<quint16, qint32> registers = HeadRegisters;
        for (int pos = 0; pos < packet.size();) {
            const QByteArray c = packet.mid(pos, topwisdomCommandLength(packet, pos));
            pos += c.size();
            const auto b = [&c](int i) { return i < c.size() ? uint8_t(c.at(i)) : 0; };
            qint32 x = 0, y = 0;
            if (c.size() == 7 && b(0) == 0xC5 && b(1) == 0x02 && dspDecodeNumber35(c, 2, x)) {
                speedMmS = x / 1000.0;
                // A frame opens each pass with its speed (as a move of the Move dock would).
                head.passBegins();
            } else if (c.size() == 11 && b(0) == 0x85 && dspDecodeNumber35(c, 1, x) && dspDecodeNumber35(c, 6, y)) {
                head.moveTo(x / 1000.0, y / 1000.0, speedMmS);
            } else if (c.size() == 4 && b(0) == 0xD4 && b(1) == 0x00 && b(2) == 0x04 && b(3) == 0x21) {
                const PlayedHead::Place p = head.read();
                registers[0x0421] = qint32(std::lround(p.x * 1000.0));
                registers[0x0431] = qint32(std::lround(p.y * 1000.0));
            }
        }
        return registers;
    }
    double speedMmS = 0.0;

public:
    // Last: its thread uses the members above.
    PtyScriptedPeer peer;
};

struct Dialect
{
    const char *name;
    const char *type;
    int connectionKind;
    // The controller, playing its moves on the head when one is given.
    std::function<std::unique_ptr<JogController>(PlayedHead *head)> make;
    // A pad X+ step of the dock's 10 mm from (100, 50), and keypad 9 (+X and +Y) from there.
    QByteArray padMove, keypadMove;
    QByteArray home;
};

const Dialect dialects[] = {
    // A relative X move of 10000 um; keypad: one absolute move to (110, 60) mm.
    {"Ruida", "Ruida Jog Window", 2,
     [](PlayedHead *head) { return std::unique_ptr<JogController>(new RuidaController(head)); },
     bytes({0xD9, 0x00, 0x02}) + number35(10000),
     bytes({0xD9, 0x10, 0x00}) + number35(110000) + number35(60000),
     // Home is a move to (0, 0).
     bytes({0xD9, 0x10, 0x00}) + number35(0) + number35(0)},
    // A step along one axis goes out as a move to the point with the other axis kept.
    {"Trocen", "Trocen Jog Window", 2,
     [](PlayedHead *head) { return std::unique_ptr<JogController>(new TrocenController(head)); },
     bytes({0xD8, 0x72}) + number35(110000) + number35(50000),
     bytes({0xD8, 0x72}) + number35(110000) + number35(60000), bytes({0xD8, 0x5E})},
    {"TopWisdom", "TopWisdom Jog Window", 0,
     [](PlayedHead *head) { return std::unique_ptr<JogController>(new TopwisdomController(head)); },
     bytes({0x85}) + signed35(110000) + signed35(50000), bytes({0x85}) + signed35(110000) + signed35(60000),
     bytes({0x85}) + signed35(0) + signed35(0)},
};

class DspJogWindow : public DeviceWindowTest
{
protected:
    // The dialect's controller chosen in the device box, started and idle.
    void choose(const Dialect &d, PlayedHead *head = nullptr)
    {
        controller = d.make(head);
        DeviceProfile *profile = addDevice(QString::fromLatin1(d.type), QString::fromLatin1(d.name), d.connectionKind);
        controller->configure(profile);
        ASSERT_TRUE(chooseDevice(QString::fromLatin1(d.name)));
        ASSERT_NE(CurrentProtocol, nullptr);
        ASSERT_TRUE(CurrentProtocol->IsDeviceReady()) << "the window's start found the controller";
        ASSERT_FALSE(CurrentProtocol->IsConnected()) << "between requests the link is closed";
        dock()->show();
    }
    void TearDown() override
    {
        DeviceWindowTest::TearDown();
        controller.reset();
    }
    QDockWidget *dock() { return child<QDockWidget>("dwMove"); }
    void padXPlus() { QTest::mouseClick(namedChild<QPushButton>(dock(), "pbJogXPos"), Qt::LeftButton); }
    void keypad9()
    {
        auto *canvas = child<EditWindow>("ewEdit");
        canvas->setFocus();
        QTest::keyClick(canvas, Qt::Key_9, Qt::KeypadModifier);
    }
    // The moves the controller received after the first `from`, once count of them are there.
    QVector<QByteArray> movesAfter(int from, int count)
    {
        waitFor([&] { return controller->moves().size() >= from + count; }, 30000);
        return controller->moves().mid(from);
    }

    // "Frame Continuously" (and the other boxes) ticked in Device Settings, the start-from mode
    // chosen in the Laser dock and a frame speed of 50 mm/s typed into the Move dock.
    void frameContinuouslyFrom(int startFrom, const QStringList &alsoTicked = {})
    {
        QStringList offered;
        onNextModal<DeviceSettingsDialog>([&](DeviceSettingsDialog *s) {
            for (const QString &name : QStringList{QStringLiteral("cbContinuousFrame")} + alsoTicked) {
                auto *box = s->findChild<QCheckBox *>(name);
                if (box && !box->isHidden() && box->isEnabled()) {
                    box->setChecked(true);
                    offered << name;
                }
            }
            clickOK(s);
        });
        child<QAction>("actionDevice_Settings")->trigger();
        ASSERT_EQ(offered, QStringList{QStringLiteral("cbContinuousFrame")} + alsoTicked)
            << "the controller frames continuously";
        auto *mode = child<QComboBox>("cbCutOrigin");
        const int index = mode->findData(startFrom);
        ASSERT_GE(index, 0);
        mode->setCurrentIndex(index);
        type(namedChild<QDoubleSpinBox>(dock(), "sbJogSpeed"), QStringLiteral("50"));
        SendLaserEvent(LE_LayersChanged);
    }
    // The dialect's controller chosen and set to frame continuously from absolute coordinates.
    void chooseFramingContinuously(const Dialect &d, PlayedHead *head = nullptr)
    {
        choose(d, head);
        if (!HasFatalFailure())
            frameContinuouslyFrom(JobRoad::AbsoluteCoords);
    }
    void clickOK(QDialog *dialog)
    {
        dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    }

    // Outlives the controller that plays on it.
    std::unique_ptr<PlayedHead> head;
    std::unique_ptr<JogController> controller;
};

} // namespace

TEST_F(DspJogWindow, PadKeypadAndHomeOnAnIdleControllerReachIt)
{
    for (const Dialect &d : dialects) {
        SCOPED_TRACE(d.name);
        choose(d);
        if (HasFatalFailure())
            return;
        auto *xLabel = namedChild<QLabel>(dock(), "lblXPos");
        ASSERT_TRUE(namedChild<QPushButton>(dock(), "pbJogXPos")->isEnabled());

        padXPlus();
        EXPECT_EQ(movesAfter(0, 1), QVector<QByteArray>{d.padMove});
        EXPECT_EQ(xLabel->text(), QLatin1String("X: 110.00")) << "the head shown 10 mm on";

        keypad9();
        EXPECT_EQ(movesAfter(1, 1), QVector<QByteArray>{d.keypadMove});
        EXPECT_FLOAT_EQ(child<EditWindow>("ewEdit")->laserPosition().y, 60.0f);

        QTest::mouseClick(namedChild<QPushButton>(dock(), "pbHomeXY"), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return controller->received(d.home); }, 30000));
        controller.reset();
    }
}

// A controller that stopped answering: a step ends within the controller's own time-out, sends
// no move and says the move was not taken. The other machine buttons that are offered end within
// a few of its time-outs (each request ended by its own), not held by the silent controller.
TEST_F(DspJogWindow, OnAControllerThatDoesNotAnswerEveryRoadEndsSoon)
{
    jogTimeoutMs = JogTimeoutMs;
    struct Restore
    {
        ~Restore() { jogTimeoutMs = AnsweringTimeoutMs; }
    } restore;
    const char *buttons[] = {"pbHomeXY", "pbSetOrigin", "pbClearOrigin", "pbSetFinishPos", "pbJogZPos", "pbJogZNeg",
                             "pbFire",   "pbHome",      "pbGotoUserOrigin", "pbPause",     "pbStop"};
    for (const Dialect &d : dialects) {
        SCOPED_TRACE(d.name);
        choose(d);
        if (HasFatalFailure())
            return;
        auto *messages = child<QLabel>("messageLabel");
        controller->goSilent();
        for (const auto &step : {std::function<void()>([this] { padXPlus(); }), std::function<void()>([this] { keypad9(); })}) {
            messages->clear();
            QElapsedTimer took;
            took.start();
            step();
            EXPECT_LT(took.elapsed(), 4 * JogTimeoutMs);
            EXPECT_EQ(messages->text(), QLatin1String("The machine did not take this move"));
        }
        EXPECT_TRUE(controller->moves().isEmpty()) << "a step starts from the head's place";
        for (const char *name : buttons) {
            auto *button = namedChild<QPushButton>(window.get(), name);
            if (button->isHidden() || !button->isEnabled())
                continue;
            SCOPED_TRACE(name);
            QElapsedTimer took;
            took.start();
            button->click();
            EXPECT_LT(took.elapsed(), 6 * JogTimeoutMs);
        }
        controller.reset();
    }
}

namespace {

// A pass of the frame of the design rectangle (96, 44)-(116, 54) in absolute coordinates, by hand:
// from the head at (100, 50) the nearest corner is (96, 54) (5.66 mm; the others 7.21, 16.49 and
// 17.09 mm), then round in the order of the corners (96, 44), (116, 44), (116, 54), back to
// (96, 54), and home to the head. Each dialect writes a point in its own move command, in
// micrometres.
const QVector<QPair<qint32, qint32>> FramePass = {{96000, 54000}, {96000, 44000}, {116000, 44000},
                                                  {116000, 54000}, {96000, 54000}, {100000, 50000}};

struct FrameDialect
{
    const char *name;
    std::function<QByteArray(qint32 x, qint32 y)> move;
    // The frame speed of 50 mm/s as the dialect sends it (50000 um/s); Trocen sends none.
    QByteArray speed;
    // TopWisdom reports no state: a pass is not handed over before the last one can have been
    // traced, its way of 2 x 5.66 + 2 x (20 + 10) = 71.31 mm at 50 mm/s taking 1426 ms. Measured
    // between the speed packets that open the passes.
    qint64 passSpacingMs;
    // Only Ruida sends a frame power: its four power words at 0 % (the Move dock does not fire).
    QVector<QByteArray> powers;
};

QByteArray number14(int v)
{
    QByteArray out;
    dspAppendNumber14(out, v);
    return out;
}

const FrameDialect frameDialects[] = {
    {"Ruida", [](qint32 x, qint32 y) { return bytes({0xD9, 0x10, 0x00}) + number35(x) + number35(y); },
     bytes({0xC9, 0x02}) + number35(50000), 0,
     {bytes({0xC6, 0x01}) + number14(0), bytes({0xC6, 0x02}) + number14(0), bytes({0xC6, 0x21}) + number14(0),
      bytes({0xC6, 0x22}) + number14(0)}},
    {"Trocen", [](qint32 x, qint32 y) { return bytes({0xD8, 0x72}) + number35(x) + number35(y); }, QByteArray(), 0, {}},
    {"TopWisdom", [](qint32 x, qint32 y) { return bytes({0x85}) + signed35(x) + signed35(y); },
     bytes({0xC5, 0x02}) + signed35(50000), 1426, {}},
};

} // namespace

// Frame with "Frame Continuously" ticked in Device Settings opens "Framing", which traces the frame
// again each time the head is at rest (the played head never moves), at the frame speed of the
// Move dock; after OK no further move reaches the controller. While the controller reports a frame
// being traced no pass is queued behind it (a pass started from a head on its way round would be
// placed from there).
TEST_F(DspJogWindow, ContinuousFramingTracesTheFrameAgainUntilOK)
{
    auto *rect = new RectShape(20.0f, 10.0f);
    rect->cutSetting = layerCutSetting(1, false);
    rect->translate(Point2(106.0f, 49.0f));
    CurrentDocument->addShape(rect, true);
    for (int i = 0; i < int(std::size(dialects)); ++i) {
        const Dialect &d = dialects[i];
        const FrameDialect &f = frameDialects[i];
        SCOPED_TRACE(d.name);
        chooseFramingContinuously(d);
        if (HasFatalFailure())
            return;

        QVector<QByteArray> pass;
        for (const auto &p : FramePass)
            pass << f.move(p.first, p.second);
        int movesAtOK = -1, movesWhileBusy = -1;
        bool opened = false;
        const bool holds = controller->holdBusy(true);
        onNextModal<FrameContinuous>([&](FrameContinuous *dialog) {
            opened = dialog->windowTitle() == QLatin1String("Framing");
            if (holds) {
                QTest::qWait(1000);
                movesWhileBusy = controller->moves().size();
                controller->holdBusy(false);
            }
            waitFor([&] { return controller->moves().size() >= 2 * pass.size(); }, 15000);
            clickOK(dialog);
            movesAtOK = controller->moves().size();
        });
        QTest::mouseClick(child<QPushButton>("pbFrame"), Qt::LeftButton);
        ASSERT_TRUE(opened);
        if (holds)
            EXPECT_EQ(movesWhileBusy, 0) << "nothing queued while the controller traces";
        const QVector<QByteArray> moves = controller->moves();
        ASSERT_GE(moves.size(), 2 * pass.size()) << "traced more than once";
        ASSERT_EQ(moves.size() % pass.size(), 0);
        for (int at = 0; at < moves.size(); at += pass.size())
            EXPECT_EQ(moves.mid(at, pass.size()), pass) << "pass from move " << at;
        // No pass is under way at the click: each is handed over within one poll of the dialog.
        EXPECT_EQ(moves.size(), movesAtOK) << "no pass after OK";
        if (!f.speed.isEmpty())
            EXPECT_TRUE(controller->received(f.speed));
        for (const QByteArray &power : f.powers)
            EXPECT_TRUE(controller->received(power)) << power.toHex().constData();
        if (f.passSpacingMs > 0) {
            const QVector<qint64> starts = controller->timesOf(f.speed);
            ASSERT_EQ(starts.size(), moves.size() / pass.size());
            for (int k = 1; k < starts.size(); ++k)
                EXPECT_GE(starts.at(k) - starts.at(k - 1), f.passSpacingMs) << "pass " << k;
        }
        QTest::qWait(1500);
        EXPECT_EQ(controller->moves().size(), moves.size()) << "nothing after OK";
        controller.reset();
    }
}

// A frame 700 mm wide, from the current position on Ruida with the bounds check ticked: wherever
// the head stands it does not fit the 600 mm bed. The question is asked once while "Framing" is up, not at each pass. Declined, nothing is traced (and
// the question was once asked again at once, with no moment to press OK); accepted, the passes go
// on without asking again. The next Frame asks again.
TEST_F(DspJogWindow, ContinuousFramingBeyondTheBedAsksOncePerFraming)
{
    ProtocolPrompter_Dialogs prompter;
    ProtocolPrompter::Install(&prompter);
    choose(dialects[0]);
    if (HasFatalFailure())
        return;
    frameContinuouslyFrom(JobRoad::CurrentPosition, {QStringLiteral("cbFrameBoundsCheck")});
    if (HasFatalFailure())
        return;
    auto *rect = new RectShape(700.0f, 10.0f);
    rect->cutSetting = layerCutSetting(1, false);
    rect->translate(Point2(300.0f, 49.0f));
    CurrentDocument->addShape(rect, true);
    SendLaserEvent(LE_LayersChanged);
    const struct
    {
        bool answer;
        bool traced;
    } rows[] = {{false, false}, {true, true}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.answer ? "accepted" : "declined");
        const int asked = script.questions().size();
        const int moved = controller->moves().size();
        script.answerMessage(row.answer);
        onNextModal<FrameContinuous>([&](FrameContinuous *dialog) {
            // Long enough for many polls, and for two passes when they run.
            waitFor([&] { return controller->moves().size() >= moved + 12; }, row.traced ? 15000 : 1500);
            clickOK(dialog);
        });
        QTest::mouseClick(child<QPushButton>("pbFrame"), Qt::LeftButton);
        ASSERT_EQ(script.questions().size(), asked + 1);
        EXPECT_EQ(script.questions().last().title, QLatin1String("Out of bounds"));
        EXPECT_EQ(controller->moves().size() >= moved + 12, row.traced);
        if (!row.traced)
            EXPECT_EQ(controller->moves().size(), moved);
    }
    EXPECT_TRUE(script.unexpected().isEmpty());
    ProtocolPrompter::Install(nullptr);
}

// "Framing" on each controller whose head runs the frame (Ruida and TopWisdom at the frame speed
// they are sent, Trocen at its own): OK pressed at any moment of the cycle as the head comes to
// rest starts no further pass; OK pressed while a pass is traced lets that pass end and starts
// none after it. Each reading and each frame opens the link for its own time and waits 150 ms for
// it to settle before the first request: an OK pressed while the link settled for the next pass,
// after the reading that found the head at rest, was followed by one more whole pass (as on Ruida
// one was after any OK at rest before). Checked at the controller: the passes it was given, whole
// and each from the head at rest, and the moves still ahead of the head when OK was pressed.
TEST_F(DspJogWindow, ContinuousFramingEndsAtOKAtRestOrWhileMoving)
{
    auto *rect = new RectShape(20.0f, 10.0f);
    rect->cutSetting = layerCutSetting(1, false);
    rect->translate(Point2(106.0f, 49.0f));
    CurrentDocument->addShape(rect, true);
    // In the rest after the first pass. 80 ms falls in the middle of a 150 ms settle: the one
    // before the next reading after the first reading at rest, and the one before the frame after
    // the reading that agrees.
    const PressMoment moments[] = {
        {"while the link settles for the reading after the first at rest", 0, PressMoment::FirstAtRest, 1, 80},
        {"at the first reading at rest", 0, PressMoment::FirstAtRest},
        {"as two readings at rest agree", 0, PressMoment::SettledAtRest},
        {"while the link settles for the next pass", 0, PressMoment::SettledAtRest, 1, 80},
        {"while the pass is traced", 0, PressMoment::Moving, 2},
    };
    // Where each head stands (um). Trocen's frame waits for each point on its status register,
    // and only the way home is read as the head moves: from (100, 150) it is long enough for many
    // readings, each a link opened for its own time. From there the nearest corner is still
    // (96, 54) (96.08 mm; the others 97.33, 106.08 and 107.20 mm).
    const QPair<qint32, qint32> starts[] = {{100000, 50000}, {100000, 150000}, {100000, 50000}};
    for (int i = 0; i < int(std::size(dialects)); ++i) {
        const Dialect &d = dialects[i];
        SCOPED_TRACE(d.name);
        controller.reset();
        head = std::make_unique<PlayedHead>(starts[i].first / 1000.0, starts[i].second / 1000.0);
        chooseFramingContinuously(d, head.get());
        if (HasFatalFailure())
            return;
        // Round the corners as from (100, 50), then home to the head.
        QVector<QByteArray> pass;
        for (const auto &p : FramePass.mid(0, 5) + QVector<QPair<qint32, qint32>>{starts[i]})
            pass << frameDialects[i].move(p.first, p.second);
        for (const PressMoment &m : moments) {
            SCOPED_TRACE(m.name);
            const int passesBefore = head->passes();
            const int movesBefore = controller->moves().size();
            std::shared_ptr<PressAtReading::Seen> seen;
            onNextModal<FrameContinuous>([&](FrameContinuous *dialog) {
                auto *ok = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
                seen = PressAtReading::arm(*head, m, ok);
                if (!waitFor([&] { return !dialog->isVisible(); }, 30000))
                    clickOK(dialog);
            });
            QTest::mouseClick(child<QPushButton>("pbFrame"), Qt::LeftButton);
            head->setOnReading({});
            ASSERT_TRUE(seen && seen->pressed);
            ASSERT_TRUE(waitFor([&] { return !head->now().moving; }, 10000));
            EXPECT_EQ(head->passes(), seen->passes) << "no pass after OK";
            if (m.atRest()) {
                EXPECT_EQ(seen->movesAhead, 0) << "nothing queued behind the rest";
            }
            // 6 moves a pass, the first one's approach included.
            EXPECT_LE(head->mostMovesAhead(), 6) << "no pass queued behind one traced";
            const QVector<QByteArray> moves = controller->moves().mid(movesBefore);
            ASSERT_EQ(moves.size(), (head->passes() - passesBefore) * pass.size()) << "whole passes";
            for (int at = 0; at < moves.size(); at += pass.size())
                EXPECT_EQ(moves.mid(at, pass.size()), pass) << "pass from move " << at;
        }
    }
}
