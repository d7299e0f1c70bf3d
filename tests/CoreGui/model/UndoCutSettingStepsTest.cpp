// Steps that change cut layers: one field, a whole layer, the layer of shapes, output
// priorities and the material height.
#include "BitmapShape.h"
#include "DebugLog.h"
#include "DocumentFixtures.h"
#include "LaserEvent_Arg.h"
#include "LayerLists.h"
#include "UndoChangeCutIndex.h"
#include "UndoChangeCutPriority.h"
#include "UndoChangeCutPriority_Bulk.h"
#include "UndoChangeCutSetting.h"
#include "UndoEditMaterialHeight.h"
#include "UndoReplaceCutSetting.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace {

// Edits cut layers through undo steps, each performed by its constructor, then walks them back and
// forth and compares snapshots. The first half uses one free-standing setting with three passes
// and compares settingState() strings. The second half uses eight palette slots, each with a
// vector and an image setting on one shared record, and compares slots, use counts and priorities.
// The window recorder collects the posted events; take() hands them over and starts a new list, so
// tests also call it to drop events of earlier edits. Refused edits are recognised by their debug
// lines, which land in this list.
QStringList capturedLog;

// Qt's message handler is a plain function pointer with no room for an object, which is why the
// text goes to a file-level list. The message type is ignored, so lines of any severity are
// stored.
void captureLog(QtMsgType, const QMessageLogContext &, const QString &text)
{
    capturedLog << text;
}

// Collects debug lines while it lives.
// The steps log their refusals only while debug logging is on.
struct LogCapture
{
    // Remembers the logging switch before turning it on, and keeps the handler that was installed
    // before. The list is cleared so that lines of an earlier capture are not counted. Two
    // captures must not overlap, because they share the one list.
    LogCapture() : wasLogging(DebugLogging())
    {
        SetDebugLogging(true);
        previous = qInstallMessageHandler(captureLog);
        capturedLog.clear();
    }
    // Both the handler and the logging switch are process-wide, so they are put back here, also
    // when a failed assertion leaves the scope early.
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        SetDebugLogging(wasLogging);
    }
    // Compares the beginning of each line, so a logged line may go on after the given text and
    // still count.
    int count(const QString &start) const
    {
        int n = 0;
        for (const QString &l : capturedLog)
            n += l.startsWith(start) ? 1 : 0;
        return n;
    }
    bool wasLogging;
    QtMessageHandler previous;
};

// Records the events and the setting that each 1017 carries.
class ArgRecorder : public EventRecorder
{
public:
    // Stores the argument and still hands the event to the base class, which records its type;
    // without that call take() would miss these events. The cast relies on each event of this type
    // being a LaserEvent_Arg.
    bool event(QEvent *e) override
    {
        if (int(e->type()) == LE_CutSettingChanged)
            args.append(static_cast<LaserEvent_Arg *>(e)->arg);
        return EventRecorder::event(e);
    }
    // take() belongs to the base class and does not empty this list, so the pointers pile up over
    // the recorder's life. They are compared by address and not followed.
    QVector<void *> args;
};

// Everything of a layer that the field ids name, written down to compare two states.
QString settingState(const CutSetting &c)
{
    QStringList out;
    // The record goes in as an address, so a setting left pointing at another record differs even
    // when all its values agree.
    out << c.name << c.LinkPath << QString::number(c.globalRepeat) << QString::number(c.frame)
        << QString::number(c.doOutput) << QString::number(c.hide) << QString::number(c.negative)
        << QString::number(c.passThrough) << QString::number(c.ditherMode)
        << QString::number(c.dpi) << QString::number(c.usePen) << QString::number(c.priority)
        << QString::number(c.layerTabs.manualTabs) << QString::number(c.layerTabs.tabsEnabled)
        << QString::number(quintptr(c.layer));
    // Each pass opens with a bar, so a lost or added pass changes the string just as a changed
    // value does.
    for (const SubLayer &s : c.subLayers) {
        out << QStringLiteral("| %1 %2 %3 %4 %5 %6 %7 %8 %9")
                       .arg(s.type).arg(s.speed).arg(s.minPower).arg(s.maxPower)
                       .arg(s.frequency).arg(s.numPasses).arg(s.bidir).arg(s.tabsEnabled)
                       .arg(s.interval);
    }
    return out.join(QLatin1Char(' '));
}

class CutSettingSteps : public testing::Test
{
protected:
    CutSettingSteps()
    {
        // The passes get the speeds 10, 20 and 30, so a value written to the wrong pass can be
        // told from one that was left alone.
        setting.setLayer(&record);
        setting.subLayers.resize(3);
        for (int i = 0; i < 3; ++i)
            setting.subLayers[i].speed = 10.0f * (i + 1);
    }

    // Declared before setting, which points to it, so it is built first and destroyed last.
    CutLayer record{3, Qt::red, 1, false};
    CutSetting setting;
    ArgRecorder window;
};

TEST_F(CutSettingSteps, SpeedOfOnePassUndoesAndRedoes)
{
    const QString before = settingState(setting);
    // The arguments are the setting, the field id, the new value and the pass index. Id 8 is the
    // speed and index 2 the third pass, so 30 becomes 55.5 while 10 and 20 stay.
    UndoChangeCutSetting step(&setting, 8, 55.5f, 2);
    EXPECT_EQ(step.name(), QStringLiteral("Set cut speed"));
    EXPECT_FLOAT_EQ(setting.subLayers[2].speed, 55.5f);
    EXPECT_FLOAT_EQ(setting.subLayers[0].speed, 10.0f);
    EXPECT_FLOAT_EQ(setting.subLayers[1].speed, 20.0f);
    const QString after = settingState(setting);
    EXPECT_EQ(window.take(), (QVector<int>{LE_DocumentModified, LE_CutSettingChanged}));
    EXPECT_EQ(window.args, (QVector<void *>{&setting}));

    step.undo();
    EXPECT_EQ(settingState(setting), before);
    EXPECT_EQ(window.take(), (QVector<int>{LE_DocumentModified, LE_CutSettingChanged}));
    step.redo();
    EXPECT_EQ(settingState(setting), after);
}

// One row of the field table. make builds the step, and so performs it; the type of the literal
// inside it picks the constructor overload, which is why the DPI is written 300.0f and not 300.
// read turns the field into text, so that numbers and flags share one comparison; a flag reads as
// 0 or 1.
struct FieldCase
{
    const char *what;
    int id;
    int subLayer;
    std::function<UndoChangeCutSetting *(CutSetting *)> make;
    std::function<QString(const CutSetting &)> read;
    const char *expected;   // the field after redo
    const char *name;
};

TEST_F(CutSettingSteps, EachValueKindWritesItsFieldAndUndoes)
{
    const FieldCase cases[] = {
        {"int pass", 31, 1, [](CutSetting *c) { return new UndoChangeCutSetting(c, 31, 4, 1); },
         [](const CutSetting &c) { return QString::number(c.subLayers[1].numPasses); }, "4",
         "Set cut passes"},
        {"int layer", 15, 2, [](CutSetting *c) { return new UndoChangeCutSetting(c, 15, 3, 2); },
         [](const CutSetting &c) { return QString::number(c.globalRepeat); }, "3",
         "Set cut repeat count"},
        {"float layer", 40, 0,
         [](CutSetting *c) { return new UndoChangeCutSetting(c, 40, 300.0f, 0); },
         [](const CutSetting &c) { return QString::number(c.dpi); }, "300", "Set scan DPI"},
        {"bool pass", 21, 1, [](CutSetting *c) { return new UndoChangeCutSetting(c, 21, false, 1); },
         [](const CutSetting &c) { return QString::number(c.subLayers[1].bidir); }, "0",
         "Set cut bidirectional flag"},
        {"bool layer", 18, 1, [](CutSetting *c) { return new UndoChangeCutSetting(c, 18, true, 1); },
         [](const CutSetting &c) { return QString::number(c.hide); }, "1", "Set cut hide flag"},
        {"frequency truncated", 52, 0,
         [](CutSetting *c) { return new UndoChangeCutSetting(c, 52, 20000.9f, 0); },
         [](const CutSetting &c) { return QString::number(c.subLayers[0].frequency); }, "20000",
         "Set Frequency"},
        {"overscan has no name", 23, 0,
         [](CutSetting *c) { return new UndoChangeCutSetting(c, 23, false, 0); },
         [](const CutSetting &c) { return QString::number(c.subLayers[0].overscan); }, "0",
         "Set cut ???"},
        {"pen has no name", 51, 0,
         [](CutSetting *c) { return new UndoChangeCutSetting(c, 51, true, 0); },
         [](const CutSetting &c) { return QString::number(c.usePen); }, "1", "Set cut ???"},
    };
    for (const FieldCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the snapshot, so the frequency row has a known value, different from 20000,
        // to come back to.
        setting.subLayers[0].frequency = 30000;
        const QString before = settingState(setting);
        std::unique_ptr<UndoChangeCutSetting> step(c.make(&setting));
        EXPECT_EQ(step->name(), QString::fromLatin1(c.name));
        EXPECT_EQ(c.read(setting), QString::fromLatin1(c.expected));
        const QString after = settingState(setting);
        step->undo();
        EXPECT_EQ(settingState(setting), before);
        step->redo();
        EXPECT_EQ(settingState(setting), after);
        // All rows share one setting, so each has to end undone for the next to start from the
        // same values.
        step->undo();
    }
}

TEST_F(CutSettingSteps, TextFieldsRebuildTheLayerListAndNameTheLink)
{
    // Cleared first, so that the flag found set below can only come from the step.
    setting.linkChanged = false;
    UndoChangeCutSetting link(&setting, 54, QStringLiteral("Lib/Birch 3mm"), 0);
    EXPECT_EQ(link.name(), QStringLiteral("Link with cut library"));
    EXPECT_EQ(setting.LinkPath, QStringLiteral("Lib/Birch 3mm"));
    EXPECT_TRUE(setting.linkChanged);
    EXPECT_EQ(window.take(),
              (QVector<int>{LE_DocumentModified, LE_CutSettingChanged, LE_LayersChanged}));

    // An empty text for the same id is an unlink, and the step's name follows the new value.
    UndoChangeCutSetting unlink(&setting, 54, QString(), 0);
    EXPECT_EQ(unlink.name(), QStringLiteral("Unlink from cut library"));
    // The steps are undone newest first: unlink gives back the Birch path, then link gives back
    // the empty path it had found.
    unlink.undo();
    EXPECT_EQ(setting.LinkPath, QStringLiteral("Lib/Birch 3mm"));
    link.undo();
    EXPECT_TRUE(setting.LinkPath.isEmpty());

    setting.name = QStringLiteral("C03");
    // Drops the events of the link steps, so the list checked next belongs to the rename alone.
    window.take();
    UndoChangeCutSetting rename(&setting, 1, QStringLiteral("Engrave"), 2);
    EXPECT_EQ(rename.name(), QStringLiteral("Set cut name"));
    EXPECT_EQ(setting.name, QStringLiteral("Engrave"));
    EXPECT_EQ(window.take(),
              (QVector<int>{LE_DocumentModified, LE_CutSettingChanged, LE_LayersChanged}));
    rename.undo();
    EXPECT_EQ(setting.name, QStringLiteral("C03"));
}

TEST_F(CutSettingSteps, ASubLayerOutsideTheListFallsBackToTheFirst)
{
    // With three passes the valid indices are 0 to 2: 3 is the first one past the end, 7 lies
    // further out and -1 lies before the start.
    for (int bad : {3, 7, -1}) {
        SCOPED_TRACE(bad);
        LogCapture log;
        const QString before = settingState(setting);
        UndoChangeCutSetting step(&setting, 8, 77.0f, bad);
        EXPECT_FLOAT_EQ(setting.subLayers[0].speed, 77.0f);
        EXPECT_FLOAT_EQ(setting.subLayers[1].speed, 20.0f);
        EXPECT_FLOAT_EQ(setting.subLayers[2].speed, 30.0f);
        EXPECT_EQ(step.subLayer(), 0);
        // Undo and redo have to use the corrected index 0 as well. With the requested index they
        // would reach outside the list, or leave 77 in the first pass.
        step.undo();
        step.redo();
        step.undo();
        EXPECT_EQ(settingState(setting), before);
        // Counted after two undos and a redo, so exactly one line also means that walking the step
        // does not report the bad index again. The maximum in the text is the last valid index, 2
        // for three passes.
        EXPECT_EQ(log.count(QStringLiteral("Sub layer %1 specified, but max is 2").arg(bad)), 1);
    }
}

TEST_F(CutSettingSteps, AnIdOfAnotherKindChangesNothing)
{
    // make builds a step whose value type does not fit the id, and log is the beginning of the
    // line this must leave behind.
    struct Case
    {
        const char *what;
        std::function<UndoChangeCutSetting *(CutSetting *)> make;
        const char *log;
    };
    const Case cases[] = {
        // Int bits read as a float would make the speed a denormal.
        {"int for a float id", [](CutSetting *c) { return new UndoChangeCutSetting(c, 8, 5, 0); },
         "UndoCutSetting constructor invalid int of type 8"},
        {"float for a bool id",
         [](CutSetting *c) { return new UndoChangeCutSetting(c, 21, 1.0f, 0); },
         "UndoCutSetting constructor invalid float of type 21"},
        {"bool for a text id",
         [](CutSetting *c) { return new UndoChangeCutSetting(c, 1, true, 0); },
         "UndoCutSetting constructor invalid bool of type 1"},
        {"text for an int id",
         [](CutSetting *c) { return new UndoChangeCutSetting(c, 0, QStringLiteral("x"), 0); },
         "UndoCutSetting constructor invalid string of type 0"},
        {"an id without a value",
         [](CutSetting *c) { return new UndoChangeCutSetting(c, 47, true, 0); },
         "UndoCutSetting constructor invalid bool of type 47"},
        {"an id beyond the table",
         [](CutSetting *c) { return new UndoChangeCutSetting(c, 60, 1.0f, 0); },
         "UndoCutSetting constructor invalid float of type 60"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        const QString before = settingState(setting);
        window.take();
        std::unique_ptr<UndoChangeCutSetting> step(c.make(&setting));
        // A refused step is still a complete object that can be walked: its undo() and redo() must
        // write no field and post no event, or a history holding it would damage the layer.
        EXPECT_FALSE(step->isValid());
        EXPECT_EQ(log.count(QString::fromLatin1(c.log)), 1) << capturedLog.join('\n').toStdString();
        step->undo();
        step->redo();
        EXPECT_EQ(settingState(setting), before);
        EXPECT_TRUE(window.take().isEmpty());
    }
}

TEST_F(CutSettingSteps, ReplacingTwiceLeavesTheLayerAsItWasAtItsAddress)
{
    setting.name = QStringLiteral("C03");
    setting.priority = 4;
    setting.refCount = 2;
    // Starts as a copy and then differs in the name, a pass value, the number of passes, the tabs
    // and the DPI. As the third pass is dropped, undo has to bring back a whole pass and not just
    // values.
    CutSetting edited(setting);
    edited.name = QStringLiteral("Edited");
    edited.subLayers[1].speed = 99.0f;
    edited.subLayers.removeLast();
    edited.layerTabs.manualTabs = false;
    edited.dpi = 600.0f;

    // With valuesOnly the layer keeps its name C03 while passes and DPI are still taken from
    // edited; without it the name changes too.
    for (bool valuesOnly : {false, true}) {
        SCOPED_TRACE(valuesOnly);
        CutSetting *const address = &setting;
        const QString before = settingState(setting);
        CutSetting original(setting);
        window.take();
        UndoReplaceCutSetting step(&setting, edited, valuesOnly);
        EXPECT_EQ(step.name(), QStringLiteral("Change cut settings"));
        EXPECT_EQ(window.take(), (QVector<int>{LE_DocumentModified, LE_CutSettingChanged}));
        EXPECT_EQ(setting.subLayers.size(), 2);
        EXPECT_FLOAT_EQ(setting.subLayers[1].speed, 99.0f);
        EXPECT_FLOAT_EQ(setting.dpi, 600.0f);
        EXPECT_EQ(setting.name, valuesOnly ? QStringLiteral("C03") : QStringLiteral("Edited"));
        const QString after = settingState(setting);
        // The second round would fail if the first had used up or altered the copies the step
        // keeps of either state.
        for (int round = 0; round < 2; ++round) {
            step.undo();
            EXPECT_EQ(settingState(setting), before);
            EXPECT_TRUE(setting.diff(original).isEmpty());
            step.redo();
            EXPECT_EQ(settingState(setting), after);
        }
        // Puts the original setting back, from which the valuesOnly run of the loop starts.
        step.undo();
        EXPECT_EQ(&setting, address);
        EXPECT_EQ(setting.layer, &record);
        EXPECT_EQ(setting.refCount, 2);
    }
}

// Eight palette slots in both lists; slot 7 is a tool layer.
class PaletteSteps : public testing::Test
{
protected:
    PaletteSteps()
    {
        for (int i = 0; i < 8; ++i) {
            records.emplace_back(new CutLayer(i, Qt::black, i == 7 ? 2 : 1, false));
            vector.emplace_back(new CutSetting);
            image.emplace_back(new CutSetting);
            vector.back()->setLayer(records.back().get());
            image.back()->setLayer(records.back().get());
            image.back()->subLayers.first().type = 4;
            if (i == 7)
                vector.back()->subLayers.first().type = 5;
            // The global lists get bare pointers, while the unique_ptr members keep the ownership.
            // Both lists are filled in slot order, so a slot number is also the index into them.
            vectorLayers.append(vector.back().get());
            imageLayers.append(image.back().get());
        }
        // UndoEditMaterialHeight is given no document, so its change can reach doc only through a
        // global like this one.
        CurrentDocument = &doc;
    }
    // Runs before the members are destroyed. The lists would otherwise keep pointers to settings
    // freed with the fixture, and a callback or index set by one test would carry over into the
    // next.
    ~PaletteSteps() override
    {
        CurrentDocument = nullptr;
        vectorLayers.clear();
        imageLayers.clear();
        PaletteIndexChanged = nullptr;
        CurrentPaletteIndex = -1;
    }

    // Puts s on a slot; top-level shapes are kept by the fixture, members by their group.
    Shape *on(int slot, Shape *s, bool keep = true)
    {
        // Bitmaps go on the image setting of the slot and other shapes on the vector setting. The
        // setting is assigned before the use count is raised, because the count belongs to the
        // layer the shape is now on.
        s->cutSetting = s->type() == Shape::Kind_Bitmap ? image[slot].get() : vector[slot].get();
        s->adjustRefCounts(+1);
        if (keep)
            owned.emplace_back(s);
        return s;
    }
    // Gives -1 for a shape without a layer, so a lost layer shows as a failed comparison and not
    // as a crash.
    static int slotOf(const Shape *s) { return s->cutLayer() ? s->cutLayer()->index : -1; }
    // Each slot is written as its number, then the uses of the vector setting, the image setting
    // and the shared record. Two rectangles on slot 5 read 5:2/0/2.
    QString counts() const
    {
        QStringList out;
        for (int i = 0; i < 8; ++i)
            out << QStringLiteral("%1:%2/%3/%4").arg(i).arg(vector[i]->refCount)
                           .arg(image[i]->refCount).arg(records[i]->refCount);
        return out.join(QLatin1Char(' '));
    }

    std::vector<std::unique_ptr<CutLayer>> records;
    std::vector<std::unique_ptr<CutSetting>> vector;
    std::vector<std::unique_ptr<CutSetting>> image;
    // Declared after the settings and records, so the shapes are destroyed first, while the layers
    // they point to still exist.
    std::vector<std::unique_ptr<Shape>> owned;
    ProjectDocument doc;
    EventRecorder window;
};

TEST_F(PaletteSteps, ShapesGoBackToTheirOwnLayers)
{
    Shape *a = on(1, new RectShape(10, 10));
    Shape *b = on(2, new RectShape(10, 10));
    Shape *locked = on(3, new RectShape(10, 10));
    locked->setUser(Shape::locked, true);
    // A set callback is in charge of the index. Multiplying by 100 tells its work from a plain
    // assignment: slot 5 gives 500, and undo to slot 1 gives 100.
    PaletteIndexChanged = [](int i) { CurrentPaletteIndex = i * 100; };
    const QString before = counts();

    // The step is told that the old index was 1, yet b comes from slot 2. Undo must therefore
    // return each shape to the layer saved for it, not to the old index. The locked shape stays on
    // slot 3, so slot 5 ends with two uses.
    UndoChangeCutIndex step(1, 5, {a, b, locked}, false);
    EXPECT_EQ(step.name(), QStringLiteral("Select new cut index"));
    EXPECT_EQ(CurrentPaletteIndex, 500);
    EXPECT_EQ(slotOf(a), 5);
    EXPECT_EQ(slotOf(b), 5);
    EXPECT_EQ(slotOf(locked), 3);
    EXPECT_EQ(vector[5]->refCount, 2);
    EXPECT_EQ(records[5]->refCount, 2);
    EXPECT_EQ(window.take(), (QVector<int>{LE_LayerIndexChanged, LE_DocumentModified,
                                           LE_LayersChanged}));
    const QString after = counts();

    step.undo();
    EXPECT_EQ(CurrentPaletteIndex, 100);
    EXPECT_EQ(slotOf(a), 1);
    EXPECT_EQ(slotOf(b), 2);
    EXPECT_EQ(counts(), before);
    step.redo();
    EXPECT_EQ(counts(), after);
    EXPECT_EQ(slotOf(b), 5);
}

TEST_F(PaletteSteps, GroupsPassEveryLeafAndBitmapsStayOffToolLayers)
{
    Shape *inner = on(2, new RectShape(10, 10), false);
    inner->setUser(Shape::locked, true);   // inside a group a lock does not hold it back
    auto *group = new GroupShape();
    group->addChild(on(1, new RectShape(5, 5), false), true);
    group->addChild(inner, true);
    owned.emplace_back(group);
    auto *bitmap = new BitmapShape();
    on(4, bitmap);
    Shape *after = on(6, new RectShape(10, 10));
    Shape *first = group->firstChild();

    UndoChangeCutIndex step(0, 7, {group, bitmap, after}, true);
    EXPECT_EQ(slotOf(first), 7);
    EXPECT_EQ(slotOf(inner), 7);
    // The bitmap is passed over because slot 7 is a tool layer, while the shapes before and after
    // it in the list do move.
    EXPECT_EQ(bitmap->cutSetting, image[4].get());
    EXPECT_EQ(slotOf(after), 7);
    // Moving onto the tool layer changes what the selection offers.
    EXPECT_TRUE(window.take().contains(LE_SelectionChanged));

    step.undo();
    EXPECT_EQ(slotOf(first), 1);
    EXPECT_EQ(slotOf(inner), 2);
    EXPECT_EQ(bitmap->cutSetting, image[4].get());
    // The bitmap's saved place keeps the shape after it aligned with its own layer.
    EXPECT_EQ(slotOf(after), 6);
    // The slot number alone would not tell the vector setting from the image setting, since both
    // share one record, so the pointer is compared too.
    EXPECT_EQ(after->cutSetting, vector[6].get());
    step.redo();
    EXPECT_EQ(slotOf(after), 7);
}

TEST_F(PaletteSteps, BitmapsTakeTheImageListOfAColourLayer)
{
    auto *bitmap = new BitmapShape();
    on(1, bitmap);
    UndoChangeCutIndex step(1, 3, {bitmap}, false);
    // The step is given just a slot number and picks the list by the kind of shape, here the image
    // setting of slot 3.
    EXPECT_EQ(bitmap->cutSetting, image[3].get());
    step.undo();
    EXPECT_EQ(bitmap->cutSetting, image[1].get());
}

TEST_F(PaletteSteps, AnEmptyListOnlyChangesTheCurrentIndex)
{
    UndoChangeCutIndex step(2, 4, {}, false);
    EXPECT_EQ(CurrentPaletteIndex, 4);
    // With no shape moved the document is unchanged, so neither a modified event nor a layers
    // event may appear.
    EXPECT_EQ(window.take(), (QVector<int>{LE_LayerIndexChanged}));
    step.undo();
    EXPECT_EQ(CurrentPaletteIndex, 2);
}

TEST_F(PaletteSteps, PriorityMovesShiftTheLayersBetween)
{
    // One order over both lists: vector slots 0-5 have 0, 1, 2, 3, 5, 6, image slot 3 has 4.
    const int vectorPriorities[] = {0, 1, 2, 3, 5, 6, -1, -1};
    for (int i = 0; i < 8; ++i) {
        vector[i]->priority = vectorPriorities[i];
        image[i]->priority = -1;
    }
    image[3]->priority = 4;
    // Lists sixteen numbers, the vector slots first and then the image slots, so image slot 3
    // stands at index 11.
    auto priorities = [this] {
        QVector<int> p;
        for (int i = 0; i < 8; ++i)
            p << vector[i]->priority;
        for (int i = 0; i < 8; ++i)
            p << image[i]->priority;
        return p;
    };
    const QVector<int> before = priorities();

    // Slot 2 goes from 2 to 5, so the layers at 3, 4 and 5 each move down by one: vector slot 3 to
    // 2, image slot 3 to 3 and vector slot 4 to 4. The layer at 6 lies outside the range, and the
    // slots at -1 take no part.
    UndoChangeCutPriority step(vector[2].get(), 5);
    EXPECT_EQ(step.name(), QStringLiteral("Change cut priority"));
    EXPECT_EQ(window.take(), (QVector<int>{LE_DocumentModified, LE_LayersChanged}));
    EXPECT_EQ(priorities(), (QVector<int>{0, 1, 5, 2, 4, 6, -1, -1,
                                          -1, -1, -1, 3, -1, -1, -1, -1}));
    step.undo();
    EXPECT_EQ(priorities(), before);
    step.redo();
    step.undo();
    EXPECT_EQ(priorities(), before);

    // The other direction: slot 4 goes from 5 to 1, so the layers at 1 to 4 each move up by one.
    // Vector slots 1, 2 and 3 get 2, 3 and 4, and image slot 3 gets 5.
    UndoChangeCutPriority up(vector[4].get(), 1);
    EXPECT_EQ(priorities(), (QVector<int>{0, 2, 3, 4, 1, 6, -1, -1,
                                          -1, -1, -1, 5, -1, -1, -1, -1}));
    up.undo();
    EXPECT_EQ(priorities(), before);

    // Moving a layer to the priority it already has must shift no other layer.
    UndoChangeCutPriority same(vector[3].get(), 3);
    EXPECT_EQ(priorities(), before);
}

TEST_F(PaletteSteps, BulkPrioritiesComeBackInOrder)
{
    vector[0]->priority = 0;
    vector[1]->priority = 1;
    image[2]->priority = 2;
    // The two lists run in parallel and may mix vector and image settings: slot 0 gets 2, slot 1
    // gets 0 and image slot 2 gets 1.
    UndoChangeCutPriority_Bulk step({vector[0].get(), vector[1].get(), image[2].get()},
                                    {2, 0, 1});
    EXPECT_EQ(step.name(), QStringLiteral("Sort Layer Order"));
    EXPECT_EQ((QVector<int>{vector[0]->priority, vector[1]->priority, image[2]->priority}),
              (QVector<int>{2, 0, 1}));
    step.undo();
    EXPECT_EQ((QVector<int>{vector[0]->priority, vector[1]->priority, image[2]->priority}),
              (QVector<int>{0, 1, 2}));
    step.redo();
    EXPECT_EQ(vector[0]->priority, 2);
}

TEST_F(PaletteSteps, MaterialHeightTakesTheNewValueFirst)
{
    doc.materialHeight = 3.0f;
    // The new height comes first and the one for undo second. Both are floats, so swapped
    // arguments would still compile and leave the height at 3 instead of 6.5.
    UndoEditMaterialHeight step(6.5f, 3.0f);
    EXPECT_EQ(step.name(), QStringLiteral("Set Material Height"));
    EXPECT_FLOAT_EQ(doc.materialHeight, 6.5f);
    EXPECT_EQ(window.take(), (QVector<int>{LE_MaterialHeightChanged}));
    step.undo();
    EXPECT_FLOAT_EQ(doc.materialHeight, 3.0f);
    step.redo();
    EXPECT_FLOAT_EQ(doc.materialHeight, 6.5f);
}

} // namespace
