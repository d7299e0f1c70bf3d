#pragma once

// Runs of nested records stored as a JSON array of their objects, for the record fields that
// hold several records of one type.
#include "SeriArray.h"
#include "SeriObject.h"
#include "debug/SdkError.h"
#include "string/JsonTag.h"

#include <cstddef>
#include <utility>

namespace param {

// Loads records[i] from element i for i below count; the first element that is no object or
// does not load ends the run with its code.
template <typename Record>
SdkError loadRecordList(const SeriArray &array, Record *records, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        SeriObject entry(utils::JsonLoad::instance);
        SdkError code = array.getSeriObject(i, entry);
        if (code == SdkError_Ok)
            code = records[i].load(entry);
        if (code != SdkError_Ok)
            return code;
    }
    return SdkError_Ok;
}

// Stores the count records under key, or nothing with the code of the first that cannot be
// written: a run cut short would read back without a word.
template <typename Record>
SdkError saveRecordList(SeriObject &obj, const char *key, const Record *records, std::size_t count)
{
    SeriArray array(utils::JsonSave::instance);
    array.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        SeriObject entry(utils::JsonSave::instance);
        SdkError code = records[i].save(entry);
        if (code == SdkError_Ok)
            code = array.addSeriObject(std::move(entry));
        if (code != SdkError_Ok)
            return code;
    }
    return obj.setSeriArray(key, std::move(array));
}

} // namespace param
