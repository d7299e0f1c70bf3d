#pragma once

// A record's key and default table as JSON text, and a record's saved text, for the tests that
// compare the two.
#include "SeriObject.h"
#include "string/JsonTag.h"

#include <gtest/gtest.h>

#include <string>

// One row of a record's table: the key and its value as JSON text.
struct KeyJson
{
    const char *key;
    const char *json;
};

// The object of the rows in order; a row may be given another value by its index.
template <typename Rows>
std::string objectText(const Rows &rows, int replaced = -1, const std::string &replacement = std::string())
{
    std::string text = "{";
    int index = 0;
    for (const KeyJson &row : rows) {
        text += std::string(index ? ", \"" : "\"") + row.key + "\": " + (index == replaced ? replacement : row.json);
        ++index;
    }
    return text + "}";
}

template <typename Record>
std::string savedText(const Record &record)
{
    SeriObject obj(utils::JsonSave::instance);
    EXPECT_EQ(record.save(obj), SdkError_Ok);
    return obj.stringfy();
}
