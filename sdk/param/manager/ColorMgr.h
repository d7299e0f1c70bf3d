#pragma once

#include "Color.h"
#include "ParamExport.h"
#include "debug/SdkError.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

class SeriObject;

namespace param {
struct InitParam;
SdkError load(InitParam param);
void unload();
} // namespace param

// The process-wide table of colours by 32-bit index, with its JSON form: "color", one array of
// value bytes per index, and "mode", the colour mode of every entry.
class PARAM_API ColorMgr
{
public:
    ColorMgr();
    ColorMgr(const ColorMgr &other);
    ColorMgr(ColorMgr &&other) noexcept;
    ColorMgr &operator=(const ColorMgr &other);
    ColorMgr &operator=(ColorMgr &&other) noexcept;
    ~ColorMgr();

    // Empty, with an error line, before param::load and after param::unload.
    static std::shared_ptr<ColorMgr> instance();

    SdkError load(const SeriObject &obj);
    // Always in mode 3: red, green, blue and alpha of every entry.
    SdkError save(SeriObject &obj) const;
    std::shared_ptr<ColorMgr> clone() const;
    void reset();

    // The index is taken modulo 2^32; a missing one is first inserted as transparent.
    utils::Color &operator[](std::size_t index);
    const utils::Color &operator[](std::size_t index) const;
    utils::Color &at(std::size_t index);
    const utils::Color &at(std::size_t index) const;

private:
    friend SdkError param::load(param::InitParam param);
    friend void param::unload();

    static SdkError load(param::InitParam param);
    static void unload();

    using Table = std::unordered_map<std::uint32_t, utils::Color>;

    // Looking up inserts, also through the const operations.
    mutable Table m_colors;
};
