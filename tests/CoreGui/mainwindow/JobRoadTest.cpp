// The job road against a recording device on a 600 x 400 mm bed: which shapes go out, the
// bounds questions, the planner options, the job record, and what each mode hands the device.
#include "ArrayShape.h"
#include "DialogScript.h"
#include "DocumentFixtures.h"
#include "FakeJobProtocol.h"
#include "JobRoad.h"
#include "Prefs.h"
#include "ProgramPointers.h"
#include "Protocol_Ruida.h"
#include "ShapeList.h"
#include "TextShape.h"
#include "VariableTextSettings.h"
#include "WorkArea.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Two questions from two different checks: this one comes from the check of the finished plan, the
// next from the step that drops shapes before planning. Telling them apart shows which check
// spoke.
const QString OutOfBounds = QStringLiteral("Cut might be out of bounds - Continue anyway?");
const QString Crossing = QStringLiteral("One or more shapes are crossing the edge of the machine workspace\nand will "
                                        "not be sent. Continue?");

// Writes down what the road asks of the window and gives back what the test has set: an answer for
// the preview and a result for the galvo rotary run.
class RecordingHost : public JobRoad::Host
{
public:
    void setOutputInProgress(bool) override {}
    void uncheckCutSelected() override { calls << QStringLiteral("uncheckCutSelected"); }
    JobRoad::PreviewAnswer showPreview(CutBuilder &plan, Point2, QWidget *) override
    {
        // Masks the plan's options with the preview bit, so the entry shows whether that bit was
        // set and hides the others.
        calls << QStringLiteral("preview %1").arg(plan.options & CutBuilder::Preview);
        // The prepared answer is handed out once and then replaced by an empty one. Otherwise a
        // preview that asks for a run could get the same request again.
        JobRoad::PreviewAnswer a = answer;
        answer = JobRoad::PreviewAnswer(); // a preview asks once
        return a;
    }
    bool runGalvoRotary(CutBuilder &, const QVector<Shape *> &) override
    {
        calls << QStringLiteral("runGalvoRotary");
        return rotaryRuns;
    }
    bool advanceVariableText() override
    {
        calls << QStringLiteral("advance");
        return true;
    }
    QStringList calls;
    JobRoad::PreviewAnswer answer;
    bool rotaryRuns = true;
};

// Sets up a road on a fake device, with a document, a selection and preferences of its own. The
// globals are set as well as the context, so code that reaches either of them sees the same
// objects.
class JobRoadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CurrentDevice = &protocol.device;
        CurrentProtocol = &protocol;
        CurrentSelection = &selection;
        GlobalPrefs = &prefs;
        prefs.setAlignH(0); // bottom left
        prefs.setAlignV(2);
        prefs.discardOutOfBoundsShapes = true;
        prefs.optimizeOptimizeCuts = true;
        WorkArea::instance().setBedSize(Point2(600, 400));
        WorkArea::instance().setBedSizeSecondary(Point2(600, 400));
        // Shapes on this layer belong to the design but do not go out, which lets the tests
        // separate the job's frame from its output.
        hidden.setting.doOutput = false;
        script.onUnexpected = [](const DialogScript::Question &q) {
            ADD_FAILURE() << "unexpected question: " << q.title.toStdString() << " / " << q.text.toStdString();
        };
        JobRoad::Context c;
        c.document = [this] { return &doc; };
        c.selection = [this] { return &selection; };
        c.protocol = [this] { return &protocol; };
        c.device = [this] { return &protocol.device; };
        c.prefs = &prefs;
        c.host = &host;
        c.jobLogPath = dir.filePath(QStringLiteral("jobs.csv"));
        // Saving ends here instead of on disk: the bytes are kept for comparison, and the result
        // is whatever the test chose.
        c.saveJob = [this](const QByteArray &bytes, Protocol &, DeviceProfile &, const QString &) {
            saved << bytes;
            return saveSucceeds;
        };
        road = std::make_unique<JobRoad>(std::move(c));
    }
    void TearDown() override
    {
        // The globals point at members of the fixture, which are gone once the test is over.
        CurrentDevice = nullptr;
        CurrentProtocol = nullptr;
        CurrentSelection = nullptr;
        GlobalPrefs = nullptr;
    }

    Shape *add(Shape *s)
    {
        doc.addShape(s, false);
        return s;
    }
    // Collects the text of each question and not the title of its box, so the results compare with
    // constants such as OutOfBounds.
    QStringList titles() const
    {
        QStringList out;
        for (const DialogScript::Question &q : script.questions())
            out << q.text;
        return out;
    }
    // A log that was never written reads as an empty list. The newline at the end of the file
    // gives no entry, so one logged job makes two lines: the header and the job.
    QStringList jobLog() const
    {
        QFile f(dir.filePath(QStringLiteral("jobs.csv")));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    TestLayer layer{0};
    TestLayer hidden{1};
    ProjectDocument doc;
    ShapeList selection{ShapeList::Kind_Selection};
    Prefs prefs;
    FakeJobProtocol protocol;
    RecordingHost host;
    DialogScript script;
    QTemporaryDir dir;
    QVector<QByteArray> saved;
    bool saveSucceeds = true;
    std::unique_ptr<JobRoad> road;
};

// The discard keeps a shape on the bed's edge (tolerance 0.0002 mm), and the strict plan check
// passes it too; a hair beyond the edge is asked about.
TEST_F(JobRoadTest, EdgeOfTheBed)
{
    // The height is always the bed's full 400 mm, so the rows vary in x alone. The second ends
    // exactly at 550 + 50 = 600 and has to pass; the third starts at -0.1 and has to be asked
    // about.
    struct Row
    {
        const char *name;
        float x, w;
        bool asked;
    } rows[] = {
        {"exactly the bed", 0.0f, 600.0f, false},
        {"on the right edge", 550.0f, 50.0f, false},
        {"a tenth past the left edge", -0.1f, 50.0f, true},
    };
    // With the discard on, a shape past the edge would already be handled there. Off, it reaches
    // the check of the plan, which is the one with this question.
    prefs.discardOutOfBoundsShapes = false;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one document, so the shape of the row before is taken out first. It is
        // deleted here because removing it hands it back to the caller.
        if (Shape *old = doc.firstShape()) {
            doc.removeShape(old, false);
            delete old;
        }
        add(rectOn(&layer, row.x, 0.0f, row.w, 400.0f));
        DialogScript local;
        local.onUnexpected = script.onUnexpected;
        if (row.asked)
            local.answerMessage(false);
        protocol.calls.clear();
        const bool ran = road->runJob(JobRoad::Mode_Start, JobRoad::Panel());
        EXPECT_EQ(ran, !row.asked);
        EXPECT_EQ(local.questions().size(), row.asked ? 1 : 0);
        if (row.asked)
            EXPECT_EQ(local.questions().first().text, OutOfBounds);
        EXPECT_EQ(protocol.calls.contains(QStringLiteral("GenerateCuts")), !row.asked) << "No: no GenerateCuts";
    }
}

TEST_F(JobRoadTest, GroupAcrossTheEdgeIsSplit)
{
    Shape *inside = rectOn(&layer, 100, 100);
    // Starts at 595 and so crosses the right edge at 600, while its neighbour in the group lies
    // inside.
    Shape *across = rectOn(&layer, 595, 100);
    add(groupOf({inside, across}));
    Shape *alone = add(rectOn(&layer, 10, 10));
    // The group was added first, so it is the document's first shape. The result no longer lists
    // it: the group is replaced by the member that lies inside, and the one that crosses is
    // dropped.
    QVector<Shape *> shapes{doc.firstShape(), alone};
    script.answerMessage(true);
    ASSERT_TRUE(road->discardOutOfBounds(shapes));
    EXPECT_EQ(titles(), QStringList{Crossing});
    EXPECT_EQ(shapes, (QVector<Shape *>{alone, inside})) << "inside members come after the others";
}

TEST_F(JobRoadTest, GroupEntirelyOutsideLeavesNothingInBounds)
{
    // Starts at 700, wholly beyond the 600 mm bed. Nothing crosses the edge, so there is no
    // question about crossing shapes, just the notice that nothing is left.
    add(rectOn(&layer, 700, 100));
    QVector<Shape *> shapes{doc.firstShape()};
    EXPECT_FALSE(road->discardOutOfBounds(shapes));
    EXPECT_EQ(titles(), QStringList{QStringLiteral("You have no shapes within the work area of your machine set to output.")});
}

TEST_F(JobRoadTest, RotaryDropsNothingAlongItsAxis)
{
    protocol.rotary = true;
    // Runs from -900 to 2100 in y, far past the bed at both ends, but stays within it in x. The
    // rotary turns the object along y, so nothing may be dropped or asked.
    Shape *tall = add(rectOn(&layer, 10, -900, 50, 3000));
    QVector<Shape *> shapes{tall};
    EXPECT_TRUE(road->discardOutOfBounds(shapes));
    EXPECT_EQ(shapes.size(), 1);
    EXPECT_TRUE(script.questions().isEmpty());
}

// Rotary on widens the bed along the axis the object turns on: Y on a gantry machine, on a galvo
// head the axis of its rotary settings. Of a 3000 mm wide bar and a 3000 mm tall one, the bar
// along the widened axis stays; the other crosses the 600 x 400 bed and is asked about.
TEST_F(JobRoadTest, RotaryWidensTheAxisItsSettingsGive)
{
    // Axis 0 is X and 1 is Y. An axis that does not exist and settings that cannot be read both
    // widen nothing, so those rows lose both bars just as the row without a rotary does. The
    // gantry row has axis 0 and still keeps the tall bar, which shows that the galvo setting is
    // not used there.
    const struct {
        const char *name;
        bool galvo, rotary;
        int galvoAxis; // -2: the galvo settings cannot be read
        bool wideKept, tallKept;
    } rows[] = {
        {"gantry machine", false, true, 0, false, true},
        {"galvo, X axis", true, true, 0, true, false},
        {"galvo, Y axis", true, true, 1, false, true},
        {"galvo, an axis it does not have", true, true, 7, false, false},
        {"galvo, settings unreadable", true, true, -2, false, false},
        {"galvo, rotary off", true, false, 0, false, false},
    };
    Shape *wide = add(rectOn(&layer, -900, 10, 3000, 50));
    Shape *tall = add(rectOn(&layer, 10, -900, 50, 3000));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        protocol.galvo = row.galvo;
        protocol.rotary = row.rotary;
        protocol.galvoRotaryAxis = row.galvoAxis;
        DialogScript local;
        local.onUnexpected = script.onUnexpected;
        const bool allKept = row.wideKept && row.tallKept;
        // Whenever a bar has to go the question comes up, and Yes lets the road carry on without
        // it.
        if (!allKept)
            local.answerMessage(true);
        QVector<Shape *> shapes{wide, tall};
        // True as long as one bar is left; the list passed in is changed in place to hold what
        // remains.
        EXPECT_EQ(road->discardOutOfBounds(shapes), row.wideKept || row.tallKept);
        QVector<Shape *> kept;
        if (row.wideKept)
            kept << wide;
        if (row.tallKept)
            kept << tall;
        EXPECT_EQ(shapes, kept);
        QStringList asked;
        for (const DialogScript::Question &q : local.questions())
            asked << q.title;
        QStringList expected;
        if (!allKept)
            expected << QStringLiteral("Shapes crossing machine bounds");
        // With both bars dropped there are two boxes, in this order: the question about crossing
        // shapes, then the notice that nothing remains.
        if (kept.isEmpty())
            expected << QStringLiteral("No shapes in bounds");
        EXPECT_EQ(asked, expected);
    }
}

// The job origin comes from every framed shape, output or not; the check moves the job so that
// this origin, not the output rectangle's own corner, lands on the head.
TEST_F(JobRoadTest, PlanCheckUsesTheOriginTheJobUses)
{
    // The output runs from 10 to 60 in x, and the hidden square puts the frame's corner at 0. With
    // the head at 545 the job covers 555 to 605 and crosses the edge. Measured from the output's
    // own corner it would cover 545 to 595 and pass without a question, which is the mistake this
    // test would catch.
    add(rectOn(&layer, 10, 10, 50, 50));
    add(rectOn(&hidden, 0, 0, 5, 5));
    protocol.position = Point2(545, 345); // the output then spans 555..605 in x: past the edge
    JobRoad::Panel panel;
    panel.startFrom = JobRoad::CurrentPosition;
    script.answerMessage(false);
    EXPECT_FALSE(road->runJob(JobRoad::Mode_Start, panel));
    EXPECT_EQ(titles(), QStringList{OutOfBounds});
    EXPECT_FALSE(protocol.calls.contains(QStringLiteral("GenerateCuts")));
    EXPECT_EQ(road->lastOrigin.x, 0.0f);
}

// A job placed at the head or the user origin cannot be checked without that point: the road
// asks the controller twice, then says so, and only an explicit Continue sends the job.
TEST_F(JobRoadTest, UnreadableAnchorWarnsBeforeTheJob)
{
    const QString unknown = QStringLiteral("Laser position unknown");
    struct Row
    {
        const char *name;
        int startFrom;
        int answer; // button index: 0 Continue, 1 Cancel, -1 the box closed
        bool runs;
    } rows[] = {
        {"position, continue", JobRoad::CurrentPosition, 0, true},
        {"position, cancel", JobRoad::CurrentPosition, 1, false},
        {"position, closed", JobRoad::CurrentPosition, -1, false},
        {"user origin, continue", JobRoad::UserOrigin, 0, true},
        {"user origin, cancel", JobRoad::UserOrigin, 1, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        protocol.calls.clear();
        add(rectOn(&layer, 500, 300, 50, 50));
        // Both points are unknown in each row, so the call that is counted below shows which one
        // the road needed for that start point.
        protocol.positionKnown = false;
        protocol.userOriginKnown = false;
        DialogScript local;
        local.onUnexpected = script.onUnexpected;
        // Closing the box counts as Cancel: the job must not go out unless Continue was chosen.
        local.answerChoice(row.answer);
        JobRoad::Panel panel;
        panel.startFrom = row.startFrom;
        EXPECT_EQ(road->runJob(JobRoad::Mode_Start, panel), row.runs);
        ASSERT_EQ(local.questions().size(), 1);
        EXPECT_EQ(local.questions().first().title, unknown);
        EXPECT_EQ(local.questions().first().text,
                  QStringLiteral("Unable to read the laser position: the job may run outside the work area"));
        const QString read = row.startFrom == JobRoad::UserOrigin ? QStringLiteral("GetUserOrigin")
                                                                  : QStringLiteral("GetPositionXY");
        EXPECT_EQ(protocol.calls.count(read), 2) << "asked once more before warning";
        EXPECT_EQ(protocol.calls.contains(QStringLiteral("GenerateCuts")), row.runs);
    }
}

TEST_F(JobRoadTest, AnchorReadOnTheSecondAskIsChecked)
{
    // The first read fails, the second answers: the job is checked at that point, asking nothing.
    add(rectOn(&layer, 10, 10, 50, 50));
    protocol.positionKnown = false;
    int reads = 0;
    // The hook counts the reads and makes the position known from the second one on, so the first
    // fails and the repeat succeeds.
    protocol.onPositionRead = [&] { protocol.positionKnown = ++reads >= 2; };
    JobRoad::Panel panel;
    panel.startFrom = JobRoad::CurrentPosition;
    EXPECT_TRUE(road->runJob(JobRoad::Mode_Start, panel));
    EXPECT_TRUE(script.questions().isEmpty());
    EXPECT_EQ(protocol.calls.count(QStringLiteral("GetPositionXY")), 2);
}

// Which modes and start points run the plan check: Send never, Save only for the user origin
// and absolute coordinates.
TEST_F(JobRoadTest, ModesThatCheckTheBounds)
{
    struct Row
    {
        int mode, startFrom;
        bool checked;
    } rows[] = {
        {JobRoad::Mode_Send, JobRoad::AbsoluteCoords, false}, {JobRoad::Mode_Send, JobRoad::UserOrigin, false},
        {JobRoad::Mode_Save, JobRoad::CurrentPosition, false}, {JobRoad::Mode_Save, JobRoad::ControllerSetting, false},
        {JobRoad::Mode_Save, JobRoad::UserOrigin, true},       {JobRoad::Mode_Save, JobRoad::AbsoluteCoords, true},
        {JobRoad::Mode_Start, JobRoad::AbsoluteCoords, true},  {JobRoad::Mode_Plan, JobRoad::AbsoluteCoords, true},
        // from the controller's origin the job's own origin lands on (0, 0): inside
        {JobRoad::Mode_Plan, JobRoad::ControllerSetting, false},
    };
    // The discard is off so that the shape past the edge stays in the job and a check that runs
    // has something to ask about.
    prefs.discardOutOfBoundsShapes = false;
    // Covers 590 to 640 and 390 to 440, past both far edges of the bed. With the user origin set
    // to the same corner the job lands there from that start point too, so each checked row has to
    // ask once.
    add(rectOn(&layer, 590, 390, 50, 50));
    protocol.userOrigin = Point2(590, 390);
    protocol.position = Point2(0, 0);
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << " from " << row.startFrom);
        DialogScript local;
        local.onUnexpected = script.onUnexpected;
        if (row.checked)
            local.answerMessage(true);
        JobRoad::Panel panel;
        panel.startFrom = row.startFrom;
        CutBuilder plan;
        // The result is not looked at: the rows are about whether the question appears, and a
        // checked one is answered with Yes.
        road->runJob(row.mode, panel, &plan);
        EXPECT_EQ(local.questions().size(), row.checked ? 1 : 0);
    }
}

// Z is enabled and the job starts at the head, which for a real start would mean asking for the
// height. A preview moves nothing, so it must not ask the device. The 1024 is the preview bit as
// the host masked it out of the options.
TEST_F(JobRoadTest, PreviewSetsItsBitAndAsksNoZ)
{
    protocol.device.SetBool("EnableZ", true);
    add(rectOn(&layer, 10, 10));
    JobRoad::Panel panel;
    panel.startFrom = JobRoad::CurrentPosition;
    EXPECT_TRUE(road->runJob(JobRoad::Mode_Preview, panel));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("preview 1024")}) << "no variable text advance either";
    EXPECT_FALSE(protocol.calls.contains(QStringLiteral("GetPosition")));
}

TEST_F(JobRoadTest, OptimizeOffClearsOnlyItsBit)
{
    prefs.optimizeOptimizeCuts = false;
    add(rectOn(&layer, 10, 10));
    CutBuilder plan;
    // All eight low bits are set beforehand, so the result tells apart clearing one bit from
    // resetting the options: 0xFF without bit 0 is 0xFE.
    plan.setOption(0xFF, true);
    road->runJob(JobRoad::Mode_Plan, JobRoad::Panel(), &plan);
    EXPECT_EQ(plan.options, 0xFEu);
}

// The start height depends on the head's Z, which the device does not give. There is exactly one
// question, so the No ends the run before the warning about the unknown position could come up as
// well.
TEST_F(JobRoadTest, UnansweredZHeightAsksAndNoStops)
{
    protocol.device.SetBool("EnableZ", true);
    protocol.positionKnown = false;
    add(rectOn(&layer, 10, 10));
    JobRoad::Panel panel;
    panel.startFrom = JobRoad::CurrentPosition;
    script.answerMessage(false);
    EXPECT_FALSE(road->runJob(JobRoad::Mode_Start, panel));
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().title, QStringLiteral("Could not connect to laser"));
    EXPECT_FALSE(protocol.calls.contains(QStringLiteral("GenerateCuts")));
}

TEST_F(JobRoadTest, ZStartFromTheDeviceOrThePanel)
{
    // The material is 3 mm thick and the head stands at 7.5. From absolute coordinates the start
    // is 3; with the relative setting it is the 7.5 read from the device; from the head it is the
    // sum, 10.5. The last column checks that the device is not asked when its answer is not
    // needed.
    struct Row
    {
        const char *name;
        bool relativeOnly;
        int startFrom;
        float expected;
        bool queried;
    } rows[] = {
        // absolute, RelativeZOnly off: the material height, no query
        {"absolute", false, JobRoad::AbsoluteCoords, 3.0f, false},
        // RelativeZOnly on: the head's Z, asked even from absolute coordinates
        {"relative only", true, JobRoad::AbsoluteCoords, 7.5f, true},
        {"from the head", false, JobRoad::CurrentPosition, 7.5f + 3.0f, true},
    };
    add(rectOn(&layer, 10, 10));
    protocol.device.SetBool("EnableZ", true);
    protocol.zHeight = 7.5f;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        protocol.device.SetBool("RelativeZOnly", row.relativeOnly);
        protocol.calls.clear();
        JobRoad::Panel panel;
        panel.startFrom = row.startFrom;
        panel.materialHeightMm = 3.0f;
        prefs.discardOutOfBoundsShapes = false;
        ASSERT_TRUE(road->runJob(JobRoad::Mode_Start, panel));
        EXPECT_FLOAT_EQ(protocol.lastParams.zStart, row.expected);
        EXPECT_EQ(protocol.calls.contains(QStringLiteral("GetPosition")), row.queried);
    }
}

// A Kivlaser head adds the focus offset its controller holds in place of the device's
// calibration offset; an offset that cannot be read adds nothing.
TEST_F(JobRoadTest, KivlaserHeadsAddTheControllersFocusOffset)
{
    struct Row
    {
        const char *type;
        bool readable;
        float expected;
    } rows[] = {
        {"Kivlaser 2 / Core", true, 1.25f},
        {"Kivlaser Pro", true, 1.25f},
        {"Kivlaser Pro", false, 0.0f},
        {"GRBL", true, 0.5f},
    };
    // Different from the controller's 1.25 on purpose, so the result shows which of the two
    // offsets was used. An unreadable controller offset gives 0 and does not fall back to this
    // one.
    protocol.device.SetFloat("CalibrationZOffset", 0.5f);
    bool readable = true;
    QStringList asked;
    // A road with just the parts the height calculation uses, since startHeight is called directly
    // and no job is run.
    JobRoad::Context c;
    c.protocol = [this] { return &protocol; };
    c.device = [this] { return &protocol.device; };
    c.prefs = &prefs;
    // The offset is written even when the read is reported as failed. The row that expects 0
    // therefore also proves that the value is ignored unless the result is true.
    c.readFocusOffset = [&](Protocol *p, float &offset) {
        asked << p->DeviceTypeName();
        offset = 1.25f;
        return readable;
    };
    JobRoad focused(std::move(c));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.type);
        protocol.type = QLatin1String(row.type);
        readable = row.readable;
        asked.clear();
        // A value none of the rows expects, so a height that was never written is noticed.
        float zStart = -1.0f;
        ASSERT_TRUE(focused.startHeight(JobRoad::Panel(), zStart));
        EXPECT_FLOAT_EQ(zStart, row.expected);
        EXPECT_EQ(asked.size(), protocol.type.startsWith(QLatin1String("Kivlaser")) ? 1 : 0);
    }
}

// The cloud board starts at the material height: a Z start under 0.1 mm is asked about, and
// No stops before anything is built.
TEST_F(JobRoadTest, CloudBoardWarnsOfAThicknessNearZero)
{
    struct Row
    {
        const char *name;
        int board;
        float zStart;
        bool asked;
    } rows[] = {
        {"cloud board at zero", 14, 0.0f, true},
        {"cloud board just under 0.1", 14, 0.09f, true},
        {"cloud board at 0.1", 14, 0.1f, false},
        {"another board at zero", 5, 0.0f, false},
    };
    // The real protocol class instead of the fake, because the board type that decides about the
    // warning is a member of it.
    Protocol_Ruida ruida;
    DeviceProfile device;
    JobRoad::Context c;
    c.protocol = [&ruida] { return &ruida; };
    c.device = [&device] { return &device; };
    c.prefs = &prefs;
    JobRoad cloud(std::move(c));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ruida.boardType = row.board;
        // With an empty panel the calibration offset is all that makes up the start height, so it
        // serves to set the exact value. 0.09 is asked about and 0.1 is not, which puts the limit
        // just below 0.1.
        device.SetFloat("CalibrationZOffset", row.zStart);
        // Both answers are tried for each row. Where nothing is asked the answer is not used, and
        // the call has to succeed both times.
        for (bool answer : {true, false}) {
            DialogScript local;
            local.onUnexpected = script.onUnexpected;
            if (row.asked)
                local.answerMessage(answer);
            float zStart = -1.0f;
            // A No stops the job, yet the height has been worked out by then and is checked in
            // both cases.
            EXPECT_EQ(cloud.startHeight(JobRoad::Panel(), zStart), answer || !row.asked);
            EXPECT_FLOAT_EQ(zStart, row.zStart);
            ASSERT_EQ(local.questions().size(), row.asked ? 1 : 0);
            if (row.asked)
                EXPECT_EQ(local.questions().first().title, QStringLiteral("Material Thickness set near zero"));
        }
    }
}

TEST_F(JobRoadTest, SendRunsAfterOnlyWithShiftAlone)
{
    add(rectOn(&layer, 10, 10));
    // The keys held must be exactly Shift: with Control added the file is uploaded but not run,
    // just as with no key at all.
    const struct
    {
        Qt::KeyboardModifiers held;
        const char *expected;
    } rows[] = {
        {Qt::ShiftModifier, "UploadFile G1 X10\n run=1"},
        {Qt::ShiftModifier | Qt::ControlModifier, "UploadFile G1 X10\n run=0"},
        {Qt::NoModifier, "UploadFile G1 X10\n run=0"},
    };
    for (const auto &row : rows) {
        protocol.calls.clear();
        JobRoad::Panel panel;
        panel.modifiers = row.held;
        EXPECT_TRUE(road->runJob(JobRoad::Mode_Send, panel));
        EXPECT_EQ(protocol.calls.last(), QLatin1String(row.expected));
    }
}

TEST_F(JobRoadTest, AutoIncrementNamesTheUploadAndLogsIt)
{
    prefs.saveJobLog = true;
    protocol.device.SetBool("AutoIncrementFilename", true);
    // The comma is there to test the log: the name has to be put in quotes, or it would split into
    // two columns.
    protocol.device.DisplayName = QStringLiteral("Shop, bench 2");
    // The number is raised before the upload, with its leading zeros kept, so the document and the
    // log both name JOB008 and not the name it started with.
    doc.jobFileName = "JOB007";
    doc.filePath = QStringLiteral("/p/sign.ztrl2");
    add(rectOn(&layer, 10, 10));
    EXPECT_TRUE(road->runJob(JobRoad::Mode_Send, JobRoad::Panel()));
    EXPECT_EQ(doc.jobFileName, QByteArray("JOB008"));
    const QStringList log = jobLog();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0], QStringLiteral("Timestamp,Device,Project,Sent File"));
    EXPECT_TRUE(log[1].endsWith(QStringLiteral(",\"Shop, bench 2\",/p/sign.ztrl2,JOB008"))) << log[1].toStdString();
}

// A refused transfer says so and is not logged; an accepted Start is logged once, after it.
TEST_F(JobRoadTest, RefusedTransfersAreReportedAndNotLogged)
{
    prefs.saveJobLog = true;
    add(rectOn(&layer, 10, 10));
    // Both modes that transfer something are tried with a refusing device. The log must still be
    // missing after them, so that the two lines further down can only come from the accepted
    // start.
    for (int mode : {JobRoad::Mode_Start, JobRoad::Mode_Send}) {
        SCOPED_TRACE(mode);
        DialogScript local;
        protocol.sendResult = Protocol::TransferFailed;
        EXPECT_FALSE(road->runJob(mode, JobRoad::Panel()));
        ASSERT_EQ(local.questions().size(), 1);
        EXPECT_EQ(local.questions().first().title, QStringLiteral("Transfer failed"));
        EXPECT_TRUE(jobLog().isEmpty());
    }
    protocol.sendResult = Protocol::TransferDone;
    host.calls.clear();
    EXPECT_TRUE(road->runJob(JobRoad::Mode_Start, JobRoad::Panel()));
    EXPECT_EQ(jobLog().size(), 2);
    // The line ends in a comma because the last column, the sent file, stays empty for a start:
    // just an upload has a name there.
    EXPECT_TRUE(jobLog().last().endsWith(QLatin1Char(',')));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("advance")});
}

TEST_F(JobRoadTest, PreviewRequestRunsTheRoadOnceMoreWithoutAdvancing)
{
    add(rectOn(&layer, 10, 10));
    // The preview comes back with a request to start from a chosen place, so the road runs again
    // as a real start. The first and third numbers must arrive as the shape and the primitive to
    // resume at.
    host.answer.requested = true;
    host.answer.mode = JobRoad::Mode_Start;
    host.answer.start[0] = 3;
    host.answer.start[1] = 1;
    host.answer.start[2] = 7;
    EXPECT_TRUE(road->runJob(JobRoad::Mode_Preview, JobRoad::Panel()));
    // One for the whole call: the preview itself generates nothing for the device.
    EXPECT_EQ(protocol.calls.count(QStringLiteral("GenerateCuts")), 1);
    EXPECT_TRUE(protocol.lastParams.resume);
    EXPECT_EQ(protocol.lastParams.resumeShape, 3);
    EXPECT_EQ(protocol.lastParams.resumePrim, 7);
    EXPECT_FALSE(host.calls.contains(QStringLiteral("advance")));
    // The chosen place is for this run alone. If it stayed set, the next job would begin in the
    // middle too.
    EXPECT_FALSE(road->hasCustomStart);
}

// Cut Selected takes the arrays that repeat a selected shape, copying only the selected
// sources; a whole job, and every job's end, gives the arrays all their sources again.
TEST_F(JobRoadTest, ArraysOfSelectedShapesCopyOnlyTheSelectedSources)
{
    Shape *a = add(rectOn(&layer, 10, 10));
    Shape *b = add(rectOn(&layer, 10, 100));
    auto *array = new ArrayShape;
    // Three columns give each source its original place and two copies. One selected source makes
    // 3 outputs, and both sources make 6.
    array->params.numCols = 3;
    array->addSources({a, b});
    doc.addShape(array, false);
    selection.add(a);
    JobRoad::Panel selected;
    selected.cutSelected = true;

    QVector<Shape *> out;
    ASSERT_TRUE(road->collectOutputShapes(out, selected));
    EXPECT_EQ(out, (QVector<Shape *>{a, array}));
    // The flag is stored on the array itself and so lasts beyond the call. The second collection,
    // for the whole job, has to clear it again, or the array would leave out the copies of the
    // unselected source.
    EXPECT_TRUE(array->selectedOnly);
    out.clear();
    ASSERT_TRUE(road->collectOutputShapes(out, JobRoad::Panel()));
    EXPECT_EQ(out, (QVector<Shape *>{a, b, array}));
    EXPECT_FALSE(array->selectedOnly);

    struct Row
    {
        const char *name;
        bool cutSelected;
        int planned; // the sources that go out, and two copies of each
    } rows[] = {{"selected", true, 3}, {"all", false, 6}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        JobRoad::Panel panel;
        panel.cutSelected = row.cutSelected;
        CutBuilder plan;
        EXPECT_TRUE(road->runJob(JobRoad::Mode_Plan, panel, &plan));
        EXPECT_EQ(plan.output.size(), row.planned);
        // Checked after each run, since a flag left behind would also affect whatever uses the
        // array next.
        EXPECT_FALSE(array->selectedOnly);
    }
}

TEST_F(JobRoadTest, NothingToOutput)
{
    // The shape is on a layer without output in both rows, so what differs is the message: with
    // Cut Selected on, the empty selection is named first, together with an offer to turn that
    // option off.
    struct Row
    {
        bool cutSelected;
        QString title;
        bool turnedOff;
    } rows[] = {
        {false, QStringLiteral("No Layers set to Output"), false},
        {true, QStringLiteral("Nothing Selected"), true},
    };
    add(rectOn(&hidden, 10, 10));
    for (const Row &row : rows) {
        DialogScript local;
        host.calls.clear();
        if (row.cutSelected)
            local.answerMessage(false); // "Turn off Cut Selected"
        JobRoad::Panel panel;
        panel.cutSelected = row.cutSelected;
        EXPECT_FALSE(road->runJob(JobRoad::Mode_Start, panel));
        ASSERT_EQ(local.questions().size(), 1);
        EXPECT_EQ(local.questions().first().title, row.title);
        EXPECT_EQ(host.calls.contains(QStringLiteral("uncheckCutSelected")), row.turnedOff);
    }
}

TEST_F(JobRoadTest, NoDeviceSelected)
{
    CurrentProtocol = nullptr;
    // The context holds nothing but a getter that returns null, so the road has to notice the
    // missing device before it needs a document, a selection or a host.
    JobRoad::Context c;
    c.protocol = [] { return nullptr; };
    JobRoad bare(std::move(c));
    EXPECT_FALSE(bare.runJob(JobRoad::Mode_Start, JobRoad::Panel()));
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().title, QStringLiteral("No device selected"));
}

// The device's feeder settings stand unless the project's own differ from the defaults.
TEST_F(JobRoadTest, FeederValuesComeFromTheDeviceUnlessTheProjectChangedThem)
{
    // The 40 mm height is used further down, where the feed distance is taken from the job.
    add(rectOn(&layer, 10, 10, 50, 40));
    protocol.device.SetBool("Feeder_Enable", true);
    protocol.device.SetInt("Feeder_RepeatCount", 4);
    protocol.device.SetInt("Feeder_DistanceType", 2);
    protocol.device.SetFloat("Feeder_ManualDistance", 120.0f);
    protocol.device.SetFloat("Feeder_DistanceAdjust", 5.0f);
    ASSERT_TRUE(road->runJob(JobRoad::Mode_Start, JobRoad::Panel()));
    EXPECT_TRUE(protocol.lastParams.Feeder_Enable);
    EXPECT_EQ(protocol.lastParams.Feeder_RepeatCount, 4);
    // The manual distance of 120 plus the adjustment of 5.
    EXPECT_FLOAT_EQ(protocol.lastParams.feedDistance, 125.0f);

    // Once the project's feeder differs from its defaults, its repeat count and distance type
    // replace those of the device, but the device's adjustment still applies: 40 + 5 = 45.
    doc.feeder.enable = true;
    doc.feeder.repeatCount = 2;
    doc.feeder.distanceType = 0; // the job's height, 40 mm, plus the device's adjustment
    ASSERT_TRUE(road->runJob(JobRoad::Mode_Start, JobRoad::Panel()));
    EXPECT_EQ(protocol.lastParams.Feeder_RepeatCount, 2);
    EXPECT_FLOAT_EQ(protocol.lastParams.feedDistance, 45.0f);

    // 40 - 60 gives -20. Feeding backwards makes no sense, so the feeder is switched off and its
    // count and distance are cleared with it.
    protocol.device.SetFloat("Feeder_DistanceAdjust", -60.0f);
    ASSERT_TRUE(road->runJob(JobRoad::Mode_Start, JobRoad::Panel()));
    EXPECT_FALSE(protocol.lastParams.Feeder_Enable) << "a distance of 0 or less switches the feeder off";
    EXPECT_EQ(protocol.lastParams.Feeder_RepeatCount, 0);
    EXPECT_EQ(protocol.lastParams.feedDistance, 0.0f);
}

// A galvo rotary job runs in its dialog: there are no bytes to save, and only a run that ends
// well is logged; the runner, not the road, advances variable text.
TEST_F(JobRoadTest, GalvoRotaryJobRunsInItsDialog)
{
    protocol.galvo = true;
    protocol.device.SetBool("rotaryMode", true);
    prefs.saveJobLog = true;
    prefs.discardOutOfBoundsShapes = false;
    add(rectOn(&layer, 10, 10));

    script.answerMessage(true);
    EXPECT_FALSE(road->runJob(JobRoad::Mode_Save, JobRoad::Panel()));
    EXPECT_TRUE(saved.isEmpty()) << "no empty file counted as saved";
    EXPECT_EQ(script.questions().last().title, QStringLiteral("Save failed"));

    // A run that was broken off in its dialog must count as not done: the result is false and the
    // log gets no entry.
    host.rotaryRuns = false;
    host.calls.clear();
    EXPECT_FALSE(road->runJob(JobRoad::Mode_Start, JobRoad::Panel()));
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("runGalvoRotary")});
    EXPECT_TRUE(jobLog().isEmpty());

    host.rotaryRuns = true;
    host.calls.clear();
    EXPECT_TRUE(road->runJob(JobRoad::Mode_Start, JobRoad::Panel()));
    // The runner advances the variable text once per finished run; the road does not again.
    EXPECT_EQ(host.calls, QStringList{QStringLiteral("runGalvoRotary")});
    // The header and one line, so of the two starts just the finished one was logged. The cuts are
    // not generated for the device on this road either.
    EXPECT_EQ(jobLog().size(), 2);
    EXPECT_FALSE(protocol.calls.contains(QStringLiteral("GenerateCuts")));
}

// After a galvo job that ran, an auto-rotating fill turns by passes times angle per pass
// (3 x 15 = 45 degrees); a refused job or another kind of device leaves it.
TEST_F(JobRoadTest, GalvoJobTurnsAutoRotatingFills)
{
    // This layer is shared by all the rows and the rotation stays on it. The row that turns
    // therefore comes last, where the two before it have shown that the offset is still 0.
    TestLayer fill{2};
    SubLayer &scan = fill.setting.subLayers.first();
    scan.type = 1;
    scan.autoRotate = true;
    scan.numPasses = 3;
    scan.anglePerPass = 15.0f;
    add(rectOn(&fill, 10, 10));
    const struct
    {
        const char *name;
        bool galvo;
        int sendResult;
        float expected;
    } rows[] = {
        {"galvo, refused", true, Protocol::TransferFailed, 0.0f},
        {"not galvo", false, Protocol::TransferDone, 0.0f},
        {"galvo, ran", true, Protocol::TransferDone, 45.0f},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        protocol.galvo = row.galvo;
        protocol.sendResult = row.sendResult;
        DialogScript local;
        // Replaces the failure of the fixture with nothing, as the refused transfer shows a box
        // that is not the subject here.
        local.onUnexpected = [](const DialogScript::Question &) {}; // "Transfer failed" is shown
        road->runJob(JobRoad::Mode_Start, JobRoad::Panel());
        EXPECT_FLOAT_EQ(fill.setting.subLayers.first().rotationOffset, row.expected);
    }
}

TEST_F(JobRoadTest, FailedSaveNeitherLogsNorAdvances)
{
    // The bytes reach the saving step, which then reports failure. The road has to pass that on
    // and leave the variable text where it is, so that the number is not used up by a file that
    // does not exist.
    add(rectOn(&layer, 10, 10));
    saveSucceeds = false;
    EXPECT_FALSE(road->runJob(JobRoad::Mode_Save, JobRoad::Panel()));
    EXPECT_EQ(saved, QVector<QByteArray>{QByteArray("G1 X10\n")});
    EXPECT_FALSE(host.calls.contains(QStringLiteral("advance")));
}

TEST_F(JobRoadTest, StartChecksTheConnectionAndThePort)
{
    add(rectOn(&layer, 10, 10));
    protocol.canSend = false;
    // The port is unchosen as well, so there are two reasons to stop. Just one box may come up,
    // and it has to name the missing device.
    protocol.device.connectionKind = 0;
    JobRoad::Panel panel;
    panel.serialPortText = QStringLiteral("(Choose)");
    road->startJobChecked(panel);
    ASSERT_EQ(script.questions().size(), 1);
    // No connection object at all: the machine is not there.
    EXPECT_EQ(script.questions().first().title, QStringLiteral("No device found"));
    EXPECT_FALSE(protocol.calls.contains(QStringLiteral("GenerateCuts")));
}

} // namespace

namespace {

TEST(JobRoadVariableText, AdvancesOnlyWithVariableOutputAndAutoAdvance)
{
    // The counter runs from 2 to 10 in steps of 2: 4 becomes 6, while 9 would become 11, past the
    // end, and starts again at 2. The has column tells whether variable text goes out at all, so
    // it is true without auto-advance even though the counter stays.
    struct Row
    {
        const char *name;
        bool variable;
        bool output;
        bool autoAdvance;
        int current; // before
        bool has;
        int after;
    };
    const Row rows[] = {
        {"a serial number steps on", true, true, true, 4, true, 6},
        {"past the end it starts again", true, true, true, 9, true, 2},
        {"without auto-advance it stays", true, true, false, 4, true, 4},
        {"on a layer that is not output it stays", true, false, true, 4, false, 4},
        {"a plain text never advances", false, true, true, 4, false, 4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TestLayer layer{0};
        layer.setting.doOutput = row.output;
        ProjectDocument doc;
        auto *text = new TextShape;
        text->setText(QStringLiteral("No. %1"));
        // Type 3 makes the text a variable one and 0 a plain one; the text itself is the same in
        // both, so the placeholder in it does not decide.
        text->evalType = row.variable ? 3 : 0;
        text->cutSetting = &layer.setting;
        doc.addShape(text, false);
        VariableTextSettings variables;
        variables.start = 2;
        variables.end = 10;
        variables.increment = 2;
        variables.current = row.current;
        variables.autoAdvance = row.autoAdvance;
        EXPECT_EQ(JobRoad::advanceVariableText(&doc, variables), row.has);
        EXPECT_EQ(variables.current, row.after);
    }
    // Without a document there is no variable text to find, and the call has to say so instead of
    // using the null pointer.
    VariableTextSettings variables;
    EXPECT_FALSE(JobRoad::advanceVariableText(nullptr, variables));
}

// A kept plan is stale after a run only when a layer the design uses turns its fill each run.
TEST(JobRoadRunStep, OnlyAnAutoRotatingFillOnAnOutputLayerInUse)
{
    // The first row meets every condition, and each row after it changes exactly one of them. A
    // wrong result therefore points straight to the condition that was not checked.
    struct Row
    {
        const char *name;
        int type;
        bool autoRotate;
        float anglePerPass;
        bool output;
        bool used;
        bool has;
    } rows[] = {
        {"an auto-rotating fill", 1, true, 15.0f, true, true, true},
        {"auto-rotation off", 1, false, 15.0f, true, true, false},
        {"no angle per pass", 1, true, 0.0f, true, true, false},
        {"a line layer", 0, true, 15.0f, true, true, false},
        {"a layer that is not output", 1, true, 15.0f, false, true, false},
        {"a layer no shape uses", 1, true, 15.0f, true, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Takes the shape when the rotating layer is to be unused, so the design is not empty in
        // that row and the answer depends on which layer the shape is on.
        TestLayer plain{0};
        TestLayer layer{1, row.type};
        SubLayer &fill = layer.setting.subLayers.first();
        fill.autoRotate = row.autoRotate;
        fill.anglePerPass = row.anglePerPass;
        layer.setting.doOutput = row.output;
        ProjectDocument doc;
        doc.addShape(rectOn(row.used ? &layer : &plain, 0, 0), false);
        EXPECT_EQ(JobRoad::anyLayerHasRunStep(&doc), row.has);
    }
    EXPECT_FALSE(JobRoad::anyLayerHasRunStep(nullptr));
}

} // namespace
