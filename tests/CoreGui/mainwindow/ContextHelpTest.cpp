#include "ContextHelp.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

QPoint centre(const QWidget *w)
{
    return w->mapToGlobal(w->rect().center());
}

} // namespace

TEST(ContextHelp, CanvasToolsHaveTheirPagesAndTheSelectionToolNone)
{
    const struct {
        int tool;
        const char *page;
    } rows[] = {
        {2, "/UI/CreationTools.html#draw-lines-tool"}, {6, "/UI/FontsAndText.html"},
        {7, "/UI/CreationTools.html#click-to-move-tool"}, {11, "/Tools/EditNodes.html"},
        {1, ""}, {8, ""},
    };
    for (const auto &r : rows)
        EXPECT_EQ(ContextHelp::toolPage(r.tool), QLatin1String(r.page)) << r.tool;
}

// A window with a tool bar button, a dock and a hidden dock laid over the same place.
TEST(ContextHelp, TheFirstShownMatchUnderThePointerWins)
{
    QMainWindow window;
    window.resize(800, 600);
    auto *canvas = new QLabel(QStringLiteral("canvas"));
    window.setCentralWidget(canvas);
    auto *tools = window.addToolBar(QStringLiteral("tools"));
    tools->setObjectName(QStringLiteral("tbTools"));
    auto *select = new QAction(QStringLiteral("Select"), &window);
    select->setObjectName(QStringLiteral("actionSelect"));
    tools->addAction(select);
    auto *laser = new QDockWidget(QStringLiteral("Laser"), &window);
    laser->setObjectName(QStringLiteral("dwLaser"));
    laser->setWidget(new QLabel(QStringLiteral("laser")));
    window.addDockWidget(Qt::RightDockWidgetArea, laser);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QPoint onButton = centre(tools->widgetForAction(select));
    EXPECT_EQ(ContextHelp::pageAt(&window, onButton, false, 1), QStringLiteral("/UI/CreationTools.html#selection-tool"));
    EXPECT_EQ(ContextHelp::pageAt(&window, centre(laser), false, 1), QStringLiteral("/UI/LaserWindow.html"));

    // Over the canvas with the selection tool nothing matches (the window then offers its help
    // dialog); with the line tool the tool's page comes first.
    EXPECT_EQ(ContextHelp::pageAt(&window, centre(canvas), true, 1), QString());
    EXPECT_EQ(ContextHelp::pageAt(&window, centre(canvas), true, 2), QStringLiteral("/UI/CreationTools.html#draw-lines-tool"));

    // A hidden dock keeps its old rectangle but catches nothing there any more.
    const QPoint wasLaser = centre(laser);
    laser->hide();
    EXPECT_FALSE(ContextHelp::underPointer(laser, wasLaser));
    EXPECT_NE(ContextHelp::pageAt(&window, wasLaser, false, 1), QStringLiteral("/UI/LaserWindow.html"));
    EXPECT_FALSE(ContextHelp::underPointer(nullptr, wasLaser));
}
