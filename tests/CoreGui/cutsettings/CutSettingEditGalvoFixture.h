/*
 * Adds the galvo editor to the shared fixture, with its own open, lookup and OK helpers beside the
 * inherited ones. openGalvo() always starts at the first layer.
 */
#pragma once

#include "CutSettingEditFixture.h"

#include "CutSettingEditGalvo.h"
#include "KeyboardModifiers.h"
#include "ProgramPointers.h"

// The galvo editor under test, with the fixture's preferences and question script.
class GalvoTest : public CutSettingEditTest
{
protected:
    void TearDown() override
    {
        // Goes first, while the preferences and the device it may use are still in place.
        galvo.reset();
        KeyboardModifiers::release();
        CurrentDevice = nullptr;
        CutSettingEditTest::TearDown();
    }
    CutSettingEditGalvo &openGalvo(QVector<CutSetting *> layers, Protocol *protocol)
    {
        galvo = std::make_unique<CutSettingEditGalvo>(&prefs);
        galvo->setLayers(layers, 0, protocol);
        return *galvo;
    }
    template <typename T>
    T *g(const char *name)
    {
        return childOf<T>(galvo.get(), name);
    }
    bool galvoShown(const char *name) { return !g<QWidget>(name)->isHidden(); }
    QTabBar *galvoTabs() { return g<QTabBar>("tabCuts"); }
    void ok() { g<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Ok)->click(); }

    std::unique_ptr<CutSettingEditGalvo> galvo;
};

