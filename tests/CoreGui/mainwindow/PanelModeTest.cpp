#include "FakeJobProtocol.h"
#include "PanelMode.h"

#include <gtest/gtest.h>

namespace {

class OriginProtocol : public FakeJobProtocol
{
public:
    bool HasControllerStartMode() override { return controllerOrigin; }
    bool SupportsStartFrom() override { return choices; }
    bool controllerOrigin = false;
    bool choices = false;
};

TEST(PanelMode, StartFromChoices)
{
    const struct
    {
        const char *name;
        bool controllerOrigin, choices;
        int stored;
        QVector<int> modes;
        int current, cutOrigin;
        bool enabled;
    } rows[] = {
        {"three choices keep the project's", false, true, 1, {0, 1, 2}, 1, 1, true},
        {"controller origin comes first and wins", true, true, 1, {3, 0, 1, 2}, 0, 3, true},
        {"controller origin only", true, false, 0, {3}, 0, 3, true},
        {"absolute only disables the box", false, false, 0, {2}, 0, 2, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        OriginProtocol p;
        p.controllerOrigin = row.controllerOrigin;
        p.choices = row.choices;
        const PanelMode::StartChoices c = PanelMode::startChoices(&p, row.stored);
        QVector<int> modes;
        for (const auto &item : c.items)
            modes << item.mode;
        EXPECT_EQ(modes, row.modes);
        EXPECT_EQ(c.current, row.current);
        EXPECT_EQ(c.cutOrigin, row.cutOrigin);
        EXPECT_EQ(c.enabled, row.enabled);
    }
    EXPECT_EQ(PanelMode::startChoices(nullptr, 0).items.first().text, QStringLiteral("Absolute Coords"));
}

TEST(PanelMode, SimpleModeAndGalvoHideControls)
{
    FakeJobProtocol p;
    EXPECT_EQ(findControlState(PanelMode::controls(&p, false), QStringLiteral("cbCutSelected"))->visible, 1);
    EXPECT_EQ(findControlState(PanelMode::controls(&p, true), QStringLiteral("cbCutSelected"))->visible, 0);
    EXPECT_EQ(findControlState(PanelMode::controls(&p, true), QStringLiteral("cbCutOrigin"))->visible, 1)
        << "origin controls stay in simple mode on other devices";
    p.type = QStringLiteral("Kivlaser 2 / Core");
    EXPECT_EQ(findControlState(PanelMode::controls(&p, true), QStringLiteral("cbCutOrigin"))->visible, 0);
    p.type = QStringLiteral("Test");
    p.galvo = true;
    EXPECT_EQ(findControlState(PanelMode::controls(&p, false), QStringLiteral("dwMove"))->enabled, 0);
    EXPECT_EQ(findControlState(PanelMode::controls(nullptr, false), QStringLiteral("pbStart"))->visible, 0);
}

} // namespace
