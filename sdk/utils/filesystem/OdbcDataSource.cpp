#include "OdbcDataSource.h"

#include <utility>

OdbcDataSource::OdbcDataSource(std::string name_, std::string description_)
    : name(std::move(name_)), description(std::move(description_))
{
}
