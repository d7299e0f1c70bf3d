// The one modeless tool dialog: what stays enabled, the callback that still finds the dialog
// recorded, a second open that raises the first instead of taking over its callback, and the
// tool and auto-save around a tool dialog.
#include "ModelessDialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct ModelessFixture : testing::Test
{
    ModelessFixture()
    {
        ModelessDialogs::Hooks hooks;
        hooks.stopAutoSave = [this] { events << QStringLiteral("stop"); };
        hooks.restartAutoSave = [this] { events << QStringLiteral("restart"); };
        hooks.currentTool = [this] { return tool; };
        hooks.setTool = [this](int id) {
            tool = id;
            events << QStringLiteral("tool %1").arg(id);
        };
        hooks.lockCanvas = [this](bool locked) { events << (locked ? QStringLiteral("lock") : QStringLiteral("unlock")); };
        modeless.setHooks(std::move(hooks));
    }

    QWidget window;
    QWidget *canvas = new QWidget(&window);
    QWidget *dock = new QWidget(&window);
    QWidget *menu = new QWidget(&window);
    ModelessDialogs modeless{&window};
    int tool = 3;
    QStringList events;
};

TEST_F(ModelessFixture, OnlyTheListedChildrenStayEnabledAndComeBackAfter)
{
    auto *dialog = new QDialog(&window);
    ASSERT_TRUE(modeless.open(dialog, nullptr, QList<QWidget *>{canvas, dock}));
    EXPECT_TRUE(canvas->isEnabled());
    EXPECT_TRUE(dock->isEnabled());
    EXPECT_FALSE(menu->isEnabled());
    EXPECT_TRUE(dialog->isEnabled());
    modeless.closed(0);
    EXPECT_TRUE(menu->isEnabled());
}

TEST_F(ModelessFixture, TheCallbackStillFindsTheDialogRecorded)
{
    auto *dialog = new QDialog(&window);
    QPointer<QDialog> alive(dialog);
    QWidget *seen = nullptr;
    int result = -1;
    modeless.open(dialog, [&](int r) {
        seen = modeless.dialog();
        result = r;
    }, canvas);
    modeless.closed(1);
    EXPECT_EQ(seen, dialog);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(modeless.dialog(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST_F(ModelessFixture, ASecondOpenRaisesTheFirstAndKeepsItsCallback)
{
    auto *first = new QDialog(&window);
    auto *second = new QDialog(&window);
    QPointer<QDialog> secondAlive(second);
    QStringList called;
    ASSERT_TRUE(modeless.open(first, [&](int) { called << QStringLiteral("first"); }, canvas));
    EXPECT_FALSE(modeless.open(second, [&](int) { called << QStringLiteral("second"); }, canvas));
    EXPECT_EQ(modeless.dialog(), first);
    EXPECT_FALSE(menu->isEnabled());
    modeless.closed(1);
    EXPECT_EQ(called, QStringList{QStringLiteral("first")});
    EXPECT_TRUE(menu->isEnabled());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(secondAlive.isNull());
}

TEST_F(ModelessFixture, AToolDialogStopsTheAutoSaveAndGivesThePreviousToolBack)
{
    modeless.beginTool(10);
    EXPECT_EQ(tool, 10);
    modeless.endTool();
    EXPECT_EQ(tool, 3);
    EXPECT_EQ(events, (QStringList{QStringLiteral("stop"), QStringLiteral("tool 10"), QStringLiteral("restart"),
                                   QStringLiteral("tool 3"), QStringLiteral("unlock")}));
}

// The lock comes after the pan tool is chosen and goes with the tool dialog, whichever kind.
TEST_F(ModelessFixture, APreviewingToolDialogLocksTheCanvasUntilItCloses)
{
    modeless.beginTool(10, true);
    modeless.endTool();
    EXPECT_EQ(events, (QStringList{QStringLiteral("stop"), QStringLiteral("tool 10"), QStringLiteral("lock"),
                                   QStringLiteral("restart"), QStringLiteral("tool 3"), QStringLiteral("unlock")}));
}

TEST_F(ModelessFixture, NoDialogOpensNothing)
{
    EXPECT_FALSE(modeless.open(nullptr, nullptr, canvas));
    EXPECT_TRUE(menu->isEnabled());
    EXPECT_FALSE(modeless.raiseOpen());
    modeless.closed(1);
}

} // namespace
