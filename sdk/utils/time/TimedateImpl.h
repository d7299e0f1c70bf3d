#pragma once

#include <boost/date_time/posix_time/posix_time.hpp>

#include <string>
#include <vector>

namespace utils {

// The record behind a TimeDate: the instant and the names that only format uses.
struct TimedateImpl
{
    boost::posix_time::ptime instant;
    std::vector<std::string> longWeekNames;
    std::vector<std::string> shortWeekNames;
    std::vector<std::string> longMonthNames;
    std::vector<std::string> shortMonthNames;
};

} // namespace utils
