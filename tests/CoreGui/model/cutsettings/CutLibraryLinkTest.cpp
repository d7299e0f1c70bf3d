/*
 * Checks how a layer finds a material library entry through its link path, and how an entry spells
 * its path and shown name. The link tests route the global lookup hook to a map filled in SetUp,
 * so no library file is needed. A layer gets a link and a sub-layer type, resolves the link, and
 * then hands out either the entry's setting or itself as the effective one. The text tests use
 * entries alone, without the fixture.
 */
#include "CutLibraryEntry.h"
#include "CutSetting.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// A stand-in for the loaded library: entries by path.
QMap<QString, CutLibraryEntry *> *fakeLibrary = nullptr;

// The hook takes a free function, which cannot see the fixture's map, so the map is reached
// through a global pointer.
CutLibraryEntry *findInFake(const QString &path)
{
    return fakeLibrary ? fakeLibrary->value(path, nullptr) : nullptr;
}

class CutLibraryLinkTest : public testing::Test
{
protected:
    void SetUp() override
    {
        fakeLibrary = &entries;
        FindCutLibraryEntry = &findInFake;
        fill.material = QStringLiteral("Acrylic");
        fill.thickness = 3.0f;
        fill.description = QStringLiteral("Engrave");
        fill.setting.subLayers.first().type = 1;
        fill.setting.subLayers.first().speed = 250.0f;
        // The key is built from material, thickness and description, so these must be set first;
        // here it is "Acrylic/3.0000/Engrave".
        entries.insert(fill.path(), &fill);
    }
    void TearDown() override
    {
        // The hook and the pointer outlive the fixture, and would otherwise lead to a destroyed
        // map.
        FindCutLibraryEntry = nullptr;
        fakeLibrary = nullptr;
    }
    QMap<QString, CutLibraryEntry *> entries;
    CutLibraryEntry fill;
};

} // namespace

TEST_F(CutLibraryLinkTest, ResolvesOnlyAnEntryOfTheLayersType)
{
    struct Row
    {
        const char *name;
        QString link;
        int layerType;
        bool linked;
    };
    const Row rows[] = {
        {"no link", QString(), 1, false},
        {"unknown path", QStringLiteral("Acrylic/9.0000/Engrave"), 1, false},
        {"same type", QStringLiteral("Acrylic/3.0000/Engrave"), 1, true},
        {"other type", QStringLiteral("Acrylic/3.0000/Engrave"), 0, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        CutSetting layer;
        layer.LinkPath = row.link;
        layer.subLayers.first().type = row.layerType;
        // In the last row the path does find the entry, but type 0 against the entry's 1 refuses
        // the link.
        EXPECT_EQ(layer.resolveLibraryLink(), row.linked);
        EXPECT_EQ(layer.libraryEntry, row.linked ? &fill : nullptr);
        EXPECT_EQ(layer.effectiveSetting(), row.linked ? &fill.setting : &layer);
    }
}

TEST_F(CutLibraryLinkTest, WithoutALibraryEveryLayerIsItsOwn)
{
    FindCutLibraryEntry = nullptr;
    CutSetting layer;
    layer.LinkPath = fill.path();
    layer.subLayers.first().type = 1;
    EXPECT_FALSE(layer.resolveLibraryLink());
    EXPECT_EQ(layer.effectiveSetting(), &layer);
}

TEST(CutLibraryEntryText, PathAndDisplayNameByThickness)
{
    struct Row
    {
        float thickness;
        const char *title;
        const char *path;
        const char *shown;
    };
    // A thickness of -1 gives way to the title. Without a title the path keeps the number, while
    // the shown name says "no thickness".
    const Row rows[] = {
        {3.0f, "", "Acrylic/3.0000/Cut", "Acrylic > 3.0000mm > Cut"},
        {-1.0f, "Engrave", "Acrylic/Engrave/Cut", "Acrylic > Engrave > Cut"},
        {-1.0f, "", "Acrylic/-1.0000/Cut", "Acrylic > no thickness > Cut"},
    };
    for (const Row &row : rows) {
        CutLibraryEntry e;
        e.material = QStringLiteral("Acrylic");
        e.thickness = row.thickness;
        e.noThickTitle = QLatin1String(row.title);
        e.description = QStringLiteral("Cut");
        EXPECT_EQ(e.path(), QLatin1String(row.path));
        EXPECT_EQ(e.displayName(1.0f, QStringLiteral("mm")), QLatin1String(row.shown));
    }
    CutLibraryEntry inches;
    inches.material = QStringLiteral("Ply");
    inches.thickness = 25.4f;
    inches.description = QStringLiteral("Cut");
    // Thickness is stored in millimetres and multiplied by the given factor: 25.4 / 25.4 = 1.0000.
    EXPECT_EQ(inches.displayName(1.0f / 25.4f, QStringLiteral("in")), QStringLiteral("Ply > 1.0000in > Cut"));
}
