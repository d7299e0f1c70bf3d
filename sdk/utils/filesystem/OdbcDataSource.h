#pragma once

#include "UtilsExport.h"

#include <string>

// A configured ODBC data source: its name and description, UTF-8.
class UTILS_API OdbcDataSource
{
public:
    OdbcDataSource() = default;
    OdbcDataSource(std::string name, std::string description);

    std::string name;
    std::string description;
};
