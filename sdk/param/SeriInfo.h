#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "string/Version.h"

#include <cstdint>
#include <string>

class SeriObject;

// The header a document file carries under "__SERIALIZE__INFORMATION__": who wrote it and the
// file's extension.
struct PARAM_API SeriInfo
{
    SeriInfo();
    explicit SeriInfo(const std::string &extension);
    SeriInfo(const SeriInfo &other);
    SeriInfo(SeriInfo &&other) noexcept;
    SeriInfo &operator=(const SeriInfo &other);
    SeriInfo &operator=(SeriInfo &&other) noexcept;
    ~SeriInfo();

    // A failed key asks the error handler; a field that is not read keeps its value. A "ver"
    // that is no valid version is 0x210004 when the handler answers stop.
    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    utils::Version ver;
    std::string os;
    std::uint8_t arch;
    std::string extension;
};
