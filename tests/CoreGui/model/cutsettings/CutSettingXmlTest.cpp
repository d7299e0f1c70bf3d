// The XML form of a cut setting: what is written, old files, and reads into the layer lists.
#include "CutLayer.h"
#include "CutSetting.h"
#include "CutSettingXmlText.h"
#include "LayerLists.h"
#include "XmlValue.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Reads the first element; answers the name of the element the reader stands on afterwards.
QString readFirst(const QByteArray &xml, CutSetting *target)
{
    // The empty answer means that no element was found. The marker with angle brackets cannot be
    // mistaken for an element name, since XML does not allow them there.
    QXmlStreamReader r(xml);
    if (!r.readNextStartElement())
        return QString();
    CutSetting::readXml(r, target);
    return r.isEndElement() ? r.name().toString() : QStringLiteral("<not at an end>");
}

CutSetting readInto(const QByteArray &xml)
{
    // A fresh target keeps the read away from the layer lists, and whatever the XML does not
    // mention keeps its default.
    CutSetting s;
    readFirst(xml, &s);
    return s;
}

// Compares the whole text, so it fixes the order of the elements as well as the choice. Most
// values are left out while they equal their default; those listed here appear even then,
// including the empty name.
TEST(CutSettingXml, DefaultLayerWritesOnlyWhatIsAlwaysWritten)
{
    CutSetting s;
    s.layer->index = 3;
    EXPECT_EQ(toXml(s),
              QByteArray("<CutSetting type=\"Cut\"><index Value=\"3\"/><name Value=\"\"/>"
                         "<maxPower Value=\"20\"/><maxPower2 Value=\"20\"/><speed Value=\"100\"/>"
                         "<leadLength Value=\"0\"/><leadAngle Value=\"0\"/>"
                         "<leadStyle Value=\"arc\"/><priority Value=\"0\"/></CutSetting>"));
}

// The default mode 4 is written as stucki, while the default line layer above leaves the element
// out.
TEST(CutSettingXml, ImageLayerAlwaysWritesItsDitherMode)
{
    CutSetting s;
    s.subLayers[0].type = 4;
    EXPECT_TRUE(toXml(s).contains("<ditherMode Value=\"stucki\"/>"));
}

// Files should show 0.1 and not the longer digits of the stored float, yet parsing must give back
// the identical value.
TEST(CutSettingXml, FloatsKeepTheirShortFormAndReadBackExactly)
{
    EXPECT_EQ(formatCutFloat(0.1f), QStringLiteral("0.1"));
    EXPECT_EQ(formatCutFloat(4000.5f), QStringLiteral("4000.5"));
    EXPECT_EQ(formatCutFloat(250.0f), QStringLiteral("250"));
    // Covers many digits, a repeating fraction, a small exponent, the large integer 2^24 - 1 and
    // negative zero.
    for (float v : {123.456789f, 1.0f / 3.0f, 1e-7f, 16777215.0f, -0.0f}) {
        bool ok = false;
        EXPECT_EQ(formatCutFloat(v).toFloat(&ok), v) << formatCutFloat(v).toStdString();
        EXPECT_TRUE(ok);
    }
}

// -1 stands for not set. Since nothing is written, reading gives the default 0 and not -1.
TEST(CutSettingXml, UnsetPriorityIsNotWritten)
{
    CutSetting s;
    s.priority = -1;
    EXPECT_FALSE(toXml(s).contains("priority"));
    EXPECT_EQ(readInto(toXml(s)).priority, 0);
}

// The speed differs from its default and is still left out, because a tool layer stores no pass
// values. Index 31 gives the name T2, and the priority of -1 keeps that element away too.
TEST(CutSettingXml, ToolLayerWritesOnlyItsOwnKeys)
{
    CutLayer tool(31, Qt::blue, 2, false);
    CutSetting s;
    s.setLayer(&tool);
    s.subLayers[0].type = 5;
    s.subLayers[0].speed = 10.0f;
    s.frame = false;
    s.priority = -1;
    EXPECT_EQ(toXml(s), QByteArray("<CutSetting type=\"Tool\"><index Value=\"31\"/>"
                                   "<name Value=\"T2\"/><frame Value=\"0\"/></CutSetting>"));
}

// One index as found in a file, with the tool layer it must end up on.
struct IndexCase
{
    int fileIndex;
    int toolNumber;   // 0: not a tool layer
};

// Needs no state: the tests read into a local setting and not into the palette.
class CutSettingXmlIndex : public testing::TestWithParam<IndexCase>
{
};

// From 30 upwards the index decides, whatever type the element claims: 44 lands on T1 like 30, and
// 45 on T2 like 31.
TEST_P(CutSettingXmlIndex, LargeIndicesFoldOntoTheToolLayers)
{
    // Says Cut and carries a speed, so a tool case shows that both are overruled, while frame is
    // still taken.
    const QByteArray xml = QByteArray("<CutSetting type=\"Cut\"><index Value=\"")
            + QByteArray::number(GetParam().fileIndex)
            + "\"/><speed Value=\"12\"/><frame Value=\"0\"/></CutSetting>";
    const CutSetting s = readInto(xml);
    if (GetParam().toolNumber) {
        EXPECT_EQ(s.name, QStringLiteral("T%1").arg(GetParam().toolNumber));
        EXPECT_EQ(s.subLayers[0].type, 5);
        EXPECT_FALSE(s.doOutput);
        EXPECT_FALSE(s.frame);
        EXPECT_FLOAT_EQ(s.subLayers[0].speed, 100.0f);   // a tool layer keeps no pass values
    } else {
        EXPECT_EQ(s.subLayers[0].type, 0);
        EXPECT_FLOAT_EQ(s.subLayers[0].speed, 12.0f);
    }
}

// 29 is the last ordinary index. A negative index is also read as an ordinary layer here, because
// a target is given; without one nothing is stored.
INSTANTIATE_TEST_SUITE_P(Indices, CutSettingXmlIndex,
                         testing::Values(IndexCase{45, 2}, IndexCase{44, 1}, IndexCase{30, 1},
                                         IndexCase{31, 2}, IndexCase{29, 0}, IndexCase{-4, 0}));

// In the old combined type, plain keys describe the fill and keys with the post_ prefix the line
// pass after it. The prefixed keys come first here, so their position does not matter, and an
// unknown one is ignored.
TEST(CutSettingXml, OldScanPlusCutWithAPostKeyBecomesTwoPasses)
{
    const CutSetting s = readInto(
            "<CutSetting type=\"Scan+Cut\"><index Value=\"2\"/><post_speed Value=\"50\"/>"
            "<post_numPasses Value=\"3\"/><post_bogus Value=\"1\"/><speed Value=\"80\"/></CutSetting>");
    ASSERT_EQ(s.subLayers.size(), 2);
    EXPECT_EQ(s.subLayers[0].type, 1);
    EXPECT_FLOAT_EQ(s.subLayers[0].speed, 80.0f);
    EXPECT_EQ(s.subLayers[1].type, 0);
    EXPECT_FLOAT_EQ(s.subLayers[1].speed, 50.0f);
    EXPECT_EQ(s.subLayers[1].numPasses, 3);
}

// The value 100 equals the default speed, so it says nothing new and adds no second pass.
TEST(CutSettingXml, OldScanPlusCutWithoutPostValuesStaysOneFill)
{
    const CutSetting s = readInto("<CutSetting type=\"Scan+Cut\"><index Value=\"2\"/>"
                                  "<post_speed Value=\"100\"/></CutSetting>");
    ASSERT_EQ(s.subLayers.size(), 1);
    EXPECT_EQ(s.subLayers[0].type, 1);
}

// The speeds repeat the index, which makes the order visible. Indices 3, 0 and 1 end up as the
// layer's own pass followed by 1 and 3, with the gap at 2 closed. Index 0 is dropped because that
// place belongs to the values directly below the setting, and these count even after the nested
// passes. Unknown elements are skipped together with their children.
TEST(CutSettingXml, SubLayersAreOrderedByIndexAndIndexZeroIsDropped)
{
    const CutSetting s = readInto(
            "<CutSetting type=\"Cut\"><index Value=\"1\"/>"
            "<SubLayer type=\"Scan\" index=\"3\"><speed Value=\"3\"/></SubLayer>"
            "<SubLayer type=\"Offset\" index=\"0\"><speed Value=\"0\"/></SubLayer>"
            "<SubLayer type=\"Image\" index=\"1\"><speed Value=\"1\"/><junk><deep/></junk></SubLayer>"
            "<speed Value=\"9\"/></CutSetting>");
    ASSERT_EQ(s.subLayers.size(), 3);
    EXPECT_FLOAT_EQ(s.subLayers[0].speed, 9.0f);
    EXPECT_EQ(s.subLayers[1].type, 4);
    EXPECT_FLOAT_EQ(s.subLayers[1].speed, 1.0f);
    EXPECT_EQ(s.subLayers[2].type, 1);
    EXPECT_FLOAT_EQ(s.subLayers[2].speed, 3.0f);
}

// One spelling of the old flag and the state of both newer flags after it.
struct ValueCase
{
    const char *name;
    const char *element;
    bool start;
    bool end;
};

void PrintTo(const ValueCase &c, std::ostream *os)
{
    *os << c.name;
}

class CutSettingXmlCutThrough : public testing::TestWithParam<ValueCase>
{
};

// The start flag is set to 1 first, so the test can tell clearing from leaving alone: "yes" turns
// it off again, while without the old element it stays on and the end flag stays off.
TEST_P(CutSettingXmlCutThrough, OldFlagSetsOrClearsBoth)
{
    const CutSetting s = readInto(QByteArray("<CutSetting type=\"Cut\"><index Value=\"0\"/>"
                                             "<enableCutThroughStart Value=\"1\"/>")
                                  + GetParam().element + "</CutSetting>");
    EXPECT_EQ(s.subLayers[0].enableCutThroughStart, GetParam().start);
    EXPECT_EQ(s.subLayers[0].enableCutThroughEnd, GetParam().end);
}

INSTANTIATE_TEST_SUITE_P(
        Values, CutSettingXmlCutThrough,
        testing::Values(ValueCase{"One", "<enableCutThrough Value=\"1\"/>", true, true},
                        ValueCase{"Yes", "<enableCutThrough Value=\"yes\"/>", false, false},
                        ValueCase{"Missing", "", true, false}),
        [](const testing::TestParamInfo<ValueCase> &info) { return std::string(info.param.name); });

// The value counts only as the first attribute and with a capital V. So speed and maxPower stay at
// 100 and 20, and minPower without any attribute stays at 20. Text that is not a number gives 0
// for kerf, 2.5 gives one pass and not two, and a 7 counts as true for a flag.
TEST(CutSettingXml, AttributesAreReadOnlyWhenSpelledValue)
{
    const CutSetting s = readInto(
            "<CutSetting type=\"Cut\"><index Value=\"0\"/><speed value=\"50\"/>"
            "<maxPower Other=\"1\" Value=\"70\"/><minPower/><kerf Value=\"abc\"/>"
            "<numPasses Value=\"2.5\"/><defaultPower1 Value=\"7\"/></CutSetting>");
    const SubLayer &p = s.subLayers[0];
    EXPECT_FLOAT_EQ(p.speed, 100.0f);
    EXPECT_FLOAT_EQ(p.maxPower, 20.0f);
    EXPECT_FLOAT_EQ(p.minPower, 20.0f);
    EXPECT_FLOAT_EQ(p.kerf, 0.0f);
    EXPECT_EQ(p.numPasses, 1);
    EXPECT_TRUE(p.defaultPower1);
}

// Jarvis with a capital letter is not recognised and leaves the default mode 4, while the
// correctly spelled line and byGroup are taken.
TEST(CutSettingXml, KeywordsMustMatchExactly)
{
    const CutSetting s = readInto(
            "<CutSetting type=\"Image\"><index Value=\"0\"/><ditherMode Value=\"Jarvis\"/>"
            "<leadStyle Value=\"line\"/><scanOpt Value=\"byGroup\"/></CutSetting>");
    EXPECT_EQ(s.ditherMode, 4);
    EXPECT_EQ(s.subLayers[0].leadStyle, 0);
    EXPECT_EQ(s.subLayers[0].scanOpt, 1);
    EXPECT_EQ(s.subLayers[0].type, 4);
}

// Callers read settings in a loop, so readXml() must use up its own element and nothing behind it.
TEST(CutSettingXml, ReaderStopsOnTheElementEndSoTheCallerGoesOn)
{
    const QByteArray xml("<Layers><CutSetting type=\"Cut\"><index Value=\"0\"/>"
                         "<unknown><child Value=\"1\"/></unknown><speed Value=\"7\"/></CutSetting>"
                         "<Next/></Layers>");
    QXmlStreamReader r(xml);
    // The first call enters Layers, the second stands on CutSetting, which is where readXml()
    // starts.
    ASSERT_TRUE(r.readNextStartElement());
    ASSERT_TRUE(r.readNextStartElement());
    CutSetting s;
    CutSetting::readXml(r, &s);
    EXPECT_TRUE(r.isEndElement());
    EXPECT_EQ(r.name(), QLatin1String("CutSetting"));
    // Finds the sibling only if the reader stopped on the end tag; a reader left deeper or further
    // on would miss Next.
    ASSERT_TRUE(r.readNextStartElement());
    EXPECT_EQ(r.name(), QLatin1String("Next"));
    EXPECT_FLOAT_EQ(s.subLayers[0].speed, 7.0f);
}

// The text breaks off inside a nested pass. What was read before that must stay.
TEST(CutSettingXml, TruncatedElementLeavesAUsableSetting)
{
    CutSetting s;
    readFirst("<CutSetting type=\"Scan\"><index Value=\"0\"/><speed Value=\"5\"/><SubLayer type=\"Cut\" index=\"1\"><spe", &s);
    // At least one pass is required; whether the broken one is kept is left open.
    ASSERT_GE(s.subLayers.size(), 1);
    EXPECT_EQ(s.subLayers[0].type, 1);
    EXPECT_FLOAT_EQ(s.subLayers[0].speed, 5.0f);
}

// The program-wide palette for reads without a target, torn down after each test.
class CutSettingXmlLists : public testing::Test
{
protected:
    // Records come first, because the settings point at them. The lists hold plain pointers, and
    // the vectors of this fixture keep the objects alive.
    void SetUp() override
    {
        for (int n = 0; n < 32; ++n) {
            // Slots 30 and 31 get kind 2 as tool layers. The records are not marked as owned, so
            // no setting frees them.
            records.push_back(std::make_unique<CutLayer>(n, QColor(Qt::red), n < 30 ? 1 : 2, false));
            paletteLayers.append(records.back().get());
        }
        for (int n = 0; n < 32; ++n) {
            vectors.push_back(std::make_unique<CutSetting>());
            vectors.back()->setLayer(paletteLayers[n]);
            // Pads the number to two digits, for example C04.
            vectors.back()->name = QStringLiteral("C%1").arg(n, 2, 10, QLatin1Char('0'));
            vectorLayers.append(vectors.back().get());
        }
        // Only 30 entries: the image list has no tool slots, so 30 and 31 are out of range there.
        for (int n = 0; n < 30; ++n) {
            images.push_back(std::make_unique<CutSetting>());
            images.back()->setLayer(paletteLayers[n]);
            images.back()->subLayers[0].type = 4;
            imageLayers.append(images.back().get());
        }
    }

    // Runs before the fixture's members are destroyed. The lists are global, so without this the
    // next test would find pointers to freed objects.
    void TearDown() override
    {
        paletteLayers.clear();
        vectorLayers.clear();
        imageLayers.clear();
    }

    // Members are destroyed in reverse order, so the settings go before the records they point to.
    std::vector<std::unique_ptr<CutLayer>> records;
    std::vector<std::unique_ptr<CutSetting>> vectors;
    std::vector<std::unique_ptr<CutSetting>> images;
};

// Without a target the index element decides which layer is filled, so anything before it has
// nowhere to go.
TEST_F(CutSettingXmlLists, ElementGoesIntoTheLayerOfItsIndex)
{
    vectorLayers[4]->subLayers[0].kerf = 3.0f;
    readFirst("<CutSetting type=\"Scan\"><name Value=\"early\"/><index Value=\"4\"/>"
              "<speed Value=\"40\"/></CutSetting>",
              nullptr);
    const CutSetting &s = *vectorLayers[4];
    EXPECT_EQ(s.subLayers[0].type, 1);
    EXPECT_FLOAT_EQ(s.subLayers[0].speed, 40.0f);
    EXPECT_FLOAT_EQ(s.subLayers[0].kerf, 0.0f);   // reset to the defaults first
    EXPECT_EQ(s.name, QStringLiteral("C04"));     // nothing before the index is taken
    EXPECT_EQ(s.layer, paletteLayers[4]);
}

// The element name selects the list: the same index 6 in the vector list keeps its dpi of 254.
TEST_F(CutSettingXmlLists, ImageElementGoesIntoTheImageList)
{
    readFirst("<CutSetting_Img type=\"Image\"><index Value=\"6\"/><dpi Value=\"500\"/></CutSetting_Img>",
              nullptr);
    EXPECT_FLOAT_EQ(imageLayers[6]->dpi, 500.0f);
    EXPECT_FLOAT_EQ(vectorLayers[6]->dpi, 254.0f);
}

// Index 31 is valid for vector layers but beyond the image list. The changed dpi of 600 would
// reveal a read that fell back to the first image layer.
TEST_F(CutSettingXmlLists, ImageElementAtAToolSlotLeavesTheFirstImageLayerAlone)
{
    imageLayers[0]->dpi = 600.0f;
    readFirst("<CutSetting_Img type=\"Image\"><index Value=\"31\"/><dpi Value=\"100\"/></CutSetting_Img>",
              nullptr);
    EXPECT_FLOAT_EQ(imageLayers[0]->dpi, 600.0f);
    EXPECT_EQ(imageLayers[0]->subLayers[0].type, 4);
}

TEST_F(CutSettingXmlLists, NegativeIndexWithoutTargetStoresNothing)
{
    vectorLayers[0]->subLayers[0].speed = 77.0f;
    // Although nothing is stored, the element must still be read to its end, so that a caller can
    // go on behind it.
    EXPECT_EQ(readFirst("<CutSetting type=\"Cut\"><index Value=\"-1\"/><speed Value=\"5\"/></CutSetting>",
                        nullptr),
              QStringLiteral("CutSetting"));
    EXPECT_FLOAT_EQ(vectorLayers[0]->subLayers[0].speed, 77.0f);
}

} // namespace
