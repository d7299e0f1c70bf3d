// Variable text on the user's road, in-process: a serial-number text burnt by two Start clicks
// on an in-test GRBL controller behind a pseudo-terminal goes out as its values, one apart.
#include "ClickShown.h"
#include "AskedQuestions.h"
#include "DialogScript.h"
#include "GrblResponder.h"
#include "MainWindow.h"
#include "ProgramPointers.h"
#include "ProgramSandbox.h"
#include "ProjectDocument.h"
#include "Protocol_GCode_Base.h"
#include "Protocol_GCode_Thread.h"
#include "Startup.h"
#include "TextShape.h"
#include "VariableTextFormat.h"
#include "VariableTextSettings.h"
#include "WaitFor.h"
#include "connection/PtyPair.h"
#include "UnexpectedQuestions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointF>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

namespace {

// The job's moves: no comments, no blank lines, no settings report the connection asks for.
QList<QByteArray> serialJobMovesOf(const QList<QByteArray> &lines)
{
    QList<QByteArray> out;
    for (const QByteArray &raw : lines) {
        const QByteArray l = raw.trimmed();
        if (!l.isEmpty() && !l.startsWith(';') && l != "$$")
            out.append(l);
    }
    return out;
}

// The points a job's moves visit (X and Y are modal).
QVector<QPointF> serialVisitedPoints(const QList<QByteArray> &moves)
{
    static const QRegularExpression word(QStringLiteral("([XY])(-?[0-9.]+)"));
    QVector<QPointF> points;
    QPointF at;
    for (const QByteArray &line : moves) {
        if (!line.startsWith("G0") && !line.startsWith("G1"))
            continue;
        bool moved = false;
        auto words = word.globalMatch(QString::fromLatin1(line));
        while (words.hasNext()) {
            const QRegularExpressionMatch m = words.next();
            (m.captured(1) == QLatin1String("X") ? at.rx() : at.ry()) = m.captured(2).toDouble();
            moved = true;
        }
        if (moved)
            points.append(at);
    }
    return points;
}

// The farthest a point of either lies from every point of the other, in mm.
double serialPointsApart(const QVector<QPointF> &a, const QVector<QPointF> &b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty() ? 0.0 : 1e9;
    double farthest = 0.0;
    for (const QVector<QPointF> *from : {&a, &b}) {
        const QVector<QPointF> &to = from == &a ? b : a;
        for (const QPointF &p : *from) {
            double nearest = 1e9;
            for (const QPointF &q : to)
                nearest = std::min(nearest, std::hypot(p.x() - q.x(), p.y() - q.y()));
            farthest = std::max(farthest, nearest);
        }
    }
    return farthest;
}

// A serial number "0ddd" (three digits, zero-padded) that stands at 41 and steps on after each job.
const QByteArray SerialProject =
        "<?xml version=\"1.0\"?>\n<ZentrelProject FormatVersion=\"1\">"
        "<VariableText><Start Value=\"1\"/><End Value=\"999\"/><Current Value=\"41\"/><Increment Value=\"1\"/>"
        "<AutoAdvance Value=\"1\"/></VariableText>"
        "<CutSetting type=\"Cut\"><index Value=\"0\"/><name Value=\"C00\"/></CutSetting>"
        "<Shape Type=\"Text\" CutIndex=\"0\" Font=\"DejaVu Sans\" Str=\"0ddd\" Eval=\"3\" H=\"20\" LS=\"0\" LnS=\"0\""
        " Ah=\"0\" Av=\"0\" Weld=\"1\"><XForm>1 0 0 1 100 100</XForm></Shape></ZentrelProject>\n";

} // namespace

TEST(InProcessVariableText, SerialNumberGoesOutAsItsValueAndStepsOnPerJob)
{
    ProgramSandbox box;
    PtyPair pty;
    ASSERT_TRUE(pty.valid());
    GrblResponder grbl(pty.master, 128);
    grbl.start();
    const QByteArray prefs = QStringLiteral(R"({"AutoCheckForUpdates": false, "DefaultDevice": 0, "DeviceList": [
        {"Name": "GRBL", "Type": "Serial", "DisplayName": "Shop GRBL", "Width": 600, "Height": 400,
         "HomeOnStartup": false, "Settings": {"CommPort": "%1"}}]})")
                                     .arg(pty.path)
                                     .toUtf8();
    ASSERT_TRUE(box.writeFile(QStringLiteral("prefs/prefs.ini"), prefs));
    ASSERT_TRUE(box.writeFile(QStringLiteral("Serial.ztrl2"), SerialProject));
    QDir().mkpath(box.path(QStringLiteral("out")));

    QList<QByteArray> jobs[2];
    QList<QByteArray> literal[2];
    bool shownAsDesignBetween = false;
    int counterAfter = -1;
    char **argv = box.argv({QStringLiteral("--forcenew"), QStringLiteral("--prefsdir"), box.path(QStringLiteral("prefs")),
                            box.path(QStringLiteral("Serial.ztrl2"))});
    RunZentrel(box.argc(), argv, [&](MainWindow &window) {
        DialogScript script;
        failOnUnexpectedQuestions(script);
        [&] {
            ASSERT_TRUE(waitFor([&] { return window.windowTitle().startsWith(QLatin1String("Serial")); }));
            ASSERT_TRUE(waitFor([] {
                auto *g = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
                return g && g->IsConnected() && !g->IsBusy() && g->streamThread
                       && g->streamThread->state == Protocol_GCode_Thread::Ready;
            }));
            auto *gcode = qobject_cast<Protocol_GCode_Base *>(CurrentProtocol);
            for (QList<QByteArray> &job : jobs) {
                grbl.resetJob();
                clickShown(window, "pbStart");
                // The stream clears the done flag before its first line goes out.
                ASSERT_TRUE(waitFor([&] { return !grbl.jobLines().isEmpty(); }, 60000)) << questionsAsked(script);
                ASSERT_TRUE(waitFor([&] { return gcode->transferDone && !CurrentProtocol->IsBusy(); }, 60000))
                        << questionsAsked(script);
                job = serialJobMovesOf(grbl.jobLines());
                // Between jobs the canvas shows the design text again.
                shownAsDesignBetween = !ShowEvaluatedVariableText;
            }
            counterAfter = GlobalVariableText.current;
            // The same text typed as plain "041" and "042", saved as machine files: what the
            // serial number must have burnt.
            ASSERT_NE(CurrentDocument, nullptr);
            TextShape *text = nullptr;
            for (Shape *s : CurrentDocument->allShapes(false))
                if (s->type() == Shape::Kind_Text)
                    text = static_cast<TextShape *>(s);
            ASSERT_NE(text, nullptr);
            const char *values[2] = {"041", "042"};
            for (int k = 0; k < 2; ++k) {
                text->evalType = 0;
                text->setText(QLatin1String(values[k]));
                CurrentDocument->updateVariableContent();
                const QString saved = box.path(QStringLiteral("out/literal%1.nc").arg(k));
                script.answerFiles({saved});
                clickShown(window, "pbSaveToUFile");
                QFile f(saved);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << questionsAsked(script);
                literal[k] = serialJobMovesOf(f.readAll().split('\n'));
            }
        }();
        QCoreApplication::quit();
    });
    grbl.stop();
    ASSERT_FALSE(jobs[0].isEmpty());
    ASSERT_FALSE(literal[0].isEmpty());
    // Compared as the points the moves visit: once, on a loaded machine, a job's outline lay
    // a few micrometres from the saved file's and the planner began at another contour.
    const QVector<QPointF> burnt[2] = {serialVisitedPoints(jobs[0]), serialVisitedPoints(jobs[1])};
    const QVector<QPointF> wanted[2] = {serialVisitedPoints(literal[0]), serialVisitedPoints(literal[1])};
    EXPECT_GT(serialPointsApart(wanted[0], wanted[1]), 1.0) << "the two numbers draw different glyphs";
    EXPECT_LT(serialPointsApart(burnt[0], wanted[0]), 0.02) << "the first job burns 041";
    EXPECT_LT(serialPointsApart(burnt[1], wanted[1]), 0.02) << "the second job burns 042";
    EXPECT_TRUE(shownAsDesignBetween);
    EXPECT_EQ(counterAfter, 43);
}
