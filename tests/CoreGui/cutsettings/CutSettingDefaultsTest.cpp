/*
 * Exercises the editor's default buttons against a DeviceProfile that CurrentDevice points to. A
 * test fills the profile's two lists through addDefault, opens a layer with open(), clicks a
 * button, then compares the lists or the dialog's working copy. Vector and image defaults live in
 * separate lists and are matched by layer index. CurrentDevice is a global, so SetUp sets it and
 * TearDown clears it; the no-device cases clear it themselves.
 */
#include "CutSettingEditFixture.h"

#include "DeviceProfile.h"
#include "KeyboardModifiers.h"
#include "LayerLists.h"
#include "ProgramPointers.h"

namespace {

class DefaultsTest : public CutSettingEditTest
{
protected:
    void SetUp() override
    {
        CutSettingEditTest::SetUp();
        CurrentDevice = &profile;
    }
    void TearDown() override
    {
        // Releases a held modifier even when a test ends early, so the next test does not start
        // with Shift down.
        KeyboardModifiers::release();
        CurrentDevice = nullptr;
        CutSettingEditTest::TearDown();
    }
    // A default entry the profile owns.
    CutSetting *addDefault(int slot, float speed, bool image = false)
    {
        // release() hands the entry from the unique_ptr to the profile's list. A name such as
        // "Default 5" tells a stored entry apart from the built-in "C05".
        CutSetting *s = layer(slot, image ? 4 : 0).release();
        s->subLayers[0].speed = speed;
        s->name = QStringLiteral("Default %1").arg(slot);
        (image ? profile.DefaultImageCutList : profile.DefaultCutList).append(s);
        return s;
    }
    static QVector<int> slotsOf(const QVector<CutSetting *> &list)
    {
        QVector<int> out;
        for (const CutSetting *s : list)
            out << s->layer->index;
        return out;
    }

    DeviceProfile profile;
};

} // namespace

TEST_F(DefaultsTest, MakeDefaultReplacesTheEntryOfTheLayersIndex)
{
    addDefault(5, 10.0f);
    addDefault(2, 20.0f);
    addDefault(5, 30.0f, true);
    auto s = layer(5);
    open({s.get()}, 0, nullptr);
    dbox("sbSpeed")->setValue(77.0);
    w<QPushButton>("pbMakeDefault")->click();
    // The list held {5, 2}: the old 5 is taken out and the new one appended, which gives {2, 5}.
    ASSERT_EQ(slotsOf(profile.DefaultCutList), (QVector<int>{2, 5})) << "one entry per index, the new one last";
    EXPECT_FLOAT_EQ(profile.DefaultCutList.last()->subLayers[0].speed, 77.0f) << "the controls are stored first";
    EXPECT_FLOAT_EQ(dialog->current.subLayers[0].speed, 77.0f);
    ASSERT_EQ(profile.DefaultImageCutList.size(), 1);
    EXPECT_FLOAT_EQ(profile.DefaultImageCutList[0]->subLayers[0].speed, 30.0f) << "image defaults stay apart";

    // Index 2 already has a vector default, so this shows that the image flag, not just the index,
    // picks the list.
    auto image = layer(2, 4);
    open({image.get()}, 0, nullptr);
    w<QPushButton>("pbMakeDefault")->click();
    EXPECT_EQ(slotsOf(profile.DefaultImageCutList), (QVector<int>{5, 2}));
    EXPECT_EQ(slotsOf(profile.DefaultCutList), (QVector<int>{2, 5})) << "vector defaults stay apart";

    CurrentDevice = nullptr;
    w<QPushButton>("pbMakeDefault")->click();
    EXPECT_EQ(profile.DefaultImageCutList.size(), 2) << "no device, nothing stored";
}

TEST_F(DefaultsTest, MakeDefaultForAllAsksFirst)
{
    addDefault(1, 10.0f);
    // Layer a has a stored default to be replaced, b is the one opened, and c carries its own
    // priority.
    auto a = layer(1), b = layer(4), c = layer(9);
    c->priority = 6;
    // vectorLayers is a global that gets pointers to this test's local layers, so the old list is
    // put back at the end.
    const QVector<CutSetting *> previous = vectorLayers;
    vectorLayers = {a.get(), b.get(), c.get()};
    open({b.get()}, 0, nullptr);
    dbox("sbSpeed")->setValue(55.0);

    script.answerMessage(false);
    w<QPushButton>("pbMakeDefaultForAll")->click();
    ASSERT_EQ(script.questions().size(), 1);
    EXPECT_EQ(script.questions().first().title, QStringLiteral("Make Default for All Layers"));
    EXPECT_EQ(slotsOf(profile.DefaultCutList), (QVector<int>{1}));
    // 100 is the speed the layer was opened with; the typed 55 is still only in the box.
    EXPECT_FLOAT_EQ(dialog->current.subLayers[0].speed, 100.0f) << "No does not store the controls";

    script.answerMessage(true);
    w<QPushButton>("pbMakeDefaultForAll")->click();
    ASSERT_EQ(slotsOf(profile.DefaultCutList), (QVector<int>{1, 4, 9}));
    for (const CutSetting *d : profile.DefaultCutList)
        EXPECT_FLOAT_EQ(d->subLayers[0].speed, 55.0f);
    // The speed is shared by all the new entries, but name and priority come from each layer: C09
    // keeps its name and its priority 6.
    EXPECT_EQ(profile.DefaultCutList[2]->name, QStringLiteral("C09"));
    EXPECT_EQ(profile.DefaultCutList[2]->priority, 6);
    EXPECT_TRUE(profile.DefaultImageCutList.isEmpty());
    vectorLayers = previous;
}

TEST_F(DefaultsTest, ResetTakesTheStoredOrTheBuiltInDefault)
{
    addDefault(3, 33.0f);
    addDefault(3, 44.0f, true);
    const struct { const char *name; int slot; bool image; bool shift; float speed; const char *layerName; } rows[] = {
        {"stored default", 3, false, false, 33.0f, "Default 3"},
        {"no stored default", 7, false, false, 100.0f, "C07"},
        {"shift takes the built-in values", 3, false, true, 100.0f, "C03"},
        {"image, stored", 3, true, false, 44.0f, "Default 3"},
        {"image, shift", 3, true, true, 100.0f, "C03"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        auto s = layer(r.slot, r.image ? 4 : 0);
        s->name = QStringLiteral("Mine");
        // 12 matches no expected speed, so a reset that did nothing would fail in every row.
        s->subLayers[0].speed = 12.0f;
        open({s.get()}, 0, nullptr);
        if (r.shift)
            KeyboardModifiers::hold(Qt::ShiftModifier);
        w<QPushButton>("pbResetToDefault")->click();
        // Let go right after the click, so the next row does not inherit Shift.
        KeyboardModifiers::release();
        EXPECT_FLOAT_EQ(dialog->current.subLayers[0].speed, r.speed);
        EXPECT_DOUBLE_EQ(dbox("sbSpeed")->value(), double(r.speed));
        EXPECT_EQ(dialog->current.name, QLatin1String(r.layerName));
        EXPECT_EQ(dialog->current.layer->index, r.slot) << "the layer record stays";
        EXPECT_EQ(dialog->current.subLayers[0].type, r.image ? 4 : 0) << "an image layer stays an image layer";
        EXPECT_FLOAT_EQ(s->subLayers[0].speed, 12.0f) << "only the working copy changes";
    }
    CurrentDevice = nullptr;
    auto s = layer(3);
    open({s.get()}, 0, nullptr);
    w<QPushButton>("pbResetToDefault")->click();
    EXPECT_EQ(dialog->current.name, QStringLiteral("C03")) << "without a device the built-in default";
}
