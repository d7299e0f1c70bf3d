#include "manager/ColorMgr.h"

#include "log/Logger.h"
#include "manager/InitParam.h"
#include "SeriArray.h"
#include "SeriError.h"
#include "SeriObject.h"

#include <cstdlib>
#include <new>
#include <string>

namespace {

constexpr std::size_t colorMgrBuckets = 8;
constexpr std::uint8_t colorMgrSavedMode = utils::ColorMode_Rgba;

// Process-wide and never destroyed, so no order of static destruction can reach it.
std::shared_ptr<ColorMgr> &colorMgrSlot()
{
    static auto *slot = new std::shared_ptr<ColorMgr>;
    return *slot;
}

std::size_t colorMgrValueCount(std::uint8_t mode)
{
    switch (mode) {
    case utils::ColorMode_Gray:
        return 1;
    case utils::ColorMode_Rgb:
    case utils::ColorMode_Cmy:
        return 3;
    default:
        return 4;
    }
}

// As atoi reads it, but defined for every text: strtol saturates where atoi may not, and the
// 32-bit index keeps the low bits.
std::uint32_t colorMgrIndexOf(const std::string &key)
{
    return static_cast<std::uint32_t>(static_cast<unsigned long>(std::strtol(key.c_str(), nullptr, 10)));
}

std::string colorMgrKeyOf(std::uint32_t index)
{
    return std::to_string(static_cast<std::int32_t>(index));
}

std::unordered_map<std::uint32_t, utils::Color> colorMgrEmptyTable()
{
    std::unordered_map<std::uint32_t, utils::Color> table(colorMgrBuckets);
    table.max_load_factor(1.0f);
    return table;
}

} // namespace

ColorMgr::ColorMgr() : m_colors(colorMgrEmptyTable())
{
}

ColorMgr::ColorMgr(const ColorMgr &other) = default;
ColorMgr::ColorMgr(ColorMgr &&other) noexcept = default;
ColorMgr &ColorMgr::operator=(const ColorMgr &other) = default;
ColorMgr &ColorMgr::operator=(ColorMgr &&other) noexcept = default;
ColorMgr::~ColorMgr() = default;

SdkError ColorMgr::load(param::InitParam)
{
    std::shared_ptr<ColorMgr> &slot = colorMgrSlot();
    if (!slot) {
        try {
            slot = std::make_shared<ColorMgr>();
        } catch (const std::bad_alloc &) {
            Logger(LogLevel_Error, "Param").write("not enough memory to initialize colorMgr");
            return SdkError_NoMemory;
        }
    }
    Logger(LogLevel_Debug, "Param").write("colorMgr loaded.");
    return SdkError_Ok;
}

void ColorMgr::unload()
{
    colorMgrSlot().reset();
    Logger(LogLevel_Debug, "Param").write("colorMgr unloaded.");
}

std::shared_ptr<ColorMgr> ColorMgr::instance()
{
    const std::shared_ptr<ColorMgr> &slot = colorMgrSlot();
    if (!slot)
        Logger(LogLevel_Error, "Param").write("please call ColorMgr::load() first");
    return slot;
}

SdkError ColorMgr::load(const SeriObject &obj)
{
    const std::uint8_t mode = obj.load("mode", colorMgrSavedMode);
    SeriObject colors(utils::JsonLoad::instance);
    const SdkError found = obj.getSeriObject("color", colors);
    if (found != SdkError_Ok)
        return param::stopsOn(found) ? found : SdkError_Ok;
    if (mode < utils::ColorMode_Gray || mode > utils::ColorMode_Hsv) {
        Logger(LogLevel_Warning, "Param").write("error color mode: ").write(static_cast<unsigned>(mode));
        return SdkError_ParseFailed;
    }
    const std::size_t count = colorMgrValueCount(mode);
    Table table = colorMgrEmptyTable();
    for (const std::string &key : colors.keys()) {
        SeriArray values(utils::JsonLoad::instance);
        if (colors.getSeriArray(key.c_str(), values) != SdkError_Ok)
            continue;
        utils::color_values bytes;
        bool readable = true;
        for (std::size_t i = 0; i < count && i < values.size() && readable; ++i)
            readable = values.get(i, bytes.bytes[i]) == SdkError_Ok;
        if (readable)
            table[colorMgrIndexOf(key)] = utils::Color(static_cast<utils::color_modes>(mode), bytes);
    }
    m_colors = std::move(table);
    return SdkError_Ok;
}

SdkError ColorMgr::save(SeriObject &obj) const
{
    SeriObject colors(utils::JsonSave::instance);
    for (const auto &entry : m_colors) {
        const utils::rgba_t rgba = entry.second.rgbaValue();
        SeriArray values(utils::JsonSave::instance);
        values.reserve(4);
        for (std::uint8_t byte : {rgba.r, rgba.g, rgba.b, rgba.a})
            values.add(byte);
        const SdkError stored = colors.setSeriArray(colorMgrKeyOf(entry.first).c_str(), std::move(values));
        if (stored != SdkError_Ok && param::stopsOn(stored))
            return stored;
    }
    const SdkError stored = obj.setSeriObject("color", std::move(colors));
    if (stored != SdkError_Ok && param::stopsOn(stored))
        return stored;
    const SdkError mode = obj.set("mode", colorMgrSavedMode);
    if (mode != SdkError_Ok && param::stopsOn(mode))
        return mode;
    return SdkError_Ok;
}

std::shared_ptr<ColorMgr> ColorMgr::clone() const
{
    return std::make_shared<ColorMgr>(*this);
}

void ColorMgr::reset()
{
    m_colors = colorMgrEmptyTable();
}

utils::Color &ColorMgr::operator[](std::size_t index)
{
    return at(index);
}

const utils::Color &ColorMgr::operator[](std::size_t index) const
{
    return at(index);
}

utils::Color &ColorMgr::at(std::size_t index)
{
    return m_colors.try_emplace(static_cast<std::uint32_t>(index), utils::Color::Transparent).first->second;
}

const utils::Color &ColorMgr::at(std::size_t index) const
{
    return m_colors.try_emplace(static_cast<std::uint32_t>(index), utils::Color::Transparent).first->second;
}
