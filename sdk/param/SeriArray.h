#pragma once

#include "ParamExport.h"
#include "debug/SdkError.h"
#include "string/JsonArray.h"
#include "string/JsonTag.h"

#include <cstddef>

class SeriObject;
struct SeriInfo;

// A JSON array of a parameter document, with the header of the document it belongs to as its
// last field. Typed add and get by index come from the JSON array; nested containers handed
// out carry the header.
class PARAM_API SeriArray : public utils::JsonArray
{
public:
    explicit SeriArray(const utils::JsonLoad &tag);
    explicit SeriArray(const utils::JsonSave &tag);
    SeriArray(SeriArray &&other) noexcept;
    SeriArray &operator=(SeriArray &&other) noexcept;
    ~SeriArray() override;

    void swap(SeriArray &other);
    SeriArray clone() const;
    const SeriInfo *info() const;

    // The child gets this array's info; its content is appended and the child left empty.
    SdkError addSeriObject(SeriObject &&child);
    // out gets this array's info and becomes a view of the element: 0x220000 past the end,
    // 0x260001 for an element of another kind.
    SdkError getSeriObject(std::size_t index, SeriObject &out) const;
    SdkError addSeriArray(SeriArray &&child);
    SdkError getSeriArray(std::size_t index, SeriArray &out) const;

    using utils::JsonArray::add;
    // Non-finite numbers are refused with 0x210001, as by SeriObject::set.
    SdkError add(float value);
    SdkError add(double value);

protected:
    SeriArray(utils::JsonArray &&value, const SeriInfo *info);

private:
    friend class SeriObject;

    const SeriInfo *m_info;
};
