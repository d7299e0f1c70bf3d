// A project from a file that holds values no editor offers, through the real program to an
// in-test GRBL controller on a pseudo-terminal: what the controller receives stays inside its
// fields, for the GRBL device and for the custom G-code device of the GRBL flavour.
#include "ClickShown.h"
#include "AskedQuestions.h"
#include "DialogScript.h"
#include "GrblResponder.h"
#include "MainWindow.h"
#include "ProgramPointers.h"
#include "ProgramSandbox.h"
#include "Protocol.h"
#include "Protocol_GCode_Base.h"
#include "Protocol_GCode_Thread.h"
#include "Startup.h"
#include "connection/PtyPair.h"
#include "WaitFor.h"
#include "UnexpectedQuestions.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Preferences of one serial device of the given type on a 600 x 400 bed; extra adds settings.
QByteArray prefsWithDevice(const char *type, const QString &port, const char *extra)
{
    return QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
        {"Name": "%1", "Type": "Serial", "DisplayName": "Shop", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "%2"%3}}]})")
        .arg(QLatin1String(type), port, QLatin1String(extra))
        .toUtf8();
}


// A project whose layer holds values no editor offers: 150 % power, the given speed (not a number,
// or 0, which once read as the slowest 0.02 mm/s: hours for a small square with the beam on) and
// a negative start pause.
QByteArray hostileSquareProject(const char *speed)
{
    return "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
           "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/>"
           "<maxPower Value=\"150\"/><minPower Value=\"-10\"/><speed Value=\""
        + QByteArray(speed)
        + "\"/><startDelay Value=\"-10\"/></CutSetting>"
          "<Shape Type=\"Rect\" CutIndex=\"0\" W=\"50\" H=\"50\" Cr=\"0\">"
          "<XForm>1 0 0 1 35 35</XForm></Shape></ZentrelProject>\n";
}

} // namespace

// What the GRBL controller receives from that project, for the GRBL device and the custom G-code
// device of the GRBL flavour: power held at 100 % (S1000, never S1500), the default 100 mm/s
// (F6000) for the speed that is no number or 0, no pause; both read the controller's laser mode
// ("$$") before the job, and the open names the values it held once.
TEST(InProcessHeldValues, HostileProjectValuesReachTheControllerHeld)
{
    const struct { const char *type; const char *extra; const char *speed, *speedHeld; } devices[] = {
        {"GRBL", "", "nan", "not a number"}, {"Custom GCode", R"(, "GCodeFlavor": "grbl")", "0", "0"}};
    for (const auto &device : devices) {
        SCOPED_TRACE(device.type);
        ProgramSandbox box;
        PtyPair pty;
        ASSERT_TRUE(pty.valid());
        GrblResponder grbl(pty.master, 128);
        grbl.start();
        const QString prefs = box.path(QStringLiteral("prefs"));
        ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"), prefsWithDevice(device.type, pty.path, device.extra)));
        ASSERT_TRUE(box.writeFile(QStringLiteral("Hostile.ztrl2"), hostileSquareProject(device.speed)));
        QList<QByteArray> streamed;
        char **argv = box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), prefs,
                                box.path(QStringLiteral("Hostile.ztrl2"))});
        RunZentrel(box.argc(), argv, [&](MainWindow &window) {
            DialogScript script;
            failOnUnexpectedQuestions(script);
            // The open says once which values it held.
            script.answerMessage(true);
            [&] {
                ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QLatin1String("Hostile")); }));
                ASSERT_EQ(script.questions().size(), 1) << questionsAsked(script);
                EXPECT_EQ(script.questions().first().title, QStringLiteral("Project file warnings:"));
                EXPECT_EQ(script.questions().first().text,
                          QStringLiteral("Values outside the range of their fields were held (check these "
                                         "layers):\nC00: Min Power -10 read as 0; Max Power 150 read as 100; "
                                         "Speed %1 read as 100; Start Delay -10 read as 0")
                              .arg(QLatin1String(device.speedHeld)));
                ASSERT_TRUE(waitFor([&] {
                    auto *g = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
                    return g && g->DeviceTypeName() == QLatin1String(device.type) && g->IsConnected()
                           && !g->IsBusy() && g->streamThread && g->streamThread->connectProbeStage == 2
                           && g->streamThread->state == Protocol_GCode_Thread::Ready;
                })) << questionsAsked(script);
                grbl.resetJob();
                clickShown(window, "pbStart");
                auto *gcode = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
                ASSERT_NE(gcode, nullptr);
                EXPECT_TRUE(waitFor([&] { return grbl.jobLines().size() > 4; }, 60000)
                            && waitFor([&] { return gcode->transferDone && !CurrentProtocol->IsBusy(); }, 60000))
                    << questionsAsked(script);
                streamed = grbl.jobLines();
            }();
            QCoreApplication::quit();
        });
        grbl.stop();
        const std::string all = streamed.join('\n').toStdString();
        ASSERT_FALSE(streamed.isEmpty());
        EXPECT_EQ(streamed.first(), QByteArray("$$")) << all;
        static const QRegularExpression word(QStringLiteral("([SF])(-?[0-9.]+)"));
        bool full = false, feed = false;
        for (const QByteArray &line : streamed) {
            EXPECT_FALSE(line.startsWith("G4")) << all;
            for (auto it = word.globalMatch(QString::fromLatin1(line)); it.hasNext();) {
                const auto m = it.next();
                const double v = m.captured(2).toDouble();
                if (m.captured(1) == QLatin1String("S")) {
                    EXPECT_TRUE(v >= 0.0 && v <= 1000.0) << line.toStdString();
                    full = full || v == 1000.0;
                } else {
                    EXPECT_TRUE(v == 6000.0) << line.toStdString();
                    feed = true;
                }
            }
        }
        EXPECT_TRUE(full) << all;
        EXPECT_TRUE(feed) << all;
    }
}
