// The library's start-up and its managers: the defaults document and its file, the instances
// before, during and after the loaded state, and the colour table with its JSON form.
#include "DefaultParamMgrPeer.h"
#include "ParamTestSupport.h"
#include "ScratchFolder.h"
#include "SeriObjectPeer.h"

#include "Color.h"
#include "SeriDocument.h"
#include "SeriFields.h"
#include "algorithm/Base64.h"
#include "filesystem/Path.h"
#include "manager/ColorMgr.h"
#include "manager/DefaultParamMgr.h"
#include "manager/InitParam.h"
#include "manager/ParamStartup.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

// A record that takes its defaults from the entry "struct DefaultsProbe".
struct DefaultsProbe
{
    int value = 1;
    std::string name = "built-in";

    DefaultsProbe() { DefaultParamMgr::takeDefaults("struct DefaultsProbe", *this); }
    SdkError load(const SeriObject &obj);
};

const auto kDefaultsProbeFields =
    std::make_tuple(param::field("value", &DefaultsProbe::value), param::field("name", &DefaultsProbe::name));

SdkError DefaultsProbe::load(const SeriObject &obj)
{
    return param::loadFields(obj, *this, kDefaultsProbeFields);
}

// Writes a defaults file holding the given JSON object's entries.
std::string writeDefaultsFile(const ScratchFolder &folder, const std::string &name, const std::string &json)
{
    SeriObjectPeer content(json);
    EXPECT_EQ(content.parseResult, SdkError_Ok);
    SeriDocument document(utils::JsonSave::instance, std::string());
    for (const std::string &key : content.keys()) {
        SeriObject entry(utils::JsonLoad::instance);
        EXPECT_EQ(content.getSeriObject(key.c_str(), entry), SdkError_Ok);
        document.setSeriObject(key.c_str(), entry.clone());
    }
    const std::string path = folder.file(name);
    EXPECT_EQ(document.writeToFile(utils::path(path), SeriOption()), SdkError_Ok);
    return path;
}

param::InitParam startupWith(const std::string &path)
{
    param::InitParam init;
    init.defaultParamPath = utils::path(path);
    return init;
}

class ParamStartup : public CapturedLogTest
{
protected:
    void TearDown() override
    {
        param::unload();
        CapturedLogTest::TearDown();
    }

    ScratchFolder m_folder;
};

class ColorTable : public CapturedLogTest
{
};

std::string colorText(const ColorMgr &mgr)
{
    SeriObject saved(utils::JsonSave::instance);
    EXPECT_EQ(mgr.save(saved), SdkError_Ok);
    return saved.stringfy();
}

bool sameRgba(const utils::rgba_t &a, const utils::rgba_t &b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

} // namespace

TEST_F(ParamStartup, MissingDefaultsFileStillStartsWithAnEmptyDocument)
{
    const std::string missing = m_folder.file("absent.json");
    EXPECT_EQ(param::load(startupWith(missing)), SdkError_Ok);
    EXPECT_EQ(countMatching("load default param from " + missing + " failed, 0x00230004"), 1);
    EXPECT_EQ(countMatching("defaultParamMgr loaded\\."), 1);
    EXPECT_EQ(countMatching("colorMgr loaded\\."), 1);

    const auto defaults = DefaultParamMgr::instance();
    ASSERT_NE(defaults, nullptr);
    EXPECT_TRUE(defaults->keys().empty());
    EXPECT_NE(ColorMgr::instance(), nullptr);
    const DefaultsProbe probe;
    EXPECT_EQ(probe.value, 1);
    EXPECT_EQ(probe.name, "built-in");
}

TEST_F(ParamStartup, UnreadableDefaultsFileIsLoggedAndKeepsWhatTheReadLeft)
{
    struct Case
    {
        const char *what;
        std::string bytes;
        const char *code;
        int value; // the probe's value afterwards
    };
    const std::string noHeader =
        std::string(8, '\0') + utils::algorithm::base64::encode(R"({"struct DefaultsProbe":{"value":5}})");
    const Case cases[] = {
        {"empty file", "", "0x00230004", 1},
        {"shorter than the option word", "abcde", "0x00270001", 1},
        {"payload no JSON", std::string(8, '\0') + "!!!!", "0x00270001", 1},
        // The records are there although the header is not.
        {"no header", noHeader, "0x00230003", 5},
    };
    for (const Case &c : cases) {
        const std::string path = m_folder.write("defaults.json", c.bytes);
        captureRecord().clear();
        EXPECT_EQ(param::load(startupWith(path)), SdkError_Ok) << c.what;
        EXPECT_EQ(countMatching("load default param from " + path + " failed, " + c.code), 1) << c.what;
        ASSERT_NE(DefaultParamMgr::instance(), nullptr) << c.what;
        EXPECT_NE(ColorMgr::instance(), nullptr) << c.what;
        EXPECT_EQ(DefaultsProbe().value, c.value) << c.what;
        param::unload();
    }
}

TEST_F(ParamStartup, RecordsTakeTheirEntryFromTheDefaultsFile)
{
    struct Case
    {
        const char *what;
        const char *json;
        int value;
        const char *name;
    };
    const Case cases[] = {
        {"whole entry", R"({"struct DefaultsProbe":{"value":5,"name":"file"}})", 5, "file"},
        // The default handler stops at the mistyped key; what was read before stays.
        {"entry readable in part", R"({"struct DefaultsProbe":{"value":6,"name":7}})", 6, "built-in"},
        {"entry of another record only", R"({"struct Other":{"value":5}})", 1, "built-in"},
    };
    for (const Case &c : cases) {
        const std::string path = writeDefaultsFile(m_folder, "defaults.json", c.json);
        ASSERT_EQ(param::load(startupWith(path)), SdkError_Ok) << c.what;
        EXPECT_EQ(countMatching("load default param from .*"), 0) << c.what;
        const DefaultsProbe probe;
        EXPECT_EQ(probe.value, c.value) << c.what;
        EXPECT_EQ(probe.name, c.name) << c.what;
        param::unload();
    }
}

TEST_F(ParamStartup, SecondLoadReadsNothingAndKeepsTheFirstPath)
{
    const std::string first = writeDefaultsFile(m_folder, "first.json", R"({"struct DefaultsProbe":{"value":5}})");
    const std::string second = writeDefaultsFile(m_folder, "second.json", R"({"struct DefaultsProbe":{"value":8}})");
    const std::string secondBytes = ScratchFolder::read(second);
    ASSERT_EQ(param::load(startupWith(first)), SdkError_Ok);
    const auto defaults = DefaultParamMgr::instance();
    const auto colors = ColorMgr::instance();
    EXPECT_EQ(param::load(startupWith(second)), SdkError_Ok);
    EXPECT_EQ(DefaultParamMgr::instance(), defaults);
    EXPECT_EQ(ColorMgr::instance(), colors);
    EXPECT_EQ(countMatching("defaultParamMgr loaded\\."), 2);
    EXPECT_EQ(DefaultsProbe().value, 5);

    // A stored default goes to the first path, not to the second.
    SeriObject entry(utils::JsonSave::instance);
    entry.set("value", 9);
    EXPECT_EQ(DefaultParamMgrPeer::setEntry(*defaults, "struct DefaultsProbe", std::move(entry)), SdkError_Ok);
    EXPECT_EQ(ScratchFolder::read(second), secondBytes);
    SeriDocument written(utils::JsonLoad::instance);
    ASSERT_EQ(written.readFromFile(utils::path(first)), SdkError_Ok);
    SeriObject stored(utils::JsonLoad::instance);
    ASSERT_EQ(written.getSeriObject("struct DefaultsProbe", stored), SdkError_Ok);
    EXPECT_EQ(stored.stringfy(), R"({"value":9})");
}

TEST_F(ParamStartup, StoredDefaultReplacesTheEntryAndIsWrittenWithOptionZero)
{
    const std::string path = m_folder.file("defaults.json");
    ASSERT_EQ(param::load(startupWith(path)), SdkError_Ok);
    const auto defaults = DefaultParamMgr::instance();
    ASSERT_NE(defaults, nullptr);
    for (int value : {3, 4}) {
        SeriObject entry(utils::JsonSave::instance);
        entry.set("value", value);
        EXPECT_EQ(DefaultParamMgrPeer::setEntry(*defaults, "struct DefaultsProbe", std::move(entry)), SdkError_Ok);
    }
    SeriObject other(utils::JsonSave::instance);
    other.set("x", 1);
    EXPECT_EQ(DefaultParamMgrPeer::setEntry(*defaults, "struct Other", std::move(other)), SdkError_Ok);

    SeriObject view(utils::JsonLoad::instance);
    ASSERT_EQ(DefaultParamMgrPeer::getEntry(*defaults, "struct DefaultsProbe", view), SdkError_Ok);
    EXPECT_EQ(view.info(), defaults->info());
    EXPECT_EQ(DefaultsProbe().value, 4);

    const std::string bytes = ScratchFolder::read(path);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 8), std::string(8, '\0'));
    // The header came in with the first write and keeps its place; the later entry follows it.
    EXPECT_EQ(utils::algorithm::base64::decode(bytes.substr(8)),
              R"({"struct DefaultsProbe":{"value":4},)"
              R"("__SERIALIZE__INFORMATION__":{"ver":"2.0.4758","os":"Windows","arch":64,"extension":".json"},)"
              R"("struct Other":{"x":1}})");

    SeriObject missing(utils::JsonLoad::instance);
    EXPECT_EQ(DefaultParamMgrPeer::getEntry(*defaults, "struct Nothing", missing), SdkError_NotFound);
}

TEST_F(ParamStartup, InstancesAreEmptyOutsideTheLoadedState)
{
    struct Case
    {
        const char *what;
        bool (*empty)();
        const char *error;
    };
    const Case cases[] = {
        {"defaults", [] { return DefaultParamMgr::instance() == nullptr; }, "please call DefaultParamMgr::load\\(\\) first"},
        {"colours", [] { return ColorMgr::instance() == nullptr; }, "please call ColorMgr::load\\(\\) first"},
    };
    for (const Case &c : cases) {
        captureRecord().clear();
        EXPECT_TRUE(c.empty()) << c.what << " before load";
        EXPECT_EQ(countMatching(c.error), 1) << c.what;
        ASSERT_EQ(param::load(startupWith(m_folder.file("none.json"))), SdkError_Ok);
        captureRecord().clear();
        EXPECT_FALSE(c.empty()) << c.what;
        EXPECT_EQ(countMatching(c.error), 0) << c.what;
        param::unload();
        EXPECT_TRUE(c.empty()) << c.what << " after unload";
        EXPECT_EQ(countMatching(c.error), 1) << c.what;
    }
    for (const CapturedLine &line : captureRecord().snapshot()) {
        if (line.text.find("please call") != std::string::npos) {
            EXPECT_EQ(line.level, LogLevel_Error);
            EXPECT_EQ(line.module, "Param");
        }
    }
    // Not loaded: a record that takes defaults keeps its own, reading nothing.
    EXPECT_EQ(DefaultsProbe().value, 1);
}

TEST_F(ParamStartup, UnloadReleasesColoursFirstAndHoldersKeepTheirs)
{
    ASSERT_EQ(param::load(startupWith(m_folder.file("none.json"))), SdkError_Ok);
    const auto colors = ColorMgr::instance();
    const auto defaults = DefaultParamMgr::instance();
    (*colors)[3] = utils::Color::Red;
    captureRecord().clear();
    param::unload();
    std::vector<CapturedLine> lines = captureRecord().snapshot();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "colorMgr unloaded.");
    EXPECT_EQ(lines[1].text, "defaultParamMgr unloaded.");
    for (const CapturedLine &line : lines)
        EXPECT_EQ(line.level, LogLevel_Debug);
    EXPECT_TRUE(sameRgba((*colors)[3].rgbaValue(), utils::Color::Red.rgbaValue()));
    EXPECT_TRUE(defaults->keys().empty());
    // A new start makes new managers.
    ASSERT_EQ(param::load(startupWith(m_folder.file("none.json"))), SdkError_Ok);
    EXPECT_NE(ColorMgr::instance(), colors);
}

TEST_F(ColorTable, LookupInsertsTransparentAndSaveWritesRgbaInModeThree)
{
    ColorMgr mgr;
    const utils::rgba_t transparent = mgr[5].rgbaValue();
    EXPECT_EQ(transparent.r, 255);
    EXPECT_EQ(transparent.g, 255);
    EXPECT_EQ(transparent.b, 255);
    EXPECT_EQ(transparent.a, 0);
    EXPECT_EQ(colorText(mgr), R"({"color":{"5":[255,255,255,0]},"mode":3})");
    EXPECT_EQ(colorText(ColorMgr()), R"({"color":{},"mode":3})");
}

TEST_F(ColorTable, IndexIsTakenModuloTwoToTheThirtyTwo)
{
    ColorMgr mgr;
    mgr[(std::size_t(1) << 32) + 5] = utils::Color::Red;
    EXPECT_TRUE(sameRgba(mgr.at(5).rgbaValue(), utils::Color::Red.rgbaValue()));
    mgr.at(0xFFFFFFFFu) = utils::Color::Blue;
    // The top index is written as the signed number.
    EXPECT_EQ(colorText(mgr).find(R"("-1":[)") != std::string::npos, true);
    const ColorMgr &constant = mgr;
    EXPECT_TRUE(sameRgba(constant[std::size_t(-1)].rgbaValue(), utils::Color::Blue.rgbaValue()));
    // A const lookup of a missing index inserts it too.
    EXPECT_TRUE(sameRgba(constant.at(77).rgbaValue(), utils::Color::Transparent.rgbaValue()));
    EXPECT_NE(colorText(mgr).find(R"("77":[255,255,255,0])"), std::string::npos);
}

TEST_F(ColorTable, LoadBuildsANewTableByMode)
{
    struct Case
    {
        const char *what;
        const char *json;
        std::size_t index;
        utils::Color expected;
    };
    const Case cases[] = {
        {"grey takes one value", R"({"mode":1,"color":{"2":[200,7,7]}})", 2,
         utils::Color(utils::ColorMode_Gray, utils::color_values(std::uint8_t(200)))},
        {"RGB takes three", R"({"mode":2,"color":{"7":[10,20,30,99]}})", 7, utils::Color::from_rgb(10, 20, 30)},
        {"no mode means RGBA", R"({"color":{"1":[1,2,3,4]}})", 1, utils::Color::from_rgba(1, 2, 3, 4)},
        {"mode of another kind means RGBA", R"({"mode":"x","color":{"1":[1,2,3,4]}})", 1,
         utils::Color::from_rgba(1, 2, 3, 4)},
        {"mode past a byte means RGBA", R"({"mode":259,"color":{"1":[1,2,3,4]}})", 1,
         utils::Color::from_rgba(1, 2, 3, 4)},
        {"CMY takes three", R"({"mode":4,"color":{"3":[10,20,30,40]}})", 3, utils::Color::from_cmy(10, 20, 30)},
        {"CMYK takes four", R"({"mode":5,"color":{"3":[10,20,30,40]}})", 3, utils::Color::from_cmyk(10, 20, 30, 40)},
        // Hue 300 = 0x012C, low byte first.
        {"HSL hue low byte first", R"({"mode":6,"color":{"3":[44,1,50,40]}})", 3, utils::Color::from_hsl(300, 50, 40)},
        {"HSV hue low byte first", R"({"mode":7,"color":{"3":[44,1,50,40]}})", 3, utils::Color::from_hsv(300, 50, 40)},
        {"shorter array leaves zeros", R"({"mode":3,"color":{"4":[9]}})", 4, utils::Color::from_rgba(9, 0, 0, 0)},
        {"key with spaces and a tail", R"({"color":{" 12abc":[1,2,3,4]}})", 12, utils::Color::from_rgba(1, 2, 3, 4)},
        {"key with a plus sign", R"({"color":{"+8":[1,2,3,4]}})", 8, utils::Color::from_rgba(1, 2, 3, 4)},
        {"key without digits is 0", R"({"color":{"x":[1,2,3,4]}})", 0, utils::Color::from_rgba(1, 2, 3, 4)},
        {"negative key", R"({"color":{"-1":[1,2,3,4]}})", 0xFFFFFFFFu, utils::Color::from_rgba(1, 2, 3, 4)},
        // 4294967301 = 2^32 + 5.
        {"key past 32 bits keeps the low bits", R"({"color":{"4294967301":[1,2,3,4]}})", 5,
         utils::Color::from_rgba(1, 2, 3, 4)},
        {"later key of the same index wins", R"({"color":{"6":[1,1,1,1],"06":[2,2,2,2]}})", 6,
         utils::Color::from_rgba(2, 2, 2, 2)},
    };
    for (const Case &c : cases) {
        SeriObjectPeer obj(c.json);
        ASSERT_EQ(obj.parseResult, SdkError_Ok) << c.what;
        ColorMgr mgr;
        mgr[1000] = utils::Color::Red;
        EXPECT_EQ(mgr.load(obj), SdkError_Ok) << c.what;
        EXPECT_TRUE(sameRgba(mgr[c.index].rgbaValue(), c.expected.rgbaValue())) << c.what;
        EXPECT_EQ(mgr[c.index].grayValue(), c.expected.grayValue()) << c.what;
        // The old table is gone: looking up 1000 inserted it anew as transparent.
        EXPECT_TRUE(sameRgba(mgr[1000].rgbaValue(), utils::Color::Transparent.rgbaValue())) << c.what;
    }
}

TEST_F(ColorTable, LoadSkipsEntriesItCannotRead)
{
    SeriObjectPeer obj(R"({"mode":3,"color":{"1":[1,2,300,4],"2":"red","3":[1,"a",3,4],"4":[5,6,7,8],"5":{}}})");
    ColorMgr mgr;
    ASSERT_EQ(mgr.load(obj), SdkError_Ok);
    EXPECT_EQ(colorText(mgr), R"({"color":{"4":[5,6,7,8]},"mode":3})");
}

TEST_F(ColorTable, BadModeOrMissingTableLeavesTheTable)
{
    struct Case
    {
        const char *what;
        const char *json;
        utils::ErrorResponseType answer;
        SdkError result;
        const char *log; // a warning expected, or null
    };
    const Case cases[] = {
        {"mode 9", R"({"mode":9,"color":{"2":[200,7,7]}})", utils::ErrorResponseType_Stop, SdkError_ParseFailed,
         "error color mode: 9"},
        {"mode 0", R"({"mode":0,"color":{}})", utils::ErrorResponseType_Stop, SdkError_ParseFailed,
         "error color mode: 0"},
        {"no table, handler stops", R"({"mode":3})", utils::ErrorResponseType_Stop, SdkError_NotFound, nullptr},
        {"table of another kind", R"({"color":[1,2]})", utils::ErrorResponseType_Stop, SdkError_WrongType, nullptr},
        {"no table, handler skips", R"({"mode":3})", utils::ErrorResponseType_Skip, SdkError_Ok, nullptr},
    };
    for (const Case &c : cases) {
        HandlerLog asked;
        answerEveryError(c.answer, asked);
        captureRecord().clear();
        SeriObjectPeer obj(c.json);
        ColorMgr mgr;
        mgr[4] = utils::Color::Green;
        EXPECT_EQ(mgr.load(obj), c.result) << c.what;
        EXPECT_EQ(colorText(mgr), R"({"color":{"4":[0,255,0,100]},"mode":3})") << c.what;
        if (c.log) {
            ASSERT_EQ(countMatching(c.log), 1) << c.what;
            for (const CapturedLine &line : captureRecord().snapshot())
                EXPECT_EQ(line.level, LogLevel_Warning) << c.what;
        }
        utils::ErrorHandle::instance()->setErrorHandler(nullptr);
    }
}

TEST_F(ColorTable, SavedTableLoadsBackAndCopiesAreIndependent)
{
    ColorMgr mgr;
    mgr[1] = utils::Color::from_rgba(1, 2, 3, 4);
    mgr[2] = utils::Color(utils::ColorMode_Gray, utils::color_values(std::uint8_t(90)));
    mgr[3] = utils::Color::from_cmyk(0, 100, 100, 0);
    SeriObject saved(utils::JsonSave::instance);
    ASSERT_EQ(mgr.save(saved), SdkError_Ok);
    ColorMgr back;
    ASSERT_EQ(back.load(saved), SdkError_Ok);
    for (std::size_t index : {1, 2, 3})
        EXPECT_TRUE(sameRgba(back[index].rgbaValue(), mgr[index].rgbaValue())) << index;

    const auto copy = mgr.clone();
    (*copy)[1] = utils::Color::Black;
    EXPECT_TRUE(sameRgba(mgr[1].rgbaValue(), utils::Color::from_rgba(1, 2, 3, 4).rgbaValue()));
    mgr.reset();
    EXPECT_EQ(colorText(mgr), R"({"color":{},"mode":3})");
    EXPECT_TRUE(sameRgba((*copy)[1].rgbaValue(), utils::Color::Black.rgbaValue()));
}
