#pragma once

// One failure for each name an exports list has and the library does not define, and for
// each the other way round.
#include "SdkExports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <vector>

inline void expectExportsMatchList(const std::string &library, const std::string &listFile)
{
    const std::set<std::string> defined = sdkexports::definedNames(library);
    ASSERT_FALSE(defined.empty()) << library;
    const std::set<std::string> committed = sdkexports::committedNames(listFile);
    ASSERT_FALSE(committed.empty()) << listFile;
    std::vector<std::string> missing;
    std::vector<std::string> unexpected;
    std::set_difference(committed.begin(), committed.end(), defined.begin(), defined.end(), std::back_inserter(missing));
    std::set_difference(defined.begin(), defined.end(), committed.begin(), committed.end(), std::back_inserter(unexpected));
    for (const std::string &name : missing)
        ADD_FAILURE() << "listed but not exported: " << name;
    for (const std::string &name : unexpected)
        ADD_FAILURE() << "exported but not listed: " << name;
}
