#pragma once

#include "DXFTranslator.h"

#include "GroupShape.h"
#include "LayerLists.h"
#include "Palette.h"
#include "Prefs.h"
#include "ProgramPointers.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

#include <memory>

// DXF pairs written one per line as "code value", the value after the first blank.
inline QByteArray dxfPairs(const char *text)
{
    QByteArray out;
    for (const QByteArray &raw : QByteArray(text).split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const int blank = line.indexOf(' ');
        out += (blank < 0 ? line : line.left(blank)) + '\n' + (blank < 0 ? QByteArray() : line.mid(blank + 1)) + '\n';
    }
    return out;
}

// A whole drawing: the given sections' pairs wrapped in SECTION ... ENDSEC, then EOF.
inline QByteArray dxfFile(const char *entities, const char *header = nullptr, const char *tables = nullptr,
                          const char *blocks = nullptr)
{
    QByteArray out;
    auto section = [&out](const char *name, const char *body) {
        if (!body)
            return;
        out += "0\nSECTION\n2\n" + QByteArray(name) + '\n' + dxfPairs(body) + "0\nENDSEC\n";
    };
    section("HEADER", header);
    section("TABLES", tables);
    section("BLOCKS", blocks);
    section("ENTITIES", entities);
    out += "0\nEOF\n";
    return out;
}

// Preferences and palette layers of a clean program, and the import of one drawing.
class DxfTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        paletteColours.clear();
        for (int i = 0; i < 32; ++i)
            paletteColours.append(defaultPaletteColour(i));
        prefs = std::make_unique<Prefs>();
        prefs->looseColorMatch = false;
        prefs->matchToolLayerColors = false;
        prefs->dxfAutoClose = 0;
        GlobalPrefs = prefs.get();
        buildLayerLists();
    }
    void TearDown() override
    {
        result.reset();
        translator.reset();
        freeLayerLists();
        GlobalPrefs = nullptr;
    }
    GroupShape *import(const QByteArray &dxf)
    {
        result.reset();
        translator = std::make_unique<DXFTranslator>();
        translator->setPrefs(prefs.get());
        result.reset(translator->importShapes(dxf.constData(), dxf.size()));
        return static_cast<GroupShape *>(result.get());
    }
    QVector<Shape *> leaves() const
    {
        return result ? static_cast<GroupShape *>(result.get())->leafShapes() : QVector<Shape *>();
    }
    // The colour a shape was filed under.
    QColor colourOf(Shape *s) const
    {
        for (const ImportColorGroup &g : translator->colorMap.colorGroups())
            if (g.shapes.contains(s))
                return QColor(g.red, g.green, g.blue);
        return QColor();
    }

    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<DXFTranslator> translator;
    std::unique_ptr<Shape> result;
};

// Where an imported shape's own origin lands.
inline Point2 centreOf(Shape *s)
{
    return s->worldTransform().map(Point2(0, 0));
}
