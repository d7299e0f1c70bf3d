#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"

class ExtParam;
class SeriObject;

// Owns at most one extension and gives the record that holds it value semantics: copies
// clone it, destruction destroys it. The pointer is its only member, read by other libraries.
class PARAM_API ExtParamProxy
{
public:
    ExtParamProxy();
    explicit ExtParamProxy(const ExtParam &ext);
    ExtParamProxy(const ExtParamProxy &other);
    ExtParamProxy(ExtParamProxy &&other) noexcept;
    ExtParamProxy &operator=(const ExtParamProxy &other);
    ~ExtParamProxy();

    // The held record is destroyed only once the clone exists, so the held record itself
    // may be passed.
    void setExtParam(const ExtParam &ext);
    void clear();

    // 0 without touching obj when nothing is held.
    SdkError load(const SeriObject &obj);
    SdkError save(SeriObject &obj) const;

    ExtParam *ext = nullptr;
};
