#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "string/JsonObject.h"
#include "string/JsonTag.h"

#include <cstddef>

class SeriArray;
struct SeriInfo;

// A JSON object that parameter records are loaded from and saved into. Made with JsonLoad it is
// a view to be filled by a get of its parent; made with JsonSave it owns a new empty object.
// Every nested container it hands out carries the header of the document it belongs to
// (info() is null for a free-standing object). Its layout - the JSON object, then the info
// pointer - is shared by the SDK libraries.
class PARAM_API SeriObject : private utils::JsonObject
{
public:
    explicit SeriObject(const utils::JsonLoad &tag);
    explicit SeriObject(const utils::JsonSave &tag);
    SeriObject(SeriObject &&other) noexcept;
    SeriObject &operator=(SeriObject &&other) noexcept;
    ~SeriObject() override;

    void swap(SeriObject &other);
    // A deep copy that owns its value; the same info.
    SeriObject clone() const;
    const SeriInfo *info() const;

    // The child gets this object's info; its content moves under the key (replacing an entry
    // of that name at its place) and the child is left empty.
    SdkError setSeriObject(const char *key, SeriObject &&child);
    // out gets this object's info and becomes a view of the member: 0x230003 when the key is
    // missing, 0x260001 (out then holds nothing) when the member is no object.
    SdkError getSeriObject(const char *key, SeriObject &out) const;
    SdkError setSeriArray(const char *key, SeriArray &&child);
    SdkError getSeriArray(const char *key, SeriArray &out) const;

    // Typed access: a get returns 0x230003 for a missing key and 0x260001 for a value that does
    // not convert, and then leaves the target as it was.
    using utils::JsonObject::exist;
    using utils::JsonObject::get;
    using utils::JsonObject::isNull;
    using utils::JsonObject::keys;
    using utils::JsonObject::load;
    using utils::JsonObject::set;
    using utils::JsonObject::stringfy;
    // NaN and infinity would be written as text no reader takes back, and the whole document
    // would be lost: they are refused with 0x210001 and nothing is stored.
    SdkError set(const char *key, const float &value);
    SdkError set(const char *key, const double &value);

protected:
    SeriObject(utils::JsonObject &&value, const SeriInfo *info);

    utils::JsonObject &json();
    const utils::JsonObject &json() const;

    const SeriInfo *m_info;

private:
    friend class SeriArray;
};
