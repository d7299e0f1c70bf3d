// As a new user with a device: an entry made from a layer, saved, linked and edited; after a
// restart the device's library opens again and the layer is still linked to it.
#include "AppFolders.h"
#include "CutLayerList.h"
#include "CutLibrary.h"
#include "CutLibraryWidget.h"
#include "ConnectionKinds.h"
#include "CutSettingEditBase.h"
#include "DeviceProfile.h"
#include "DialogScript.h"
#include "InitialDeviceDialog.h"
#include "LaserEvent.h"
#include "LayerLists.h"
#include "MainWindow.h"
#include "NamedChild.h"
#include "ProgramPointers.h"
#include "ProjectDocument.h"
#include "QNumEntry.h"
#include "RectShape.h"
#include "ShapeList.h"
#include "UndoManager.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

template <typename T>
T *child(QObject *parent, const char *name)
{
    return namedChild<T>(parent, name);
}

void selectLayerRow(MainWindow &window, int row)
{
    SendLaserEvent(LE_LayersChanged);
    auto *list = child<QTreeWidget>(&window, "tvCutSettings");
    ASSERT_GT(list->topLevelItemCount(), row);
    list->clearSelection();
    list->topLevelItem(row)->setSelected(true);
    SendLaserEvent(LE_LayerListRefreshed);
}

} // namespace

TEST(CutLibraryEndToEnd, LinkedLayerSurvivesARestartWithTheDevicesLibrary)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.path() + QStringLiteral("/my.czt");
    DialogScript script;
    script.onUnexpected = [](const DialogScript::Question &q) {
        ADD_FAILURE() << "unexpected " << qPrintable(q.kind) << ": " << qPrintable(q.title);
    };
    // The program registers its connection kinds at start-up; devices are stored by them.
    registerConnectionKinds();
    // A user who has run the program before: a first run saves only once. The layers are kept
    // from run to run ("LoadDefaultCutLayers" off), not taken from the device's defaults at
    // each start.
    QDir().mkpath(CachedPrefsDir());
    QFile prefsFile(CachedPrefsDir() + QStringLiteral("/prefs.ini"));
    ASSERT_TRUE(prefsFile.open(QIODevice::WriteOnly));
    prefsFile.write(R"({"AutoSaveSeconds": 30, "LoadDefaultCutLayers": false})");
    prefsFile.close();
    LoadedCutLibrary() = CutLibrary();
    ShapeList selection{ShapeList::Kind_Selection};
    const bool ownSelection = !CurrentSelection;
    if (ownSelection)
        CurrentSelection = &selection;
    QString linkPath;
    {
        MainWindow window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.deviceChoiceMade(InitialDeviceDialog::NoDevice);
        ASSERT_NE(CurrentDevice, nullptr);
        auto *rect = new RectShape(10.0f, 10.0f);
        rect->cutSetting = vectorLayers[0];
        CurrentDocument->addShape(rect, true);
        selectLayerRow(window, 0);
        ASSERT_EQ(window.selectedCutSetting(), vectorLayers[0]);
        vectorLayers[0]->subLayers.first().speed = 55.0f;

        auto *dock = child<CutLibraryWidget>(&window, "dwCutLibrary");
        ASSERT_TRUE(child<QPushButton>(dock, "pbCreate")->isEnabled());
        child<QPushButton>(dock, "pbCreate")->click();
        child<QLineEdit>(dock, "leMaterial")->setText(QStringLiteral("Birch"));
        child<QNumEntry>(dock, "neThickness")->setValueInUnits(3.0f, QNumEntry::Units_Millimetres);
        child<QLineEdit>(dock, "leDescription")->setText(QStringLiteral("Cut through"));
        child<QPushButton>(dock, "pbOK")->click();

        script.answerFiles({dir.path() + QStringLiteral("/my")});
        child<QPushButton>(dock, "pbSaveAs")->click();
        ASSERT_TRUE(QFile::exists(file));
        EXPECT_EQ(CurrentDevice->LastDevLibraryPath, file);

        CutLibraryEntry *entry = LoadedCutLibrary().findEntry(QStringLiteral("Birch/3.0000/Cut through"));
        ASSERT_NE(entry, nullptr);
        auto *tree = child<QTreeWidget>(dock, "twCuts");
        tree->clearSelection();
        QTreeWidgetItem *item = dock->findEntryItem(*entry);
        ASSERT_NE(item, nullptr);
        item->setSelected(true);
        child<QPushButton>(dock, "pbLink")->click();
        linkPath = vectorLayers[0]->LinkPath;
        EXPECT_EQ(linkPath, entry->path());

        dock->runEditor = [](CutSettingEditBase &editor) {
            editor.current.subLayers.first().speed = 77.0f;
            return int(QDialog::Accepted);
        };
        child<QPushButton>(dock, "pbEditMat")->click();
        // The layer keeps its own speed and cuts, and is listed, with the entry's.
        EXPECT_EQ(vectorLayers[0]->subLayers.first().speed, 55.0f);
        EXPECT_EQ(vectorLayers[0]->effectiveSetting()->subLayers.first().speed, 77.0f);
        auto *list = child<QTreeWidget>(&window, "tvCutSettings");
        // The first device lists speeds in millimetres per minute: 77 mm/s is 4620.
        EXPECT_TRUE(list->topLevelItem(0)->text(3).startsWith(QStringLiteral("4620"))) << qPrintable(list->topLevelItem(0)->text(3));
        if (CurrentSelection)
            CurrentSelection->clear();
    }

    // A fresh run: nothing of the old library, the device or the link is left in memory.
    CurrentDevice = nullptr;
    CurrentProtocol = nullptr;
    LoadedCutLibrary() = CutLibrary();
    vectorLayers[0]->LinkPath.clear();
    MainWindow again;
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    QTest::qWait(50);
    ASSERT_NE(CurrentDevice, nullptr);
    EXPECT_EQ(LoadedCutLibrary().filePath, file);
    EXPECT_EQ(vectorLayers[0]->LinkPath, linkPath);
    EXPECT_TRUE(vectorLayers[0]->resolveLibraryLink());
    EXPECT_EQ(vectorLayers[0]->effectiveSetting()->subLayers.first().speed, 77.0f);
    EXPECT_TRUE(script.unexpected().isEmpty());
    if (CurrentSelection)
        CurrentSelection->clear();
    if (ownSelection)
        CurrentSelection = nullptr;
    CurrentDevice = nullptr;
    CurrentProtocol = nullptr;
}
