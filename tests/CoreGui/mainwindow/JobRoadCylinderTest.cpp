// The job start against a machine whose cylinder correction cannot reach the whole design: the
// user is asked, and only "&Yes" lets the job go out.
#include "DialogScript.h"
#include "DocumentFixtures.h"
#include "FakeJobProtocol.h"
#include "JobRoad.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "ShapeList.h"
#include "WorkArea.h"

#include <gtest/gtest.h>

namespace {

// The fake device with the one answer changed that lets a cylinder correction be set up and
// checked.
class CylinderProtocol : public FakeJobProtocol
{
public:
    bool SupportsCylinderCorrection() override { return true; }
};

// Keeps the two results the cases look at: how often the output began and which areas were drawn.
// The other members are fillers that let the road pass.
class AreaHost : public JobRoad::Host
{
public:
    void setOutputInProgress(bool) override {}
    void uncheckCutSelected() override {}
    JobRoad::PreviewAnswer showPreview(CutBuilder &, Point2, QWidget *) override { return {}; }
    bool runGalvoRotary(CutBuilder &, const QVector<Shape *> &) override { return true; }
    void beginOutput() override { ++begun; }
    void showValidCorrectionArea(const Rect2 &area) override { shown.append(area); }
    QVector<Rect2> shown;
    int begun = 0;
};

} // namespace

TEST(JobRoadCylinder, TheAnswerDecidesWhetherTheJobGoesOut)
{
    // The answer is the index of the button: 0 is Yes, 1 is No and 2 is Show Valid Boundary. Sent
    // and shown are separate columns because the third button stops the job like No does, but
    // leaves an area on screen.
    const struct
    {
        const char *name;
        bool enabled;
        int answer; // button index, -1 when nothing is asked
        bool sent;
        bool areaShown;
    } cases[] = {
            {"correction off: nothing asked", false, -1, true, false},
            {"Yes continues", true, 0, true, false},
            {"No stops before anything is built", true, 1, false, false},
            {"Show Valid Boundary draws the area and stops", true, 2, false, true},
    };
    WorkArea::instance().setBedSize(Point2(600, 400));
    WorkArea::instance().setBedSizeSecondary(Point2(600, 400));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Everything is built anew for each case, so no answer, call or shape carries over. The
        // layer comes before the document, so it outlives the shape that points to it.
        TestLayer layer{0};
        ProjectDocument doc;
        ShapeList selection{ShapeList::Kind_Selection};
        Prefs prefs;
        CylinderProtocol protocol;
        AreaHost host;
        // These globals point to objects that live for one round of the loop, which is why they
        // are cleared at its end.
        CurrentDevice = &protocol.device;
        CurrentProtocol = &protocol;
        // A 20 mm cylinder shows far less than the 300 mm wide design.
        protocol.SetCylinderCorrection(c.enabled, 0, 20.0f, 100.0f, true);
        // Spans 150 to 450 in x and 175 to 225 in y, which centres it on the 600 x 400 bed. It
        // fits the bed, so the bounds checks have nothing to ask and the cylinder is the one
        // reason left for a question.
        doc.addShape(rectOn(&layer, 150, 175, 300, 50), false);
        DialogScript script;
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected question: " << q.title.toStdString() << " / " << q.text.toStdString();
        };
        // The row without an answer leaves the script empty, so any box there is reported as
        // unexpected.
        if (c.answer >= 0)
            script.answerChoice(c.answer);
        JobRoad::Context ctx;
        ctx.document = [&] { return &doc; };
        ctx.selection = [&] { return &selection; };
        ctx.protocol = [&] { return &protocol; };
        ctx.device = [&] { return &protocol.device; };
        ctx.prefs = &prefs;
        ctx.host = &host;
        JobRoad road(std::move(ctx));
        const bool done = road.runJob(JobRoad::Mode_Start, JobRoad::Panel());
        EXPECT_EQ(done, c.sent);
        EXPECT_EQ(protocol.calls.filter(QStringLiteral("SendJob")).size(), c.sent ? 1 : 0);
        if (!c.sent)
            EXPECT_EQ(host.begun, 0) << "stopped before the output began";
        if (c.answer >= 0) {
            ASSERT_EQ(script.questions().size(), 1);
            const DialogScript::Question &q = script.questions().first();
            EXPECT_EQ(q.title, QStringLiteral("Impossible Cylinder Correction"));
            // U+2300 is the diameter sign. The text has to repeat the values set above: 20 mm
            // across, the mirror at 100 mm, correction along X.
            EXPECT_TRUE(q.text.startsWith(QStringLiteral("With the given cylinder correction parameters (")
                                          + QChar(0x2300) + QStringLiteral(" 20mm, mirror dist 100mm, X axis)\n")))
                    << q.text.toStdString();
        } else {
            EXPECT_TRUE(script.questions().isEmpty());
        }
        // Asserted rather than expected, because the lines below index the first area.
        ASSERT_EQ(host.shown.size(), c.areaShown ? 1 : 0);
        if (c.areaShown) {
            // Curving along X: a span of X across the bed's whole height, narrower than the design.
            EXPECT_GT(host.shown[0].width, 0.0f);
            EXPECT_LT(host.shown[0].width, 300.0f);
            EXPECT_FLOAT_EQ(host.shown[0].height, 400.0f);
        }
        CurrentDevice = nullptr;
        CurrentProtocol = nullptr;
    }
}
