#pragma once

#include "SeriArray.h"
#include "SeriError.h"
#include "SeriObject.h"
#include "debug/SdkError.h"
#include "string/JsonTag.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// A record that is a vector of records, stored as {"params": [one object per element]}. T has
// virtual load and save and an id(). Like its elements, its table holds load and save only.
template <typename T>
class ParamArray : public std::vector<T>
{
public:
    using std::vector<T>::vector;

    // Defaulted below, out of the class, so that the library's explicit instantiations define
    // them in every build: defaulted here they would be inline and emitted only where used.
    ParamArray();
    ParamArray(const ParamArray &other);
    ParamArray(ParamArray &&other) noexcept;
    ParamArray &operator=(const ParamArray &other);
    ParamArray &operator=(ParamArray &&other) noexcept;

    // Entries load the elements in place, further entries append default elements loaded from
    // them; the vector never shrinks. The first bad entry ends the load.
    virtual SdkError load(const SeriObject &obj);
    // An element that fails to save ends the array there; only the store of the array is this
    // save's own failure.
    virtual SdkError save(SeriObject &obj) const;

    // The index of the first element of that id, or -1.
    std::int32_t indexOf(std::uint32_t id) const;
};

template <typename T>
ParamArray<T>::ParamArray() = default;
template <typename T>
ParamArray<T>::ParamArray(const ParamArray &other) = default;
template <typename T>
ParamArray<T>::ParamArray(ParamArray &&other) noexcept = default;
template <typename T>
ParamArray<T> &ParamArray<T>::operator=(const ParamArray &other) = default;
template <typename T>
ParamArray<T> &ParamArray<T>::operator=(ParamArray &&other) noexcept = default;

template <typename T>
SdkError ParamArray<T>::load(const SeriObject &obj)
{
    SeriArray entries(utils::JsonLoad::instance);
    SdkError code = obj.getSeriArray("params", entries);
    if (code != SdkError_Ok)
        return param::stopsOn(code) ? code : SdkError_Ok;
    const std::size_t held = this->size();
    if (entries.size() > held)
        this->reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SeriObject entry(utils::JsonLoad::instance);
        code = entries.getSeriObject(i, entry);
        if (code == SdkError_Ok) {
            if (i < held) {
                code = (*this)[i].load(entry);
            } else {
                T element;
                code = element.load(entry);
                if (code == SdkError_Ok)
                    this->push_back(std::move(element));
            }
        }
        if (code != SdkError_Ok)
            return param::stopsOn(code) ? code : SdkError_Ok;
    }
    return SdkError_Ok;
}

template <typename T>
SdkError ParamArray<T>::save(SeriObject &obj) const
{
    SeriArray entries(utils::JsonSave::instance);
    entries.reserve(this->size());
    for (const T &element : *this) {
        SeriObject entry(utils::JsonSave::instance);
        if (element.save(entry) != SdkError_Ok || entries.addSeriObject(std::move(entry)) != SdkError_Ok)
            break;
    }
    const SdkError code = obj.setSeriArray("params", std::move(entries));
    if (code != SdkError_Ok && param::stopsOn(code))
        return code;
    return SdkError_Ok;
}

template <typename T>
std::int32_t ParamArray<T>::indexOf(std::uint32_t id) const
{
    const auto wanted = static_cast<std::int32_t>(id);
    for (std::size_t i = 0; i < this->size(); ++i) {
        if ((*this)[i].id() == wanted)
            return static_cast<std::int32_t>(i);
    }
    return -1;
}
